#pragma once

#include "platform/ui/index_path.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace sprout::platform {

// One batch of changes to a table's or collection's data, as the platform
// states them: deletes and reloads name index paths of the data before,
// inserts those of the data after.
struct IndexPathUpdate {
    std::set<int64_t> deletedSections;
    std::set<int64_t> insertedSections;
    std::set<int64_t> reloadedSections;
    std::set<NSIndexPath> deletedRows;
    std::set<NSIndexPath> insertedRows;
    std::set<NSIndexPath> reloadedRows;

    bool empty() const;
    // Where a section of the data before lands, or none when deleted.
    std::optional<int64_t> remapSection(int64_t section) const;
    // Where a row of the data before lands, or none for a row deleted or
    // reloaded (it gets a fresh cell).
    std::optional<NSIndexPath> remap(const NSIndexPath& old) const;
    // Whether the row counts after (per section) are the counts before with
    // this update applied.
    bool matches(const std::vector<int64_t>& countsBefore, const std::vector<int64_t>& countsAfter) const;
};

}
