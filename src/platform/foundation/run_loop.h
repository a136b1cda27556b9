#pragma once

#include "platform/foundation/clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sprout::platform {

class Timer;
using Task = std::function<void()>;

// What the loop is doing: Default normally, Tracking while a finger drags a
// scroll view. Only timers marked to run while tracking fire in Tracking;
// the others wait, due, until the loop is back in Default. Tasks of the main
// queue run in both.
enum class RunLoopMode { Default, Tracking };

// The main run loop: the main queue's tasks and the timers, run one at a time
// on the main thread.
//
// The binary calls run() until quit(). Tests pump the loop instead with
// runUntilIdle(), runFor() or runUntil(); a background thread that waits for
// a task of the main queue (dispatchSyncMain) is served by whichever pump is
// running. In the deterministic dispatch mode the pumps also run the queued
// background work, in order, on the main thread.
//
// The clock is installable: the steady clock by default, a VirtualClock in
// tests, on which time moves only through runFor() or VirtualClock::advance().
//
// Pumping may nest (a task may pump); posting, scheduling and quit() may be
// called from any thread. Pumping from any thread other than the main thread
// is a programming error and aborts.
class RunLoop {
public:
    static RunLoop& main();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The main thread is the process's initial thread unless another thread
    // claims the loop with attachToCurrentThread().
    bool isCurrentThread() const;
    void attachToCurrentThread();

    std::shared_ptr<Clock> clock() const;
    // Installs the clock the timers run against; null puts back the steady
    // clock. Timers already scheduled keep their due times, so install the
    // clock before scheduling anything.
    void setClock(std::shared_ptr<Clock> clock);
    TimePoint now() const;

    RunLoopMode currentMode() const;
    // Main thread only.
    void setMode(RunLoopMode mode);

    // Appends a task to the main queue. Any thread.
    void post(Task task);
    // Queues a background task for the pumps to run in order on the main
    // thread (the deterministic dispatch mode uses this). Any thread.
    void postBackground(Task task);

    // Runs the task on the main loop after the delay unless it is cancelled
    // first. The target is an identity only (usually the asking object's
    // `this`), never dereferenced; the task should hold its object weakly.
    void performAfterDelay(const void* target, Duration delay, Task task);
    // Cancels every delayed perform of the target not yet run. Any thread.
    void cancelPreviousPerformRequests(const void* target);

    // Runs until quit() is called. Main thread only.
    void run();
    // Makes run() return after the task it is running. Any thread.
    void quit();

    // Runs every task, due timer and (deterministic mode) background task
    // until none is left; does not wait for work still running on other
    // threads.
    void runUntilIdle();

    // Runs the loop while the clock moves forward by the duration. With a
    // virtual clock, time jumps from one due timer to the next and the call
    // returns at once in real time; with the steady clock it really waits.
    void runFor(Duration duration);

    // Runs the loop until the predicate holds, checking it after each task;
    // returns false when the timeout (real time) passed first. A virtual
    // clock does not move meanwhile. The predicate is also checked every
    // millisecond, so it may depend on state that other threads change.
    bool runUntil(const std::function<bool()>& predicate, Duration timeout);

    // Wakes a pump that is waiting, so it checks its predicate again. Any
    // thread.
    void wakeUp();

    // Drops every queued task, background task and timer and puts back the
    // steady clock, so that a test leaves nothing behind for the next one in
    // the same process. Main thread only.
    void resetForTesting();

    // Tasks queued on the main queue and, in deterministic mode, background
    // tasks queued for the pump, not yet started.
    std::size_t pendingTaskCount() const;
    // Of those, the background tasks.
    std::size_t pendingBackgroundTaskCount() const;
    // Timers and delayed performs scheduled and not yet fired.
    std::size_t scheduledTimerCount() const;

private:
    friend class Timer;

    RunLoop();

    void schedule(const std::shared_ptr<Timer>& timer, TimePoint due);
    void unschedule(Timer& timer);

    void requireMainThread(const char* what) const;
    // Runs one main task, else one timer due at or before the limit, else one
    // background task. False when there was nothing to run. An empty limit
    // is read from the clock when a timer is first looked at, and kept, so
    // that running tasks alone never reads the clock.
    bool runOneStep(std::optional<TimePoint>& timerLimit);
    void fireTimer(std::shared_ptr<Timer> timer, TimePoint due);
    // Blocks until work arrives, wakeUp() is called or the real deadline
    // passes; with the steady clock also until the next timer is due. Given
    // the wake-up count read before the caller last looked at its
    // condition, a wake-up since then returns at once.
    void waitForWork(std::chrono::steady_clock::time_point realDeadline, std::optional<std::uint64_t> seenWakeups = std::nullopt);
    void runForOnVirtualClock(VirtualClock& clock, Duration duration);
    void notifyLocked();

    using TimerKey = std::pair<TimePoint, std::uint64_t>;
    // The earliest timer the current mode may fire, or end.
    std::map<TimerKey, std::shared_ptr<Timer>>::iterator firstRunnableTimerLocked();

    // 0 until a thread attaches: then the process's initial thread.
    std::atomic<int> m_threadId { 0 };
    // The process the attachment was made in: a forked child does not
    // inherit it, its only thread is its main thread.
    std::atomic<int> m_attachedProcessId { 0 };

    // guarded by m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Clock> m_clock;
    std::deque<Task> m_tasks;
    std::deque<Task> m_background;
    std::map<TimerKey, std::shared_ptr<Timer>> m_timers;
    std::uint64_t m_nextTimerSequence { 0 };
    // Written under m_mutex; read without it by a pump about to look at its
    // predicate.
    std::atomic<std::uint64_t> m_wakeups { 0 };
    bool m_quit { false };
    RunLoopMode m_mode { RunLoopMode::Default };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::RunLoop;
}
