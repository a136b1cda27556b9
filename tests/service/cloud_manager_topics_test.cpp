// Topic groups, posts and favourites against the fake back end: what goes
// on the wire, the "ok" rule, the reply heights, and publishing and editing
// posts with pictures.
#include "posts_test_support.h"
#include "session_test_support.h"

#include "core/helpers/web_image_size_manager.h"
#include "core/model/child_records.h"
#include "core/model/publish_records.h"
#include "core/model/topic_records.h"

#include "platform/ui/screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout {
namespace {

// Address of the first request of a new post. Its answer is the new post's id as plain text, which
// the later requests need for their own paths.
constexpr const char* kTopicPostCreatePath = "/api/rest/topic/v40/create/topic_post";
constexpr const char* kEditPath = "/api/rest/topic/v40/edit/topic_post";
// The 77 in this path and the next is the id that the tests script as the answer to the create
// request. If one changes, the other must follow, or the uploads will find no scripted answer.
constexpr const char* kTopicPicturePath = "/api/rest/topic/v40/create/77/picture";
constexpr const char* kClosePath = "/api/rest/topic/v40/notify_transfer_completed/77";

using Report = std::pair<bool, uint64_t>;

// What a publisher reported, in order, from its background thread.
class Reports {
public:
    // The callback keeps a pointer to this object, so the object must live until the publisher is
    // done. The tests ensure that by calling settle() before it goes out of scope.
    CloudManagerTopics::PublishCompletion completion()
    {
        return [this](bool success, uint64_t count) {
            EXPECT_FALSE(platform::isMainThread()) << "publishers report from their background task";
            // The append happens on a background thread while the test thread may call list(), so
            // both take the same lock.
            std::lock_guard lock(m_mutex);
            m_reports.emplace_back(success, count);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it at leisure while later
    // reports may still be added.
    std::vector<Report> list() const
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    // Mutable so that list(), which is const, can still lock it.
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<Report> m_reports;
};

// Adds a sample post and a compact view of the traffic to the shared fixture. Publishing is
// checked from two sides: the requests that reached the back end, and the reports given to the
// caller.
class CloudManagerTopicsTest : public PostsTest {
protected:
    // The ampersand and the Chinese text must reach the service unchanged inside the JSON body.
    // Group 3 is what the publishing test expects back as groupId.
    TopicPost newPost() const
    {
        TopicPost post;
        post.title = "周末去哪儿";
        post.content = "公园 & 博物馆";
        post.groupId = 3;
        return post;
    }

    // The paths of the requests made, in order.
    std::vector<std::string> paths() const
    {
        // Joins verb and path with a space and leaves out the query, so whole sequences can be
        // compared without the signing parameters. A create request reads "POST
        // /api/rest/topic/v40/create/topic_post".
        std::vector<std::string> list;
        for (const auto& request : backend.requests())
            list.push_back(request.method + " " + request.path);
        return list;
    }
};

TEST_F(CloudManagerTopicsTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kPostsSessionKey;
    // The fields go out under other names: replyId 400 becomes preDataId and onlyImage becomes
    // isPicture. The sender filter is left at its default and must still be sent, as "false".
    TopicPostReplyDeploy deploy;
    deploy.postId = 61;
    deploy.replyId = 400;
    deploy.isDesc = true;
    deploy.onlyImage = true;
    // Some differences between rows are easy to lose. New posts are paged by minCreateTime, but
    // all posts and best posts by minUpdateTime. The favourites list sends userId just when a user
    // is given. The order codes turn into the words POST_UPDATE, POST_CREATE and POST_BEST. The
    // asynchronous rows pass an empty completion, and their requests must go out all the same.
    const std::vector<WireCase> cases {
        { "show topics", [](CloudManager& m) { m.requestGetTopic(); }, "GET", "/api/rest/v3/child/show/fetch/topic",
          { { "sessionKey", key } } },
        { "group list", [](CloudManager& m) { m.requestGetTopicCircleList(); }, "GET", "/api/rest/v3/topic/group/list",
          { { "sessionKey", key } } },
        { "front page by update", [](CloudManager& m) { m.requestGetTopicHomePageByGroupId(3, kTopicOrderUpdate); }, "GET",
          "/api/rest/v3/topic/group/index/3", { { "order", "POST_UPDATE" }, { "sessionKey", key } } },
        { "front page by creation", [](CloudManager& m) { m.requestGetTopicHomePageByGroupId(3, kTopicOrderCreate); }, "GET",
          "/api/rest/v3/topic/group/index/3", { { "order", "POST_CREATE" }, { "sessionKey", key } } },
        { "front page best", [](CloudManager& m) { m.asyncRequestGetTopicHomePageByGroupId(3, kTopicOrderBest, nullptr); },
          "GET", "/api/rest/v3/topic/group/index/3", { { "order", "POST_BEST" }, { "sessionKey", key } } },
        { "all posts", [](CloudManager& m) { m.requestLoadTopicByGroupId(3, 1700000000000, kTopicListAll); }, "GET",
          "/api/rest/v3/topic/post/list/all",
          { { "groupId", "3" }, { "minUpdateTime", "1700000000000" }, { "sessionKey", key } } },
        { "new posts", [](CloudManager& m) { m.requestLoadTopicByGroupId(3, 0, kTopicListNew); }, "GET",
          "/api/rest/v3/topic/post/list/new", { { "groupId", "3" }, { "minCreateTime", "0" }, { "sessionKey", key } } },
        { "best posts", [](CloudManager& m) { m.requestLoadTopicByGroupId(3, 5, kTopicListBest); }, "GET",
          "/api/rest/v3/topic/post/list/best", { { "groupId", "3" }, { "minUpdateTime", "5" }, { "sessionKey", key } } },
        { "post detail", [](CloudManager& m) { m.requestGetTopicPostDetailByPostId(61, nullptr); }, "GET",
          "/api/rest/v3/topic/post/detail/61", { { "sessionKey", key } } },
        { "reply list", [deploy](CloudManager& m) { m.requestGetTopicPostReplyByReplyDeploy(deploy); }, "GET",
          "/api/rest/v3/topic/post/reply/list/order",
          { { "postId", "61" }, { "preDataId", "400" }, { "isDesc", "true" }, { "isSender", "false" }, { "isPicture", "true" },
            { "sessionKey", key } } },
        { "seen", [](CloudManager& m) { (void)m.seenPostByPostId(61); }, "PUT", "/api/rest/v3/topic/post/history/61",
          { { "sessionKey", key } } },
        { "join", [](CloudManager& m) { m.joinOrQuitTopicGroupByGroupId(3, kTopicGroupJoin); }, "POST",
          "/api/rest/topic/v40/join/3", { { "sessionKey", key } } },
        { "quit", [](CloudManager& m) { m.joinOrQuitTopicGroupByGroupId(3, kTopicGroupQuit); }, "POST",
          "/api/rest/topic/v40/quit/3", { { "sessionKey", key } } },
        { "favourite", [](CloudManager& m) { (void)m.collectTopicPostByPostId(61, kTopicCollectSet); }, "POST",
          "/api/rest/topic/v40/set_favourite/61", { { "sessionKey", key } } },
        { "unfavourite", [](CloudManager& m) { m.asyncCollectTopicPostByPostId(61, kTopicCollectRemove, nullptr); }, "DELETE",
          "/api/rest/topic/v40/remove_favourite/61", { { "sessionKey", key } } },
        { "delete post", [](CloudManager& m) { (void)m.deleteTopicPostByPostId(61); }, "DELETE", "/api/rest/topic/v40/delete/61",
          { { "sessionKey", key } } },
        { "like post", [](CloudManager& m) { m.asyncLikeTopicPostByPostId(61, nullptr); }, "PUT", "/api/rest/topic/v40/like/61",
          { { "sessionKey", key } } },
        { "my favourites", [](CloudManager& m) { m.requestGetMyCollectData(0); }, "GET", "/api/rest/v3/user/favourite/list/0",
          { { "sessionKey", key } } },
        { "a user's favourites", [](CloudManager& m) { m.requestGetMyCollectData(88, 9); }, "GET",
          "/api/rest/v3/user/favourite/list/88", { { "userId", "9" }, { "sessionKey", key } } },
        { "delete favourite", [](CloudManager& m) { (void)m.deleteCollectBycollectId(88); }, "DELETE",
          "/api/rest/v3/user/favourite/delete/88", { { "sessionKey", key } } },
    };
    // One catch-all answer for each verb. The table looks at what is sent, so the answers need not
    // suit each call.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::text("ok"));
    expectRequests(cases);
}

// These three twins all hold their background task until the completion has run, so a completion
// may rely on the task not having moved on.
TEST_F(CloudManagerTopicsTest, CompletionsRunWhileTheBackgroundTaskWaits)
{
    // The page needs at least one field, since an empty object counts as no page at all.
    backend.on("GET", "/api/rest/*", ScriptedReply::json({ { "postCount", 1 } }));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("3"));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    // The callbacks differ: the favourite hands back a bool and an error, the front page and the
    // like hand back their result alone.
    expectHandBacks({
        { "front page", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetTopicHomePageByGroupId(3, kTopicOrderBest, p.completion<std::shared_ptr<TopicIndex>>());
         }, HandBack::Wait },
        { "favourite", [](CloudManager& m, HandBackProbe& p) {
             m.asyncCollectTopicPostByPostId(61, kTopicCollectSet, p.completion<bool, CMErrorPtr>());
         }, HandBack::Wait },
        { "like", [](CloudManager& m, HandBackProbe& p) {
             m.asyncLikeTopicPostByPostId(61, p.completion<std::optional<std::string>>());
         }, HandBack::Wait },
    });
}

// A code outside the known ones is turned down before a request is built. How that looks depends
// on the return type: null for a record, std::nullopt for a list or text, false for an action.
TEST_F(CloudManagerTopicsTest, CodesWithoutMeaningSendNothing)
{
    EXPECT_EQ(manager.requestGetTopicHomePageByGroupId(3, 0), nullptr);
    EXPECT_EQ(manager.requestGetTopicHomePageByGroupId(3, 4), nullptr);
    EXPECT_EQ(manager.requestLoadTopicByGroupId(3, 0, 0), std::nullopt);
    EXPECT_EQ(manager.requestLoadTopicByGroupId(3, 0, 4), std::nullopt);
    EXPECT_EQ(manager.joinOrQuitTopicGroupByGroupId(3, 2), std::nullopt);
    EXPECT_FALSE(manager.collectTopicPostByPostId(61, 2));
    EXPECT_FALSE(manager.collectTopicPostByPostId(61, -1));
    // This is the check that matters most. Nothing is scripted, so an empty result could also come
    // from a request that got no answer; a count of zero shows that none was made.
    EXPECT_EQ(backend.requestCount(), 0u);
}

// An action counts as done when the request succeeds and the answer is exactly the text "ok". The
// comparison minds upper and lower case, and a success status alone is not enough.
TEST_F(CloudManagerTopicsTest, ActionsSucceedOnlyWhenTheServiceSaysOk)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool expected;
    };
    // Each failing row breaks the rule in one way: "OK" has the wrong case, the object merely
    // contains the word, the third has no body, and the last has the right text with status 500.
    const Case cases[] = {
        { "ok", ScriptedReply::text("ok"), true },
        { "other text", ScriptedReply::text("OK"), false },
        { "object", ScriptedReply::json({ { "result", "ok" } }), false },
        { "no content", ScriptedReply::noContent(), false },
        { "failure", ScriptedReply::text("ok", 500), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the reply from the row before would still be scripted for the same
        // addresses and could be given first.
        backend.clearScript();
        // All four actions get the same reply, so that one which judged its answer by another rule
        // would stand out in its row.
        backend.on("PUT", "/api/rest/v3/topic/post/history/61", c.reply);
        backend.on("POST", "/api/rest/topic/v40/set_favourite/61", c.reply);
        backend.on("DELETE", "/api/rest/topic/v40/delete/61", c.reply);
        backend.on("DELETE", "/api/rest/v3/user/favourite/delete/88", c.reply);
        EXPECT_EQ(manager.seenPostByPostId(61), c.expected);
        EXPECT_EQ(manager.collectTopicPostByPostId(61, kTopicCollectSet), c.expected);
        EXPECT_EQ(manager.deleteTopicPostByPostId(61), c.expected);
        EXPECT_EQ(manager.deleteCollectBycollectId(88), c.expected);
    }
}

