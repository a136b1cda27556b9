/*
 * Carries the state shared by paged lists: the user they belong to, the table's look and the
 * bookkeeping of one page request at a time. A list calls startLoading before each request and
 * hands the result to takePage, which frees the list for the next request and passes the page to
 * takePageIntoTable. The retry block given there calls asyncLoadData, which closes the loop.
 */
#include "app/features/profiles_inbox/profile_list_view_controller.h"

#include "app/common/lists/paged_table.h"

#include "core/model/json_mapper.h"

#include "kit/colors.h"

#include "platform/ui/color.h"

namespace sprout {

ProfileListViewController::ProfileListViewController(const char* title, const char* pageName, const char* emptyText)
    : m_title(title)
    , m_pageName(pageName)
    , m_emptyText(emptyText)
{
}

void ProfileListViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value that is not an object leaves the current profile as it is; the base class is handed
    // the key in either case.
    if (key == "profile" && value.is_object()) {
        auto made = std::make_shared<UserProfile>();
        setKeyValues(*made, value);
        profile = made;
    }
    BaseTableViewController::setValue(key, value);
}

void ProfileListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(m_pageName);
    setTitle(m_title);
    m_firstIn = true;
    auto table = tableView();
    table->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    table->setAlwaysBounceVertical(true);
    table->setBackgroundColor(kGroupedTableBackgroundColor);
}

bool ProfileListViewController::startLoading()
{
    // Once this returns true, only takePage lowers the flag. A request that fails must therefore
    // still end in takePage(nullopt), or each later page is refused.
    if (m_loading)
        return false;
    m_loading = true;
    return true;
}

bool ProfileListViewController::takePage(std::optional<bool> pageEmpty)
{
    m_loading = false;
    if (!pageEmpty) {
        // A failed page ends the footer's loading, so scrolling asks again.
        if (m_footer)
            m_footer->endRefreshing();
        return false;
    }
    // The block is stored for later loads, so it holds the screen weakly and does nothing once the
    // screen is gone.
    std::weak_ptr<ProfileListViewController> weak = std::static_pointer_cast<ProfileListViewController>(shared_from_this());
    auto table = tableView();
    bool shown = takePageIntoTable(*table, m_firstIn, *pageEmpty, m_emptyText, [weak] {
        if (auto screen = weak.lock())
            screen->asyncLoadData();
    });
    // Read back after each page so that the failure branch above ends the footer the table has
    // now.
    m_footer = table->refreshFooter();
    return shown;
}

}
