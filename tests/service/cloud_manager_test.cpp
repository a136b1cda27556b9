// The service singleton: the held account, the session key, the current
// class, its events and the request pattern's hand-back.
#include "service/cloud_manager.h"
#include "service/http_result.h"
#include "service/request_pattern.h"
#include "service/service_test_support.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// A teacher's account carrying a profile; isLogined 0 is one that signed off.
std::shared_ptr<AccountInfo> teacherAccount(const std::string& sessionKey, int64_t userId, int64_t isLogined = 1)
{
    auto account = signedInAccount(sessionKey, userId);
    account->loginInfo->isLogined = isLogined;
    // The profile is stored in its JSON form, as a saved login would hold it. The tests below
    // check that the service hands out accounts with a ready userProfile record.
    UserProfile profile;
    profile.userId = userId;
    profile.displayName = "王老师";
    account->loginInfo->userProfileJson = JSONString(profile);
    return account;
}

// The manager is one object for the whole process, so what a test leaves in it would reach the
// next test.
class CloudManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Dropping the account makes the next test start with none held. Draining the queue
        // afterwards runs leftover main-queue tasks here and not in the middle of a later test.
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        RunLoop::main().runUntilIdle();
    }

    CloudManager& manager = CloudManager::sharedInstance();
};

TEST_F(CloudManagerTest, OneInstanceWhicheverThreadAsksFirst)
{
    // The vector gets its full size up front, so the references held by the threads stay valid,
    // and each thread writes to a slot of its own.
    std::vector<CloudManager*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &CloudManager::sharedInstance(); });
    // Joining before the slots are read is what makes the unlocked writes visible here.
    for (auto& thread : threads)
        thread.join();

    for (CloudManager* instance : seen)
        EXPECT_EQ(instance, &manager);
}

TEST_F(CloudManagerTest, SessionKeyOnlyWhileTheHeldAccountIsSignedIn)
{
    EXPECT_EQ(manager.getSessionKey(), "");

    manager.setCurrentAccount(teacherAccount("KEY-1", 5));
    EXPECT_EQ(manager.getSessionKey(), "KEY-1");

    // A signed-off account that still has a key tells the two readers apart: getSessionKey looks
    // at the sign-in state, the address builder does not.
    manager.setCurrentAccount(teacherAccount("KEY-2", 5, 0));
    EXPECT_EQ(manager.getSessionKey(), "");
    EXPECT_EQ(manager.uriLoadSchoolDetail(3), manager.uriBaseV2() + "/school/query/3?sessionKey=KEY-2")
        << "addresses carry the held key whatever the sign-in state";

    manager.setCurrentAccount(nullptr);
    EXPECT_EQ(manager.getSessionKey(), "");
}

TEST_F(CloudManagerTest, CurrentAccountHoldsTheStoredSignedInAccountUntilDropped)
{
    // This needs a store without a signed-in account when the test begins.
    EXPECT_EQ(manager.currentAccount(), nullptr) << "nothing stored, nothing held";

    // Saving does not touch the manager. The account becomes the held one when currentAccount is
    // next asked and finds none.
    DBManager::sharedInstance().saveAccountInfo(*teacherAccount("STORED-1", 11));
    std::shared_ptr<AccountInfo> first = manager.currentAccount();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->loginInfo->sessionKey, "STORED-1");
    ASSERT_NE(first->userProfile, nullptr);
    EXPECT_EQ(first->userProfile->displayName, "王老师");
    EXPECT_EQ(manager.getSessionKey(), "STORED-1");

    DBManager::sharedInstance().saveAccountInfo(*teacherAccount("STORED-2", 11));
    // The pointers are compared, not the contents: the same object has to come back although the
    // store now has a newer key.
    EXPECT_EQ(manager.currentAccount(), first) << "a held account is not replaced by later loads";

    // Dropping the held account is what makes the next call read the store again and find
    // STORED-2.
    manager.setCurrentAccount(nullptr);
    EXPECT_EQ(manager.currentAccount()->loginInfo->sessionKey, "STORED-2");
    EXPECT_EQ(AccountInfo::currentAccount(), manager.cachedAccount()) << "the records ask the service for the account";
}

TEST_F(CloudManagerTest, StoredAccountThatIsSignedOutIsNotHeld)
{
    // isLogined is 0 here, so the account is in the store but must be passed over when loading.
    DBManager::sharedInstance().saveAccountInfo(*teacherAccount("OLD", 12, 0));

    EXPECT_EQ(manager.currentAccount(), nullptr);
}

