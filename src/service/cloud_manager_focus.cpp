#include "service/cloud_manager_focus.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_pattern.h"

#include "core/model/profile_records.h"

#include <tuple>
#include <utility>

namespace sprout {
namespace {

// Sends one request without a body; true for a status from 200 to 299. The
// error carries the status and service code without text.
bool sendFocusRequest(std::string_view method, const std::string& url, HttpResult& reply, CMErrorPtr* error)
{
    int32_t status = 0;
    reply = HttpUtil::http(url, method, {}, nullptr, &status);
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty);
}

template <typename T>
OptionalRecordList<T> focusList(const std::string& url, CMErrorPtr* error)
{
    HttpResult reply;
    if (!sendFocusRequest("GET", url, reply, error))
        return std::nullopt;
    return recordsFromReply<T>(reply);
}

// The asynchronous twin: call(&error) on the global queue, its result and
// error handed to the completion on the main queue while the task waits.
template <typename Result, typename Call>
void focusTwin(Call call, std::function<void(Result, CMErrorPtr)> completion)
{
    CloudManager::runAsync(
        HandBack::Wait,
        [call = std::move(call)]() mutable {
            CMErrorPtr error;
            Result result = call(&error);
            return std::make_tuple(std::move(result), std::move(error));
        },
        std::move(completion));
}

}

CloudManager& CloudManagerFocus::self()
{
    return static_cast<CloudManager&>(*this);
}

std::string CloudManagerFocus::focusAddress(const std::string& pathAndQuery)
{
    return self().uriBaseV4() + pathAndQuery;
}

bool CloudManagerFocus::putAddFocusByattentionUserId(int64_t userId, CMErrorPtr* error)
{
    HttpResult reply;
    return sendFocusRequest(
        "PUT", focusAddress("/user/attention/join/" + std::to_string(userId) + "?sessionKey=" + self().getSessionKey()),
        reply, error);
}

void CloudManagerFocus::asyncPutAddFocusByattentionUserId(int64_t userId, FlagCompletion completion)
{
    focusTwin([this, userId](CMErrorPtr* error) { return putAddFocusByattentionUserId(userId, error); },
              std::move(completion));
}

bool CloudManagerFocus::postRemoveFocusByattentionUserId(int64_t userId, CMErrorPtr* error)
{
    HttpResult reply;
    return sendFocusRequest(
        "POST", focusAddress("/user/attention/undo/" + std::to_string(userId) + "?sessionKey=" + self().getSessionKey()),
        reply, error);
}

void CloudManagerFocus::asyncPostRemoveFocusByattentionUserId(int64_t userId, FlagCompletion completion)
{
    focusTwin([this, userId](CMErrorPtr* error) { return postRemoveFocusByattentionUserId(userId, error); },
              std::move(completion));
}

// The two follow lists put the session key first, after a "/" that ends the
// path.
OptionalRecordList<FriendFocusModel> CloudManagerFocus::requestGetMyFocusFriend(int64_t userId, int64_t minDateTime,
                                                                               int64_t updateTime, CMErrorPtr* error)
{
    return focusList<FriendFocusModel>(
        focusAddress("/user/attention/" + std::to_string(userId) + "/?sessionKey=" + self().getSessionKey() +
                     "&minDataTime=" + std::to_string(minDateTime) + "&updateTime=" + std::to_string(updateTime)),
        error);
}

void CloudManagerFocus::asyncRequestGetMyFocusFriend(int64_t userId, int64_t minDateTime, int64_t updateTime,
                                                     ListCompletion<FriendFocusModel> compltion)
{
    focusTwin([this, userId, minDateTime, updateTime](
                  CMErrorPtr* error) { return requestGetMyFocusFriend(userId, minDateTime, updateTime, error); },
              std::move(compltion));
}

OptionalRecordList<FriendFocusModel> CloudManagerFocus::requestGetMyFansFriend(int64_t userId, int64_t minDateTime,
                                                                              CMErrorPtr* error)
{
    return focusList<FriendFocusModel>(focusAddress("/user/attention/fans/" + std::to_string(userId) +
                                                    "/?sessionKey=" + self().getSessionKey() +
                                                    "&minDataTime=" + std::to_string(minDateTime)),
                                       error);
}

void CloudManagerFocus::asyncRequestGetMyFansFriend(int64_t userId, int64_t minDateTime,
                                                    ListCompletion<FriendFocusModel> compltion)
{
    focusTwin([this, userId, minDateTime](CMErrorPtr* error) { return requestGetMyFansFriend(userId, minDateTime, error); },
              std::move(compltion));
}

OptionalRecordList<RecommendFriendModel> CloudManagerFocus::requestGetRecommendFocus(CMErrorPtr* error)
{
    return focusList<RecommendFriendModel>(
        focusAddress("/user/attention/recommend?sessionKey=" + self().getSessionKey()), error);
}

void CloudManagerFocus::asyncRequestGetRecommendFocus(ListCompletion<RecommendFriendModel> completion)
{
    focusTwin([this](CMErrorPtr* error) { return requestGetRecommendFocus(error); }, std::move(completion));
}

OptionalRecordList<UserReply> CloudManagerFocus::requestGetChildShowCommentByminDataId(int64_t minDataId,
                                                                                      int64_t userId,
                                                                                      CMErrorPtr* error)
{
    return focusList<UserReply>(focusAddress("/user/house/" + std::to_string(userId) + "/recordreply?minDataId=" +
                                             std::to_string(minDataId) + "&sessionKey=" + self().getSessionKey()),
                                error);
}

void CloudManagerFocus::asyncrequestGetChildShowCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                   ListCompletion<UserReply> completion)
{
    focusTwin([this, minDataId, userId](
                  CMErrorPtr* error) { return requestGetChildShowCommentByminDataId(minDataId, userId, error); },
              std::move(completion));
}

OptionalRecordList<UserReply> CloudManagerFocus::requestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                                  CMErrorPtr* error)
{
    return focusList<UserReply>(focusAddress("/user/house/" + std::to_string(userId) + "/postreply?minDataId=" +
                                             std::to_string(minDataId) + "&sessionKey=" + self().getSessionKey()),
                                error);
}

void CloudManagerFocus::asyncrequestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                               ListCompletion<UserReply> completion)
{
    focusTwin([this, minDataId, userId](
                  CMErrorPtr* error) { return requestGetTopicCommentByminDataId(minDataId, userId, error); },
              std::move(completion));
}

std::shared_ptr<UserHouseProfile> CloudManagerFocus::requestGetProfileCardInfoByUserId(int64_t userId,
                                                                                      CMErrorPtr* error)
{
    HttpResult reply;
    if (!sendFocusRequest("GET",
                          focusAddress("/user/house/new/" + std::to_string(userId) + "?sessionKey=" +
                                       self().getSessionKey()),
                          reply, error))
        return nullptr;
    return recordFromReply<UserHouseProfile>(reply);
}

void CloudManagerFocus::asyncrequestGetProfileCardInfoByUserId(int64_t userId, ProfileCompletion completion)
{
    focusTwin([this, userId](CMErrorPtr* error) { return requestGetProfileCardInfoByUserId(userId, error); },
              std::move(completion));
}

}
