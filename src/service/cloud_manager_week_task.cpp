// Parent-child tasks: creation and change with pictures, the closing notice,
// comments, the class's setting and the share text.
#include "service/cloud_manager_week_task.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/moment_support.h"
#include "service/request_pattern.h"

#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/publish_records.h"

#include "platform/foundation/dispatch.h"

#include <array>
#include <utility>

namespace sprout {

using namespace moments;

namespace {

// Tasks and their comments keep pictures at up to 1920 on the longer side.
constexpr int32_t kTaskPictureSide = 1920;
// The part names in the order the pictures are given out. The array's size is also the limit on
// pictures per comment, so a longer list here would raise that limit.
constexpr std::array<const char*, 3> kCommentPictureParts { "firstPicture", "secondPicture", "thirdPicture" };

// Accepts null, which lets the edit sequence send its closing notice without an error slot.
// Calling it first in a method makes sure that an error left over from an earlier call does not
// survive an early return.
void clearError(CMErrorPtr* error)
{
    if (error)
        *error = nullptr;
}

// The id text of a create or change reply; "" unless the status was
// 200-299 and the text is an id.
std::string idTextFromReply(int32_t status, const HttpResult& reply)
{
    if (!isSuccessStatus(status))
        return {};
    // The whole reply text has to be the id; it is not looked up in a JSON field. A bad status and
    // an unreadable id both give "", so callers have one value to test for.
    return idFromReply(reply.responseString()).value_or(std::string());
}

}

CloudManager& CloudManagerWeekTask::self()
{
    // The cast relies on this object being part of a CloudManager. The protected constructor
    // helps, since a CloudManagerWeekTask cannot be created on its own.
    return static_cast<CloudManager&>(*this);
}

void CloudManagerWeekTask::asyncCreateWeekTaskWithClassMomentProfile(const ClassMomentProfile& task, TextCallback completion)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriCreateWeekTask())
            .id(task.classId)
            .path("/weektask/create")
            .withSessionKey()
            .str(),
                                         {}, keyValues(task), &status);
    std::string taskId = idTextFromReply(status, reply);
    // The completion has to run before the return: the picture sequence below passes a lambda that
    // writes to a local variable and reads that variable straight afterwards.
    if (completion)
        completion(taskId);
}

void CloudManagerWeekTask::asyncEditWeekTaskPictureWithClassMomentId(int64_t taskId, const WeekTaskRequest& weekTaskRequest,
                                                                     TextCallback completion)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriCreateWeekTask())
            .id(taskId)
            .path("/weektask/edit")
            .withSessionKey()
            .str(),
                                          {}, keyValues(weekTaskRequest), &status);
    // The id the service answered is passed on, not the one given, so "" marks a failed change
    // even though taskId was known all along.
    std::string answeredId = idTextFromReply(status, reply);
    if (completion)
        completion(answeredId);
}

void CloudManagerWeekTask::asyncCreateWeekTaskPictureWithSubPubPubilshModel(SubmitPublicPublishModel submission,
                                                                            UploadIdProgress completion)
{
    platform::dispatchAsyncGlobal([this, submission = std::move(submission), completion = std::move(completion)] {
        // Stays "" when there is no momentProfile or the creation failed, and the sequence then
        // reports (false, 0, ""). Capturing it by reference works only because the creation is
        // finished when its call returns.
        std::string taskId;
        if (submission.momentProfile)
            asyncCreateWeekTaskWithClassMomentProfile(*submission.momentProfile,
                                                      [&taskId](const std::string& text) { taskId = text; });
        // A new task has no pictures on the server yet, so one address serves all items and is
        // built once. The id is text here, hence segment instead of id. The item lambda refers to
        // this local, so the sequence has to be done with it before the block ends.
        const std::string url = ServiceAddress(self().uriCreateWeekTask())
                .segment(taskId)
                .path("/picture/create")
                .withSessionKey();
        // The caller closes a new task's transfer itself.
        finishComposerSequence(
            taskId, submission.pubModelArray, kTaskPictureSide,
            [&url](const PublicPublishModel&) { return ComposerItemTarget { url, true, true }; }, nullptr, completion);
    });
}

void CloudManagerWeekTask::asyncEditWeekTaskPictureWithSubPubPubilshModel(SubmitPublicPublishModel submission,
                                                                          ClassMomentProfile task,
                                                                          UploadIdProgress completion)
{
    platform::dispatchAsyncGlobal([this, submission = std::move(submission), task = std::move(task),
                                   completion = std::move(completion)] {
        std::string taskId;
        // The text change goes first, as its answered id decides whether the pictures follow.
        // Without a weekTaskReq a default-constructed request is sent, so the step still yields an
        // id for the items.
        asyncEditWeekTaskPictureWithClassMomentId(task.classMomentId,
                                                  submission.weekTaskReq ? *submission.weekTaskReq : WeekTaskRequest {},
                                                  [&taskId](const std::string& text) { taskId = text; });
        const std::string base = self().uriCreateWeekTask();
        finishComposerSequence(
            taskId, submission.pubModelArray, kTaskPictureSide,
            [&](const PublicPublishModel& item) {
                // A picture already on the server is changed under its own id.
                if (item.picId >= 1)
                    return ComposerItemTarget { ServiceAddress(base)
                            .id(item.picId)
                            .path("/picture/edit")
                            .withSessionKey(),
                                                true, !item.isNotSubmitImg };
                // An item with picId 0 is new and is created under the task, whereas picId 42 is
                // changed at the address of picture 42. In both cases isNotSubmitImg keeps the
                // picture itself from being sent.
                return ComposerItemTarget { ServiceAddress(base)
                        .segment(taskId)
                        .path("/picture/create")
                        .withSessionKey(), true,
                                            !item.isNotSubmitImg };
            },
            // The closing notice only tells the server the pictures are
            // complete; the change has succeeded either way.
            [&] { (void)createWeekTaskSuccessNoticeWithMomentId(taskId, nullptr); }, completion);
    });
}

