#pragma once

// How the lists that page with a load-more footer take a page: the first
// page puts up the empty text when it brings nothing, or else the footer
// that asks for the next page; every page ends the footer's loading, and an
// empty one says there is no more.

#include "platform/ui/table_view.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Takes a page that came into the table. `firstPage` is the list's own flag,
// cleared here. False when the first page was empty: the empty text stands
// and there is nothing to show.
bool takePageIntoTable(platform::UITableView& table, bool& firstPage, bool pageEmpty, const std::string& emptyText,
    std::function<void()> loadMore);
// The footer's part alone, for a list that shows its emptiness its own way:
// the first page puts up the footer, every page ends its loading.
void takePageIntoFooter(platform::UITableView& table, bool& firstPage, bool pageEmpty, std::function<void()> loadMore);

// Shows the rows from `before` on: the first page is loaded whole, a later
// one goes in below the rows shown, so only its rows are measured.
void showPageRows(platform::UITableView& table, int64_t before, int64_t after);

// Appends the page's records, passing over empty ones.
template<typename Record>
void appendPresent(std::vector<std::shared_ptr<Record>>& rows, const std::vector<std::shared_ptr<Record>>& page)
{
    for (const auto& record : page)
        if (record)
            rows.push_back(record);
}

// The whole of a page for a list whose rows are the records: appended,
// taken into the table (takePageIntoTable) and shown (showPageRows).
template<typename Record>
void takePageIntoRows(platform::UITableView& table, std::vector<std::shared_ptr<Record>>& rows,
    const std::vector<std::shared_ptr<Record>>& page, bool& firstPage, const std::string& emptyText, std::function<void()> loadMore)
{
    const auto before = static_cast<int64_t>(rows.size());
    appendPresent(rows, page);
    if (takePageIntoTable(table, firstPage, page.empty(), emptyText, std::move(loadMore)))
        showPageRows(table, before, static_cast<int64_t>(rows.size()));
}

// Takes the record out of the rows after a delete the server confirmed, its
// row fading out; found again by the record, as rows may have moved
// meanwhile. False when it is no longer there.
template<typename Record>
bool removeDeletedRow(std::vector<std::shared_ptr<Record>>& rows, const std::shared_ptr<Record>& record, platform::UITableView& table)
{
    auto found = std::find(rows.begin(), rows.end(), record);
    if (found == rows.end())
        return false;
    auto row = static_cast<int64_t>(found - rows.begin());
    rows.erase(found);
    table.deleteRowsAtIndexPaths({ platform::NSIndexPath::indexPathForRow(row, 0) }, platform::UITableViewRowAnimation::Fade);
    return true;
}

}
