// The data synchronisation: relation stage, check stage and the refreshes
// the check reply asks for.
#include "service_test_support.h"
#include "session_test_support.h"

#include "service/cloud_manager.h"

#include "core/model/cached_list_data_model.h"
#include "core/model/chat_records.h"
#include "core/model/informations.h"
#include "core/model/sync_records.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Drives whole synchronisation runs of the manager against a scripted back end and checks what was
// requested, stored and announced. A run fetches the relation data first, then posts the stored
// times to the check address, and the flags in that reply decide which refreshes follow. Work for
// menus, tips, chat and inbox leaves the manager through hooks, which the fixture replaces with
// recording ones and puts back at the end. Script replies and stored times before starting a run,
// and let background work go quiet before reading counts, since a run continues after the call
// that starts it.
constexpr const char* kCheckPath = "/api/rest/v4/checkdata";
constexpr const char* kConfigPath = "/api/rest/v4/app/config";
constexpr const char* kClass11Path = "/api/rest/v1/classgroup/menu/12/11/profile";

using TipCount = std::tuple<int64_t, int64_t, std::string, int64_t, int64_t>;

// What the synchronisation asked of the areas it hands work to.
struct HookCalls {
    // The callbacks take this lock before they write. The tests read the members without it, which
    // is sound because they do so after runUntilQuiet has returned.
    std::mutex mutex;
    std::vector<int64_t> menusCreated;
    // Fields follow the callback's parameters: menu, class, content, send time, count. In { 2, 11,
    // "hi", 900, 2 } the first 2 is the menu and the last 2 is the count.
    std::vector<TipCount> tipCounts;
    int chatFetches = 0;
    int inboxFetches = 0;

    // The callbacks are matched to the SyncHooks members by position, so their order here must
    // follow that type. Each one captures this object's address, so the object has to outlive the
    // time the hooks are installed.
    SyncHooks hooks()
    {
        return {
            [this](int64_t classId) {
                std::lock_guard lock(mutex);
                menusCreated.push_back(classId);
            },
            [this](int64_t menuId, int64_t classId, const std::string& content, int64_t sendTime, int64_t count) {
                std::lock_guard lock(mutex);
                tipCounts.emplace_back(menuId, classId, content, sendTime, count);
            },
            [this] {
                std::lock_guard lock(mutex);
                ++chatFetches;
            },
            [this] {
                std::lock_guard lock(mutex);
                ++inboxFetches;
            },
        };
    }
};

class SyncTest : public ServiceTest {
protected:
    // Keeps the hooks that were installed before, because the manager is shared by the whole
    // process and outlives this fixture. The session key stored here is the SK-S that the expected
    // queries end with.
    void SetUp() override
    {
        ServiceTest::SetUp();
        manager.addDelegate(recorder);
        previousHooks = manager.setSyncHooks(calls.hooks());
        storeSignedInParent("SK-S");
    }
    // Waits before swapping the hooks back: work still running could otherwise call into a
    // HookCalls that is destroyed together with the fixture.
    void TearDown() override
    {
        platform::runUntilQuiet(10s);
        manager.setSyncHooks(previousHooks);
    }

    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        // The qualification is needed, because inside the class the plain name finds this
        // two-argument member and hides the free function.
        return sprout::requestsTo(backend, method, path);
    }

    // The events among `names`, in the order they arrived.
    std::vector<std::string> eventsAmong(std::initializer_list<const char*> names) const
    {
        // Repeated events are kept, so comparing the result with an exact list also catches an
        // event that was sent twice.
        std::vector<std::string> picked;
        for (const auto& event : recorder->events()) {
            if (std::find(names.begin(), names.end(), event) != names.end())
                picked.push_back(event);
        }
        return picked;
    }

    CloudManager& manager = CloudManager::sharedInstance();
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
    HookCalls calls;
    SyncHooks previousHooks;
};