TEST_F(CloudManagerTest, HeldAccountIsReadAndReplacedFromManyThreads)
{
    DBManager::sharedInstance().saveAccountInfo(*teacherAccount("SHARED", 13));
    std::vector<std::thread> threads;
    // Threads 0 and 2 write, one dropping the account and the other setting OTHER; threads 1 and 3
    // read. After a drop, a reader can load SHARED from the store again, so three outcomes are
    // valid for the key.
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 100; ++round) {
                if (i % 2 == 0) {
                    manager.setCurrentAccount(i == 0 ? nullptr : teacherAccount("OTHER", 14));
                } else {
                    std::shared_ptr<AccountInfo> account = manager.currentAccount();
                    // The account and the key are read in two separate steps, and a writer may
                    // come in between. They can belong to different accounts, so each is checked
                    // on its own.
                    std::string key = manager.getSessionKey();
                    EXPECT_TRUE(key.empty() || key == "SHARED" || key == "OTHER") << key;
                    // No account is a valid answer, but an account without its profile record
                    // would mean that a reader saw it half prepared.
                    EXPECT_TRUE(!account || account->userProfile);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

class ClassWatcher : public CloudManagerDelegate {
public:
    void didCurrentClassChanged() override { ++changes; }
    // Atomic, so the count can be read whichever thread delivers the event.
    std::atomic<int> changes { 0 };
};

TEST_F(CloudManagerTest, CurrentClassIsStoredAndAnnouncedOnTheMainQueue)
{
    // The item lives in the signed-in user's database.
    DBManager::sharedInstance().saveAccountInfo(*teacherAccount("K", 21));
    // Zero stands for no class chosen yet.
    EXPECT_EQ(manager.getCurrentClassId(), 0);
    auto watcher = std::make_shared<ClassWatcher>();
    // This one uses the base class as it is, which shows that a delegate need not override the
    // event.
    auto silent = std::make_shared<CloudManagerDelegate>();
    manager.addDelegate(watcher);
    manager.addDelegate(silent);

    manager.changeCurrentClass(4021);

    // The new id can be read as soon as the call returns; just the announcement waits for the main
    // queue.
    EXPECT_EQ(manager.getCurrentClassId(), 4021);
    EXPECT_EQ(watcher->changes.load(), 0) << "delivered on the main queue, not inside the call";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->changes.load(), 1);

    // Removal goes by raw pointer while adding takes a shared one. The second change then leaves
    // the count at 1.
    manager.removeDelegate(watcher.get());
    manager.changeCurrentClass(7);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(watcher->changes.load(), 1);
    // The manager outlives the test, so the remaining delegate is taken off as well.
    manager.removeDelegate(silent.get());
}

TEST_F(CloudManagerTest, PostedCompletionRunsAfterTheBackgroundWorkFinished)
{
    std::atomic<bool> workDone { false };
    std::atomic<bool> completionRan { false };
    std::atomic<bool> workDoneWhenCompletionRan { false };
    std::atomic<bool> onMainThread { false };

    CloudManager::runAsync(
        HandBack::Post,
        [&] {
            // The result is built before the pause, and workDone is set after it. A completion
            // that started as soon as a result existed would therefore find workDone still false.
            auto result = std::make_tuple(true, CMErrorPtr());
            std::this_thread::sleep_for(20ms);
            workDone = true;
            return result;
        },
        std::function<void(bool, CMErrorPtr)>([&](bool flag, CMErrorPtr error) {
            workDoneWhenCompletionRan = workDone.load();
            onMainThread = platform::isMainThread();
            // Set last, because the loop below stops as soon as it is true and the other two flags
            // must be ready by then. A wrong flag or an unexpected error leaves it false, and the
            // wait runs out.
            completionRan = flag && !error;
        }));

    // The completion is queued for the main thread, so this thread has to run its loop for it to
    // arrive. Ten seconds is the limit, not the usual wait.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return completionRan.load(); }, 10s));
    EXPECT_TRUE(workDoneWhenCompletionRan.load());
    EXPECT_TRUE(onMainThread.load());
}

TEST_F(CloudManagerTest, WaitingHandBackRunsTheCompletionBeforeTheBackgroundTaskGoesOn)
{
    // Background work runs on the main thread in this mode, so what the
    // task posted to the main queue shows whether the completion waited for
    // it or ran inside the task.
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    std::vector<std::string> order;
    // The work queues a marker on the main queue before it returns. Whether the completion lands
    // before or after that marker tells the two hand-back modes apart.
    auto workThatPostsALaterTask = [&order](const char* name) {
        return [&order, name] {
            platform::dispatchAsyncMain([&order, name] { order.push_back(std::string(name) + " task posted by the work"); });
            return 0;
        };
    };

    CloudManager::runAsync(HandBack::Wait, workThatPostsALaterTask("wait"),
                           std::function<void(int)>([&](int) { order.push_back("wait completion"); }));
    // The queue is emptied before the second run, so the entries of the two modes cannot mix.
    RunLoop::main().runUntilIdle();
    CloudManager::runAsync(HandBack::Post, workThatPostsALaterTask("post"),
                           std::function<void(int)>([&](int) { order.push_back("post completion"); }));
    RunLoop::main().runUntilIdle();

    // With Wait the completion runs inside the task, ahead of the marker already in the queue.
    // With Post it is queued behind the marker and so comes second.
    EXPECT_EQ(order, (std::vector<std::string> { "wait completion", "wait task posted by the work",
                                                 "post task posted by the work", "post completion" }));
    // The mode applies beyond this test, so the threaded one is put back. The check above is an
    // EXPECT, which lets this line run even when it fails.
    platform::setDispatchMode(platform::DispatchMode::Threaded);
}

TEST_F(CloudManagerTest, EmptyCompletionIsNeverCalledButTheWorkRuns)
{
    std::atomic<bool> workRan { false };

    CloudManager::runAsync(
        HandBack::Post, [&] { workRan = true; }, std::function<void()>());

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return workRan.load(); }, 10s));
    // The work may finish before its hand-back is queued or run. Draining gives a wrongly queued
    // call of the empty function, which would throw, a chance to show itself.
    RunLoop::main().runUntilIdle();
}

