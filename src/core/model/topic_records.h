#pragma once

// Topic circles: channels and their pages, posts with their picture-and-text
// blocks, replies, the older topic-group form of the same forum, collected
// items and the inbox messages. UserMessage is a table of the user database.
//
// Sender roles (`senderRole`, `currentUserRole`): "SYSTEM_ADMIN" and
// "GROUP_MANAGER" carry a badge; any other value is an ordinary member.

#include "core/model/base_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// TopicCircleMenu::showType of a channel shown as a web page.
inline constexpr int32_t kTopicShowTypeWebPage = 3;

// One channel of the topic circles.
struct TopicCircleMenu {
    int64_t topicMenuId = 0; // JSON key "id"
    std::string name;
    bool joined = false;
    bool editeable = false;
    int32_t showType = 0; // kTopicShowTypeWebPage or a list of posts
    std::string website;
    bool isSelected = false; // set by the channel editor
    bool isEdit = false;     // set by the channel editor

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicCircleMenu, (), (topicMenuId, name, joined, editeable, showType, website, isSelected, isEdit))

// One banner of a channel page.
struct DiscoverLoopPicture {
    std::string imageUrl;
    std::string location;
};
BOOST_DESCRIBE_STRUCT(DiscoverLoopPicture, (), (imageUrl, location))

// A post in a channel's list.
struct TopicPostList : BaseModel {
    int64_t topicPostId = 0; // JSON key "id"
    std::string title;
    std::string content;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    std::string tags;
    bool best = false;
    int64_t menuId = 0;
    std::string menuName;
    bool liked = false;
    int32_t commentCount = 0;
    int32_t likeCount = 0;
    std::vector<std::string> pictureList;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostList, (BaseModel),
                      (topicPostId, title, content, senderId, senderName, senderPicture, tags, best, menuId, menuName, liked,
                       commentCount, likeCount, pictureList))

// The head of a channel's page.
struct TopicMenuIndex {
    int64_t topicMenuId = 0; // JSON key "id"
    int32_t showType = 0;
    std::string logo;
    std::string name;
    std::string shortDesp;
    std::string longDesp;
    std::string banner;
    int32_t memberCount = 0;
    int32_t topicCount = 0;
    bool joined = false;
    std::vector<std::shared_ptr<TopicPostList>> topicposts;
    std::vector<std::shared_ptr<DiscoverLoopPicture>> loopPictures;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicMenuIndex, (),
                      (topicMenuId, showType, logo, name, shortDesp, longDesp, banner, memberCount, topicCount, joined, topicposts,
                       loopPictures))

// One picture-and-text block of a post.
struct TopicPostPicture : BaseModel {
    int64_t postPicId = 0; // JSON key "id"
    int64_t postId = 0;
    std::string picture;
    std::string picDesc; // JSON key "description"
    int64_t senderId = 0;
    int64_t groupId = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostPicture, (BaseModel), (postPicId, postId, picture, picDesc, senderId, groupId))

// A short answer under a reply.
struct TopicPostReplySimpleV40DTO {
    int64_t topicReplyId = 0; // JSON key "id"
    std::string content;
    bool shielded = false;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderRole;
    std::string picture;
    int64_t replyToUserId = 0;
    std::string replyToUserName; // when set, the answer is addressed to that user

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostReplySimpleV40DTO, (),
                      (topicReplyId, content, shielded, senderId, senderName, senderRole, picture, replyToUserId, replyToUserName))

// Parts of the post page a reply is shown in (TopicPostReplyV40Response::section).
inline constexpr int32_t kReplySectionWonderful = 0;
inline constexpr int32_t kReplySectionFresh = 1;

// A reply to a post.
struct TopicPostReplyV40Response : BaseModel {
    int64_t topicReplyId = 0; // JSON key "id"
    std::string content;
    int32_t likeCount = 0;
    int64_t createTime = 0;
    bool shielded = false;
    int32_t index = 0; // floor number
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    bool liked = false;
    std::string picture;
    std::vector<std::shared_ptr<TopicPostReplySimpleV40DTO>> replySimples;
    int32_t section = 0; // set by the post page

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostReplyV40Response, (BaseModel),
                      (topicReplyId, content, likeCount, createTime, shielded, index, senderId, senderName, senderPicture, liked,
                       picture, replySimples, section))

// A post with its replies.
struct TopicPostDetailResponse : BaseModel {
    int64_t topicPostId = 0; // JSON key "id"
    std::string title;
    std::string content;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    bool fans = false; // the user follows the author
    std::string tags;
    int32_t readCount = 0;
    int64_t createTime = 0;
    bool favourite = false;
    bool liked = false;
    bool joined = false;
    bool best = false;
    int64_t menuId = 0;
    std::string menuName;
    std::vector<std::shared_ptr<TopicPostPicture>> imageTextList;
    std::vector<std::shared_ptr<TopicPostReplyV40Response>> wonderfulReplys;
    std::vector<std::shared_ptr<TopicPostReplyV40Response>> freshReplys;
    int32_t likeCount = 0;
    int32_t wonderfulReplyCount = 0;
    int32_t freshReplyCount = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPostDetailResponse, (BaseModel),
                      (topicPostId, title, content, senderId, senderName, senderPicture, fans, tags, readCount, createTime, favourite,
                       liked, joined, best, menuId, menuName, imageTextList, wonderfulReplys, freshReplys, likeCount,
                       wonderfulReplyCount, freshReplyCount))

// The newest post of a topic group.
struct TopicGroupPost {
    std::string title;
    int64_t ID = 0; // JSON key "id"

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicGroupPost, (), (title, ID))