TEST_F(SyncTest, AFullRunFollowsEveryFlagOfTheCheckReply)
{
    DBManager& db = DBManager::sharedInstance();
    // Class 12 is one of the two classes in the relation data, so the relation stage has no reason
    // to pick another one.
    db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, 12);
    db.saveCachedListSyncTimeWithKey(Cached_Type_UserMessage_ListNew_SyncTime, 0, 4);
    backend.on("GET", kRelationPath, ScriptedReply::json(parentRelationData("SK-S", 500)));
    // Every flag is set, but classesData names class 11 alone. Class 12 goes out in the check
    // request and yet gets no refresh of its own.
    backend.on("POST", kCheckPath,
               ScriptedReply::json({ { "userAttention", true }, { "appPermission", true }, { "schoolActivity", true },
                                     { "userMessage", true }, { "chatMessage", true }, { "classesData", { 11 } } }));
    // One reply serves all three configuration actions, so each of them receives the times, the
    // activity and the counters. This is why the order in which they finish can show in a later
    // query.
    backend.on("GET", kConfigPath,
               ScriptedReply::json({ { "permissionTime", 10 },
                                     { "attentionSyncTime", 20 },
                                     { "schoolActivityTime", 30 },
                                     { "schoolActivities", { { { "title", "Open day" }, { "schoolId", 12 }, { "picture", "/a.png" } } } },
                                     { "userDataSum", { { "myFansCount", 8 }, { "updateTime", 3 } } } }));
    backend.on("GET", kClass11Path,
               ScriptedReply::json({ { "menuList",
                                       { { { "classId", 11 }, { "count", 2 }, { "momentType", "CLASS_NOTICE" }, { "content", "hi" },
                                           { "updateTime", 900 } },
                                         { { "classId", 11 }, { "count", 5 }, { "momentType", "CHAT_MSG" } } } },
                                     { "syncTime", 1000 } }));

    manager.asyncRequestSyncData();
    ASSERT_TRUE(recorder->waitFor("didSyncData"));
    ASSERT_TRUE(recorder->waitFor("didSyncSchoolActivity"));
    // The two events waited for say nothing about the remaining refreshes. The exact counts below
    // need those finished and the main loop drained, or a late event would be missed.
    platform::runUntilQuiet(10s);
    RunLoop::main().runUntilIdle();

    // The failure event is among the names although it is not expected, so its arrival would break
    // the comparison.
    EXPECT_EQ(eventsAmong({ "didStartSyncData", "didCurrentClassChanged", "didSyncData", "didUpdateAccountInfo", "failForSyncData" }),
              (std::vector<std::string> { "didStartSyncData", "didCurrentClassChanged", "didSyncData", "didUpdateAccountInfo" }));
    EXPECT_EQ(recorder->count("didSyncSchoolActivity"), 1u);
    EXPECT_EQ(recorder->count("didSyncVipPermission"), 0u) << "the check stage does not announce permissions";

    // Relation stage.
    auto relation = requestsTo("GET", kRelationPath);
    ASSERT_EQ(relation.size(), 1u);
    // No relation time was stored before the run, so it asks from 0. The 500 from the reply is
    // stored afterwards and checked below.
    EXPECT_EQ(unsignedTarget(relation[0].target), "/api/rest/v1/relation/syncdata?updateTime=0&sessionKey=SK-S");
    EXPECT_EQ(calls.menusCreated, (std::vector<int64_t> { 11, 12 }));
    EXPECT_EQ(manager.getCurrentClassId(), 12) << "the current class is among the classes and stays";
    EXPECT_EQ(db.getLongInformationItem(Time_UserRelative), 500);
    EXPECT_EQ(db.getTableDataCount<CachedListDataModel>({ "type = ?", { std::string(Cached_Type_ChildRecordData) } }), 2)
        << "each child got its sync-time rows";

    // Check stage: the stored times go out.
    auto check = requestsTo("POST", kCheckPath);
    ASSERT_EQ(check.size(), 1u);
    auto body = check[0].jsonBody();
    // The 4 saved at the top of the test goes out unchanged, while chatMessage, for which nothing
    // was saved, goes out as 0.
    EXPECT_EQ(body["userMessage"], 4);
    EXPECT_EQ(body["chatMessage"], 0);
    ASSERT_EQ(body["classesData"].size(), 2u);
    EXPECT_EQ(body["classesData"][0]["dataId"], 11);
    EXPECT_EQ(body["classesData"][1]["dataId"], 12);

    // The three configuration actions, each with only its own time.
    std::vector<std::string> configQueries;
    for (const auto& request : requestsTo("GET", kConfigPath))
        configQueries.push_back(unsignedTarget(request.target));
    // The actions run concurrently, so arrival order is not fixed. Sorting puts them in the order
    // permission, schoolActivity, userData, which makes index 2 the userData query.
    std::sort(configQueries.begin(), configQueries.end());
    // The actions run side by side and every reply here carries the counters,
    // so the userData action asks from 0 or from the updateTime (3) another
    // action has already stored.
    ASSERT_EQ(configQueries.size(), 3u);
    // Rewrites just the value 3 to 0. The closing ampersand keeps a longer number such as 30 from
    // matching, and any other value stays in place and fails the comparison.
    if (auto at = configQueries[2].find("attentionTime=3&"); at != std::string::npos)
        configQueries[2].replace(at, std::string_view("attentionTime=3&").size(), "attentionTime=0&");
    EXPECT_EQ(configQueries, (std::vector<std::string> {
        "/api/rest/v4/app/config?action=permission&attentionTime=0&permissionTime=0&schoolActivityTime=0&attentionSyncTime=0&deviceToken=&sessionKey=SK-S",
        "/api/rest/v4/app/config?action=schoolActivity&attentionTime=0&permissionTime=0&schoolActivityTime=0&attentionSyncTime=0&deviceToken=&sessionKey=SK-S",
        "/api/rest/v4/app/config?action=userData&attentionTime=0&permissionTime=0&schoolActivityTime=0&attentionSyncTime=0&deviceToken=&sessionKey=SK-S",
    }));
    // The reply uses a different number for each time, 10, 20 and 30, so a value stored under the
    // wrong key shows up here.
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_permissionTime, 0), 10);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_AttentionTime, 0), 20);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_SchoolActivityTime, 0), 30);
    // Three replies carried the same activity, yet one row may remain.
    EXPECT_EQ(db.getTableDataCount<SchoolActivity>(), 1);
    auto sum = db.loadTableFirstData<UserDataSum>();
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->myFansCount, 8);

    // Inbox, chat and the class named.
    EXPECT_EQ(calls.inboxFetches, 1);
    EXPECT_EQ(calls.chatFetches, 1);
    auto classData = requestsTo("GET", kClass11Path);
    ASSERT_EQ(classData.size(), 1u);
    EXPECT_EQ(unsignedTarget(classData[0].target), std::string(kClass11Path) + "?syncTime=0&updateTime=0&sessionKey=SK-S");
    // The CLASS_NOTICE entry becomes menu 2 of class 11, with its updateTime 900 as the send time
    // and its count 2. The CHAT_MSG entry with count 5 leaves no trace.
    EXPECT_EQ(calls.tipCounts, (std::vector<TipCount> { { 2, 11, "hi", 900, 2 } })) << "an unknown kind raises nothing";
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_ClassesData, 11), 1000);
}

