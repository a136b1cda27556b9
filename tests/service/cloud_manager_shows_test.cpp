// The show requests against the fake back end: what goes on the wire, what
// each reply becomes, and the flowers, reply, visitor and rank rules.
#include "posts_test_support.h"

#include "core/model/child_records.h"
#include "core/store/db_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Adds nothing to PostsTest, whose manager, back end and event recorder the tests share. Results
// come back in three ways here: as return values, through a completion, or, for asynchronous calls
// without one, as events that a test has to wait for before reading them.
class CloudManagerShowsTest : public PostsTest { };

TEST_F(CloudManagerShowsTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    const std::string key = kPostsSessionKey;
    // The school id is sent only for the school type, where it comes first and is 0 while no class
    // is chosen. The show house request names whichever of its two ids is not zero. Visitor pages
    // carry the time they continue from at the end of the path, and the times beyond 32 bits check
    // that none is cut short. The asynchronous rows whose synchronous form is listed expect the
    // same address as that form.
    const std::vector<WireCase> cases {
        { "show list of every school", [](CloudManager& m) { m.requestGetChildShow(1700, kChildShowTypeAll, "", false); },
          "GET", "/api/rest/v3/child/show/fetch",
          { { "label", "" }, { "recommend", "false" }, { "recordTime", "1700" }, { "sessionKey", key } } },
        { "recommended show list of the school without a class",
          [](CloudManager& m) { m.requestGetChildShow(0, kChildShowTypeSchool, "画画", true); }, "GET",
          "/api/rest/v3/child/show/fetch",
          { { "schoolId", "0" }, { "label", "画画" }, { "recommend", "true" }, { "recordTime", "0" }, { "sessionKey", key } } },
        { "open records", [](CloudManager& m) { m.requestGetOpenChildRecordWithChildId(7, 123456789012); }, "GET",
          "/api/rest/v3/child/record/fetch/7",
          { { "purview", "1" }, { "recordTime", "123456789012" }, { "sessionKey", key } } },
        { "flowers", [](CloudManager& m) { m.flowersWithRecordId(31); }, "PUT", "/api/rest/v2/child/show/flowers/31",
          { { "sessionKey", key } } },
        { "reply page", [](CloudManager& m) { m.requestGetChildShowReplyByShowId(31, 0, 50); }, "GET",
          "/api/rest/v2/child/show/fetch/reply/31/0", { { "pageSize", "50" }, { "sessionKey", key } } },
        { "post a reply", [](CloudManager& m) { m.replyChildRecordByRecordId(31, "好看", 9); }, "POST",
          "/api/rest/v2/child/show/reply/31", { { "sessionKey", key } } },
        { "delete a reply", [](CloudManager& m) { (void)m.deleteChildRecordReplyByReplyId(77); }, "DELETE",
          "/api/rest/v2/child/show/reply/77", { { "sessionKey", key } } },
        { "visitors of a record", [](CloudManager& m) { m.requestGetVisitorWithRecordId(31, 0, 0, 2, 10); }, "GET",
          "/api/rest/v2/child/show/fetch/visitor/31/0",
          { { "childId", "0" }, { "type", "2" }, { "pageSize", "10" }, { "sessionKey", key } } },
        { "next visitors", [](CloudManager& m) { m.requestGetVisitorWithRecordId(31, 7, 1500000000000, 2, 50); }, "GET",
          "/api/rest/v2/child/show/fetch/visitor/31/1500000000000",
          { { "childId", "7" }, { "type", "2" }, { "pageSize", "50" }, { "sessionKey", key } } },
        { "visit mark", [](CloudManager& m) { m.visitSomeBodyChildRecordByRecordId(31); }, "POST",
          "/api/rest/v2/child/show/visitor/31", { { "sessionKey", key } } },
        { "show by record", [](CloudManager& m) { m.requestGetChildShowByRecordId(31, nullptr); }, "GET",
          "/api/rest/v2/child/show/fetch/id/31", { { "sessionKey", key } } },
        { "show house by child", [](CloudManager& m) { m.requestGetShowHouseProfileByChildId(7, 0); }, "GET",
          "/api/rest/v2/child/record/fetchchild/house", { { "childId", "7" }, { "sessionKey", key } } },
        { "show house by user", [](CloudManager& m) { m.requestGetShowHouseProfileByChildId(0, 9); }, "GET",
          "/api/rest/v2/child/record/fetchchild/house", { { "userId", "9" }, { "sessionKey", key } } },
        { "rank list", [](CloudManager& m) { m.requestGetRankList(); }, "GET", "/api/rest/v3/child/show/fetch/rank",
          { { "sessionKey", key } } },
        { "child totals", [](CloudManager& m) { m.requestGetTotalFetchWithChildId(7); }, "GET",
          "/api/rest/v3/child/show/fetch/rank/7", { { "sessionKey", key } } },
        { "async show list", [](CloudManager& m) { m.asyncRequestGetChildShow(5, kChildShowTypeAll, "x", false, nullptr); },
          "GET", "/api/rest/v3/child/show/fetch",
          { { "label", "x" }, { "recommend", "false" }, { "recordTime", "5" }, { "sessionKey", key } } },
        { "async delete", [](CloudManager& m) { m.asyncDeleteChildRecordReplyByReplyId(77); }, "DELETE",
          "/api/rest/v2/child/show/reply/77", { { "sessionKey", key } } },
        { "async visitors", [](CloudManager& m) { m.asyncRequestGetVisitorWithRecordId(31, 7, 0, 2, 50); }, "GET",
          "/api/rest/v2/child/show/fetch/visitor/31/0",
          { { "childId", "7" }, { "type", "2" }, { "pageSize", "50" }, { "sessionKey", key } } },
        { "async visit mark", [](CloudManager& m) { m.asyncVisitSomeBodyChildRecordByRecordId(31); }, "POST",
          "/api/rest/v2/child/show/visitor/31", { { "sessionKey", key } } },
    };
    // Each method needs its own catch-all reply because the table mixes four of them. The replies
    // serve only to let the calls finish, as the table compares requests.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("1"));
    backend.on("POST", "/api/rest/*", ScriptedReply::json(nlohmann::json::object()));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::noContent());
    expectRequests(cases);
}

