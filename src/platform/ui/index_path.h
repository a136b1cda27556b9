#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace sprout::platform {

// A row (or item) within a section of a table or collection view. A plain
// value; ordered by section, then row.
struct NSIndexPath {
    int64_t section { 0 };
    int64_t row { 0 };

    static NSIndexPath indexPathForRow(int64_t row, int64_t section) { return { section, row }; }
    static NSIndexPath indexPathForItem(int64_t item, int64_t section) { return { section, item }; }
    int64_t item() const { return row; }

    auto operator<=>(const NSIndexPath&) const = default;
    bool operator==(const NSIndexPath&) const = default;

    // "section.row", for dumps and messages.
    std::string describe() const { return std::to_string(section) + "." + std::to_string(row); }
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSIndexPath;
}
