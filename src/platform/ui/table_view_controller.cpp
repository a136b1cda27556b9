#include "platform/ui/table_view_controller.h"

#include "platform/ui/screen.h"

namespace sprout::platform {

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
