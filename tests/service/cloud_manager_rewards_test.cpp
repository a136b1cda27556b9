// Recommendation rewards and bank cards against the fake back end: the
// requests, the share address of the summary, the settlement and removal
// flags, and a card binding that never reaches the log.
#include "service/cloud_manager.h"
#include "service/school_admin_test_support.h"

#include "core/model/reward_records.h"

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {


// Exercises the reward summary, the reward list, settlement, and the binding and removal of a bank
// card. The fixture puts a web host and port into the shared settings, from which the manager
// builds the share address in the summary. Most tests script one route, call the manager and
// compare its result, and several do so in a table with the script cleared between rows. The last
// test starts the asynchronous forms together and gathers their outcomes.
class CloudManagerRewardsTest : public SchoolAdminTest {
protected:
    // The base fixture is set up first and torn down last, so the two settings exist only while
    // its environment does.
    void SetUp() override
    {
        SchoolAdminTest::SetUp();
        platform::Settings::shared().set("webHost", "web.sprout.test");
        platform::Settings::shared().set("webPort", "80");
    }
    void TearDown() override
    {
        // The settings object is shared by the whole process; values left in it would carry over
        // into later tests.
        platform::Settings::shared().clear("webHost");
        platform::Settings::shared().clear("webPort");
        SchoolAdminTest::TearDown();
    }

    // Fills the four fields that the log test searches for, each with a text distinctive enough
    // not to turn up in a log line by chance.
    static UserInfo cardForm()
    {
        UserInfo form;
        form.reallyName = "张小明";
        form.bankName = "招商银行";
        form.bankCard = "6225880137954321";
        form.verificationCode = "482913";
        return form;
    }
};

TEST_F(CloudManagerRewardsTest, EachRequestGoesToItsAddress)
{
    // Four of the six rows send just the session key. The two list rows spell out their pairs
    // because they put minDataId in front of it.
    const QueryPairs key { { "sessionKey", kAdminSessionKey } };
    // The first page is asked for with an explicit "0", not by leaving the parameter out, and the
    // next page with the id 8801.
    const std::vector<WireCase> cases {
        { "summary", [](CloudManager& m) { m.requestGetUserBonusProfile(); }, "GET", "/api/rest/v3/user/bonus/profile",
          key },
        { "card binding", [](CloudManager& m) { m.bindBankCardWithUserInfo(UserInfo {}, nullptr); }, "POST",
          "/api/rest/v3/user/bonus/userinfo", key },
        { "first page", [](CloudManager& m) { m.requestGetBonusListWithMinDataId(0); }, "GET",
          "/api/rest/v3/user/bonus/list", { { "minDataId", "0" }, { "sessionKey", kAdminSessionKey } } },
        { "next page", [](CloudManager& m) { m.requestGetBonusListWithMinDataId(8801); }, "GET",
          "/api/rest/v3/user/bonus/list", { { "minDataId", "8801" }, { "sessionKey", kAdminSessionKey } } },
        { "settlement", [](CloudManager& m) { (void)m.askBonusWithBonusId(8801); }, "POST",
          "/api/rest/v3/user/bonus/8801/apply", key },
        { "card removal", [](CloudManager& m) { (void)m.deleteBankCard(); }, "DELETE", "/api/rest/v3/user/bonus/userinfo/delete",
          key },
    };
    backend.on("GET", "/api/rest/*", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/*", ScriptedReply::text("ok"));
    backend.on("DELETE", "/api/rest/*", ScriptedReply::noContent());
    expectWire(backend, manager, cases);
}

TEST_F(CloudManagerRewardsTest, ShareAddressAppendsTheCodeToThePath)
{
    struct Case {
        const char* path;
        const char* code;
        const char* address;
    };
    // The code is joined with "?" when the path has no query yet and with "&" when it has one, as
    // in "?from=app&recommend_code=RC8K2". An empty path puts the "?" straight after the port.
    const std::vector<Case> cases {
        { "/app/recommend.shtml", "RC8K2", "http://web.sprout.test:80/app/recommend.shtml?recommend_code=RC8K2" },
        { "/app/recommend.shtml?from=app", "RC8K2",
          "http://web.sprout.test:80/app/recommend.shtml?from=app&recommend_code=RC8K2" },
        { "", "RC8K2", "http://web.sprout.test:80?recommend_code=RC8K2" },
        // A code can never add parameters of its own.
        { "/r", "A&admin=1", "http://web.sprout.test:80/r?recommend_code=A%26admin%3D1" },
    };
    for (const Case& c : cases) {
        // Each row scripts the same route again, and a reply left from the row before could be
        // served first.
        backend.clearScript();
        backend.on("GET", "/api/rest/v3/user/bonus/profile",
                   ScriptedReply::json({ { "recommendUrl", c.path },
                                         { "stockBonus", 300 },
                                         { "userInfo", { { "recommendCode", c.code }, { "userId", 7 } } } }));

        std::shared_ptr<UserBonusProfile> profile = manager.requestGetUserBonusProfile();

        ASSERT_NE(profile, nullptr) << c.path;
        EXPECT_EQ(profile->recommendUrl, c.address);
        EXPECT_EQ(profile->stockBonus, 300);
        // Gives the static helper the same path and code directly, so the address in the summary
        // and the helper's own result have to agree.
        EXPECT_EQ(CloudManager::shareAddress("http://web.sprout.test:80", c.path, c.code), c.address);
    }
}

TEST_F(CloudManagerRewardsTest, SummaryIsNullForAnEmptyOrFailedReplyAndKeepsOnlyAGivenCampaign)
{
    // An empty object counts as no summary, just as the failed status below does, so callers have
    // one null case to handle.
    backend.on("GET", "/api/rest/v3/user/bonus/profile", ScriptedReply::json(nlohmann::json::object()));
    EXPECT_EQ(manager.requestGetUserBonusProfile(), nullptr) << "empty dictionary";

    backend.clearScript();
    backend.on("GET", "/api/rest/v3/user/bonus/profile", ScriptedReply::error(500, 1, "x"));
    EXPECT_EQ(manager.requestGetUserBonusProfile(), nullptr) << "failed status";

    backend.clearScript();
    backend.on("GET", "/api/rest/v3/user/bonus/profile",
               ScriptedReply::json({ { "recommendUrl", "/r" },
                                     { "bonusActivity", { { "activityTitle", "春季推荐" } } } }));
    auto withCampaign = manager.requestGetUserBonusProfile();
    ASSERT_NE(withCampaign, nullptr);
    ASSERT_NE(withCampaign->bonusActivity, nullptr);
    EXPECT_EQ(withCampaign->bonusActivity->activityTitle, "春季推荐");
    // The reply has no userInfo, so the code is empty, but the parameter name is still appended
    // with nothing after the "=".
    EXPECT_EQ(withCampaign->recommendUrl, "http://web.sprout.test:80/r?recommend_code=") << "no card yet, no code";

    backend.clearScript();
    backend.on("GET", "/api/rest/v3/user/bonus/profile", ScriptedReply::json({ { "recommendUrl", "/r" } }));
    auto without = manager.requestGetUserBonusProfile();
    ASSERT_NE(without, nullptr);
    // A missing campaign stays a null pointer and does not become an empty record, so callers must
    // test it before reading the title.
    EXPECT_EQ(without->bonusActivity, nullptr);
}

TEST_F(CloudManagerRewardsTest, SettlementNeedsThePlainTextOk)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool accepted;
    };
    // Accepted is the exact lower-case text "ok" together with a good status. "OK", a JSON object
    // that contains "ok", and an empty 204 are refused, and so is the right text at status 500.
    const std::vector<Case> cases {
        { "ok", ScriptedReply::text("ok"), true },
        { "OK", ScriptedReply::text("OK"), false },
        { "json at 200", ScriptedReply::json({ { "result", "ok" } }), false },
        { "204", ScriptedReply::noContent(), false },
        { "ok with a failed status", ScriptedReply::text("ok", 500), false },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        backend.on("POST", "/api/rest/v3/user/bonus/8801/apply", c.reply);
        EXPECT_EQ(manager.askBonusWithBonusId(8801), c.accepted) << c.name;
    }
}

TEST_F(CloudManagerRewardsTest, CardRemovalSucceedsForAnyDictionary)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool removed;
    };
    // Removal looks at the shape of the reply and not at its content. An empty 204 counts as
    // success, although the settlement request refuses it, while an array fails even at status
    // 200.
    const std::vector<Case> cases {
        { "204", ScriptedReply::noContent(), true },
        { "empty dictionary", ScriptedReply::json(nlohmann::json::object()), true },
        { "record", ScriptedReply::json({ { "userId", 7 } }), true },
        { "array", ScriptedReply::json(nlohmann::json::array()), false },
        { "failed", ScriptedReply::error(400, 7001, "x"), false },
        { "dropped", ScriptedReply::dropped(), false },
    };
    for (const Case& c : cases) {
        backend.clearScript();
        backend.on("DELETE", "/api/rest/v3/user/bonus/userinfo/delete", c.reply);
        EXPECT_EQ(manager.deleteBankCard(), c.removed) << c.name;
    }
}

TEST_F(CloudManagerRewardsTest, ListIsNullUnlessTheReplyIsAnArray)
{
    // The extra brace level makes this an array with one object in it. The reply further down has
    // one level less and is a bare object, which must give no list.
    backend.on("GET", "/api/rest/v3/user/bonus/list",
               ScriptedReply::json({ { { "id", 8801 }, { "schoolName", "阳光幼儿园" }, { "status", "CAN_APPLY" } } }));
    auto page = manager.requestGetBonusListWithMinDataId(0);
    // The list is tested before its size is read, and the ASSERT keeps front() from running on an
    // empty one.
    ASSERT_TRUE(page && page->size() == 1);
    EXPECT_EQ(page->front()->bonusId, 8801);
    // The status arrives as text and is compared here with its constant, so a changed spelling on
    // either side fails.
    EXPECT_EQ(page->front()->status, kBonusCanApply);

    backend.clearScript();
    backend.on("GET", "/api/rest/v3/user/bonus/list", ScriptedReply::json({ { "id", 1 } }));
    EXPECT_FALSE(manager.requestGetBonusListWithMinDataId(0).has_value());
}

TEST_F(CloudManagerRewardsTest, CardBindingSendsTheRecordAsItsBodyAndNeverLogsIt)
{
    // The observer can be called from any thread that logs, so the lines are collected under a
    // lock.
    std::mutex mutex;
    std::vector<std::string> lines;
    platform::setLogObserver([&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    // The reply repeats the bank name from the form, so the search below would also find it if the
    // reply were logged.
    backend.on("POST", "/api/rest/v3/user/bonus/userinfo",
               ScriptedReply::json({ { "userId", 7 }, { "bankName", "招商银行" }, { "recommendCode", "RC8K2" } }));
    const UserInfo form = cardForm();

    // Set beforehand so that the null check further down proves that a successful binding resets
    // it.
    CMErrorPtr error = std::make_shared<CMError>();
    std::shared_ptr<UserInfo> bound = manager.bindBankCardWithUserInfo(form, &error);
    // Added after the first call, so the second one is refused. It runs while the observer is
    // still in place, which puts the failing path under the same log check.
    backend.on("POST", "/api/rest/v3/user/bonus/userinfo", ScriptedReply::error(400, 7020, "验证码错误"));
    CMErrorPtr refusal;
    EXPECT_EQ(manager.bindBankCardWithUserInfo(form, &refusal), nullptr);
    platform::setLogObserver({});

    // The first recorded request is the accepted binding; the last one would be the refused
    // repeat.
    RecordedRequest request = backend.requests().front();
    nlohmann::json body = request.jsonBody();
    EXPECT_EQ(body["reallyName"], form.reallyName);
    EXPECT_EQ(body["bankCard"], form.bankCard);
    EXPECT_EQ(body["bankName"], form.bankName);
    EXPECT_EQ(body["verificationCode"], form.verificationCode);
    EXPECT_NE(request.body.find('\n'), std::string::npos) << "the record goes pretty-printed";
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->recommendCode, "RC8K2");
    EXPECT_EQ(error, nullptr);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->serviceStatus, 7020);
    EXPECT_EQ(refusal->errorInfo, "验证码错误");

    std::lock_guard lock(mutex);
    // Without this, an observer that received nothing would let the loop below pass without
    // checking a single line.
    EXPECT_FALSE(lines.empty()) << "the requests themselves are logged";
    for (const std::string& line : lines) {
        // The form's own fields are searched for, so the check follows cardForm() if its values
        // change. The card number is looked for as a whole.
        EXPECT_EQ(line.find(form.reallyName), std::string::npos) << line;
        EXPECT_EQ(line.find(form.bankCard), std::string::npos) << line;
        EXPECT_EQ(line.find(form.bankName), std::string::npos) << line;
        EXPECT_EQ(line.find(form.verificationCode), std::string::npos) << line;
    }
}

TEST_F(CloudManagerRewardsTest, TwinsPostToTheMainQueue)
{
    // Each call has a route of its own, so the order in which the five reach the back end does not
    // affect their replies.
    backend.on("GET", "/api/rest/v3/user/bonus/profile", ScriptedReply::json({ { "recommendUrl", "/r" } }));
    backend.on("GET", "/api/rest/v3/user/bonus/list", ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", "/api/rest/v3/user/bonus/9/apply", ScriptedReply::text("ok"));
    backend.on("POST", "/api/rest/v3/user/bonus/userinfo", ScriptedReply::error(400, 7020, "验证码错误"));
    backend.on("DELETE", "/api/rest/v3/user/bonus/userinfo/delete", ScriptedReply::noContent());

    MainQueueOutcomes outcomes;
    // The completions capture the outcomes by reference, so the wait for all five has to come
    // before the end of the test.
    auto note = [&](std::string outcome) { outcomes.note(std::move(outcome)); };
    manager.asyncRequestGetUserBonusProfileWithCompletion(
        [&](std::shared_ptr<UserBonusProfile> profile) { note(profile ? "profile" : "no profile"); });
    // 99 stands in for a missing list, so "list 0" can come only from a list that arrived and was
    // empty.
    manager.asyncRequestGetBonusListWithMinDataId(
        0, [&](OptionalRecordList<UserBonus> list, CMErrorPtr) { note("list " + std::to_string(list ? list->size() : 99)); });
    manager.asyncAskBonusWithBonusId(9, [&](bool flag, CMErrorPtr) { note(flag ? "applied" : "refused"); });
    manager.asyncBindBankCardWithUserInfo(cardForm(), [&](std::shared_ptr<UserInfo> info, CMErrorPtr error) {
        note(std::string(info ? "bound" : "unbound") + " " + (error ? error->errorInfo : ""));
    });
    manager.asyncDeleteBankCardWithCompletion([&](bool flag, CMErrorPtr) { note(flag ? "removed" : "kept"); });
    // The order of completion is not fixed, so the outcomes are compared sorted. A new entry has
    // to be put in its sorted place here and the count of 5 raised.
    EXPECT_EQ(outcomes.waitForSorted(5), (std::vector<std::string> { "applied", "list 0", "profile", "removed", "unbound 验证码错误" }));

    // Without a completion the request still goes out.
    backend.clearRequests();
    manager.asyncAskBonusWithBonusId(9, nullptr);
    // There is no completion to wait for, so the test waits for the request itself. The count
    // starts at zero because the earlier requests were cleared; otherwise those five would satisfy
    // it at once.
    EXPECT_TRUE(backend.waitForRequests(1));
}

}
}
