#pragma once

// The records of the staff and class manager: one table section (the
// principals, a class, or the teachers without a class) with its people,
// and the class types by number, label and the server name a class is
// created under.

#include "core/model/member_records.h"
#include "core/model/school_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct GenClassProfile;
struct Teacher;

enum class StaffSectionType : int64_t { Principals = 1, Class = 2, Unassigned = 3 };

struct AddTeacherModel {
    std::shared_ptr<ClassProfile> cls; // "园长" for the principals; none for the unassigned
    std::vector<std::shared_ptr<SimpleUserModel>> usersArray;
    uint64_t childCount { 0 };
    bool isExpand { false };
    bool isSchoolMaster { false };
    StaffSectionType sectionType { StaffSectionType::Class };

    // A new class profile from the class creation's reply (id from "id").
    static std::shared_ptr<ClassProfile> getClassProfileWithGen(const GenClassProfile& reply);
};

// The grade label of a class type: "托班", "小班", "中班", "大班", "招生班"
// (7), "其他" for any other.
std::string typeStringWithType(int64_t type);
// The server name a class of the type is created under; none for a type
// outside 1 to 7.
std::optional<std::string> classType(int64_t type);
inline constexpr int64_t kRecruitClassType = 7;

// A teacher the server created, as a row of the manager.
std::shared_ptr<SimpleUserModel> staffUserFromTeacher(const Teacher& teacher);

}
