// Class moments: lists, detail, likes and comments, deletion, the share key
// and the moment event.
#include "service/cloud_manager_moments.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/moment_support.h"
#include "service/request_pattern.h"

#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/simple_class_model.h"

#include "platform/foundation/url.h"

#include <array>
#include <utility>

namespace sprout {

using namespace moments;

namespace {

// The keyword points at a string literal, which lives as long as the program, so the table can be
// constexpr and nothing has to free it.
struct KindEntry {
    int64_t kind;
    const char* keyword;
};

// The list request further down picks its keyword in its own switch and does not read this table,
// so a new kind has to be considered in both places.
constexpr std::array kKindKeywords {
    KindEntry { kClassMomentAlbum, "CLASS_ALBUM" },
    KindEntry { kClassMomentNotice, "CLASS_NOTICE" },
    KindEntry { kClassMomentSchoolFood, "SCHOOL_FOOD" },
    KindEntry { kClassMomentSchoolNotice, "SCHOOL_NOTICE" },
    KindEntry { kClassMomentCourse, "CLASS_COURSE" },
};
}

// Walks the table and returns a copy of the first match: 3 gives "SCHOOL_FOOD", while 0 or 6
// matches no entry and falls through to nullopt.
std::optional<std::string> classMomentKeyword(int64_t kind)
{
    for (const KindEntry& entry : kKindKeywords) {
        if (entry.kind == kind)
            return std::string(entry.keyword);
    }
    return std::nullopt;
}

// The cast is unchecked. It holds because the protected constructor keeps this class from being
// created on its own and CloudManager inherits it; the cast also needs the full CloudManager
// definition, hence its include here.
CloudManager& CloudManagerClassMoments::self()
{
    return static_cast<CloudManager&>(*this);
}

OptionalRecordList<ClassMomentProfile>
CloudManagerClassMoments::requestClassMomentProfileWithClassMomentType(int64_t kind, int64_t minUpdateTime,
                                                                         CMErrorPtr* error)
{
    // The current class is read when the request runs, not when the twin is called, so a class
    // switch in between changes which class is asked for. Without a current class both ids are 0
    // and the request is still sent.
    auto currentClass = SimpleClassModel::getCurrentSimpleClass();
    int64_t schoolId = currentClass ? currentClass->schoolId : 0;
    int64_t classId = currentClass ? currentClass->classId : 0;
    // Notices (class and school) come from the notice base, the rest from
    // the moment base; school-wide kinds are asked for under class 0. The
    // list never asks for "SCHOOL_NOTICE" or "CLASS_COURSE".
    std::string keyword = "CLASS_NOTICE";
    std::string base = self().uriClassMoment();
    // Starts from the class notice keyword and the moment base, and each case changes just what
    // differs. Kind 4 keeps "CLASS_NOTICE" but moves to the notice base with class 0, so class 0
    // is what marks a school notice; kind 3 stays on the moment base with "SCHOOL_FOOD" and class
    // 0.
    switch (kind) {
    case kClassMomentAlbum:
        keyword = "CLASS_ALBUM";
        break;
    case kClassMomentNotice:
        base = self().uriClassMoment_New();
        break;
    case kClassMomentSchoolFood:
        keyword = "SCHOOL_FOOD";
        classId = 0;
        break;
    case kClassMomentSchoolNotice:
        base = self().uriClassMoment_New();
        classId = 0;
        break;
    default:
        break;
    }
    return listRequest<ClassMomentProfile>("GET",
        ServiceAddress(base)
                .id(schoolId)
                .id(classId)
                .path("/list")
                .query("type", keyword)
                .query("minUpdateTime", minUpdateTime)
                .withSessionKey(),
        error);
}

void CloudManagerClassMoments::asyncRequestClassMomentProfileWithClassMomentType(int64_t kind, int64_t minUpdateTime,
                                                                                 ListCompletion<ClassMomentProfile> completion)
{
    // The arguments are captured by value because the work runs after this call has returned. The
    // manager is captured as a bare pointer and has to outlive the queued work, which is why
    // callers go through the shared instance.
    runTwinWithError(HandBack::Post, [this, kind, minUpdateTime](CMErrorPtr* error) {
        return requestClassMomentProfileWithClassMomentType(kind, minUpdateTime, error);
    },
                     std::move(completion));
}

OptionalRecordList<ClassMomentProfile> CloudManagerClassMoments::requestClassNoticeWithClassId(int64_t classId,
                                                                                               int64_t minUpdateTime,
                                                                                               CMErrorPtr* error)
{
    // The school part is a fixed 0 and the class comes from the caller, so this works for a class
    // other than the current one. For class 12 the path after the base is 0, then 12, then the
    // list.
    return listRequest<ClassMomentProfile>("GET",
        ServiceAddress(self().uriClassMoment_New())
                .path("/0")
                .id(classId)
                .path("/list")
                .fixedQuery("type=CLASS_NOTICE")
                .query("minUpdateTime", minUpdateTime)
                .withSessionKey(),
        error);
}

void CloudManagerClassMoments::asyncRequestClassNoticeWithClassId(int64_t classId, int64_t minUpdateTime,
                                                                  ListCompletion<ClassMomentProfile> completion)
{
    runTwinWithError(HandBack::Post, [this, classId, minUpdateTime](CMErrorPtr* error) {
        return requestClassNoticeWithClassId(classId, minUpdateTime, error);
    },
                     std::move(completion));
}

std::shared_ptr<ClassMomentProfile> CloudManagerClassMoments::requestClassMomentDetailWithMomentId(int64_t momentId, CMErrorPtr* error)
{
    return recordRequest<ClassMomentProfile>("GET",
        ServiceAddress(self().uriClassMoment()).id(momentId).path("/detail").withSessionKey(), error);
}

void CloudManagerClassMoments::asyncRequestClassMomentDetailWithMomentId(int64_t momentId, ListCompletion<ClassMomentProfile> completion)
{
    // The lambda names its return type because its two returns, nullopt and a list, would
    // otherwise deduce different types and not compile.
    runTwinWithError(
        HandBack::Post,
        [this, momentId](CMErrorPtr* error) -> OptionalRecordList<ClassMomentProfile> {
            // A missing moment becomes nullopt rather than a list holding a null pointer, so a
            // receiver that gets a list can use its single element.
            auto moment = requestClassMomentDetailWithMomentId(momentId, error);
            if (!moment)
                return std::nullopt;
            return RecordList<ClassMomentProfile> { std::move(moment) };
        },
        std::move(completion));
}

std::shared_ptr<ClassMomentReply> CloudManagerClassMoments::replyClassMomentWithMomentId(int64_t momentId,
                                                                                         const ClassMomentReply& andParam)
{
    // Set to 0 so that the check below does not read an indeterminate value if the call ends
    // without writing a status.
    int32_t status = 0;
    // The path names the current class first and the moment after "/reply", so the class has to be
    // the right one when the request runs. The fields of the reply record travel as key-value
    // pairs.
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriClassMoment())
            .id(self().getCurrentClassId())
            .path("/reply")
            .id(momentId)
            .withSessionKey()
            .str(),
                                         {}, keyValues(andParam), &status);
    // The body is turned into a record after the status check, so an error body is not mistaken
    // for a stored reply.
    if (!isSuccessStatus(status))
        return nullptr;
    return recordFromReply<ClassMomentReply>(reply);
}

