/*
 * Writes a segmented control's selected index to user defaults, after a value-changed event or a
 * selection by code.
 */
#include "kit/segment_selection_store.h"

#include "platform/foundation/user_defaults.h"

namespace sprout {

using namespace platform;

namespace {

void segmentStoreSelection(const UISegmentedControl& control)
{
    // A negative index means that no segment is selected; the entry then keeps its former value.
    if (control.selectedSegmentIndex() >= 0)
        UserDefaults::standard().setInteger(SegmentSelectionStore::kSegmentControlKey, control.selectedSegmentIndex());
}

}

void SegmentSelectionStore::attach(UISegmentedControl& control)
{
    control.addTarget([](UIControl& sender) { segmentStoreSelection(static_cast<UISegmentedControl&>(sender)); },
        UIControlEventValueChanged);
}

void SegmentSelectionStore::select(UISegmentedControl& control, int64_t index)
{
    // The selection comes first, because the helper reads the index back from the control.
    control.setSelectedSegmentIndex(index);
    segmentStoreSelection(control);
}

}
