/*
 * Converts server records into new ones for the staff manager and maps class type numbers to their
 * labels and server names.
 */
#include "app/features/school_setup/add_teacher_model.h"

#include "restapi/gen/models_classes.h"

#include <array>

namespace sprout {

std::shared_ptr<ClassProfile> AddTeacherModel::getClassProfileWithGen(const GenClassProfile& reply)
{
    auto profile = std::make_shared<ClassProfile>();
    profile->classId = reply.sid;
    profile->type = reply.type;
    profile->schoolId = reply.schoolId;
    profile->cellphone = reply.cellphone;
    profile->contact = reply.contact;
    profile->className = reply.className;
    profile->remark = reply.remark;
    profile->status = reply.status;
    return profile;
}

std::string typeStringWithType(int64_t type)
{
    switch (type) {
    case 1:
        return "托班";
    case 2:
        return "小班";
    case 3:
        return "中班";
    case 4:
        return "大班";
    case kRecruitClassType:
        return "招生班";
    // Types 5 and 6 land here too, although classType has names of their own for them.
    default:
        return "其他";
    }
}

std::optional<std::string> classType(int64_t type)
{
    static const std::array<const char*, 7> kNames { "SMALL", "YOUNGER", "MIDDLE", "BIG", "KINDERGARTEN", "OTHER", "RECRUIT" };
    // Must come before the lookup: type 0 would turn into a huge index once cast to size_t.
    if (type < 1 || type > 7)
        return std::nullopt;
    // Types count from 1 and the array from 0, so type 3 reads index 2, MIDDLE.
    return std::string(kNames[static_cast<size_t>(type - 1)]);
}

std::shared_ptr<SimpleUserModel> staffUserFromTeacher(const Teacher& teacher)
{
    auto user = std::make_shared<SimpleUserModel>();
    user->userName = teacher.name;
    user->userPhone = teacher.phone;
    user->userId = teacher.teacherId;
    user->userPicture = teacher.picture;
    user->userType = 2;
    return user;
}

}
