// Publishing and changing class moments with their pictures, and a
// teacher's fast photos.
#include "service/cloud_manager_teacher_publish.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_post_info.h"
#include "service/http_util.h"
#include "service/moment_support.h"
#include "service/request_helpers.h"

#include "core/model/child_records.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/publish_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"
#include "platform/foundation/uuid.h"

#include <algorithm>
#include <utility>

namespace sprout {

using namespace moments;

namespace {

// Longer side of the pictures of a new moment or album edit, and of a
// notice edit.
constexpr int32_t kMomentPictureSide = 1280;
constexpr int32_t kNoticeEditPictureSide = 1920;
// Fast photos go as taken.
constexpr int32_t kUnscaled = 0;

// Both notice kinds take the same special route: they are created with notifyFinish, their
// pictures carry captions, and the transfer is closed at the end. A kind added here gets all
// three.
bool isNoticeKind(int64_t kind)
{
    return kind == kClassMomentNotice || kind == kClassMomentSchoolNotice;
}

// Recipes and course tables carry no uploaded pictures.
bool takesNoPictures(int64_t kind)
{
    // Kinds that match end right after the moment is created, so photos passed along with them are
    // not uploaded and the "create" event is not sent.
    return kind == kClassMomentSchoolFood || kind == kClassMomentCourse;
}

// The ids of created growth records: digits, several joined with ",".
bool isIdListText(std::string_view text)
{
    // The any_of test asks for at least one digit, which rejects "" and ",", since all_of alone is
    // true for an empty text. "12,13" passes; "12 13" and "error" do not, so an answer in words is
    // not taken for ids.
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ','; });
}

template <typename Completion, typename... Args>
void report(const Completion& completion, Args&&... args)
{
    if (completion)
        completion(std::forward<Args>(args)...);
}

// Sends a moment's pictures one by one, scaled to 1280, to its picture
// address: with captions (a notice's) as the parts "picture" and
// "description" (a missing caption is ""), else as raw bytes; (true, i)
// before each attempt. False when a picture cannot be encoded or was
// refused every time.
bool sendMomentPictures(const std::vector<platform::UIImagePtr>& photos, const std::vector<std::string>* captions,
                        const std::string& url, const UploadProgress& completion)
{
    CloudManager& manager = CloudManager::sharedInstance();
    // With no photos the loop is skipped and the result is true without a request, so a moment
    // without pictures still succeeds.
    for (size_t index = 0; index < photos.size(); ++index) {
        // Encoding happens once per picture, ahead of the retries, so each attempt resends the
        // same bytes and a picture that cannot be encoded is not tried at all.
        std::optional<std::string> picture = encodedPicture(photos[index], kMomentPictureSide);
        if (!picture)
            return false;
        MultipartParts parts;
        // Captions are matched by index: with 3 photos and 2 captions the third goes out with "",
        // and captions beyond the last photo are ignored. The parts stay empty for bare pictures,
        // which go by putData below.
        if (captions)
            parts = { { "picture", *picture }, { "description", index < captions->size() ? (*captions)[index] : std::string() } };
        // The first function runs before each attempt, so a retried picture reports its index
        // again: a second picture that needs two attempts gives (true, 1) twice. An attempt is
        // accepted when the call returns a value, whatever its text.
        bool accepted = uploadPictureWithRetries(
            [&] { report(completion, true, index); },
            [&] { return (captions ? manager.putMultipart(parts, url) : manager.putData(*picture, url)).has_value(); });
        if (!accepted)
            return false;
    }
    return true;
}

}

// The cast down holds because CloudManager inherits this class and the protected constructor keeps
// this part from being created on its own. It needs the full definition of CloudManager, hence
// that header above.
CloudManager& CloudManagerTeacherPublish::self()
{
    return static_cast<CloudManager&>(*this);
}

std::optional<std::string> CloudManagerTeacherPublish::getClassMomentIdWithClassMomentProfile(const ClassMomentProfile& profile,
                                                                                              int64_t classMomentType)
{
    // Works on a copy, since the type is replaced by the kind's keyword: whatever type the
    // caller's profile holds is not sent.
    ClassMomentProfile moment = profile;
    std::optional<std::string> keyword = classMomentKeyword(classMomentType);
    moment.type = keyword.value_or(std::string());
    nlohmann::json values = keyValues(moment);
    // For a kind without a keyword the field is taken out altogether, so the request carries no
    // type rather than an empty one.
    if (!keyword)
        values.erase("type");
    ServiceAddress url = ServiceAddress(self().uriClassMoment()).id(self().getCurrentClassId()).path("/create");
    url.withSessionKey();
    // A notice stays unannounced until its pictures are complete.
    if (isNoticeKind(classMomentType))
        url.flag("notifyFinish", true);
    MultipartParts parts { { "ClassMoment", platform::prettyJson(values) } };
    // The id is drawn from the reply text; a failed request and a reply without an id both come
    // out as nullopt, and asyncPutClassMomentWithPhotos stops there, having no address for the
    // pictures.
    return idFromReply(self().postMultipart(parts, url));
}

