#pragma once

// Class moments, the server's one common post behind class and school
// notices, class albums, recipes and course tables: the list of one kind,
// a class's notices, the detail, likes and comments, deleting a comment or
// a moment, the share key and the moment event; and the class albums: the
// album list and detail, creating and editing video albums.
// CloudManager inherits these; call them on CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks its
// thread for one request (never call it on the main queue). Moment requests
// hand no error to the caller: a failure is null or false, and the error
// mapping has already told the user. Each asynchronous twin runs its method
// on the global queue and posts the result to the main queue without
// waiting; an empty completion is not called.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct ClassAlbumCreateRequest;
struct ClassAlbumDetailResponse;
struct ClassAlbumSimple;
struct ClassMomentProfile;
struct ClassMomentReply;

// Kinds of class moment as the facade numbers them.
inline constexpr int64_t kClassMomentAlbum = 1;
inline constexpr int64_t kClassMomentNotice = 2;
inline constexpr int64_t kClassMomentSchoolFood = 3;
inline constexpr int64_t kClassMomentSchoolNotice = 4;
inline constexpr int64_t kClassMomentCourse = 5;

// The keyword the server names a kind by ("CLASS_ALBUM", "CLASS_NOTICE",
// "SCHOOL_FOOD", "SCHOOL_NOTICE", "CLASS_COURSE"); nullopt outside 1-5.
std::optional<std::string> classMomentKeyword(int64_t kind);

// Progress and outcome of an upload sequence, called on the sequence's own
// background thread unless the operation says otherwise: (true, i) before
// picture i (counted from 0) is sent, again before each new attempt;
// (true, n) once at the end, n the number of pictures passed; (false, 0)
// once when the sequence failed, after which nothing more is sent.
using UploadProgress = std::function<void(bool success, uint64_t count)>;
// The same with the post's id text as third argument ("" when the post was
// not created or changed).
using UploadIdProgress = std::function<void(bool success, uint64_t count, const std::string& momentId)>;
// A completion with one text: an id, or "" on failure.
using TextCallback = std::function<void(const std::string&)>;

class CloudManagerClassMoments : public ServiceCompletions {
public:
    using ReplyCompletion = std::function<void(std::shared_ptr<ClassMomentReply>)>;
    using AlbumDetailCompletion = std::function<void(std::shared_ptr<ClassAlbumDetailResponse>, CMErrorPtr)>;

    CloudManagerClassMoments(const CloudManagerClassMoments&) = delete;
    CloudManagerClassMoments& operator=(const CloudManagerClassMoments&) = delete;

    // --- Moments ------------------------------------------------------------

