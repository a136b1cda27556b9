/*
 * Runs a teacher's requests against the server and turns the replies into records, flags or
 * delegate events. The synchronous methods build a signed address, block for one reply and read
 * it; the asynchronous ones repeat that work on a background task and hand the outcome to a
 * completion or to the delegates. Settings and endpoint addresses come from the CloudManager this
 * object is a base of, reached through self(). The first page and today's pictures also go through
 * the local database, so what one call stores shapes what a later one asks for or returns.
 */
#include "service/cloud_manager_teacher_home.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/child_records.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/school_records.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <utility>

namespace sprout {
namespace {

// Sent as pageSize with every reward history request; the cursor createTime chooses where the page
// begins.
constexpr int kRewardPageSize = 50;

// Gives the word the server expects in the action query, or null for a value outside the
// enumeration, which a cast integer can still produce. Callers must test for null before using the
// text.
const char* joinActionText(JoinClassAnswer status)
{
    switch (status) {
    case JoinClassAnswer::Approve:
        return "approve";
    case JoinClassAnswer::Reject:
        return "reject";
    case JoinClassAnswer::Remove:
        return "remove";
    }
    return nullptr;
}

// Selects the stored pictures of one class, with the id bound as a parameter. The order text is
// glued straight onto the condition, so it has to begin with a space.
Condition picturesOfClass(int64_t classId, const char* order = "")
{
    return { std::string(" where classId = ?") + order, { classId } };
}

}

// The downcast has no runtime check, so it holds only while the object really is a CloudManager;
// the protected constructor keeps this base from being created on its own.
CloudManager& CloudManagerTeacherHome::self()
{
    return static_cast<CloudManager&>(*this);
}

// --- First page and children ------------------------------------------------------

std::shared_ptr<TeacherIndex> CloudManagerTeacherHome::getTeacherFirstPageTeacherIndexError(CMErrorPtr* error)
{
    // The time stored with the last page goes out as updateTime, which lets the server answer with
    // nothing when the page is unchanged.
    int64_t since = db().getLongInformationItem(KEY_TEACHERFIRSTPAGE_UPDATETIME);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(self().uriGetTeacherFirstPageTeacherIndex())
            .query("updateTime", since)
            .withSessionKey()
            .str(),
                                         {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return nullptr;
    // An empty page (204 included) means nothing changed since the stored one.
    auto page = recordOrNothingFromReply<TeacherIndex>(reply);
    // Returning here leaves the stored time and cached page as they were, so the next call asks
    // from the same point again.
    if (!page)
        return nullptr;
    // The time is taken from the reply and not from the device clock, so the next comparison is
    // made against the server's own value.
    db().saveLongInformationItem(KEY_TEACHERFIRSTPAGE_UPDATETIME, integerValue(reply.json().value("updateTime", nlohmann::json())));
    // The cached text is rebuilt from the parsed record, not copied from the raw reply.
    db().saveInformationItem(KEY_TEACHERFIRSTPAHE_CACHE, platform::prettyJson(keyValues(*page)));
    return page;
}

void CloudManagerTeacherHome::asyncGetTeacherFirstPageTeacherIndexWithCompletion(TeacherIndexCompletion completion)
{
    // The lambda keeps a bare this, as do the other asynchronous methods here, so the manager must
    // outlive the background task.
    runTwinWithError(HandBack::Post, [this](CMErrorPtr* error) { return getTeacherFirstPageTeacherIndexError(error); },
                     std::move(completion));
}

OptionalRecordList<SimpleChildModel> CloudManagerTeacherHome::getClassSimpleChildsWithClassId(int64_t classId,
                                                                                             CMErrorPtr* error)
{
    // The same list the class group checks children against.
    return self().getCheckSimpleChildsByClassId(classId, error);
}

void CloudManagerTeacherHome::asyncGetClassSimpleChildsWithClassId(int64_t classId, ListCompletion<SimpleChildModel> completion)
{
    runTwinWithError(HandBack::Post,
                     [this, classId](CMErrorPtr* error) { return getClassSimpleChildsWithClassId(classId, error); },
                     std::move(completion));
}

RecordList<ChildRecordPicture> CloudManagerTeacherHome::getClassTodayChildRecords()
{
    // Read once, so the request, the tagging and the storing all concern the same class even if
    // the current class changes while the request is under way.
    const int64_t classId = self().getCurrentClassId();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(
        ServiceAddress(self().uriTeacherTodayChildRecord()).id(classId).withSessionKey().str(), {}, nullptr, &status);
    if (CloudManager::requestSucceeded(status, reply, nullptr)) {
        // Today's pictures replace what was kept for the class, so yesterday's
        // do not linger once the server has answered.
        auto pictures = recordsFromReply<ChildRecordPicture>(reply);
        // The class id is written into each picture before storing, because the stored rows are
        // later found by their classId column.
        if (pictures) {
            for (const auto& picture : *pictures)
                picture->classId = classId;
        }
        (void)db().replaceData<ChildRecordPicture>(picturesOfClass(classId), pictures ? *pictures : RecordList<ChildRecordPicture> {});
        // Fresh pictures are returned in the order the server sent them; only the fallback below
        // sorts.
        if (pictures && !pictures->empty())
            return *pictures;
    }
    // Reached after a failed request, where it gives the pictures kept earlier, and after a
    // successful reply without pictures, when the class's rows have just been replaced by nothing.
    // A descending rowid puts the latest inserted row first.
    return db().loadTableData<ChildRecordPicture>(picturesOfClass(classId, " order by rowid desc"));
}

void CloudManagerTeacherHome::asyncGetClassTodayChildRecordsWithCompletion(PicturesCompletion completion)
{
    // No error is passed on: after a failed request the completion simply receives the stored
    // pictures.
    CloudManager::runAsync(HandBack::Post, [this] { return getClassTodayChildRecords(); }, std::move(completion));
}

// --- Join requests --------------------------------------------------------------------

bool CloudManagerTeacherHome::isAgreeJoinClassWithClassId(int64_t classId, int64_t childId, JoinClassAnswer status,
                                                          CMErrorPtr* error)
{
    const char* action = joinActionText(status);
    // An unknown answer sends no request. The error is cleared, so a caller has to go by the
    // returned flag and not by a null error.
    if (!action) {
        if (error)
            *error = nullptr;
        return false;
    }
    int32_t httpStatus = 0;
    // The class id precedes the child id in the address: approving child 34 for class 12 adds 12,
    // then 34, then the query action=approve.
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriJoinClass())
            .id(classId)
            .id(childId)
            .query("action", action)
            .withSessionKey()
            .str(),
                                         {}, nullptr, &httpStatus);
    return CloudManager::requestSucceeded(httpStatus, reply, error);
}