// Unlike the actions that follow the "ok" rule, liking and joining do not judge the answer.
// "joined" is passed on as it is, and its meaning is left to the caller.
TEST_F(CloudManagerTopicsTest, TextAnswersAreHandedBackAsTheyCame)
{
    backend.on("PUT", "/api/rest/topic/v40/like/61", ScriptedReply::text("12"));
    backend.on("POST", "/api/rest/topic/v40/join/3", ScriptedReply::text("joined"));
    std::atomic<bool> done { false };
    std::optional<std::string> likes;
    manager.asyncLikeTopicPostByPostId(61, [&](std::optional<std::string> text) {
        likes = std::move(text);
        done = true;
    });
    // The completion needs the main loop to turn. The assertion stops the test if the answer does
    // not come within ten seconds, before likes is compared.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    EXPECT_EQ(likes, "12");
    EXPECT_EQ(manager.joinOrQuitTopicGroupByGroupId(3, kTopicGroupJoin), "joined");
}

// Covers three outcomes: a filled page is mapped with its nested group and posts, an empty object
// gives null, and a refused detail gives null along with an error.
TEST_F(CloudManagerTopicsTest, FrontPageAndDetailAreMappedAndEmptyPagesAreNothing)
{
    backend.on("GET", "/api/rest/v3/topic/group/index/3",
               ScriptedReply::json({ { "postCount", 4 }, { "topicGroup", { { "id", 3 }, { "title", "亲子" } } },
                                     { "topPosts", { { { "id", 61 }, { "title", "置顶" } } } } }));
    auto page = manager.requestGetTopicHomePageByGroupId(3, kTopicOrderUpdate);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->postCount, 4);
    // Asserted and not merely expected, because the next line dereferences the group.
    ASSERT_TRUE(page->topicGroup);
    EXPECT_EQ(page->topicGroup->topicGroupId, 3);
    ASSERT_EQ(page->topPosts.size(), 1u);
    EXPECT_EQ(page->topPosts[0]->topicPostId, 61);

    // Removes the filled page, so that the second call to the same address is answered with the
    // empty object.
    backend.clearScript();
    backend.on("GET", "/api/rest/v3/topic/group/index/3", ScriptedReply::json(nlohmann::json::object()));
    EXPECT_EQ(manager.requestGetTopicHomePageByGroupId(3, kTopicOrderUpdate), nullptr);

    // The script holds a message, and the last check below expects it to be missing from the
    // error, while both status numbers come through.
    backend.on("GET", "/api/rest/v3/topic/post/detail/61", ScriptedReply::error(404, 3010, "帖子已删除"));
    CMErrorPtr error;
    EXPECT_EQ(manager.requestGetTopicPostDetailByPostId(61, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->httpStatus, 404);
    EXPECT_EQ(error->serviceStatus, 3010);
    EXPECT_EQ(error->errorInfo, "") << "the detail's error carries no text";
}

