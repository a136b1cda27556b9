// Sign-in, sign-out, the online routine and the push alias and tags.
#include "service_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"
#include "service/public_util.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/informations.h"
#include "core/model/login_result_info.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/vendor/analytics.h"
#include "platform/vendor/crash_reporter.h"
#include "platform/vendor/push_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Sign-in by password goes to this address with PUT. Sign-in by session key uses GET on
// kRelationPath instead, the same address as the sync.
constexpr const char* kLoginPath = "/api/rest/v4/login";

// Builds the answer to a password sign-in around the relation data of a parent. The 77 is the
// relation time: it must end up in the store as Time_UserRelative and come back as the updateTime
// of the next sync.
nlohmann::json loginReply(const std::string& sessionKey)
{
    return { { "loginType", "USER_LOGIN" }, { "userLoginResult", parentRelationData(sessionKey, 77) } };
}

// Prepares the replies that follow a sign-in and records the delegate events. The recorder is new
// for each test, because the test framework builds a new fixture object each time, while the
// manager is the one shared instance of the process.
class SessionTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        manager.addDelegate(recorder);
        // The sync and the version check that every sign-in starts find
        // nothing new.
        backend.on("GET", kRelationPath, ScriptedReply::json(nlohmann::json::object()));
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/version", ScriptedReply::json({ { "version", "2.0" } }));
    }
    // Sign-in and sign-out leave work running after their event. Waiting for quiet keeps that work
    // from reaching into the next test.
    void TearDown() override { platform::runUntilQuiet(10s); }

    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        // The namespace must be written out, because this member hides the free function of the
        // same name.
        return sprout::requestsTo(backend, method, path);
    }

    CloudManager& manager = CloudManager::sharedInstance();
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
};

TEST_F(SessionTest, PasswordSignInSendsTheBodyInOrderAndStoresTheAccount)
{
    // The token in the request body is read from the user defaults, so it has to be in place
    // before the sign-in starts.
    platform::UserDefaults::standard().setString("device_token", "TOKEN-9");
    std::vector<std::string> logLines;
    // Log lines can arrive from the background thread that signs in while the test waits on the
    // main one, so the list is guarded.
    std::mutex logMutex;
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(logMutex);
        logLines.emplace_back(line);
    });
    backend.on("PUT", kLoginPath, ScriptedReply::json(loginReply("SK-1")));

    manager.asyncUserLoginWithAccountName("13800000000", "pa55-secret", "SN-1", 1);
    ASSERT_TRUE(recorder->waitFor("didLoginWithLoginResponse"));
    // The event arrives before the online routine has finished. The second wait lets its sync and
    // version check reach the back end, and lets the observer see their log lines before it is
    // taken away.
    platform::runUntilQuiet(10s);
    platform::setLogObserver(nullptr);

    auto logins = requestsTo("PUT", kLoginPath);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].queryValue("sessionKey"), std::nullopt);
    // The ordered variant keeps the members as they stand in the text. The plain json type would
    // sort them by name and hide a wrong order.
    auto body = nlohmann::ordered_json::parse(logins[0].body);
    std::vector<std::string> keys;
    for (const auto& item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "account", "platform", "password", "deviceSn", "deviceToken", "loginType", "moreinfo",
                                                "uniqueKey" }));
    EXPECT_EQ(body["account"], "13800000000");
    EXPECT_EQ(body["platform"], "ios");
    EXPECT_EQ(body["password"], "pa55-secret");
    EXPECT_EQ(body["deviceSn"], "SN-1");
    EXPECT_EQ(body["deviceToken"], "TOKEN-9");
    EXPECT_EQ(body["loginType"], 1);

    ASSERT_TRUE(recorder->lastResponse);
    EXPECT_FALSE(recorder->lastError);
    EXPECT_EQ(recorder->lastResponse->loginType, "USER_LOGIN");

    // The row is read back from the store, so these checks cover what a later start would find and
    // not just what the manager holds in memory.
    auto row = DBManager::sharedInstance().loadLoginInfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->isLogined, 1);
    EXPECT_EQ(row->sessionKey, "SK-1");
    EXPECT_EQ(row->userId, 42);
    EXPECT_EQ(manager.getSessionKey(), "SK-1");
    EXPECT_TRUE(manager.isLogined());
    EXPECT_EQ(DBManager::sharedInstance().getLongInformationItem(Time_UserRelative), 77)
        << "the relation time lands in the new account's own file";
    EXPECT_EQ(platform::CrashReporter::shared().userIdentifier(), "13800000000");

    // The online routine ran: a sync from the stored relation time and a
    // version check.
    auto syncs = requestsTo("GET", kRelationPath);
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(syncs[0].queryValue("updateTime"), "77");
    EXPECT_EQ(requestsTo("GET", "/api/rest/version").size(), 1u);

    // The password is neither stored nor logged.
    for (const auto& entry : std::filesystem::directory_iterator(platform::documentsDirectory())) {
        auto bytes = platform::readFileContents(entry.path()).value_or("");
        EXPECT_EQ(bytes.find("pa55-secret"), std::string::npos) << entry.path();
    }
    std::lock_guard lock(logMutex);
    for (const auto& line : logLines)
        EXPECT_EQ(line.find("pa55-secret"), std::string::npos) << line;
}