void CloudManagerTeacherPublish::asyncPutClassMomentWithPhotos(std::vector<platform::UIImagePtr> photos,
                                                               std::vector<std::string> imgDesc, ClassMomentProfile profile,
                                                               int64_t classMomentType, UploadProgress completion)
{
    // The closure owns the photos, captions, profile and callback, because the method can return
    // before the work has used them. Only this is borrowed, so the manager must outlive the work.
    platform::dispatchAsyncGlobal([this, photos = std::move(photos), imgDesc = std::move(imgDesc),
                                   profile = std::move(profile), classMomentType, completion = std::move(completion)] {
        std::optional<std::string> momentId = getClassMomentIdWithClassMomentProfile(profile, classMomentType);
        if (!momentId) {
            report(completion, false, 0);
            return;
        }
        if (takesNoPictures(classMomentType)) {
            // Here (true, 0) is the end, whereas for a moment with photos it is only the progress
            // before the first picture. With 2 photos and no retries the reports are (true, 0),
            // (true, 1), (true, 2), and the count equal to the number of photos closes the run.
            report(completion, true, 0);
            return;
        }
        const bool notice = isNoticeKind(classMomentType);
        const std::string url = ServiceAddress(self().uriClassMoment())
                .id(self().getCurrentClassId())
                .path("/create")
                .segment(*momentId)
                .path("/picture")
                .withSessionKey();
        // The null captions pointer selects bare pictures. For a notice it points to the closure's
        // own imgDesc, which lives until this blocking call is over.
        if (!sendMomentPictures(photos, notice ? &imgDesc : nullptr, url, completion)) {
            report(completion, false, 0);
            return;
        }
        // Closing the transfer and the event only inform the server; the
        // moment and its pictures are published either way.
        if (notice)
            flagRequest(
                "POST", ServiceAddress(self().uriClassMoment())
                        .path("/notify_transfer_completed")
                        .segment(*momentId)
                        .withSessionKey());
        // The post stands either way; only the class's notice of it is lost.
        (void)self().updateNotificationForClassMoment(*momentId, "create");
        report(completion, true, photos.size());
    });
}

bool CloudManagerTeacherPublish::editClassMomentProfile(const ClassMomentProfile& profile, const std::string& delPictureIds)
{
    // The address holds the class's id but not the moment's; the moment to change is named by the
    // profile in the body, so classMomentId must be set there.
    return flagRequest("POST",
        ServiceAddress(self().uriClassMoment())
                .id(self().getCurrentClassId())
                .path("/edit")
                .query("momentPictureIds", delPictureIds)
                .withSessionKey(),
        nullptr, CMErrorText::MoreInfo, rawJsonBody(keyValues(profile)));
}

void CloudManagerTeacherPublish::asyncEditClassMomentWithPhotos(std::vector<platform::UIImagePtr> photos,
                                                                std::string delPictureIds, ClassMomentProfile profile,
                                                                UploadProgress completion)
{
    platform::dispatchAsyncGlobal([this, photos = std::move(photos), delPictureIds = std::move(delPictureIds),
                                   profile = std::move(profile), completion = std::move(completion)] {
        if (!editClassMomentProfile(profile, delPictureIds)) {
            report(completion, false, 0);
            return;
        }
        const std::string momentId = std::to_string(profile.classMomentId);
        const std::string url = ServiceAddress(self().uriClassMoment())
                .id(self().getCurrentClassId())
                .path("/create")
                .segment(momentId)
                .path("/picture")
                .withSessionKey();
        if (!sendMomentPictures(photos, nullptr, url, completion)) {
            report(completion, false, 0);
            return;
        }
        // The outcome is reported before the album event is sent, the reverse of the order used
        // for a new moment, so the callback does not wait for that extra request.
        report(completion, true, photos.size());
        if (profile.type == "CLASS_ALBUM")
            // The change stands either way; only the class's notice of it is lost.
            (void)self().updateNotificationForClassMoment(momentId, "edit");
    });
}

void CloudManagerTeacherPublish::asyncEditClassNoticeWithClassMomentId(int64_t momentId,
                                                                       const ClassNoticeRequest& classNoticeRequest,
                                                                       TextCallback completion)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriClassMoment_New())
            .id(momentId)
            .path("/edit")
            .withSessionKey()
            .str(),
                                          {}, keyValues(classNoticeRequest), &status);
    std::string answeredId;
    if (isSuccessStatus(status))
        answeredId = idFromReply(reply.responseString()).value_or(std::string());
    report(completion, answeredId);
}

