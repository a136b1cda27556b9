/*
 * Checks timers, delayed calls and their cancellation against a virtual clock, and at the end
 * briefly against real time. Under the fixture a test schedules work, moves the clock with
 * advance() or runFor(), and compares a list of names and firing times. Advancing steps from one
 * due time to the next, so a handler sees its own due time as the present and may schedule more
 * work within the same advance. The run loop and the dispatch mode are shared by all tests and are
 * put back after each fixture test.
 */
#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace sprout::platform;
using namespace std::chrono_literals;

namespace {

// An upper limit for waits on other threads; runUntil() returns as soon as its condition holds, so
// a passing test does not spend it.
constexpr auto kTimerPatience = 10s;

// Installs a virtual clock for one test; records what fired and when, in
// milliseconds since the test began.
class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock = VirtualClock::install();
        m_start = m_clock->now();
    }
    void TearDown() override
    {
        // Some tests leave a repeating timer scheduled whose handler points into this fixture, so
        // the loop is reset before the fixture goes away.
        RunLoop::main().resetForTesting();
        setDispatchMode(DispatchMode::Threaded);
    }

    long long elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now() - m_start).count();
    }
    // Makes a task that notes the name with the time at which the task runs, not the time at which
    // it was made.
    Task record(std::string name)
    {
        return [this, name = std::move(name)] { m_fired.emplace_back(name, elapsedMs()); };
    }

    std::shared_ptr<VirtualClock> m_clock;
    TimePoint m_start;
    std::vector<std::pair<std::string, long long>> m_fired;
};

using Fired = std::vector<std::pair<std::string, long long>>;

}

TEST(SecondsToDuration, RoundsToTheNearestTick)
{
    struct Case {
        double seconds;
        Duration expected;
    };
    const Case cases[] = {
        { 0.0, 0ns },
        { 0.25, 250ms },
        { 1.5, 1500ms },
        { 90.0, 90s },
        { 0.1, 100ms },
        { -1.0, -1s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsToDuration(c.seconds), c.expected) << c.seconds;
}

TEST(VirtualClockTest, NotInstalledItOnlyMovesTime)
{
    // This clock is a plain local object that the run loop does not use, so advancing it fires
    // nothing, not even a timer with no delay.
    VirtualClock clock;
    bool fired = false;
    Timer::singleShot(0ms, [&] { fired = true; });
    TimePoint before = clock.now();
    clock.advance(3s);
    EXPECT_EQ(clock.now() - before, 3s);
    EXPECT_FALSE(fired);
    // The unfired timer still refers to the local flag, so it must be gone before the test
    // returns.
    RunLoop::main().resetForTesting();
}

TEST_F(VirtualTimeTest, TimersFireInDueOrderAtTheirOwnTimes)
{
    Timer::singleShot(300ms, record("c"));
    Timer::singleShot(100ms, record("a"));
    Timer::singleShot(200ms, record("b1"));
    Timer::singleShot(200ms, record("b2"));
    Timer::singleShot(0ms, record("now"));
    // Nothing fires until time moves or the loop runs.
    EXPECT_TRUE(m_fired.empty());

    m_clock->advance(250ms);
    // Equal due times keep the order of scheduling, hence b1 before b2, and each entry carries its
    // due time rather than the 250 ms the clock ends on.
    EXPECT_EQ(m_fired, (Fired { { "now", 0 }, { "a", 100 }, { "b1", 200 }, { "b2", 200 } }));
    EXPECT_EQ(elapsedMs(), 250);

    m_clock->advance(50ms);
    EXPECT_EQ(m_fired.back(), (std::pair<std::string, long long>("c", 300)));
    EXPECT_EQ(RunLoop::main().scheduledTimerCount(), 0u);
}

TEST_F(VirtualTimeTest, MainTasksPostedByATimerRunBeforeTheNextTimer)
{
    // The posted task has to run while the clock still stands at 1000; if it waited for the second
    // timer it would be stamped 2000.
    Timer::singleShot(1s, [this] { dispatchAsyncMain(record("posted by first")); });
    Timer::singleShot(2s, record("second"));
    RunLoop::main().runFor(5s);
    EXPECT_EQ(m_fired, (Fired { { "posted by first", 1000 }, { "second", 2000 } }));
    EXPECT_EQ(elapsedMs(), 5000);
}

TEST_F(VirtualTimeTest, TimersScheduledWhileAdvancingFireWithinTheSameAdvance)
{
    Timer::singleShot(1s, [this] {
        m_fired.emplace_back("outer", elapsedMs());
        // The delay counts from the time the outer handler sees: 1000 + 2000 = 3000 falls inside
        // the 5 s advance, while 1000 + 10000 does not.
        Timer::singleShot(2s, record("inner"));
        Timer::singleShot(10s, record("too late"));
    });
    m_clock->advance(5s);
    EXPECT_EQ(m_fired, (Fired { { "outer", 1000 }, { "inner", 3000 } }));
}

TEST_F(VirtualTimeTest, RepeatingTimerFiresOncePerIntervalUntilInvalidated)
{
    auto timer = Timer::repeating(1s, record("tick"));
    EXPECT_TRUE(timer->repeats());
    m_clock->advance(3500ms);
    EXPECT_EQ(m_fired, (Fired { { "tick", 1000 }, { "tick", 2000 }, { "tick", 3000 } }));

    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    m_clock->advance(5s);
    EXPECT_EQ(m_fired.size(), 3u);
}

TEST_F(VirtualTimeTest, CountdownStopsItselfFromItsHandler)
{
    // The verification-code button's shape: tick every second, stop at zero.
    int remaining = 3;
    // Declared before it is assigned so that the handler can refer to it. Capturing it by
    // reference also keeps the handler from owning its own timer.
    std::shared_ptr<Timer> countdown;
    countdown = Timer::repeating(1s, [&] {
        if (--remaining == 0)
            countdown->invalidate();
    });
    m_clock->advance(10s);
    // The advance has room for ten ticks; had the timer gone on after the third, the count would
    // stand at -7.
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(countdown->isValid());
    EXPECT_EQ(RunLoop::main().scheduledTimerCount(), 0u);
}

TEST_F(VirtualTimeTest, TheLoopKeepsATimerWhoseHandleWasDropped)
{
    Timer::singleShot(1s, record("single"));
    Timer::repeating(1s, record("repeat"));
    m_clock->advance(2s);
    EXPECT_EQ(m_fired, (Fired { { "single", 1000 }, { "repeat", 1000 }, { "repeat", 2000 } }));
}

TEST_F(VirtualTimeTest, InvalidateReleasesTheHandlerAndFireRunsOnce)
{
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    int runs = 0;
    // The payload moves into the handler, leaving the handler as its only owner. The weak pointer
    // therefore expires exactly when the timer lets go of the handler.
    auto timer = Timer::singleShot(1s, [payload = std::move(payload), &runs] { runs += *payload > 0; });

    // Firing by hand runs a single-shot timer once and ends it.
    timer->fire();
    timer->fire();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
    m_clock->advance(2s);
    EXPECT_EQ(runs, 1);
}

TEST_F(VirtualTimeTest, DelayedPerformsAreCancelledPerTarget)
{
    // Only the addresses of these variables matter: they tell one target's requests from
    // another's.
    int viewer = 0;
    int other = 0;
    performAfterDelay(&viewer, 300ms, record("toggle"));
    performAfterDelay(&viewer, 500ms, record("hide"));
    performAfterDelay(&other, 400ms, record("other"));

    m_clock->advance(100ms);
    cancelPreviousPerformRequests(&viewer);
    // Cancelling a target without requests changes nothing.
    cancelPreviousPerformRequests(&m_fired);
    // Asked for at 100 ms with a 100 ms delay, so due at 200. It comes after the cancel and is not
    // touched by it, nor is the other target's request at 400.
    performAfterDelay(&viewer, 100ms, record("after cancel"));

    m_clock->advance(1s);
    EXPECT_EQ(m_fired, (Fired { { "after cancel", 200 }, { "other", 400 } }));
}

TEST_F(VirtualTimeTest, TimersMayBeScheduledAndInvalidatedFromOtherThreads)
{
    std::atomic<bool> scheduled { false };
    std::shared_ptr<Timer> cancelled;
    std::atomic<bool> firedOnMain { false };
    dispatchAsyncGlobal([&] {
        Timer::singleShot(2s, [&] { firedOnMain = isMainThread(); });
        auto doomed = Timer::singleShot(1s, record("cancelled"));
        doomed->invalidate();
        // Set last, so that once the main thread sees it, both timers are scheduled and the doomed
        // one is already invalidated.
        scheduled = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return scheduled.load(); }, kTimerPatience));
    m_clock->advance(3s);
    EXPECT_TRUE(firedOnMain);
    EXPECT_TRUE(m_fired.empty());
}

