/*
 * Hands push payloads to the shared push client while a dashboard is on screen and checks what
 * each one sets off: requests at the fake back end, changes in the local store, a banner or an
 * alert. deliver() clears both logs, passes the payload on and waits until the app is quiet;
 * requestPaths() and acknowledgements() then read what that one message caused. The dashboard must
 * exist before a message is delivered, since it is the one that acts on it. The client's
 * acknowledgement is checked apart from the handling.
 */
#include "app/shell/shell_test_support.h"

#include "core/model/user_profile.h"

#include <algorithm>

using namespace sprout;
using namespace sprout::platform;

namespace {

// An absent value stands for a message that came without bytes, which differs from an empty text.
// The id "1" gives "task-1" and "msg-1", the two ids that come back in the acknowledgement.
PushClient::Payload pushPayload(std::optional<std::string> bytes, const std::string& id = "1")
{
    return { std::move(bytes), "task-" + id, "msg-" + id, false };
}

// Gives "METHOD path" in the order sent, so comparing with a list checks the number and order of
// requests as well as their targets.
std::vector<std::string> requestPaths(const FakeBackend& backend)
{
    std::vector<std::string> paths;
    for (const auto& request : backend.requests())
        paths.push_back(request.method + " " + request.path);
    return paths;
}

}

class PushMessagesTest : public ShellTest {
protected:
    // Both logs are cleared first, otherwise requests made by the launch or by an earlier message
    // would count for this one. The wait lets the fetch that a message starts reach the back end.
    void deliver(std::optional<std::string> bytes, const std::string& id = "1")
    {
        backend.clearRequests();
        PushClient::shared().callLog().clear();
        PushClient::shared().deliverPayload(pushPayload(std::move(bytes), id));
        settle();
    }

    // Picks the acknowledgements out of the client's log by their prefix and leaves its other
    // calls aside.
    std::vector<std::string> acknowledgements() const
    {
        std::vector<std::string> found;
        for (const auto& line : PushClient::shared().callLog().lines())
            if (line.starts_with("sendFeedbackMessage:"))
                found.push_back(line);
        return found;
    }
};

TEST_F(PushMessagesTest, EachTypeStartsItsFetchAndEveryMessageIsAcknowledged)
{
    launchSignedIn(true);
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        std::vector<std::string> requests;
    };
    // The messages go one after another to the same dashboard. "additional" is JSON text inside
    // the JSON, so it is parsed a second time: class 11 from there and its school 12 from the
    // stored account make the path menu/12/11.
    const Case cases[] = {
        { "sync data", R"({"type":"SYNC_DATA"})", { "GET /api/rest/v1/relation/syncdata" } },
        { "chat", R"({"type":"SYNC_CHAT_MSG"})", { "GET /api/rest/v1/chat/fetch/update/0/profile" } },
        { "inbox", R"({"type":"USER_NEW_MSG"})", { "GET /api/rest/v4/user/message/list/sync/new/0" } },
        { "class moment", R"({"type":"CLASS_MOMENT_UPDATE","additional":"{\"classId\":11}"})",
          { "GET /api/rest/v1/classgroup/menu/12/11/profile" } },
        { "payment", R"({"type":"SYNC_FAMILY_PAYED"})", { "GET /api/rest/v4/app/config" } },
        // Without an open customer-service chat there is nothing to fetch.
        { "feedback", R"({"type":"FEEDBACK_NEW"})", {} },
        { "unknown type", R"({"type":"SOMETHING_NEW"})", {} },
        { "no type", R"({"content":"SYNC_DATA"})", {} },
        { "type of the wrong kind", R"({"type":7})", {} },
        { "not JSON", "SYNC_DATA", {} },
        { "no bytes", std::nullopt, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the id, so "chat" must be acknowledged with task-chat and
        // msg-chat.
        deliver(c.bytes, c.name);
        EXPECT_EQ(requestPaths(backend), c.requests);
        // The acknowledgement follows every message, handled or not.
        EXPECT_EQ(acknowledgements(), std::vector<std::string> { "sendFeedbackMessage:90001,task-" + std::string(c.name) + ",msg-" + c.name });
    }
}

