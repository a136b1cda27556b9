#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace sprout::platform {

// Time for timers and delays: monotonic, never the wall clock.
using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// Loads the process's local time zone, the C library's and ICU's, before
// any other thread asks for local time. Left to the first to ask, ICU's
// first calendar on one thread loads the C library's zone again (tzset)
// and reads its names while the log's first time stamp on another is
// setting them. Call it first in main, before any thread starts; once
// loaded, both only read it.
void settleLocalTimeZone();

// A duration from seconds given as a floating-point number (the platform's
// time intervals), rounded to the nearest tick.
Duration secondsToDuration(double seconds);

// The time source of the main run loop. The binary runs on the steady clock;
// tests install a VirtualClock so that time moves only when they say so.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    // May be called from any thread.
    virtual TimePoint now() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
};

// A clock that stands still until advanced. Installed on the main run loop
// (RunLoop::main().setClock) it makes timers fire only when a test moves
// time, in due order, with no real waiting.
class VirtualClock final : public Clock {
public:
    // Creates a virtual clock and installs it on the main run loop.
    static std::shared_ptr<VirtualClock> install();

    TimePoint now() const override;

    // Moves time forward. When this clock is the main run loop's clock, this
    // is RunLoop::main().runFor(duration): due timers fire one by one at
    // their own times and the main queue is drained between them, so it must
    // be called on the main thread. Otherwise it just moves the time.
    void advance(Duration duration);

private:
    friend class RunLoop;
    // Only ever moves forward; an earlier time is ignored.
    void jumpTo(TimePoint time);

    // Starts an hour after the epoch so that a default TimePoint{} is always
    // in the past; only differences between readings mean anything.
    std::atomic<Duration::rep> m_ticks { std::chrono::duration_cast<Duration>(std::chrono::hours(1)).count() };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::VirtualClock;
}