TEST(RequestPatternTest, ResultFormsOfASuccessfulReply)
{
    HttpResult profile = HttpResult::fromJson({ { "id", 9 }, { "displayName", "李" } });
    HttpResult empty = HttpResult::fromJson(nlohmann::json::object());
    // The 3 in the middle is not an object and is skipped, so two records come out of three
    // elements.
    HttpResult list = HttpResult::fromJson(nlohmann::json::array({ { { "id", 1 } }, 3, { { "id", 2 } } }));
    HttpResult ok = HttpResult::fromResponseString("ok");
    HttpResult id = HttpResult::fromResponseString("12345");

    EXPECT_EQ(recordFromReply<UserProfile>(profile)->userId, 9);
    EXPECT_EQ(recordFromReply<UserProfile>(list), nullptr);
    // An empty object still gives a record with its defaults; recordOrNothingFromReply treats the
    // same reply as no record.
    EXPECT_NE(recordFromReply<UserProfile>(empty), nullptr);
    EXPECT_EQ(recordOrNothingFromReply<UserProfile>(empty), nullptr);
    ASSERT_TRUE(recordsFromReply<UserProfile>(list).has_value());
    EXPECT_EQ(recordsFromReply<UserProfile>(list)->size(), 2u);
    // A reply that is not a list gives no value at all, which callers can tell from an empty list.
    EXPECT_FALSE(recordsFromReply<UserProfile>(profile).has_value());
    EXPECT_TRUE(flagFromOkReply(ok));
    // The flag needs the exact text "ok"; another text or a JSON reply counts as false even though
    // the request succeeded.
    EXPECT_FALSE(flagFromOkReply(id));
    EXPECT_FALSE(flagFromOkReply(empty));
    EXPECT_EQ(textFromReply(id), "12345");
    EXPECT_EQ(textFromReply(profile), "");
}

TEST(RequestPatternTest, SuccessIsTheStatusAloneAndFailureCarriesTheChosenText)
{
    HttpResult reply = HttpResult::fromJson({ { "errorCode", 2032 }, { "moreInfo", "used" } });
    // The error starts out filled, to prove that a success resets it to null and does not merely
    // leave it alone.
    CMErrorPtr error = CMError::errorWithHttpStatus(1, 1, "stale");

    // The body carries an error code, yet 204 counts as success: the status decides and the body
    // is read for details after a failure.
    EXPECT_TRUE(CloudManager::requestSucceeded(204, reply, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_FALSE(CloudManager::requestSucceeded(400, reply, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->httpStatus, 400);
    EXPECT_EQ(error->serviceStatus, 2032);
    EXPECT_EQ(error->errorInfo, "used");
    // Status 0 with an empty result stands for a request that got no HTTP answer. An error is
    // still made, and the Empty choice keeps its text blank.
    EXPECT_FALSE(CloudManager::requestSucceeded(0, HttpResult(), &error, CMErrorText::Empty));
    EXPECT_EQ(error->errorInfo, "");
    // A caller may pass no place for the error. The status 300 also shows that success ends below
    // the redirects.
    EXPECT_FALSE(CloudManager::requestSucceeded(300, reply, nullptr));
}

}
}
