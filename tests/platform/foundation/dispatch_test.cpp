/*
 * Runs tasks through the main, global and serial queues and through groups, with the test thread
 * acting as the main thread. Background tasks hand results to the main queue, and those run only
 * while the test pumps RunLoop::main(), so a worker in dispatchSyncMain stays blocked until then.
 * Tasks capture locals of the test by reference, so a test has to see its tasks finish before it
 * returns. Several tests repeat their work in Deterministic mode, where the pump itself runs
 * background tasks on the test thread.
 */
#include "platform/foundation/dispatch.h"
#include "platform/foundation/dispatch_group.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace sprout::platform;
using namespace std::chrono_literals;

namespace {

// A generous real-time bound: tests finish in milliseconds unless a fault
// makes them hang.
constexpr auto kPatience = 10s;

// A log that several threads may append to.
class Trace {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    // Returns a copy, so the caller can compare it without holding the lock while other threads go
    // on adding.
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Switches the dispatch mode for one test and back afterwards.
class ScopedDispatchMode {
public:
    // Leaving the scope sets Threaded whatever mode was in force before, so these scopes must not
    // be nested: an inner one would end an outer Deterministic one early.
    explicit ScopedDispatchMode(DispatchMode mode) { setDispatchMode(mode); }
    ~ScopedDispatchMode() { setDispatchMode(DispatchMode::Threaded); }
};

}

TEST(MainQueue, BackgroundWaitsForTheMainQueueWhileATestPumps)
{
    RunLoop& loop = RunLoop::main();
    Trace trace;
    std::atomic<bool> ranOnMain { false };
    std::atomic<bool> finished { false };

    dispatchAsyncGlobal([&] {
        trace.add("background before");
        dispatchSyncMain([&] {
            ranOnMain = isMainThread();
            trace.add("main");
        });
        // The wait is over only once the main task has run.
        trace.add("background after");
        // Set last, because the test may return as soon as it sees this, and the task must not
        // touch the test's locals after that.
        finished = true;
    });

    ASSERT_TRUE(loop.runUntil([&] { return finished.load(); }, kPatience));
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(trace.entries(), (std::vector<std::string> { "background before", "main", "background after" }));
}

TEST(MainQueue, SyncOnTheMainThreadRunsAtOnceAheadOfQueuedTasks)
{
    std::vector<std::string> order;
    dispatchAsyncMain([&] { order.push_back("queued"); });
    // The main thread cannot wait for a task that only it can run, so the block runs in place.
    // Queued behind the earlier task, it would hang here.
    dispatchSyncMain([&] { order.push_back("sync"); });
    EXPECT_EQ(order, std::vector<std::string> { "sync" });

    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string> { "sync", "queued" }));
}

TEST(MainQueue, TasksRunInOrderIncludingThosePostedWhileRunning)
{
    std::vector<int> order;
    // The first task posts 3 while 2 is already waiting, so 3 goes behind it and the order is 1,
    // 2, 3. Running a nested post at once would give 1, 3, 2.
    dispatchAsyncMain([&] {
        order.push_back(1);
        dispatchAsyncMain([&] { order.push_back(3); });
    });
    dispatchAsyncMain([&] { order.push_back(2); });
    // Two and not three: the nested task is not posted until the first one runs.
    EXPECT_EQ(RunLoop::main().pendingTaskCount(), 2u);

    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(RunLoop::main().pendingTaskCount(), 0u);
}

TEST(MainQueue, RunReturnsAfterQuitFromAnotherThread)
{
    std::atomic<bool> tick { false };
    dispatchAsyncGlobal([&] {
        // This returns only after run() below has executed the block, so quit() cannot come before
        // the loop has started.
        dispatchSyncMain([&] { tick = true; });
        RunLoop::main().quit();
    });
    RunLoop::main().run();
    EXPECT_TRUE(tick);
}

TEST(MainQueue, RunUntilGivesUpAfterTheTimeoutAndSeesOtherThreadsState)
{
    // The predicate is never true, so only the timeout can end this call, and the result is then
    // false.
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 20ms));

    // Nothing is posted to the main queue: the pump must notice by itself.
    std::atomic<bool> flag { false };
    // The delay makes it likely that the pump is already waiting when the flag changes.
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        flag = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return flag.load(); }, kPatience));
    setter.join();
}