TEST_F(SyncTest, WithoutStandInsTheClassGroupOperationsRun)
{
    // Empty hooks let the manager's own operations run, so the results are read from the database
    // instead of from the recorder. The fixture still holds the hooks from before SetUp, and
    // TearDown restores those.
    manager.setSyncHooks({});
    DBManager& db = DBManager::sharedInstance();
    db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, 12);
    db.saveInformationItem(KEY_DB_CREATE_TIMESTAMP, "1");
    backend.on("GET", kRelationPath, ScriptedReply::json(parentRelationData("SK-S", 500)));
    backend.on("POST", kCheckPath, ScriptedReply::json({ { "chatMessage", true }, { "classesData", { 11 } } }));
    backend.on("GET", kClass11Path,
               ScriptedReply::json({ { "menuList",
                                       { { { "classId", 11 }, { "count", 2 }, { "momentType", "CLASS_NOTICE" }, { "content", "hi" },
                                           { "updateTime", 900 } } } },
                                     { "syncTime", 1000 } }));
    // The wildcard answers whatever position the fetch asks from; the exact address, with 0 in it,
    // is checked at the end.
    backend.on("GET", "/api/rest/v1/chat/fetch/update/*", ScriptedReply::json({ { "chatMsgs", nlohmann::json::array() } }));

    manager.asyncRequestSyncData();
    ASSERT_TRUE(recorder->waitFor("didSyncData"));
    platform::runUntilQuiet(10s);

    // Class 12 is absent from the check reply, so its menu rows can only come from the relation
    // stage.
    for (int64_t classId : { 11, 12 })
        EXPECT_GT(db.getTableDataCount<ClassGroupMenu>({ "classId = ?", { classId } }), 0) << "menu rows of class " << classId;
    // The tip lands on the menu row of its class: count 2 becomes notificationCount and the
    // content is copied along.
    auto notice = db.loadTableFirstData<ClassGroupMenu>({ " where menuId = 2 and classId = 11", {} });
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->notificationCount, 2);
    EXPECT_EQ(notice->content, "hi");
    EXPECT_EQ(requestsTo("GET", "/api/rest/v1/chat/fetch/update/0/profile").size(), 1u) << "the chat fetch ran";
}

