#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sprout {

// The paging rules the notice and album lists share. The first load shows
// the HUD and empties the list; its first page with rows installs the
// pull-down and the load-more footer; an empty first page shows the empty
// text, a failed one the failure text with a pull-down to ask again. Later
// pages are asked for from the smallest update time held; a pull-down asks
// from 0 and its rows replace the list (and reopen an ended footer); an
// empty pull-down keeps the rows and the next load asks from 0 again; an
// empty later page ends the list, a failed one does not.
class MomentListPaging {
public:
    enum class PageEffect { NoChange, AppendRows, ReplaceRows };

    bool firstIn() const { return m_firstIn; }
    bool isHeaderRefresh() const { return m_isHeaderRefresh; }
    void startFirstLoad() { m_firstIn = true; }
    void beginHeaderRefresh() { m_isHeaderRefresh = true; }

    // The cursor of the next load over rows with an `updateTime`.
    template<typename Row>
    int64_t cursor(const std::vector<std::shared_ptr<Row>>& rows) const
    {
        if (m_isHeaderRefresh)
            return 0;
        int64_t smallest = 0;
        for (const auto& row : rows)
            if (row && (smallest == 0 || row->updateTime < smallest))
                smallest = row->updateTime;
        return smallest;
    }

    // Applies a page (its row count, or nullopt for a failure) to the table's
    // controls and header, and says what the owner does with the rows.
    PageEffect pageArrived(platform::UITableView& table, std::optional<size_t> rowCount, const char* emptyText, const char* failedText,
                           const std::function<void()>& headerAction, const std::function<void()>& footerAction);

    // The same for a list screen with headerRefresh() and loadData(): the
    // rows of the page go into `dataSource` (replacing it after a
    // pull-down) and the table reloads. True when the rows changed.
    template<typename Screen, typename Row>
    bool applyPage(const std::weak_ptr<Screen>& weak, platform::UITableView& table,
                   const std::optional<std::vector<std::shared_ptr<Row>>>& rows, std::vector<std::shared_ptr<Row>>& dataSource,
                   const char* emptyText, const char* failedText)
    {
        auto effect = pageArrived(table, rows ? std::optional<size_t>(rows->size()) : std::nullopt, emptyText, failedText,
            [weak] {
                if (auto screen = weak.lock())
                    screen->headerRefresh();
            },
            [weak] {
                if (auto screen = weak.lock())
                    screen->loadData();
            });
        if (effect == PageEffect::NoChange)
            return false;
        if (effect == PageEffect::ReplaceRows)
            dataSource.clear();
        for (const auto& row : *rows)
            if (row)
                dataSource.push_back(row);
        reloadTable(table);
        return true;
    }

private:
    static void reloadTable(platform::UITableView& table);

    bool m_firstIn { false };
    bool m_isHeaderRefresh { false };
};

}