// A topic group.
struct TopicGroup : BaseModel {
    int64_t topicGroupId = 0; // JSON key "id"
    std::string title;
    std::string shortDesp;
    std::string longDesp;
    std::string iconPath;
    bool joined = false;
    int64_t order = 0;
    std::string senderRole;
    std::shared_ptr<TopicGroupPost> topicGroupPost;
    std::string todaySum; // today's posts as a display text
    bool isSelected = false;
    bool isEdit = false;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicGroup, (BaseModel),
                      (topicGroupId, title, shortDesp, longDesp, iconPath, joined, order, senderRole, topicGroupPost, todaySum,
                       isSelected, isEdit))

// A post of the topic-group form; also the body that publishes a post.
struct TopicPost : BaseModel {
    int64_t topicPostId = 0; // JSON key "id"
    std::string title;
    std::string content;
    std::string tags;
    bool top = false;
    int64_t commentCount = 0;
    int64_t likeCount = 0;
    int64_t createTime = 0;
    bool favourite = false;
    bool liked = false;
    bool readed = false;
    std::vector<std::shared_ptr<TopicPostPicture>> imageTextList;
    int64_t groupId = 0;
    std::string groupName;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    std::string senderRole;
    bool joined = false;
    bool best = false;
    bool closed = false;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TopicPost, (BaseModel),
                      (topicPostId, title, content, tags, top, commentCount, likeCount, createTime, favourite, liked, readed,
                       imageTextList, groupId, groupName, senderId, senderName, senderPicture, senderRole, joined, best, closed))

// The page of a topic group.
struct TopicIndex : BaseModel {
    std::shared_ptr<TopicGroup> topicGroup;
    int64_t postCount = 0;
    int64_t memberCount = 0;
    std::vector<std::shared_ptr<TopicPost>> topPosts;
    std::vector<std::shared_ptr<TopicPost>> generalPosts;
    std::string currentUserRole;
};
BOOST_DESCRIBE_STRUCT(TopicIndex, (BaseModel), (topicGroup, postCount, memberCount, topPosts, generalPosts, currentUserRole))

// A reply of the topic-group form; also the body that writes a reply.
struct TopicPostReply : BaseModel {
    int64_t postReplyId = 0; // JSON key "id"
    bool top = false;
    std::string content;
    std::string picture;
    int64_t likeCount = 0;
    int64_t createTime = 0;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    std::string senderRole;
    int64_t replyToUserId = 0;
    std::string replyToUserName;
    int64_t replyToIndex = 0;
    bool shielded = false;
    int64_t index = 0;
    int64_t replyToId = 0; // 0 for a reply to the post itself
    bool liked = false;
    double imgHeight = 0; // display height of the picture, points; 0 when unknown

    static const KeyTable& replacedKeyFromPropertyName();

    // Sets imgHeight to the height of the picture size remembered for this
    // reply (WebImageSizeManager, class name "TopicPostReply") drawn in a
    // column 30 points narrower than the screen, never enlarged: height x
    // min(screenWidth - 30, width) / width. Unchanged when no size with a
    // positive width is remembered.
    void fillImgHeight(double screenWidth);
};
BOOST_DESCRIBE_STRUCT(TopicPostReply, (BaseModel),
                      (postReplyId, top, content, picture, likeCount, createTime, senderId, senderName, senderPicture, senderRole,
                       replyToUserId, replyToUserName, replyToIndex, shielded, index, replyToId, liked, imgHeight))

// The options of a reply-list request of the topic-group form.
struct TopicPostReplyDeploy {
    int64_t postId = 0;
    int64_t replyId = 0; // last reply already loaded
    bool isDesc = false;
    bool onlyHost = false;  // only the author's replies
    bool onlyImage = false; // only replies with a picture
};
BOOST_DESCRIBE_STRUCT(TopicPostReplyDeploy, (), (postId, replyId, isDesc, onlyHost, onlyImage))

// An item the user has collected; "TOPIC_POST" items open the post
// favouriteId.
struct UserFavourite : BaseModel {
    int64_t userFavouriteId = 0; // JSON key "id"
    int64_t favouriteId = 0;
    int64_t userId = 0;
    std::string type;
    std::string typeName;
    std::string title;
    std::string content;
    std::string picture;
    std::string favouriteUserPicture;
    std::string favouriteUserName;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(UserFavourite, (BaseModel),
                      (userFavouriteId, favouriteId, userId, type, typeName, title, content, picture, favouriteUserPicture,
                       favouriteUserName))

// One message of the user's inbox. `type` names the kind ("LIKE_TOPIC_POST",
// "REPLY_CHILD_RECORD", "SYSTEM_MESSAGE", "WEB_URL", "FAMILY_MERGE_INVITE"
// and the others the server sends); `category` the inbox ("USER_MESSAGE",
// "PICTURE_BOOK" or empty).
struct UserMessage : BaseModel {
    int64_t userMessageId = 0; // JSON key "id"; lists are ordered and paged by it
    std::string senderName;
    std::string senderPicture;
    int64_t senderId = 0;
    int64_t createTime = 0;
    std::string content;
    std::string picture;
    int64_t dataId = 0; // the item the message is about
    std::string dataContent;
    std::string dataPicture;
    std::string type;
    bool unread = false;
    std::string dataUrl; // opened by a "WEB_URL" message
    std::string category;
    bool replyable = false;
    bool hasReplyed = false;
    std::string addition; // JSON text; a family merge for "FAMILY_MERGE_INVITE"

    static std::string getPrimaryKey() { return "userMessageId"; }
    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(UserMessage, (BaseModel),
                      (userMessageId, senderName, senderPicture, senderId, createTime, content, picture, dataId, dataContent,
                       dataPicture, type, unread, dataUrl, category, replyable, hasReplyed, addition))

}
