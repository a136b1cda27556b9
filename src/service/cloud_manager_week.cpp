// Week-bound class-group requests: the week contact book's summaries and the
// class's course table. Nothing of these is stored locally.
#include "service/cloud_manager.h"
#include "service/cloud_manager_class_group.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/helpers/date_helper.h"
#include "core/model/class_moment_records.h"
#include "core/model/course_records.h"
#include "core/model/json_mapper.h"
#include "core/model/week_summary_records.h"

#include "platform/foundation/format.h"
#include "platform/foundation/url.h"

#include <utility>

namespace sprout {

namespace {

// A week is sent as its whole number of milliseconds, without decimals.
std::string weekTimeText(Date weekTime)
{
    // "%.0f" writes out every digit and never an exponent: 1700000000000.0 becomes
    // "1700000000000", where a shorter format such as "%g" would give "1.7e+12".
    return platform::stringWithFormat("%.0f", DateHelper::changeTime(weekTime));
}

// One course request: its reply when the status was 200-299, else nullopt.
// The course requests report failure only through their result: the error
// is cleared on success and left alone otherwise.
std::optional<HttpResult> courseReply(std::string_view method, const std::string& url, CMErrorPtr* error,
                                      const nlohmann::json& parameter = nullptr)
{
    // Zero lies outside 200-299, so a request that never receives a status is treated as failed.
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    // Only the status is judged here. A filled result says nothing about the body, which each
    // caller still has to turn into its flag, record or list.
    if (!isSuccessStatus(status))
        return std::nullopt;
    if (error)
        *error = nullptr;
    return reply;
}

// The course twins post (result, error); the error stays null, since the
// synchronous requests never fill it with one.
template <typename Work, typename Completion>
void runCourseRequest(Work work, Completion completion)
{
    // Work is called with the address of an error slot and the completion receives the result
    // together with that slot's value, so the course methods fit here without knowing about
    // threads.
    runTwinWithError(HandBack::Post, std::move(work), std::move(completion));
}

// The common start of the course addresses, without a session key: each request appends its own
// path and adds the key itself. It is built again for each request, so a changed base address
// takes effect with the next call.
std::string courseBase()
{
    return CloudManager::sharedInstance().usriBaseAPI_URL() + "/class/course/351";
}

}

// --- Week summaries -----------------------------------------------------------

OptionalRecordList<WeekSummary> CloudManagerClassGroup::requestGetSummaryWithWeekTime(Date weekTime, bool isClass, int64_t childId,
                                                                                      CMErrorPtr* error)
{
    // Class and child summaries share one ending but differ in the middle: the current class's id
    // directly, or "/child" followed by childId. With isClass set, childId is ignored.
    ServiceAddress url(self().uriClassMoment());
    if (isClass)
        url.id(self().getCurrentClassId());
    else
        url.path("/child").id(childId);
    url.path("/weeksummary").query("weekTime", weekTimeText(weekTime)).withSessionKey();
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(url.str(), {}, nullptr, &status);
    // The caller can tell two outcomes apart: nullopt means the request failed, while an empty
    // list means it succeeded but held no readable summary.
    if (!CloudManager::requestSucceeded(status, reply, error))
        return std::nullopt;
    RecordList<ClassMomentProfile> moments;
    // The service may answer with an array of moments or with a single one. Both end up in the
    // same list, and a reply that is neither leaves it empty.
    if (reply.isArray())
        moments = objectArrayWithKeyValuesArray<ClassMomentProfile>(reply.json());
    else if (auto moment = recordOrNothingFromReply<ClassMomentProfile>(reply))
        moments.push_back(std::move(moment));
    RecordList<WeekSummary> summaries;
    for (const auto& moment : moments) {
        // The summary is JSON text inside the moment's content, so it needs a second parse after
        // the reply's own. Moments whose content does not parse are skipped, so positions in the
        // two lists need not match: three moments with an unreadable second one give two
        // summaries.
        if (auto summary = objectWithJSONString<WeekSummary>(moment->content))
            summaries.push_back(std::move(summary));
    }
    return summaries;
}

// The block copies its arguments and goes through the shared instance instead of capturing this,
// so it does not depend on the object it was called on.
void CloudManagerClassGroup::asyncRequestGetSummaryWithWeekTime(Date weekTime, bool isClass, int64_t childId,
                                                                ListCompletion<WeekSummary> completion)
{
    runTwinWithError(
        HandBack::Post,
        [weekTime, isClass, childId](CMErrorPtr* error) {
            return CloudManager::sharedInstance().requestGetSummaryWithWeekTime(weekTime, isClass, childId, error);
        },
        std::move(completion));
}

// Here minWeekTime is already a number and is sent as it stands, without the conversion
// weekTimeText does for a Date. The caller has to pass it in the form the service expects. Status
// check and decoding are left to listRequest.
OptionalRecordList<WeekSummary> CloudManagerClassGroup::requestGetSummaryListWithChildId(int64_t minWeekTime, int64_t childId,
                                                                                         CMErrorPtr* error)
{
    std::string url = ServiceAddress(self().uriWeekSummary())
            .path("/child")
            .id(childId)
            .path("/list")
            .query("minWeekTime", minWeekTime)
            .withSessionKey();
    return listRequest<WeekSummary>("GET", url, error, CMErrorText::Empty);
}

void CloudManagerClassGroup::asyncRequestGetSummaryListWithChildId(int64_t minWeekTime, int64_t childId,
                                                                   ListCompletion<WeekSummary> completion)
{
    // Handed back with Wait, like the two other twins whose requests use uriWeekSummary; the
    // remaining twins of this class here use Post. Keep that difference in mind when copying one
    // of them.
    runTwinWithError(
        HandBack::Wait,
        [minWeekTime, childId](CMErrorPtr* error) {
            return CloudManager::sharedInstance().requestGetSummaryListWithChildId(minWeekTime, childId, error);
        },
        std::move(completion));
}

// Lists the summary status of the children for one week. There is no class parameter: the address
// takes the current class's id at the moment it is built.
OptionalRecordList<ChildWeekSummary> CloudManagerClassGroup::requestGetChildSummaryStatusByClassId(Date weekTime, CMErrorPtr* error)
{
    std::string url = ServiceAddress(self().uriWeekSummary())
            .id(self().getCurrentClassId())
            .path("/list")
            .query("weekTime", weekTimeText(weekTime))
            .withSessionKey();
    return listRequest<ChildWeekSummary>("GET", url, error, CMErrorText::Empty);
}

void CloudManagerClassGroup::asyncRequestGetChildSummaryStatusByClassId(Date weekTime, ListCompletion<ChildWeekSummary> completion)
{
    // Only weekTime is captured. The class id is read inside the request, so the answer belongs to
    // the class that is current when the block runs, not necessarily when this method was called.
    runTwinWithError(
        HandBack::Wait,
        [weekTime](CMErrorPtr* error) {
            return CloudManager::sharedInstance().requestGetChildSummaryStatusByClassId(weekTime, error);
        },
        std::move(completion));
}

// One child's summary for one week. The child's id alone selects it, so unlike the status list
// above the result does not depend on the current class.
std::shared_ptr<WeekSummary> CloudManagerClassGroup::requestGetChildSummaryDetailByChildId(Date weekTime, int64_t childId,
                                                                                          CMErrorPtr* error)
{
    std::string url = ServiceAddress(self().uriWeekSummary())
            .path("/child")
            .id(childId)
            .path("/detail")
            .query("weekTime", weekTimeText(weekTime))
            .withSessionKey();
    return recordRequest<WeekSummary>("GET", url, error, CMErrorText::Empty);
}

void CloudManagerClassGroup::asyncRequestGetChildSummaryDetailByChildId(Date weekTime, int64_t childId,
                                                                        SummaryDetailCompletion completion)
{
    runTwinWithError(
        HandBack::Wait,
        [weekTime, childId](CMErrorPtr* error) {
            return CloudManager::sharedInstance().requestGetChildSummaryDetailByChildId(weekTime, childId, error);
        },
        std::move(completion));
}

// --- Course tables ------------------------------------------------------------

bool CloudManagerClassGroup::saveClassCourseReq(const ClassCourseRequest& request, CMErrorPtr* error)
{
    // The whole request object becomes the JSON body through keyValues, so a field added to the
    // record also has to be known to that mapping before it is sent.
    auto reply = courseReply("POST", ServiceAddress(courseBase())
            .path("/save")
            .withSessionKey(), error, keyValues(request));
    // The order matters: the reply is dereferenced only after the check that there is one. False
    // therefore covers both a failed status and a successful reply that flagFromOkReply does not
    // accept.
    return reply && flagFromOkReply(*reply);
}

std::shared_ptr<ClassCourseDetail> CloudManagerClassGroup::copyClassCourseWithClassId(int64_t classId, CMErrorPtr* error)
{
    auto reply = courseReply(
        "GET", ServiceAddress(courseBase()).path("/copy").id(classId).path("/lastweeek").withSessionKey(), error);
    // Null has two causes that the caller cannot tell apart, since the error stays null in both:
    // the status was outside 200-299, or the reply gave no record.
    return reply ? recordFromReply<ClassCourseDetail>(*reply) : nullptr;
}

std::shared_ptr<ClassCourseDetail> CloudManagerClassGroup::requestGetClassCourseWithClassId(int64_t classId, Date weekTime,
                                                                                           CMErrorPtr* error)
{
    // The class comes from the parameter, not from getCurrentClassId, so a table can be read for a
    // class other than the current one. The week travels as milliseconds in the query.
    auto reply = courseReply("GET",
        ServiceAddress(courseBase())
                .id(classId)
                .path("/detail")
                .query("weekTime", weekTimeText(weekTime))
                .withSessionKey(),
        error);
    return reply ? recordFromReply<ClassCourseDetail>(*reply) : nullptr;
}

OptionalRecordList<ClassCourseContent> CloudManagerClassGroup::getClassCourseContentsWithClassId(int64_t classId, CMErrorPtr* error)
{
    auto reply = courseReply(
        "GET", ServiceAddress(courseBase()).id(classId).path("/contents").withSessionKey(), error);
    // A failed status becomes nullopt, never an empty list, so a caller can keep what it shows
    // instead of clearing it.
    return reply ? recordsFromReply<ClassCourseContent>(*reply) : std::nullopt;
}

std::shared_ptr<ClassCourseContent> CloudManagerClassGroup::createClassCourseContentWithClassId(int64_t classId,
                                                                                               std::string_view content,
                                                                                               CMErrorPtr* error)
{
    // nlohmann turns a list of pairs that each start with a string into an object, so class 7 with
    // "Music" is sent as {"classId":7,"content":"Music"}. The text is copied into the body, so the
    // caller's view need only stay valid during this call.
    nlohmann::json body { { "classId", classId }, { "content", std::string(content) } };
    auto reply = courseReply("PUT", ServiceAddress(courseBase()).path("/content/create").withSessionKey(), error, body);
    return reply ? recordFromReply<ClassCourseContent>(*reply) : nullptr;
}

bool CloudManagerClassGroup::deleteClassCourseContentWithContentId(int64_t contentId, CMErrorPtr* error)
{
    // The id sits between two fixed parts, giving "/content", the id and "/delete" after the
    // course base. No body is passed, so courseReply falls back to its JSON null.
    auto reply = courseReply(
        "DELETE", ServiceAddress(courseBase()).path("/content").id(contentId).path("/delete").withSessionKey(),
        error);
    return reply && flagFromOkReply(*reply);
}

// Unlike the other course requests this one asks the class-moment address, for the current class,
// and yields the moment that carries the course instead of a ClassCourseDetail. It has no error
// parameter, so a failure shows only as null.
std::shared_ptr<ClassMomentProfile> CloudManagerClassGroup::requestGetClassCourseWithWeekTime(Date weekTime)
{
    std::string url = ServiceAddress(self().uriClassMoment())
            .id(self().getCurrentClassId())
            .path("/course")
            .query("weekTime", weekTimeText(weekTime))
            .withSessionKey();
    return recordRequest<ClassMomentProfile>("GET", url);
}

void CloudManagerClassGroup::asyncSaveClassCourseReq(ClassCourseRequest request, FlagCompletion completion)
{
    // The request is moved into the block, which then owns it: the synchronous method takes only a
    // reference, and the caller's object may be gone by the time the block runs.
    runCourseRequest([request = std::move(request)](CMErrorPtr* error) { return CloudManager::sharedInstance().saveClassCourseReq(request, error); },
                     std::move(completion));
}

void CloudManagerClassGroup::asyncCopyClassCourseWithClassId(int64_t classId, CourseDetailCompletion completion)
{
    runCourseRequest([classId](CMErrorPtr* error) { return CloudManager::sharedInstance().copyClassCourseWithClassId(classId, error); },
                     std::move(completion));
}

void CloudManagerClassGroup::asyncRequestGetClassCourseWithClassId(int64_t classId, Date weekTime, CourseDetailCompletion completion)
{
    runCourseRequest(
        [classId, weekTime](CMErrorPtr* error) {
            return CloudManager::sharedInstance().requestGetClassCourseWithClassId(classId, weekTime, error);
        },
        std::move(completion));
}

void CloudManagerClassGroup::asyncGetClassCourseContentsWithClassId(int64_t classId, ListCompletion<ClassCourseContent> completion)
{
    runCourseRequest(
        [classId](CMErrorPtr* error) { return CloudManager::sharedInstance().getClassCourseContentsWithClassId(classId, error); },
        std::move(completion));
}

void CloudManagerClassGroup::asyncCreateClassCourseContentWithClassId(int64_t classId, std::string content,
                                                                      CourseContentCompletion completion)
{
    // The block has to own the text as a std::string, because the synchronous method takes a
    // string_view and a view of the caller's text could outlive it.
    runCourseRequest(
        [classId, content = std::move(content)](CMErrorPtr* error) {
            return CloudManager::sharedInstance().createClassCourseContentWithClassId(classId, content, error);
        },
        std::move(completion));
}

void CloudManagerClassGroup::asyncDeleteClassCourseContentWithContentId(int64_t contentId, FlagCompletion completion)
{
    runCourseRequest(
        [contentId](CMErrorPtr* error) {
            return CloudManager::sharedInstance().deleteClassCourseContentWithContentId(contentId, error);
        },
        std::move(completion));
}

void CloudManagerClassGroup::asyncRequestGetClassCourseWithWeekTime(Date weekTime, CourseMomentCompletion completion)
{
    // Goes to runAsync directly because the synchronous method has no error to pass on, so the
    // completion receives the moment alone.
    CloudManager::runAsync(
        HandBack::Post, [weekTime] { return CloudManager::sharedInstance().requestGetClassCourseWithWeekTime(weekTime); },
        std::move(completion));
}

}
