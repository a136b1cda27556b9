// The topic circle against the fake back end: columns, posts, replies with
// pictures, reports, the share key, a user's posts and the search inside a
// group, with the session key each sends and the errors each reports.
#include "posts_test_support.h"

#include "core/model/json_mapper.h"
#include "core/model/profile_records.h"
#include "core/model/topic_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Adds a bounded wait and a ready-made reply to the shared fixture. The backend and manager that
// the tests use without declaring them come with that fixture, so a script set on one shapes what
// the other gets back.
class CloudManagerTopicCircleTest : public PostsTest {
protected:
    // Turns the main run loop instead of just blocking, because a completion delivered through
    // that loop could not run while this thread slept. The result must be asserted: after ten
    // seconds without the flag the wait gives up, and the variables a completion should fill would
    // still hold their starting values. A completion has to set the flag last, since the atomic
    // store is what makes its earlier writes visible here.
    static bool pump(const std::atomic<bool>& done)
    {
        return platform::RunLoop::main().runUntil([&] { return done.load(); }, 10s);
    }

    // Builds a reply in which nothing but the addressee's id varies, so a test can compare the
    // other fields with fixed values: replyTo(9) must arrive with replyToUserId 9 and replyToId 3.
    static TopicPostReply replyTo(int64_t userId)
    {
        TopicPostReply reply;
        // The quotation marks have to be escaped inside JSON and the Chinese text takes several
        // bytes per character, so a record put together without proper encoding would not parse
        // back to this string.
        reply.content = "同意 \"楼上\"";
        reply.replyToUserId = userId;
        reply.replyToUserName = "楼主";
        reply.replyToId = 3;
        return reply;
    }
};