TEST(MainQueue, AttachedThreadBecomesTheMainThread)
{
    EXPECT_TRUE(isMainThread());
    // Starts as true so that the check below fails unless the task really stored false.
    std::atomic<bool> poolThreadIsMain { true };
    std::atomic<bool> done { false };
    dispatchAsyncGlobal([&] {
        poolThreadIsMain = isMainThread();
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, kPatience));
    EXPECT_FALSE(poolThreadIsMain);

    // Attaching moves the main role to this thread, so the test thread loses it until it attaches
    // again. A task posted here is also run here, which is why a plain vector is enough.
    std::thread other([] {
        RunLoop::main().attachToCurrentThread();
        EXPECT_TRUE(isMainThread());
        std::vector<int> ran;
        dispatchAsyncMain([&] { ran.push_back(1); });
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(ran, std::vector<int> { 1 });
    });
    other.join();
    EXPECT_FALSE(isMainThread());
    // Takes the role back. Without this, later tests would pump from a thread that is not the main
    // one, which aborts.
    RunLoop::main().attachToCurrentThread();
    EXPECT_TRUE(isMainThread());
}

TEST(MainQueueDeathTest, PumpingOffTheMainThreadAborts)
{
    // EXPECT_DEATH runs the block in a child process and matches the text against its standard
    // error. The thread starts inside that child, so the test process survives the abort.
    EXPECT_DEATH(
        {
            std::thread other([] { RunLoop::main().runUntilIdle(); });
            other.join();
        },
        "off the main thread");
}

TEST(MainQueueDeathTest, AForkedChildPumpsOnItsOwnInitialThread)
{
    // The loop exists in the parent before the child is forked.
    RunLoop::main().runUntilIdle();
    EXPECT_DEATH(
        {
            dispatchAsyncMain([] {
                // The message is the proof that the task ran. Pumping on the wrong thread would
                // kill the child as well, but with other text, and a child that did not die would
                // fail the test.
                std::fputs("task ran in the child\n", stderr);
                std::abort();
            });
            RunLoop::main().runUntilIdle();
        },
        "task ran in the child");
}

TEST(MainQueue, AChildForkedFromAnotherThreadTakesThatThreadAsItsMain)
{
    // Both threads have asked before the fork, so whatever ids they keep
    // were read in the parent.
    ASSERT_TRUE(isMainThread());
    std::thread other([] {
        ASSERT_FALSE(isMainThread());
        // Only the calling thread exists in the child, so it has to count as main there although
        // it did not in the parent. The child answers through its exit status, and _exit leaves
        // without running the exit handlers it inherited from the parent.
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(isMainThread() ? 0 : 1);
        ASSERT_GT(child, 0);
        int status = 0;
        // Waiting also reaps the child, and the status can be read only after it has ended.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's only thread is not its main thread";
    });
    other.join();
    EXPECT_TRUE(isMainThread());
}

TEST(GlobalQueue, TasksThatWaitForEachOtherAllGetAThread)
{
    // Each task waits until all have started, as requests that block on the
    // network would; a fixed-size pool smaller than this would hang.
    constexpr int kTasks = 24;
    // Every task blocks here until the count of 24 reaches zero. With 8 threads, for example, the
    // first 8 tasks would hold them all and the other 16 could never arrive.
    std::latch allStarted(kTasks);
    std::atomic<int> finished { 0 };
    for (int i = 0; i < kTasks; ++i) {
        dispatchAsyncGlobal([&] {
            allStarted.arrive_and_wait();
            ++finished;
        });
    }
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished.load() == kTasks; }, kPatience));
}

TEST(GlobalQueue, TasksBeyondTheThreadCapWaitForAFreeThread)
{
    // The pool stops at 64 threads; later tasks queue until one is free.
    constexpr int kBlocking = 64;
    constexpr int kQueued = 6;
    // One count holds all 64 blocking tasks until the test lets them go together.
    std::latch release(1);
    std::atomic<int> finished { 0 };
    for (int i = 0; i < kBlocking; ++i) {
        dispatchAsyncGlobal([&] {
            release.wait();
            ++finished;
        });
    }
    for (int i = 0; i < kQueued; ++i)
        dispatchAsyncGlobal([&] { ++finished; });
    // A timeout is the wanted result. If a 65th thread existed, one of the six queued tasks would
    // raise the counter while the others are still blocked.
    EXPECT_FALSE(RunLoop::main().runUntil([&] { return finished.load() > 0; }, 20ms));
    release.count_down();
    // All 70 tasks must finish: the 64 that were released and the 6 that waited for a free thread.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished.load() == kBlocking + kQueued; }, kPatience));
}