TEST_F(SyncTest, AFailedRelationRequestEndsTheRun)
{
    // A stored relation time other than 0 marks this as a later run, so didStartSyncData is held
    // back. The full run above starts from 0 and does announce it.
    DBManager::sharedInstance().saveLongInformationItem(Time_UserRelative, 9);
    backend.on("GET", kRelationPath, ScriptedReply::error(500, 0, "down"));

    manager.asyncRequestSyncData();
    ASSERT_TRUE(recorder->waitFor("failForSyncData"));
    // The absence of a check request means something only once no work is left that could still
    // send one.
    platform::runUntilQuiet(10s);

    EXPECT_EQ(recorder->count("didStartSyncData"), 0u) << "not a first synchronisation";
    EXPECT_TRUE(requestsTo("POST", kCheckPath).empty());
}

TEST_F(SyncTest, AConnectionDroppedAfterTheRelationStepKeepsWhatThatStepStored)
{
    DBManager& db = DBManager::sharedInstance();
    db.saveLongInformationItem(Time_UserRelative, 9);
    backend.on("GET", kRelationPath, ScriptedReply::json(parentRelationData("SK-S", 500)));
    // Replies for the same address are used in the order they were added: the first check loses
    // its connection and the second gets an empty object.
    backend.on("POST", kCheckPath, ScriptedReply::dropped());
    backend.on("POST", kCheckPath, ScriptedReply::json(nlohmann::json::object()));

    manager.asyncRequestSyncData();
    // The two requests are the relation request and the check. The wait for 4 further down counts
    // these again, plus the same pair from the second run.
    ASSERT_TRUE(backend.waitForRequests(2));
    platform::runUntilQuiet(10s);

    EXPECT_EQ(requestsTo("POST", kCheckPath).size(), 1u);
    EXPECT_TRUE(requestsTo("GET", kConfigPath).empty()) << "nothing is refreshed without the check";
    auto account = db.loadAccountInfo();
    ASSERT_TRUE(account->loginInfo) << "the sign-in stays stored";
    EXPECT_EQ(account->loginInfo->sessionKey, "SK-S");
    EXPECT_EQ(account->children.size(), 2u);
    // The new time replaced the 9 although the check failed, so the relation stage saves its
    // progress before the check is answered.
    EXPECT_EQ(db.getLongInformationItem(Time_UserRelative), 500);

    // The next run starts from the relation time the first one stored and
    // reaches the check.
    manager.asyncRequestSyncData();
    ASSERT_TRUE(backend.waitForRequests(4));
    platform::runUntilQuiet(10s);
    auto relations = requestsTo("GET", kRelationPath);
    ASSERT_EQ(relations.size(), 2u);
    EXPECT_EQ(relations[1].queryValue("updateTime"), "500");
    EXPECT_EQ(requestsTo("POST", kCheckPath).size(), 2u);
}

TEST_F(SyncTest, OverlappingRunsDoNotRaiseTheSameCountsTwice)
{
    DBManager::sharedInstance().saveLongInformationItem(Time_UserRelative, 9);
    // Empty relation data is reported through failForSyncData, but unlike a failed request it does
    // not end the run: both runs still go on to the check.
    backend.on("GET", kRelationPath, ScriptedReply::json(nlohmann::json::object()));
    backend.on("POST", kCheckPath, ScriptedReply::json({ { "classesData", { 11 } } }));
    ScriptedReply first = ScriptedReply::json(
        { { "menuList", { { { "classId", 11 }, { "count", 2 }, { "momentType", "CLASS_ALBUM" }, { "updateTime", 50 } } } },
          { "syncTime", 100 } });
    // The delay keeps the first class refresh open while the second run arrives. A second refresh
    // that did not wait would also ask from 0 and could raise the count again.
    first.delay = 300ms;
    backend.on("GET", kClass11Path, first);
    backend.on("GET", kClass11Path, ScriptedReply::json({ { "syncTime", 100 } }));

    manager.asyncRequestSyncData();
    manager.asyncRequestSyncData();
    ASSERT_TRUE(recorder->waitFor("failForSyncData", 2)) << "nothing new in the relation data";
    // Two runs with three requests each: relation, check and class 11.
    ASSERT_TRUE(backend.waitForRequests(6));
    platform::runUntilQuiet(10s);

    auto classData = requestsTo("GET", kClass11Path);
    ASSERT_EQ(classData.size(), 2u);
    EXPECT_EQ(classData[0].queryValue("syncTime"), "0");
    EXPECT_EQ(classData[1].queryValue("syncTime"), "100") << "the second refresh starts where the first stopped";
    EXPECT_EQ(calls.tipCounts.size(), 1u);
}

