#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sprout {

// One entry of the show detail pager's list: only the show's record id.
// Every list that opens the pager builds one per show it holds, in its order.
struct BabyShowDetailModel {
    int64_t recordId { 0 };

    static std::shared_ptr<BabyShowDetailModel> getDetailModelWithId(int64_t recordId)
    {
        auto model = std::make_shared<BabyShowDetailModel>();
        model->recordId = recordId;
        return model;
    }
};

using BabyShowDetailList = std::vector<std::shared_ptr<BabyShowDetailModel>>;

}

#include <functional>

namespace sprout {

// What a show list hands the detail pager besides the ids: the pager,
// registered as the screen "BabyShowDetailController" (arguments
// "oldData" and "index" for a list, "showId" for one show), adopts this so
// a list hears of a show deleted there and drops it.
class BabyShowDeleteHandling {
public:
    using DeleteRecordHandler = std::function<void(int64_t recordId)>;
    virtual ~BabyShowDeleteHandling() = default;
    virtual void setDeleteRecordHandler(DeleteRecordHandler handler) = 0;
};

}
