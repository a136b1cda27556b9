/*
 * Draws the "more" button of a list entry and the two small menus that offer an action for it. A
 * tap on the button hands its owner a point in window coordinates. The popover takes such a point,
 * lays a clear full-screen button over the key window, sits on top of it as a one-row-high table,
 * and reports the chosen row before closing. While shown, the popover hangs in the view tree below
 * that button, so removing the button takes the menu off screen too. The one-button menu is
 * separate: its owner places it, switches it between delete and report, and gets the choice back
 * as a bool.
 */
#include "app/common/media/delete_or_report_menu.h"

#include "app/common/app_image.h"

#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace sprout {

// --- More button ---------------------------------------------------------------

LumoTouchView::LumoTouchView(const CGRect& frame)
    : UIButton(frame)
{
    m_moreIcon = std::make_shared<platform::UIImageView>(CGRect(0, 0, 20, 20));
    m_moreIcon->setImage(appImageNamed("icon_list_more"));
    addSubview(m_moreIcon);
    setAccessibilityIdentifier("moreButton");
}

// The icon is created at x 0 and gets its real place here, following the current width: in a
// button 60 wide it starts at 37 and ends at 57, leaving 3 points at the right edge.
void LumoTouchView::layoutSubviews()
{
    UIButton::layoutSubviews();
    m_moreIcon->setFrame(CGRect(frame().size.width - 23, 0, 20, 20));
}

// The button's own touch handling runs first. Of several touches just the first is reported, and
// an empty list reports nothing.
void LumoTouchView::touchesEnded(const std::vector<platform::UITouch>& touches)
{
    UIButton::touchesEnded(touches);
    if (!touches.empty())
        logTouchInfo(touches.front());
}

void LumoTouchView::logTouchInfo(const platform::UITouch& touch)
{
    if (!clickDeleteOrReportViewBlock)
        return;
    CGPoint inButton = touch.locationInView(this);
    CGPoint inWindow = touch.locationInView(nullptr);
    platform::NSLog("x : %f   y : %f", inButton.x, inButton.y);
    // Subtracting the two positions of one touch cancels where the finger landed and leaves the
    // button's origin in the window. A touch at (30, 8) in the button and (330, 208) in the window
    // gives (300, 210); the extra 10 is half the icon's height, so the point is level with the
    // icon's middle.
    clickDeleteOrReportViewBlock(inWindow.x - inButton.x, inWindow.y - inButton.y + 10);
}

// --- Menu row ----------------------------------------------------------------------

LumoMenuCell::LumoMenuCell()
    : UITableViewCell(platform::UITableViewCellStyle::Default, kReuseIdentifier)
{
    setBackgroundColor(UIColor::clearColor());
    contentView()->setBackgroundColor(UIColor::blackColor());
    contentView()->layer().cornerRadius = 4;
    m_iconView = std::make_shared<platform::UIImageView>(CGRect(8, 5, 25, 25));
    contentView()->addSubview(m_iconView);
    m_titleLable = std::make_shared<platform::UILabel>(CGRect(35, 8, 0, 0));
    m_titleLable->setFont(platform::UIFont::systemFontOfSize(15));
    m_titleLable->setTextColor(UIColor::whiteColor());
    contentView()->addSubview(m_titleLable);
}

