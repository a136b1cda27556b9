#pragma once

// The growth-record and family side of the service facade. CloudManager
// inherits these; call them on CloudManager::sharedInstance().
//
// - Growth records: the fetch of a child's records with their counters and
//   sync times into the user database, local pages of 50, the family's
//   record pictures, the share key, deletion, visibility, likes and
//   comments, the record labels, a child's details and a class child.
// - Uploads: publishing a growth record with its pictures, the record
//   cover, the user's picture and display name.
// - Families and children: registering and joining a family, inviting a
//   member, answering a merge, leaving, the week-summary reply, feedback,
//   and creating, changing and deleting a child (each success rewrites the
//   stored account and holds it freshly loaded).
//
// Each synchronous method blocks its thread for one request (never call it
// on the main queue, except the share key, which the show detail asks for
// there). Failures were already shown by the error mapping; the methods only
// return null, nullopt or false, with the error where they take one (*error
// is null on success). Each asynchronous twin runs on the global queue and
// posts its completion to the main queue without waiting; an empty
// completion is not called. Values a user typed (labels, phone numbers) are
// percent-encoded once where they enter an address.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class CloudManager;
struct ChildDetailModel;
struct ChildProfile;
struct ChildRecord;
struct ChildRecordMessageList;
struct ChildRecordPicture;
struct ClassChildModel;
struct UpdateChildRequest;
struct UserLoginResult;
struct UserProfile;
struct WeekSummary;

// Local pages of growth records hold this many records.
inline constexpr int64_t kChildRecordPageSize = 50;

// Growth-record publishing: the create address by who publishes.
enum class ChildRecordSender : int64_t { Family = 0, Teacher = 1 };

class CloudManagerChildRecord : public ServiceCompletions {
public:
    template <typename T>
    using RecordCompletion = std::function<void(std::shared_ptr<T>, CMErrorPtr)>;
    using TextCompletion = std::function<void(std::optional<std::string>)>;
    // Progress of a growth-record upload: see asyncPutChildRecord.
    using PublishProgress = std::function<void(bool, uint64_t)>;

    CloudManagerChildRecord(const CloudManagerChildRecord&) = delete;
    CloudManagerChildRecord& operator=(const CloudManagerChildRecord&) = delete;

    // --- Growth-record fetch and local pages ------------------------------

    // Sends didReceiveNewChildRecordWithChildId at once; no request.
    void asyncUpdateChildRecordWithChildId(int64_t childId);
    // The address of the fetch of records newer than the stored ones:
    // smallest and largest stored record id, newest stored change and oldest
    // stored record time of the child (0 each when none is stored).
    std::string newChildRecordUri(int64_t childId);
    // The address of the fetch of older records: before the oldest stored
    // record time of the child, or before fromRecordTime when none is stored.
    std::string oldChildRecordUri(int64_t childId, int64_t fromRecordTime);
    // Fetches the address and stores the reply: the two sync times and the
    // counters of an object reply, then the records. Records the server
    // deleted are removed from the store and left out; the others are
    // returned in reply order and stored when the child is one of the held
    // account's. nullopt when the request failed (nothing stored).
    OptionalRecordList<ChildRecord> _requestGetChildRecord(int64_t childId, const std::string& uri, bool isOld);
    // Steps of the fetch over the reply's record objects, for that child.
    RecordList<ChildRecord> childRecordsFromArray(const nlohmann::json& array, int64_t childId);
    // Fetches older records and sends didReceiveOldChildRecord with them
    // (nullopt on failure).
    void asyncRequestGetOldChildRecord(int64_t childId, int64_t fromRecordTime);
    // First local page of the current child (of the held account, loaded
    // when none is held) or of that child: newest record time first.
    RecordList<ChildRecord> loadChildRecord();
    RecordList<ChildRecord> loadChildRecordWithChildId(int64_t childId);
    // Next local page of the current child: records strictly older than
    // recordTime (the last record time of the previous page).
    RecordList<ChildRecord> loadMoreChildRecord(int64_t recordTime);
    // The pictures of the family's records of the child; nullopt unless the
    // reply is an array.
    OptionalRecordList<ChildRecordPicture> RequestGetFamilyChildRecordWithChildId(int64_t childId);
    // Sends didgetFamilyRecord when at least one picture came back.
    void asyncRequestGetFamilyChildRecordWithChildId(int64_t childId);

    // --- Growth-record actions, labels and class children ------------------