// Each row holds a label, the call, the verb, the path and the query pairs in the order they must
// be sent. Two keys are passed because the requests follow two rules: the circle requests are
// expected to send key, the older ones at the end of the table heldKey. With an account that is
// signed in both are the same; otherwise key is empty and heldKey is not.
std::vector<WireCase> circleCases(const std::string& key, const std::string& heldKey)
{
    // Some rows pin down conversions. An offset of 20.9 goes out as "20", so the fraction is cut
    // off and not rounded. Kind 3 is neither the post nor the user kind, and its path ends right
    // after "search/". The search rows list no keyword in their query, since it travels in the
    // body. Passing nullptr for the error also shows that callers may leave it out.
    return {
        { "columns", [](CloudManager& m) { m.getTopicCircleMenus(nullptr); }, "GET", "/api/rest/topic/v40/menus",
          { { "sessionKey", key } } },
        { "column page", [](CloudManager& m) { m.getTopicCircleMenuIndexDetailWithMenuId(4, nullptr); }, "GET",
          "/api/rest/topic/v40/menu/4/index", { { "sessionKey", key } } },
        { "column posts", [](CloudManager& m) { m.getTopicCirclePostListWithMenuId(4, 20, 2, nullptr); }, "GET",
          "/api/rest/topic/v40/menu/4/posts", { { "offset", "20" }, { "postType", "2" }, { "sessionKey", key } } },
        { "post detail", [](CloudManager& m) { m.getTopicCircleDetialWithTopicPostId(61, nullptr); }, "GET",
          "/api/rest/topic/v40/post/61/detail", { { "sessionKey", key } } },
        { "replies, no filter", [](CloudManager& m) { m.getTopicCircleReplyListWithTopicPostId(61, 0, false, false, nullptr); },
          "GET", "/api/rest/topic/v40/61/reply/list",
          { { "minDataId", "0" }, { "isSender", "false" }, { "isPicture", "false" }, { "sessionKey", key } } },
        { "replies, both filters", [](CloudManager& m) { m.getTopicCircleReplyListWithTopicPostId(61, 700, true, true, nullptr); },
          "GET", "/api/rest/topic/v40/61/reply/list",
          { { "minDataId", "700" }, { "isSender", "true" }, { "isPicture", "true" }, { "sessionKey", key } } },
        { "new reply", [](CloudManager& m) { m.putTopicPostReplyCreateRequest(TopicPostReply {}, 61, nullptr, nullptr); },
          "POST", "/api/rest/topic/v40/reply/create/61", { { "sessionKey", key } } },
        { "share key", [](CloudManager& m) { m.requestTopicPostSharePublicKey(61, nullptr); }, "PUT",
          "/api/rest/v1/share/topic_post/61", { { "sessionKey", key } } },
        { "a user's posts", [](CloudManager& m) { m.getMinePublishTopicListWithUserId(9, 10, nullptr); }, "GET",
          "/api/rest/topic/v40/post/list/bysender", { { "senderId", "9" }, { "offset", "10" }, { "sessionKey", key } } },
        { "search", [](CloudManager& m) { m.getTopicSearchWithKeyword("画", 3, nullptr); }, "POST", "/api/rest/topic/v40/search",
          { { "groupId", "3" }, { "sessionKey", key } } },
        { "more posts", [](CloudManager& m) { m.getTopicSearchMoreWithKeyword("画", kTopicSearchPost, 20.9, 3, nullptr); },
          "POST", "/api/rest/topic/v40/search/post", { { "offset", "20" }, { "groupId", "3" }, { "sessionKey", key } } },
        { "more users", [](CloudManager& m) { m.getTopicSearchMoreWithKeyword("画", kTopicSearchUser, 0, 3, nullptr); },
          "POST", "/api/rest/topic/v40/search/user", { { "offset", "0" }, { "groupId", "3" }, { "sessionKey", key } } },
        { "more of another kind", [](CloudManager& m) { m.getTopicSearchMoreWithKeyword("画", 3, 5, 3, nullptr); }, "POST",
          "/api/rest/topic/v40/search/", { { "offset", "5" }, { "groupId", "3" }, { "sessionKey", key } } },
        // The older requests send the held account's key even when it is not
        // signed in.
        { "older reply", [](CloudManager& m) { m.putTopicPostReplyWithPostId(61, TopicPostReply {}, nullptr); }, "POST",
          "/api/rest/topic/v40/reply/create/61", { { "sessionKey", heldKey } } },
        { "delete reply", [](CloudManager& m) { (void)m.deleteTopicPostReplyWithReplyId(700); }, "DELETE",
          "/api/rest/topic/v40/reply/delete/700", { { "sessionKey", heldKey } } },
        { "report show", [](CloudManager& m) { (void)m.reportTopicPostAndChildShowReplyWithReplyId("BABYSHOW", 31); }, "PUT",
          "/api/rest/v4/report/BABYSHOW/31", { { "sessionKey", heldKey } } },
        { "like reply", [](CloudManager& m) { m.asyncLikeTopicPostReplyWithReplyId(700, nullptr); }, "PUT",
          "/api/rest/topic/v40/reply/like/700", { { "sessionKey", heldKey } } },
        { "sender's posts", [](CloudManager& m) { m.requestGetTopicPostWithSenderId(9, 55); }, "GET",
          "/api/rest/v3/topic/post/list/bysender", { { "senderId", "9" }, { "minDataId", "55" }, { "sessionKey", heldKey } } },
    };
}

// Gives each verb a catch-all answer, so that a table of calls can run without scripting every
// address. The rows of circleCases throw their results away, so it does not matter that a call
// expecting one record, such as the post detail, gets an empty array.
void scriptEverything(FakeBackend& backend)
{
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::text("ok"));
}

// The account is signed in here, so both rules for the key lead to the same value and one key
// fills both parameters.
TEST_F(CloudManagerTopicCircleTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    // The answers have to be scripted before the calls are made, because the table's calls go out
    // as soon as it is run.
    scriptEverything(backend);
    expectRequests(circleCases(kPostsSessionKey, kPostsSessionKey));
}