void CloudManagerTeacherHome::asyncIsAgreeJoinClassWithClassId(int64_t classId, int64_t childId,
                                                               JoinClassAnswer status, FlagCompletion completion)
{
    runTwinWithError(HandBack::Post,
                     [this, classId, childId, status](CMErrorPtr* error) {
                         return isAgreeJoinClassWithClassId(classId, childId, status, error);
                     },
                     std::move(completion));
}

// --- Reward beans -----------------------------------------------------------------------

OptionalRecordList<UserCurrency> CloudManagerTeacherHome::requestGetRewardHistoryInfoWithTime(int64_t createTime,
                                                                                              CMErrorPtr* error)
{
    return listRequest<UserCurrency>("GET",
        ServiceAddress(self().uriRewardFetch())
                .path("/fetch")
                .query("createTime", createTime)
                .query("pageSize", kRewardPageSize)
                .withSessionKey(),
        error);
}

void CloudManagerTeacherHome::asyncRequestGetRewardHistoryInfoWithTime(int64_t createTime,
                                                                       ListCompletion<UserCurrency> completion)
{
    runTwinWithError(HandBack::Wait,
        [this, createTime](CMErrorPtr* error) { return requestGetRewardHistoryInfoWithTime(createTime, error); },
        std::move(completion));
}

void CloudManagerTeacherHome::doActionWithKeyword(const std::string& keyword)
{
    (void)HttpUtil::httpPut(ServiceAddress(self().uriRewardFetch())
            .path("/add")
            .query("keyword", keyword)
            .withSessionKey()
            .str());
}

void CloudManagerTeacherHome::asyncDoActionWithKeyword(const std::string& keyword)
{
    // The keyword is captured by copy, since the caller's string may be gone when the task runs.
    platform::dispatchAsyncGlobal([this, keyword] { doActionWithKeyword(keyword); });
}

void CloudManagerTeacherHome::updateUserCurrency(const std::string& currency, const std::optional<std::string>& keyName,
                                                 const std::string& andNotify)
{
    auto& delegates = self().getDelegate();
    // The notice goes out before the new total. Without a key name andNotify is dropped, and
    // listeners get an empty string as the key name in the event that follows.
    if (keyName)
        delegates.invoke(&CloudManagerDelegate::didReceiveCurrencyNotification, andNotify);
    delegates.invoke(&CloudManagerDelegate::didChangeUserCurrency, currency, keyName.value_or(std::string()));
}

