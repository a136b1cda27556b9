/*
 * Switches between children from a navigation title: a button shows the current name, and a tap on
 * it opens a list just below. configTitleView must come first, as it stores the children and
 * builds the table; titleShowPopover then lays that table on a full-size layer, and dismiss takes
 * both away again. Choosing a row updates the title, closes the list and then tells the owner. The
 * layer pointer doubles as the open state, and the table exists only for two or more children.
 */
#include "app/features/members_attendance/child_switcher.h"

#include "app/common/views/key_title_button.h"

#include "core/helpers/my_helper.h"

#include "kit/colors.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

// Use this rather than the constructor, which leaves the title button null. The button's action
// needs a weak pointer to the switcher, and that exists only after a shared pointer owns it; a
// strong one would form a cycle, as the switcher owns the button.
std::shared_ptr<ChildSwitcher> ChildSwitcher::make(double rowHeight)
{
    auto switcher = std::make_shared<ChildSwitcher>(rowHeight);
    switcher->m_titleBtn = UIButton::buttonWithType(UIButtonType::Custom);
    switcher->m_titleBtn->setFrame(CGRect(0, 0, 150, 40));
    std::weak_ptr<ChildSwitcher> weak = switcher;
    switcher->m_titleBtn->addTarget([weak](UIControl&) {
        auto self = weak.lock();
        if (!self)
            return;
        // The list opens over the whole window so a tap outside closes it.
        std::shared_ptr<UIView> host = platform::UIApplication::sharedApplication().keyWindow();
        self->titleShowPopover(host);
    }, UIControlEventTouchUpInside);
    return switcher;
}

ChildSwitcher::ChildSwitcher(double rowHeight)
    : m_rowHeight(rowHeight)
{
}

// Null children are dropped before anything is counted, so two entries of which one is null behave
// as a single child. Without a current child the first one gives the title; a current child is not
// looked up in the list.
void ChildSwitcher::configTitleView(std::vector<std::shared_ptr<ClassChildModel>> children,
    const std::shared_ptr<ClassChildModel>& current)
{
    m_children.clear();
    for (auto& child : children)
        if (child)
            m_children.push_back(std::move(child));
    // Leaving the table null for none or one child is what keeps titleShowPopover from opening a
    // list.
    m_titleTableView = nullptr;
    if (m_children.empty()) {
        setKeyTitle(*m_titleBtn, "", false);
        return;
    }
    const std::string name = current ? current->displayName : m_children.front()->displayName;
    if (m_children.size() == 1) {
        setKeyTitle(*m_titleBtn, name, false);
        return;
    }
    setKeyTitle(*m_titleBtn, name, true);
    // Three children give 132; six would give 264 and are held to 240.
    const double height = std::min(44.0 * static_cast<double>(m_children.size()), kMaxListHeight);
    m_titleTableView = std::make_shared<UITableView>(CGRect(0, 0, kPopoverWidth, height));
    m_titleTableView->setTag(1);
    // The list lies over the screen, which shows through the light dimming
    // around it: on a clear list the names would mix with the screen's.
    m_titleTableView->setBackgroundColor(UIColor::whiteColor());
    m_titleTableView->setDataSource(std::weak_ptr<platform::UITableViewDataSource>(shared_from_this()));
    m_titleTableView->setDelegate(std::weak_ptr<platform::UITableViewDelegate>(shared_from_this()));
}

// Does nothing with fewer than two children, without a host, or while the layer is already up, so
// a second call can't stack another layer.
void ChildSwitcher::titleShowPopover(const std::shared_ptr<UIView>& host)
{
    if (m_children.size() < 2 || !m_titleTableView || !host || m_layer)
        return;
    // Just under the title: its horizontal centre and its bottom + 15.
    // The title sits in the middle of the navigation bar (20 + 44 high)
    // when the bar does not place it in the window.
    double centreX = host->bounds().width() / 2;
    double bottom = 64;
    // The title's place is measured in the window but used as a position in the host, so the host
    // should fill the window from its origin. A title 150 wide at x 85 with its bottom at 57 puts
    // the list at (85, 72); without a window, a host 320 wide gives (85, 79).
    if (m_titleBtn->window()) {
        const auto titleFrame = m_titleBtn->frameInWindow();
        centreX = titleFrame.minX() + titleFrame.width() / 2;
        bottom = titleFrame.maxY();
    }
    const double x = centreX - kPopoverWidth / 2;
    const double y = bottom + 15;
    m_layer = UIView::make<UIControl>(host->bounds());
    m_layer->setBackgroundColor(UIColor { 0, 0, 0, 0.1 });
    std::weak_ptr<ChildSwitcher> weak = shared_from_this();
    m_layer->addTarget([weak](UIControl&) {
        if (auto self = weak.lock())
            self->dismiss();
    }, UIControlEventTouchUpInside);
    // Only the position and width are set here; the height stays as configTitleView worked it out.
    auto frame = m_titleTableView->frame();
    m_titleTableView->setFrame(CGRect(x, y, kPopoverWidth, frame.height()));
    m_layer->addSubview(m_titleTableView);
    host->addSubview(m_layer);
    m_titleTableView->reloadData();
}

// A call while nothing is open returns early, without the bounce. The table is taken off the layer
// but kept, so the next opening uses it again, and clearing the layer is what allows that opening.
void ChildSwitcher::dismiss()
{
    if (!m_layer)
        return;
    if (m_titleTableView)
        m_titleTableView->removeFromSuperview();
    m_layer->removeFromSuperview();
    m_layer = nullptr;
    bounceTargetView();
}

void ChildSwitcher::bounceTargetView()
{
    // Shrinks at once and springs back.
    m_titleBtn->setTransform(platform::CGAffineTransform { 0.9, 0, 0, 0.9, 0, 0 });
    // Held weakly, so the animation does not keep the button alive after the switcher has gone.
    std::weak_ptr<UIButton> weakButton = m_titleBtn;
    platform::UIViewAnimation::animateWithSpring(0.5, 0, 0.3, 5, 0, [weakButton] {
        if (auto button = weakButton.lock())
            button->setTransform(platform::CGAffineTransform::identity());
    }, {});
}

int64_t ChildSwitcher::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return m_children.size() >= 2 ? static_cast<int64_t>(m_children.size()) : 0;
}

std::shared_ptr<UITableViewCell> ChildSwitcher::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, std::string(kCellIdentifier));
    const auto row = static_cast<size_t>(indexPath.row);
    // The text is set on each pass because a reused cell still has its old name.
    cell->textLabel()->setText(row < m_children.size() ? m_children[row]->displayName : std::string());
    cell->textLabel()->setTextAlignment(NSTextAlignment::Center);
    return cell;
}

void ChildSwitcher::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= m_children.size())
        return;
    // This copy keeps the child alive through the callback, where the owner may call
    // configTitleView and so empty the list.
    auto child = m_children[row];
    // The title changes, the drop-down mark stays after it.
    setKeyTitle(*m_titleBtn, child->displayName, true);
    // The list closes before the owner is told, so the owner finds isShown() false and can set up
    // new children at once.
    dismiss();
    if (onChildChosen)
        onChildChosen(child);
}

}