// Tells the two key rules apart. "columns" must send sessionKey with an empty value, not drop the
// parameter, while "delete reply" must still send the held key.
TEST_F(CloudManagerTopicCircleTest, CircleRequestsOfAnAccountNotSignedInSendAnEmptyKey)
{
    // Clears the flag but leaves the rest of the login record alone, so the account still holds
    // its session key. Removing the whole record would leave the older requests with no key to
    // send.
    manager.cachedAccount()->loginInfo->isLogined = 0;
    scriptEverything(backend);
    expectRequests(circleCases("", kPostsSessionKey));
}

// Checks how each asynchronous twin delivers its completion. In the Wait rows the background task
// is held until the completion has run; in the Post rows it is not. Moving a request from one way
// to the other changes the order its callers see, so such a change has to be made here too.
TEST_F(CloudManagerTopicCircleTest, EachTwinHandsBackAsItsCallersExpect)
{
    scriptEverything(backend);
    using Text = std::optional<std::string>;
    // The types given to completion() must match the callback of the twin in that row. The reply
    // like hands back its text alone, while the other rows also take an error.
    expectHandBacks({
        { "reply like", [](CloudManager& m, HandBackProbe& p) { m.asyncLikeTopicPostReplyWithReplyId(700, p.completion<Text>()); },
          HandBack::Wait },
        { "columns", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicCircleMenus(p.completion<OptionalRecordList<TopicCircleMenu>, CMErrorPtr>());
         }, HandBack::Wait },
        { "column page", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicCircleMenuIndexDetailWithMenuId(4, p.completion<std::shared_ptr<TopicMenuIndex>, CMErrorPtr>());
         }, HandBack::Wait },
        { "column posts", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicCirclePostListWithMenuId(4, 0, 1, p.completion<OptionalRecordList<TopicPostList>, CMErrorPtr>());
         }, HandBack::Wait },
        { "post detail", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicCircleDetialWithTopicPostId(61, p.completion<std::shared_ptr<TopicPostDetailResponse>, CMErrorPtr>());
         }, HandBack::Wait },
        { "replies", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicCircleReplyListWithTopicPostId(
                 61, 0, false, false, p.completion<OptionalRecordList<TopicPostReplyV40Response>, CMErrorPtr>());
         }, HandBack::Wait },
        { "new reply", [](CloudManager& m, HandBackProbe& p) {
             m.asyncPutTopicCircleReplyCreateRequest(TopicPostReply {}, 61, nullptr,
                                                     p.completion<std::shared_ptr<TopicPostReplyV40Response>, CMErrorPtr>());
         }, HandBack::Post },
        { "share key", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicPostSharePublicKey(61, p.completion<Text, CMErrorPtr>());
         }, HandBack::Post },
        { "a user's posts", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetMinePublishTopicListWithUserId(9, 0, p.completion<OptionalRecordList<TopicPostList>, CMErrorPtr>());
         }, HandBack::Post },
        { "search", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicSearchWithKeyword("a", 3, p.completion<std::shared_ptr<TopicSearch>, CMErrorPtr>());
         }, HandBack::Post },
        { "search for more", [](CloudManager& m, HandBackProbe& p) {
             m.asyncGetTopicSearchMoreWithKeyword("a", kTopicSearchPost, 0, 3, p.completion<std::shared_ptr<TopicSearch>, CMErrorPtr>());
         }, HandBack::Post },
    });
}

