#pragma once

#include "app/features/show_feed/baby_show_detail_model.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <vector>

namespace sprout {

// Opens the show detail pager over a list of shows (record ids in list
// order) at a position, pushed animated on the screen's navigation stack
// with the bottom bar hidden; a show deleted there reaches onDelete. The
// id list is built off the main thread and the push happens on the main
// queue; a screen gone meanwhile pushes nothing. Main thread.
void pushShowDetailOverList(const std::shared_ptr<platform::UIViewController>& from, std::vector<int64_t> recordIds,
    int64_t index, BabyShowDeleteHandling::DeleteRecordHandler onDelete);

}