bool CloudManagerWeekTask::createWeekTaskSuccessNoticeWithMomentId(const std::string& momentId, CMErrorPtr* error)
{
    clearError(error);
    // Ids arrive here as text, possibly the "" of a failed creation. Such a value is turned away
    // before a request is built, so no address with a missing or malformed id is sent.
    if (!isDecimalId(momentId))
        return false;
    return okRequest("POST", ServiceAddress(self().uriCreateWeekTaskSuccessNotice())
            .segment(momentId)
            .withSessionKey());
}

void CloudManagerWeekTask::asyncCreateWeekTaskSuccessNoticeWithMomentId(std::string momentId, FlagCompletion completion)
{
    // withError adapts a method that wants an error slot to runAsync, and the completion then gets
    // flag and error. The block holds this, so the object has to live until the work has run; the
    // id is moved in, so the caller's string need not.
    CloudManager::runAsync(HandBack::Post, withError([this, momentId = std::move(momentId)](CMErrorPtr* error) {
                               return createWeekTaskSuccessNoticeWithMomentId(momentId, error);
                           }),
                           std::move(completion));
}

std::shared_ptr<ClassMomentReply> CloudManagerWeekTask::weekTaskCommentWithClassMomentId(
    int64_t taskId, const std::string& momentReplyContent, const std::vector<platform::UIImagePtr>& commentImageArray,
    CMErrorPtr* error)
{
    clearError(error);
    MultipartParts parts { { "content", momentReplyContent } };
    // Counts the pictures that were encoded, not those looked at. With five pictures of which the
    // second cannot be encoded, the first, third and fourth go out under the three names, and the
    // loop stops before encoding the fifth.
    size_t named = 0;
    for (const platform::UIImagePtr& image : commentImageArray) {
        if (named == kCommentPictureParts.size())
            break;
        // A picture that cannot be encoded is left out and the next one
        // takes its part name.
        if (std::optional<std::string> picture = encodedPicture(image, kTaskPictureSide))
            parts.emplace_back(kCommentPictureParts[named++], std::move(*picture));
    }
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPutMultipart(
        ServiceAddress(self().uriWeekTaskComment()).id(taskId).withSessionKey().str(), {}, parts, &status);
    if (!isSuccessStatus(status))
        return nullptr;
    // A successful status can still end in null, when the reply does not hold a readable comment.
    return recordFromReply<ClassMomentReply>(reply);
}

void CloudManagerWeekTask::asyncWeekTaskCommentWithClassMomentId(int64_t taskId, std::string momentReplyContent,
                                                                 std::vector<platform::UIImagePtr> commentImageArray,
                                                                 CommentCompletion completion)
{
    // Text and pictures are moved into the block because the method takes them by reference.
    // Scaling and encoding happen inside it, which keeps that work off the calling thread.
    CloudManager::runAsync(HandBack::Post,
                           withError([this, taskId, content = std::move(momentReplyContent),
                                      images = std::move(commentImageArray)](CMErrorPtr* error) {
                               return weekTaskCommentWithClassMomentId(taskId, content, images, error);
                           }),
                           std::move(completion));
}

bool CloudManagerWeekTask::weekTaskSettingContinueToUseWithClassId(int64_t classId, CMErrorPtr* error)
{
    clearError(error);
    // Only switches the setting on: the request carries no value, and no method here switches it
    // off.
    return okRequest("POST",
        ServiceAddress(self().uriCreateWeekTask()).id(classId).path("/course/settings/save").withSessionKey());
}

void CloudManagerWeekTask::asyncWeekTaskSettingContinueToUseWithClassId(int64_t classId, FlagCompletion completion)
{
    CloudManager::runAsync(HandBack::Post, withError([this, classId](CMErrorPtr* error) {
                               return weekTaskSettingContinueToUseWithClassId(classId, error);
                           }),
                           std::move(completion));
}

bool CloudManagerWeekTask::weekTaskGetSettingContinueToUseWIthClassId(int64_t classId, CMErrorPtr* error)
{
    clearError(error);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(
        ServiceAddress(self().uriCreateWeekTask())
                .id(classId)
                .path("/course/settings")
                .withSessionKey()
                .str(), {}, nullptr, &status);
    // The comparison is exact, so "true" or a reply without text counts as not set. False also
    // covers a failed request, so it does not prove that the setting is off.
    return isSuccessStatus(status) && reply.responseString() == "TRUE";
}

void CloudManagerWeekTask::asyncWeekTaskGetSettingContinueToUseWIthClassId(int64_t classId, FlagCompletion completion)
{
    CloudManager::runAsync(HandBack::Post, withError([this, classId](CMErrorPtr* error) {
                               return weekTaskGetSettingContinueToUseWIthClassId(classId, error);
                           }),
                           std::move(completion));
}

std::optional<std::string> CloudManagerWeekTask::sharedWeekTaskWithClassMomentId(int64_t taskId)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriSharedWeekTask()).id(taskId).withSessionKey().str(),
                                         {}, nullptr, &status);
    if (!isSuccessStatus(status))
        return std::nullopt;
    // The reply text is returned as received, without parsing or trimming.
    return reply.responseString();
}

void CloudManagerWeekTask::asyncSharedWeekTaskWithClassMomentId(int64_t taskId, ShareCompletion completion)
{
    // No withError here, as the synchronous method has no error slot; the completion takes only
    // the optional text.
    CloudManager::runAsync(HandBack::Post, [this, taskId] { return sharedWeekTaskWithClassMomentId(taskId); },
                           std::move(completion));
}

}