    // The share key of a shown record (the reply text); nullopt on failure.
    std::optional<std::string> requestSharePublicKey(int64_t recordId);
    void asyncRequestSharePublicKey(int64_t recordId, TextCompletion completion);
    [[nodiscard]] bool deleteChildRecordByRecordId(int64_t recordId, CMErrorPtr* error = nullptr);
    void asyncDeleteChildRecordByRecordId(int64_t recordId, FlagCompletion completion);
    // Switches the record between public and private; the reply text, or
    // nullopt unless the reply was text.
    std::optional<std::string> changeChildRecordStatusByRecordId(int64_t recordId);
    // Sends didChangeRecordStatus with the text ("" for none) and the id.
    void asyncChangeChildRecordStatusByRecordId(int64_t recordId);
    // One page of likes or comments (type code) of a record, after the
    // cursor minDataId (0 for the first page).
    OptionalRecordList<ChildRecordMessageList> getSupportOrCommentListWithChildId(int64_t childId, int64_t childRecordId,
                                                                                 int64_t minDataId, int64_t type,
                                                                                 CMErrorPtr* error);
    void asyncGetSupportOrCommentListWithChildId(int64_t childId, int64_t childRecordId, int64_t minDataId, int64_t type,
                                                 ListCompletion<ChildRecordMessageList> completion);
    // The record labels as one text joined by ","; a text that arrives is
    // also stored as the item KEY_TOPIC_STRING. nullopt on failure (the
    // stored labels stay).
    std::optional<std::string> getRecordLabel();
    // The error is always null.
    void asyncGetRecordLabelCompletion(std::function<void(std::optional<std::string>, CMErrorPtr)> completion);
    std::shared_ptr<ChildDetailModel> getChildDetailModelByChildId(int64_t childId, CMErrorPtr* error);
    void asyncGetChildDetailModelByChildId(int64_t childId, RecordCompletion<ChildDetailModel> completion);
    // Creates or changes a child of a class; the server's copy.
    std::shared_ptr<ClassChildModel> putCreateClassChildWithChildModel(const ClassChildModel& child, CMErrorPtr* error);
    void asyncPutCreateClassChildWithChildModel(ClassChildModel child, RecordCompletion<ClassChildModel> completion);
    std::shared_ptr<ClassChildModel> postUpdateClassChildWithChildModel(const ClassChildModel& child, CMErrorPtr* error);
    void asyncPostUpdateClassChildWithChildModel(ClassChildModel child, RecordCompletion<ClassChildModel> completion);

    // --- Uploads -------------------------------------------------------------

    // Publishes a growth record: `record` is its JSON form (the create
    // request, an object); `children` names the children of a teacher's
    // record. On one background task: the create request, then each picture
    // (encoded as JPEG 0.75, PNG when that fails) with the created ids.
    // progress runs on that background task, never on the main queue:
    // (true, i) before each attempt at picture i, (true, number of
    // pictures) when all arrived, (true, 0) at once without pictures.
    // Failures end the sequence with (false, pictures sent so far): a
    // failed create or one whose reply is not a list of ids gives
    // (false, 0); a picture is tried at most kPictureUploadAttempts times,
    // each attempt under a fresh picture key; one that cannot be encoded is
    // not sent and ends the sequence. A record that cannot be sent
    // shows the alert "错误" on the main queue before (false, 0).
    void asyncPutChildRecord(nlohmann::json record, std::vector<platform::UIImagePtr> images, std::string children,
                             ChildRecordSender senderType, PublishProgress completion);
    // Fire-and-forget uploads: the reply is not examined. The cover goes to
    // the current child of the held account (child 0 when there is none).
    // True when the server took the cover.
    [[nodiscard]] bool postChildRecordCover(const std::string& imageData);
    void asyncPostChildRecordCover(std::string imageData);
    // The same, with the outcome on the main queue.
    void asyncPostChildRecordCover(std::string imageData, FlagCompletion completion);
    void postUserPicture(const std::string& imageData);
    void asyncPostUserPicture(std::string imageData);
    void postUserDisplayName(const std::string& name);
    void asyncPostUserDisplayName(std::string name);
    // The same request, telling on the main queue whether the server took
    // the name (a screen that keeps the old name on failure).
    [[nodiscard]] bool postUserDisplayNameConfirmed(const std::string& name);
    void asyncPostUserDisplayName(std::string name, FlagCompletion completion);

    // --- Families and children ---------------------------------------------

