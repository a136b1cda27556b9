/*
 * Writes display positions into the shared picture items, so the caller's own records change, and
 * collects the stored pictures' ids. Comparing the ids loaded with those kept then tells which
 * pictures an edit took away.
 */
#include "app/common/compose/publish_submission.h"

#include <algorithm>

namespace sprout {

std::shared_ptr<PublicPublishModel> getPubModel()
{
    return std::make_shared<PublicPublishModel>();
}

std::vector<int64_t> numberPubModels(const PubModelList& items)
{
    std::vector<int64_t> kept;
    int32_t position = 0;
    for (const auto& item : items) {
        if (!item)
            continue;
        // The position goes up before the id is tested, so a new picture takes a number too:
        // picIds 7, 0, 9 get positions 1, 2, 3 and the result is 7, 9.
        item->pictureIndex = ++position;
        if (item->picId > 0)
            kept.push_back(item->picId);
    }
    return kept;
}

std::string removedPictureIds(const std::vector<int64_t>& loadedIds, const std::vector<int64_t>& keptIds)
{
    std::string removed;
    for (int64_t id : loadedIds) {
        if (std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end())
            continue;
        if (!removed.empty())
            removed += ",";
        removed += std::to_string(id);
    }
    return removed;
}

}
