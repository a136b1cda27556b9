/*
 * Sends the requests for topic groups, posts and favourites, and runs the longer job of publishing
 * or editing a post with pictures. A synchronous method builds a ServiceAddress ending in the held
 * session key and hands it to a request helper, which decodes the answer into a list, a record, a
 * text or a flag. The async twins run those same methods in the background, so rules belong in the
 * synchronous version. Publishing and editing send the post's text first, because the answered id
 * is needed afterwards, then pass a list of PictureUpload to uploadTopicPictures. Background tasks
 * capture the bare object pointer, so the object must outlive them.
 */
#include "service/cloud_manager_topics.h"
#include "service/cloud_manager.h"
#include "service/cloud_manager_posts_support.h"

#include "core/model/child_records.h"
#include "core/model/json_mapper.h"
#include "core/model/publish_records.h"
#include "core/model/topic_records.h"
#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sprout {

using namespace posts;

// One picture of a post: where it goes and how its parts are made (nullopt
// when its picture cannot be encoded).
struct CloudManagerTopics::PictureUpload {
    // Complete with session key, so the upload loop can post to it without knowing whether the
    // picture is new or edited.
    std::string address;
    // Called when the picture's turn comes, not when the list is built, so the encoded bytes of
    // just one picture are held at a time.
    std::function<std::optional<MultipartParts>()> parts;
};