TEST_F(SessionTest, FailedSignInsReportTheErrorAndStoreNothing)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        int64_t httpStatus;
        int64_t serviceStatus;
        std::string text;
    };
    // Both 2xx rows are failures: without an account in the answer there is nothing to sign in to.
    // They keep their own HTTP status, 200 or 204, with service status 0 and no text, whereas the
    // refused password passes on the server's code and text.
    const Case cases[] = {
        { "wrong password", ScriptedReply::error(400, 2001, "bad password"), 400, 2001, "bad password" },
        { "2xx without a reply", ScriptedReply {}, 200, 0, "" },
        { "2xx with an empty reply", ScriptedReply::noContent(), 204, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.on("PUT", kLoginPath, c.reply);
        // Declared inside the loop, so an error left from the previous row cannot satisfy the
        // check.
        CMErrorPtr error;
        EXPECT_FALSE(manager.userLoginWithAccountName("13800000000", "x", "SN", 1, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->httpStatus, c.httpStatus);
        EXPECT_EQ(error->serviceStatus, c.serviceStatus);
        EXPECT_EQ(error->errorInfo, c.text);
        // No row exists at all here, unlike after a sign-out, which leaves a row with isLogined 0
        // and an empty key.
        EXPECT_FALSE(DBManager::sharedInstance().loadLoginInfo());
        EXPECT_FALSE(manager.cachedAccount());
        EXPECT_FALSE(manager.isLogined());
    }
}

TEST_F(SessionTest, SessionKeySignInErrorsCarryNoText)
{
    // The empty relation reply from SetUp sits on the address this sign-in uses, so it is removed
    // before the refusal is scripted.
    backend.clearScript();
    backend.on("GET", kRelationPath, ScriptedReply::error(400, 2012, "account wrong"));
    CMErrorPtr error;
    EXPECT_FALSE(manager.userLoginWithSessionKey("OLD KEY", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->serviceStatus, 2012);
    // The service code 2012 is kept but the server's "account wrong" is dropped, whereas a
    // password sign-in hands its text on.
    EXPECT_EQ(error->errorInfo, "");
    EXPECT_EQ(backend.lastRequest().queryValue("sessionKey"), "OLD KEY") << "the key is percent-encoded once";
    // The raw query is checked as well as the decoded value. A key encoded twice would show here
    // as OLD%2520KEY.
    EXPECT_NE(backend.lastRequest().rawQuery.find("sessionKey=OLD%20KEY"), std::string::npos);
}

TEST_F(SessionTest, ASecondSignInWhileOneRunsGetsNoEvent)
{
    backend.clearScript();
    backend.on("GET", kRelationPath, [] {
        ScriptedReply slow = ScriptedReply::json(parentRelationData("SK-2", 5));
        // The delay keeps the first sign-in running while the second call is made. With an instant
        // answer the first could be over already, and the second would be a sign-in of its own.
        slow.delay = 300ms;
        return slow;
    }());

    manager.asyncUserLoginWithSessionKey("SK-2");
    manager.asyncUserLoginWithSessionKey("SK-2");
    ASSERT_TRUE(recorder->waitFor("didLoginWithLoginResponse"));
    platform::runUntilQuiet(10s);

    EXPECT_EQ(recorder->count("didLoginWithLoginResponse"), 1u);
    auto signIns = requestsTo("GET", kRelationPath);
    ASSERT_FALSE(signIns.empty());
    EXPECT_EQ(signIns[0].queryValue("updateTime"), "0");
    // Sign-in and sync share this address and are told apart by updateTime. A sign-in asks from 0,
    // while the sync after it asks from the stored relation time, here 5. Counting the zeros
    // therefore counts the sign-ins.
    size_t withZero = std::count_if(signIns.begin(), signIns.end(),
                                    [](const RecordedRequest& r) { return r.queryValue("updateTime") == "0"; });
    EXPECT_EQ(withZero, 1u) << "only one sign-in reached the back end";
    ASSERT_TRUE(recorder->lastResponse);
    EXPECT_EQ(recorder->lastResponse->loginType, "USER_LOGIN");
    EXPECT_EQ(manager.getSessionKey(), "SK-2");
}

TEST_F(SessionTest, SignOutEndsTheSessionAndForgetsTheAlias)
{
    // An alias is bound only once a client id is known, so the id is set before signing in.
    manager.setGeTuiClientIdReady(std::string("CID-1"));
    backend.on("PUT", kLoginPath, ScriptedReply::json(loginReply("SK-ONE-0123456789-0123456789-0123456789-0123456789")));
    ASSERT_TRUE(manager.userLoginWithAccountName("13800000000", "x", "SN", 1, nullptr));
    platform::runUntilQuiet(10s);
    // The key has 50 characters. The alias takes the first 40, which end just after the third
    // group of digits, and turns each hyphen into an underscore.
    EXPECT_EQ(PushClient::shared().boundAlias(), "SK_ONE_0123456789_0123456789_0123456789_");
    DBManager::sharedInstance().saveCachedListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0, 55);

    // The second call comes while the first sign-out is under way and must add neither an event
    // nor a request.
    manager.asyncLogoff();
    manager.asyncLogoff();
    ASSERT_TRUE(recorder->waitFor("didLogoffWithSuccess"));
    platform::runUntilQuiet(10s);

    EXPECT_EQ(recorder->count("didLogoffWithSuccess"), 1u);
    auto signOuts = requestsTo("POST", "/api/rest/v3/logout");
    ASSERT_EQ(signOuts.size(), 1u);
    // The request must carry the full key of the session being ended, although the stored key is
    // empty afterwards.
    EXPECT_EQ(signOuts[0].queryValue("sessionKey"), "SK-ONE-0123456789-0123456789-0123456789-0123456789");
    auto row = DBManager::sharedInstance().loadLoginInfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->isLogined, 0);
    EXPECT_EQ(row->sessionKey, "");
    EXPECT_EQ(manager.getSessionKey(), "");
    EXPECT_FALSE(manager.cachedAccount());
    EXPECT_FALSE(manager.isLogined());
    EXPECT_EQ(PushClient::shared().boundAlias(), std::nullopt);

    // The next account gets its own alias.
    backend.on("PUT", kLoginPath, ScriptedReply::json(loginReply("SK-TWO")));
    // The same user signs in again on purpose. Stored times belong to an account, so a different
    // user would read 0 below even if sign-out had left the 55 in place.
    ASSERT_TRUE(manager.userLoginWithAccountName("13800000000", "x", "SN", 1, nullptr));
    platform::runUntilQuiet(10s);
    EXPECT_EQ(PushClient::shared().boundAlias(), "SK_TWO");
    EXPECT_EQ(DBManager::sharedInstance().getCacheListSyncTimeWithKey(Cached_Type_ChatMessage_SyncTime, 0), 0)
        << "sign-out emptied the list sync times";
}

