#include "service/cloud_manager_class_change.h"
#include "service/cloud_manager.h"
#include "service/school_admin_requests.h"

#include "core/model/member_records.h"
#include "core/model/reward_records.h"
#include "core/model/simple_class_model.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sprout {

using admin::idText;
using admin::sessionKey;

CloudManager& CloudManagerClassChange::self()
{
    return static_cast<CloudManager&>(*this);
}

bool CloudManagerClassChange::changeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId, int64_t childId,
                                                         CMErrorPtr* error)
{
    // The service reads the path as source class, child, target class.
    return admin::flagRequest("POST",
                              self().uriChangeClass() + "/" + idText(fromClassId) + "/change/" + idText(childId) + "/" +
                                  idText(andToClassId) + "?sessionKey=" + sessionKey(),
                              error);
}

void CloudManagerClassChange::asyncChangeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId,
                                                              int64_t childId, FlagCompletion completion)
{
    admin::twin(
        HandBack::Post,
        [this, fromClassId, andToClassId, childId](CMErrorPtr* error) {
            return changeClassWithFromClassId(fromClassId, andToClassId, childId, error);
        },
        std::move(completion));
}

bool CloudManagerClassChange::joinClassWithClassId(int64_t recruitClassId, int64_t childId, CMErrorPtr* error)
{
    return admin::flagRequest("PUT",
                              self().uriSchoolArchivesJoinClass() + "/" + idText(recruitClassId) + "/join/" +
                                  idText(childId) + "/recruit?sessionKey=" + sessionKey(),
                              error);
}

void CloudManagerClassChange::asyncJoinClassWithClassId(int64_t recruitClassId, int64_t childId,
                                                        FlagCompletion completion)
{
    admin::twin(
        HandBack::Post,
        [this, recruitClassId, childId](CMErrorPtr* error) { return joinClassWithClassId(recruitClassId, childId, error); },
        std::move(completion));
}

std::shared_ptr<RecruitClass> CloudManagerClassChange::resquestGetRecruitClassInfo(CMErrorPtr* error)
{
    return admin::recordRequest<RecruitClass>("GET", self().uriBaseV3() + "/school/class/recruit?sessionKey=" + sessionKey(),
                                              error);
}

void CloudManagerClassChange::asyncRequestGetRecruitClassInfo(RecruitClassCompletion completion)
{
    admin::twin(HandBack::Wait, [this](CMErrorPtr* error) { return resquestGetRecruitClassInfo(error); },
                std::move(completion));
}

std::shared_ptr<RecruitClass> CloudManagerClassChange::requestPostEditRecruitClassInfo(const RecruitClass& recruitClass,
                                                                                       CMErrorPtr* error)
{
    // The service takes both ids as decimal texts, not as numbers.
    nlohmann::json body {
        { "recruitClassId", idText(recruitClass.recruitClassId) },
        { "joinClassId", idText(recruitClass.joinClassId) },
    };
    return admin::recordRequest<RecruitClass>(
        "POST", self().uriBaseV3() + "/school/class/recruit/save?sessionKey=" + sessionKey(), error, body);
}

void CloudManagerClassChange::asyncRequestPostEditRecruitClassInfo(RecruitClass recruitClass,
                                                                   RecruitClassCompletion completion)
{
    admin::twin(
        HandBack::Wait,
        [this, recruitClass = std::move(recruitClass)](CMErrorPtr* error) {
            return requestPostEditRecruitClassInfo(recruitClass, error);
        },
        std::move(completion));
}

OptionalRecordList<SchoolTeacherModel> CloudManagerClassChange::getAllSchoolTeacherInfoWithSchoolId(int64_t schoolId,
                                                                                                    CMErrorPtr* error)
{
    return admin::listRequest<SchoolTeacherModel>(
        self().uriV1Relation() + "/school/" + idText(schoolId) + "/teachers?sessionKey=" + sessionKey(), error);
}

void CloudManagerClassChange::asyncGetAllSchoolTeacherInfoWithSchoolId(int64_t schoolId,
                                                                       ListCompletion<SchoolTeacherModel> completion)
{
    admin::twin(
        HandBack::Post,
        [this, schoolId](CMErrorPtr* error) { return getAllSchoolTeacherInfoWithSchoolId(schoolId, error); },
        std::move(completion));
}

OptionalRecordList<SimpleClassModel> CloudManagerClassChange::getAllSchoolClassInfoForTeacher(CMErrorPtr* error)
{
    return admin::listRequest<SimpleClassModel>(self().uriV1Relation() + "/school/classes?sessionKey=" + sessionKey(),
                                                error);
}

void CloudManagerClassChange::asyncGetAllSchoolClassInfoForTeacher(ListCompletion<SimpleClassModel> completion)
{
    admin::twin(HandBack::Post, [this](CMErrorPtr* error) { return getAllSchoolClassInfoForTeacher(error); },
                std::move(completion));
}

std::optional<std::string> CloudManagerClassChange::asyncRequestSchoolArchivesShareKeyWithSchoolId(int64_t schoolId)
{
    int32_t status = 0;
    HttpResult reply = admin::send(
        "PUT", self().uriBase() + "/share/school_archived/" + idText(schoolId) + "?sessionKey=" + sessionKey(), &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return std::nullopt;
    return reply.responseString();
}

}
