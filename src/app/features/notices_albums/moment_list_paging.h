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

private:
    bool m_firstIn { false };
    bool m_isHeaderRefresh { false };
};

}