std::shared_ptr<LumoMenuCell> LumoMenuCell::cellWithTableView(platform::UITableView& tableView)
{
    // The cast gives null both when nothing can be reused and when the cell is of another type,
    // and either way a new cell is made. A reused cell still carries its old icon and title until
    // setImageAndTitle runs.
    if (auto reused = std::dynamic_pointer_cast<LumoMenuCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    return std::make_shared<LumoMenuCell>();
}

void LumoMenuCell::setImageAndTitle(platform::UIImagePtr image, const std::string& title)
{
    m_iconView->setImage(std::move(image));
    m_titleLable->setText(title);
    // The label starts with size 0 by 0, so it has to be measured after each text change. Setting
    // the frame again keeps the measured size and pins the origin at 35, just right of the icon,
    // which ends at 33.
    m_titleLable->sizeToFit();
    auto size = m_titleLable->frame().size;
    m_titleLable->setFrame(CGRect(35, 8, size.width, size.height));
}

// --- Popover menu ------------------------------------------------------------------

LumoPopoverView::LumoPopoverView()
{
    setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<LumoPopoverView> LumoPopoverView::initWithPoint(CGPoint point, std::vector<std::string> titles,
    std::vector<std::string> images)
{
    auto menu = std::make_shared<LumoPopoverView>();
    menu->m_showPoint = point;
    menu->m_titleArray = std::move(titles);
    menu->m_imageArray = std::move(images);
    // The frame is computed from m_showPoint, so the point must be stored before this.
    menu->setFrame(menu->getViewFrame());
    auto table = std::make_shared<platform::UITableView>(CGRect(0, 0, kWidth, kHeight), platform::UITableViewStyle::Plain);
    std::shared_ptr<LumoPopoverView> self = menu;
    // These pointers address the interface parts of the menu but share its ownership count, so
    // they create no second owner that would delete it.
    table->setDataSource(std::shared_ptr<platform::UITableViewDataSource>(self, self.get()));
    table->setDelegate(std::shared_ptr<platform::UITableViewDelegate>(self, self.get()));
    table->setBounces(false);
    table->setShowsVerticalScrollIndicator(false);
    table->setScrollEnabled(false);
    table->setBackgroundColor(UIColor::clearColor());
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    // Row height equals table height and scrolling is off, so there is room for one title.
    table->setRowHeight(kHeight);
    menu->m_tableView = table;
    menu->addSubview(table);
    return menu;
}

// Centres the menu on the point, which is its starting place before show() slides it. If kWidth
// were 80, a point at x 200 would give 160 to 240 here and 120 to 200 after the slide.
CGRect LumoPopoverView::getViewFrame() const
{
    return CGRect(m_showPoint.x - kWidth / 2, m_showPoint.y - kHeight / 2, kWidth, kHeight);
}

void LumoPopoverView::show()
{
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    if (!window)
        return;
    auto catcher = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // The member is a weak reference, so the local pointer keeps the catcher alive until the
    // window takes it below. With no key window this is never reached.
    m_handerView = catcher;
    catcher->setFrame(platform::UIScreen::mainScreen().bounds());
    catcher->setBackgroundColor(UIColor::clearColor());
    catcher->setAccessibilityIdentifier("menuCatcher");
    // A tap handler that outlives the menu finds the pointer expired and does nothing.
    std::weak_ptr<LumoPopoverView> weak = std::static_pointer_cast<LumoPopoverView>(shared_from_this());
    catcher->addTarget([weak](platform::UIControl&) {
        if (auto self = weak.lock())
            self->dismiss(true);
    }, platform::UIControlEventTouchUpInside);
    catcher->addSubview(shared_from_this());
    window->addSubview(catcher);
    m_tableView->reloadData();
    // The slide moves the frame relative to where it is. A menu dismissed without animation is
    // still shifted left, so it must be put back before being shown again.
    setFrame(getViewFrame());
    setAlpha(0);
    // The menu slides half its width left, ending with its right edge at the point.
    platform::UIViewAnimation::animateWithDuration(0.2, 0, platform::UIViewAnimationOptionCurveEaseOut, [this] {
        auto f = frame();
        setFrame(CGRect(f.origin.x - kWidth / 2, f.origin.y, f.size.width, f.size.height));
        setAlpha(1);
    });
}

void LumoPopoverView::dismiss(bool animated)
{
    // Nothing to lock means the menu was never shown or its catcher is already gone, which makes a
    // repeated dismiss harmless.
    auto catcher = m_handerView.lock();
    if (!catcher)
        return;
    // Leaving the window may let the last owner of this menu go.
    auto keep = shared_from_this();
    if (!animated) {
        catcher->removeFromSuperview();
        return;
    }
    platform::animateWithDuration(0.3, [this] {
        auto f = frame();
        setFrame(CGRect(f.origin.x + kWidth / 2, f.origin.y, f.size.width, f.size.height));
        setAlpha(0);
    }, [weakCatcher = std::weak_ptr(catcher)](bool) {
        // Weak: the window keeps the catcher while the menu slides out, and
        // an animation that never ends (the menu's view freed first) must not
        // keep the catcher, the menu and its table alive in a cycle.
        if (auto held = weakCatcher.lock())
            held->removeFromSuperview();
    });
}

std::int64_t LumoPopoverView::tableViewNumberOfRowsInSection(platform::UITableView&, std::int64_t)
{
    return static_cast<std::int64_t>(m_titleArray.size());
}

std::shared_ptr<platform::UITableViewCell> LumoPopoverView::tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
    const platform::NSIndexPath& indexPath)
{
    auto cell = LumoMenuCell::cellWithTableView(tableView);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto row = static_cast<std::size_t>(indexPath.row);
    // The image list may be shorter than the title list: such a row gets a null image and keeps
    // its title. A row beyond the titles leaves the cell as it came.
    if (row < m_titleArray.size())
        cell->setImageAndTitle(row < m_imageArray.size() ? appImageNamed(m_imageArray[row]) : nullptr, m_titleArray[row]);
    return cell;
}

void LumoPopoverView::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
    // The callback gets the zero-based row while the menu is still attached to the catcher; the
    // closing animation starts after it returns.
    if (selectRowAtIndex)
        selectRowAtIndex(indexPath.row);
    dismiss(true);
}

// --- One-button menu -----------------------------------------------------------------

LumoOpenMenu::LumoOpenMenu(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::blackColor());
    layer().cornerRadius = 4;
    m_button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_button->setFrame(CGRect(5, 0, 60, 30));
    m_button->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
    m_button->setBackgroundColor(UIColor::blackColor());
    // Captures plain this because shared_from_this() cannot be used while the object is still
    // being constructed.
    m_button->addTarget([this](platform::UIControl&) { buttonClick(); }, platform::UIControlEventTouchUpInside);
    m_imageView = std::make_shared<platform::UIImageView>(CGRect(0, 2, 26, 26));
    m_titleLabel = std::make_shared<platform::UILabel>(CGRect(25, 5, 30, 20));
    m_titleLabel->setFont(platform::UIFont::systemFontOfSize(15));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    m_button->addSubview(m_imageView);
    m_button->addSubview(m_titleLabel);
    addSubview(m_button);
}

// The tag set here is what buttonClick() later reads to tell the two modes apart, so label, icon
// and tag must change together.
void LumoOpenMenu::updateMenuButton(bool isDelete)
{
    m_titleLabel->setText(isDelete ? "删除" : "举报");
    m_button->setTag(isDelete ? 1 : 2);
    m_imageView->setImage(appImageNamed(isDelete ? "icon_delete_action" : "icon_report_action"));
}

void LumoOpenMenu::buttonClick()
{
    // Passes true for delete (tag 1) and false for any other tag, including report (tag 2).
    if (lumoMenuSelectedItem)
        lumoMenuSelectedItem(m_button->tag() == 1);
}

}