// Each row starts one asynchronous call with a completion made by the probe and expects the Wait
// way of handing back. The template arguments have to match the completion's parameters, and the
// show house passes its profile without an error.
TEST_F(CloudManagerShowsTest, CompletionsRunWhileTheBackgroundTaskWaits)
{
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    // The flowers row depends on this exact text. With another answer, such as "-1", its
    // completion would not be called at all and the probe would have nothing to observe.
    backend.on("PUT", "/api/rest/*", ScriptedReply::text("1"));
    expectHandBacks({
        { "show list", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetChildShow(0, kChildShowTypeAll, "", false, p.completion<OptionalRecordList<ChildShow>, CMErrorPtr>());
         }, HandBack::Wait },
        { "open records", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetOpenChildRecordWithChildId(7, 0, p.completion<OptionalRecordList<ChildRecord>, CMErrorPtr>());
         }, HandBack::Wait },
        { "show house", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetShowHouseProfileByChildId(7, 0, p.completion<std::shared_ptr<ShowHouseProfile>>());
         }, HandBack::Wait },
        { "flowers", [](CloudManager& m, HandBackProbe& p) { m.asyncFlowersWithRecordId(31, p.completion<bool, CMErrorPtr>()); },
          HandBack::Wait },
    });
}

TEST_F(CloudManagerShowsTest, SchoolShowListCarriesTheCurrentClassSchool)
{
    // Choosing a class supplies the school. Without this step the request would carry "schoolId"
    // 0, as the address table shows.
    manager.changeCurrentClass(kPostsClass);
    backend.on("GET", "/api/rest/v3/child/show/fetch", ScriptedReply::json(nlohmann::json::array()));

    // An empty array still yields a list, just one without entries, so the check passes. A missing
    // list would mean that the request failed or had the wrong shape.
    ASSERT_TRUE(manager.requestGetChildShow(0, kChildShowTypeSchool, "", false));
    EXPECT_EQ(backend.lastRequest().queryValue("schoolId"), std::to_string(kPostsSchool));
}

TEST_F(CloudManagerShowsTest, TypedLabelReachesTheServiceEncodedOnce)
{
    backend.on("GET", "/api/rest/v3/child/show/fetch", ScriptedReply::json(nlohmann::json::array()));
    // The labels try a space, characters that separate or end a query, a bare percent sign and
    // text that already looks encoded. The last must arrive as typed, so its percent signs have to
    // be encoded too and not taken for finished escapes.
    for (const std::string label : { "春天 来了", "a&sessionKey=x#1", "100%", "%E4%B8%AD" }) {
        backend.clearRequests();
        manager.requestGetChildShow(0, kChildShowTypeAll, label, false);
        RecordedRequest request = backend.lastRequest();
        // Compares the value as the service reads it. A label encoded twice would still contain
        // escapes here, and one not encoded would be cut at the "&" or "#".
        EXPECT_EQ(request.queryValue("label"), label);
        // A label that broke out of its value could supply a session key of its own, so the real
        // one is checked as well.
        EXPECT_EQ(request.queryValue("sessionKey"), kPostsSessionKey) << label;
        // The raw target is searched for "#" and for a space because neither may stand unencoded
        // in a request line.
        EXPECT_EQ(request.target.find('#'), std::string::npos) << label;
        EXPECT_EQ(request.target.find(' '), std::string::npos) << label;
        EXPECT_TRUE(request.signatureValid) << label;
    }
}

