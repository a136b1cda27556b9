// The kindergarten requests against the fake back end: searches, the class
// list and profile, and the class actions with what they do to the held
// account and the synchronisation.
#include "posts_test_support.h"
#include "session_test_support.h"

#include "core/model/school_records.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;


// Adds the main-loop wait that the tests with completions share. The fake back end, the manager
// and the event list that the tests use come in through PostsTest.
class CloudManagerKindergartenTest : public PostsTest {
protected:
    // Runs the main run loop until the flag is set or ten seconds pass. The test body occupies the
    // main thread, so a completion handed to that thread can run only while the loop is turned
    // here. Callers assert the result, so a lost completion fails the test instead of hanging it.
    static bool pump(const std::atomic<bool>& done)
    {
        return platform::RunLoop::main().runUntil([&] { return done.load(); }, 10s);
    }
};

TEST_F(CloudManagerKindergartenTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    // Each row below expects this key as the last pair of its query, after the request's own
    // parameters.
    const std::string key = kPostsSessionKey;
    // Four decimals are given here and six are expected in the queries, 31.2304 becoming
    // "31.230400", so the rows also pin the fixed number format.
    const Location here { 31.2304, 121.4737 };
    // The three "around" rows show that the mode decides which arguments are sent. The default
    // mode sends the position and the city but blanks the keyword "x". The city mode also replaces
    // the position with 0. The keyword mode sends the trimmed keyword, with position 0 and an
    // empty city although "310100" was passed. An argument the mode leaves out still appears in
    // the query as a blank or zero pair.
    const std::vector<WireCase> cases {
        { "search near a place", [&](CloudManager& m) { m.requestGetKindergarten("  阳光 ", here); }, "GET",
          "/api/rest/v2/school/query",
          { { "keyword", "阳光" }, { "lat", "31.230400" }, { "lng", "121.473700" }, { "sessionKey", key } } },
        { "search in a city", [](CloudManager& m) { m.requestGetKindergarten("\t阳光", std::string("上海")); }, "GET",
          "/api/rest/v2/school/query", { { "keyword", "阳光" }, { "city", "上海" }, { "sessionKey", key } } },
        { "around, default", [&](CloudManager& m) { m.requestGetCircumKindergarten(kCircumSearchDefault, here, "310100", "x", 20); },
          "GET", "/api/rest/school/351/search",
          { { "latitude", "31.230400" }, { "longitude", "121.473700" }, { "keyword", "" }, { "city", "310100" },
            { "offset", "20" }, { "sessionKey", key } } },
        { "around, city", [&](CloudManager& m) { m.requestGetCircumKindergarten(kCircumSearchCity, here, "310100", "x", 0); },
          "GET", "/api/rest/school/351/search",
          { { "latitude", "0" }, { "longitude", "0" }, { "keyword", "" }, { "city", "310100" }, { "offset", "0" },
            { "sessionKey", key } } },
        { "around, keyword", [&](CloudManager& m) { m.requestGetCircumKindergarten(kCircumSearchKeyword, here, "310100", " 小 ", 10); },
          "GET", "/api/rest/school/351/search",
          { { "latitude", "0" }, { "longitude", "0" }, { "keyword", "小" }, { "city", "" }, { "offset", "10" },
            { "sessionKey", key } } },
        // The class list's query begins with an empty pair ("?&").
        { "classes", [](CloudManager& m) { m.requestGetClassOfKindergarten(900); }, "GET", "/api/rest/v2/school/900/class",
          { { "", "" }, { "sessionKey", key } } },
        { "profile", [](CloudManager& m) { m.requestGetSchoolProfileDetailBySchoolId(900); }, "GET",
          "/api/rest/v2/school/query/900", { { "sessionKey", key } } },
        { "apply", [](CloudManager& m) { (void)m.doAction(kClassActionApply, 11, 7); }, "PUT", "/api/rest/v2/class/join/11/7",
          { { "action", "apply" }, { "sessionKey", key } } },
        { "quit", [](CloudManager& m) { (void)m.doAction(kClassActionQuit, 11, 7); }, "PUT", "/api/rest/v2/class/join/11/7",
          { { "action", "quit" }, { "sessionKey", key } } },
        { "withdraw", [](CloudManager& m) { m.asyncRevokeJoinClass(11, 7); }, "PUT", "/api/rest/v2/class/join/11/7",
          { { "action", "cancel" }, { "sessionKey", key } } },
        { "async search", [&](CloudManager& m) { m.asyncRequestGetKindergarten("a", here, nullptr); }, "GET",
          "/api/rest/v2/school/query",
          { { "keyword", "a" }, { "lat", "31.230400" }, { "lng", "121.473700" }, { "sessionKey", key } } },
        { "async classes", [](CloudManager& m) { m.asyncRequestGetClassOfKindergarten(900, nullptr); }, "GET",
          "/api/rest/v2/school/900/class", { { "", "" }, { "sessionKey", key } } },
    };
    // The replies are there to let the calls finish. What the manager makes of an answer is
    // checked in the later tests, while this one looks at the requests alone.
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("PUT", "/api/rest/*", ScriptedReply::json(nlohmann::json::object()));
    expectRequests(cases);
}

