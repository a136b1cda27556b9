/*
 * Sends the requests for topic posts, their replies, the circle's menus and the topic search, and
 * turns the answers into records, lists or texts. A blocking method builds a ServiceAddress, whose
 * chained calls spell the path in order, and hands it to a request helper; an async twin captures
 * its arguments by value and runs that same blocking method. Two requests read the HTTP status
 * themselves: the later reply upload and the fetching of more search hits. The older requests pass
 * a held session key and report no error; the later ones take a CMErrorPtr to fill.
 */
#include "service/cloud_manager.h"
#include "service/cloud_manager_posts_support.h"
#include "service/cloud_manager_topics.h"
#include "service/request_helpers.h"

#include "core/model/json_mapper.h"
#include "core/model/profile_records.h"
#include "core/model/topic_records.h"
#include "kit/image_expand.h"

#include "platform/foundation/json_util.h"

#include <cmath>
#include <utility>

namespace sprout {

using namespace posts;

namespace {

// The reply record as the "topicPostReply" part, then the picture, if any.
MultipartParts replyParts(const TopicPostReply& reply, const std::optional<platform::ImageBytes>& picture)
{
    MultipartParts parts { { "topicPostReply", platform::prettyJson(keyValues(reply)) } };
    if (picture)
        parts.emplace_back("picture", std::string(picture->begin(), picture->end()));
    return parts;
}

// The keyword as the raw body: its UTF-8 bytes, nothing for none.
nlohmann::json keywordBody(const std::string& keyword)
{
    // The keyword travels in the body, not the address, so it needs no URL escaping, and both
    // searches send it the same way.
    return rawBody(keyword);
}

// The whole part of an offset, as the service takes it.
std::string offsetText(double offset)
{
    // Out-of-range values would not convert; no page lies that far anyway.
    if (!std::isfinite(offset) || offset <= -9.0e18 || offset >= 9.0e18)
        return "0";
    // The cast drops the fraction toward zero, so 40.9 becomes 40. The limit of 9.0e18 lies just
    // under the largest int64_t, about 9.22e18, and NaN fails the isfinite test, so only values
    // the type can hold get here.
    return idText(static_cast<int64_t>(offset));
}

}

// --- Older reply requests and a sender's posts --------------------------------

std::optional<std::string> CloudManagerTopics::putTopicPostReplyWithPostId(int64_t postId, const TopicPostReply& topicPostReply,
                                                                           const platform::UIImagePtr& image)
{
    // The optional keeps "no image" apart from image bytes: left empty, it makes replyParts add no
    // picture part. No side limit is passed for the image here, unlike in
    // putTopicPostReplyCreateRequest.
    std::optional<platform::ImageBytes> picture;
    if (image)
        picture = UIImageExpand::imageToData(image);
    return self().postMultipart(replyParts(topicPostReply, picture), ServiceAddress(self().uriTopicV40())
            .path("/reply/create")
            .id(postId)
            .withSessionKey(heldSessionKey(self())));
}

bool CloudManagerTopics::deleteTopicPostReplyWithReplyId(int64_t replyId)
{
    return okRequest("DELETE", ServiceAddress(self().uriTopicV40())
            .path("/reply/delete")
            .id(replyId)
            .withSessionKey(heldSessionKey(self())));
}

bool CloudManagerTopics::reportTopicPostAndChildShowReplyWithReplyId(const std::string& kind, int64_t id)
{
    // kind becomes a path segment of its own, so the caller's text decides what sort of entry the
    // id refers to. The address starts from uriBaseV4 rather than the topic address its neighbours
    // use.
    return okRequest("PUT", ServiceAddress(self().uriBaseV4())
            .path("/report")
            .segment(kind)
            .id(id)
            .withSessionKey(heldSessionKey(self())));
}

std::optional<std::string> CloudManagerTopics::likeTopicPostReplyWithReplyId(int64_t replyId)
{
    return textRequest("PUT", ServiceAddress(self().uriTopicV40())
            .path("/reply/like")
            .id(replyId)
            .withSessionKey(heldSessionKey(self())));
}

void CloudManagerTopics::asyncLikeTopicPostReplyWithReplyId(int64_t replyId, TextCompletion completion)
{
    // Uses waitTwin, not runTwinWithError, because the like request has no error to hand over: the
    // completion gets only the text.
    waitTwin([this, replyId] { return likeTopicPostReplyWithReplyId(replyId); }, std::move(completion));
}

OptionalRecordList<TopicPost> CloudManagerTopics::requestGetTopicPostWithSenderId(int64_t senderId, int64_t minDataId)
{
    // Pages by minDataId, whereas getMinePublishTopicListWithUserId asks for a sender's posts by
    // offset; the two values cannot be exchanged.
    return listRequest<TopicPost>("GET",
        ServiceAddress(self().uriTopicPost())
                .path("/list/bysender")
                .query("senderId", senderId)
                .query("minDataId", minDataId)
                .withSessionKey(heldSessionKey(self())));
}

// --- Topic circle -----------------------------------------------------------

OptionalRecordList<TopicCircleMenu> CloudManagerTopics::getTopicCircleMenus(CMErrorPtr* error)
{
    // CMErrorText::Empty is passed by the requests that read or search, MoreInfo by the ones that
    // create a reply or ask for a share key; keep a new request in line with its kind.
    return listRequest<TopicCircleMenu>(
        "GET", ServiceAddress(self().uriTopicV40()).path("/menus").withSessionKey(), error, CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetTopicCircleMenus(ListCompletion<TopicCircleMenu> completion)
{
    // runTwinWithError supplies the error pointer that the blocking method fills. The circle's
    // menus, posts and replies are read with HandBack::Wait; the other twins with an error use
    // HandBack::Post.
    runTwinWithError(
        HandBack::Wait,
        [this](CMErrorPtr* error) { return getTopicCircleMenus(error); },
        std::move(completion));
}

std::shared_ptr<TopicMenuIndex> CloudManagerTopics::getTopicCircleMenuIndexDetailWithMenuId(int64_t menuId, CMErrorPtr* error)
{
    return recordRequest<TopicMenuIndex>("GET",
        ServiceAddress(self().uriTopicV40()).path("/menu").id(menuId).path("/index").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetTopicCircleMenuIndexDetailWithMenuId(int64_t menuId,
                                                                      RecordErrorCompletion<TopicMenuIndex> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, menuId](CMErrorPtr* error) { return getTopicCircleMenuIndexDetailWithMenuId(menuId, error); },
        std::move(completion));
}

OptionalRecordList<TopicPostList> CloudManagerTopics::getTopicCirclePostListWithMenuId(int64_t menuId, int64_t offset,
                                                                                      int32_t postType, CMErrorPtr* error)
{
    return listRequest<TopicPostList>("GET",
        ServiceAddress(self().uriTopicV40())
                .path("/menu")
                .id(menuId)
                .path("/posts")
                .query("offset", offset)
                .query("postType", postType)
                .withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetTopicCirclePostListWithMenuId(int64_t menuId, int64_t offset, int32_t postType,
                                                               ListCompletion<TopicPostList> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, menuId, offset, postType](CMErrorPtr* error) {
            return getTopicCirclePostListWithMenuId(menuId, offset, postType, error);
        },
        std::move(completion));
}

std::shared_ptr<TopicPostDetailResponse> CloudManagerTopics::getTopicCircleDetialWithTopicPostId(int64_t postId,
                                                                                                 CMErrorPtr* error)
{
    return recordRequest<TopicPostDetailResponse>("GET",
        ServiceAddress(self().uriTopicV40()).path("/post").id(postId).path("/detail").withSessionKey(), error,
        CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetTopicCircleDetialWithTopicPostId(int64_t postId,
                                                                  RecordErrorCompletion<TopicPostDetailResponse> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, postId](CMErrorPtr* error) { return getTopicCircleDetialWithTopicPostId(postId, error); },
        std::move(completion));
}

OptionalRecordList<TopicPostReplyV40Response> CloudManagerTopics::getTopicCircleReplyListWithTopicPostId(
    int64_t postId, int64_t minDataId, bool isSender, bool isPicture, CMErrorPtr* error)
{
    // The post id stands directly after the topic address, before /reply/list, where the menu and
    // detail requests put a path word first. The two flags are only sent along; no reply is
    // filtered out here.
    return listRequest<TopicPostReplyV40Response>("GET",
        ServiceAddress(self().uriTopicV40())
                .id(postId)
                .path("/reply/list")
                .query("minDataId", minDataId)
                .flag("isSender", isSender)
                .flag("isPicture", isPicture)
                .withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetTopicCircleReplyListWithTopicPostId(int64_t postId, int64_t minDataId, bool isSender,
                                                                     bool isPicture,
                                                                     ListCompletion<TopicPostReplyV40Response> completion)
{
    runTwinWithError(
        HandBack::Wait,
        [this, postId, minDataId, isSender, isPicture](CMErrorPtr* error) {
            // isSender and isPicture are neighbours of the same type, so swapping them would
            // compile and quietly ask for different replies; keep the order of the method's
            // parameters.
            return getTopicCircleReplyListWithTopicPostId(postId, minDataId, isSender, isPicture, error);
        },
        std::move(completion));
}

std::shared_ptr<TopicPostReplyV40Response> CloudManagerTopics::putTopicPostReplyCreateRequest(const TopicPostReply& reply,
                                                                                              int64_t topicReplyId,
                                                                                              const platform::UIImagePtr& img,
                                                                                              CMErrorPtr* error)
{
    std::optional<platform::ImageBytes> picture;
    if (img)
        picture = UIImageExpand::scaleImageToData(img, kTopicReplyPictureSide);
    // The new reply comes back as a record, which the text-only upload
    // helpers cannot hand back.
    int32_t status = 0;
    // topicReplyId takes the place after /reply/create that postId takes in
    // putTopicPostReplyWithPostId.
    HttpResult answer = HttpUtil::httpPostMultipart(
        ServiceAddress(self().uriTopicV40()).path("/reply/create").id(topicReplyId).withSessionKey().str(), {},
        replyParts(reply, picture), &status);
    // Must come before the body is read, since a refused request's answer need not hold a reply
    // record. It is given the error pointer; the parsing after it is not, so callers should test
    // the record and not just the error.
    if (!CloudManager::requestSucceeded(status, answer, error, CMErrorText::MoreInfo))
        return nullptr;
    return recordFromReply<TopicPostReplyV40Response>(answer);
}

void CloudManagerTopics::asyncPutTopicCircleReplyCreateRequest(TopicPostReply reply, int64_t topicReplyId,
                                                               platform::UIImagePtr img,
                                                               RecordErrorCompletion<TopicPostReplyV40Response> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, reply = std::move(reply), topicReplyId, img = std::move(img)](CMErrorPtr* error) {
            return putTopicPostReplyCreateRequest(reply, topicReplyId, img, error);
        },
        std::move(completion));
}

std::optional<std::string> CloudManagerTopics::requestTopicPostSharePublicKey(int64_t postId, CMErrorPtr* error)
{
    // The key comes back as plain text from a PUT on the general base address, not the topic one.
    // Nothing is stored here, so each call sends a request.
    return textRequest("PUT",
        ServiceAddress(self().uriBase()).path("/share/topic_post").id(postId).withSessionKey(), error,
        CMErrorText::MoreInfo);
}

void CloudManagerTopics::asyncGetTopicPostSharePublicKey(int64_t postId, TextErrorCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, postId](CMErrorPtr* error) { return requestTopicPostSharePublicKey(postId, error); },
        std::move(completion));
}

OptionalRecordList<TopicPostList> CloudManagerTopics::getMinePublishTopicListWithUserId(int64_t userId, int64_t offset,
                                                                                       CMErrorPtr* error)
{
    return listRequest<TopicPostList>("GET",
        ServiceAddress(self().uriTopicV40())
                .path("/post/list/bysender")
                .query("senderId", userId)
                .query("offset", offset)
                .withSessionKey(),
        error, CMErrorText::Empty);
}

void CloudManagerTopics::asyncGetMinePublishTopicListWithUserId(int64_t userId, int64_t offset,
                                                                ListCompletion<TopicPostList> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, userId, offset](CMErrorPtr* error) {
            return getMinePublishTopicListWithUserId(userId, offset, error);
        },
        std::move(completion));
}

