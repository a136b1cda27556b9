#pragma once

// Profile cards, follows, recommended users, comments to the user, topic
// search results and the likes and comments on a child's growth records.

#include "core/model/base_model.h"
#include "core/model/key_value_coding.h"
#include "core/model/child_records.h"
#include "core/model/topic_records.h"
#include "core/model/user_profile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A child of a profile card with its record pictures.
struct UserHouseChildItem : BaseModel {
    int64_t childId = 0;
    std::string childName;
    std::vector<std::shared_ptr<ChildRecordPicture>> childRecordPictures;
};
BOOST_DESCRIBE_STRUCT(UserHouseChildItem, (BaseModel), (childId, childName, childRecordPictures))

// The attentionStatus of a user the signed-in user does not follow.
inline constexpr const char* kNoAttention = "noAttention";

// A user's profile card.
struct UserHouseProfile {
    std::shared_ptr<UserProfile> userProfile;
    int64_t myAttentionCount = 0;
    int64_t myFansCount = 0;
    int64_t topicPostCount = 0;
    int64_t levelCount = 0;
    std::string attentionStatus; // kNoAttention, or anything else for following
    std::vector<std::shared_ptr<UserHouseChildItem>> houseChildItems;
    std::vector<std::shared_ptr<TopicPost>> topicPosts;
    bool chatEnable = false;

    bool isFollowed() const { return attentionStatus != kNoAttention; }
    // A card with each entry set on the field of its name (no renames); null
    // when a key names no field.
    static std::shared_ptr<UserHouseProfile> profileWithDict(const nlohmann::json& dict) { return recordWithDict<UserHouseProfile>(dict); }
};
BOOST_DESCRIBE_STRUCT(UserHouseProfile, (),
                      (userProfile, myAttentionCount, myFansCount, topicPostCount, levelCount, attentionStatus, houseChildItems,
                       topicPosts, chatEnable))

// A user of the follow lists.
struct BaseFriendModel {
    int64_t attentionUserId = 0;
    std::string attentionUserPicture;
    std::string attentionUserName;

    // As UserHouseProfile::profileWithDict.
    static std::shared_ptr<BaseFriendModel> itemWithDict(const nlohmann::json& dict) { return recordWithDict<BaseFriendModel>(dict); }
};
BOOST_DESCRIBE_STRUCT(BaseFriendModel, (), (attentionUserId, attentionUserPicture, attentionUserName))

// One entry of the follow list or of the fan list.
struct FriendFocusModel : BaseFriendModel {
    std::string attentionTitle;
    std::string attentionSource;
    std::string linked;
    int64_t updateTime = 0; // paging and refresh key
    int64_t newestMsgCount = 0;
};
BOOST_DESCRIBE_STRUCT(FriendFocusModel, (BaseFriendModel), (attentionTitle, attentionSource, linked, updateTime, newestMsgCount))

// A recommended user.
struct RecommendFriendModel {
    std::string attentionDescription;
    int64_t attentionUserId = 0;
    std::string attentionUserPicture;
    std::string attentionUserName;
};
BOOST_DESCRIBE_STRUCT(RecommendFriendModel, (), (attentionDescription, attentionUserId, attentionUserPicture, attentionUserName))

// A comment addressed to the signed-in user.
struct UserReply {
    int64_t rid = 0; // JSON key "id"; the paging key
    std::string content;
    std::string picture;
    std::string type;
    std::string dataTitle;
    int64_t dataId = 0;
    int64_t createTime = 0;

    static const KeyTable& replacedKeyFromPropertyName();
    // As UserHouseProfile::profileWithDict: "rid", not "id", names the id.
    static std::shared_ptr<UserReply> replyWithDict(const nlohmann::json& dict) { return recordWithDict<UserReply>(dict); }
};
BOOST_DESCRIBE_STRUCT(UserReply, (), (rid, content, picture, type, dataTitle, dataId, createTime))

struct TopicPostSearch {
    int64_t topicPostId = 0; // JSON key "id"
    int64_t createTime = 0;
    int64_t commentCount = 0;
    std::string title;
    std::string senderName;
    std::string picture;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostSearch, (), (topicPostId, createTime, commentCount, title, senderName, picture))

struct TopicUserSearch {
    int64_t topicUserId = 0; // JSON key "id"
    std::string title;
    std::string name;
    std::string picture;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicUserSearch, (), (topicUserId, title, name, picture))

// The reply of the topic search.
struct TopicSearch {
    std::vector<std::shared_ptr<TopicPostSearch>> postSearch;
    std::vector<std::shared_ptr<TopicUserSearch>> userSearch;
};
BOOST_DESCRIBE_STRUCT(TopicSearch, (), (postSearch, userSearch))

// One like or comment on a child's growth record. "childRecordPicture" is
// the server's key.
struct ChildRecordMessageList {
    int64_t dataId = 0; // JSON key "id"; the paging key
    int64_t updateTime = 0;
    int64_t userId = 0;
    int64_t childRecordId = 0;
    int64_t visitType = 0;
    std::string userName;
    std::string userPicture;
    std::string message;
    std::string childRecordPicture;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ChildRecordMessageList, (),
                      (dataId, updateTime, userId, childRecordId, visitType, userName, userPicture, message, childRecordPicture))

}