void CloudManagerTeacherPublish::asyncEditClassNoticeWithSubPubPubilshModel(SubmitPublicPublishModel submission,
                                                                            ClassMomentProfile profile,
                                                                            UploadIdProgress completion)
{
    platform::dispatchAsyncGlobal([this, submission = std::move(submission), profile = std::move(profile),
                                   completion = std::move(completion)] {
        std::string momentId;
        // This call finishes before it returns, which is what lets the callback write to the local
        // momentId by reference. If it became asynchronous, the steps below would run with an
        // empty id. A submission without a classNoticeReq sends a default one.
        asyncEditClassNoticeWithClassMomentId(profile.classMomentId,
                                              submission.classNoticeReq ? *submission.classNoticeReq : ClassNoticeRequest {},
                                              [&momentId](const std::string& text) { momentId = text; });
        const std::string base = self().uriClassMoment_New();
        finishComposerSequence(
            momentId, submission.pubModelArray, kNoticeEditPictureSide,
            [&](const PublicPublishModel& item) {
                // A picture already on the server is changed under its own id.
                if (item.picId >= 1)
                    return ComposerItemTarget { ServiceAddress(base)
                            .path("/edit")
                            .id(item.picId)
                            .path("/picture")
                            .withSessionKey(),
                                                true, !item.isNotSubmitImg };
                // Items with a picId of 0 or less are new and hang on the notice's id. For
                // example, picId 7 goes to /edit with 7, and picId 0 to /create with momentId.
                return ComposerItemTarget { ServiceAddress(base)
                        .path("/create")
                        .segment(momentId)
                        .path("/picture")
                        .withSessionKey(), false,
                                            !item.isNotSubmitImg };
            },
            // The closing notice only tells the server the pictures are
            // complete; the change has succeeded either way.
            [&] { (void)editClassNoticeSuccessNoticeWithMomentId(momentId, nullptr); }, completion);
    });
}

bool CloudManagerTeacherPublish::editClassNoticeSuccessNoticeWithMomentId(const std::string& momentId, CMErrorPtr*)
{
    // Only a decimal id may become a path segment: "" from a failed edit, or text with other
    // characters, gives false without a request.
    if (!isDecimalId(momentId))
        return false;
    return self()
        .postData(std::nullopt, ServiceAddress(self().uriClassMoment_New())
                .path("/notify_transfer_completed")
                .segment(momentId)
                .withSessionKey())
        .has_value();
}

void CloudManagerTeacherPublish::asyncEditClassNoticeSuccessNoticeWithMomentId(std::string momentId,
                                                                               FlagCompletion completion)
{
    CloudManager::runAsync(
        HandBack::Post,
        [this, momentId = std::move(momentId)] {
            return std::make_tuple(editClassNoticeSuccessNoticeWithMomentId(momentId, nullptr), CMErrorPtr());
        },
        std::move(completion));
}

void CloudManagerTeacherPublish::asyncPutFastPhotos(std::vector<platform::UIImagePtr> photos,
                                                    RecordList<ChildRecord> childRecords, UploadProgress completion)
{
    platform::dispatchAsyncGlobal([this, photos = std::move(photos), childRecords = std::move(childRecords),
                                   completion = std::move(completion)] {
        // Photo i belongs to record i; a record without its photo is not sent
        // at all rather than published without it.
        if (photos.size() < childRecords.size()) {
            // This check comes before the first request, so a short list fails as a whole: 2
            // photos for 3 records send nothing. Extra photos are allowed and left unused: 4
            // photos for 3 records send three pairs.
            report(completion, false, 0);
            return;
        }
        for (size_t index = 0; index < childRecords.size(); ++index) {
            const std::shared_ptr<ChildRecord>& record = childRecords[index];
            if (!record) {
                report(completion, false, 0);
                return;
            }
            const std::string recordUrl = ServiceAddress(self().uriChildRecordPostByTeacher())
                    .id(record->childId)
                    .withSessionKey();
            const std::string body = platform::prettyJson(keyValues(*record));
            std::string recordIds;
            bool created = uploadPictureWithRetries([] {},
                                                    [&] {
                                                        std::optional<std::string> reply = self().putData(body, recordUrl);
                                                        // A reply that is not an id list counts as a refused
                                                        // attempt and is tried again, because its text is
                                                        // needed to address the picture.
                                                        if (!reply || !isIdListText(*reply))
                                                            return false;
                                                        recordIds = *reply;
                                                        return true;
                                                    });
            std::optional<std::string> picture = created ? encodedPicture(photos[index], kUnscaled) : std::nullopt;
            if (!picture) {
                report(completion, false, 0);
                return;
            }
            // Reported once per record, outside the retry functions, so a repeated attempt does
            // not repeat the index, unlike with a moment's pictures.
            report(completion, true, index);
            std::string url;
            // Every attempt goes under a key of its own.
            bool accepted = uploadPictureWithRetries(
                [&] {
                    // Set in the before-attempt function and read by the attempt itself, so this
                    // must run before each putData. The record ids stay the same while the
                    // pictureKey changes; with ids "12,13" one picture is addressed to both
                    // records.
                    url = ServiceAddress(self().uriChildRecordPictureUpload())
                            .idListQuery("childRecordIds", recordIds)
                            .query("pictureKey", platform::uuidString())
                            .withSessionKey();
                },
                [&] { return self().putData(*picture, url).has_value(); });
            if (!accepted) {
                report(completion, false, 0);
                return;
            }
        }
        report(completion, true, childRecords.size());
    });
}

}