TEST_F(CloudManagerShowsTest, ShowsAndOpenRecordsKeepTheirPictureList)
{
    // The same record serves three requests: inside an array for the two lists and bare for the
    // request by id. Its pictures are objects, from which pictureList takes the names.
    nlohmann::json item { { "id", 31 }, { "childId", 7 }, { "childName", "朵朵" }, { "recordTime", 1600 },
                          { "childRecordPictures", { { { "picture", "a.jpg" } }, { { "picture", "b.jpg" } }, { { "picture", "c.jpg" } } } } };
    backend.on("GET", "/api/rest/v3/child/show/fetch", ScriptedReply::json(nlohmann::json::array({ item })));
    backend.on("GET", "/api/rest/v3/child/record/fetch/7", ScriptedReply::json(nlohmann::json::array({ item })));
    backend.on("GET", "/api/rest/v2/child/show/fetch/id/31", ScriptedReply::json(item));

    auto shows = manager.requestGetChildShow(0, kChildShowTypeAll, "", false);
    ASSERT_TRUE(shows);
    ASSERT_EQ(shows->size(), 1u);
    EXPECT_EQ(shows->front()->recordId, 31);
    EXPECT_EQ(shows->front()->childName, "朵朵");
    // The names keep the order in which the service sent them.
    EXPECT_EQ(shows->front()->pictureList(), (std::vector<std::string> { "a.jpg", "b.jpg", "c.jpg" }));

    auto records = manager.requestGetOpenChildRecordWithChildId(7, 0);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front()->recordId, 31);
    EXPECT_EQ(records->front()->pictureList().size(), 3u);

    CMErrorPtr error;
    auto show = manager.requestGetChildShowByRecordId(31, &error);
    ASSERT_TRUE(show);
    // Starts out null and must still be null after a successful request.
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(show->pictureList().back(), "c.jpg");
}

