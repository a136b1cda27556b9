#pragma once

// A teacher's everyday requests: the first page (pictures and links of the
// home screen), the children of a class, today's growth-record pictures of
// the current class, answering a parent's request to join a class, the
// history of the user's reward beans and reporting an action that earns
// some, announcing a change of beans, and the attendance of a class or a
// child together with submitting a class's attendance.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Each synchronous method blocks its thread for one request (never call it
// on the main queue). Those with a CMErrorPtr* fill it (when given) with null
// on success, else with the failed reply's error and its "moreInfo"; the
// others report failure only by a null or false result. Times are
// milliseconds since 1970.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct ChildCheck;
struct ChildRecordPicture;
struct SimpleChildModel;
struct TeacherIndex;
struct UserCurrency;

// A teacher's answer to a parent's request to join a class.
enum class JoinClassAnswer : int64_t {
    Approve = 0,
    Reject = 1,
    Remove = 2,  // takes a child already admitted out of the class
};

// Whose attendance is asked for.
enum class AttendanceKind : int64_t {
    Class = 0,
    Child = 1,
};

// Whether a class's attendance is entered for the first time or changed.
enum class AttendanceSubmission : int64_t {
    Create = 0,
    Edit = 1,
};

class CloudManagerTeacherHome : public ServiceCompletions {
public:
    CloudManagerTeacherHome(const CloudManagerTeacherHome&) = delete;
    CloudManagerTeacherHome& operator=(const CloudManagerTeacherHome&) = delete;

    // --- First page and children ----------------------------------------------

    // The first page changed since the stored time ("KEY_TEACHERFIRSTPAGE_UPDATETIME").
    // A page is stored (its time, and its JSON under "KEY_TEACHERFIRSTPAHE_CACHE")
    // and returned; an empty reply means nothing changed: null, no error,
    // nothing stored.
    std::shared_ptr<TeacherIndex> getTeacherFirstPageTeacherIndexError(CMErrorPtr* error);
    using TeacherIndexCompletion = std::function<void(std::shared_ptr<TeacherIndex>, CMErrorPtr)>;
    // Posted to the main queue.
    void asyncGetTeacherFirstPageTeacherIndexWithCompletion(TeacherIndexCompletion completion);

    // The children of a class; nullopt unless the reply is a list.
    OptionalRecordList<SimpleChildModel> getClassSimpleChildsWithClassId(int64_t classId, CMErrorPtr* error);
    // Posted to the main queue.
    void asyncGetClassSimpleChildsWithClassId(int64_t classId, ListCompletion<SimpleChildModel> completion);

    // Today's growth-record pictures of the current class. A successful
    // reply replaces the class's stored pictures; when it brings none, or
    // the request fails, the class's stored pictures are answered, newest
    // first (empty when none are stored).
    RecordList<ChildRecordPicture> getClassTodayChildRecords();
    using PicturesCompletion = std::function<void(RecordList<ChildRecordPicture>)>;
    // Posted to the main queue.
    void asyncGetClassTodayChildRecordsWithCompletion(PicturesCompletion completion);

    // --- Join requests ----------------------------------------------------------

    // True when the server took the answer.
    [[nodiscard]] bool isAgreeJoinClassWithClassId(int64_t classId, int64_t childId, JoinClassAnswer status, CMErrorPtr* error);
    // Posted to the main queue.
    void asyncIsAgreeJoinClassWithClassId(int64_t classId, int64_t childId, JoinClassAnswer status,
                                          FlagCompletion completion);

    // --- Reward beans ---------------------------------------------------------------

    // One page of 50 entries from the cursor (0 for the newest, then the
    // createTime of the last entry held); nullopt unless the reply is a list.
    OptionalRecordList<UserCurrency> requestGetRewardHistoryInfoWithTime(int64_t createTime, CMErrorPtr* error = nullptr);
    // Runs the completion on the main queue while the background task waits.
    void asyncRequestGetRewardHistoryInfoWithTime(int64_t createTime, ListCompletion<UserCurrency> completion);
    // Tells the server the user did something that earns beans ("RECOMMEND"
    // and the like). Whatever the server answers is ignored; the change, if
    // any, arrives through the push client.
    void doActionWithKeyword(const std::string& keyword);
    void asyncDoActionWithKeyword(const std::string& keyword);
    // Announces a new total: didReceiveCurrencyNotification with the notice
    // when a key name is given, then always didChangeUserCurrency. No
    // request, nothing stored.
    void updateUserCurrency(const std::string& currency, const std::optional<std::string>& keyName,
                            const std::string& andNotify);

    // --- Attendance -------------------------------------------------------------------

    // The entries between the two times. For a class, forClass names it (0 or
    // less: the current class); for a child, forClass is the child's id.
    // nullopt on failure or unless the reply is a list.
    OptionalRecordList<ChildCheck> requestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime,
                                                                        AttendanceKind type, int64_t forClass);
    // The same naming the child separately: for a class the child is not
    // used; for a child forClass is not used.
    OptionalRecordList<ChildCheck> requestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime,
                                                                        AttendanceKind type, int64_t childId,
                                                                        int64_t forClass);
    // The twins report through events: the four-argument form sends
    // didGetAttendanceStateAttendanceType(entries, kind), the five-argument
    // form didGetAttendanceState(entries).
    void asyncRequestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime, AttendanceKind type,
                                                   int64_t forClass);
    void asyncRequestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime, AttendanceKind type,
                                                   int64_t childId, int64_t forClass);
    // Sends the current class's attendance (a list of entries) to be created
    // (PUT) or changed (POST); true for a status of 200 to 299. A kind that
    // is neither sends nothing and gives false.
    [[nodiscard]] bool submitAttendanceResultWithChildren(const nlohmann::json& children, AttendanceSubmission type,
                                            CMErrorPtr* error = nullptr);
    // Runs the completion on the main queue while the background task waits.
    void asyncSubmitAttendanceResultWithChildren(nlohmann::json children, AttendanceSubmission type,
                                                 FlagCompletion completion);

protected:
    CloudManagerTeacherHome() = default;
    ~CloudManagerTeacherHome() = default;

private:
    CloudManager& self();
};

}
