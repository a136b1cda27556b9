/*
 * Builds the addresses of the follow, reply and profile-card requests and passes each to a shared
 * request template, which sends it and turns the answer into a flag, a list or a single record.
 * The pieces of an address are chained in the order the service expects them, so moving a call in
 * a chain changes the request. Each asynchronous method wraps its synchronous counterpart in a
 * lambda, which keeps every address in one place. This class holds no state of its own: the base
 * address comes from the facade on each call.
 */
#include "service/cloud_manager_focus.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/profile_records.h"

#include <tuple>
#include <utility>

namespace sprout {

// The cast is unchecked and holds only because CloudManager derives from this class and the object
// is part of one; the protected constructor keeps callers from creating a bare one. It needs the
// complete CloudManager type, which the header only declares.
CloudManager& CloudManagerFocus::self()
{
    return static_cast<CloudManager&>(*this);
}

// Returns a fresh builder by value, so what one request chains onto it never shows up in another.
ServiceAddress CloudManagerFocus::focusAddress()
{
    return ServiceAddress(self().uriBaseV4());
}

bool CloudManagerFocus::putAddFocusByattentionUserId(int64_t userId, CMErrorPtr* error)
{
    // Only the verb and the last path word tell following from unfollowing: PUT with join here,
    // POST with undo below. Both must change together.
    return flagRequest("PUT",
        focusAddress().path("/user/attention/join").id(userId).withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerFocus::asyncPutAddFocusByattentionUserId(int64_t userId, FlagCompletion completion)
{
    // The lambda copies userId but holds the facade as a bare pointer, so the facade must outlive
    // the queued task. The error slot comes from the helper, since the caller has no pointer to
    // offer that would still be valid later.
    runTwinWithError(
        HandBack::Wait, [this, userId](CMErrorPtr* error) { return putAddFocusByattentionUserId(userId, error); },
        std::move(completion));
}

bool CloudManagerFocus::postRemoveFocusByattentionUserId(int64_t userId, CMErrorPtr* error)
{
    return flagRequest("POST",
        focusAddress().path("/user/attention/undo").id(userId).withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerFocus::asyncPostRemoveFocusByattentionUserId(int64_t userId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Wait, [this, userId](CMErrorPtr* error) { return postRemoveFocusByattentionUserId(userId, error); },
        std::move(completion));
}

// The two follow lists put the session key first, after a "/" that ends the
// path.
OptionalRecordList<FriendFocusModel> CloudManagerFocus::requestGetMyFocusFriend(int64_t userId, int64_t minDateTime,
                                                                               int64_t updateTime, CMErrorPtr* error)
{
    // The query key is spelled minDataTime although the parameter is minDateTime, and the follower
    // list sends the same spelling. Both times go out unchanged, so 0 is sent as 0 and not left
    // out.
    return listRequest<FriendFocusModel>("GET",
        focusAddress()
                .path("/user/attention")
                .id(userId)
                .path("/")
                .withSessionKey()
                .query("minDataTime", minDateTime)
                .query("updateTime", updateTime),
        error, CMErrorText::Empty);
}

void CloudManagerFocus::asyncRequestGetMyFocusFriend(int64_t userId, int64_t minDateTime, int64_t updateTime,
                                                     ListCompletion<FriendFocusModel> compltion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, userId, minDateTime, updateTime](
            CMErrorPtr* error) { return requestGetMyFocusFriend(userId, minDateTime, updateTime, error); },
        std::move(compltion));
}

OptionalRecordList<FriendFocusModel> CloudManagerFocus::requestGetMyFansFriend(int64_t userId, int64_t minDateTime,
                                                                              CMErrorPtr* error)
{
    // Takes no updateTime, unlike the list of followed users, so successive pages differ only in
    // minDateTime.
    return listRequest<FriendFocusModel>("GET",
        focusAddress()
                .path("/user/attention/fans")
                .id(userId)
                .path("/")
                .withSessionKey()
                .query("minDataTime", minDateTime),
        error, CMErrorText::Empty);
}

void CloudManagerFocus::asyncRequestGetMyFansFriend(int64_t userId, int64_t minDateTime,
                                                    ListCompletion<FriendFocusModel> compltion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, userId, minDateTime](CMErrorPtr* error) { return requestGetMyFansFriend(userId, minDateTime, error); },
        std::move(compltion));
}

OptionalRecordList<RecommendFriendModel> CloudManagerFocus::requestGetRecommendFocus(CMErrorPtr* error)
{
    // No user id goes into this address; the session key is what ties the request to an account.
    return listRequest<RecommendFriendModel>("GET",
        focusAddress().path("/user/attention/recommend").withSessionKey(), error, CMErrorText::Empty);
}

void CloudManagerFocus::asyncRequestGetRecommendFocus(ListCompletion<RecommendFriendModel> completion)
{
    runTwinWithError(
        HandBack::Wait, [this](CMErrorPtr* error) { return requestGetRecommendFocus(error); }, std::move(completion));
}

OptionalRecordList<UserReply> CloudManagerFocus::requestGetChildShowCommentByminDataId(int64_t minDataId,
                                                                                      int64_t userId,
                                                                                      CMErrorPtr* error)
{
    // The id sits between two path pieces: for userId 7 and minDataId 0 the order is /user/house,
    // 7, /recordreply, then minDataId=0 and the session key. Both parameters are int64_t with
    // minDataId first, so swapped arguments would compile and ask for another user's page.
    return listRequest<UserReply>("GET",
        focusAddress()
                .path("/user/house")
                .id(userId)
                .path("/recordreply")
                .query("minDataId", minDataId)
                .withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerFocus::asyncrequestGetChildShowCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                   ListCompletion<UserReply> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, minDataId, userId](
            CMErrorPtr* error) { return requestGetChildShowCommentByminDataId(minDataId, userId, error); },
        std::move(completion));
}

OptionalRecordList<UserReply> CloudManagerFocus::requestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                                  CMErrorPtr* error)
{
    // Differs from the growth-record request only in the closing path piece, postreply in place of
    // recordreply.
    return listRequest<UserReply>("GET",
        focusAddress().path("/user/house").id(userId).path("/postreply").query("minDataId", minDataId).withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerFocus::asyncrequestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                               ListCompletion<UserReply> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, minDataId, userId](
            CMErrorPtr* error) { return requestGetTopicCommentByminDataId(minDataId, userId, error); },
        std::move(completion));
}

std::shared_ptr<UserHouseProfile> CloudManagerFocus::requestGetProfileCardInfoByUserId(int64_t userId,
                                                                                      CMErrorPtr* error)
{
    return recordRequest<UserHouseProfile>("GET",
        focusAddress().path("/user/house/new").id(userId).withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerFocus::asyncrequestGetProfileCardInfoByUserId(int64_t userId, ProfileCompletion completion)
{
    // The completion receives the record pointer itself, so it must test for null before reading
    // the card.
    runTwinWithError(
        HandBack::Wait, [this, userId](CMErrorPtr* error) { return requestGetProfileCardInfoByUserId(userId, error); },
        std::move(completion));
}

}