TEST_F(SessionTest, AnyUnauthorisedReplySignsOut)
{
    backend.on("PUT", kLoginPath, ScriptedReply::json(loginReply("SK-401")));
    ASSERT_TRUE(manager.userLoginWithAccountName("13800000000", "x", "SN", 1, nullptr));
    platform::runUntilQuiet(10s);
    // The 401 comes from an ordinary request that has nothing to do with signing in. Its caller
    // just gets no result, and the sign-out follows in the background, which is why the test waits
    // for the event.
    backend.on("GET", "/api/rest/v4/user/feedback/fetch/old/0", ScriptedReply::error(401, 0, "expired"));

    EXPECT_FALSE(manager.requestGetFeedBackHistoryWithMinSenderTime(0, nullptr));
    ASSERT_TRUE(recorder->waitFor("didLogoffWithSuccess"));
    platform::runUntilQuiet(10s);

    EXPECT_EQ(hooks.signOuts(), 1);
    EXPECT_EQ(requestsTo("POST", "/api/rest/v3/logout").size(), 1u);
    EXPECT_EQ(manager.getSessionKey(), "");
    EXPECT_EQ(DBManager::sharedInstance().loadLoginInfo()->isLogined, 0);
}

// A refusal speaks only of the session whose key the refused request
// carried: a late answer to a request sent without a key, or with the key
// of a session already ended, signs nobody out of the session now open.
TEST_F(SessionTest, ARefusalEndsOnlyTheSessionWhoseKeyItCarried)
{
    backend.on("PUT", kLoginPath, ScriptedReply::json(loginReply("SK-NOW")));
    ASSERT_TRUE(manager.userLoginWithAccountName("13800000000", "x", "SN", 1, nullptr));
    platform::runUntilQuiet(10s);
    // SetUp scripts this address for POST alone, so the refusal for GET leaves the version and
    // data checks of the sign-in untouched.
    backend.on("GET", "/api/rest/v4/checkdata", ScriptedReply::error(401, 0, "expired"));
    struct Case {
        const char* what;
        const char* query;
        bool signsOut;
    };
    // The order matters: the last case ends the open session, and the ones before it need that
    // session to be still there. The sign-out count runs on through the loop, staying 0 for three
    // cases and reaching 1 in the fourth.
    for (const Case c : { Case { "no key at all", "", false }, Case { "an empty key", "?sessionKey=", false },
             Case { "the key of a session that ended", "?sessionKey=SK-GONE", false },
             Case { "the key of the session now open", "?sessionKey=SK-NOW", true } }) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        // The request is sent directly and not through the manager, so the test chooses which key
        // it carries. The sign-out must react to the key in the refused address, not to the key
        // held at that moment.
        HttpUtil::httpGet(backend.baseUrl() + "/api/rest/v4/checkdata" + c.query, {}, nullptr, &status);
        EXPECT_EQ(status, 401);
        platform::runUntilQuiet(10s);
        EXPECT_EQ(hooks.signOuts(), c.signsOut ? 1 : 0);
        EXPECT_EQ(manager.getSessionKey(), c.signsOut ? "" : "SK-NOW");
    }
}

