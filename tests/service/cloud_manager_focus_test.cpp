// The follow, fan, recommendation, comment and profile-card requests against
// the fake back end.
#include "service/cloud_manager.h"
#include "service/service_test_support.h"
#include "service/session_test_support.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/profile_records.h"

#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Checks the follow, fan, recommendation, comment and profile-card calls from both ends: the exact
// request sent, and how a scripted reply turns into a result or an error. The fixture signs an
// account in with this key, and the manager then puts it into the queries as sessionKey.
// Synchronous calls return their result directly, while asynchronous ones store it in an optional
// that the main run loop waits for. Error pointers are filled beforehand where a test must show
// that success clears them.
constexpr const char* kFocusKey = "FOCUS-KEY";

// The manager is one shared instance, so the account set here outlives a test unless it is taken
// away again.
class FocusTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the account is signed in on top of it.
        ServiceTest::SetUp();
        manager.setCurrentAccount(signedInAccount(kFocusKey, 0));
    }
    void TearDown() override
    {
        // Without this the next test would begin with FOCUS-KEY still in use.
        manager.setCurrentAccount(nullptr);
        // Runs what is still queued on the main loop, so it does not run in the middle of the next
        // test.
        RunLoop::main().runUntilIdle();
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

// One row of the request table; name is what a failing row is reported under.
struct FocusCase {
    const char* name;
    std::function<void(CloudManager&)> call;
    const char* method;
    const char* target; // path and query as sent, without the signature
};

// No replies are scripted, as the results are ignored and the request alone is judged.
TEST_F(FocusTest, EachRequestGoesToItsAddressWithItsQueryInOrder)
{
    // The comment calls take the message id before the user id: (900, 31) gives house/31 with
    // minDataId=900. A first page sends its zeros instead of leaving the parameters out.
    const std::vector<FocusCase> cases {
        { "follow", [](CloudManager& m) { (void)m.putAddFocusByattentionUserId(31, nullptr); }, "PUT",
          "/api/rest/v4/user/attention/join/31?sessionKey=FOCUS-KEY" },
        { "unfollow", [](CloudManager& m) { (void)m.postRemoveFocusByattentionUserId(31, nullptr); }, "POST",
          "/api/rest/v4/user/attention/undo/31?sessionKey=FOCUS-KEY" },
        { "follows, first page", [](CloudManager& m) { m.requestGetMyFocusFriend(31, 0, 0, nullptr); }, "GET",
          "/api/rest/v4/user/attention/31/?sessionKey=FOCUS-KEY&minDataTime=0&updateTime=0" },
        { "follows, later page", [](CloudManager& m) { m.requestGetMyFocusFriend(31, 1700000000123, 1700000000999, nullptr); },
          "GET", "/api/rest/v4/user/attention/31/?sessionKey=FOCUS-KEY&minDataTime=1700000000123&updateTime=1700000000999" },
        { "fans", [](CloudManager& m) { m.requestGetMyFansFriend(31, 1700000000123, nullptr); }, "GET",
          "/api/rest/v4/user/attention/fans/31/?sessionKey=FOCUS-KEY&minDataTime=1700000000123" },
        { "recommendations", [](CloudManager& m) { m.requestGetRecommendFocus(nullptr); }, "GET",
          "/api/rest/v4/user/attention/recommend?sessionKey=FOCUS-KEY" },
        { "comments on growth records", [](CloudManager& m) { m.requestGetChildShowCommentByminDataId(900, 31, nullptr); },
          "GET", "/api/rest/v4/user/house/31/recordreply?minDataId=900&sessionKey=FOCUS-KEY" },
        { "comments in the topic circle", [](CloudManager& m) { m.requestGetTopicCommentByminDataId(900, 31, nullptr); },
          "GET", "/api/rest/v4/user/house/31/postreply?minDataId=900&sessionKey=FOCUS-KEY" },
        { "profile card", [](CloudManager& m) { m.requestGetProfileCardInfoByUserId(31, nullptr); }, "GET",
          "/api/rest/v4/user/house/new/31?sessionKey=FOCUS-KEY" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Empties the record, so the count of 1 below belongs to this row and an additional
        // request would be noticed.
        backend.clearRequests();
        each.call(manager);
        ASSERT_EQ(backend.requestCount(), 1u);
        auto request = backend.lastRequest();
        EXPECT_EQ(request.method, each.method);
        // Compared as one string, so the order of the query parameters and the slash before the
        // question mark count too.
        EXPECT_EQ(unsignedTarget(request.target), each.target);
        EXPECT_TRUE(request.signatureValid);
        // Holds for PUT and POST as well: the user to follow is named in the path.
        EXPECT_TRUE(request.body.empty());
    }
}

TEST_F(FocusTest, FollowSucceedsOnAnySuccessStatusWhateverTheBody)
{
    // A text, an empty reply and an empty JSON object: the status decides and the body is not read
    // for the result.
    for (auto reply : { ScriptedReply::text("whatever"), ScriptedReply::noContent(), ScriptedReply::json(json::object()) }) {
        // Removes the reply of the round before, so it cannot answer in place of the new one.
        backend.clearScript();
        backend.on("PUT", "/api/rest/v4/user/attention/join/31", reply);
        backend.on("POST", "/api/rest/v4/user/attention/undo/31", reply);
        // Filled in beforehand, so the null check shows that success resets it.
        CMErrorPtr error = std::make_shared<CMError>();
        EXPECT_TRUE(manager.putAddFocusByattentionUserId(31, &error));
        EXPECT_EQ(error, nullptr);
        EXPECT_TRUE(manager.postRemoveFocusByattentionUserId(31, nullptr));
    }
}

TEST_F(FocusTest, AFailedFollowHandsBackTheStatusAndCodeWithoutText)
{
    backend.on("PUT", "/api/rest/v4/user/attention/join/31", ScriptedReply::error(409, 2031, "已关注"));

    // Empty until the completion runs, which tells "not called yet" apart from a result of false.
    std::optional<std::tuple<bool, CMErrorPtr>> handed;
    manager.asyncPutAddFocusByattentionUserId(31, [&](bool done, CMErrorPtr error) { handed.emplace(done, error); });
    // Stops the test on a timeout, since reading the empty optional below would be undefined.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return handed.has_value(); }, 10s));

    auto [done, error] = *handed;
    EXPECT_FALSE(done);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->httpStatus, 409);
    EXPECT_EQ(error->serviceStatus, 2031);
    // The server's text is dropped while both codes are kept.
    EXPECT_EQ(error->errorInfo, "");
}

// Sends an array for the follows and replies but a single object for the fans, to show where a
// list is made and where it is not.
TEST_F(FocusTest, ListsAreMappedOnlyFromAnArray)
{
    // The outer braces make an array with one object in it. The fans reply lacks that outer pair
    // and so is a plain object.
    backend.on("GET", "/api/rest/v4/user/attention/31/",
               ScriptedReply::json({ { { "attentionUserId", 8 }, { "attentionUserName", "小明妈妈" }, { "updateTime", 1700 },
                                       { "newestMsgCount", 2 } } }));
    backend.on("GET", "/api/rest/v4/user/attention/fans/31/", ScriptedReply::json({ { "attentionUserId", 8 } }));
    backend.on("GET", "/api/rest/v4/user/house/31/recordreply",
               ScriptedReply::json({ { { "id", 55 }, { "content", "好可爱" }, { "dataId", 9 } } }));

    std::optional<std::tuple<OptionalRecordList<FriendFocusModel>, CMErrorPtr>> handed;
    manager.asyncRequestGetMyFocusFriend(31, 0, 0, [&](OptionalRecordList<FriendFocusModel> list, CMErrorPtr error) {
        handed.emplace(std::move(list), std::move(error));
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return handed.has_value(); }, 10s));
    auto& [follows, error] = *handed;
    EXPECT_EQ(error, nullptr);
    ASSERT_TRUE(follows);
    ASSERT_EQ(follows->size(), 1u);
    EXPECT_EQ(follows->at(0)->attentionUserId, 8);
    EXPECT_EQ(follows->at(0)->attentionUserName, "小明妈妈");
    EXPECT_EQ(follows->at(0)->updateTime, 1700);

    CMErrorPtr fansError = std::make_shared<CMError>();
    // nullopt stands for "no list" and differs from an empty list.
    EXPECT_EQ(manager.requestGetMyFansFriend(31, 0, &fansError), std::nullopt);
    EXPECT_EQ(fansError, nullptr) << "a success that is no list is no error";

    auto replies = manager.requestGetChildShowCommentByminDataId(0, 31, nullptr);
    ASSERT_TRUE(replies);
    ASSERT_EQ(replies->size(), 1u);
    // The JSON key id arrives in the field rid.
    EXPECT_EQ(replies->at(0)->rid, 55);
    EXPECT_EQ(replies->at(0)->content, "好可爱");
}

TEST_F(FocusTest, TheProfileCardIsMappedFromTheReply)
{
    // The children also sit in an array, here with one object, so the card has to map a nested
    // list.
    backend.on("GET", "/api/rest/v4/user/house/new/31",
               ScriptedReply::json({ { "myFansCount", 12 }, { "attentionStatus", "noAttention" }, { "chatEnable", true },
                                     { "houseChildItems", { { { "childId", 7 }, { "childName", "朵朵" } } } } }));

    auto card = manager.requestGetProfileCardInfoByUserId(31, nullptr);

    ASSERT_TRUE(card);
    EXPECT_EQ(card->myFansCount, 12);
    // Worked out from attentionStatus, where "noAttention" counts as not followed.
    EXPECT_FALSE(card->isFollowed());
    EXPECT_TRUE(card->chatEnable);
    ASSERT_EQ(card->houseChildItems.size(), 1u);
    EXPECT_EQ(card->houseChildItems[0]->childName, "朵朵");
}

}
}
