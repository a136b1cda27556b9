/*
 * Turns the arrival of one page into changes on a table's refresh controls and empty-state header,
 * and tells the caller whether to append, replace or leave its rows. Running spinners are stopped
 * first; then a page with rows is handled, and an empty or failed one falls through to the rest.
 * Both flags must be set before the page arrives, since pageArrived reads them to tell a first
 * load or a pull-down from a later page.
 */
#include "app/features/notices_albums/moment_list_paging.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

namespace sprout {

void MomentListPaging::reloadTable(platform::UITableView& table)
{
    table.reloadData();
}

MomentListPaging::PageEffect MomentListPaging::pageArrived(platform::UITableView& table, std::optional<size_t> rowCount,
    const char* emptyText, const char* failedText, const std::function<void()>& headerAction, const std::function<void()>& footerAction)
{
    if (auto header = table.refreshHeader())
        header->endRefreshing();
    // The footer is ended only while it is refreshing, so one already marked as out of data is not
    // touched here.
    if (auto footer = table.refreshFooter(); footer && footer->isRefreshing())
        footer->endRefreshing();
    auto installHeader = [&] {
        if (!table.refreshHeader())
            table.setRefreshHeader(platform::RefreshHeader::headerWithRefreshingBlock(headerAction));
    };

    if (rowCount && *rowCount > 0) {
        PageEffect effect = PageEffect::AppendRows;
        // A failed first load may have installed the header already, so both controls are added
        // only where missing.
        if (m_firstIn) {
            installHeader();
            if (!table.refreshFooter())
                table.setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock(footerAction));
            table.setShowsVerticalScrollIndicator(true);
            m_firstIn = false;
        }
        if (m_isHeaderRefresh) {
            m_isHeaderRefresh = false;
            effect = PageEffect::ReplaceRows;
            // Fresh rows may have older pages behind them again.
            if (auto footer = table.refreshFooter())
                footer->resetNoMoreData();
        }
        // A list that failed or was empty before shows its rows now.
        table.setTableHeaderView(nullptr);
        return effect;
    }

    // m_firstIn stays true here, so the next page is still treated as the first one.
    if (m_firstIn) {
        table.setTableHeaderView(MyHelper::showNoDataWithString(rowCount ? emptyText : failedText));
        table.setShowsVerticalScrollIndicator(false);
        // A failure can be pulled again; an empty list has nothing to pull.
        if (!rowCount) {
            installHeader();
            m_isHeaderRefresh = false;
        }
        return PageEffect::NoChange;
    }
    // The pull-down flag stays set, so cursor() gives 0 again and the next page with rows still
    // replaces the list.
    if (m_isHeaderRefresh || !rowCount)
        return PageEffect::NoChange;
    if (auto footer = table.refreshFooter())
        footer->endRefreshingWithNoMoreData();
    return PageEffect::NoChange;
}

}
