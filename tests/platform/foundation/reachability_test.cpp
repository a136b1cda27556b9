/*
 * Drives the shared reachability object by setting statuses by hand and compares what an observer
 * recorded. Before each test the fixture installs a virtual clock and registers the observer;
 * afterwards it removes the observer, stops the notifier and resets the main loop, because those
 * objects outlive a single test. A change is recorded only if the notifier is running and the main
 * loop then gets to run, so the tests drain the loop before reading the list.
 */
#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace sprout::platform;
using namespace std::chrono_literals;

namespace {

// Records the change notifications as the network-status monitor would see
// them: the status read from the notification's object, and the thread.
class ReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualClock::install();
        NotificationCenter::defaultCenter().addObserver(this, std::string(kReachabilityChangedNotification),
                                                        [this](const Notification& n) {
                                                            // The cast must name exactly the type stored in the
                                                            // notification; std::any_cast throws for any other
                                                            // type, even a related one.
                                                            auto changed = std::any_cast<std::shared_ptr<Reachability>>(n.object);
                                                            // The status is read at delivery, not at posting:
                                                            // two different changes made before one drain would
                                                            // both be recorded as the later status.
                                                            m_seen.push_back(changed->currentReachabilityStatus());
                                                            m_allOnMain = m_allOnMain && isMainThread();
                                                        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be unregistered before the fixture is
        // destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        Reachability::reachabilityForInternetConnection()->stopNotifier();
        RunLoop::main().resetForTesting();
    }

    std::vector<NetworkStatus> m_seen;
    bool m_allOnMain { true };
};

}

TEST_F(ReachabilityTest, TestStatusIsReportedAndPostedOnlyOnceTheNotifierRuns)
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    EXPECT_EQ(reachability, Reachability::reachabilityForInternetConnection());

    reachability->setStatusForTesting(ReachableViaWWAN);
    EXPECT_EQ(reachability->currentReachabilityStatus(), ReachableViaWWAN);
    // Draining the loop shows that nothing was queued, rather than queued and not yet delivered.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(m_seen.empty());

    ASSERT_TRUE(reachability->startNotifier());
    EXPECT_TRUE(reachability->isNotifierStarted());
    reachability->setStatusForTesting(NotReachable);
    // Posted to the main queue, not delivered on the spot.
    EXPECT_TRUE(m_seen.empty());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(m_seen, std::vector<NetworkStatus> { NotReachable });
}

TEST_F(ReachabilityTest, EveryChangeIsPostedOnTheMainQueueEvenWithTheSameStatus)
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    reachability->setStatusForTesting(NotReachable);
    reachability->startNotifier();

    std::atomic<bool> changed { false };
    dispatchAsyncGlobal([&] {
        reachability->setStatusForTesting(ReachableViaWiFi);
        reachability->setStatusForTesting(ReachableViaWiFi);
        changed = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return changed.load(); }, 10s));
    // The flag may end the wait while notifications are still queued; this drain delivers the
    // rest.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(m_seen, (std::vector<NetworkStatus> { ReachableViaWiFi, ReachableViaWiFi }));
    EXPECT_TRUE(m_allOnMain);

    // The polling of the real interfaces stays off once a test set a status.
    RunLoop::main().runFor(1min);
    EXPECT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(reachability->currentReachabilityStatus(), ReachableViaWiFi);
}

TEST_F(ReachabilityTest, StoppedNotifierPostsNothing)
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    reachability->startNotifier();
    reachability->stopNotifier();
    EXPECT_FALSE(reachability->isNotifierStarted());
    reachability->setStatusForTesting(ReachableViaWiFi);
    RunLoop::main().runFor(10s);
    EXPECT_TRUE(m_seen.empty());
}
