#pragma once

// Filling a composer's submission: numbering the picture items in display
// order and working out which of a post's stored pictures an edit removed.
// The records themselves (PublicPublishModel, SubmitPublicPublishModel and
// the edit bodies) are in core/model/publish_records.h.

#include "core/model/publish_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

using PubModelList = std::vector<std::shared_ptr<PublicPublishModel>>;

// A new, empty picture item: no picture, no caption, position 0, picture id
// 0 and its picture to be sent.
std::shared_ptr<PublicPublishModel> getPubModel();

// Numbers the items 1, 2, ... n in list order (null items are skipped and
// not counted) and returns the picture ids of the items already on the
// server (picId of 1 or more), in list order.
std::vector<int64_t> numberPubModels(const PubModelList& items);

// The ids of the loaded pictures that are not among the kept ones, in the
// order the post's pictures were loaded, joined by "," without spaces; ""
// when none was removed.
std::string removedPictureIds(const std::vector<int64_t>& loadedIds, const std::vector<int64_t>& keptIds);

}