    // One page of moments of a kind for the current class (school-wide kinds
    // 3 and 4 under class 0): minUpdateTime 0 for the newest page, then the
    // smallest updateTime shown; an empty list ends paging. nullopt on
    // failure or when the reply is no array.
    OptionalRecordList<ClassMomentProfile> requestClassMomentProfileWithClassMomentType(int64_t kind,
                                                                                        int64_t minUpdateTime,
                                                                                        CMErrorPtr* error = nullptr);
    void asyncRequestClassMomentProfileWithClassMomentType(int64_t kind, int64_t minUpdateTime,
                                                           ListCompletion<ClassMomentProfile> completion);
    // One page of the notices of a given class.
    OptionalRecordList<ClassMomentProfile> requestClassNoticeWithClassId(int64_t classId, int64_t minUpdateTime,
                                                                         CMErrorPtr* error = nullptr);
    void asyncRequestClassNoticeWithClassId(int64_t classId, int64_t minUpdateTime, ListCompletion<ClassMomentProfile> completion);
    // One moment; the twin hands a one-element list, or nullopt on failure.
    std::shared_ptr<ClassMomentProfile> requestClassMomentDetailWithMomentId(int64_t momentId, CMErrorPtr* error = nullptr);
    void asyncRequestClassMomentDetailWithMomentId(int64_t momentId, ListCompletion<ClassMomentProfile> completion);
    // A like (type 1) or comment (type 2, content, replyId when answering a
    // comment) on a moment; the stored reply, or null.
    std::shared_ptr<ClassMomentReply> replyClassMomentWithMomentId(int64_t momentId, const ClassMomentReply& andParam);
    void asyncReplyClassMomentWithMomentId(int64_t momentId, ClassMomentReply andParam, ReplyCompletion completion);
    // Deletions: true only when the service answered "ok".
    [[nodiscard]] bool deleteClassMomentReplyWithReplyId(int64_t replyId, CMErrorPtr* error = nullptr);
    void asyncDeleteClassMomentReplyWithReplyId(int64_t replyId, FlagCompletion completion);
    [[nodiscard]] bool deleteClassMomentWithMomentId(int64_t momentId, CMErrorPtr* error = nullptr);
    void asyncDeleteClassMomentWithMomentId(int64_t momentId, FlagCompletion completion);
    // With a reason (nullopt or empty: sent as "").
    [[nodiscard]] bool deleteClassMomentWithMomentId(int64_t momentId, const std::optional<std::string>& reason,
                                       CMErrorPtr* error = nullptr);
    void asyncDeleteClassMomentWithMomentId(int64_t momentId, std::optional<std::string> reason,
                                            FlagCompletion completion);
    // The share key the share panel needs; nullopt on failure. Blocks the
    // calling thread.
    std::optional<std::string> requestShareClassMoment(int64_t momentId);
    // Tells the server a moment was created or changed (action "create" or
    // "edit"). momentId is the id text; one that is not all digits is
    // refused without a request. True when the status was 200-299.
    [[nodiscard]] bool updateNotificationForClassMoment(const std::string& momentId, const std::string& action);

    // --- Albums -------------------------------------------------------------

    // These fill *error (when given) with the failed reply's error, null on
    // success; their twins post (result, error) to the main queue.
    // One page of a class's album posts (cursor as for moments); nullopt on
    // failure or when the reply is no array.
    OptionalRecordList<ClassAlbumSimple> getClassAlbumSimplesByClassId(int64_t classId, int64_t minUpDateTime,
                                                                        CMErrorPtr* error);
    void asyncGetClassAlbumSimplesByClassId(int64_t classId, int64_t minUpDateTime, ListCompletion<ClassAlbumSimple> completion);
    std::shared_ptr<ClassAlbumDetailResponse> getClassAlbumSimplesDetailByMomentId(int64_t momentId,
                                                                                   CMErrorPtr* error);
    void asyncGetClassAlbumSimplesDetailByMomentId(int64_t momentId, AlbumDetailCompletion completion);
    // Creates a video album post; its id (all digits), or nullopt.
    std::optional<std::string> putClassAlbumCreateRequestMoment(const ClassAlbumCreateRequest& request);
    // Creates the post, uploads the video with its cover (when both are
    // given), closes the transfer and sends the moment event. The completion
    // gets (true, 1) when every step succeeded, else (false, 1) at the first
    // failure, after which nothing more is sent; posted to the main queue.
    void asyncPostClassAlbumCreateRequestMoment(std::optional<std::string> video, std::optional<std::string> cover,
                                                ClassAlbumCreateRequest request, UploadProgress completion);
    // Changes the post's text; with a new video and cover (both given) also
    // uploads them and sends the moment event "edit". Outcome as for the
    // creation.
    void asyncEditVedioClassAlbumCreateRequestMoment(std::optional<std::string> video, std::optional<std::string> cover,
                                                     ClassAlbumDetailResponse detail, UploadProgress completion);

protected:
    CloudManagerClassMoments() = default;
    ~CloudManagerClassMoments() = default;

private:
    CloudManager& self();
    // Uploads a video album's video and cover for the post; true when the
    // server accepted them.
    [[nodiscard]] bool uploadAlbumVideo(const std::string& video, const std::string& cover, int64_t momentId);
};

}