// Uses runAsync directly because the synchronous method has no error to hand over; the completion
// gets just the record or null. The record is taken by value and moved into the task, so the
// caller may drop its own at once.
void CloudManagerClassMoments::asyncReplyClassMomentWithMomentId(int64_t momentId, ClassMomentReply andParam,
                                                                 ReplyCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Post,
        [this, momentId, andParam = std::move(andParam)] { return replyClassMomentWithMomentId(momentId, andParam); },
        std::move(completion));
}

// The comment's own id is enough here; neither the class nor the moment is part of the address.
bool CloudManagerClassMoments::deleteClassMomentReplyWithReplyId(int64_t replyId, CMErrorPtr* error)
{
    return okRequest("DELETE", ServiceAddress(self().uriClassMoment())
            .path("/delete/reply")
            .id(replyId)
            .withSessionKey(), error);
}

void CloudManagerClassMoments::asyncDeleteClassMomentReplyWithReplyId(int64_t replyId, FlagCompletion completion)
{
    runTwinWithError(HandBack::Post,
        [this, replyId](CMErrorPtr* error) { return deleteClassMomentReplyWithReplyId(replyId, error); },
        std::move(completion));
}

// Addresses the moment under the current class, read when the request runs, unlike the overload
// with a reason, which sends the moment id alone.
bool CloudManagerClassMoments::deleteClassMomentWithMomentId(int64_t momentId, CMErrorPtr* error)
{
    return okRequest("DELETE", ServiceAddress(self().uriClassMoment())
            .id(self().getCurrentClassId())
            .path("/delete")
            .id(momentId)
            .withSessionKey(), error);
}