// Covers both ends of the contract: a success gives a result and a null error, a failure gives a
// null result and a filled error.
TEST_F(CloudManagerTopicCircleTest, TwinsHandBackResultAndError)
{
    // The service calls the column's number "id", and the mapper has to bring it into topicMenuId.
    // The 4 scripted here is the 4 expected below.
    backend.on("GET", "/api/rest/topic/v40/menus",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 4 }, { "name", "育儿" }, { "joined", true } } })));
    // The three values are the HTTP status, the service's own status and its message. The first
    // two are expected back in the error, the third is not.
    backend.on("GET", "/api/rest/topic/v40/post/61/detail", ScriptedReply::error(404, 3010, "帖子已删除"));

    std::atomic<bool> done { false };
    OptionalRecordList<TopicCircleMenu> menus;
    // Starts with an error in place, so the later check for null proves that the completion handed
    // over a null error. A variable that began as null would pass even if nothing had been written
    // to it.
    CMErrorPtr menusError = CMError::errorWithHttpStatus(1, 1, "not cleared");
    manager.asyncGetTopicCircleMenus([&](OptionalRecordList<TopicCircleMenu> list, CMErrorPtr error) {
        menus = std::move(list);
        menusError = std::move(error);
        done = true;
    });
    // These are assertions that end the test, because the lines after them dereference the list
    // and its first entry.
    ASSERT_TRUE(pump(done));
    ASSERT_TRUE(menus);
    ASSERT_EQ(menus->size(), 1u);
    EXPECT_EQ(menus->front()->topicMenuId, 4);
    EXPECT_TRUE(menus->front()->joined);
    EXPECT_EQ(menusError, nullptr);

    // The flag is still true from the first request. Left so, the next wait would end at once and
    // the checks would read detail and detailError before they were filled.
    done = false;
    std::shared_ptr<TopicPostDetailResponse> detail;
    CMErrorPtr detailError;
    manager.asyncGetTopicCircleDetialWithTopicPostId(61, [&](std::shared_ptr<TopicPostDetailResponse> found, CMErrorPtr error) {
        detail = std::move(found);
        detailError = std::move(error);
        done = true;
    });
    ASSERT_TRUE(pump(done));
    EXPECT_EQ(detail, nullptr);
    ASSERT_NE(detailError, nullptr);
    EXPECT_EQ(detailError->httpStatus, 404);
    EXPECT_EQ(detailError->serviceStatus, 3010);
    // The scripted answer did contain a text, so an empty string here means the text was dropped
    // on the way and was not just absent.
    EXPECT_EQ(detailError->errorInfo, "") << "only the reply and the share key carry the service's text";
}

// Takes the failure through the asynchronous twin and the success through the direct call, so both
// ways into the same request are used.
TEST_F(CloudManagerTopicCircleTest, ShareKeyFailureCarriesTheServiceText)
{
    backend.on("PUT", "/api/rest/v1/share/topic_post/61", ScriptedReply::error(400, 7002, "帖子不可分享"));
    std::atomic<bool> done { false };
    // Holds a value at first, so that std::nullopt afterwards can only have come from the
    // completion.
    std::optional<std::string> key = "unset";
    CMErrorPtr failure;
    manager.asyncGetTopicPostSharePublicKey(61, [&](std::optional<std::string> text, CMErrorPtr error) {
        key = std::move(text);
        failure = std::move(error);
        done = true;
    });
    ASSERT_TRUE(pump(done));
    EXPECT_EQ(key, std::nullopt);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->serviceStatus, 7002);
    EXPECT_EQ(failure->errorInfo, "帖子不可分享");

    // Replies scripted for one address are given in turn, so the old failure is removed first and
    // the key is the one answer left.
    backend.clearScript();
    backend.on("PUT", "/api/rest/v1/share/topic_post/61", ScriptedReply::text("aBc123"));
    CMErrorPtr error;
    // The answer is plain text, not JSON, and comes back unchanged, with its upper and lower case
    // intact.
    EXPECT_EQ(manager.requestTopicPostSharePublicKey(61, &error), "aBc123");
    EXPECT_EQ(error, nullptr);
}