std::shared_ptr<TopicSearch> CloudManagerTopics::getTopicSearchWithKeyword(const std::string& keyword, int64_t groupId,
                                                                           CMErrorPtr* error)
{
    // A POST though it only searches, since the keyword is the body. One TopicSearch comes back
    // for both kinds of hit; getTopicSearchMoreWithKeyword continues with one kind at a time.
    return recordRequest<TopicSearch>("POST",
        ServiceAddress(self().uriTopicV40()).path("/search").query("groupId", groupId).withSessionKey(), error,
        CMErrorText::Empty, keywordBody(keyword));
}

void CloudManagerTopics::asyncGetTopicSearchWithKeyword(std::string keyword, int64_t groupId,
                                                        RecordErrorCompletion<TopicSearch> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, keyword = std::move(keyword), groupId](CMErrorPtr* error) {
            return getTopicSearchWithKeyword(keyword, groupId, error);
        },
        std::move(completion));
}

std::shared_ptr<TopicSearch> CloudManagerTopics::getTopicSearchMoreWithKeyword(const std::string& keyword, int32_t searchType,
                                                                               double offset, int64_t groupId,
                                                                               CMErrorPtr* error)
{
    // kind is the last path word and must agree with the branches below: "post" answers are read
    // as TopicPostSearch, "user" answers as TopicUserSearch. A new search type needs an entry in
    // both places.
    const char* kind = searchType == kTopicSearchPost ? "post" : searchType == kTopicSearchUser ? "user" : "";
    int32_t status = 0;
    // recordRequest does not fit, because the reply is a bare list whose record type depends on
    // searchType, while the caller gets a TopicSearch. Hence the raw reply is kept and read
    // further down. An offset of 20.7 goes out as 20.
    HttpResult reply = send("POST",
        ServiceAddress(self().uriTopicV40())
                .path("/search")
                .segment(kind)
                .query("offset", offsetText(offset))
                .query("groupId", groupId)
                .withSessionKey(),
        &status, keywordBody(keyword));
    if (!CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty))
        return nullptr;
    // Only the list for searchType is filled; the other keeps its default, so a caller should look
    // at the one it asked for.
    auto found = std::make_shared<TopicSearch>();
    if (searchType == kTopicSearchPost) {
        // A missing list gives null, but a list with no entries is still a result, so the end of
        // the hits shows as an object with an empty list.
        auto hits = recordsFromReply<TopicPostSearch>(reply);
        if (!hits)
            return nullptr;
        found->postSearch = std::move(*hits);
    } else if (searchType == kTopicSearchUser) {
        auto hits = recordsFromReply<TopicUserSearch>(reply);
        if (!hits)
            return nullptr;
        found->userSearch = std::move(*hits);
    } else {
        return nullptr;
    }
    return found;
}

void CloudManagerTopics::asyncGetTopicSearchMoreWithKeyword(std::string keyword, int32_t searchType, double offset,
                                                            int64_t groupId, RecordErrorCompletion<TopicSearch> completion)
{
    // The closure holds its own keyword, while getTopicSearchMoreWithKeyword takes it by
    // reference; the reference stays good because that call ends before the closure does.
    runTwinWithError(
        HandBack::Post,
        [this, keyword = std::move(keyword), searchType, offset, groupId](CMErrorPtr* error) {
            return getTopicSearchMoreWithKeyword(keyword, searchType, offset, groupId, error);
        },
        std::move(completion));
}

}