// --- Attendance ---------------------------------------------------------------------------

OptionalRecordList<ChildCheck> CloudManagerTeacherHome::requestGetAttendanceStateByStartTime(int64_t startTime,
                                                                                           int64_t endTime,
                                                                                           AttendanceKind type,
                                                                                           int64_t forClass)
{
    // The last argument names the class for a class and the child for a child.
    return requestGetAttendanceStateByStartTime(startTime, endTime, type, forClass, forClass);
}

// The kind decides both the endpoint and which id is used. With childId 7 and forClass 0, Child
// asks about child 7, while Class ignores the 7 and asks about the current class.
OptionalRecordList<ChildCheck> CloudManagerTeacherHome::requestGetAttendanceStateByStartTime(int64_t startTime,
                                                                                           int64_t endTime,
                                                                                           AttendanceKind type,
                                                                                           int64_t childId,
                                                                                           int64_t forClass)
{
    std::string base;
    int64_t id = 0;
    switch (type) {
    case AttendanceKind::Class:
        base = self().uriClassAttendanceFetch();
        id = forClass > 0 ? forClass : self().getCurrentClassId();
        break;
    case AttendanceKind::Child:
        base = self().uriChildAttendanceFetch();
        id = childId;
        break;
    // A kind outside the enumeration gives nullopt without any request.
    default:
        return std::nullopt;
    }
    return listRequest<ChildCheck>("GET",
        ServiceAddress(base).id(id).query("startTime", startTime).query("endTime", endTime).withSessionKey(),
        nullptr);
}

void CloudManagerTeacherHome::asyncRequestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime,
                                                                        AttendanceKind type, int64_t forClass)
{
    platform::dispatchAsyncGlobal([this, startTime, endTime, type, forClass] {
        auto states = requestGetAttendanceStateByStartTime(startTime, endTime, type, forClass);
        // The event is sent even when the request failed, with states then being nullopt. The kind
        // goes along so that a listener can tell class entries from a child's.
        self().getDelegate().invoke(&CloudManagerDelegate::didGetAttendanceStateAttendanceType, states,
                                    static_cast<int64_t>(type));
    });
}

void CloudManagerTeacherHome::asyncRequestGetAttendanceStateByStartTime(int64_t startTime, int64_t endTime,
                                                                        AttendanceKind type, int64_t childId,
                                                                        int64_t forClass)
{
    platform::dispatchAsyncGlobal([this, startTime, endTime, type, childId, forClass] {
        auto states = requestGetAttendanceStateByStartTime(startTime, endTime, type, childId, forClass);
        // This event carries the entries alone, so a listener must know from elsewhere which kind
        // was asked for.
        self().getDelegate().invoke(&CloudManagerDelegate::didGetAttendanceState, states);
    });
}

bool CloudManagerTeacherHome::submitAttendanceResultWithChildren(const nlohmann::json& children,
                                                                 AttendanceSubmission type, CMErrorPtr* error)
{
    const char* method = nullptr;
    const char* action = nullptr;
    // Method and action word are chosen together and must stay paired: Create sends PUT with
    // "create", Edit sends POST with "edit".
    switch (type) {
    case AttendanceSubmission::Create:
        method = "PUT";
        action = "create";
        break;
    case AttendanceSubmission::Edit:
        method = "POST";
        action = "edit";
        break;
    default:
        return false;
    }
    const nlohmann::json body = rawJsonBody(children);
    int32_t status = 0;
    // The current class is read when the request is built. In the asynchronous form that is when
    // the background task runs, not when the caller asked.
    HttpResult reply = HttpUtil::http(ServiceAddress(self().uriAttendanceFetch())
            .segment(action)
            .id(self().getCurrentClassId())
            .withSessionKey()
            .str(),
                                      method, {}, body, &status);
    return CloudManager::requestSucceeded(status, reply, error);
}

void CloudManagerTeacherHome::asyncSubmitAttendanceResultWithChildren(nlohmann::json children,
                                                                      AttendanceSubmission type,
                                                                      FlagCompletion completion)
{
    // The list is moved into the task, which owns it until the request is done, so the caller need
    // not keep its own copy alive.
    runTwinWithError(
        HandBack::Wait,
        [this, children = std::move(children), type](CMErrorPtr* error) {
            return submitAttendanceResultWithChildren(children, type, error);
        },
        std::move(completion));
}

}
