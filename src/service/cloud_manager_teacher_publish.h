#pragma once

// Publishing class moments with pictures: class and school notices with
// captioned pictures, albums, recipes and course tables; changing albums and
// notices; and a teacher's fast photos (growth records with one photo each).
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// A post with pictures is never sent in one request: the post is created or
// changed first, then each picture goes in a request of its own addressed
// by the post's id, tried at most kPictureUploadAttempts times. Progress and
// outcome (UploadProgress) are reported on the operation's background
// thread; callers move to the main queue themselves. Every operation ends
// with exactly one (true, n) or (false, 0). An empty callback is not called.

#include "service/cloud_manager_delegate.h"
#include "service/cloud_manager_moments.h"
#include "service/cm_error.h"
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
struct ChildRecord;
struct ClassMomentProfile;
struct ClassNoticeRequest;
struct SubmitPublicPublishModel;

class CloudManagerTeacherPublish : public ServiceCompletions {
public:

    CloudManagerTeacherPublish(const CloudManagerTeacherPublish&) = delete;
    CloudManagerTeacherPublish& operator=(const CloudManagerTeacherPublish&) = delete;

    // Creates a moment of that kind (the kind's keyword written into its
    // type; none for a number outside 1-5) in the current class. Notices
    // (kinds 2 and 4) are created to be closed after their pictures. The new
    // moment's id (all digits), or nullopt. Blocks.
    std::optional<std::string> getClassMomentIdWithClassMomentProfile(const ClassMomentProfile& profile,
                                                                      int64_t classMomentType);
    // Creates the moment and sends its pictures, scaled to 1280: a notice's
    // with their captions (imgDesc[i]; a missing caption is ""), others as
    // bare pictures; recipes and course tables send none and report
    // (true, 0). Notices are then closed, and the moment event "create" is
    // sent. Runs on the global queue.
    void asyncPutClassMomentWithPhotos(std::vector<platform::UIImagePtr> photos, std::vector<std::string> imgDesc,
                                       ClassMomentProfile profile, int64_t classMomentType, UploadProgress completion);
    // Changes a moment (its classMomentId) and deletes the pictures named in
    // delPictureIds (ids joined with ","; "" for none). True for 200-299.
    // Blocks.
    [[nodiscard]] bool editClassMomentProfile(const ClassMomentProfile& profile, const std::string& delPictureIds);
    // Changes the moment, then adds the new pictures scaled to 1280; an
    // album ("CLASS_ALBUM") then gets the moment event "edit".
    void asyncEditClassMomentWithPhotos(std::vector<platform::UIImagePtr> photos, std::string delPictureIds,
                                        ClassMomentProfile profile, UploadProgress completion);

    // Changes a notice's title, text and removed pictures. Runs on the
    // calling thread and calls the completion before returning with the id
    // the service answered, or "".
    void asyncEditClassNoticeWithClassMomentId(int64_t momentId, const ClassNoticeRequest& classNoticeRequest,
                                               TextCallback completion);
    // Changes the notice (submission.classNoticeReq), sends every item (new
    // pictures scaled to 1920 to the notice, kept ones by their picId with
    // caption and position only), then closes the transfer. Reports
    // (true, i, id), (true, n, id), or (false, 0, "") when the notice was
    // not changed and (false, 0, id) when an item was refused.
    void asyncEditClassNoticeWithSubPubPubilshModel(SubmitPublicPublishModel submission, ClassMomentProfile profile,
                                                    UploadIdProgress completion);
    // Closes a notice's picture transfer; true when the service answered
    // with a text. Never sets *error.
    [[nodiscard]] bool editClassNoticeSuccessNoticeWithMomentId(const std::string& momentId, CMErrorPtr* error);
    // Posted to the main queue; the error is always null.
    void asyncEditClassNoticeSuccessNoticeWithMomentId(std::string momentId, FlagCompletion completion);

    // Sends each growth record with photos[i] as its photo, record after
    // record: (true, i) before photo i, (true, number of records) at the
    // end, (false, 0) when a record or photo was refused every time or when
    // there are fewer photos than records (then nothing is sent).
    void asyncPutFastPhotos(std::vector<platform::UIImagePtr> photos, RecordList<ChildRecord> childRecords,
                            UploadProgress completion);

protected:
    CloudManagerTeacherPublish() = default;
    ~CloudManagerTeacherPublish() = default;

private:
    CloudManager& self();
};

}
