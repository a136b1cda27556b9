#pragma once

// The social requests of the service facade: follow and unfollow a user,
// page the users someone follows and someone's followers, recommended users,
// the comments a user wrote on growth records and in the topic circle, and a
// user's profile card. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks its
// thread for one request and fills *error (when given) with null on
// success, else with the status and service code of the failed reply and an
// empty text. Follow and unfollow succeed on every status from 200 to 299
// whatever the body says; lists are null unless the reply is a JSON array.
//
// Each asynchronous twin runs its method on the global queue and calls the
// completion (when one is given) on the main queue while the background task
// waits for it to return, so a caller must never block the main queue on one.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/service_address.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

class CloudManager;
struct FriendFocusModel;
struct RecommendFriendModel;
struct UserHouseProfile;
struct UserReply;

class CloudManagerFocus : public ServiceCompletions {
public:
    using ProfileCompletion = std::function<void(std::shared_ptr<UserHouseProfile>, CMErrorPtr)>;

    CloudManagerFocus(const CloudManagerFocus&) = delete;
    CloudManagerFocus& operator=(const CloudManagerFocus&) = delete;

    // Follows the user.
    [[nodiscard]] bool putAddFocusByattentionUserId(int64_t userId, CMErrorPtr* error);
    void asyncPutAddFocusByattentionUserId(int64_t userId, FlagCompletion completion);
    // Stops following the user.
    [[nodiscard]] bool postRemoveFocusByattentionUserId(int64_t userId, CMErrorPtr* error);
    void asyncPostRemoveFocusByattentionUserId(int64_t userId, FlagCompletion completion);

    // One page of the users userId follows: minDateTime 0 for the first, then
    // the paging time of the last one held; updateTime the newest change the
    // caller holds.
    OptionalRecordList<FriendFocusModel> requestGetMyFocusFriend(int64_t userId, int64_t minDateTime,
                                                                 int64_t updateTime, CMErrorPtr* error);
    void asyncRequestGetMyFocusFriend(int64_t userId, int64_t minDateTime, int64_t updateTime,
                                      ListCompletion<FriendFocusModel> compltion);
    // One page of userId's followers.
    OptionalRecordList<FriendFocusModel> requestGetMyFansFriend(int64_t userId, int64_t minDateTime,
                                                                CMErrorPtr* error);
    void asyncRequestGetMyFansFriend(int64_t userId, int64_t minDateTime, ListCompletion<FriendFocusModel> compltion);
    // Users the service suggests following.
    OptionalRecordList<RecommendFriendModel> requestGetRecommendFocus(CMErrorPtr* error);
    void asyncRequestGetRecommendFocus(ListCompletion<RecommendFriendModel> completion);

    // One page of the comments userId wrote on growth records, or in the
    // topic circle: minDataId 0 for the first, then the rid of the last one
    // held.
    OptionalRecordList<UserReply> requestGetChildShowCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                        CMErrorPtr* error);
    void asyncrequestGetChildShowCommentByminDataId(int64_t minDataId, int64_t userId,
                                                    ListCompletion<UserReply> completion);
    OptionalRecordList<UserReply> requestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                                    CMErrorPtr* error);
    void asyncrequestGetTopicCommentByminDataId(int64_t minDataId, int64_t userId,
                                                ListCompletion<UserReply> completion);

    // The user's profile card; null when the request failed or the reply was
    // no dictionary.
    std::shared_ptr<UserHouseProfile> requestGetProfileCardInfoByUserId(int64_t userId, CMErrorPtr* error);
    void asyncrequestGetProfileCardInfoByUserId(int64_t userId, ProfileCompletion completion);

protected:
    CloudManagerFocus() = default;
    ~CloudManagerFocus() = default;

private:
    CloudManager& self();
    // uriBaseV4 followed by the path and query.
    ServiceAddress focusAddress();
};

}