// A reply's height is worked out from the picture size remembered under its id and class name, not
// from the answer itself, so the sizes have to be saved before the list is requested.
TEST_F(CloudManagerTopicsTest, ReplyHeightsFollowTheRememberedPictureSizes)
{
    platform::UIScreen::mainScreen().reset();  // 320 wide: the column is 290
    // The manager is shared, so sizes saved here can outlive this test. Tests that expect an
    // unknown size should use other ids.
    auto& sizes = WebImageSizeManager::sharedManager();
    // This picture is twice as wide as the 290 column, so its height is halved too: 400 * 290 /
    // 580 = 200. The next one, 100 wide, fits as it is and keeps its 50. The third is saved for
    // another class under the id of a reply, which should then find no size and get 0.
    sizes.saveImageSize({ 580, 400 }, 9001, "TopicPostReply");
    sizes.saveImageSize({ 100, 50 }, 9002, "TopicPostReply");
    sizes.saveImageSize({ 580, 400 }, 9003, "TopicPost");
    backend.on("GET", "/api/rest/v3/topic/post/reply/list/order",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 9001 } }, { { "id", 9002 } }, { { "id", 9003 } } })));

    // An empty request object is enough; its defaults show up in the query, where isDesc must be
    // "false".
    auto replies = manager.requestGetTopicPostReplyByReplyDeploy({});
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->size(), 3u);
    EXPECT_DOUBLE_EQ((*replies)[0]->imgHeight, 200);
    EXPECT_DOUBLE_EQ((*replies)[1]->imgHeight, 50) << "never enlarged";
    EXPECT_DOUBLE_EQ((*replies)[2]->imgHeight, 0) << "a size remembered for another class does not count";
    EXPECT_EQ(backend.lastRequest().queryValue("isDesc"), "false");
}

