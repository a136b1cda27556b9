/*
 * Carries sections and rows from the data before a batch of changes to their places after it, and
 * checks row counts against the batch. Deletes are counted in old positions first, then inserts
 * are applied in new ones. Row mapping and the count check both rely on the section mapping.
 */
#include "platform/ui/index_path_update.h"

#include <iterator>

namespace sprout::platform {

namespace {

int64_t updateRowsInSection(const std::set<NSIndexPath>& rows, int64_t section)
{
    // Index paths sort by section first, so a section's rows form one unbroken run in the set.
    return std::distance(rows.lower_bound({ section, 0 }), rows.lower_bound({ section + 1, 0 }));
}

}

bool IndexPathUpdate::empty() const
{
    return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() && deletedRows.empty()
        && insertedRows.empty() && reloadedRows.empty();
}

std::optional<int64_t> IndexPathUpdate::remapSection(int64_t section) const
{
    if (deletedSections.contains(section))
        return std::nullopt;
    int64_t moved = section - std::distance(deletedSections.begin(), deletedSections.lower_bound(section));
    // Needs the set's ascending order, as each insert can push the section onto the next. With 1
    // deleted and 0 and 3 inserted, section 3 goes to 2, then 3, then 4.
    for (int64_t inserted : insertedSections)
        if (inserted <= moved)
            ++moved;
    return moved;
}

std::optional<NSIndexPath> IndexPathUpdate::remap(const NSIndexPath& old) const
{
    if (reloadedSections.contains(old.section) || deletedRows.contains(old) || reloadedRows.contains(old))
        return std::nullopt;
    auto section = remapSection(old.section);
    if (!section)
        return std::nullopt;
    int64_t row = old.row - std::distance(deletedRows.lower_bound({ old.section, 0 }), deletedRows.lower_bound(old));
    // Inserted rows are sought under the section's new number, deleted ones under its old.
    for (auto it = insertedRows.lower_bound({ *section, 0 }); it != insertedRows.end() && it->section == *section; ++it)
        if (it->row <= row)
            ++row;
    return NSIndexPath { *section, row };
}

bool IndexPathUpdate::matches(const std::vector<int64_t>& countsBefore, const std::vector<int64_t>& countsAfter) const
{
    auto before = static_cast<int64_t>(countsBefore.size());
    if (static_cast<int64_t>(countsAfter.size()) != before - static_cast<int64_t>(deletedSections.size()) + static_cast<int64_t>(insertedSections.size()))
        return false;
    for (int64_t s = 0; s < before; ++s) {
        auto section = remapSection(s);
        // Deleted and reloaded sections are exempt from the row check; the last test keeps the
        // index within countsAfter.
        if (!section || reloadedSections.contains(s) || *section >= static_cast<int64_t>(countsAfter.size()))
            continue;
        // Five rows less two deleted plus one inserted must give four; reloaded rows leave the
        // count alone.
        int64_t expected = countsBefore[static_cast<size_t>(s)] - updateRowsInSection(deletedRows, s)
            + updateRowsInSection(insertedRows, *section);
        if (expected != countsAfter[static_cast<size_t>(*section)])
            return false;
    }
    return true;
}

}
