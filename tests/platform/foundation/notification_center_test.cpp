/*
 * Checks a notification center that calls its observers directly on the posting thread, so most
 * results can be compared right after the post with no run loop to drain. A registration is keyed
 * by an owner's address and a name; plain ints serve as owners because only their addresses are
 * used. The callbacks capture locals by reference, so those locals must live as long as the
 * registration can still be called.
 */
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace sprout::platform;
using namespace std::chrono_literals;

TEST(NotificationCenterTest, DeliversByNameWithObjectAndUserInfo)
{
    NotificationCenter center;
    int observerA = 0;
    int observerB = 0;
    std::vector<std::string> seen;
    center.addObserver(&observerA, "WechatResult", [&](const Notification& n) {
        // any_cast throws unless the object holds exactly a std::string, which is why the post
        // below wraps "pay" instead of passing a literal.
        seen.push_back("A " + n.name + " " + std::any_cast<std::string>(n.object) + " "
                       + n.userInfo.at("code").dump());
    });
    center.addObserver(&observerB, "", [&](const Notification& n) { seen.push_back("B " + n.name); });
    // The same owner registers a second time. Its first registration receives all three posts, so
    // RemoteNotification reaches B twice, in the order of registration.
    center.addObserver(&observerB, "RemoteNotification", [&](const Notification& n) {
        seen.push_back("B remote " + n.userInfo.at("type").get<std::string>());
    });

    center.postNotificationName("WechatResult", std::string("pay"), { { "code", 0 } });
    center.postNotificationName("RemoteNotification", {}, { { "type", "CLASS_NOTICE" } });
    center.postNotificationName("Unobserved");

    EXPECT_EQ(seen, (std::vector<std::string> {
                        "A WechatResult pay 0", "B WechatResult",
                        "B RemoteNotification", "B remote CLASS_NOTICE",
                        "B Unobserved" }));
}

TEST(NotificationCenterTest, RemovalByOwnerAndByName)
{
    NotificationCenter center;
    int owner = 0;
    int other = 0;
    std::vector<std::string> seen;
    // The name is captured by copy because the returned callback outlives this call; the list is
    // captured by reference so that all callbacks share it.
    auto note = [&](std::string who) { return [&seen, who](const Notification& n) { seen.push_back(who + " " + n.name); }; };
    center.addObserver(&owner, "kUserDataSumRefreshed", note("owner"));
    center.addObserver(&owner, "SynchronizeMessage", note("owner"));
    center.addObserver(&other, "SynchronizeMessage", note("other"));

    // Removes one of the owner's two registrations; the other must still receive its post below.
    center.removeObserver(&owner, "SynchronizeMessage");
    center.postNotificationName("SynchronizeMessage");
    center.postNotificationName("kUserDataSumRefreshed");
    // Without a name, whatever the owner has left is removed, so the last post adds nothing and
    // two entries remain.
    center.removeObserver(&owner);
    center.postNotificationName("kUserDataSumRefreshed");

    EXPECT_EQ(seen, (std::vector<std::string> { "other SynchronizeMessage", "owner kUserDataSumRefreshed" }));
}

TEST(NotificationCenterTest, ObserversChangingTheListDuringDelivery)
{
    NotificationCenter center;
    int first = 0;
    int second = 0;
    int third = 0;
    int late = 0;
    std::vector<std::string> seen;

    // The first removes itself and the third; it also adds a newcomer, who
    // must wait for the next notification.
    center.addObserver(&first, "AddTopicCiccleMenu", [&](const Notification&) {
        seen.push_back("first");
        // The body goes on using its captures after this, so the center must keep a running
        // callback alive even once it is removed.
        center.removeObserver(&first);
        // The third has not been called yet in this round, so the removal has to take effect at
        // once and not only from the next post.
        center.removeObserver(&third);
        center.addObserver(&late, "AddTopicCiccleMenu", [&](const Notification&) { seen.push_back("late"); });
    });
    center.addObserver(&second, "AddTopicCiccleMenu", [&](const Notification&) { seen.push_back("second"); });
    center.addObserver(&third, "AddTopicCiccleMenu", [&](const Notification&) { seen.push_back("third"); });

    center.postNotificationName("AddTopicCiccleMenu");
    EXPECT_EQ(seen, (std::vector<std::string> { "first", "second" }));

    seen.clear();
    center.postNotificationName("AddTopicCiccleMenu");
    // The list is now the second followed by the newcomer, which joined at the end.
    EXPECT_EQ(seen, (std::vector<std::string> { "second", "late" }));
}

TEST(NotificationCenterTest, DeliveryIsOnThePostingThread)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int owner = 0;
    // Starts as true so that a callback that never ran could not satisfy the check for false.
    std::atomic<bool> deliveredOnMain { true };
    std::atomic<bool> delivered { false };
    center.addObserver(&owner, "SynchronizeMessage", [&](const Notification&) {
        deliveredOnMain = isMainThread();
        // Set last, so when the waiting main thread sees it, deliveredOnMain already has its final
        // value.
        delivered = true;
    });
    dispatchAsyncGlobal([] { NotificationCenter::defaultCenter().postNotificationName("SynchronizeMessage"); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delivered.load(); }, 10s));
    EXPECT_FALSE(deliveredOnMain);
    // The default center outlives this test, and the callback refers to its locals, so the
    // registration must go before they do.
    center.removeObserver(&owner);
}

TEST(NotificationCenterTest, ConcurrentPostsAndRegistrations)
{
    NotificationCenter center;
    std::atomic<int> calls { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Separate addresses for every round and thread, so each removal drops only the
            // registration just made.
            int owners[50];
            for (int i = 0; i < 50; ++i) {
                center.addObserver(&owners[i], "ping", [&](const Notification&) { ++calls; });
                center.postNotificationName("ping", t);
                center.removeObserver(&owners[i]);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Every post reaches at least the observer its own thread just added.
    EXPECT_GE(calls.load(), 200);
}
