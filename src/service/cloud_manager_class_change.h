#pragma once

// Class changes, the recruitment class and the school's lists: moving a
// child of one class into another, joining a school's recruitment class,
// reading and saving the recruitment class, listing the school's teachers
// and classes, and the share key of the school's archive page.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent; a successful change or join
// refreshes nothing by itself (the screens reload what they show). Each
// synchronous method blocks its thread for the whole exchange and fills
// *error (when given) with null on success, else the failed reply's error
// with its moreInfo. Flags are true for every status from 200 to 299; lists
// are null unless the reply is a JSON array.
//
// The twins run on the global queue. The recruitment twins run their
// completion on the main queue while the background task waits (never block
// the main queue on them); the others post it without waiting. An empty
// completion is not called.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct RecruitClass;
struct SchoolTeacherModel;
struct SimpleClassModel;

class CloudManagerClassChange : public ServiceCompletions {
public:
    using RecruitClassCompletion = std::function<void(std::shared_ptr<RecruitClass>, CMErrorPtr)>;

    CloudManagerClassChange(const CloudManagerClassChange&) = delete;
    CloudManagerClassChange& operator=(const CloudManagerClassChange&) = delete;

    // Moves the child from one class of the school into another. Arguments
    // in this order: source class, target class, child.
    [[nodiscard]] bool changeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId, int64_t childId, CMErrorPtr* error);
    void asyncChangeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId, int64_t childId,
                                         FlagCompletion completion);

    // Joins the child to the recruitment class (a school's recruitClassId).
    [[nodiscard]] bool joinClassWithClassId(int64_t recruitClassId, int64_t childId, CMErrorPtr* error);
    void asyncJoinClassWithClassId(int64_t recruitClassId, int64_t childId, FlagCompletion completion);

    // The recruitment class of the signed-in principal's school.
    std::shared_ptr<RecruitClass> resquestGetRecruitClassInfo(CMErrorPtr* error);
    void asyncRequestGetRecruitClassInfo(RecruitClassCompletion completion);
    // Saves the recruitment class: recruitClassId kCloseRecruitment (-1)
    // closes it, kOpenRecruitment (0) opens it bound to joinClassId, the
    // value read keeps it. Returns the record as saved.
    std::shared_ptr<RecruitClass> requestPostEditRecruitClassInfo(const RecruitClass& recruitClass, CMErrorPtr* error);
    void asyncRequestPostEditRecruitClassInfo(RecruitClass recruitClass, RecruitClassCompletion completion);

    // The school's teachers, for the phone-contacts screen.
    OptionalRecordList<SchoolTeacherModel> getAllSchoolTeacherInfoWithSchoolId(int64_t schoolId, CMErrorPtr* error);
    void asyncGetAllSchoolTeacherInfoWithSchoolId(int64_t schoolId, ListCompletion<SchoolTeacherModel> completion);
    // The classes of the signed-in teacher's school.
    OptionalRecordList<SimpleClassModel> getAllSchoolClassInfoForTeacher(CMErrorPtr* error);
    void asyncGetAllSchoolClassInfoForTeacher(ListCompletion<SimpleClassModel> completion);

    // The key the share panel turns into the archive page's address; nullopt
    // when the request failed or the answer was no plain text. Blocks the
    // calling thread for the whole exchange, whatever its name says.
    std::optional<std::string> asyncRequestSchoolArchivesShareKeyWithSchoolId(int64_t schoolId);

protected:
    CloudManagerClassChange() = default;
    ~CloudManagerClassChange() = default;

private:
    CloudManager& self();
};

}
