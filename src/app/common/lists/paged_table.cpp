/*
 * Turns a page's arrival into table changes, with the caller's firstPage flag deciding whether the
 * one-time setup of header or footer still has to run.
 */
#include "app/common/lists/paged_table.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/refresh_control.h"

namespace sprout {

bool takePageIntoTable(platform::UITableView& table, bool& firstPage, bool pageEmpty, const std::string& emptyText,
    std::function<void()> loadMore)
{
    if (firstPage && pageEmpty) {
        firstPage = false;
        table.setTableHeaderView(MyHelper::showNoDataWithString(emptyText));
        table.setShowsVerticalScrollIndicator(false);
        return false;
    }
    takePageIntoFooter(table, firstPage, pageEmpty, std::move(loadMore));
    return true;
}

void takePageIntoFooter(platform::UITableView& table, bool& firstPage, bool pageEmpty, std::function<void()> loadMore)
{
    if (firstPage) {
        firstPage = false;
        table.setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock(std::move(loadMore)));
    }
    if (auto footer = table.refreshFooter()) {
        // Loading ends first, so that after an empty page the no-more-data state is the one that
        // remains.
        footer->endRefreshing();
        if (pageEmpty)
            footer->endRefreshingWithNoMoreData();
    }
}

void showPageRows(platform::UITableView& table, int64_t before, int64_t after)
{
    // takePageIntoRows appends the records before this runs, so before is the old count and after
    // the new one: 20 and 30 add ten rows below the first twenty.
    if (before == 0)
        table.reloadData();
    else
        table.insertRowsAtIndexPaths(platform::indexPathsForRows(0, before, after), platform::UITableViewRowAnimation::None);
}

}