TEST_F(SyncTest, ConfigurationKeepsCountersByTheRules)
{
    DBManager& db = DBManager::sharedInstance();
    // The row already in the table decides two things: its updateTime 5 is sent as attentionTime,
    // and it is the row the reply is merged into.
    UserDataSum stored;
    stored.myFansAddCount = 3;
    stored.updateTime = 5;
    ASSERT_TRUE(db.saveData(stored));
    backend.on("GET", kConfigPath, ScriptedReply::json({ { "userDataSum", { { "myFansAddCount", 0 }, { "myFansCount", 8 }, { "updateTime", 70 } } },
                                                         { "attentionSyncTime", 44 } }));

    // False does not mean the refresh failed here, as the reply is found stored below. Action 1 is
    // the one sent as userData.
    EXPECT_FALSE(manager.requestSyncAppConfigWithAction(1));

    auto request = backend.lastRequest();
    EXPECT_EQ(request.queryValue("action"), "userData");
    EXPECT_EQ(request.queryValue("attentionTime"), "5") << "the stored counters' time";
    auto sum = db.loadTableFirstData<UserDataSum>();
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->myFansCount, 8);
    // A 0 in the reply counts as a value and replaces the stored 3. The updateTime is treated
    // differently: the row keeps its 5 and the 70 is not taken over.
    EXPECT_EQ(sum->myFansAddCount, 0);
    EXPECT_EQ(sum->updateTime, 5);
    EXPECT_EQ(db.getTableDataCount<UserDataSum>(), 1);
    EXPECT_EQ(db.getCacheListSyncTimeWithKey(Cached_Type_Appconfig_AttentionTime, 0), 44);
}

TEST_F(SyncTest, OverlappingConfigurationRefreshesOnAnEmptyTableKeepOneCountersRow)
{
    ScriptedReply reply = ScriptedReply::json({ { "userDataSum", { { "myFansCount", 8 }, { "updateTime", 70 } } } });
    // Holds the replies back so that the three calls overlap, each having started while the table
    // was still empty. Without the delay one could finish before the next began.
    reply.delay = 100ms;
    backend.on("GET", kConfigPath, reply);

    std::vector<std::thread> refreshes;
    for (int i = 0; i < 3; ++i)
        refreshes.emplace_back([this] { (void)manager.requestSyncAppConfigWithAction(1); });
    // All threads are joined before counting, both because the calls store their result before
    // returning and because a joinable std::thread must not be destroyed.
    for (auto& refresh : refreshes)
        refresh.join();

    EXPECT_EQ(requestsTo("GET", kConfigPath).size(), 3u);
    EXPECT_EQ(DBManager::sharedInstance().getTableDataCount<UserDataSum>(), 1);
}

TEST_F(SyncTest, AChangedChatSwitchIsAnnounced)
{
    DBManager& db = DBManager::sharedInstance();
    // Same keyword and school as in the reply, but closed. The announcement depends on the change
    // from 0 to 1, so a row that was already open would not show it.
    VipPermission stored;
    stored.keyword = "CLASS_GROUP";
    stored.schoolId = 12;
    stored.open = 0;
    ASSERT_TRUE(db.saveData(stored));
    backend.on("GET", kConfigPath,
               ScriptedReply::json({ { "appPermissions", { { { "keyword", "CLASS_GROUP" }, { "schoolId", 12 }, { "open", 1 } } } } }));

    (void)manager.requestSyncAppConfigWithAction(0); // the announcement is what is looked at
    ASSERT_TRUE(recorder->waitFor("didUpdateChatToolViewEnable"));
    EXPECT_TRUE(VipPermission::isVipOpen("CLASS_GROUP"));
}

}
}
