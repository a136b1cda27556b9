/*
 * Shows a list of titles in a bubble whose arrow tip sits at a given point. The titles and the
 * point fix the frame, and the frame in turn fixes the table, the animation anchor and the drawn
 * arrow, so they have to be stored before anything is measured. show() places the menu inside a
 * full-screen clear button, which holds it on screen and dismisses it when tapped. Choosing a row
 * reports the index and then takes the same way out through dismiss().
 */
#include "kit/popover_view.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

using namespace platform;

namespace {

constexpr double kPopoverTitleFontSize = 16;
// The arrow stands this high above the menu's body.
constexpr double kPopoverArrowHeight = 10;
constexpr const char* kPopoverCellIdentifier = "cell";

CGAffineTransform popoverScale(double scale)
{
    return { scale, 0, 0, scale, 0, 0 };
}

// Strips blanks at both ends: two blanks, "ab" and one blank give first 2 and last 3, so two
// characters are kept. An empty or all-blank text gives an empty string.
std::string popoverTrimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}

std::shared_ptr<PopoverView> PopoverView::initWithPoint(const CGPoint& point, std::vector<std::string> titles,
    std::vector<std::string> images)
{
    auto view = UIView::make<PopoverView>();
    view->m_showPoint = point;
    view->m_titleArray = std::move(titles);
    view->m_imageArray = std::move(images);
    view->setBackgroundColor(UIColor::clearColor());
    // Measures the stored titles, so it comes after they are assigned.
    view->setFrame(view->getViewFrame());
    view->addSubview(view->tableView());
    return view;
}

CGRect PopoverView::getViewFrame() const
{
    double widest = 0;
    for (const auto& title : m_titleArray)
        widest = std::max(widest, measureText(title, kPopoverTitleFontSize, 300, NSLineBreakMode::ByCharWrapping).width);
    // Adds room around the widest title: 60 points wide gives 110 without images and 145 with
    // them.
    double width = (showsImages() ? widest + 45 : widest + 10) + 40;
    // Centres the menu on the point, then shifts it inside the limits. At x 200 and width 110 it
    // starts at 145. The right limit is applied last, so it wins when the menu is too wide for
    // both.
    double x = m_showPoint.x - width / 2;
    if (x < kLeftLimit)
        x = kLeftLimit;
    if (x + width > kRightLimit)
        x = kRightLimit - width;
    // The rows plus 12 points, 10 of which are taken by the arrow.
    double height = double(m_titleArray.size()) * kRowHeight + 2 + 10;
    return { x, m_showPoint.y, width, height };
}

// Builds the table once and returns the same one afterwards; its frame is taken from the titles at
// that first call.
const std::shared_ptr<UITableView>& PopoverView::tableView()
{
    if (m_tableView)
        return m_tableView;
    CGRect frame = getViewFrame();
    // Starts 2 points below the arrow's base and leaves 2 points free at the left, right and
    // bottom.
    m_tableView = UIView::make<UITableView>(CGRect(2, 12, frame.width() - 4, frame.height() - 14), UITableViewStyle::Plain);
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    m_tableView->setScrollEnabled(false);
    m_tableView->setBounces(false);
    m_tableView->setAlwaysBounceVertical(false);
    m_tableView->setAlwaysBounceHorizontal(false);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setShowsHorizontalScrollIndicator(false);
    auto self = std::static_pointer_cast<PopoverView>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    return m_tableView;
}

int64_t PopoverView::selectedRowForCurrentTitle() const
{
    // Only the titles are trimmed: a blank before the current title matches nothing.
    for (size_t i = 0; i < m_titleArray.size(); ++i)
        if (popoverTrimmed(m_titleArray[i]) == m_currentTitle)
            return int64_t(i);
    // No match falls back to the first row, also when there are no titles, so the caller has to
    // check the row against the count.
    return 0;
}

// The arrow tip in the menu's own coordinates. It follows the frame, so when a limit has shifted
// the menu sideways the tip leaves the centre but still meets the point.
CGPoint PopoverView::tipInMenu() const
{
    // handerView covers the screen from its origin, so window and handerView
    // coordinates are the same.
    CGRect f = frame();
    return { m_showPoint.x - f.origin.x, m_showPoint.y - f.origin.y };
}

