#pragma once

// Parent-child tasks of a class's week: creating and changing a task with
// its captioned pictures, the closing notice, a parent's comment with up to
// three pictures, the class's "continue to use" setting and the share text.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// None of these requests hands an error to the caller (*error, when given,
// is set to null): a failure shows as "", false or null, and the error
// mapping has already told the user. Synchronous methods block their
// thread; never call them on the main queue.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/cloud_manager_moments.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class CloudManager;
struct ClassMomentProfile;
struct ClassMomentReply;
struct SubmitPublicPublishModel;
struct WeekTaskRequest;

class CloudManagerWeekTask : public ServiceCompletions {
public:
    using CommentCompletion = std::function<void(std::shared_ptr<ClassMomentReply>, CMErrorPtr)>;
    using ShareCompletion = std::function<void(std::optional<std::string>)>;

    CloudManagerWeekTask(const CloudManagerWeekTask&) = delete;
    CloudManagerWeekTask& operator=(const CloudManagerWeekTask&) = delete;

    // Creates the task in its classId's class. Runs on the calling thread
    // and calls the completion before returning with the new task's id
    // (all digits), or "" on failure.
    void asyncCreateWeekTaskWithClassMomentProfile(const ClassMomentProfile& task, TextCallback completion);
    // Changes a task's title, text and removed pictures. On the calling
    // thread like the creation: the id the service answered, or "".
    void asyncEditWeekTaskPictureWithClassMomentId(int64_t taskId, const WeekTaskRequest& weekTaskRequest,
                                                   TextCallback completion);

    // Creates submission.momentProfile, then sends each picture item
    // (caption, picture scaled to 1920, position). Runs on the global queue
    // and reports there: (true, i, id) before each attempt of item i,
    // (true, n, id) at the end; (false, 0, "") when the task was not created
    // and (false, 0, id) when an item was refused kPictureUploadAttempts
    // times. The caller closes the transfer
    // (asyncCreateWeekTaskSuccessNoticeWithMomentId) after success.
    void asyncCreateWeekTaskPictureWithSubPubPubilshModel(SubmitPublicPublishModel submission,
                                                          UploadIdProgress completion);
    // Changes the task (submission.weekTaskReq), sends the items (new ones
    // with their picture, kept ones by their picId with caption and position
    // only) and closes the transfer itself. Reports as the creation.
    void asyncEditWeekTaskPictureWithSubPubPubilshModel(SubmitPublicPublishModel submission, ClassMomentProfile task,
                                                        UploadIdProgress completion);

    // Closes a task's picture transfer; true when the service answered "ok".
    [[nodiscard]] bool createWeekTaskSuccessNoticeWithMomentId(const std::string& momentId, CMErrorPtr* error);
    // Posted to the main queue.
    void asyncCreateWeekTaskSuccessNoticeWithMomentId(std::string momentId, FlagCompletion completion);

    // A comment on a task: the text and the first three pictures (scaled to
    // 1920) in one request; the stored comment, or null.
    std::shared_ptr<ClassMomentReply> weekTaskCommentWithClassMomentId(int64_t taskId, const std::string& momentReplyContent,
                                                                       const std::vector<platform::UIImagePtr>& commentImageArray,
                                                                       CMErrorPtr* error);
    void asyncWeekTaskCommentWithClassMomentId(int64_t taskId, std::string momentReplyContent,
                                               std::vector<platform::UIImagePtr> commentImageArray,
                                               CommentCompletion completion);

    // The class keeps its week's tasks: true when the service answered "ok".
    [[nodiscard]] bool weekTaskSettingContinueToUseWithClassId(int64_t classId, CMErrorPtr* error);
    void asyncWeekTaskSettingContinueToUseWithClassId(int64_t classId, FlagCompletion completion);
    // Whether the class keeps them: true only for the answer "TRUE".
    [[nodiscard]] bool weekTaskGetSettingContinueToUseWIthClassId(int64_t classId, CMErrorPtr* error);
    void asyncWeekTaskGetSettingContinueToUseWIthClassId(int64_t classId, FlagCompletion completion);

    // The share text of a task; nullopt on failure or without text.
    std::optional<std::string> sharedWeekTaskWithClassMomentId(int64_t taskId);
    void asyncSharedWeekTaskWithClassMomentId(int64_t taskId, ShareCompletion completion);

protected:
    CloudManagerWeekTask() = default;
    ~CloudManagerWeekTask() = default;

private:
    CloudManager& self();
};

}
