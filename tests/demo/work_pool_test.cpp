// The server's pool serves its queues by turns: a job waits behind its own
// queue's and one of each other queue's, a queue held back waits while the
// others run, a job past its deadline runs at once, told so, and one
// withdrawn before it starts never does.
#include "demo/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// What the jobs did, in order, and a way to hold the pool's one thread.
class Log {
public:
    // Called by jobs on the pool's threads while the test thread waits, so the list is changed
    // under the lock and waiters are woken after each entry.
    void add(std::string what)
    {
        std::lock_guard lock(m_mutex);
        m_done.push_back(std::move(what));
        m_changed.notify_all();
    }
    // Waits until at least count entries are in, and gives up after five seconds with false, so a
    // job that never runs fails the test instead of hanging it. Entries made before the call count
    // too.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_done.size() >= count; });
    }
    std::vector<std::string> done()
    {
        // Hands out a copy taken under the lock, so the caller can compare it while jobs go on
        // adding.
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Keeps the calling job's thread busy until release. There is no time limit, and once released
    // the flag stays set, so a later hold returns at once.
    void hold()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_released; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_done;
    bool m_released { false };
};

TEST(WorkPoolTest, QueuesTakeTurnsSoAJobWaitsBehindItsOwnQueueAlone)
{
    // Declared before the pool, so it is destroyed after it; the jobs hold it by reference.
    Log log;
    WorkPool pool(1);
    const auto later = WorkPool::Clock::now() + 60s;
    // Takes the pool's one thread, so the six jobs below are all queued before any of them runs.
    pool.post("first", later, [&](bool) { log.hold(); });
    for (int i = 0; i < 4; ++i)
        pool.post("crowd", later, [&, i](bool) { log.add("crowd " + std::to_string(i)); });
    pool.post("person", later, [&](bool) { log.add("person"); });
    pool.post("person", later, [&](bool) { log.add("person again"); });
    log.release();
    ASSERT_TRUE(log.waitFor(6));
    // With four crowd jobs ahead of it, person still runs second: the two queues alternate until
    // person is empty, then crowd 2 and crowd 3 follow each other.
    EXPECT_EQ(log.done(), (std::vector<std::string> { "crowd 0", "person", "crowd 1", "person again", "crowd 2", "crowd 3" }));
}

TEST(WorkPoolTest, AJobWithdrawnBeforeItStartsNeverRunsAndOneStartedCannotBe)
{
    Log log;
    WorkPool pool(1);
    const auto later = WorkPool::Clock::now() + 60s;
    const WorkPool::Ticket holder = pool.post("first", later, [&](bool) {
        log.add("held");
        log.hold();
    });
    // Makes sure the holder is running before its withdrawal is tried below; until then it could
    // still be withdrawn.
    ASSERT_TRUE(log.waitFor(1));
    const WorkPool::Ticket gone = pool.post("crowd", later, [&](bool) { log.add("gone"); });
    pool.post("crowd", later, [&](bool) { log.add("crowd"); });
    // The one job of its queue, so withdrawing it empties the queue while crowd keeps its second
    // job.
    const WorkPool::Ticket alone = pool.post("left", later, [&](bool) { log.add("left"); });
    EXPECT_TRUE(pool.withdraw("crowd", gone));
    EXPECT_TRUE(pool.withdraw("left", alone)) << "a queue withdrawn empty leaves the turns";
    EXPECT_FALSE(pool.withdraw("first", holder)) << "it has started";
    EXPECT_FALSE(pool.withdraw("crowd", gone)) << "withdrawn already";
    pool.post("person", later, [&](bool) { log.add("person"); });
    log.release();
    ASSERT_TRUE(log.waitFor(3));
    EXPECT_EQ(log.done(), (std::vector<std::string> { "held", "crowd", "person" }));
}

TEST(WorkPoolTest, AQueueHeldBackWaitsForRoomOrItsDeadlineWhileOthersRun)
{
    Log log;
    // Atomic because the pool may ask the predicate on its own threads while the test changes the
    // answer.
    std::atomic<bool> room { false };
    // The predicate gets a queue's name and answers whether it may run; here it can refuse the
    // crowd alone.
    WorkPool pool(2, [&](const std::string& queue) { return queue != "crowd" || room.load(); });
    const auto now = WorkPool::Clock::now();
    pool.post("crowd", now + 60s, [&](bool late) { log.add(late ? "crowd late" : "crowd"); });
    pool.post("person", now + 60s, [&](bool late) { log.add(late ? "person late" : "person"); });
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.done(), std::vector<std::string> { "person" }) << "the crowd waits for room";
    room = true;
    // Tells the pool that the predicate's answer may have changed, so the waiting crowd job is
    // looked at again.
    pool.roomMade();
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.done().back(), "crowd");

    // Closed again before the post, or the next job would run at once and log "crowd" instead of
    // "crowd late".
    room = false;
    pool.post("crowd", WorkPool::Clock::now() + 200ms, [&](bool late) { log.add(late ? "crowd late" : "crowd"); });
    ASSERT_TRUE(log.waitFor(3)) << "a job held back runs once its deadline passes";
    EXPECT_EQ(log.done().back(), "crowd late");
}

}
}
