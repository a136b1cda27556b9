// Class albums: the album list and detail, and video albums, whose video
// and cover go up in one request after the post is created.
#include "service/cloud_manager_moments.h"
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/moment_support.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"

#include "platform/foundation/dispatch.h"

#include <cstdlib>
#include <utility>

namespace sprout {

using namespace moments;

namespace {

// A free function has no facade object at hand, so it goes through the shared instance. Every
// album request in this file starts from this one base, so a change here moves them all.
std::string albumBase()
{
    return CloudManager::sharedInstance().usriBaseAPI_URL() + "/class/album/351";
}

// Hands the outcome of a video album operation to the main queue.
void postOutcome(const UploadProgress& completion, bool success)
{
    // An empty completion ends here, so callers can report an outcome without testing for one
    // first.
    if (!completion)
        return;
    // The completion is copied into the task because the background work that reported the outcome
    // may be finished before the main queue runs it. The second argument is 1 for success and
    // failure alike, so only the first tells them apart.
    platform::dispatchAsyncMain([completion, success] { completion(success, 1); });
}

}

OptionalRecordList<ClassAlbumSimple> CloudManagerClassMoments::getClassAlbumSimplesByClassId(int64_t classId,
                                                                                            int64_t minUpDateTime,
                                                                                            CMErrorPtr* error)
{
    // The class id goes between the album base and "/list", so class 12 gives a path ending in
    // 351/12/list. The caller's minUpDateTime is passed on unchanged as minUpdateTime.
    return listRequest<ClassAlbumSimple>("GET",
        ServiceAddress(albumBase()).id(classId).path("/list").query("minUpdateTime", minUpDateTime).withSessionKey(),
        error);
}

void CloudManagerClassMoments::asyncGetClassAlbumSimplesByClassId(int64_t classId, int64_t minUpDateTime,
                                                                  ListCompletion<ClassAlbumSimple> completion)
{
    // withError adapts the request so that its error reaches the completion along with the list.
    // Capturing this is sound because the facade lives for the whole process.
    CloudManager::runAsync(HandBack::Post, withError([this, classId, minUpDateTime](CMErrorPtr* error) {
                               return getClassAlbumSimplesByClassId(classId, minUpDateTime, error);
                           }),
                           std::move(completion));
}

std::shared_ptr<ClassAlbumDetailResponse> CloudManagerClassMoments::getClassAlbumSimplesDetailByMomentId(int64_t momentId,
                                                                                                         CMErrorPtr* error)
{
    // The id in this path is a moment id, whereas the list request puts a class id in the same
    // position. Both are plain int64_t, so the compiler cannot catch a mix-up.
    return recordRequest<ClassAlbumDetailResponse>(
        "GET", ServiceAddress(albumBase()).id(momentId).path("/detail").withSessionKey(), error);
}

void CloudManagerClassMoments::asyncGetClassAlbumSimplesDetailByMomentId(int64_t momentId,
                                                                         AlbumDetailCompletion completion)
{
    CloudManager::runAsync(HandBack::Post, withError([this, momentId](CMErrorPtr* error) {
                               return getClassAlbumSimplesDetailByMomentId(momentId, error);
                           }),
                           std::move(completion));
}

// Creates the post and returns the id that the later upload and notification steps need. The
// request travels as key-value pairs in the PUT body, and the reply text is read only after a
// successful status.
std::optional<std::string> CloudManagerClassMoments::putClassAlbumCreateRequestMoment(const ClassAlbumCreateRequest& request)
{
    // Starts at 0 so that the variable has a defined value that does not count as success before
    // the call fills it in.
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(albumBase())
            .path("/create")
            .withSessionKey()
            .str(), {}, keyValues(request), &status);
    if (!isSuccessStatus(status))
        return std::nullopt;
    return idFromReply(reply.responseString());
}

