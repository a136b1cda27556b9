/*
 * Checks how a RestCall becomes an address, a verb and a body, how a RestReply is turned into the
 * result kind a caller wants, and in which order the call functions do their work. The first two
 * groups use plain functions with tables of inputs and expected values. The last group goes
 * through FrameTest, which replaces the process-wide RestEnvironment with hooks that write to one
 * event log and keep tasks in two queues. A call there shows its HUD at once, sends from the
 * background queue, and hides the HUD and completes from the main queue, so a test has to run the
 * queues in that order before it looks at results.
 */
#include "restapi/call_frame.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <vector>

// The frame's model kind, for a stand-in type that is no generated model.
namespace sprout {
// The specialization has to stand before callModel<int> is used further down, because a template
// may not be specialized after it has been instantiated. It ignores the reply, which is enough for
// a test that passes an empty completion.
template<>
std::shared_ptr<int> replyModel<int>(const RestReply&)
{
    return std::make_shared<int>(0);
}
}

using namespace sprout;
using nlohmann::json;

namespace {

constexpr std::string_view kServer = "api.test:80";

// Sets the path alone, so the verb, base and body stay at the defaults of RestCall until a test
// changes them.
RestCall getCall(std::string_view path)
{
    RestCall call;
    call.pathTemplate = path;
    return call;
}

// ------------------------------------------------------------ request

TEST(RestRequestBuilding, PathAndQueryFollowTheBaseWithTheSessionKeyLast)
{
    struct Case {
        const char* name;
        RestCall call;
        std::string sessionKey;
        std::string url;
    };
    RestCall twoParams = getCall("/topic/v40/menu/{menuId}/posts");
    // Placeholders are named without their braces; the value 12 takes the place of {menuId}.
    twoParams.placeholders = { { "menuId", "12" } };
    twoParams.query = { { "offset", "20" }, { "postType", "1" } };
    RestCall search = getCall("/search/");
    // The search base gives /rest where the default base gives /api/rest.
    search.base = RestBase::Search;
    search.query = { { "groupId", "3" }, { "offset", "0" } };
    RestCall trailingSlash = getCall("/v1/child/");
    RestCall repeated = getCall("/a/{id}/b/{id}");
    // One entry fills both places of {id}, so /a/{id}/b/{id} becomes /a/7/b/7.
    repeated.placeholders = { { "id", "7" } };
    RestCall inPathOrder = getCall("/v3/school/class/{fromClassId}/change/{childId}/{toClassId}");
    inPathOrder.placeholders = { { "fromClassId", "1" }, { "childId", "2" }, { "toClassId", "3" } };
    RestCall fixedLiteral = getCall("/v2/class/weeksummary/{classId}/save/0");
    fixedLiteral.placeholders = { { "classId", "12" } };

    // The sessionKey pair is written even when the key is empty, and it follows the call's own
    // parameters. With no parameters it comes directly after the question mark.
    const Case cases[] = {
        { "no query parameters", getCall("/topic/v40/menus/all"), "KEY",
          "http://api.test:80/api/rest/topic/v40/menus/all?sessionKey=KEY" },
        { "parameters in order", twoParams, "KEY",
          "http://api.test:80/api/rest/topic/v40/menu/12/posts?offset=20&postType=1&sessionKey=KEY" },
        { "search service base", search, "KEY", "http://api.test:80/rest/search/?groupId=3&offset=0&sessionKey=KEY" },
        { "nobody signed in", getCall("/v3/topic/group/list"), "",
          "http://api.test:80/api/rest/v3/topic/group/list?sessionKey=" },
        { "query follows a closing slash", trailingSlash, "K", "http://api.test:80/api/rest/v1/child/?sessionKey=K" },
        { "a placeholder repeated", repeated, "K", "http://api.test:80/api/rest/a/7/b/7?sessionKey=K" },
        { "several placeholders", inPathOrder, "K", "http://api.test:80/api/rest/v3/school/class/1/change/2/3?sessionKey=K" },
        { "fixed segment stays", fixedLiteral, "K", "http://api.test:80/api/rest/v2/class/weeksummary/12/save/0?sessionKey=K" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildRestRequest(c.call, kServer, c.sessionKey).url, c.url) << c.name;
}

TEST(RestRequestBuilding, ValuesAreEncodedOnceAndCannotChangeTheAddress)
{
    RestCall call = getCall("/v4/report/{reportType}/{dataId}");
    // The second value spells out its own placeholder. It has to end up as %7BdataId%7D, that is,
    // as encoded text that is not filled in a second time.
    call.placeholders = { { "reportType", "a/b?c" }, { "dataId", "{dataId}" } };
    // The &, = and # inside the keyword become %26, %3D and %23, so the address still has exactly
    // three query pairs. A space becomes %20 and not a plus sign, and a Chinese character becomes
    // its three UTF-8 bytes, as in %E7%BB%98.
    call.query = { { "keyword", "x&sessionKey=stolen#frag" }, { "title", "绘本 100%" } };
    EXPECT_EQ(buildRestRequest(call, kServer, "k&y").url,
              "http://api.test:80/api/rest/v4/report/a%2Fb%3Fc/%7BdataId%7D"
              "?keyword=x%26sessionKey%3Dstolen%23frag&title=%E7%BB%98%E6%9C%AC%20100%25&sessionKey=k%26y");
}

TEST(RestRequestBuilding, TheServerComesFromTheCheckedHostAndPortSettings)
{
    struct Case {
        const char* host;
        const char* port;
        const char* server;
    };
    // Host and port are checked apart from each other: a refused host falls back to the default
    // host but keeps a good port 8080, and a refused port such as 70000, above the highest port
    // 65535, falls back to 80 but keeps a good host. A null port means that the setting is absent,
    // which also gives 80.
    const Case cases[] = {
        { "127.0.0.1", "8080", "127.0.0.1:8080" },
        { "api.example.org", nullptr, "api.example.org:80" },
        { "../outside", nullptr, "api.corvil.com:80" },
        { "127.0.0.1/..", "8080", "api.corvil.com:8080" },
        { "127.0.0.1", "80/../x", "127.0.0.1:80" },
        { "127.0.0.1", "70000", "127.0.0.1:80" },
    };
    auto& settings = platform::Settings::shared();
    for (const auto& c : cases) {
        settings.set("apiHost", c.host);
        if (c.port)
            settings.set("apiPort", c.port);
        else
            settings.clear("apiPort");
        // The environment is made anew for each row, so the result does not depend on whether the
        // settings are read when it is made or when apiServer is called.
        EXPECT_EQ(defaultRestEnvironment().apiServer(), c.server) << c.host << " " << (c.port ? c.port : "");
    }
    // The settings are shared by the whole process, so they are cleared for the tests that follow.
    // EXPECT_EQ does not leave the test, so a failed row still gets here.
    settings.clear("apiHost");
    settings.clear("apiPort");
}

TEST(RestRequestBuilding, CarriesVerbAndBodyUnchanged)
{
    RestCall call = getCall("/v1/chat/send/{receiverType}/{receiverId}");
    call.verb = RestVerb::PostMultipart;
    call.body = RestBody::multipart({ { "video", "V" }, { "thumb", "T" } });
    RestRequest request = buildRestRequest(call, kServer, "K");
    EXPECT_EQ(request.verb, RestVerb::PostMultipart);
    EXPECT_EQ(request.body.kind, RestBody::Kind::Parts);
    // The parts are written here in another order than they were given; MultipartEntity compares
    // equal all the same.
    EXPECT_EQ(request.body.parts, (MultipartEntity { { "thumb", "T" }, { "video", "V" } }));
}

TEST(RestRequestBuilding, ArgumentTexts)
{
    // The smallest value has no positive counterpart in 64 bits, so a conversion that negates
    // first would overflow on it.
    EXPECT_EQ(int64Text(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(int64Text(1418400000000), "1418400000000");
    EXPECT_EQ(int32Text(-7), "-7");
    EXPECT_EQ(boolText(true), "1");
    EXPECT_EQ(boolText(false), "0");
    // Whole numbers lose their decimal point, and 121.4737 keeps seven digits, where the usual
    // six-digit formatting would give 121.474.
    const std::pair<double, const char*> doubles[] = {
        { 121.0, "121" }, { 31.25, "31.25" }, { 0.1, "0.1" }, { -0.5, "-0.5" }, { 121.4737, "121.4737" }, { 0.0, "0" },
    };
    for (auto [value, text] : doubles)
        EXPECT_EQ(doubleText(value), text) << value;
}

TEST(RestBodies, WireBytesByKind)
{
    EXPECT_EQ(RestBody::none().kind, RestBody::Kind::None);

    // Empty text is still a body of kind Raw with zero bytes, which differs from having no body.
    RestBody emptyText = RestBody::rawText("");
    EXPECT_EQ(emptyText.kind, RestBody::Kind::Raw);
    EXPECT_EQ(emptyText.bytes, "");
    // Two Chinese characters of three UTF-8 bytes each make 6, so the size counts bytes and not
    // characters.
    EXPECT_EQ(RestBody::rawText("两个").bytes.size(), 6u);

    RestBody emptyArray = RestBody::rawJson(json::array());
    EXPECT_EQ(emptyArray.kind, RestBody::Kind::Raw);
    EXPECT_EQ(json::parse(emptyArray.bytes), json::array());
    RestBody ids = RestBody::rawJson(json { 3, 8 });
    // Pretty-printing puts line breaks into the bytes, so the contents are compared after parsing
    // and not as text.
    EXPECT_NE(ids.bytes.find('\n'), std::string::npos) << "pretty-printed";
    EXPECT_EQ(json::parse(ids.bytes), (json { 3, 8 }));

    // A null JSON value stands for a missing model. The next case shows that a dictionary with an
    // empty field is still sent.
    EXPECT_EQ(RestBody::model(json()).kind, RestBody::Kind::None) << "no model, no body";
    RestBody model = RestBody::model(json { { "reason", "" } });
    EXPECT_EQ(model.kind, RestBody::Kind::Json);
    EXPECT_EQ(json::parse(model.bytes), (json { { "reason", "" } }));

    AnyModel fromDictionary(json { { "keyword", "k" }, { "value", "v" } });
    EXPECT_EQ(json::parse(fromDictionary.body().bytes), (json { { "keyword", "k" }, { "value", "v" } }));
    EXPECT_EQ(AnyModel().body().kind, RestBody::Kind::None);
}

// -------------------------------------------------------------- reply

RestReply reply(int status, json value)
{
    // The false marks a reply that is not raw bytes; the raw bytes case of the TextKind test sets
    // it to true.
    return RestReply { status, std::move(value), false };
}

// A body that is plain text is kept as a dictionary under the key responseString, which is where
// replyText and replyInt look for it.
json text(const char* body)
{
    return json { { "responseString", body } };
}

TEST(RestReplies, OnlyStatusesFrom200To299Succeed)
{
    for (int status : { 200, 204, 250, 299 })
        EXPECT_TRUE(isSuccessStatus(status)) << status;
    // 199 and 300 are the nearest neighbours of the accepted range, and the two limits of int
    // guard against arithmetic that wraps round.
    for (int status : { 0, -1, 100, 199, 300, 304, 401, 500, INT_MIN, INT_MAX })
        EXPECT_FALSE(isSuccessStatus(status)) << status;
}

TEST(RestReplies, TextKind)
{
    EXPECT_EQ(replyText(reply(200, text("123"))), "123");
    EXPECT_EQ(replyText(reply(200, text("\"quoted\""))), "\"quoted\"") << "a JSON string keeps its quotes";
    // An empty text is a result of its own and must not turn into the missing result that a
    // dictionary or an array gives.
    EXPECT_EQ(replyText(reply(200, text(""))), "");
    EXPECT_EQ(replyText(reply(200, json { { "id", 1 } })), std::nullopt);
    EXPECT_EQ(replyText(reply(204, json::object())), std::nullopt);
    EXPECT_EQ(replyText(reply(200, json::array({ "a" }))), std::nullopt);
    EXPECT_EQ(replyText(RestReply { 200, json(), true }), std::nullopt) << "raw bytes";
}

TEST(RestReplies, IntegerKindReadsTheLeadingNumber)
{
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit, so "  7 days" gives 7. Text without a leading number gives 0, and values outside 32
    // bits stop at the nearer limit instead of wrapping.
    const std::pair<const char*, std::int32_t> cases[] = {
        { "12", 12 }, { "  7 days", 7 }, { "-3", -3 }, { "+4", 4 }, { "abc", 0 }, { "", 0 },
        { "99999999999", INT_MAX }, { "-99999999999", INT_MIN }, { "2147483647", INT_MAX }, { "-2147483648", INT_MIN },
    };
    for (auto [body, value] : cases)
        EXPECT_EQ(replyInt(reply(200, text(body))), value) << body;
    EXPECT_EQ(replyInt(reply(200, json { { "count", 5 } })), 0);
    EXPECT_EQ(replyInt(reply(200, json::array({ 5 }))), 0);
}

TEST(RestReplies, DictionaryKind)
{
    EXPECT_EQ(replyDictionary(reply(204, json::object())), json::object());
    EXPECT_EQ(replyDictionary(reply(200, json { { "a", 1 } })), (json { { "a", 1 } }));
    // An array gives a null value, while an empty reply gives an empty dictionary, so a caller can
    // tell a wrong shape from no content.
    EXPECT_TRUE(replyDictionary(reply(200, json::array())).is_null());
}

// -------------------------------------------------------------- frame

// The frame's queues, HUD and transport made visible: background and main
// tasks wait in their queues until the test runs them.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RestEnvironment environment;
        // The hooks capture the fixture, while the environment outlives it, which is why TearDown
        // has to install another one. The reply is read when the request runs, so a test may set
        // m_reply until it runs the background queue.
        environment.send = [this](const RestRequest& request) {
            m_events.push_back("send " + request.url);
            return m_reply;
        };
        environment.sessionKey = [this] {
            m_events.push_back("session key");
            return m_sessionKey;
        };
        environment.apiServer = [] { return std::string(kServer); };
        environment.showHud = [this](const LoadingView&) {
            m_events.push_back("show hud");
            // HUDs are numbered from 1 in the order of showing, and the number is the handle that
            // hideHud gets back. That lets a test see which HUD a call has hidden.
            return std::make_shared<int>(++m_huds);
        };
        environment.hideHud = [this](const std::shared_ptr<void>& hud) {
            m_events.push_back("hide hud " + std::to_string(*static_cast<int*>(hud.get())));
        };
        environment.runInBackground = [this](std::function<void()> task) { m_background.push_back(std::move(task)); };
        environment.runOnMain = [this](std::function<void()> task) { m_main.push_back(std::move(task)); };
        setRestEnvironment(std::move(environment));
    }

    void TearDown() override { setRestEnvironment(defaultRestEnvironment()); }

    static void run(std::deque<std::function<void()>>& queue)
    {
        while (!queue.empty()) {
            // The task leaves the queue before it runs, so it may add to the same queue; whatever
            // it adds is run as well, since the loop tests the queue again.
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
        }
    }

    void runAll()
    {
        // Background work goes first because it is what fills the main queue.
        run(m_background);
        run(m_main);
    }

    LoadingView aView()
    {
        // The frame only hands the view to the HUD, so any object will do.
        static int view;
        // An empty owner together with a bare pointer gives a shared pointer that is not null but
        // owns nothing. Nothing is deleted at the end, and the pointer must not be followed, as it
        // refers to an int.
        return LoadingView(std::shared_ptr<void>(), reinterpret_cast<platform::UIView*>(&view));
    }

    RestReply m_reply { 200, json { { "responseString", "ok" } }, false };
    std::string m_sessionKey { "KEY" };
    // One log for the hooks and the completions, so that their order among each other can be
    // compared.
    std::vector<std::string> m_events;
    std::deque<std::function<void()>> m_background;
    std::deque<std::function<void()>> m_main;
    int m_huds { 0 };
};

TEST_F(FrameTest, HudFirstThenRequestInBackgroundThenHudHiddenBeforeTheCompletion)
{
    callText(getCall("/v3/topic/post/like/{postId}"), aView(), [this](bool success, std::optional<std::string> result) {
        m_events.push_back("completion " + std::to_string(success) + " " + result.value_or("nil"));
    });
    EXPECT_EQ(m_events, (std::vector<std::string> { "show hud" })) << "nothing but the HUD before the call returns";
    ASSERT_EQ(m_background.size(), 1u);

    run(m_background);
    EXPECT_TRUE(m_events.size() == 3 && m_events[1] == "session key") << "the key is read on the background queue";
    ASSERT_EQ(m_main.size(), 1u);
    // rfind with position 0 matches at the very start only, so this asks whether the last event
    // begins with "send ".
    EXPECT_EQ(m_events.back().rfind("send ", 0), 0u) << "the completion waits for the main queue";

    run(m_main);
    // The address still shows {postId} because the call was given no value for it. The HUD goes
    // away before the completion is noted.
    EXPECT_EQ(m_events, (std::vector<std::string> {
                            "show hud", "session key",
                            "send http://api.test:80/api/rest/v3/topic/post/like/{postId}?sessionKey=KEY",
                            "hide hud 1", "completion 1 ok" }));
}

TEST_F(FrameTest, WithoutAViewNoHudIsShownAndTheCompletionStillRuns)
{
    int completions = 0;
    callNone(getCall("/v2/permission/upload/log"), nullptr, [&](bool success) {
        EXPECT_TRUE(success);
        ++completions;
    });
    runAll();
    EXPECT_EQ(completions, 1);
    for (const auto& event : m_events)
        EXPECT_EQ(event.find("hud"), std::string::npos) << event;
}

TEST_F(FrameTest, FailedStatusesGiveTheEmptyResultOfEachKind)
{
    for (int status : { 0, 199, 300, 401, 500 }) {
        // The body would give "12" or 12 on success, so an empty result can come only from the
        // status.
        m_reply = RestReply { status, json { { "responseString", "12" } }, false };
        std::vector<std::string> results;
        callNone(getCall("/p"), nullptr, [&](bool success) { results.push_back(success ? "YES" : "NO"); });
        callText(getCall("/p"), nullptr, [&](bool success, std::optional<std::string> text) {
            results.push_back(std::string(success ? "YES " : "NO ") + text.value_or("nil"));
        });
        callInt(getCall("/p"), nullptr, [&](bool success, std::int32_t value) {
            results.push_back(std::string(success ? "YES " : "NO ") + std::to_string(value));
        });
        callDictionary(getCall("/p"), nullptr, [&](bool success, json dictionary) {
            results.push_back(std::string(success ? "YES " : "NO ") + (dictionary.is_null() ? "nil" : dictionary.dump()));
        });
        // The completions hold a reference to results, so they have to run before this turn of the
        // loop ends. The queues keep the order of the calls, which fixes the order of the four
        // texts.
        runAll();
        EXPECT_EQ(results, (std::vector<std::string> { "NO", "NO nil", "NO 0", "NO nil" })) << status;
    }
}

TEST_F(FrameTest, SuccessfulRepliesAreMappedByKind)
{
    m_reply = RestReply { 299, json { { "responseString", "12" } }, false };
    std::vector<std::string> results;
    callText(getCall("/p"), nullptr, [&](bool, std::optional<std::string> text) { results.push_back(text.value_or("nil")); });
    callInt(getCall("/p"), nullptr, [&](bool, std::int32_t value) { results.push_back(std::to_string(value)); });
    callDictionary(getCall("/p"), nullptr, [&](bool, json dictionary) { results.push_back(dictionary.dump()); });
    runAll();
    EXPECT_EQ(results, (std::vector<std::string> { "12", "12", R"({"responseString":"12"})" }));
}

TEST_F(FrameTest, AnEmptyCompletionIsNeverCalledButTheHudIsStillHidden)
{
    callText(getCall("/p"), aView(), nullptr);
    callModel<int>(getCall("/p"), aView(), nullptr);
    runAll();
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(), "hide hud 1"), 1);
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(), "hide hud 2"), 1);
}

