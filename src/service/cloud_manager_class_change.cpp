#include "service/cloud_manager_class_change.h"
#include "service/cloud_manager.h"
#include "service/request_helpers.h"

#include "core/model/member_records.h"
#include "core/model/reward_records.h"
#include "core/model/simple_class_model.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sprout {

CloudManager& CloudManagerClassChange::self()
{
    return static_cast<CloudManager&>(*this);
}

bool CloudManagerClassChange::changeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId, int64_t childId,
                                                         CMErrorPtr* error)
{
    // The service reads the path as source class, child, target class.
    return flagRequest("POST",
        ServiceAddress(self().uriChangeClass())
                .id(fromClassId)
                .path("/change")
                .id(childId)
                .id(andToClassId)
                .withSessionKey(),
        error);
}

void CloudManagerClassChange::asyncChangeClassWithFromClassId(int64_t fromClassId, int64_t andToClassId,
                                                              int64_t childId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, fromClassId, andToClassId, childId](
            CMErrorPtr* error) { return changeClassWithFromClassId(fromClassId, andToClassId, childId, error); },
        std::move(completion));
}

bool CloudManagerClassChange::joinClassWithClassId(int64_t recruitClassId, int64_t childId, CMErrorPtr* error)
{
    return flagRequest("PUT",
        ServiceAddress(self().uriSchoolArchivesJoinClass())
                .id(recruitClassId)
                .path("/join")
                .id(childId)
                .path("/recruit")
                .withSessionKey(),
        error);
}

void CloudManagerClassChange::asyncJoinClassWithClassId(int64_t recruitClassId, int64_t childId,
                                                        FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, recruitClassId, childId](
            CMErrorPtr* error) { return joinClassWithClassId(recruitClassId, childId, error); },
        std::move(completion));
}

std::shared_ptr<RecruitClass> CloudManagerClassChange::resquestGetRecruitClassInfo(CMErrorPtr* error)
{
    return recordRequest<RecruitClass>(
        "GET", ServiceAddress(self().uriBaseV3()).path("/school/class/recruit").withSessionKey(), error);
}

void CloudManagerClassChange::asyncRequestGetRecruitClassInfo(RecruitClassCompletion completion)
{
    runTwinWithError(
        HandBack::Wait, [this](CMErrorPtr* error) { return resquestGetRecruitClassInfo(error); },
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
    return recordRequest<RecruitClass>("POST",
        ServiceAddress(self().uriBaseV3())
                .path("/school/class/recruit/save")
                .withSessionKey(), error, CMErrorText::MoreInfo,
        body);
}

void CloudManagerClassChange::asyncRequestPostEditRecruitClassInfo(RecruitClass recruitClass,
                                                                   RecruitClassCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, recruitClass = std::move(recruitClass)](
            CMErrorPtr* error) { return requestPostEditRecruitClassInfo(recruitClass, error); },
        std::move(completion));
}

OptionalRecordList<SchoolTeacherModel> CloudManagerClassChange::getAllSchoolTeacherInfoWithSchoolId(int64_t schoolId,
                                                                                                    CMErrorPtr* error)
{
    return listRequest<SchoolTeacherModel>("GET",
        ServiceAddress(self().uriV1Relation()).path("/school").id(schoolId).path("/teachers").withSessionKey(), error);
}

void CloudManagerClassChange::asyncGetAllSchoolTeacherInfoWithSchoolId(int64_t schoolId,
                                                                       ListCompletion<SchoolTeacherModel> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, schoolId](CMErrorPtr* error) { return getAllSchoolTeacherInfoWithSchoolId(schoolId, error); },
        std::move(completion));
}

OptionalRecordList<SimpleClassModel> CloudManagerClassChange::getAllSchoolClassInfoForTeacher(CMErrorPtr* error)
{
    return listRequest<SimpleClassModel>(
        "GET", ServiceAddress(self().uriV1Relation()).path("/school/classes").withSessionKey(), error);
}

void CloudManagerClassChange::asyncGetAllSchoolClassInfoForTeacher(ListCompletion<SimpleClassModel> completion)
{
    runTwinWithError(
        HandBack::Post, [this](CMErrorPtr* error) { return getAllSchoolClassInfoForTeacher(error); },
        std::move(completion));
}

std::optional<std::string> CloudManagerClassChange::asyncRequestSchoolArchivesShareKeyWithSchoolId(int64_t schoolId)
{
    return textRequest(
        "PUT", ServiceAddress(self().uriBase()).path("/share/school_archived").id(schoolId).withSessionKey());
}

}