TEST_F(CloudManagerKindergartenTest, SearchesWaitForTheirCompletionTheClassListAndLeavingDoNot)
{
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    // A refused leave starts no synchronisation, which would keep the
    // background busy.
    backend.on("PUT", "/api/rest/*", ScriptedReply::error(400, 1, ""));
    // Each row pairs a call with the way its result must come back: Wait where the background call
    // stays until the completion has run, Post where it moves on at once. The template arguments
    // of p.completion follow the signature of each completion, so the profile has a result without
    // an error, and leaving has a bool with one.
    expectHandBacks({
        { "search near", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetKindergarten("a", Location {}, p.completion<OptionalRecordList<SchoolProfile>, CMErrorPtr>());
         }, HandBack::Wait },
        { "search in a city", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetKindergarten("a", std::string("b"), p.completion<OptionalRecordList<SchoolProfile>, CMErrorPtr>());
         }, HandBack::Wait },
        { "search around", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetCircumKindergarten(kCircumSearchCity, {}, "c", "", 0,
                                                 p.completion<OptionalRecordList<SchoolSearchData>, CMErrorPtr>());
         }, HandBack::Wait },
        { "profile", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetSchoolProfileDetailBySchoolId(900, p.completion<std::shared_ptr<SchoolProfile>>());
         }, HandBack::Wait },
        { "classes", [](CloudManager& m, HandBackProbe& p) {
             m.asyncRequestGetClassOfKindergarten(900, p.completion<OptionalRecordList<ClassProfile>, CMErrorPtr>());
         }, HandBack::Post },
        { "leave", [](CloudManager& m, HandBackProbe& p) {
             m.asyncQuitClassOfKindergartenWithCompletion(11, 7, p.completion<bool, CMErrorPtr>());
         }, HandBack::Post },
    });
}

TEST_F(CloudManagerKindergartenTest, ClassListQueryBeginsWithAnEmptyPair)
{
    backend.on("GET", "/api/rest/v2/school/900/class",
               ScriptedReply::json(nlohmann::json::array({ { { "id", 11 }, { "className", "大一班" }, { "schoolId", 900 } } })));
    // The completion stores the list first and sets the flag last, so once pump() has seen the
    // flag the list is ready to read.
    std::atomic<bool> done { false };
    OptionalRecordList<ClassProfile> classes;
    manager.asyncRequestGetClassOfKindergarten(900, [&](OptionalRecordList<ClassProfile> list, CMErrorPtr) {
        classes = std::move(list);
        done = true;
    });
    ASSERT_TRUE(pump(done));
    // The raw target is compared instead of the parsed pairs, so the characters "?&" themselves
    // are pinned. The signature is taken off first, which leaves a text that can be written down
    // in full.
    EXPECT_EQ(unsignedTarget(backend.lastRequest().target),
              std::string("/api/rest/v2/school/900/class?&sessionKey=") + kPostsSessionKey);
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 1u);
    EXPECT_EQ(classes->front()->classId, 11);
    EXPECT_EQ(classes->front()->className, "大一班");
}

