#pragma once

#include "platform/foundation/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace sprout::platform {

class DispatchQueue;
class RunLoop;
using Task = std::function<void()>;

// A timer of the main run loop, timed by the loop's clock. The loop keeps a
// scheduled timer alive, so a caller may drop the handle of a timer it never
// needs to stop; a repeating timer runs until invalidated.
//
// The handler runs on the main thread, or is handed to the given queue each
// time the timer fires. A repeating timer that falls behind fires once and
// goes on from its next scheduled time, without catching up; on a virtual
// clock it never falls behind, so it fires once per interval.
class Timer {
public:
    static std::shared_ptr<Timer> singleShot(Duration delay, Task onTimeout);
    static std::shared_ptr<Timer> singleShot(Duration delay, Task onTimeout, DispatchQueue& queue);
    // The interval is at least a millisecond.
    static std::shared_ptr<Timer> repeating(Duration interval, Task onTimeout);
    static std::shared_ptr<Timer> repeating(Duration interval, Task onTimeout, DispatchQueue& queue);

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    bool isValid() const { return m_valid.load(); }
    bool repeats() const { return m_repeats; }
    Duration interval() const { return m_interval; }

    // A timer waits while the run loop tracks a drag unless told otherwise
    // (animations of a scroll view run while tracking). Any thread.
    bool runsInTrackingMode() const { return m_runsInTrackingMode.load(); }
    void setRunsInTrackingMode(bool runs) { m_runsInTrackingMode.store(runs); }

    // Runs the handler now (on the calling thread, or handed to the queue)
    // without changing the schedule. Does nothing once invalidated.
    void fire();
    // Stops the timer and releases its handler. The handler never starts
    // after this returns on the main thread; from another thread a firing
    // already under way may still finish.
    void invalidate();

private:
    friend class RunLoop;

    Timer(Duration interval, bool repeats, Task onTimeout, std::function<void(Task)> post, const void* target);
    static std::shared_ptr<Timer> start(Duration delay, Duration interval, bool repeats, Task onTimeout,
                                        std::function<void(Task)> post, const void* target);
    // Returns the handler, or null once invalidated.
    std::shared_ptr<Task> handler() const;

    const Duration m_interval;
    const bool m_repeats;
    const std::function<void(Task)> m_post;
    const void* const m_target;
    std::atomic<bool> m_valid { true };
    std::atomic<bool> m_runsInTrackingMode { false };

    // guarded by m_handlerMutex
    mutable std::mutex m_handlerMutex;
    std::shared_ptr<Task> m_handler;

    // guarded by the run loop's mutex
    TimePoint m_due {};
    std::uint64_t m_sequence { 0 };
    bool m_scheduled { false };
};

// The delayed performs of the main run loop (RunLoop::performAfterDelay and
// RunLoop::cancelPreviousPerformRequests).
void performAfterDelay(const void* target, Duration delay, Task task);
void cancelPreviousPerformRequests(const void* target);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Timer;
}