// The shortest publishing run: a request that creates the post and one that closes it, with no
// upload between them.
TEST_F(CloudManagerTopicsTest, PublishingWithoutPicturesCreatesAndCloses)
{
    backend.on("POST", kTopicPostCreatePath, ScriptedReply::text("77"));
    // An empty object is accepted as the answer to closing; the next test shows that no content at
    // all is accepted as well.
    backend.on("POST", kClosePath, ScriptedReply::json(nlohmann::json::object()));
    Reports reports;
    manager.asyncPublishTopicPost({}, {}, newPost(), reports.completion());
    // Publishing runs in the background, so the requests and reports may be read only after this
    // wait.
    settle();

    EXPECT_EQ(paths(), (std::vector<std::string> { std::string("POST ") + kTopicPostCreatePath, std::string("POST ") + kClosePath }));
    // There is one report although two requests were made: creating the post reports a count of 0,
    // and a successful close adds nothing.
    EXPECT_EQ(reports.list(), (std::vector<Report> { { true, 0 } }));
    RecordedRequest create = backend.requests()[0];
    nlohmann::json body = create.jsonBody();
    EXPECT_EQ(body["title"], "周末去哪儿");
    EXPECT_EQ(body["content"], "公园 & 博物馆");
    EXPECT_EQ(body["groupId"], 3);
    // Neither the title nor the content has a line break, so a newline in the body comes from the
    // indentation.
    EXPECT_NE(create.body.find('\n'), std::string::npos) << "sent pretty-printed";
    EXPECT_EQ(queryWithoutSign(create), (QueryPairs { { "sessionKey", kPostsSessionKey } }));
    // Closing needs no data of its own, since the post's id is already in the path.
    EXPECT_TRUE(backend.requests()[1].body.empty());
}