TEST_F(CloudManagerKindergartenTest, TypedTextsArriveIntactAndTrimmedOnlyOfBlanks)
{
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    struct Case {
        std::string typed;
        std::string sent;
    };
    // Spaces and tabs are cut from both ends, while line breaks and inner blanks stay. The
    // characters &, =, +, % and # must be escaped on the way out: "a b+c%20#" has to arrive with
    // its %20 still three characters and not turned into a space. A text of blanks alone is sent
    // as an empty keyword and does not stop the request.
    const Case cases[] = {
        { " \t阳光&city=x \t", "阳光&city=x" },
        { "a b+c%20#", "a b+c%20#" },
        { "\n小天使\n", "\n小天使\n" },
        { "   ", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Dropping the earlier requests means a search that sends nothing cannot pass on the
        // strength of the one before it.
        backend.clearRequests();
        manager.requestGetKindergarten(c.typed, std::string("北京 市"));
        RecordedRequest request = backend.lastRequest();
        EXPECT_EQ(request.queryValue("keyword"), c.sent);
        EXPECT_EQ(request.queryValue("city"), "北京 市");
        // The three pairs are keyword, city and sessionKey. If the & in "阳光&city=x" went out
        // unescaped, the query would hold a second city and the count would be four.
        EXPECT_EQ(queryWithoutSign(request).size(), 3u) << "the text must not add a pair";
        EXPECT_TRUE(request.signatureValid);

        backend.clearRequests();
        manager.requestGetCircumKindergarten(kCircumSearchKeyword, {}, "", c.typed, 0);
        EXPECT_EQ(backend.lastRequest().queryValue("keyword"), c.sent);
        // The search around a place has six pairs in its query: latitude, longitude, keyword,
        // city, offset and sessionKey. They are all present even when the city or the keyword is
        // empty.
        EXPECT_EQ(queryWithoutSign(backend.lastRequest()).size(), 6u);
    }
}

TEST_F(CloudManagerKindergartenTest, UnknownSearchModeSendsNothing)
{
    // The mode is a plain text, so a value outside the known modes can be passed. The result is
    // nullopt and not an empty list, which keeps a search that was not made apart from one without
    // hits.
    EXPECT_EQ(manager.requestGetCircumKindergarten("nearby", {}, "", "", 0), std::nullopt);
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(CloudManagerKindergartenTest, SearchHitsAreMapped)
{
    // The id of the reply becomes schoolId, and the distance is kept as the text the server sent,
    // unit included, so it is not a number to calculate with.
    backend.on("GET", "/api/rest/school/351/search",
               ScriptedReply::json(nlohmann::json::array(
                   { { { "id", 900 }, { "shortName", "阳光" }, { "distance", "1.2km" }, { "address", "路 1 号" } } })));
    auto hits = manager.requestGetCircumKindergarten(kCircumSearchCity, {}, "310100", "", 0);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ(hits->front()->schoolId, 900);
    EXPECT_EQ(hits->front()->distance, "1.2km");

    // The earlier reply is removed so that the new one is the sole answer for this address. An
    // object where a list is expected gives nullopt, even though the request itself succeeded.
    backend.clearScript();
    backend.on("GET", "/api/rest/school/351/search", ScriptedReply::json({ { "id", 1 } }));
    EXPECT_EQ(manager.requestGetCircumKindergarten(kCircumSearchCity, {}, "310100", "", 0), std::nullopt);
}

TEST_F(CloudManagerKindergartenTest, ProfileKeepsItsRichMembersAsJsonTexts)
{
    // The reply mixes an object (desc), an array (pictures) and a plain string (notice), because
    // the mapping treats the first two differently from the third.
    nlohmann::json reply {
        { "id", 900 },
        { "fullName", "阳光幼儿园" },
        { "desc", { { "title", "简介" }, { "items", { 1, 2 } } } },
        { "pictures", { "a.jpg", "b.jpg", "c.jpg" } },
        { "notice", "plain text" },
    };
    backend.on("GET", "/api/rest/v2/school/query/900", ScriptedReply::json(reply));

    std::atomic<bool> done { false };
    std::shared_ptr<SchoolProfile> profile;
    manager.asyncRequestGetSchoolProfileDetailBySchoolId(900, [&](std::shared_ptr<SchoolProfile> found) {
        profile = std::move(found);
        done = true;
    });
    ASSERT_TRUE(pump(done));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->schoolId, 900);
    EXPECT_EQ(profile->fullName, "阳光幼儿园");
    // Both sides are compared as parsed JSON, so spacing does not matter here. The layout is
    // checked separately by looking for a line break in the text.
    EXPECT_EQ(nlohmann::json::parse(profile->pictures), reply["pictures"]);
    EXPECT_EQ(nlohmann::json::parse(profile->desc), reply["desc"]);
    EXPECT_NE(profile->pictures.find('\n'), std::string::npos) << "kept pretty-printed";
    EXPECT_EQ(profile->notice, "plain text") << "a member that is no array or object stays as mapped";
}

TEST_F(CloudManagerKindergartenTest, ClassActionSucceedsOnlyWithTheChildProfile)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool joined;
    };
    // A 2xx status is not enough for success, since the answer must also carry a child id other
    // than 0. A reply with just a display name, one with id 0 and a plain text "ok" therefore all
    // count as failures, just as the 403 does.
    const Case cases[] = {
        { "child profile", ScriptedReply::json({ { "id", 7 }, { "displayName", "朵朵" } }), true },
        { "no child id", ScriptedReply::json({ { "displayName", "朵朵" } }), false },
        { "child id 0", ScriptedReply::json({ { "id", 0 } }), false },
        { "text answer", ScriptedReply::text("ok"), false },
        { "refused", ScriptedReply::error(403, 2011, "班级已满"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.on("PUT", "/api/rest/v2/class/join/11/7", c.reply);
        // Holding the old account here keeps its memory in use, so a reloaded account cannot turn
        // up at the same address. The pointer comparisons below can therefore tell a reload from
        // an untouched account. It is taken anew in each round because a successful one replaces
        // the held account.
        std::shared_ptr<AccountInfo> before = manager.cachedAccount();
        EXPECT_EQ(manager.doAction(kClassActionApply, 11, 7), c.joined);
        std::shared_ptr<AccountInfo> after = manager.cachedAccount();
        ASSERT_TRUE(after);
        if (c.joined) {
            EXPECT_NE(after, before) << "the account is reloaded from the store";
            ASSERT_TRUE(after->loginInfo);
            EXPECT_EQ(after->loginInfo->sessionKey, kPostsSessionKey);
        } else {
            EXPECT_EQ(after, before) << "the held account stays";
        }
    }
}

// Applying differs from leaving: the synchronisation follows whether or not the server accepted
// the application.
TEST_F(CloudManagerKindergartenTest, ApplicationStartsTheSynchronisationEvenWhenRefused)
{
    backend.on("PUT", "/api/rest/v2/class/join/11/7", ScriptedReply::error(403, 2011, "班级已满"));
    // The synchronisation is made to fail, so it brings no new account data into the test. Its
    // event and its single request are still expected.
    backend.on("GET", kRelationPath, ScriptedReply::error(500, 0, ""));

    manager.asyncRequestJoinClassOfKindergarten(11, 7);
    // Two events are due, the outcome of the application and the synchronisation. They are looked
    // up by value below, so the test does not depend on which arrives first.
    ASSERT_TRUE(events->waitForEvents(2));
    auto received = events->events();
    EXPECT_NE(std::find(received.begin(), received.end(), "join no"), received.end());
    EXPECT_NE(std::find(received.begin(), received.end(), "sync"), received.end());
    EXPECT_EQ(requestsTo(backend, "GET", kRelationPath).size(), 1u);
}

TEST_F(CloudManagerKindergartenTest, LeavingSynchronisesOnlyAfterSuccess)
{
    for (bool succeeds : { false, true }) {
        SCOPED_TRACE(succeeds);
        // Requests and script are cleared in each round, so the counts below belong to this round
        // alone and the reply of the refused round does not linger.
        backend.clearRequests();
        backend.clearScript();
        backend.on("GET", kRelationPath, ScriptedReply::error(500, 0, ""));
        backend.on("PUT", "/api/rest/v2/class/join/11/7",
                   succeeds ? ScriptedReply::json({ { "id", 7 } }) : ScriptedReply::error(400, 1, ""));
        std::atomic<bool> done { false };
        // Starting from the opposite of the expected outcome makes the check fail if the
        // completion leaves the variable unwritten.
        bool left = !succeeds;
        manager.asyncQuitClassOfKindergartenWithCompletion(11, 7, [&](bool outcome, CMErrorPtr) {
            EXPECT_TRUE(platform::isMainThread());
            left = outcome;
            done = true;
        });
        ASSERT_TRUE(pump(done));
        // The completion may run before a synchronisation has sent its request. The counts are
        // taken after this wait, or the expected zero of the refused round could pass merely by
        // looking too early.
        settle();
        EXPECT_EQ(left, succeeds);
        ASSERT_EQ(requestsTo(backend, "PUT", "/api/rest/v2/class/join/11/7").size(), 1u);
        EXPECT_EQ(requestsTo(backend, "PUT", "/api/rest/v2/class/join/11/7")[0].queryValue("action"), "quit");
        EXPECT_EQ(requestsTo(backend, "GET", kRelationPath).size(), succeeds ? 1u : 0u);
    }
}

TEST_F(CloudManagerKindergartenTest, WithdrawalReportsItsOutcomeAndStartsNothing)
{
    // This is the same kind of success reply that makes leaving synchronise, so the missing
    // synchronisation comes from the withdrawal itself and not from a failed request.
    backend.on("PUT", "/api/rest/v2/class/join/11/7", ScriptedReply::json({ { "id", 7 } }));
    manager.asyncRevokeJoinClass(11, 7);
    ASSERT_TRUE(events->waitForEvents());
    settle();
    // The whole event list is compared, so an extra "sync" event would fail the test as well as a
    // wrong outcome.
    EXPECT_EQ(events->events(), std::vector<std::string> { "revoke yes" });
    EXPECT_TRUE(requestsTo(backend, "GET", kRelationPath).empty());
}

}
}
