#pragma once

// The customer-service chat and the answer to a school's invitation.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

class CloudManager;
struct PutFeedBack;
struct UserFeedbackPO;

// Completions are posted to the main queue. The chat requests never set an
// error: a failure is a null result (the error mapping told the user).
class CloudManagerServiceChat : public ServiceCompletions {
public:
    virtual ~CloudManagerServiceChat() = default;

    // No request: didSyncFeedBack to every receiver, from the global queue.
    void asyncRequestGetOnlineCustomServiceMsg();

    // Messages after that send time (ms).
    OptionalRecordList<UserFeedbackPO> reqestGetUpdataFeedbackWithMaxSenderTime(int64_t maxSenderTime, CMErrorPtr* error);
    void asyncRequestGetUpdataFeedbackWithMaxSenderTime(int64_t maxSenderTime,
                                                        ListCompletion<UserFeedbackPO> completion);
    // Messages before that send time; 0 for the newest page.
    OptionalRecordList<UserFeedbackPO> requestGetFeedBackHistoryWithMinSenderTime(int64_t minSenderTime, CMErrorPtr* error);
    void asyncRequestGetFeedBackHistoryWithMinSenderTime(int64_t minSenderTime,
                                                         ListCompletion<UserFeedbackPO> completion);
    // Sends a message with an optional picture (longer side at most 1280);
    // the message as stored by the service, or null.
    std::shared_ptr<UserFeedbackPO> putFeeBackMsgWithPutFeedBack(const PutFeedBack& feedBack, const platform::UIImagePtr& image,
                                                                 CMErrorPtr* error);
    void asyncPutFeedBackMsgWithPutFeedBack(const PutFeedBack& feedBack, const platform::UIImagePtr& image,
                                            std::function<void(std::shared_ptr<UserFeedbackPO>, CMErrorPtr)> completion);

    // A parent's answer ("accept" or "reject") to a school's invitation for
    // a child. True only when the service answered "ok"; the error carries
    // the reply's moreInfo.
    [[nodiscard]] bool invitedParentRespondWithSchoolId(int64_t schoolId, int64_t childId, const std::string& respond, CMErrorPtr* error);
    void asyncInvitedParentRespondWithSchoolId(int64_t schoolId, int64_t childId, const std::string& respond,
                                               FlagCompletion completion);

private:
    CloudManager& self();
};

}