// Follows one reply through the whole exchange: the answer is mapped to a record, and the request
// carries the record first and the picture second.
TEST_F(CloudManagerTopicCircleTest, NewReplySendsTheRecordAndAScaledPicture)
{
    backend.on("POST", "/api/rest/topic/v40/reply/create/61",
               ScriptedReply::json({ { "id", 800 }, { "content", "同意" }, { "index", 12 } }));

    CMErrorPtr error;
    // The picture is twice as wide as it is high and larger than the allowed side, so the upload
    // has to shrink it and keep its shape.
    auto created = manager.putTopicPostReplyCreateRequest(replyTo(9), 61, picture(1600, 800), &error);
    ASSERT_TRUE(created);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(created->topicReplyId, 800);
    EXPECT_EQ(created->index, 12);

    RecordedRequest request = backend.lastRequest();
    // The body must have parsed as multipart, with exactly two parts, before the parts are reached
    // by index.
    ASSERT_TRUE(request.multipartValid);
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "topicPostReply");
    // The record is parsed and compared by value, so the order of its keys and its spacing do not
    // matter. The quotation marks must come back unescaped.
    nlohmann::json record = nlohmann::json::parse(request.parts[0].content);
    EXPECT_EQ(record["content"], "同意 \"楼上\"");
    EXPECT_EQ(record["replyToUserId"], 9);
    EXPECT_EQ(record["replyToId"], 3);
    // JSON writes a line break inside a string as an escape, so a raw newline in this part can
    // only come from the indentation.
    EXPECT_NE(request.parts[0].content.find('\n'), std::string::npos) << "sent pretty-printed";
    EXPECT_EQ(request.parts[1].name, "picture");
    platform::ImageInfo info = partImage(request.parts[1]);
    EXPECT_EQ(info.format, platform::ImageFormat::Jpeg);
    // The longer side comes down to the limit and the shorter one follows: 800 / 1600 of a side of
    // 640 is 320. One pixel of tolerance leaves room for rounding.
    EXPECT_NEAR(info.width, kTopicReplyPictureSide, 1);
    EXPECT_NEAR(info.height, 320, 1);
    EXPECT_TRUE(request.signatureValid);

    // Forgets the first upload, so the part count below belongs to the second call. The scripted
    // answer stays in force, which is why this call yields a record too.
    backend.clearRequests();
    ASSERT_TRUE(manager.putTopicPostReplyCreateRequest(replyTo(0), 61, nullptr, nullptr));
    ASSERT_EQ(backend.lastRequest().parts.size(), 1u) << "without a picture only the record goes";
}

// The counterpart of the post detail's failure: a refused reply has to bring the service's message
// along with the status, so that it can be shown to the user.
TEST_F(CloudManagerTopicCircleTest, NewReplyFailureCarriesTheServiceText)
{
    backend.on("POST", "/api/rest/topic/v40/reply/create/61", ScriptedReply::error(400, 7003, "回复太频繁"));
    std::atomic<bool> done { false };
    CMErrorPtr failure;
    // The callback checks the missing record itself and passes just the error out, setting the
    // flag last so that the wait below cannot end before the error is stored.
    manager.asyncPutTopicCircleReplyCreateRequest(replyTo(0), 61, nullptr,
                                                  [&](std::shared_ptr<TopicPostReplyV40Response> reply, CMErrorPtr error) {
                                                      EXPECT_EQ(reply, nullptr);
                                                      failure = std::move(error);
                                                      done = true;
                                                  });
    ASSERT_TRUE(pump(done));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->httpStatus, 400);
    EXPECT_EQ(failure->errorInfo, "回复太频繁");
}

// This request shares its address with the newer one but differs in two ways: it returns the
// answer's text, not a mapped record, and it leaves the picture at its full size.
TEST_F(CloudManagerTopicCircleTest, OlderReplySendsItsPictureUnscaled)
{
    backend.on("POST", "/api/rest/topic/v40/reply/create/61", ScriptedReply::text("801"));
    EXPECT_EQ(manager.putTopicPostReplyWithPostId(61, replyTo(9), picture(1600, 800)), "801");
    RecordedRequest request = backend.lastRequest();
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "topicPostReply");
    EXPECT_EQ(request.parts[1].name, "picture");
    // The same 1600 by 800 picture that the newer request shrinks arrives here at its full width.
    EXPECT_NEAR(partImage(request.parts[1]).width, 1600, 1);

    backend.clearRequests();
    manager.putTopicPostReplyWithPostId(61, replyTo(9), nullptr);
    EXPECT_EQ(backend.lastRequest().parts.size(), 1u);
}

