#pragma once

// How any area opens the show detail pager, which lives in the show feed
// and is made by class name. Its maker takes "oldData" (the record ids of
// the opener's list, in list order) with "index" (the tapped position), or
// "showId" for one show; a list opener hands its removal of a deleted show
// through BabyShowDeleteHandling, which the pager adopts.

#include "app/common/show/baby_show_detail_model.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <vector>

namespace sprout {

inline constexpr const char* kShowDetailClassName = "BabyShowDetailController";

// Opens the show detail pager over a list of shows (record ids in list
// order) at a position, pushed animated on the screen's navigation stack
// with the bottom bar hidden; a show deleted there reaches onDelete. The
// id list is built off the main thread and the push happens on the main
// queue; a screen gone meanwhile pushes nothing. Main thread.
void pushShowDetailOverList(const std::shared_ptr<platform::UIViewController>& from, std::vector<int64_t> recordIds,
    int64_t index, BabyShowDeleteHandling::DeleteRecordHandler onDelete);

// Opens the one-show pager of a record on the screen's navigation stack,
// animated, with the bottom bar hidden; a deletion there tells no list.
// Main thread.
void pushShowDetailWithRecordId(int64_t recordId, const std::shared_ptr<platform::UIViewController>& from);

}
