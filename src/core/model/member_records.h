#pragma once

// People and groups of a kindergarten: user cards, members of a class and of
// a school, chat contacts and share targets. SimpleUserModel,
// ChatContactsUserModel and ShareContactsModel are tables of the user
// database.

#include "core/model/base_model.h"
#include "core/model/child_records.h"
#include "core/model/class_child_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A user as shown beside a chat message, a member or a contact; the chat
// keeps one row per user.
struct SimpleUserModel : BaseModel {
    int64_t userId = 0;
    int64_t userType = 0; // 1 parent, otherwise (2) teacher
    std::string userName;
    std::string userPicture;
    std::string userPhone;
    int64_t gender = 0;

    // The signed-in user's own card from the current account's profile (not
    // stored); else the stored card; else a card made from the user's stored
    // profile, which is then saved; else null.
    static std::shared_ptr<SimpleUserModel> getSimpleUserModel(int64_t userId);
};
BOOST_DESCRIBE_STRUCT(SimpleUserModel, (BaseModel), (userId, userType, userName, userPicture, userPhone, gender))

// A child as a member of a class, with its bound parents.
struct ClassChildMember : SimpleChildModel {
    std::shared_ptr<SimpleUserModel> father; // null when not bound
    std::shared_ptr<SimpleUserModel> mother;
};
BOOST_DESCRIBE_STRUCT(ClassChildMember, (SimpleChildModel), (father, mother))

// States of a child's membership of a class (ChildDetailModel).
inline constexpr int64_t kClassChildWaitingApproval = 1;
inline constexpr int64_t kClassChildInClass = 2;

// A child with its class and record details.
struct ChildDetailModel : ClassChildMember {
    int64_t schoolId = 0;
    int64_t classId = 0;
    int64_t birthday = 0; // ms
    int64_t gender = 0;   // 1 boy, 0 girl
    int64_t classChildStatus = 0;
    std::vector<std::shared_ptr<ChildRecordPicture>> recordPictures;
    std::string className;
    std::string interesting;
    std::string recordCover;

    // In a class and admitted by the teacher.
    bool isInClass() const { return classId != 0 && classChildStatus == kClassChildInClass; }
    // Copies birthday, class, gender, id, name, picture and record cover of
    // `child` into this record; returns this record.
    ChildDetailModel& getChildDetailModelWithClassChildModel(const ClassChildModel& child);
};
BOOST_DESCRIBE_STRUCT(ChildDetailModel, (ClassChildMember),
                      (schoolId, classId, birthday, gender, classChildStatus, recordPictures, className, interesting, recordCover))

// A teacher of a school.
struct SchoolTeacherModel : BaseModel {
    int64_t userId = 0;
    bool schoolMaster = false; // the principal
    int64_t userType = 0;
    std::string userName;
    std::string userPicture;
    std::string userPhone;
};
BOOST_DESCRIBE_STRUCT(SchoolTeacherModel, (BaseModel), (userId, schoolMaster, userType, userName, userPicture, userPhone))

// A class in a school's member list.
struct SchoolClassModel : BaseModel {
    int64_t classId = 0;
    int64_t childCount = 0;
    int64_t classType = 0; // ClassKind
    std::vector<std::shared_ptr<SimpleUserModel>> teachers;
    std::string className;
};
BOOST_DESCRIBE_STRUCT(SchoolClassModel, (BaseModel), (classId, childCount, classType, teachers, className))

// The principals, classes and teachers of a school.
struct SchoolMemberResponse : BaseModel {
    std::string summary;
    std::vector<std::shared_ptr<SimpleUserModel>> masters;
    std::vector<std::shared_ptr<SchoolClassModel>> schoolClasses;
    std::vector<std::shared_ptr<SimpleUserModel>> noClassTeachers;
};
BOOST_DESCRIBE_STRUCT(SchoolMemberResponse, (BaseModel), (summary, masters, schoolClasses, noClassTeachers))

// The invitation page of a school.
struct SharedInviteModel {
    std::string schoolName;
    std::string desp;
    std::string inviteUrl;
    std::string schoolPicture;
};
BOOST_DESCRIBE_STRUCT(SharedInviteModel, (), (schoolName, desp, inviteUrl, schoolPicture))

// An invitation a teacher sent to a parent.
struct TeacherInviteModel : BaseModel {
    int64_t inviteId = 0; // JSON key "id"
    int64_t teacherId = 0;
    int64_t classId = 0;
    int64_t inviteeUserId = 0;
    int64_t createTime = 0;   // ms
    int64_t registerTime = 0; // ms
    std::string teacherName;
    std::string inviteePhone;
    std::string inviteePass;
    std::string inviteeUserName;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherInviteModel, (BaseModel),
                      (inviteId, teacherId, classId, inviteeUserId, createTime, registerTime, teacherName, inviteePhone, inviteePass,
                       inviteeUserName))

// The members of a class. "applingMembers" is the server's own spelling.
struct ClassMembersResponse {
    std::vector<std::shared_ptr<TeacherInviteModel>> invitees;
    std::vector<std::shared_ptr<ClassChildMember>> childMembers;
    std::vector<std::shared_ptr<ClassChildMember>> applingMembers; // join requests waiting
    std::shared_ptr<SharedInviteModel> sharedInviteModel;
};
BOOST_DESCRIBE_STRUCT(ClassMembersResponse, (), (invitees, childMembers, applingMembers, sharedInviteModel))

// One chat setting of the user (the same pair as MuteNotification).
struct UserConfig : BaseModel {
    std::string keyword;
    std::string value;
};
BOOST_DESCRIBE_STRUCT(UserConfig, (BaseModel), (keyword, value))

// The members of a chat group.
struct ChatMemberResponse : BaseModel {
    std::vector<std::shared_ptr<SimpleUserModel>> members;
    std::shared_ptr<UserConfig> config;
};
BOOST_DESCRIBE_STRUCT(ChatMemberResponse, (BaseModel), (members, config))

// A contact of the private chat.
struct ChatContactsUserModel : BaseModel {
    int64_t userId = 0;
    int64_t userType = 0;
    std::string userName;
    std::string userPicture;
    std::string desp;      // the line under the name
    std::string groupName; // the section of the contact list

    // The first stored contact of that user, or null.
    static std::shared_ptr<ChatContactsUserModel> getChatContactsUserModel(int64_t userId);
};
BOOST_DESCRIBE_STRUCT(ChatContactsUserModel, (BaseModel), (userId, userType, userName, userPicture, desp, groupName))

// A conversation a share card can be forwarded to.
struct ShareContactsModel : BaseModel {
    int64_t dataId = 0;   // the conversation's receiver id
    int64_t dataType = 0; // ChatReceiverType
    std::string title;
    std::string picture;
    std::string desp;
    std::string groupName; // section of the list
};
BOOST_DESCRIBE_STRUCT(ShareContactsModel, (BaseModel), (dataId, dataType, title, picture, desp, groupName))

struct ShareContactsResponse : BaseModel {
    bool shareEnable = false; // forwarding is allowed
    std::vector<std::shared_ptr<ShareContactsModel>> shareableModels;
};
BOOST_DESCRIBE_STRUCT(ShareContactsResponse, (BaseModel), (shareEnable, shareableModels))

}