// The kind is a caller's string placed in the path, so it must be percent-encoded as a single
// segment. Otherwise its slashes would add segments and its question mark would start the query.
TEST_F(CloudManagerTopicCircleTest, ReportKindIsOnePathSegment)
{
    // The wildcard answers whatever path results, so a wrong encoding shows up in the path
    // comparison below and not as an unanswered request.
    backend.on("PUT", "/api/rest/v4/report/*", ScriptedReply::text("ok"));
    EXPECT_TRUE(manager.reportTopicPostAndChildShowReplyWithReplyId("BABYSHOWREPLY", 31));
    EXPECT_TRUE(manager.reportTopicPostAndChildShowReplyWithReplyId("TOPIC/../x?y", 31));
    RecordedRequest request = backend.lastRequest();
    // Each slash becomes %2F and the question mark %3F, while the dots stay as they are. The id 31
    // is still a segment of its own.
    EXPECT_EQ(request.path, "/api/rest/v4/report/TOPIC%2F..%2Fx%3Fy/31");
    // The session key is the whole query, so nothing after the question mark in the kind has
    // slipped into it.
    EXPECT_EQ(queryWithoutSign(request), (QueryPairs { { "sessionKey", kPostsSessionKey } }));
}

// The keyword is free text, so it goes in the body as raw bytes and needs no escaping, while the
// group and the key stay in the query.
TEST_F(CloudManagerTopicCircleTest, SearchSendsTheKeywordAsTheBody)
{
    // nlohmann reads a braced list as an object when each element is a pair that starts with a
    // string, and as an array otherwise. The extra braces around each record are what make
    // postSearch and userSearch arrays of one object.
    backend.on("POST", "/api/rest/topic/v40/search",
               ScriptedReply::json({ { "postSearch", { { { "id", 61 }, { "title", "画画课" } } } },
                                     { "userSearch", { { { "id", 9 }, { "name", "画家妈妈" } } } } }));
    // Holds characters that would mean something in a query or a form, plus an already encoded
    // space that must not be decoded. The 120 letters at the end carry the body past the 100 bytes
    // that the signature covers.
    const std::string keyword = "画画 & sessionKey=x?#%20 " + std::string(120, 'z');

    std::atomic<bool> done { false };
    std::shared_ptr<TopicSearch> found;
    manager.asyncGetTopicSearchWithKeyword(keyword, 3, [&](std::shared_ptr<TopicSearch> search, CMErrorPtr error) {
        EXPECT_EQ(error, nullptr);
        found = std::move(search);
        done = true;
    });
    ASSERT_TRUE(pump(done));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->postSearch.size(), 1u);
    EXPECT_EQ(found->postSearch[0]->topicPostId, 61);
    ASSERT_EQ(found->userSearch.size(), 1u);
    EXPECT_EQ(found->userSearch[0]->name, "画家妈妈");

    RecordedRequest request = backend.lastRequest();
    EXPECT_EQ(request.body, keyword) << "the typed bytes, unchanged";
    // The "sessionKey=x" typed in the keyword has not become a parameter: the one key here is the
    // account's.
    EXPECT_EQ(queryWithoutSign(request), (QueryPairs { { "groupId", "3" }, { "sessionKey", kPostsSessionKey } }));
    EXPECT_TRUE(request.signatureValid) << "the first 100 body bytes are signed";

    // An empty keyword is not refused; the request still goes out, with an empty body. Clearing
    // first makes sure it is this request that is looked at.
    backend.clearRequests();
    manager.getTopicSearchWithKeyword("", 3, nullptr);
    EXPECT_TRUE(backend.lastRequest().body.empty());
}

