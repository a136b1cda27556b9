#pragma once

// School and class administration requests of CloudManager.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct ClassProfile;
struct SchoolCheck;
struct SchoolCurrency;
struct SchoolIndex;
struct SimpleUserModel;
struct Teacher;
struct TeacherCurrency;

// Periods of the school statistics: 0 day, 1 week, 2 month.
using StatisticsPeriod = int32_t;

// A session key argument: nullopt means the held account's key.
using OptionalSessionKey = std::optional<std::string>;

template <typename... Args>
using SchoolCompletion = std::function<void(Args...)>;

// Completions run on the main queue; "waits" ones while the background block
// waits (an empty completion is allowed), the others posted.
class CloudManagerSchool {
public:
    virtual ~CloudManagerSchool() = default;

    // "day", "week", "month"; none for any other period.
    static std::optional<std::string> dataRangeText(StatisticsPeriod period);

    // The service's plain-text answer, or none. The error is set only when a
    // reply with an errorCode arrived.
    std::optional<std::string> createKindergartenWithSchoolRegister(const nlohmann::json& schoolRegister, CMErrorPtr* error);
    void asyncCreateKindergartenWithSchoolRegister(const nlohmann::json& schoolRegister,
                                                   SchoolCompletion<std::optional<std::string>, CMErrorPtr> completion); // waits
    // classNumber: a JSON array of {"classType", "number"} entries.
    [[nodiscard]] bool createClassWithClassNumber(const nlohmann::json& classNumber, const OptionalSessionKey& sessionKey, CMErrorPtr* error);
    void asyncCreateClassWithClassNumber(const nlohmann::json& classNumber, const OptionalSessionKey& sessionKey,
                                         SchoolCompletion<bool, CMErrorPtr> completion); // waits
    // ClassType: a ClassCreationType value (its own numbering, not the kinds
    // class records carry).
    std::shared_ptr<ClassProfile> createClassWithClassName(const std::string& className, int32_t ClassType,
                                                           const OptionalSessionKey& andSessionKey);
    void asyncCreateClassWithClassName(const std::string& className, int32_t ClassType, const OptionalSessionKey& andSessionKey,
                                       SchoolCompletion<std::shared_ptr<ClassProfile>> completion); // waits
    OptionalRecordList<ClassProfile> requestGetClassesWithSessionkey(const OptionalSessionKey& sessionKey, CMErrorPtr* error);
    void asyncGetClassWithSessionKey(const OptionalSessionKey& sessionKey,
                                     SchoolCompletion<OptionalRecordList<ClassProfile>, CMErrorPtr> completion); // waits
    [[nodiscard]] bool modifyClassName(const std::string& className, int64_t classType, int64_t classStatus, int64_t WithClassId, CMErrorPtr* error,
                         const OptionalSessionKey& sessionKey = std::nullopt);
    void asyncModifyClassName(const std::string& className, int64_t classType, int64_t classStatus, int64_t WithClassId,
                              SchoolCompletion<bool, CMErrorPtr> completion); // waits
    // The same with the key of a flow that is not the held account's.
    void asyncModifyClassName(const std::string& className, int64_t classType, int64_t classStatus, int64_t WithClassId,
                              const OptionalSessionKey& sessionKey, SchoolCompletion<bool, CMErrorPtr> completion); // waits
    [[nodiscard]] bool deleteClassWithClassId(int64_t classId, const OptionalSessionKey& andSessionKey, CMErrorPtr* error);
    void asyncDeleteClassWithClassId(int64_t classId, const OptionalSessionKey& andSessionKey,
                                     SchoolCompletion<bool, CMErrorPtr> completion); // waits
    OptionalRecordList<SimpleUserModel> getTeaherListNOTHaveClassWithSessionKey(const OptionalSessionKey& sessionKey, CMErrorPtr* error);
    void asyncGetTeacherListNOTHaveClassWithSessionKey(const OptionalSessionKey& sessionKey,
                                                       SchoolCompletion<OptionalRecordList<SimpleUserModel>, CMErrorPtr> completion); // posted
    OptionalRecordList<Teacher> addTeacherWithTeachers(const RecordList<Teacher>& teachers, const OptionalSessionKey& andSessionKey,
                                                       CMErrorPtr* error);
    void asyncAddTeacherWithTeachers(const RecordList<Teacher>& teachers, const OptionalSessionKey& andSessionKey,
                                     SchoolCompletion<OptionalRecordList<Teacher>, CMErrorPtr> completion); // waits
    [[nodiscard]] bool deleteTeacherNotHaveClassWithTeacherId(int64_t teacherId, const OptionalSessionKey& sessionKey, CMErrorPtr* error);
    void asyncDeleteTeacherNotHaveClassWithTeacherId(int64_t teacherId, const OptionalSessionKey& sessionKey,
                                                     SchoolCompletion<bool, CMErrorPtr> completion); // posted
    [[nodiscard]] bool removeTeacher(int64_t teacherId, int64_t FromClass, const OptionalSessionKey& sessionKey);
    void asyncRemoveTeacher(int64_t teacherId, int64_t FromClass, const OptionalSessionKey& sessionKey,
                            SchoolCompletion<bool> completion); // waits
    // Classes grouped by kind, groups in order of first appearance.
    OptionalRecordList<SchoolCheck> requestGetClassCheckWithDataRange(StatisticsPeriod period);
    void asyncRequestGetClassCheckWithDataRange(StatisticsPeriod period, SchoolCompletion<OptionalRecordList<SchoolCheck>> completion); // waits
    OptionalRecordList<SchoolCurrency> requestGetClassCurrencyWithDataRange(StatisticsPeriod period);
    void asyncRequestGetClassCurrencyWithDataRange(StatisticsPeriod period,
                                                   SchoolCompletion<OptionalRecordList<SchoolCurrency>> completion); // waits
    // Null without error when the page has not changed since the stored
    // update time.
    std::shared_ptr<SchoolIndex> requestGetSchoolIndex(CMErrorPtr* error);
    void asyncRequestGetSchoolIndex(SchoolCompletion<std::shared_ptr<SchoolIndex>, CMErrorPtr> completion); // waits
    OptionalRecordList<TeacherCurrency> requestGetTeacherCurrencyWithCreateTime(int64_t createTime, int64_t forClass);
    void asyncRequestGetTeacherCurrencyWithCreateTime(int64_t createTime, int64_t forClass,
                                                      SchoolCompletion<OptionalRecordList<TeacherCurrency>> completion); // waits

private:
    CloudManager& self();
    std::string keyOrHeld(const OptionalSessionKey& sessionKey);
};

}
