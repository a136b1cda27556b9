#pragma once

// A child's growth record, its public form in the show feed and the
// comments, visits, counters, rankings, attendance and reward points around
// it. ChildShow is a table of the user database.

#include "core/model/base_model.h"
#include "core/model/class_child_model.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The picture list text kept in `childRecordPictures` of ChildRecord and
// ChildShow: the pretty-printed JSON array of the "picture" texts of the
// reply's picture objects, in reply order (elements without a picture text
// are left out). Anything but an array gives the text of an empty array.
std::string pictureListText(const nlohmann::json& replyPictures);
// The paths of a picture list text; the first is the main picture. Empty
// for a text that is not a JSON array; elements that are not texts are
// skipped.
std::vector<std::string> pictureListFromText(const std::string& text);

// Visibility of a growth-record entry (ChildRecord::purview).
inline constexpr int64_t kPurviewPrivate = 0;
inline constexpr int64_t kPurviewPublic = 1;

// One entry of a child's growth record; a table of the user database.
struct ChildRecord : BaseModel {
    int64_t recordId = 0; // reply "id"
    int64_t childId = 0;
    int64_t classId = 0;
    std::string content;
    int64_t recorderType = 0; // 1 a family member, otherwise a teacher
    int64_t recorderId = 0;
    int64_t recordTime = 0; // ms; lists are ordered and paged by it
    int64_t purview = 0;    // kPurviewPublic or kPurviewPrivate
    int64_t flowers = 0;    // likes
    int64_t height = 0;     // cm, 0 when not given
    int64_t weight = 0;     // kg, 0 when not given
    int64_t pictureCount = 0;
    std::string picture;
    std::string childRecordPictures; // picture list text
    std::string label;               // topic label
    std::string recorderName;

    static std::string getPrimaryKey() { return "recordId"; }

    // A record filled from a reply object by createModelFromDic, with the
    // reply's picture objects turned into the picture list text; null when
    // the reply is not an object.
    static std::shared_ptr<ChildRecord> recordWithReply(const nlohmann::json& reply);
    std::vector<std::string> pictureList() const { return pictureListFromText(childRecordPictures); }
    // "(公开)" for a public entry, "(私密)" for a private one, else empty.
    std::string purviewText() const;
};
BOOST_DESCRIBE_STRUCT(ChildRecord, (BaseModel),
                      (recordId, childId, classId, content, recorderType, recorderId, recordTime, purview, flowers, height, weight,
                       pictureCount, picture, childRecordPictures, label, recorderName))

// One picture of a growth-record entry. The user database keeps a teacher's
// pictures of today by class.
struct ChildRecordPicture : BaseModel {
    int64_t childId = 0;
    int64_t classId = 0;
    int64_t childRecordId = 0;
    std::string picture;
};
BOOST_DESCRIBE_STRUCT(ChildRecordPicture, (BaseModel), (childId, classId, childRecordId, picture))

// A public growth-record entry as the show feed shows it.
struct ChildShow : BaseModel {
    int64_t childId = 0;
    int64_t flowers = 0;
    int64_t recordId = 0; // reply "id"
    int64_t recordTime = 0;
    std::string childName;
    std::string childPicture;
    std::string content;
    std::string picture;
    std::string childRecordPictures; // picture list text
    std::string label;
    std::string recorderName;
    int64_t recorderId = 0;

    static std::string getPrimaryKey() { return "recordId"; }

    // As ChildRecord::recordWithReply.
    static std::shared_ptr<ChildShow> showWithReply(const nlohmann::json& reply);
    std::vector<std::string> pictureList() const { return pictureListFromText(childRecordPictures); }
};
BOOST_DESCRIBE_STRUCT(ChildShow, (BaseModel),
                      (childId, flowers, recordId, recordTime, childName, childPicture, content, picture, childRecordPictures, label,
                       recorderName, recorderId))

// A comment on a growth-record entry or show.
struct ChildRecordReply : BaseModel {
    int64_t childRecordId = 0;
    int64_t replyUserId = 0;
    int64_t userId = 0;
    int64_t createTime = 0;
    std::string content;
    std::string userPicture;
    std::string userName;
    int64_t recordReplyId = 0; // JSON key "id"
    std::string replyUserPicture;
    std::string replyUserName;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ChildRecordReply, (BaseModel),
                      (childRecordId, replyUserId, userId, createTime, content, userPicture, userName, recordReplyId, replyUserPicture,
                       replyUserName))