TEST_F(SessionTest, SignInWithThePreviousAccountMakesItsFirstClassCurrent)
{
    storeSignedInParent("SK-PREV");
    // The account is loaded before the manager's own is cleared. What the manager holds afterwards
    // can then come only from the sign-in under test.
    auto account = DBManager::sharedInstance().loadAccountInfo();
    manager.setCurrentAccount(nullptr);

    manager.asyncLoginWithPrevAccount(account);
    ASSERT_TRUE(recorder->waitFor("didLoginWithPrevAccout"));
    platform::runUntilQuiet(10s);

    EXPECT_EQ(manager.getCurrentClassId(), 11);
    EXPECT_EQ(manager.cachedAccount()->loginInfo->sessionKey, "SK-PREV");
    EXPECT_TRUE(manager.isLogined());
    EXPECT_TRUE(requestsTo("PUT", kLoginPath).empty()) << "nothing is sent for a stored account";
}

TEST_F(SessionTest, TheOnlineRoutineBindsTheAliasOncePerSignedInPeriod)
{
    storeSignedInParent("SK-A");
    // A run without a client id must not use up the one binding of the signed-in period. The alias
    // is still bound further down, once the id has arrived.
    manager.bindGeTuiAlias();
    platform::runUntilQuiet(10s);
    EXPECT_EQ(PushClient::shared().boundAlias(), std::nullopt) << "no client id reported yet";
    EXPECT_EQ(requestsTo("GET", kRelationPath).size(), 1u) << "the sync ran anyway";

    manager.setGeTuiClientIdReady(std::nullopt);
    EXPECT_EQ(manager.getGeTuiClientId(), std::nullopt);
    manager.setGeTuiClientIdReady(std::string("CID"));
    manager.bindGeTuiAlias();
    manager.bindGeTuiAlias();
    platform::runUntilQuiet(10s);

    auto calls = PushClient::shared().callLog().lines();
    // Two runs with a client id give one binding, because the manager remembers that this
    // session's alias is bound.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "bindAlias:SK_A"), 1);
    EXPECT_EQ(PushClient::shared().tags(), (std::vector<std::string> { "SCHOOL_USER_12" }));
    // The stored item is the list of tags with a comma after each, the last one included. Later
    // runs compare against this text, so its form matters.
    EXPECT_EQ(DBManager::sharedInstance().getInformationItem(KEY_GETUI_USER_TAGS), "SCHOOL_USER_12,");
}

