/*
 * Pushes the show detail screen, made by class name through the screen registry, over a list of
 * records or for a single one. The list route checks its arguments, builds the id array on a
 * global queue and returns to the main queue, where it looks for the opener again. Both routes end
 * in pushDetail, which needs a navigation controller and a made screen, and otherwise does
 * nothing.
 */
#include "app/common/show/show_detail_opening.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

namespace {

void pushDetail(const std::shared_ptr<platform::UIViewController>& from, const std::shared_ptr<platform::UIViewController>& detail,
    BabyShowDeleteHandling::DeleteRecordHandler onDelete)
{
    auto navigation = from ? from->navigationController() : nullptr;
    if (!navigation || !detail)
        return;
    // The handler is attached before the push. A screen that does not implement
    // BabyShowDeleteHandling is still pushed, only without it.
    if (auto handling = std::dynamic_pointer_cast<BabyShowDeleteHandling>(detail); handling && onDelete)
        handling->setDeleteRecordHandler(std::move(onDelete));
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

}

void pushShowDetailOverList(const std::shared_ptr<platform::UIViewController>& from, std::vector<int64_t> recordIds,
    int64_t index, BabyShowDeleteHandling::DeleteRecordHandler onDelete)
{
    // An empty list stops here too, since no index is below a size of 0.
    if (!from || index < 0 || index >= static_cast<int64_t>(recordIds.size()))
        return;
    // Held weakly so that the queued work does not keep a closed screen alive.
    std::weak_ptr<platform::UIViewController> weak = from;
    platform::dispatchAsyncGlobal([weak, recordIds = std::move(recordIds), index, onDelete = std::move(onDelete)] {
        // The pager's list: one entry per loaded show, in list order.
        nlohmann::json ids = nlohmann::json::array();
        // One entry is added for each id, in order, so `index` still points at the tapped show.
        for (int64_t id : recordIds)
            ids.push_back(BabyShowDetailModel::getDetailModelWithId(id)->recordId);
        platform::dispatchAsyncMain([weak, ids = std::move(ids), index, onDelete = std::move(onDelete)]() mutable {
            auto screen = weak.lock();
            if (!screen || !screen->navigationController())
                return;
            pushDetail(screen, ScreenRegistry::shared().instantiate(kShowDetailClassName, { { "oldData", std::move(ids) }, { "index", index } }),
                std::move(onDelete));
        });
    });
}

void pushShowDetailWithRecordId(int64_t recordId, const std::shared_ptr<platform::UIViewController>& from)
{
    if (recordId > 0 && from && from->navigationController())
        pushDetail(from, ScreenRegistry::shared().instantiate(kShowDetailClassName, { { "showId", recordId } }), {});
}

}
