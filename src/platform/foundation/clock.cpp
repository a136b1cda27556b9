/*
 * Supplies the time sources of the main run loop and the start-up loading of the time zone.
 */
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

#include <unicode/timezone.h>

#include <ctime>


namespace sprout::platform {

void settleLocalTimeZone()
{
    ::tzset();
    // ICU keeps the zone it detects for every calendar made after.
    delete icu::TimeZone::createDefault();
}

Duration secondsToDuration(double seconds)
{
    return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
}

TimePoint SteadyClock::now() const
{
    return std::chrono::steady_clock::now();
}

std::shared_ptr<VirtualClock> VirtualClock::install()
{
    auto clock = std::make_shared<VirtualClock>();
    RunLoop::main().setClock(clock);
    return clock;
}

TimePoint VirtualClock::now() const
{
    return TimePoint(Duration(m_ticks.load(std::memory_order_acquire)));
}

void VirtualClock::advance(Duration duration)
{
    // The run loop does the moving here, so that timers come due along the way; a detached clock
    // just adds to its ticks.
    if (RunLoop::main().clock().get() == this) {
        RunLoop::main().runFor(duration);
        return;
    }
    if (duration > Duration::zero())
        m_ticks.fetch_add(duration.count(), std::memory_order_acq_rel);
}

void VirtualClock::jumpTo(TimePoint time)
{
    Duration::rep target = time.time_since_epoch().count();
    Duration::rep current = m_ticks.load(std::memory_order_acquire);
    // A failed exchange reloads current, so the loop also ends when another thread has already
    // reached or passed the target.
    while (current < target && !m_ticks.compare_exchange_weak(current, target, std::memory_order_acq_rel)) { }
}

}