TEST_F(PushMessagesTest, ProfileUpdateChangesOnlyTheSignedInUser)
{
    launchSignedIn(true);
    // The signed-in parent is user 42, so a profile for 43 must leave the stored one alone.
    deliver(R"({"type":"USER_PROFILE_UPDATE","content":"{\"id\":43,\"displayName\":\"Other\"}"})");
    EXPECT_NE(DBManager::sharedInstance().loadCurrentUserProfile()->displayName, "Other");

    // The gender comes as the text "1" and has to be stored as the number 1.
    deliver(R"({"type":"USER_PROFILE_UPDATE","content":"{\"id\":42,\"displayName\":\"Lin\",\"gender\":\"1\"}"})");
    auto profile = DBManager::sharedInstance().loadCurrentUserProfile();
    EXPECT_EQ(profile->displayName, "Lin");
    EXPECT_EQ(profile->gender, 1);
    // Keys the message leaves out are cleared, as the server sends the
    // whole profile.
    EXPECT_EQ(profile->picture, "");
}

TEST_F(PushMessagesTest, RewardMarksTodaysTaskAndShowsTheBanner)
{
    launchSignedIn(true);
    auto& store = DBManager::sharedInstance();
    VipPermission quoted;
    // The apostrophe would break a lookup that pasted the keyword into a quoted condition, so this
    // row shows that the keyword is matched as data.
    quoted.keyword = "it's";
    VipPermission other;
    other.keyword = "SIGN_IN";
    ASSERT_TRUE(store.saveData(quoted));
    ASSERT_TRUE(store.saveData(other));

    deliver(R"({"type":"USER_CURRENCY_UPDATE","additional":"{\"keyName\":\"签到\",\"currency\":5,\"keyword\":\"it's\",\"totalCurrency\":120}"})");

    // The banner joins keyName, fixed words and the currency: 签到 and 5 give 签到完成奖励5豆.
    EXPECT_EQ(dashboard()->statusNotification(), "签到完成奖励5豆");
    auto rows = store.loadTableData<VipPermission>();
    ASSERT_EQ(rows.size(), 2u);
    // Both rows are checked, so marking every row would fail as surely as marking none.
    for (const auto& row : rows)
        EXPECT_EQ(row->todayDone, row->keyword == "it's") << row->keyword;

    // A keyword no row has marks nothing and stores nothing new.
    deliver(R"({"type":"USER_CURRENCY_UPDATE","additional":"{\"keyName\":\"x\",\"keyword\":\"NONE\"}"})");
    EXPECT_EQ(store.loadTableData<VipPermission>().size(), 2u);
}

TEST_F(PushMessagesTest, FamilyMergeOutcomesAreAnnouncedOnce)
{
    launchSignedIn(true);
    deliver(R"({"type":"FAMILY_MERGE_RESULT","content":"MERGE_REJECT"})");
    ASSERT_EQ(visibleAlertTexts(), std::vector<std::string> { "UIAlertView \"提示\" [确定 (cancel)] message=\"对方拒绝了您的邀请\"" });
    // Closed before the next message, as the following check compares the whole list of visible
    // alerts.
    AlertCenter::shared().answer(0);

    deliver(R"({"type":"FAMILY_MERGE_RESULT","content":"INVITE_SUCCESS"})");
    auto tabs = dashboard();
    // Stands for the end of a family sync. The first one after the message shows the announcement;
    // the second, below, must find nothing left to announce.
    tabs->didSyncFamily();
    EXPECT_EQ(visibleAlertTexts(), std::vector<std::string> { "CustomAlertView [确定 (cancel)] message=\"您邀请的家人已激活帐号\"" });
    AlertCenter::shared().answer(0);
    tabs->didSyncFamily();
    EXPECT_TRUE(visibleAlertTexts().empty());
}

TEST_F(PushMessagesTest, ReplacedDashboardGetsNoMessages)
{
    launchSignedIn(true);
    // Logging off replaces the dashboard. The message that follows is still acknowledged once, but
    // no fetch is started.
    dashboard()->didLogoffWithSuccess();
    deliver(R"({"type":"SYNC_DATA"})");
    EXPECT_EQ(requestPaths(backend), std::vector<std::string> {});
    EXPECT_EQ(acknowledgements().size(), 1u);
}
