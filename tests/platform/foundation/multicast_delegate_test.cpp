/*
 * Exercises a delegate list that queues its sends to the main run loop instead of calling
 * receivers in place. Each case registers receivers as shared pointers, sends from the main thread
 * or from workers, then drains the loop with runUntilIdle and compares a log with the deliveries
 * expected. The log is a plain vector with no lock, so it relies on deliveries running on the main
 * thread. It is compared only after the drain, because until then a send has merely queued work.
 */
#include "platform/foundation/dispatch.h"
#include "platform/foundation/multicast_delegate.h"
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

namespace {

// A protocol whose events are optional, as the service's delegates are.
class SyncDelegate {
public:
    virtual ~SyncDelegate() = default;
    virtual void didSyncData(int classCount, const std::string& account) { (void)classCount, (void)account; }
    virtual void didLogoffWithSuccess() { }
};

using Log = std::vector<std::string>;

// Holds the log by reference, so the log must outlive the screen; the tests declare the log first
// for that reason.
class Screen : public SyncDelegate {
public:
    Screen(std::string name, Log& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void didSyncData(int classCount, const std::string& account) override
    {
        // A delivery on any other thread adds a suffix, so the plain comparison of the log also
        // checks the thread.
        m_log.push_back(m_name + " sync " + std::to_string(classCount) + " " + account + (isMainThread() ? "" : " OFF MAIN"));
        if (onSync)
            onSync();
    }
    // Runs after the entry is logged, so a test can change the registrations in mid-delivery and
    // still see the event that caused it.
    std::function<void()> onSync;

private:
    std::string m_name;
    Log& m_log;
};

// Implements none of the events.
class Bystander : public SyncDelegate { };

}

TEST(MulticastDelegateTest, DeliversToEachReceiverOnTheMainQueueWithoutTheSenderWaiting)
{
    MulticastDelegate<SyncDelegate> delegates;
    Log log;
    auto first = std::make_shared<Screen>("first", log);
    auto second = std::make_shared<Screen>("second", log);
    auto bystander = std::make_shared<Bystander>();
    delegates.addDelegate(first);
    delegates.addDelegate(second);
    // A repeated registration must not count twice: four calls give a count of 3, and "first" logs
    // the event once.
    delegates.addDelegate(first);
    delegates.addDelegate(bystander);
    EXPECT_EQ(delegates.count(), 3u);

    std::atomic<bool> sent { false };
    dispatchAsyncGlobal([&] {
        delegates.invoke(&SyncDelegate::didSyncData, 2, std::string("13800000000"));
        delegates.invoke(&SyncDelegate::didLogoffWithSuccess);
        // Set after both sends, so once runUntil sees it everything is queued and runUntilIdle can
        // drain the rest.
        sent = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return sent.load(); }, 10s));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (Log { "first sync 2 13800000000", "second sync 2 13800000000" }));
}

TEST(MulticastDelegateTest, ReceiverRemovedOrDestroyedBeforeDeliveryGetsNothing)
{
    MulticastDelegate<SyncDelegate> delegates;
    Log log;
    auto removed = std::make_shared<Screen>("removed", log);
    auto destroyed = std::make_shared<Screen>("destroyed", log);
    auto kept = std::make_shared<Screen>("kept", log);
    delegates.addDelegate(removed);
    delegates.addDelegate(destroyed);
    delegates.addDelegate(kept);

    // All three are registered at this point, but the loop has not run yet, so the removal and the
    // reset below both come before delivery.
    delegates.invoke([](SyncDelegate& receiver) { receiver.didSyncData(1, "a"); });
    delegates.removeDelegate(removed.get());
    // Dropping the test's pointer must be enough: the list may not keep a receiver alive, or
    // "destroyed" would still log and the count would be 2.
    destroyed.reset();
    RunLoop::main().runUntilIdle();

    EXPECT_EQ(log, (Log { "kept sync 1 a" }));
    EXPECT_FALSE(delegates.hasDelegate(removed.get()));
    EXPECT_EQ(delegates.count(), 1u);
}

TEST(MulticastDelegateTest, ReceiverMayUnregisterDuringDelivery)
{
    MulticastDelegate<SyncDelegate> delegates;
    Log log;
    auto leaving = std::make_shared<Screen>("leaving", log);
    auto next = std::make_shared<Screen>("next", log);
    // The first receiver unregisters itself and the next one on its first
    // event; the second event of the same burst then reaches nobody.
    leaving->onSync = [&] {
        // This runs inside a delivery, so removal must work from a callback, and "next" must be
        // checked again when its turn comes. Two events for two receivers would make four entries;
        // only the first is logged.
        delegates.removeDelegate(leaving.get());
        delegates.removeDelegate(next.get());
    };
    delegates.addDelegate(leaving);
    delegates.addDelegate(next);

    delegates.invoke(&SyncDelegate::didSyncData, 1, std::string("x"));
    delegates.invoke(&SyncDelegate::didSyncData, 2, std::string("y"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (Log { "leaving sync 1 x" }));

    // Registering again starts delivery afresh.
    leaving->onSync = nullptr;
    // Only "next" is registered again; "leaving" stays out.
    delegates.addDelegate(next);
    delegates.invoke(&SyncDelegate::didSyncData, 3, std::string("z"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.back(), "next sync 3 z");
}

TEST(MulticastDelegateTest, SendingUnderTheHeldLockExcludesRegistrations)
{
    MulticastDelegate<SyncDelegate> delegates;
    Log log;
    auto early = std::make_shared<Screen>("early", log);
    auto late = std::make_shared<Screen>("late", log);
    delegates.addDelegate(early);

    std::atomic<bool> lateAdded { false };
    // Declared outside the block so that it can be joined after the lock is released. Joining
    // inside would wait for a thread that is itself waiting for the lock.
    std::thread registrar;
    {
        auto lock = delegates.lock();
        registrar = std::thread([&] {
            delegates.addDelegate(late);
            lateAdded = true;
        });
        // Gives the registrar time to reach the blocked call. The check below holds however the
        // threads are timed, since addDelegate cannot return while the lock is held.
        std::this_thread::sleep_for(5ms);
        EXPECT_FALSE(lateAdded);
        // A send while holding the lock, as sign-in events are sent.
        delegates.invoke(&SyncDelegate::didSyncData, 1, std::string("login"));
    }
    registrar.join();
    RunLoop::main().runUntilIdle();
    // By now "late" is registered too, yet it logs nothing: the receivers are those present at the
    // send, not at the delivery.
    EXPECT_EQ(log, (Log { "early sync 1 login" }));
}

TEST(MulticastDelegateTest, ConcurrentSendsAndRegistrations)
{
    MulticastDelegate<SyncDelegate> delegates;
    Log log;
    auto stable = std::make_shared<Screen>("stable", log);
    delegates.addDelegate(stable);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Transient receivers write to a log of their own thread, never to the one counted at
            // the end.
            Log unused;
            for (int i = 0; i < 50; ++i) {
                auto transient = std::make_shared<Screen>("transient", unused);
                delegates.addDelegate(transient);
                delegates.invoke(&SyncDelegate::didSyncData, i, std::string("t"));
                delegates.removeDelegate(transient.get());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    RunLoop::main().runUntilIdle();
    // Four threads send 50 times each, and "stable" is registered throughout, so it gets 4 x 50 =
    // 200 events with none lost or doubled.
    EXPECT_EQ(log.size(), 200u);
}