TEST(GlobalQueue, OneTaskAfterAnotherStaysOnTheThreadThatWentIdleLast)
{
    // Spare threads from an earlier burst must not take turns: each would
    // start cold, and a request's hand-overs cost several times as much.
    constexpr int kBurst = 4;
    std::latch allStarted(kBurst);
    // No task can leave before all four have arrived, so they need four different threads. Once
    // things are quiet, those are the idle ones to choose from.
    for (int i = 0; i < kBurst; ++i)
        dispatchAsyncGlobal([&] { allStarted.arrive_and_wait(); });
    ASSERT_TRUE(runUntilQuiet(kPatience));

    std::vector<std::thread::id> ranOn;
    for (int i = 0; i < 5; ++i) {
        // The empty hop to the main queue makes the worker block and wake up in the middle of its
        // task, as a request would. The unlocked push_back relies on the wait below: each task has
        // finished before the next is posted.
        dispatchAsyncGlobal([&] { dispatchSyncMain([&] { }); ranOn.push_back(std::this_thread::get_id()); });
        ASSERT_TRUE(runUntilQuiet(kPatience));
    }
    for (const auto& id : ranOn)
        EXPECT_EQ(id, ranOn.front());
}

TEST(GlobalQueue, RunUntilQuietWaitsForChainsOfBackgroundAndMainWork)
{
    // The chain goes from global to main to serial to main. At each hand-over one queue may be
    // empty while another still has work, so looking once at a single queue would end the wait too
    // early.
    for (DispatchMode mode : { DispatchMode::Threaded, DispatchMode::Deterministic }) {
        ScopedDispatchMode scopedMode(mode);
        // A request whose completion starts a second request, whose own
        // completion lands on main after a pause on a serial queue.
        SerialQueue serial("chain");
        std::vector<std::string> steps;
        dispatchAsyncGlobal([&] {
            std::this_thread::sleep_for(2ms);
            dispatchAsyncMain([&] {
                steps.push_back("first done");
                serial.async([&] {
                    std::this_thread::sleep_for(2ms);
                    dispatchAsyncMain([&] { steps.push_back("second done"); });
                });
            });
        });
        ASSERT_TRUE(runUntilQuiet(kPatience));
        EXPECT_EQ(steps, (std::vector<std::string> { "first done", "second done" })) << static_cast<int>(mode);
        // Quiet has to mean that no background work is left, not just that the main queue is
        // empty.
        EXPECT_FALSE(hasBackgroundWork());
    }

    // Work that never ends keeps it from being quiet.
    std::latch never(1);
    // The loop's last scope has set the mode back to Threaded, so this blocks a worker. In
    // Deterministic mode it would block the pumping thread itself.
    dispatchAsyncGlobal([&] { never.wait(); });
    EXPECT_FALSE(runUntilQuiet(20ms));
    // The task uses a latch on this stack frame, so it has to be released and finished before the
    // test returns.
    never.count_down();
    EXPECT_TRUE(runUntilQuiet(kPatience));
}

TEST(SerialQueue, RunsOneTaskAtATimeInOrder)
{
    SerialQueue queue("syncAppPuch");
    EXPECT_EQ(queue.label(), "syncAppPuch");
    constexpr int kTasks = 200;
    // Counts the tasks that are running right now. Any value above 1 on entry means that two of
    // them overlapped.
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    std::vector<int> order;
    std::atomic<int> done { 0 };
    for (int i = 0; i < kTasks; ++i) {
        // The index is captured by value because the loop variable changes while tasks are still
        // queued.
        queue.async([&, i] {
            if (++inside > 1)
                overlapped = true;
            // No lock guards this vector; that is right only as long as the queue runs one task at
            // a time.
            order.push_back(i);
            // Tasks 0, 50, 100 and 150 pause, which gives their successors a chance to overtake
            // them if the queue were not serial.
            if (i % 50 == 0)
                std::this_thread::sleep_for(1ms);
            --inside;
            ++done;
        });
    }
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load() == kTasks; }, kPatience));
    EXPECT_FALSE(overlapped);
    // The size is asserted first, so the loop below cannot index past the end.
    ASSERT_EQ(order.size(), std::size_t(kTasks));
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SerialQueue, QueuedTasksOutliveTheQueueObject)
{
    // Both live outside the inner scope, since the tasks use them after the queue object is gone.
    std::atomic<int> done { 0 };
    std::latch release(1);
    {
        SerialQueue queue("short-lived");
        // This task is held until after the scope ends, so the queue is destroyed with work still
        // pending. A destructor that waited for its tasks would hang, because the release comes
        // later.
        queue.async([&] {
            release.wait();
            ++done;
        });
        queue.async([&] { ++done; });
    }
    release.count_down();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load() == 2; }, kPatience));
}