// The service is told each caption in the same request as its picture, so the order of the uploads
// and the pairing by index both matter.
TEST_F(CloudManagerTopicsTest, PublishingSendsEachPictureWithItsCaptionInOrder)
{
    backend.on("POST", kTopicPostCreatePath, ScriptedReply::text("77"));
    backend.on("POST", kTopicPicturePath, ScriptedReply::text("501"));
    backend.on("POST", kClosePath, ScriptedReply::noContent());
    Reports reports;
    // The first picture is large enough to be shrunk and the second is not. The second caption is
    // empty, but it still needs its place in the list.
    manager.asyncPublishTopicPost({ picture(2560, 1000), picture(300, 200) }, { "第一张", "" }, newPost(),
                                  reports.completion());
    settle();

    EXPECT_EQ(paths(), (std::vector<std::string> { std::string("POST ") + kTopicPostCreatePath, std::string("POST ") + kTopicPicturePath,
                                                   std::string("POST ") + kTopicPicturePath, std::string("POST ") + kClosePath }));
    // The count is the number of pictures uploaded so far: 0 once the post exists, then 1 and 2.
    EXPECT_EQ(reports.list(), (std::vector<Report> { { true, 0 }, { true, 1 }, { true, 2 } }));

    std::vector<RecordedRequest> requests = backend.requests();
    // 2560 by 1000 is halved to 1280 by 500. The small picture keeps its 300 by 200 and is not
    // enlarged.
    const std::vector<std::tuple<std::string, int, int>> expected { { "第一张", 1280, 500 }, { "", 300, 200 } };
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [caption, width, height] = expected[i];
        // Request 0 created the post, so picture i is found in request i + 1.
        const RecordedRequest& upload = requests[i + 1];
        ASSERT_TRUE(upload.multipartValid);
        ASSERT_EQ(upload.parts.size(), 2u);
        // When publishing, the picture comes before its description. Editing sends the description
        // first, so the two part orders must not be mixed up.
        EXPECT_EQ(upload.parts[0].name, "picture");
        platform::ImageInfo info = partImage(upload.parts[0]);
        EXPECT_NEAR(info.width, width, 1);
        EXPECT_NEAR(info.height, height, 1);
        EXPECT_EQ(upload.parts[1].name, "description");
        // An empty caption is sent as an empty part and not left out, which is why each upload has
        // two parts.
        EXPECT_EQ(upload.parts[1].content, caption);
        EXPECT_EQ(queryWithoutSign(upload), (QueryPairs { { "sessionKey", kPostsSessionKey } }));
        EXPECT_TRUE(upload.signatureValid);
    }
}