// An object with a success status and a failed status both give no list. A caller cannot tell the
// two apart from the result, but can tell both from an empty list.
TEST_F(CloudManagerShowsTest, ListsAreNothingUnlessTheServiceAnsweredAnArray)
{
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/*", ScriptedReply::json({ { "id", 1 } }));
    EXPECT_FALSE(manager.requestGetChildShowReplyByShowId(31, 0, 50));
    // Replies scripted for one address are kept until cleared, so the object has to go before the
    // next case is set up.
    backend.clearScript();
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/*", ScriptedReply::error(500, 1, "x"));
    EXPECT_FALSE(manager.requestGetChildShowReplyByShowId(31, 0, 50));
    backend.clearScript();
    backend.on("GET", "/api/rest/v2/child/show/fetch/reply/*",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 8 }, { "content", "棒" }, { "userName", "妈妈" } } })));
    auto replies = manager.requestGetChildShowReplyByShowId(31, 0, 50);
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->size(), 1u);
    // The reply's own "id" becomes recordReplyId.
    EXPECT_EQ(replies->front()->recordReplyId, 8);
    EXPECT_EQ(replies->front()->userName, "妈妈");
}

TEST_F(CloudManagerShowsTest, FlowersCallTheCompletionOnlyForNewFlowers)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool called;
    };
    // Only a positive count sent as plain text with a success status leads to a call. The 500 row
    // sends the same "1" to show that the status is tested too, and the object row shows that a
    // count inside JSON is not read.
    const Case cases[] = {
        { "new flowers", ScriptedReply::text("1"), true },
        { "given before", ScriptedReply::text("-1"), false },
        { "server error", ScriptedReply::text("1", 500), false },
        { "object answer", ScriptedReply::json({ { "count", 1 } }), false },
        { "no content", ScriptedReply::noContent(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.on("PUT", "/api/rest/v2/child/show/flowers/31", c.reply);
        // Counts the calls, so a completion that ran twice would fail as well as one that did not
        // run.
        std::atomic<int> calls { 0 };
        manager.asyncFlowersWithRecordId(31, [&](bool given, CMErrorPtr) {
            EXPECT_TRUE(given);
            EXPECT_TRUE(platform::isMainThread());
            ++calls;
        });
        // Four of the cases expect no call, which can only be judged after the work has been given
        // time to finish. The completion also refers to the counter above, so the work must not
        // outlast this pass of the loop.
        settle();
        EXPECT_EQ(calls.load(), c.called ? 1 : 0);
    }
    // The synchronous form gives no number when the answer has no text, which is different from a
    // count of zero.
    EXPECT_EQ(manager.flowersWithRecordId(31), std::nullopt) << "the last script is a 204 without text";
}

TEST_F(CloudManagerShowsTest, ReplyBodyNamesTheRecordTheUserAndTheAddressee)
{
    backend.on("POST", "/api/rest/v2/child/show/reply/31",
               ScriptedReply::json({ { "id", 501 }, { "content", "好看" }, { "childRecordId", 31 }, { "replyUserId", 9 } }));

    // The quotation marks check that the text is escaped when the JSON is built. Joined in as it
    // stands, it would end the string early and the body would not parse.
    auto reply = manager.replyChildRecordByRecordId(31, "好看 \"quoted\"", 9);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->recordReplyId, 501);
    EXPECT_EQ(reply->replyUserId, 9);

    RecordedRequest request = backend.lastRequest();
    nlohmann::json body = request.jsonBody();
    // "userId" is the signed-in user who writes and "replyUserId" the person answered, here 9. The
    // record's id stands in the body as well as in the path.
    EXPECT_EQ(body, (nlohmann::json { { "childRecordId", 31 }, { "userId", kPostsUser }, { "content", "好看 \"quoted\"" },
                                      { "replyUserId", 9 } }));
    // Searched in the raw body because the parsed form no longer shows how it was laid out.
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "sent pretty-printed";
    EXPECT_TRUE(request.signatureValid);

    backend.clearScript();
    backend.on("POST", "/api/rest/v2/child/show/reply/31", ScriptedReply::error(400, 7001, "太长"));
    // A refused reply gives null, and this method has no error parameter to give the reason.
    EXPECT_EQ(manager.replyChildRecordByRecordId(31, "x", 0), nullptr);
}

TEST_F(CloudManagerShowsTest, DeletingAReplyCountsEverySuccessStatus)
{
    // The body "done" has no meaning to the call. A success status is enough to count as deleted,
    // unlike the flowers, where the text decides.
    backend.on("DELETE", "/api/rest/v2/child/show/reply/77", ScriptedReply::text("done"));
    EXPECT_TRUE(manager.deleteChildRecordReplyByReplyId(77));
    backend.clearScript();
    backend.on("DELETE", "/api/rest/v2/child/show/reply/77", ScriptedReply::error(403, 2001, "no"));
    // This form takes no completion. Its outcome arrives as an event, so the test must wait before
    // it reads the recorder.
    manager.asyncDeleteChildRecordReplyByReplyId(77);
    ASSERT_TRUE(events->waitForEvents());
    EXPECT_EQ(events->events(), std::vector<std::string> { "deleteReply no" });
}

TEST_F(CloudManagerShowsTest, VisitorPagesFollowTheLastVisitorShown)
{
    // The first page is asked for with 0 at the end of the path. Its last visitor has createTime
    // 800, and that is the time the next page is scripted under.
    backend.on("GET", "/api/rest/v2/child/show/fetch/visitor/31/0",
               ScriptedReply::json(nlohmann::json::array({ { { "recordVisitorId", 1 }, { "createTime", 900 }, { "userName", "a" } },
                                                           { { "recordVisitorId", 2 }, { "createTime", 800 }, { "userName", "b" } } })));
    backend.on("GET", "/api/rest/v2/child/show/fetch/visitor/31/800", ScriptedReply::json(nlohmann::json::array()));

    auto first = manager.requestGetVisitorWithRecordId(31, 7, 0, 2, 50);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    // The next page starts from the createTime of the last visitor in hand, not from a page
    // number. The fatal size check above makes sure that there is a last visitor.
    manager.asyncRequestGetVisitorWithRecordId(31, 7, first->back()->createTime, 2, 50);
    ASSERT_TRUE(events->waitForEvents());
    // The number is the size of the page, so this is an empty page, the end of the list.
    EXPECT_EQ(events->events(), std::vector<std::string> { "visitors 0" });
    EXPECT_EQ(backend.lastRequest().path, "/api/rest/v2/child/show/fetch/visitor/31/800");
}

TEST_F(CloudManagerShowsTest, ShowByRecordFailureCarriesNoText)
{
    backend.on("GET", "/api/rest/v2/child/show/fetch/id/31", ScriptedReply::error(404, 3004, "记录不存在"));

    // The service sends a message with its refusal, but the error handed on keeps only the HTTP
    // status 404 and the service status 3004. A screen that shows errorInfo would therefore show
    // nothing for this request.
    manager.asyncRequestGetChildShowByRecordId(31);
    ASSERT_TRUE(events->waitForEvents());
    EXPECT_EQ(events->events(), std::vector<std::string> { "show nil" });
    // Checked fatally because the error is dereferenced in the lines that follow.
    ASSERT_NE(events->lastShowError, nullptr);
    EXPECT_EQ(events->lastShowError->httpStatus, 404);
    EXPECT_EQ(events->lastShowError->serviceStatus, 3004);
    EXPECT_EQ(events->lastShowError->errorInfo, "");
}

TEST_F(CloudManagerShowsTest, ShowHouseNeedsExactlyOneId)
{
    backend.on("GET", "/api/rest/v2/child/record/fetchchild/house",
               ScriptedReply::json({ { "childProfile", { { "id", 7 }, { "displayName", "朵朵" } } }, { "flowerCount", 12 } }));

    // With both ids or with neither, the call returns null before sending anything, as the request
    // count below confirms. A caller has to pass 0 for the id it does not use.
    EXPECT_EQ(manager.requestGetShowHouseProfileByChildId(7, 9), nullptr);
    EXPECT_EQ(manager.requestGetShowHouseProfileByChildId(0, 0), nullptr);
    EXPECT_EQ(backend.requestCount(), 0u);

    std::atomic<bool> done { false };
    std::shared_ptr<ShowHouseProfile> house;
    // This completion receives no error, so a null profile is the only sign of failure. It writes
    // to the two locals above, which must stay in scope until it has run.
    manager.asyncRequestGetShowHouseProfileByChildId(7, 0, [&](std::shared_ptr<ShowHouseProfile> profile) {
        house = std::move(profile);
        // Set after the profile is stored, so the waiting test cannot continue while house is
        // still empty.
        done = true;
    });
    // The completion needs the main loop to turn, so the loop is run here until the flag is set.
    // Ten seconds is the limit if it is never called.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done.load(); }, 10s));
    ASSERT_TRUE(house);
    EXPECT_EQ(house->flowerCount, 12);
    ASSERT_TRUE(house->childProfile);
    EXPECT_EQ(house->childProfile->childId, 7);
}

TEST_F(CloudManagerShowsTest, RankListComesInThreeSections)
{
    // Builds a ranking in falling order: child 100 with total 50, child 101 with 49, and so on. It
    // holds no rank, so the ranks checked below can come only from a child's position.
    auto ranking = [](int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({ { "childId", 100 + i }, { "total", 50 - i } });
        return list;
    };
    struct Case {
        int children;
        std::vector<std::vector<int64_t>> ranks;
    };
    const Case cases[] = {
        { 5, { { 1 }, { 2, 3 }, { 4, 5 } } },
        { 2, { { 1 }, { 2 } } },
        { 1, { { 1 } } },
        { 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        backend.clearScript();
        backend.on("GET", "/api/rest/v3/child/show/fetch/rank", ScriptedReply::json(ranking(c.children)));
        auto sections = manager.requestGetRankList();
        // Copies the ranks into nested lists of the same shape, so that one comparison covers both
        // the division into sections and the order within them.
        std::vector<std::vector<int64_t>> ranks;
        for (const auto& section : sections) {
            ranks.emplace_back();
            for (const auto& child : section) {
                ranks.back().push_back(child->rank);
                // The builder numbers children from 100 while ranks start at 1, so the child at
                // rank 3 must be 102. This ties each rank to the right child.
                EXPECT_EQ(child->childId, 99 + child->rank);
            }
        }
        EXPECT_EQ(ranks, c.ranks);
    }
    backend.clearScript();
    backend.on("GET", "/api/rest/v3/child/show/fetch/rank", ScriptedReply::json({ { "rank", 1 } }));
    // This method returns its sections directly, so an answer of the wrong shape looks the same as
    // a ranking without children.
    EXPECT_TRUE(manager.requestGetRankList().empty());
}

TEST_F(CloudManagerShowsTest, ChildTotalsAreMappedFromTheAnswer)
{
    // Totals for one child come as a bare object, unlike the ranking, which is an array under a
    // shorter form of the same path.
    backend.on("GET", "/api/rest/v3/child/show/fetch/rank/7", ScriptedReply::json({ { "total", 88 }, { "sevenDayTotal", 6 } }));
    auto totals = manager.requestGetTotalFetchWithChildId(7);
    // The result can be missing, so it is checked fatally before its fields are read.
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->total, 88);
    EXPECT_EQ(totals->sevenDayTotal, 6);
}

}
}