TEST_F(VirtualTimeTest, QueueTimersHandTheirHandlerToTheQueue)
{
    // In this mode the queued handlers are finished when advance() returns, so the counts can be
    // checked at once and a plain int will do.
    setDispatchMode(DispatchMode::Deterministic);
    SerialQueue queue("countdown");
    int ticks = 0;
    auto timer = Timer::repeating(1s, [&] { ++ticks; }, queue);
    DispatchQueue::global().asyncAfter(1500ms, record("global after"));
    queue.asyncAfter(2500ms, record("serial after"));

    m_clock->advance(3s);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(m_fired, (Fired { { "global after", 1500 }, { "serial after", 2500 } }));
    timer->invalidate();
}

TEST_F(VirtualTimeTest, AdvancingAnHourFiresEverySecondWithoutWaiting)
{
    // Were time real here, this would outlast the test's time-out.
    int ticks = 0;
    auto timer = Timer::repeating(1s, [&] { ++ticks; });
    m_clock->advance(1h);
    EXPECT_EQ(ticks, 3600);
    timer->invalidate();
}

TEST(SteadyClockTimers, FireAfterTheirDelayWhileTheLoopWaits)
{
    std::atomic<bool> pooled { false };
    // A plain bool is enough here because the handler and the condition both run on the main
    // thread; the other flag is written on a pool thread and must be atomic.
    bool fired = false;
    auto start = std::chrono::steady_clock::now();
    Timer::singleShot(20ms, [&] { fired = true; });
    Timer::singleShot(5ms, [&] { pooled = !isMainThread(); }, DispatchQueue::global());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return fired && pooled.load(); }, kTimerPatience));
    // Only the lower bound is checked, since a busy machine may fire late but a timer must not
    // fire early. The tick count below is loose for the same reason: 30 ms has room for about six
    // ticks, and one is enough.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);

    int ticks = 0;
    auto timer = Timer::repeating(5ms, [&] { ++ticks; });
    RunLoop::main().runFor(30ms);
    EXPECT_GE(ticks, 1);
    timer->invalidate();
}
