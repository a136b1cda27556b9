/*
 * Opens a show detail screen in two hops: a background block looks up the model of each id and
 * collects the record ids, then a main-queue block creates the screen by name and pushes it. The
 * originating screen is held weakly throughout, so the work does not keep it alive.
 */
#include "app/features/show_feed/show_detail_opening.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

#include <nlohmann/json.hpp>

namespace sprout {

void pushShowDetailOverList(const std::shared_ptr<platform::UIViewController>& from, std::vector<int64_t> recordIds,
    int64_t index, BabyShowDeleteHandling::DeleteRecordHandler onDelete)
{
    // An empty list is turned away here too, since index 0 is already past its end.
    if (!from || index < 0 || index >= static_cast<int64_t>(recordIds.size()))
        return;
    std::weak_ptr<platform::UIViewController> weak = from;
    platform::dispatchAsyncGlobal([weak, recordIds = std::move(recordIds), index, onDelete = std::move(onDelete)] {
        // The pager's list: one entry per loaded show, in list order.
        nlohmann::json ids = nlohmann::json::array();
        for (int64_t id : recordIds)
            ids.push_back(BabyShowDetailModel::getDetailModelWithId(id)->recordId);
        platform::dispatchAsyncMain([weak, ids = std::move(ids), index, onDelete = std::move(onDelete)] {
            auto screen = weak.lock();
            auto navigation = screen ? screen->navigationController() : nullptr;
            if (!navigation)
                return;
            auto detail = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "recordIds", ids }, { "index", index } });
            if (!detail)
                return;
            // The handler is attached before the push, so it is in place when the screen appears.
            if (auto handling = std::dynamic_pointer_cast<BabyShowDeleteHandling>(detail))
                handling->setDeleteRecordHandler(onDelete);
            // Has to be set before the push, which is when the navigation stack reads it.
            detail->setHidesBottomBarWhenPushed(true);
            navigation->pushViewController(detail, true);
        });
    });
}

}
