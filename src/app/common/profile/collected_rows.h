#pragma once

// What the two lists of favourites share (the Me tab's "我的收藏" and the
// favourites on a profile): the rows are favourites, one MyCollectedCell
// each, and a cancelled favourite leaves its row.

#include "app/common/profile/my_collected_cell.h"

#include "platform/ui/table_view.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace sprout {

// Removes the first row of the favourite and shows the rows again.
template<typename Favourite>
void removeCollectedRow(std::vector<std::shared_ptr<Favourite>>& rows, int64_t favouriteId, platform::UITableView& table)
{
    auto found = std::find_if(rows.begin(), rows.end(), [favouriteId](const auto& favourite) { return favourite->favouriteId == favouriteId; });
    if (found != rows.end())
        rows.erase(found);
    table.reloadData();
}

// The row's cell, showing what `shown` makes of the row's favourite.
template<typename Favourite, typename Shown>
std::shared_ptr<platform::UITableViewCell> collectedCellForRow(platform::UITableView& table, const platform::NSIndexPath& indexPath,
    const std::vector<std::shared_ptr<Favourite>>& rows, const Shown& shown)
{
    auto cell = table.dequeueReusableCellWithIdentifier(MyCollectedCell::kReuseIdentifier, indexPath);
    auto row = static_cast<size_t>(indexPath.row);
    if (auto collected = std::dynamic_pointer_cast<MyCollectedCell>(cell); collected && indexPath.row >= 0 && row < rows.size())
        collected->configureModel(shown(rows[row]));
    return cell;
}

}