    // Registers a family with its first child; sent without session key.
    // On success the reply text ("" when the reply held none) and a null
    // error; on failure nullopt and the error (without text).
    std::optional<std::string> createFamilyWithUserInfo(const UserProfile& userInfo, const std::string& password,
                                                        const std::optional<std::string>& userPicture,
                                                        const ChildProfile& childInfo,
                                                        const std::optional<std::string>& childPicture,
                                                        const std::string& verificationCode,
                                                        const std::optional<std::string>& invitePhone, CMErrorPtr* error);
    // Sends didCreateFamily(text, error): success is a null error.
    void asyncCreateFamilyWithUserInfo(UserProfile userInfo, std::string password, std::optional<std::string> userPicture,
                                       ChildProfile childInfo, std::optional<std::string> childPicture,
                                       std::string verificationCode, std::optional<std::string> invitePhone);
    // Joins the family that invited the temporary user; no session key.
    [[nodiscard]] bool joinFamilyWithUserDisplayName(const std::string& name, const std::string& password,
                                       const std::optional<std::string>& userPicture, int64_t userId, CMErrorPtr* error);
    // Sends didJoinFamily.
    void asyncjoinFamilyWithUserDisplayName(std::string name, std::string password,
                                            std::optional<std::string> userPicture, int64_t userId);
    // The parent's reply to the current class's week summary of the child.
    [[nodiscard]] bool submitReplyForWeekSummaryWithText(const WeekSummary& summary, int64_t childId, CMErrorPtr* error = nullptr);
    void asyncSubmitReplyForWeekSummaryWithText(WeekSummary summary, int64_t childId, FlagCompletion completion);
    [[nodiscard]] bool agreeOrRejectMerge(bool agree, int64_t invitorId, CMErrorPtr* error = nullptr);
    // After an accepted answer the relation data is reloaded from scratch
    // before the completion runs.
    void asyncAgreeOrRejectMerge(bool agree, int64_t invitorId, FlagCompletion completion);
    // Feedback with the device description; nullopt sends an empty text.
    [[nodiscard]] bool feedBackWithContent(const std::optional<std::string>& content, CMErrorPtr* error = nullptr);
    void asyncFeedBackWithContent(std::optional<std::string> content, FlagCompletion completion);
    // Invites the owner of the phone number into the family: the reply's
    // "result" text, nullopt on failure; "ok" saves the account's login
    // record again.
    std::optional<std::string> inviteFamilyWithPhone(const std::string& phone);
    // Sends didInviteFamily with the text ("" for none).
    void asyncInviteFamilyWithPhone(std::string phone);
    // Sends didRejected at once; no request.
    void beRejected();
    [[nodiscard]] bool quitFamily(CMErrorPtr* error = nullptr);
    // As asyncAgreeOrRejectMerge.
    void asyncQuitFamilyWithCompletion(FlagCompletion completion);
    // Creates a child with the given session key (the held account's when
    // nullopt); on success the reply becomes the stored account, held
    // freshly loaded.
    std::shared_ptr<UserLoginResult> createBabyWithUpdateChildRequst(const UpdateChildRequest& request,
                                                                     const std::optional<std::string>& sessionKey,
                                                                     CMErrorPtr* error);
    void asyncCreateBabyWithUpdateChildRequst(UpdateChildRequest request, std::optional<std::string> sessionKey,
                                              RecordCompletion<UserLoginResult> completion);
    // Changes a child (and its picture when given); the server's copy
    // replaces the child in the stored account, held freshly loaded.
    std::shared_ptr<ClassChildModel> postUpdateChildRequst(const UpdateChildRequest& request,
                                                           const std::optional<std::string>& image, CMErrorPtr* error);
    // On success sends didUpdateChildData (a detail holding only the child
    // id) before the completion.
    void asyncPostUpdateChildRequst(UpdateChildRequest request, std::optional<std::string> image,
                                    RecordCompletion<ClassChildModel> completion);
    [[nodiscard]] bool postInterestingWithChildId(int64_t childId, const std::string& interesting, CMErrorPtr* error);
    void asyncPostInterestingWithChildId(int64_t childId, std::string interesting, FlagCompletion completion);
    // Deletes the child; on success it leaves the stored account, held
    // freshly loaded.
    [[nodiscard]] bool deleteBabyWithChildId(int64_t childId, CMErrorPtr* error);
    void asyncDeleteBabyWithChildId(int64_t childId, FlagCompletion completion);
    // Applies a pushed child profile to the account's child of its "id":
    // the updated child, or null when nothing changed or the child is not
    // the account's.
    std::shared_ptr<ClassChildModel> isSaveUpdateChildProfile(const nlohmann::json& dic);
    // The applied profile as a detail with the pushed interests; null for a
    // null dictionary or when nothing changed.
    std::shared_ptr<ChildDetailModel> updateChildProfileWithDic(const nlohmann::json& dic);
    // Sends didUpdateChildData with a changed profile.
    void asyncUpdateChildProfileWithDic(nlohmann::json dic);

protected:
    CloudManagerChildRecord() = default;
    ~CloudManagerChildRecord() = default;

private:
    CloudManager& self();
    // Stores the login result, or the child change, and holds the account
    // loaded again from the store.
    void holdReloadedAccount();
    void putChildRecordSequence(const nlohmann::json& record, const std::vector<platform::UIImagePtr>& images,
                                const std::string& children, ChildRecordSender senderType,
                                const PublishProgress& completion);
};

}
