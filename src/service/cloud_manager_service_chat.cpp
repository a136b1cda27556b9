/*
 * Exchanges feedback messages with the service and sends a parent's answer to a school's
 * invitation. The feedback methods check the status themselves and show a failure only as an empty
 * result, so their twins go through postResult, which supplies a null error. The invitation answer
 * fills its error through requestSucceeded, and its twin hands that on. Twins work in the
 * background and post their completion.
 */
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_body.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/feedback_records.h"
#include "core/model/json_mapper.h"

#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"

namespace sprout {

namespace {

constexpr int32_t kFeedbackPictureLimit = 1280;

// Shared by both feedback lists. A status outside 200 to 299 gives nullopt before the body is
// looked at.
OptionalRecordList<UserFeedbackPO> fetchFeedback(const std::string& address)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(address, {}, nullptr, &status);
    if (status < 200 || status > 299)
        return std::nullopt;
    return recordsFromReply<UserFeedbackPO>(reply);
}

// Result must be named at each call, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename Result>
void postResult(std::function<Result()> work, std::function<void(Result, CMErrorPtr)> completion)
{
    // The tuple has to match the completion's parameters. Its error is null even after a failure,
    // so receivers must test the result.
    CloudManager::runAsync(HandBack::Post, [work = std::move(work)] { return std::make_tuple(work(), CMErrorPtr()); },
                           std::move(completion));
}

}

// Valid only for an object that really is a CloudManager, as the cast is not checked.
CloudManager& CloudManagerServiceChat::self()
{
    return static_cast<CloudManager&>(*this);
}

void CloudManagerServiceChat::asyncRequestGetOnlineCustomServiceMsg()
{
    // The delegate is invoked from a queue task, so this method may return before the delegate
    // hears of it.
    platform::dispatchAsyncGlobal([this] { self().getDelegate().invoke(&CloudManagerDelegate::didSyncFeedBack); });
}

OptionalRecordList<UserFeedbackPO> CloudManagerServiceChat::reqestGetUpdataFeedbackWithMaxSenderTime(int64_t maxSenderTime,
                                                                                                     CMErrorPtr*)
{
    // The time goes into the path through id(), not into a query.
    return fetchFeedback(ServiceAddress(self().uriUpdataOnlineCustomService()).id(maxSenderTime).withSessionKey());
}

void CloudManagerServiceChat::asyncRequestGetUpdataFeedbackWithMaxSenderTime(
    int64_t maxSenderTime, ListCompletion<UserFeedbackPO> completion)
{
    postResult<OptionalRecordList<UserFeedbackPO>>(
        [this, maxSenderTime] { return reqestGetUpdataFeedbackWithMaxSenderTime(maxSenderTime, nullptr); }, std::move(completion));
}

OptionalRecordList<UserFeedbackPO> CloudManagerServiceChat::requestGetFeedBackHistoryWithMinSenderTime(int64_t minSenderTime,
                                                                                                      CMErrorPtr*)
{
    return fetchFeedback(ServiceAddress(self().uriGetFeedBackHistory()).id(minSenderTime).withSessionKey());
}

void CloudManagerServiceChat::asyncRequestGetFeedBackHistoryWithMinSenderTime(
    int64_t minSenderTime, ListCompletion<UserFeedbackPO> completion)
{
    postResult<OptionalRecordList<UserFeedbackPO>>(
        [this, minSenderTime] { return requestGetFeedBackHistoryWithMinSenderTime(minSenderTime, nullptr); }, std::move(completion));
}

std::shared_ptr<UserFeedbackPO> CloudManagerServiceChat::putFeeBackMsgWithPutFeedBack(const PutFeedBack& feedBack,
                                                                                    const platform::UIImagePtr& image, CMErrorPtr*)
{
    MultipartParts parts { { "feedbackModel", platform::prettyJson(keyValues(feedBack)) } };
    if (image) {
        // A picture that cannot be encoded is left out and the message still goes, unlike the logo
        // of a school profile, which refuses its save.
        if (auto bytes = UIImageExpand::scaleImageToData(image, kFeedbackPictureLimit))
            parts.emplace_back("picture", std::string(bytes->begin(), bytes->end()));
    }
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPutMultipart(ServiceAddress(self().uriPutFeedBackMsg()).withSessionKey().str(), {},
                                                  parts, &status);
    if (status < 200 || status > 299)
        return nullptr;
    return recordFromReply<UserFeedbackPO>(reply);
}

void CloudManagerServiceChat::asyncPutFeedBackMsgWithPutFeedBack(const PutFeedBack& feedBack, const platform::UIImagePtr& image,
                                                                 std::function<void(std::shared_ptr<UserFeedbackPO>, CMErrorPtr)> completion)
{
    // Message and image are captured by value, as the references may no longer be valid when the
    // task runs.
    postResult<std::shared_ptr<UserFeedbackPO>>([this, feedBack, image] { return putFeeBackMsgWithPutFeedBack(feedBack, image, nullptr); },
                                                std::move(completion));
}

bool CloudManagerServiceChat::invitedParentRespondWithSchoolId(int64_t schoolId, int64_t childId, const std::string& respond,
                                                               CMErrorPtr* error)
{
    int32_t status = 0;
    // The path order is school, child, answer. Both ids are int64_t, so a swap would compile
    // unnoticed.
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriUserMessageSchoolInvite())
            .id(schoolId)
            .id(childId)
            .segment(respond)
            .withSessionKey()
            .str(),
                                          {}, nullptr, &status);
    // Success needs a good status and a positive flag in the body. The flag check takes no error
    // pointer, so false can come without an error.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::MoreInfo) && flagFromOkReply(reply);
}

void CloudManagerServiceChat::asyncInvitedParentRespondWithSchoolId(int64_t schoolId, int64_t childId, const std::string& respond,
                                                                    FlagCompletion completion)
{
    CloudManager::runAsync(HandBack::Post, [this, schoolId, childId, respond] {
        CMErrorPtr error;
        // Kept as its own statement: inside make_tuple, the order of evaluation is unspecified and
        // error could be copied before it is filled.
        bool success = invitedParentRespondWithSchoolId(schoolId, childId, respond, &error);
        return std::make_tuple(success, error);
    }, std::move(completion));
}

}