// Runs the publisher through failures at each of its three stages and compares the reports and the
// number of requests. A later stage must not start once an earlier one has failed for good.
TEST_F(CloudManagerTopicsTest, PublishingEndsAsItsRequestsDo)
{
    struct Case {
        const char* name;
        // These lists are given out in order and the last entry repeats, so { fail, ok } fails
        // once and succeeds from then on, while { ok, fail } fails from the second request on.
        std::vector<ScriptedReply> create;
        std::vector<ScriptedReply> pictures;
        std::vector<ScriptedReply> close;
        size_t pictureCount;
        std::vector<Report> reports;
        size_t pictureRequests;
        size_t closeRequests;
    };
    const auto fail = ScriptedReply::error(500, 1, "busy");
    const auto ok = ScriptedReply::text("1");
    // A failed upload that will be tried again reports true with the count unchanged. Failing once
    // therefore gives 0, 0, 1, 2 with three uploads. A picture gets three attempts: in the fifth
    // row the first upload succeeds, the second picture fails twice with (true, 1), and its third
    // failure ends the run with (false, 1), after four uploads and no close. An answer such as
    // "77/../1" is refused as an id, so it never becomes part of a path.
    const std::vector<Case> cases {
        { "create fails", { fail }, { ok }, { ok }, 2, { { false, 0 } }, 0, 0 },
        { "create answers no id", { ScriptedReply::text("77/../1") }, { ok }, { ok }, 1, { { false, 0 } }, 0, 0 },
        { "create answers an object", { ScriptedReply::json({ { "id", 77 } }) }, { ok }, { ok }, 1, { { false, 0 } }, 0, 0 },
        { "a picture fails once", { ScriptedReply::text("77") }, { fail, ok }, { ok }, 2,
          { { true, 0 }, { true, 0 }, { true, 1 }, { true, 2 } }, 3, 1 },
        { "a picture fails every attempt", { ScriptedReply::text("77") }, { ok, fail }, { ok }, 2,
          { { true, 0 }, { true, 1 }, { true, 1 }, { true, 1 }, { false, 1 } }, 4, 0 },
        { "closing fails", { ScriptedReply::text("77") }, { ok }, { fail }, 1, { { true, 0 }, { false, 1 } }, 1, 1 },
        { "closing answers nothing", { ScriptedReply::text("77") }, { ok }, { ScriptedReply::dropped() }, 1,
          { { true, 0 }, { false, 1 } }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the script and the recorded requests are emptied, so that neither old answers nor
        // old counts reach the next row.
        backend.clearScript();
        backend.clearRequests();
        for (const auto& reply : c.create)
            backend.on("POST", kTopicPostCreatePath, reply);
        for (const auto& reply : c.pictures)
            backend.on("POST", kTopicPicturePath, reply);
        for (const auto& reply : c.close)
            backend.on("POST", kClosePath, reply);
        // Every entry is the same small picture, since this test counts uploads and does not look
        // at their content.
        std::vector<platform::UIImagePtr> pictures(c.pictureCount, picture(40, 30));
        Reports reports;
        // The captions are empty strings, but there must be as many as there are pictures, or the
        // publisher would refuse the call before its first request.
        manager.asyncPublishTopicPost(pictures, std::vector<std::string>(c.pictureCount), newPost(), reports.completion());
        settle();

        EXPECT_EQ(reports.list(), c.reports);
        // Retries count as requests here, so this number tells a run that gave up at once from one
        // that tried again.
        EXPECT_EQ(requestsTo(backend, "POST", kTopicPicturePath).size(), c.pictureRequests);
        EXPECT_EQ(requestsTo(backend, "POST", kClosePath).size(), c.closeRequests);
    }
}

// Captions are matched to pictures by position, so lists of different length are refused before
// the post is created and no half-finished post is left on the service.
TEST_F(CloudManagerTopicsTest, PublishingRefusesCaptionsThatDoNotPairWithPictures)
{
    // Every request would succeed, so the failure reported below can only come from the
    // publisher's own check.
    backend.on("POST", "/api/rest/*", ScriptedReply::text("77"));
    Reports reports;
    manager.asyncPublishTopicPost({ picture(10, 10), picture(10, 10) }, { "only one" }, newPost(), reports.completion());
    settle();
    EXPECT_EQ(reports.list(), (std::vector<Report> { { false, 0 } }));
    EXPECT_EQ(backend.requestCount(), 0u);

    // An empty completion is allowed.
    manager.asyncPublishTopicPost({}, {}, newPost(), nullptr);
    settle();
    // The refused call sent nothing, so both requests belong to the second one: the create request
    // and the close. The scripted "77" serves as the id for the first and as a plain success for
    // the other.
    EXPECT_EQ(backend.requestCount(), 2u);
}

// An edit first saves the post, then sends one request per row, then closes. The three rows stand
// for the three cases: a picture kept with a new caption, a picture replaced, and a picture added.
TEST_F(CloudManagerTopicsTest, EditingSendsEachRowToItsAddress)
{
    backend.on("POST", kEditPath, ScriptedReply::text("77"));
    backend.on("POST", "/api/rest/topic/v40/*", ScriptedReply::text("1"));
    auto model = std::make_shared<SubmitPublicPublishModel>();
    model->topicPostReq.topicId = 77;
    model->topicPostReq.groupId = 3;
    model->topicPostReq.title = "改过的";
    // Lists the pictures the post already has. The added one has no id yet and so cannot appear
    // here.
    model->topicPostReq.pictureIds = "12,13";
    // Marked as not submitting its image, so just the caption and the position go out, to the
    // address of picture 12.
    auto kept = std::make_shared<PublicPublishModel>();
    kept->picId = 12;
    kept->pictureIndex = 0;
    kept->descriptionStr = "新说明";
    kept->isNotSubmitImg = true;
    // Has both an id and an image, so the new image goes to the existing picture's address. No
    // caption is set, which must still lead to an empty description part.
    auto replaced = std::make_shared<PublicPublishModel>();
    replaced->picId = 13;
    replaced->pictureIndex = 1;
    replaced->image = picture(3000, 1500);
    // Has no id, so the row goes to the address for creating a picture under post 77, the same one
    // that publishing uses.
    auto added = std::make_shared<PublicPublishModel>();
    added->pictureIndex = 2;
    added->image = picture(100, 80);
    model->pubModelArray = { kept, replaced, added };

    Reports reports;
    manager.asyncEditTopicPost(model, {}, reports.completion());
    settle();

    // Works as in publishing: 0 after the save, then one more for each row, including the row that
    // uploads no image.
    EXPECT_EQ(reports.list(), (std::vector<Report> { { true, 0 }, { true, 1 }, { true, 2 }, { true, 3 } }));
    std::vector<RecordedRequest> requests = backend.requests();
    // Five requests: the save, three rows and the close. The count is asserted because the entries
    // are reached by index below.
    ASSERT_EQ(requests.size(), 5u);
    nlohmann::json body = requests[0].jsonBody();
    EXPECT_EQ(requests[0].path, kEditPath);
    // The model's topicId is sent under the name "id".
    EXPECT_EQ(body["id"], 77);
    EXPECT_EQ(body["pictureIds"], "12,13");
    EXPECT_EQ(body["title"], "改过的");

    EXPECT_EQ(requests[1].path, "/api/rest/topic/v40/edit/12/picture");
    // Two parts and not three: the picture part is missing because this row keeps its image.
    ASSERT_EQ(requests[1].parts.size(), 2u);
    EXPECT_EQ(requests[1].parts[0].name, "description");
    EXPECT_EQ(requests[1].parts[0].content, "新说明");
    EXPECT_EQ(requests[1].parts[1].name, "pictureIndex");
    // The position is sent as text, starting from 0, so the first picture is "0".
    EXPECT_EQ(requests[1].parts[1].content, "0");

    EXPECT_EQ(requests[2].path, "/api/rest/topic/v40/edit/13/picture");
    ASSERT_EQ(requests[2].parts.size(), 3u);
    EXPECT_EQ(requests[2].parts[0].content, "") << "no caption is an empty one";
    EXPECT_EQ(requests[2].parts[1].content, "1");
    EXPECT_EQ(requests[2].parts[2].name, "picture");
    // The 3000 wide picture comes down to 1920. The publishing test expects other numbers, 2560
    // down to 1280, so the expected sizes of the two tests cannot be swapped.
    EXPECT_NEAR(partImage(requests[2].parts[2]).width, 1920, 1);

    EXPECT_EQ(requests[3].path, "/api/rest/topic/v40/create/77/picture");
    ASSERT_EQ(requests[3].parts.size(), 3u);
    EXPECT_EQ(requests[3].parts[1].content, "2");
    // A picture that is already small is sent at its own size.
    EXPECT_NEAR(partImage(requests[3].parts[2]).width, 100, 1);

    EXPECT_EQ(requests[4].path, kClosePath);
}

// Two ways for an edit to end early, with the same single report of (false, 0). The number of
// requests is what tells them apart.
TEST_F(CloudManagerTopicsTest, EditingStopsWhenTheSaveIsRefusedOrARowIsMissing)
{
    backend.on("POST", kEditPath, ScriptedReply::error(403, 2005, "无权编辑"));
    auto model = std::make_shared<SubmitPublicPublishModel>();
    model->pubModelArray = { std::make_shared<PublicPublishModel>() };
    Reports reports;
    manager.asyncEditTopicPost(model, {}, reports.completion());
    settle();
    EXPECT_EQ(reports.list(), (std::vector<Report> { { false, 0 } }));
    // The save is the one request made. The row in the model is not sent, and a refused save is
    // not tried again.
    EXPECT_EQ(backend.requestCount(), 1u);

    backend.clearRequests();
    // The missing row comes after a valid one, so the whole list has to be checked before the
    // save, not row by row while sending.
    model->pubModelArray.push_back(nullptr);
    // A fresh collector, so the report from the first edit is not counted again.
    Reports refused;
    manager.asyncEditTopicPost(model, {}, refused.completion());
    settle();
    EXPECT_EQ(refused.list(), (std::vector<Report> { { false, 0 } }));
    EXPECT_EQ(backend.requestCount(), 0u) << "a missing row sends nothing";
}

}
}