void CloudManagerClassMoments::asyncDeleteClassMomentWithMomentId(int64_t momentId, FlagCompletion completion)
{
    // Two arguments with an error pointer second select the overload without a reason; a string in
    // that place would select the other one.
    runTwinWithError(HandBack::Post,
        [this, momentId](CMErrorPtr* error) { return deleteClassMomentWithMomentId(momentId, error); },
        std::move(completion));
}

bool CloudManagerClassMoments::deleteClassMomentWithMomentId(int64_t momentId, const std::optional<std::string>& reason,
                                                             CMErrorPtr* error)
{
    // The nested braces build an object, not an array. The key is present in either case: "spam"
    // gives {"reason":"spam"} and nullopt gives {"reason":""}.
    nlohmann::json body { { "reason", reason.value_or(std::string()) } };
    return okRequest("POST", ServiceAddress(self().uriClassMoment())
            .path("/delete")
            .id(momentId)
            .withSessionKey(), error,
        CMErrorText::MoreInfo, body);
}

void CloudManagerClassMoments::asyncDeleteClassMomentWithMomentId(int64_t momentId, std::optional<std::string> reason,
                                                                  FlagCompletion completion)
{
    // Passing all three arguments inside the task selects the overload with a reason, even when
    // the reason is nullopt.
    runTwinWithError(
        HandBack::Post,
        [this, momentId, reason = std::move(reason)](CMErrorPtr* error) {
            return deleteClassMomentWithMomentId(momentId, reason, error);
        },
        std::move(completion));
}

// Built on the general service base rather than the moment base. It has no twin and takes no error
// pointer, so the caller must bring its own background thread and learns of a failure just through
// nullopt.
std::optional<std::string> CloudManagerClassMoments::requestShareClassMoment(int64_t momentId)
{
    return textRequest("PUT", ServiceAddress(self().uriBase())
            .path("/share/class_moment")
            .id(momentId)
            .withSessionKey());
}

bool CloudManagerClassMoments::updateNotificationForClassMoment(const std::string& momentId, const std::string& action)
{
    // The id arrives as text and becomes part of the path, so it is checked before an address is
    // built: "123" passes, "12a" returns false.
    if (!isDecimalId(momentId))
        return false;
    // Success is judged by the status here, while the deletions wait for an "ok" answer. The
    // action is passed on unchecked, and the class in the path is the current one.
    return flagRequest("PUT",
        ServiceAddress(self().uriClassMoment())
                .id(self().getCurrentClassId())
                .path("/event")
                .segment(momentId)
                .query("action", action)
                .withSessionKey());
}

}