TEST_F(SessionTest, AGuestBindsTheInstallationIdentifierAtEveryRun)
{
    manager.setGeTuiClientIdReady(std::string("CID"));
    manager.bindGeTuiAlias();
    manager.bindGeTuiAlias();
    platform::runUntilQuiet(10s);

    auto calls = PushClient::shared().callLog().lines();
    std::string expected = "bindAlias:" + PublicUtil::getUUIDString();
    // Nothing is remembered for a guest, so two runs bind twice, both times to the same
    // identifier.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), expected), 2);
    EXPECT_TRUE(requestsTo("GET", kRelationPath).empty()) << "a guest has nothing to sync";
}

TEST(PushAlias, IsTheFirstFortyCharactersWithUnderscores)
{
    // The second row has exactly 40 characters, so it is converted but not shortened. The third
    // has 47: three groups with their hyphens take 33 characters, and seven digits of the fourth
    // fill the rest, which drops "789-ZZZ". An empty key gives an empty alias.
    const std::pair<std::string, std::string> cases[] = {
        { "abc-def", "abc_def" },
        { std::string(40, '-'), std::string(40, '_') },
        { "0123456789-0123456789-0123456789-0123456789-ZZZ", "0123456789_0123456789_0123456789_0123456" },
        { "", "" },
    };
    for (const auto& [key, alias] : cases)
        EXPECT_EQ(CloudManager::pushAliasForSessionKey(key), alias) << key;
}

class PushTagsTest : public SessionTest { };

TEST_F(PushTagsTest, AreSentOnlyWhenTheyChanged)
{
    storeSignedInParent("SK-T");
    DBManager& db = DBManager::sharedInstance();
    PushClient& push = PushClient::shared();

    // The item already equals what the stored account yields, its single tag with the closing
    // comma, so there is nothing to send.
    db.saveInformationItem(KEY_GETUI_USER_TAGS, "SCHOOL_USER_12,");
    manager.reloadGeTuiUserTags();
    EXPECT_TRUE(push.callLog().lines().empty()) << "the same tags are not sent again";

    // The extra tag makes the stored item differ from the account's current set. The whole current
    // set is then sent, which is how the outdated tag goes away.
    db.saveInformationItem(KEY_GETUI_USER_TAGS, "SCHOOL_USER_12,SCHOOL_USER_3,");
    push.setAcceptsTags(false);
    manager.reloadGeTuiUserTags();
    EXPECT_EQ(push.callLog().lines(), (std::vector<std::string> { "setTags:SCHOOL_USER_12" }));
    // The item is written only after the push service has accepted the set. Because the old text
    // stays after a refusal, the next run still sees a difference and tries again, as the last
    // step shows.
    EXPECT_EQ(db.getInformationItem(KEY_GETUI_USER_TAGS), "SCHOOL_USER_12,SCHOOL_USER_3,") << "a refused set keeps the item";
    auto events = platform::Analytics::shared().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "getui_settag_failed");
    ASSERT_EQ(events[0].arguments.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. The text after the user and the fixed label is left open.
    EXPECT_EQ(events[0].arguments[0].rfind("[User:42,13800000000][GeTui标签上传失败] ", 0), 0u) << events[0].arguments[0];

    push.setAcceptsTags(true);
    manager.reloadGeTuiUserTags();
    EXPECT_EQ(db.getInformationItem(KEY_GETUI_USER_TAGS), "SCHOOL_USER_12,") << "the refused set is retried";
}

}
}