TEST_F(FrameTest, TwoCallsOnOneViewHideTheirOwnHuds)
{
    std::vector<std::string> order;
    callText(getCall("/first"), aView(), [&](bool, std::optional<std::string>) { order.push_back("first"); });
    callText(getCall("/second"), aView(), [&](bool, std::optional<std::string>) { order.push_back("second"); });
    // The second request ends first.
    auto first = std::move(m_background.front());
    m_background.pop_front();
    run(m_background);
    first();
    run(m_main);
    EXPECT_EQ(order, (std::vector<std::string> { "second", "first" }));
    std::vector<std::string> hides;
    for (const auto& event : m_events)
        if (event.rfind("hide", 0) == 0)
            hides.push_back(event);
    EXPECT_EQ(hides, (std::vector<std::string> { "hide hud 2", "hide hud 1" }));
}

TEST_F(FrameTest, WithoutATransportTheCallFailsLikeACallWithoutReply)
{
    // A copy of the fixture's environment with the transport alone removed; the queues go on
    // working.
    RestEnvironment environment = restEnvironment();
    environment.send = nullptr;
    setRestEnvironment(environment);
    // Starts without a value, so a completion that did not run is not mistaken for a failed call.
    std::optional<bool> outcome;
    callText(getCall("/p"), nullptr, [&](bool success, std::optional<std::string> text) {
        outcome = success;
        EXPECT_FALSE(text);
    });
    runAll();
    EXPECT_EQ(outcome, false);
}

}


TEST_F(FrameTest, AScopedKeyGoesWithTheCallsStartedInItsScopeOnly)
{
    {
        ScopedRestSessionKey outer("OUTER");
        callText(getCall("/v3/a"), LoadingView(), {});
        {
            // The inner scope covers the outer key for one call, and the outer key is back for the
            // call after it.
            ScopedRestSessionKey inner("INNER");
            callText(getCall("/v3/b"), LoadingView(), {});
        }
        callText(getCall("/v3/c"), LoadingView(), {});
    }
    // Outside the scopes the key comes from the environment's hook, which gives KEY.
    callText(getCall("/v3/d"), LoadingView(), {});
    // The calls run after every scope has ended: the key was taken at the call.
    runAll();
    std::vector<std::string> sent;
    for (const auto& event : m_events)
        if (event.rfind("send ", 0) == 0)
            sent.push_back(event.substr(event.find("sessionKey=")));
    EXPECT_EQ(sent, (std::vector<std::string> { "sessionKey=OUTER", "sessionKey=INNER", "sessionKey=OUTER", "sessionKey=KEY" }));
}