TEST(DeterministicMode, BackgroundWorkWaitsForThePumpAndRunsInOrderOnTheTestThread)
{
    ScopedDispatchMode deterministic(DispatchMode::Deterministic);
    std::vector<std::string> order;
    // A plain bool and a plain vector are enough, because in this mode no second thread runs the
    // tasks.
    bool allOnMain = true;
    auto note = [&](std::string what) {
        allOnMain = allOnMain && isMainThread();
        order.push_back(std::move(what));
    };
    SerialQueue serial("serial");

    dispatchAsyncGlobal([&] {
        note("global 1");
        // The usual request shape: work, then hand the result to main,
        // once without waiting and once waiting.
        dispatchAsyncMain([&] { note("completion 1"); });
        // A global task already runs on the main thread here, so this block runs in place and
        // comes before completion 1, although that was posted earlier.
        dispatchSyncMain([&] { note("sync completion 1"); });
        note("global 1 end");
    });
    serial.async([&] { note("serial 1"); });
    dispatchAsyncGlobal([&] { note("global 2"); });
    serial.async([&] { note("serial 2"); });
    dispatchAsyncMain([&] { note("main"); });

    // Posting alone must not run anything; the work starts with the pump.
    EXPECT_TRUE(order.empty());
    RunLoop::main().runUntilIdle();

    EXPECT_TRUE(allOnMain);
    // Main tasks go before background ones, so "main" comes first although it was posted last.
    // Completion 1 likewise runs as soon as global 1 has ended, ahead of serial 1. The background
    // tasks keep their posting order across both kinds of queue.
    EXPECT_EQ(order, (std::vector<std::string> {
                         "main", "global 1", "sync completion 1", "global 1 end", "completion 1",
                         "serial 1", "global 2", "serial 2" }));
}

TEST(DispatchGroupTest, NotifiesOnTheMainQueueOnceEveryItemHasLeft)
{
    DispatchGroup group;
    SerialQueue serial("group");
    std::atomic<int> done { 0 };
    std::latch gate(1);
    group.async(DispatchQueue::global(), [&] {
        gate.wait();
        ++done;
    });
    group.async(serial, [&] { ++done; });
    // A third member with no task behind it, which keeps the group open until leave() is called by
    // hand.
    group.enter();

    // Minus one means not notified yet; the count of finished items is never negative.
    int notifiedWith = -1;
    bool notifiedOnMain = false;
    group.notify(DispatchQueue::main(), [&] {
        notifiedWith = done.load();
        notifiedOnMain = isMainThread();
    });

    // The gated item and the manual entry are both still inside, so the wait must time out.
    EXPECT_FALSE(group.wait(20ms));
    gate.count_down();
    RunLoop::main().runUntilIdle();
    // Even if both items have finished by now, the manual entry still holds the notification back.
    EXPECT_EQ(notifiedWith, -1);

    group.leave();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return notifiedWith != -1; }, kPatience));
    // Both items count themselves before they leave, so the notification must see 2.
    EXPECT_EQ(notifiedWith, 2);
    EXPECT_TRUE(notifiedOnMain);
    // With a timeout of zero this only asks whether the group is empty.
    EXPECT_TRUE(group.wait(0ms));

    // A notify on an idle group is delivered at once.
    bool late = false;
    group.notify(DispatchQueue::main(), [&] { late = true; });
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(late);
}

TEST(DispatchGroupTest, WaitOnTheMainThreadLetsItemsUseTheMainQueue)
{
    for (DispatchMode mode : { DispatchMode::Threaded, DispatchMode::Deterministic }) {
        ScopedDispatchMode scopedMode(mode);
        DispatchGroup group;
        std::atomic<int> finished { 0 };
        for (int i = 0; i < 3; ++i) {
            group.async(DispatchQueue::global(), [&] {
                dispatchSyncMain([] { });
                ++finished;
            });
        }
        // The wait has to pump the main queue, because each item blocks in dispatchSyncMain until
        // the main thread runs its block. In Deterministic mode it also has to run the items, as
        // no other thread would.
        EXPECT_TRUE(group.wait(kPatience)) << static_cast<int>(mode);
        EXPECT_EQ(finished.load(), 3);
    }
}

TEST(DispatchGroupTest, WaitFromABackgroundThread)
{
    DispatchGroup group;
    std::atomic<bool> itemDone { false };
    std::atomic<bool> sawDone { false };
    std::atomic<bool> waiterDone { false };
    group.async(DispatchQueue::global(), [&] {
        std::this_thread::sleep_for(5ms);
        itemDone = true;
    });
    // The copy of the group has to refer to the same members as the original, or the wait could
    // end before the item is done. The waiter is posted outside the group, since as a member it
    // would wait for itself.
    dispatchAsyncGlobal([&, group]() mutable {
        sawDone = group.wait(kPatience) && itemDone.load();
        waiterDone = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return waiterDone.load(); }, kPatience));
    EXPECT_TRUE(sawDone);
}