// Sends cover, video and moment id as three parts of one request, so the post must already exist.
// Success means only that postMultipart returned a value; the value itself is not used.
bool CloudManagerClassMoments::uploadAlbumVideo(const std::string& video, const std::string& cover, int64_t momentId)
{
    MultipartParts parts { { "cover", cover }, { "video", video }, { "momentId", std::to_string(momentId) } };
    return self().postMultipart(parts, ServiceAddress(albumBase()).path("/create/video").withSessionKey()).has_value();
}

void CloudManagerClassMoments::asyncPostClassAlbumCreateRequestMoment(std::optional<std::string> video,
                                                                      std::optional<std::string> cover,
                                                                      ClassAlbumCreateRequest request,
                                                                      UploadProgress completion)
{
    // The steps run one after another on a background thread: create, upload, report the transfer
    // as completed, then update the notification. The first failing step reports false and
    // returns, so the completion is called once at most. The arguments are moved into the task
    // because it outlives this call.
    platform::dispatchAsyncGlobal([this, video = std::move(video), cover = std::move(cover),
                                   request = std::move(request), completion = std::move(completion)] {
        std::optional<std::string> momentId = putClassAlbumCreateRequestMoment(request);
        // Without an id there is nothing to attach a video to or to announce, so the chain stops
        // here.
        if (!momentId) {
            postOutcome(completion, false);
            return;
        }
        // The id is all digits; written again as a number it loses any
        // leading zeros, as the upload expects.
        if (video && cover && !uploadAlbumVideo(*video, *cover, std::strtoll(momentId->c_str(), nullptr, 10))) {
            postOutcome(completion, false);
            return;
        }
        // Also runs when video or cover is absent, since the upload above is then skipped and does
        // not count as a failure. The id is used here as the text the server returned: "0042"
        // stays "0042" in this path, though the upload received 42.
        if (!flagRequest(
                "POST", ServiceAddress(self().uriClassMoment())
                        .path("/notify_transfer_completed")
                        .segment(*momentId)
                        .withSessionKey())) {
            postOutcome(completion, false);
            return;
        }
        // The outcome of this last step becomes the outcome of the whole operation.
        postOutcome(completion, updateNotificationForClassMoment(*momentId, "create"));
    });
}

void CloudManagerClassMoments::asyncEditVedioClassAlbumCreateRequestMoment(std::optional<std::string> video,
                                                                           std::optional<std::string> cover,
                                                                           ClassAlbumDetailResponse detail,
                                                                           UploadProgress completion)
{
    // The text is saved first and the video sent afterwards, so a rejected edit uploads nothing.
    // As with creation, each path out of the task reports exactly one outcome.
    platform::dispatchAsyncGlobal([this, video = std::move(video), cover = std::move(cover), detail = std::move(detail),
                                   completion = std::move(completion)] {
        // Only these four fields are carried over from the detail record; the rest of the profile
        // keeps its defaults.
        ClassMomentProfile profile;
        profile.classMomentId = detail.momentId;
        profile.senderId = detail.senderId;
        profile.content = detail.content;
        profile.senderName = detail.senderName;
        if (!self().editClassMomentProfile(profile, "")) {
            postOutcome(completion, false);
            return;
        }
        // Only a new video (the editor passes video and cover together) is
        // uploaded and announced; a changed text alone needs neither.
        if (video && cover) {
            // The detail record already holds the id as a number, so no conversion from text is
            // needed here.
            if (!uploadAlbumVideo(*video, *cover, detail.momentId)) {
                postOutcome(completion, false);
                return;
            }
            // Takes the id as text and the word "edit", where the creation path passes "create".
            // It runs only after the upload succeeded.
            if (!updateNotificationForClassMoment(std::to_string(detail.momentId), "edit")) {
                postOutcome(completion, false);
                return;
            }
        }
        // Reached after a complete video update and also after an edit of the text alone, which
        // succeeds as soon as the profile is saved.
        postOutcome(completion, true);
    });
}

}
