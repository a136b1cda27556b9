#include "platform/ui/table_view_controller.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/table_view_cell.h"

#include "platform/foundation/notification_center.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// While an input in one of the table's rows has the keyboard, the table's
// foot gives way to it and the row is scrolled into sight. The room given
// lives with the observers, which go with the controller.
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
