/*
 * Answers a table's questions from the public sections vector, which is read afresh on every call,
 * so a change to it shows in the next answer. An index out of range gives an empty answer (null,
 * zero rows or no title) instead of an error.
 */
#include "platform/ui/static_table_data_source.h"

namespace sprout::platform {

size_t StaticTableDataSource::addSection(std::vector<std::shared_ptr<UITableViewCell>> cells, std::optional<std::string> headerTitle)
{
    // The footer starts out empty; a caller that wants one sets it in sections at the returned
    // index.
    sections.push_back({ std::move(cells), std::move(headerTitle), std::nullopt });
    return sections.size() - 1;
}

std::shared_ptr<UITableViewCell> StaticTableDataSource::cellAt(const NSIndexPath& indexPath) const
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(sections.size()))
        return nullptr;
    const auto& cells = sections[static_cast<size_t>(indexPath.section)].cells;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(cells.size()))
        return nullptr;
    return cells[static_cast<size_t>(indexPath.row)];
}

int64_t StaticTableDataSource::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(sections.size()))
        return 0;
    return static_cast<int64_t>(sections[static_cast<size_t>(section)].cells.size());
}

std::optional<std::string> StaticTableDataSource::tableViewTitleForHeaderInSection(UITableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(sections.size()))
        return std::nullopt;
    return sections[static_cast<size_t>(section)].headerTitle;
}

std::optional<std::string> StaticTableDataSource::tableViewTitleForFooterInSection(UITableView&, int64_t section)
{
    if (section < 0 || section >= static_cast<int64_t>(sections.size()))
        return std::nullopt;
    return sections[static_cast<size_t>(section)].footerTitle;
}

}