// The header of a child's show page.
struct ShowHouseProfile : BaseModel {
    std::shared_ptr<ChildProfile> childProfile;
    int64_t flowerCount = 0;
    int64_t replyCount = 0;
    int64_t showCount = 0;
    int64_t visitorCount = 0;
};
BOOST_DESCRIBE_STRUCT(ShowHouseProfile, (BaseModel), (childProfile, flowerCount, replyCount, showCount, visitorCount))

// One visit to a growth-record entry or a child's page.
struct ChildRecordVisitor : BaseModel {
    std::string userPicture;
    std::string userName;
    int64_t childRecordId = 0;
    int64_t userId = 0;
    int64_t recordVisitorId = 0;
    int64_t createTime = 0;
    int64_t type = 0;

    static std::string getPrimaryKey() { return "recordVisitorId"; }
};
BOOST_DESCRIBE_STRUCT(ChildRecordVisitor, (BaseModel), (userPicture, userName, childRecordId, userId, recordVisitorId, createTime, type))

// One reward-point entry of the signed-in user.
struct UserCurrency : BaseModel {
    std::string keyName; // the task rewarded
    int32_t currency = 0;
    int64_t createTime = 0;
};
BOOST_DESCRIBE_STRUCT(UserCurrency, (BaseModel), (keyName, currency, createTime))

// One attendance entry of a child.
struct ChildCheck : BaseModel {
    int64_t classId = 0;
    int64_t childId = 0;
    int64_t childCheckId = 0; // JSON key "id"
    std::string type;         // a yes/no text
    std::string content;      // note; empty when none was written
    int64_t checkTime = 0;
    std::string childPicture;
    std::string childName;

    static std::string getPrimaryKey() { return "childCheckId"; }
    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ChildCheck, (BaseModel), (classId, childId, childCheckId, type, content, checkTime, childPicture, childName))

// Counters of a child's growth record; a table of the user database.
struct ChildRecordSummary : BaseModel {
    int64_t showCount = 0;
    int64_t replyCount = 0;
    int64_t flowerCount = 0;
    int64_t visitorCount = 0;
    int64_t newMessageCount = 0;
    int64_t childId = 0;

    static std::string getPrimaryKey() { return "childId"; }
};
BOOST_DESCRIBE_STRUCT(ChildRecordSummary, (BaseModel), (showCount, replyCount, flowerCount, visitorCount, newMessageCount, childId))

// A child's place in the show ranking. "childRecrodPicture" is the server's
// own spelling.
struct ChildRank : BaseModel {
    int64_t childId = 0;
    int64_t total = 0;
    int64_t childBirthday = 0;
    std::string childName;
    std::string childPicture;
    std::string childRecrodPicture;
    int64_t rank = 0; // not in replies: the position in the ranking, from 1
    int64_t sevenDayTotal = 0;

    static std::string getPrimaryKey() { return "childId"; }

    // The children of a ranking reply in reply order, each with its rank.
    static std::vector<std::shared_ptr<ChildRank>> rankedArrayWithReply(const nlohmann::json& reply);
};
BOOST_DESCRIBE_STRUCT(ChildRank, (BaseModel),
                      (childId, total, childBirthday, childName, childPicture, childRecrodPicture, rank, sevenDayTotal))

// A child's ranking figures.
struct ChildTotal {
    int64_t total = 0;
    int64_t sevenDayTotal = 0;
};
BOOST_DESCRIBE_STRUCT(ChildTotal, (), (total, sevenDayTotal))

// A topic of the show feed with up to six sample pictures.
struct ChildTopic : BaseModel {
    std::string topicImage1;
    std::string topicImage2;
    std::string topicImage3;
    std::string topicImage4;
    std::string topicImage5;
    std::string topicImage6;
    std::string topicName;
    int64_t topicImagesCount = 0;
};
BOOST_DESCRIBE_STRUCT(ChildTopic, (BaseModel),
                      (topicImage1, topicImage2, topicImage3, topicImage4, topicImage5, topicImage6, topicName, topicImagesCount))

}
