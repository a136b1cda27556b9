#pragma once

// Topic circles: the show feed's topics; topic groups with their front page,
// post lists, post detail and reply list; joining and leaving a group,
// favourites, likes, deleting, publishing and editing a post with pictures;
// the user's favourites; and the circle's columns, column pages, post
// detail and replies with filters, replying with a picture, reply likes,
// deletes and reports, the share key, a user's posts and the search inside
// a group. CloudManager inherits these; call them on
// CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks
// its thread for one request (never call it on the main queue); failures
// have already been shown by the error mapping. "ok" flags are true only
// when the service answered the text "ok"; texts are the service's plain
// answer, nullopt otherwise. The circle requests (those with a CMErrorPtr*)
// send the signed-in session key (empty for a guest) and fill *error, when
// given, with null on success, else the status and code of the failure and
// no text unless said otherwise; the others send the held account's key.
//
// Completions may be empty. Unless a method says it posts, the completion
// runs on the main queue while the background task waits for it.

#include "service/cloud_manager_delegate.h"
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
struct ChildTopic;
struct SubmitPublicPublishModel;
struct TopicCircleMenu;
struct TopicGroup;
struct TopicIndex;
struct TopicMenuIndex;
struct TopicPost;
struct TopicPostDetailResponse;
struct TopicPostList;
struct TopicPostPicture;
struct TopicPostReply;
struct TopicPostReplyDeploy;
struct TopicPostReplyV40Response;
struct TopicSearch;
struct UserFavourite;

// Front-page order of a topic group.
inline constexpr int32_t kTopicOrderUpdate = 1; // "POST_UPDATE"
inline constexpr int32_t kTopicOrderCreate = 2; // "POST_CREATE"
inline constexpr int32_t kTopicOrderBest = 3;   // "POST_BEST"
// Post lists of a topic group.
inline constexpr int32_t kTopicListAll = 1;  // by minUpdateTime
inline constexpr int32_t kTopicListNew = 2;  // by minCreateTime
inline constexpr int32_t kTopicListBest = 3; // by minUpdateTime
// Group actions.
inline constexpr int32_t kTopicGroupJoin = 0;
inline constexpr int32_t kTopicGroupQuit = 1;
// Favourite actions.
inline constexpr int32_t kTopicCollectSet = 0;
inline constexpr int32_t kTopicCollectRemove = 1;
// Kinds of a search for more.
inline constexpr int32_t kTopicSearchPost = 1;
inline constexpr int32_t kTopicSearchUser = 2;
// The longer side of a reply's picture, and of a post's pictures when
// published and when edited.
inline constexpr int32_t kTopicReplyPictureSide = 640;
inline constexpr int32_t kTopicPostPictureSide = 1280;
inline constexpr int32_t kTopicEditPictureSide = 1920;

class CloudManagerTopics : public ServiceCompletions {
public:
    template <typename T>
    using RecordErrorCompletion = std::function<void(std::shared_ptr<T>, CMErrorPtr)>;
    using TextCompletion = std::function<void(std::optional<std::string>)>;
    using TextErrorCompletion = std::function<void(std::optional<std::string>, CMErrorPtr)>;
    // A publisher's report, on its background thread: (true, i) before each
    // attempt at picture i, then (true, number of pictures) when everything
    // arrived; (false, 0) when the post could not be created (nothing was
    // sent for bad input either), (false, i) when picture i failed every
    // attempt, (false, number of pictures) when the closing request failed.
    using PublishCompletion = std::function<void(bool success, uint64_t count)>;

    CloudManagerTopics(const CloudManagerTopics&) = delete;
    CloudManagerTopics& operator=(const CloudManagerTopics&) = delete;

    // --- Topic groups, posts and favourites ---------------------------------