namespace {

// An unknown order gives nullopt, which lets the caller stop before any request instead of sending
// a made-up value.
std::optional<std::string> orderText(int32_t order)
{
    switch (order) {
    case kTopicOrderUpdate:
        return "POST_UPDATE";
    case kTopicOrderCreate:
        return "POST_CREATE";
    case kTopicOrderBest:
        return "POST_BEST";
    default:
        return std::nullopt;
    }
}

// The list's path segment and the name of its cursor.
std::optional<std::pair<const char*, const char*>> postListKind(int32_t order)
{
    // Path and cursor name are chosen together because they must match: the "new" list pages by
    // creation time, while "all" and "best" page by update time.
    switch (order) {
    case kTopicListAll:
        return std::make_pair("all", "minUpdateTime");
    case kTopicListNew:
        return std::make_pair("new", "minCreateTime");
    case kTopicListBest:
        return std::make_pair("best", "minUpdateTime");
    default:
        return std::nullopt;
    }
}

// A post id the service answered, fit to stand in the next address.
bool isPostId(const std::optional<std::string>& text)
{
    // A failed request (nullopt) and an answer that isDecimalId rejects are treated alike: the
    // post counts as not created, and no picture address is built from it.
    return text && isDecimalId(*text);
}

std::optional<std::string> pictureBytes(const platform::UIImagePtr& image, int32_t side)
{
    std::optional<platform::ImageBytes> data = UIImageExpand::scaleImageToData(image, side);
    // A picture that cannot be scaled or encoded gives nullopt rather than empty bytes, so callers
    // can tell it from a real result and stop.
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

// Accepts an empty completion. It returns void so that the publishing tasks can report and leave
// in one return statement.
void report(const CloudManagerTopics::PublishCompletion& completion, bool success, uint64_t count)
{
    if (completion)
        completion(success, count);
}

}

CloudManager& CloudManagerTopics::self()
{
    // The downcast holds because this class is only a base of CloudManager; its protected
    // constructor and destructor keep it from being created alone.
    return static_cast<CloudManager&>(*this);
}

// --- Topic groups, posts and favourites -------------------------------------

OptionalRecordList<ChildTopic> CloudManagerTopics::requestGetTopic()
{
    return listRequest<ChildTopic>("GET", ServiceAddress(self().uriChildShowFetchV3())
            .path("/topic")
            .withSessionKey(heldSessionKey(self())));
}

OptionalRecordList<TopicGroup> CloudManagerTopics::requestGetTopicCircleList()
{
    return listRequest<TopicGroup>("GET", ServiceAddress(self().uriTopicCircleFetch())
            .path("/list")
            .withSessionKey(heldSessionKey(self())));
}

std::shared_ptr<TopicIndex> CloudManagerTopics::requestGetTopicHomePageByGroupId(int64_t groupId, int32_t order)
{
    std::optional<std::string> orderName = orderText(order);
    if (!orderName)
        return nullptr;
    int32_t status = 0;
    HttpResult reply = send("GET", ServiceAddress(self().uriTopicCircleFetch())
            .path("/index")
            .id(groupId)
            .query("order", *orderName)
            .withSessionKey(heldSessionKey(self())),
                            &status);
    // The status and reply are checked before decoding, so the body of a failed request is never
    // read as a front page.
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return nullptr;
    return recordOrNothingFromReply<TopicIndex>(reply);
}

void CloudManagerTopics::asyncRequestGetTopicHomePageByGroupId(int64_t groupId, int32_t order,
                                                               std::function<void(std::shared_ptr<TopicIndex>)> completion)
{
    // The arguments are captured by value because the work runs after this call may have returned.
    waitTwin([this, groupId, order] { return requestGetTopicHomePageByGroupId(groupId, order); }, std::move(completion));
}

OptionalRecordList<TopicPost> CloudManagerTopics::requestLoadTopicByGroupId(int64_t groupId, int64_t minTime, int32_t order)
{
    auto kind = postListKind(order);
    if (!kind)
        return std::nullopt;
    // With order 2, groupId 7 and minTime 100 the path is /list/new and the query holds groupId=7
    // and minCreateTime=100. The slash ending "/list/" is needed because the kind's segment has
    // none of its own.
    return listRequest<TopicPost>("GET",
        ServiceAddress(self().uriTopicPost())
            .path("/list/")
            .path(kind->first)
            .query("groupId", groupId)
            .query(kind->second, minTime)
            .withSessionKey(heldSessionKey(self())));
}

std::shared_ptr<TopicPost> CloudManagerTopics::requestGetTopicPostDetailByPostId(int64_t postId, CMErrorPtr* error)
{
    return recordRequest<TopicPost>("GET", ServiceAddress(self().uriTopicPost())
            .path("/detail")
            .id(postId)
            .withSessionKey(heldSessionKey(self())),
                                    error, CMErrorText::Empty);
}

OptionalRecordList<TopicPostReply> CloudManagerTopics::requestGetTopicPostReplyByReplyDeploy(const TopicPostReplyDeploy& deploy)
{
    auto replies = listRequest<TopicPostReply>("GET",
        ServiceAddress(self().uriTopicPost())
                .path("/reply/list/order")
                .query("postId", deploy.postId)
                .query("preDataId", deploy.replyId)
                .flag("isDesc", deploy.isDesc)
                .flag("isSender", deploy.onlyHost)
                .flag("isPicture", deploy.onlyImage)
                .withSessionKey(heldSessionKey(self())));
    // Only a delivered list is touched; nullopt passes through as a failure. Heights are worked
    // out here, once for the whole list, so the replies arrive ready for layout at the main
    // screen's width.
    if (replies) {
        double screenWidth = platform::UIScreen::mainScreen().bounds().size.width;
        for (const auto& reply : *replies)
            reply->fillImgHeight(screenWidth);
    }
    return replies;
}

bool CloudManagerTopics::seenPostByPostId(int64_t postId)
{
    return okRequest("PUT", ServiceAddress(self().uriTopicPost())
            .path("/history")
            .id(postId)
            .withSessionKey(heldSessionKey(self())));
}

std::optional<std::string> CloudManagerTopics::joinOrQuitTopicGroupByGroupId(int64_t groupId, int32_t action)
{
    // Checked first so that the choice below can take anything other than join to mean quit.
    if (action != kTopicGroupJoin && action != kTopicGroupQuit)
        return std::nullopt;
    return textRequest("POST",
        ServiceAddress(self().uriTopicV40())
            .path(action == kTopicGroupJoin ? "/join" : "/quit")
            .id(groupId)
            .withSessionKey(heldSessionKey(self())));
}

bool CloudManagerTopics::collectTopicPostByPostId(int64_t postId, int32_t collectType, CMErrorPtr* error)
{
    // Both actions share the address apart from one segment. The lambda captures by reference,
    // which is fine as it is used only before this method returns.
    auto address = [&](std::string_view action) {
        return ServiceAddress(self().uriTopicV40()).path(action).id(postId).withSessionKey(heldSessionKey(self()));
    };
    if (collectType == kTopicCollectSet)
        return okRequest("POST", address("/set_favourite"), error);
    if (collectType == kTopicCollectRemove)
        return okRequest("DELETE", address("/remove_favourite"), error);
    // No request was made, so *error keeps whatever the caller had in it.
    return false;
}

void CloudManagerTopics::asyncCollectTopicPostByPostId(int64_t postId, int32_t collectType, FlagCompletion completion)
{
    // The helper supplies the error slot that the synchronous method fills, and hands it to the
    // completion together with the flag.
    runTwinWithError(HandBack::Wait, [this, postId, collectType](CMErrorPtr* error) {
        return collectTopicPostByPostId(postId, collectType, error);
    },
                     std::move(completion));
}

bool CloudManagerTopics::deleteTopicPostByPostId(int64_t postId)
{
    return okRequest("DELETE", ServiceAddress(self().uriTopicV40())
            .path("/delete")
            .id(postId)
            .withSessionKey(heldSessionKey(self())));
}

std::optional<std::string> CloudManagerTopics::likeTopicPostByPostId(int64_t postId)
{
    return textRequest("PUT", ServiceAddress(self().uriTopicV40())
            .path("/like")
            .id(postId)
            .withSessionKey(heldSessionKey(self())));
}

void CloudManagerTopics::asyncLikeTopicPostByPostId(int64_t postId, TextCompletion completion)
{
    waitTwin([this, postId] { return likeTopicPostByPostId(postId); }, std::move(completion));
}

OptionalRecordList<UserFavourite> CloudManagerTopics::requestGetMyCollectData(int64_t minId)
{
    return listRequest<UserFavourite>(
        "GET", ServiceAddress(self().uriBaseV3())
                .path("/user/favourite/list")
                .id(minId)
                .withSessionKey(heldSessionKey(self())));
}

// Differs from the overload above only in naming the user in the query; that one leaves the choice
// of user to the session key.
OptionalRecordList<UserFavourite> CloudManagerTopics::requestGetMyCollectData(int64_t minId, int64_t userId)
{
    return listRequest<UserFavourite>("GET",
        ServiceAddress(self().uriBaseV3())
                .path("/user/favourite/list")
                .id(minId)
                .query("userId", userId)
                .withSessionKey(heldSessionKey(self())));
}

bool CloudManagerTopics::deleteCollectBycollectId(int64_t collectId)
{
    return okRequest("DELETE", ServiceAddress(self().uriBaseV3())
            .path("/user/favourite/delete")
            .id(collectId)
            .withSessionKey(heldSessionKey(self())));
}

// --- Publishing -------------------------------------------------------------

void CloudManagerTopics::asyncPublishTopicPost(std::vector<platform::UIImagePtr> pictures, std::vector<std::string> imgDesc,
                                               TopicPost topicPost, PublishCompletion completion)
{
    // Pictures, captions and post are moved into the task, since the caller's copies may be gone
    // by the time it runs.
    platform::dispatchAsyncGlobal([this, pictures = std::move(pictures), imgDesc = std::move(imgDesc),
                                   topicPost = std::move(topicPost), completion = std::move(completion)] {
        // Captions pair with pictures by position; a mismatch would caption
        // the wrong pictures, so nothing is sent.
        if (pictures.size() != imgDesc.size())
            return report(completion, false, 0);
        // Read once, so the post and its pictures go out under the same key even if the held
        // account changes during the uploads.
        std::string key = heldSessionKey(self());
        std::optional<std::string> postId =
            self().postData(platform::prettyJson(keyValues(topicPost)), ServiceAddress(self().uriTopicV40())
                    .path("/create/topic_post")
                    .withSessionKey(key));
        // Nothing has been uploaded yet, so the count is 0.
        if (!isPostId(postId))
            return report(completion, false, 0);
        // One address serves all the pictures. No index is sent with them; they simply go out one
        // after another in the order of the vector.
        std::string address = ServiceAddress(self().uriTopicV40())
                .path("/create")
                .segment(*postId)
                .path("/picture")
                .withSessionKey(key);
        std::vector<PictureUpload> uploads;
        for (size_t i = 0; i < pictures.size(); ++i) {
            // Each entry keeps its own picture handle and caption, so it does not depend on the
            // loop variable. The equal sizes checked above keep imgDesc[i] within bounds.
            uploads.push_back({ address, [picture = pictures[i], description = imgDesc[i]]() -> std::optional<MultipartParts> {
                                   std::optional<std::string> bytes = pictureBytes(picture, kTopicPostPictureSide);
                                   if (!bytes)
                                       return std::nullopt;
                                   return MultipartParts { { "picture", *bytes }, { "description", description } };
                               } });
        }
        // Runs on this same task and returns only when finished, so passing the local list and id
        // by reference is enough.
        uploadTopicPictures(*postId, uploads, completion);
    });
}

void CloudManagerTopics::asyncEditTopicPost(std::shared_ptr<SubmitPublicPublishModel> model,
                                            std::vector<std::shared_ptr<TopicPostPicture>> /*topicPostPicArray*/,
                                            PublishCompletion completion)
{
    // The model is shared, not copied, and is read after this call returns, so the caller must
    // leave it unchanged until the final report.
    platform::dispatchAsyncGlobal([this, model = std::move(model), completion = std::move(completion)] {
        // A missing row would leave a hole in the post's pictures, so
        // nothing is sent.
        if (!model || std::any_of(model->pubModelArray.begin(), model->pubModelArray.end(), [](const auto& row) { return !row; }))
            return report(completion, false, 0);
        std::string key = heldSessionKey(self());
        // The text is saved before any picture is sent. The answered id is used for the addresses
        // of new pictures and for the closing request.
        std::optional<std::string> postId = self().postData(platform::prettyJson(keyValues(model->topicPostReq)),
                                                            ServiceAddress(self().uriTopicV40())
                                                                    .path("/edit/topic_post")
                                                                    .withSessionKey(key));
        if (!isPostId(postId))
            return report(completion, false, 0);
        std::vector<PictureUpload> uploads;
        for (const auto& row : model->pubModelArray) {
            // A row without a positive picId is a new picture and is created under the post;
            // otherwise the existing picture is edited by its own id. For post 42, picId 0 leads
            // to /create, 42, /picture, and picId 9 leads to /edit, 9, /picture.
            std::string address = row->picId <= 0
                ? ServiceAddress(self().uriTopicV40())
                        .path("/create")
                        .segment(*postId)
                        .path("/picture")
                        .withSessionKey(key)
                : ServiceAddress(self().uriTopicV40())
                        .path("/edit")
                        .id(row->picId)
                        .path("/picture")
                        .withSessionKey(key);
            uploads.push_back({ address, [row]() -> std::optional<MultipartParts> {
                                   // Both text parts are sent for each row, an absent caption as
                                   // an empty one. Unlike publishing, editing states each
                                   // picture's index explicitly.
                                   MultipartParts parts { { "description", row->descriptionStr.value_or("") },
                                                          { "pictureIndex", std::to_string(row->pictureIndex) } };
                                   // A row marked this way sends just its caption and index; its
                                   // image is not read, so a re-captioned picture is not encoded
                                   // or uploaded again.
                                   if (!row->isNotSubmitImg) {
                                       std::optional<std::string> bytes = pictureBytes(row->image, kTopicEditPictureSide);
                                       if (!bytes)
                                           return std::nullopt;
                                       parts.emplace_back("picture", *bytes);
                                   }
                                   return parts;
                               } });
        }
        uploadTopicPictures(*postId, uploads, completion);
    });
}

// Blocks its thread until the last report. It stops at the first picture that fails; those already
// sent are not withdrawn, and the closing request is then not made.
void CloudManagerTopics::uploadTopicPictures(const std::string& postId, const std::vector<PictureUpload>& uploads,
                                             const PublishCompletion& completion)
{
    for (size_t i = 0; i < uploads.size(); ++i) {
        // Encoded once, outside the retries, so each attempt sends identical parts. A picture that
        // cannot be encoded reports (false, i) with no (true, i) before it, as no attempt was
        // made.
        std::optional<MultipartParts> parts = uploads[i].parts();
        if (!parts)
            return report(completion, false, i);
        // The first callback announces an attempt, the second makes it; any answer counts as
        // arrival, even an empty text. For three pictures where the second needs two attempts, the
        // reports are (true, 0), (true, 1), (true, 1), (true, 2) and, after closing, (true, 3).
        bool sent = uploadPictureWithRetries([&] { report(completion, true, i); },
                                             [&] { return self().postMultipart(*parts, uploads[i].address).has_value(); });
        // Here i is both the index of the failed picture and the number that arrived before it.
        if (!sent)
            return report(completion, false, i);
    }
    // The post is shown only once the service knows every picture arrived,
    // so a failed closing request is a failed publication.
    // Any 2xx closes it, an empty answer included.
    bool closed = flagRequest("POST",
        ServiceAddress(self().uriTopicV40())
                .path("/notify_transfer_completed")
                .segment(postId)
                .withSessionKey(heldSessionKey(self())));
    // Without pictures the loop is skipped but the closing request is still sent, so the result is
    // (true, 0) or (false, 0). Success is final only when the count equals the number of pictures;
    // smaller counts are progress.
    report(completion, closed, uploads.size());
}

}