// The kind decides both the address and which of the two lists in the result is filled; the other
// list stays empty.
TEST_F(CloudManagerTopicCircleTest, SearchForMoreMapsByKind)
{
    backend.on("POST", "/api/rest/topic/v40/search/post",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 61 }, { "commentCount", 4 } } })));
    // The second user has no name, yet both are expected in the list: a missing field does not
    // drop the record.
    backend.on("POST", "/api/rest/topic/v40/search/user",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 9 }, { "name", "a" } }, { { "id", 10 } } })));
    // The address an unknown kind leads to, with nothing after the last slash.
    backend.on("POST", "/api/rest/topic/v40/search/", ScriptedReply::json(nlohmann::json::array()));

    CMErrorPtr error;
    auto posts = manager.getTopicSearchMoreWithKeyword("画", kTopicSearchPost, 20.9, 3, &error);
    ASSERT_TRUE(posts);
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(posts->postSearch.size(), 1u);
    EXPECT_EQ(posts->postSearch[0]->commentCount, 4);
    EXPECT_TRUE(posts->userSearch.empty());
    EXPECT_EQ(backend.lastRequest().body, "画");

    auto users = manager.getTopicSearchMoreWithKeyword("画", kTopicSearchUser, 0, 3, &error);
    ASSERT_TRUE(users);
    EXPECT_EQ(users->userSearch.size(), 2u);
    EXPECT_TRUE(users->postSearch.empty());

    // Puts an old error in the variable to show that the call resets it even when it returns
    // nothing.
    error = CMError::errorWithHttpStatus(1, 1, "not cleared");
    // The request is made and answered, but no list belongs to kind 3, so the result is null. A
    // caller therefore has to look at the error to tell this from a failure.
    EXPECT_EQ(manager.getTopicSearchMoreWithKeyword("画", 3, 0, 3, &error), nullptr);
    EXPECT_EQ(error, nullptr) << "another kind is no failure";
    EXPECT_EQ(backend.lastRequest().path, "/api/rest/topic/v40/search/");

    // Replaces the array with a single object. This kind expects a list, so an answer of the wrong
    // shape gives null and not a result with one post.
    backend.clearScript();
    backend.on("POST", "/api/rest/topic/v40/search/post", ScriptedReply::json({ { "id", 61 } }));
    EXPECT_EQ(manager.getTopicSearchMoreWithKeyword("画", kTopicSearchPost, 0, 3, &error), nullptr);
}

// Checks that records inside records are mapped as well: posts and pictures inside a column page,
// and short replies inside a reply.
TEST_F(CloudManagerTopicCircleTest, ColumnPageAndReplyPagesAreMapped)
{
    backend.on("GET", "/api/rest/topic/v40/menu/4/index",
               ScriptedReply::json({ { "id", 4 }, { "name", "育儿" }, { "topicposts", { { { "id", 61 }, { "pictureList", { "a.jpg" } } } } },
                                     { "loopPictures", { { { "imageUrl", "b.jpg" } } } } }));
    backend.on("GET", "/api/rest/topic/v40/61/reply/list",
               ScriptedReply::json(nlohmann::json::array(
                   { { { "id", 700 }, { "content", "好" }, { "replySimples", { { { "id", 701 }, { "content", "是" } } } } } })));

    auto page = manager.getTopicCircleMenuIndexDetailWithMenuId(4, nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->topicMenuId, 4);
    ASSERT_EQ(page->topicposts.size(), 1u);
    // The picture names are plain strings, so this list is compared directly and not through
    // mapped records.
    EXPECT_EQ(page->topicposts[0]->pictureList, std::vector<std::string> { "a.jpg" });
    ASSERT_EQ(page->loopPictures.size(), 1u);

    auto replies = manager.getTopicCircleReplyListWithTopicPostId(61, 0, false, false, nullptr);
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->size(), 1u);
    EXPECT_EQ(replies->front()->topicReplyId, 700);
    ASSERT_EQ(replies->front()->replySimples.size(), 1u);
    // The nested reply's "id" is mapped to the same field name as its parent's, so 700 and 701
    // show that the two levels are not mixed up.
    EXPECT_EQ(replies->front()->replySimples[0]->topicReplyId, 701);
}

}
}
