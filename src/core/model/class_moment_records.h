#pragma once

// Class moments, the server's one common post behind class and school
// notices, albums, recipes, course tables, week summaries and parent-child
// tasks, with their pictures and replies; and the menu news of the sync.

#include "core/model/base_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// What is new in one kind of class post, from the class-group menu sync.
struct ClassMomentMenu : BaseModel {
    int64_t classId = 0;
    int64_t count = 0;      // new items, added to the menu row's tip count
    std::string momentType; // the kind keyword
    std::string content;    // preview of the newest item

    // The class-group menu a kind keyword feeds ("CLASS_ALBUM" 6,
    // "CLASS_NOTICE" 2, "SCHOOL_FOOD" 5, "WEEK_SUMMARY" 3, "CLASS_COURSE" 4,
    // "CLASS_MEMBER" 9); nullopt for any other keyword, which is ignored.
    static std::optional<int64_t> menuIdForMomentType(std::string_view momentType);
};
BOOST_DESCRIBE_STRUCT(ClassMomentMenu, (BaseModel), (classId, count, momentType, content))

// One picture of a moment or album.
struct ClassMomentPicture : BaseModel {
    int64_t momentPicId = 0; // JSON key "id"
    int64_t momentId = 0;
    std::string picture;
    std::string picDesc; // JSON key "description"

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ClassMomentPicture, (BaseModel), (momentPicId, momentId, picture, picDesc))

// Kinds of reply (ClassMomentReply::type).
inline constexpr int64_t kMomentReplyLike = 1;
inline constexpr int64_t kMomentReplyComment = 2;

// A like or a comment on a moment.
struct ClassMomentReply : BaseModel {
    int64_t momentReplyId = 0; // JSON key "id"
    int64_t momentId = 0;
    int64_t replyId = 0; // the comment answered; 0 for a comment on the moment
    int64_t senderId = 0;
    int64_t type = 0;          // kMomentReplyLike or kMomentReplyComment
    int64_t userType = 0;      // the replier: 1 parent, otherwise teacher
    int64_t replyUserType = 0; // the answered user, coded the same way
    std::string content;
    std::string senderPicture;
    std::string senderName;
    std::string replyName;
    std::string replyPicture;
    std::string firstPicture;
    std::string secondPicture;
    std::string thirdPicture;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ClassMomentReply, (BaseModel),
                      (momentReplyId, momentId, replyId, senderId, type, userType, replyUserType, content, senderPicture, senderName,
                       replyName, replyPicture, firstPicture, secondPicture, thirdPicture))

// Album kinds (albumType).
inline constexpr int32_t kPictureAlbum = 0;
inline constexpr int32_t kVideoAlbum = 1;

// A class moment. Its table is never created.
struct ClassMomentProfile : BaseModel {
    int64_t classMomentId = 0; // JSON key "id"
    int64_t classId = 0;       // 0 for school-wide moments
    int64_t weekTime = 0;      // the week of a week-bound moment, ms
    std::string title;
    std::string content;
    std::string cover;
    std::string type; // "CLASS_ALBUM", "CLASS_NOTICE", "SCHOOL_FOOD", "SCHOOL_NOTICE", "CLASS_COURSE"
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    int64_t likeCount = 0;
    int64_t replyCount = 0;
    int64_t pictureCount = 0;
    std::vector<std::shared_ptr<ClassMomentPicture>> momentPictures;
    std::vector<std::shared_ptr<ClassMomentReply>> momentReplys;
    std::vector<std::shared_ptr<ClassMomentProfile>> weekTasks; // parent-child tasks of a week moment
    int32_t albumType = 0;       // kPictureAlbum or kVideoAlbum
    bool isBabySchedule = false; // set by the weekly-schedule screens

    static std::string getPrimaryKey() { return "classMomentId"; }
    static const KeyTable& replacedKeyFromPropertyName();

    // The notice-kind label of the notice header: none for a parent-child
    // task, "园区公告" for a school-wide moment, else "班级公告".
    std::string noticeKindLabel() const;
};
BOOST_DESCRIBE_STRUCT(ClassMomentProfile, (BaseModel),
                      (classMomentId, classId, weekTime, title, content, cover, type, senderId, senderName, senderPicture, likeCount,
                       replyCount, pictureCount, momentPictures, momentReplys, weekTasks, albumType, isBabySchedule))

// An album post in list form.
struct ClassAlbumSimple : BaseModel {
    int64_t momentId = 0; // JSON key "id"
    std::string content;
    int64_t senderId = 0;
    std::string senderPicture;
    std::string senderName;
    int32_t likeCount = 0;
    int32_t replyCount = 0;
    std::string cover;
    std::vector<std::shared_ptr<ClassMomentPicture>> momentPictures;
    int32_t albumType = 0;
    int64_t createTime = 0;
    int32_t pictureCount = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(ClassAlbumSimple, (BaseModel),
                      (momentId, content, senderId, senderPicture, senderName, likeCount, replyCount, cover, momentPictures, albumType,
                       createTime, pictureCount))

// One album post with its replies and video.
struct ClassAlbumDetailResponse : ClassAlbumSimple {
    std::vector<std::shared_ptr<ClassMomentReply>> momentReplys;
    std::string video;
};
BOOST_DESCRIBE_STRUCT(ClassAlbumDetailResponse, (ClassAlbumSimple), (momentReplys, video))

// The body that creates a video album post.
struct ClassAlbumCreateRequest {
    int64_t classId = 0;
    std::string content;
    int32_t albumType = 0;
};
BOOST_DESCRIBE_STRUCT(ClassAlbumCreateRequest, (), (classId, content, albumType))

}
