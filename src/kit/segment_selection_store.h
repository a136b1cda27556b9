#pragma once

#include "platform/ui/segmented_control.h"

#include <cstdint>

namespace sprout {

// The segmented controls of the segmented pagers share one user-defaults
// entry: the index of the segment last selected in any of them, by a tap or
// by code, so that readers elsewhere (the show tab's refresh) know it.
// Refilling a control's segments is not a selection and stores nothing.
struct SegmentSelectionStore {
    static constexpr const char* kSegmentControlKey = "SegmentControlKey";

    // Stores every selection a tap makes on the control from now on.
    static void attach(platform::UISegmentedControl& control);
    // Selects the segment and stores the index.
    static void select(platform::UISegmentedControl& control, int64_t index);
};

}