void PopoverView::show()
{
    auto self = std::static_pointer_cast<PopoverView>(shared_from_this());
    auto handerView = UIButton::buttonWithType(UIButtonType::Custom);
    // The menu refers to the button weakly, because the button holds the menu as its subview.
    m_handerView = handerView;
    handerView->setFrame(UIScreen::mainScreen().bounds());
    handerView->setBackgroundColor(UIColor::clearColor());
    handerView->setAccessibilityIdentifier("PopoverView.background");
    std::weak_ptr<PopoverView> weak = self;
    handerView->addTarget(
        [weak](UIControl&) {
            if (auto strong = weak.lock())
                strong->dismiss();
        },
        UIControlEventTouchUpInside);
    handerView->addSubview(self);
    if (auto window = UIApplication::sharedApplication().keyWindow())
        window->addSubview(handerView);

    CGPoint tip = tipInMenu();
    CGRect f = frame();
    // The tip as a fraction of the menu's size: 55 in a width of 110 gives 0.5. A zero size takes
    // 0.5 instead of dividing by zero.
    m_anchorPoint = { f.width() > 0 ? tip.x / f.width() : 0.5, f.height() > 0 ? tip.y / f.height() : 0.5 };
    setFrame(getViewFrame());

    // Starts invisible at a tenth of the size, grows slightly past full size to 1.05, then settles
    // at 1 in a second, shorter animation.
    setAlpha(0);
    setTransform(popoverScale(0.1));
    UIViewAnimation::animateWithDuration(
        0.2, 0, 0,
        [&] {
            setAlpha(1);
            setTransform(popoverScale(1.05));
        },
        [weak](bool) {
            if (auto strong = weak.lock())
                UIViewAnimation::animateWithDuration(0.08, 0, 0, [&] { strong->setTransform(CGAffineTransform::identity()); });
        });

    // Has to be known before the reload, since the cells take their colours from m_selectedRow.
    m_selectedRow = selectedRowForCurrentTitle();
    auto& table = tableView();
    table->reloadData();
    // With no titles the row is still 0, and this check keeps it from being selected.
    if (m_selectedRow < int64_t(m_titleArray.size()))
        table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(m_selectedRow, 0), false, UITableViewScrollPosition::None);
    setNeedsDisplay();
}

void PopoverView::dismiss(bool animated)
{
    // Leaving the window may let the last owner of this menu go.
    auto keep = shared_from_this();
    auto holder = m_handerView.lock();
    // Without animation the button, and the menu with it, goes at once and the sender's image is
    // left as it is.
    if (!animated) {
        if (holder)
            holder->removeFromSuperview();
        return;
    }
    std::weak_ptr<PopoverView> weak = std::static_pointer_cast<PopoverView>(shared_from_this());
    UIViewAnimation::animateWithDuration(
        0.3, 0, 0,
        [&] {
            setTransform(popoverScale(0.1));
            setAlpha(0);
        },
        [weak, holder](bool) {
            if (holder)
                holder->removeFromSuperview();
            auto strong = weak.lock();
            if (!strong)
                return;
            if (auto button = strong->sender())
                button->setImage(UIImage::imageNamed("navigationbar_arrow_down"), UIControlStateNormal);
        });
}

int64_t PopoverView::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return int64_t(m_titleArray.size());
}

std::shared_ptr<UITableViewCell> PopoverView::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kPopoverCellIdentifier);
    if (!cell)
        cell = UIView::make<UITableViewCell>(UITableViewCellStyle::Default, kPopoverCellIdentifier);
    size_t row = size_t(indexPath.row);
    // A row past the titles gets a bare cell. A negative row becomes a huge size_t and ends here
    // too.
    if (row >= m_titleArray.size())
        return cell;
    cell->setBackgroundColor(UIColor::whiteColor());
    // A reused cell may come from another row, so the image is cleared and both colours are set in
    // either case.
    cell->imageView()->setImage(showsImages() ? UIImage::imageNamed(m_imageArray[row]) : nullptr);
    cell->textLabel()->setText(m_titleArray[row]);
    cell->textLabel()->setFont(UIFont::systemFontOfSize(kPopoverTitleFontSize));
    // The selected row's title is white on the selection colour.
    bool selected = int64_t(row) == m_selectedRow;
    cell->textLabel()->setTextColor(selected ? UIColor::whiteColor() : UIColor::blackColor());
    cell->contentView()->setBackgroundColor(selected ? UIColor::rgb(249, 106, 111) : UIColor::whiteColor());
    cell->setSeparatorInset({});
    return cell;
}

void PopoverView::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    // The callback may release the last outside reference to the menu, and dismiss() still has to
    // run on it.
    auto keep = shared_from_this();
    if (selectRowAtIndex)
        selectRowAtIndex(indexPath.row);
    dismiss(true);
}

void PopoverView::drawRect(const CGRect&)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect b = bounds();
    CGPoint tip = tipInMenu();
    double top = kPopoverArrowHeight;
    context->setStrokeColor(m_borderColor);
    // Traces the bubble from the left end of the body's top edge. With the tip at (55, 0) the
    // arrow's base runs from 45 to 65 at height 10, and two mirrored curves leave that edge and
    // meet at the tip.
    context->moveToPoint(0, top);
    context->addLineToPoint(tip.x - 10, top);
    context->addCurveToPoint(tip.x - 4, top, tip.x, tip.y, tip.x, tip.y);
    context->addCurveToPoint(tip.x, tip.y, tip.x + 4, top, tip.x + 10, top);
    context->addLineToPoint(b.width(), top);
    context->addLineToPoint(b.width(), b.height());
    context->addLineToPoint(0, b.height());
    context->setFillColor(UIColor::whiteColor());
    context->fillPath();
    context->closePath();
    context->strokePath();
}

}