    // The show feed's topics.
    OptionalRecordList<ChildTopic> requestGetTopic();
    OptionalRecordList<TopicGroup> requestGetTopicCircleList();
    // A group's front page in kTopicOrder… order; null for another order, a
    // failure or an empty answer.
    std::shared_ptr<TopicIndex> requestGetTopicHomePageByGroupId(int64_t groupId, int32_t order);
    void asyncRequestGetTopicHomePageByGroupId(int64_t groupId, int32_t order,
                                               std::function<void(std::shared_ptr<TopicIndex>)> completion);
    // A kTopicList… list of the group's posts before minTime; nullopt
    // without a request for another kind.
    OptionalRecordList<TopicPost> requestLoadTopicByGroupId(int64_t groupId, int64_t minTime, int32_t order);
    std::shared_ptr<TopicPost> requestGetTopicPostDetailByPostId(int64_t postId, CMErrorPtr* error);
    // Replies after deploy.replyId, each with the display height of its
    // remembered picture size for the main screen's width.
    OptionalRecordList<TopicPostReply> requestGetTopicPostReplyByReplyDeploy(const TopicPostReplyDeploy& deploy);
    [[nodiscard]] bool seenPostByPostId(int64_t postId);
    // kTopicGroupJoin or kTopicGroupQuit; nullopt (nothing sent) for another.
    std::optional<std::string> joinOrQuitTopicGroupByGroupId(int64_t groupId, int32_t action);
    // kTopicCollectSet or kTopicCollectRemove; false (nothing sent) for another.
    [[nodiscard]] bool collectTopicPostByPostId(int64_t postId, int32_t collectType, CMErrorPtr* error = nullptr);
    void asyncCollectTopicPostByPostId(int64_t postId, int32_t collectType, FlagCompletion completion);
    [[nodiscard]] bool deleteTopicPostByPostId(int64_t postId);
    std::optional<std::string> likeTopicPostByPostId(int64_t postId);
    void asyncLikeTopicPostByPostId(int64_t postId, TextCompletion completion);
    // The user's favourites below minId (0: the first page).
    OptionalRecordList<UserFavourite> requestGetMyCollectData(int64_t minId);
    OptionalRecordList<UserFavourite> requestGetMyCollectData(int64_t minId, int64_t userId);
    [[nodiscard]] bool deleteCollectBycollectId(int64_t collectId);

    // Publishes the post (title, content and groupId set) with its pictures,
    // one caption per picture (empty for none), all on one background task.
    void asyncPublishTopicPost(std::vector<platform::UIImagePtr> pictures, std::vector<std::string> imgDesc,
                               TopicPost topicPost, PublishCompletion completion);
    // Saves an edited post, then sends its new and re-captioned pictures.
    // The post's current pictures are accepted for the editor's sake only.
    void asyncEditTopicPost(std::shared_ptr<SubmitPublicPublishModel> model,
                            std::vector<std::shared_ptr<TopicPostPicture>> topicPostPicArray, PublishCompletion completion);

    // --- Older reply requests and a sender's posts ----------------------------

    // A reply with an optional picture (sent unscaled); the service's text.
    std::optional<std::string> putTopicPostReplyWithPostId(int64_t postId, const TopicPostReply& topicPostReply,
                                                           const platform::UIImagePtr& image);
    [[nodiscard]] bool deleteTopicPostReplyWithReplyId(int64_t replyId);
    // Reports the item `id` of a kind such as "BABYSHOW", "BABYSHOWREPLY",
    // "TOPIC" or "TOPICREPLY".
    [[nodiscard]] bool reportTopicPostAndChildShowReplyWithReplyId(const std::string& kind, int64_t id);
    std::optional<std::string> likeTopicPostReplyWithReplyId(int64_t replyId);
    void asyncLikeTopicPostReplyWithReplyId(int64_t replyId, TextCompletion completion);
    OptionalRecordList<TopicPost> requestGetTopicPostWithSenderId(int64_t senderId, int64_t minDataId);

    // --- Topic circle -------------------------------------------------------

