#include "platform/ui/table_view_controller.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/table_view_cell.h"

#include "platform/foundation/notification_center.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// Scrolls the table as little as brings the rectangle (in its content) into
// the part its insets leave clear, its top first when it is taller.
void scrollIntoClearPart(UITableView& table, const CGRect& rect)
{
    const UIEdgeInsets inset = table.contentInset();
    const double room = table.frame().height() - inset.top - inset.bottom;
    double top = table.contentOffset().y + inset.top;
    if (rect.maxY() > top + room)
        top = rect.maxY() - room;
    if (rect.minY() < top)
        top = rect.minY();
    const double y = std::clamp(top - inset.top, table.minimumContentOffset().y, table.maximumContentOffset().y);
    table.setContentOffset({ table.contentOffset().x, y }, false);
}

// While an input in the table has the keyboard, the table's foot gives way
// to it and the input is scrolled into sight: its whole row when it lies in
// one, else the input itself. The keyboard tells again as the focus moves
// to another input while it is up. The room given lives with the
// observers, which go with the controller.
void followKeyboard(std::weak_ptr<UIViewController> controller, std::weak_ptr<UITableView> tableView)
{
    auto given = std::make_shared<double>(0);
    const void* owner = given.get();
    auto& center = NotificationCenter::defaultCenter();
    auto table = [controller, tableView, owner]() -> std::shared_ptr<UITableView> {
        if (!controller.lock()) {
            NotificationCenter::defaultCenter().removeObserver(owner);
            return nullptr;
        }
        return tableView.lock();
    };
    center.addObserver(owner, UIKeyboardWillShowNotification, [table, given](const Notification& note) {
        auto shown = table();
        auto responder = UIView::currentFirstResponder();
        if (!shown || !responder || !responder->isDescendantOfView(*shown) || !shown->window())
            return;
        const CGRect keyboard = keyboardFrameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
        // What the keyboard covers of the table beyond what its inset
        // already leaves clear (the room kept for a tab bar).
        UIEdgeInsets inset = shown->contentInset();
        const double others = inset.bottom - *given;
        *given = std::max(0.0, pictureRectOfView(*shown).maxY() - keyboard.minY() - others);
        inset.bottom = others + *given;
        shown->setContentInset(inset);
        for (auto view = responder; view && view != shown; view = view->superview())
            if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(view))
                if (auto row = shown->indexPathForCell(*cell)) {
                    shown->scrollToRowAtIndexPath(*row, UITableViewScrollPosition::None, false);
                    return;
                }
        // An input elsewhere in the table (its header or footer, a view laid
        // on it): its own rectangle, in the table's content.
        CGRect input = responder->frameInWindow();
        input.origin.y += shown->contentOffset().y - shown->frameInWindow().minY();
        scrollIntoClearPart(*shown, input);
    });
    center.addObserver(owner, UIKeyboardWillHideNotification, [table, given](const Notification&) {
        auto shown = table();
        if (!shown || *given <= 0)
            return;
        UIEdgeInsets inset = shown->contentInset();
        inset.bottom -= *given;
        *given = 0;
        shown->setContentInset(inset);
    });
}

}

UITableViewController::UITableViewController(UITableViewStyle style)
    : m_style(style)
{
}

std::shared_ptr<UITableView> UITableViewController::tableView()
{
    view();
    return m_tableView;
}

void UITableViewController::loadView()
{
    m_tableView = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), m_style);
    m_tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto self = shared_from_this();
    m_tableView->setDataSource(std::shared_ptr<UITableViewDataSource>(self, static_cast<UITableViewDataSource*>(this)));
    m_tableView->setDelegate(std::shared_ptr<UITableViewDelegate>(self, static_cast<UITableViewDelegate*>(this)));
    setView(m_tableView);
    followKeyboard(weak_from_this(), m_tableView);
}

void UITableViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (!m_clearsSelection || !m_tableView)
        return;
    for (const auto& indexPath : m_tableView->indexPathsForSelectedRows())
        m_tableView->deselectRowAtIndexPath(indexPath, animated);
}

}
