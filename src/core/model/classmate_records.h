#pragma once

// The class member screens: a teacher's invitation of a parent, the
// sections of the teacher's member list and a flat classmate card.

#include "core/model/base_model.h"
#include "core/model/member_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sprout {

// One invitation of a parent by a teacher.
struct TeacherInvitePO {
    int64_t inviteId = 0; // JSON key "id"
    int64_t teacherId = 0;
    int64_t classId = 0;
    int64_t inviteeUserId = 0;
    int64_t createTime = 0;
    int64_t registerTime = 0;
    std::string inviteeUserName;
    std::string teacherName;
    std::string inviteePhone;
    std::string inviteePass;
    int64_t childId = 0;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(TeacherInvitePO, (),
                      (inviteId, teacherId, classId, inviteeUserId, createTime, registerTime, inviteeUserName, teacherName, inviteePhone,
                       inviteePass, childId))

// Sections of the teacher's class member list, in the order shown.
enum class ClassMateSection : int64_t {
    Invitees = 1,       // invited parents not signed in yet
    ApplingMembers = 2, // children whose parents asked to join
    ChildMembers = 3,   // children of the class
};

// One section of the teacher's class member list; it shares the records of
// the response it was made from.
struct ClassMateSource {
    int64_t sectionType = 0; // ClassMateSection
    std::variant<std::vector<std::shared_ptr<TeacherInviteModel>>, std::vector<std::shared_ptr<ClassChildMember>>> listArray;

    // The sections of a response in the order invitees, join requests,
    // children; a section only for a non-empty list.
    static std::vector<ClassMateSource> sourcesWithResponse(const ClassMembersResponse& response);
};

// A flat classmate card.
struct ClassMatesModel {
    std::string headerPicture;
    std::string childName;
    std::string fatherName;
    std::string motherName;
    std::string fatherPhone;
    std::string motherPhone;
    int64_t childId = 0;
    int64_t classStatus = 0;
};
BOOST_DESCRIBE_STRUCT(ClassMatesModel, (),
                      (headerPicture, childName, fatherName, motherName, fatherPhone, motherPhone, childId, classStatus))

}