    OptionalRecordList<TopicCircleMenu> getTopicCircleMenus(CMErrorPtr* error);
    void asyncGetTopicCircleMenus(ListCompletion<TopicCircleMenu> completion);
    std::shared_ptr<TopicMenuIndex> getTopicCircleMenuIndexDetailWithMenuId(int64_t menuId, CMErrorPtr* error);
    void asyncGetTopicCircleMenuIndexDetailWithMenuId(int64_t menuId, RecordErrorCompletion<TopicMenuIndex> completion);
    // The column's posts after the `offset` already shown.
    OptionalRecordList<TopicPostList> getTopicCirclePostListWithMenuId(int64_t menuId, int64_t offset, int32_t postType,
                                                                       CMErrorPtr* error);
    void asyncGetTopicCirclePostListWithMenuId(int64_t menuId, int64_t offset, int32_t postType,
                                               ListCompletion<TopicPostList> completion);
    std::shared_ptr<TopicPostDetailResponse> getTopicCircleDetialWithTopicPostId(int64_t postId, CMErrorPtr* error);
    void asyncGetTopicCircleDetialWithTopicPostId(int64_t postId, RecordErrorCompletion<TopicPostDetailResponse> completion);
    // Replies after minDataId, only the author's and only those with a
    // picture when asked.
    OptionalRecordList<TopicPostReplyV40Response> getTopicCircleReplyListWithTopicPostId(int64_t postId, int64_t minDataId,
                                                                                         bool isSender, bool isPicture,
                                                                                         CMErrorPtr* error);
    void asyncGetTopicCircleReplyListWithTopicPostId(int64_t postId, int64_t minDataId, bool isSender, bool isPicture,
                                                     ListCompletion<TopicPostReplyV40Response> completion);
    // Replies under topicReplyId (the post detail passes its post id) with an
    // optional picture scaled to kTopicReplyPictureSide; the new reply. The
    // error carries the service's text. The twin posts its completion.
    std::shared_ptr<TopicPostReplyV40Response> putTopicPostReplyCreateRequest(const TopicPostReply& reply,
                                                                              int64_t topicReplyId,
                                                                              const platform::UIImagePtr& img,
                                                                              CMErrorPtr* error);
    void asyncPutTopicCircleReplyCreateRequest(TopicPostReply reply, int64_t topicReplyId, platform::UIImagePtr img,
                                               RecordErrorCompletion<TopicPostReplyV40Response> completion);
    // The post's share key; the error carries the service's text. The twin
    // posts its completion.
    std::optional<std::string> requestTopicPostSharePublicKey(int64_t postId, CMErrorPtr* error);
    void asyncGetTopicPostSharePublicKey(int64_t postId, TextErrorCompletion completion);
    // The user's posts after `offset`. The twin posts its completion.
    OptionalRecordList<TopicPostList> getMinePublishTopicListWithUserId(int64_t userId, int64_t offset, CMErrorPtr* error);
    void asyncGetMinePublishTopicListWithUserId(int64_t userId, int64_t offset, ListCompletion<TopicPostList> completion);
    // Posts and users of the group matching the keyword, sent as the body.
    // The twin posts its completion.
    std::shared_ptr<TopicSearch> getTopicSearchWithKeyword(const std::string& keyword, int64_t groupId, CMErrorPtr* error);
    void asyncGetTopicSearchWithKeyword(std::string keyword, int64_t groupId, RecordErrorCompletion<TopicSearch> completion);
    // More hits of one kind after `offset` (its whole part is sent): for
    // kTopicSearchPost in postSearch, for kTopicSearchUser in userSearch.
    // Null for any other kind, for a failure or an answer that is no list.
    // The twin posts its completion.
    std::shared_ptr<TopicSearch> getTopicSearchMoreWithKeyword(const std::string& keyword, int32_t searchType, double offset,
                                                               int64_t groupId, CMErrorPtr* error);
    void asyncGetTopicSearchMoreWithKeyword(std::string keyword, int32_t searchType, double offset, int64_t groupId,
                                            RecordErrorCompletion<TopicSearch> completion);

protected:
    CloudManagerTopics() = default;
    ~CloudManagerTopics() = default;

private:
    CloudManager& self();
    // The picture uploads of a created or edited post, then the closing
    // request; reports as PublishCompletion says.
    struct PictureUpload;
    void uploadTopicPictures(const std::string& postId, const std::vector<PictureUpload>& uploads,
                             const PublishCompletion& completion);
};

}
