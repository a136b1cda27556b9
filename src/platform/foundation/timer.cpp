/*
 * Creates timers on the main run loop and runs or hands over their handlers. The public factories
 * all pass through start(), which schedules the timer by the loop's clock. fire() calls the
 * handler directly or gives it to the poster, and invalidate() takes the timer off the loop and
 * lets the handler go.
 */
#include "platform/foundation/timer.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"

namespace sprout::platform {

namespace {

constexpr Duration kMinimumInterval = std::chrono::milliseconds(1);

}

Timer::Timer(Duration interval, bool repeats, Task onTimeout, std::function<void(Task)> post, const void* target)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_post(std::move(post))
    , m_target(target)
    , m_handler(std::make_shared<Task>(std::move(onTimeout)))
{
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::start(Duration delay, Duration interval, bool repeats, Task onTimeout,
                                    std::function<void(Task)> post, const void* target)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(onTimeout), std::move(post), target));
    RunLoop& loop = RunLoop::main();
    // A negative delay counts as zero, so the timer is due now and not in the past.
    loop.schedule(timer, loop.now() + std::max(delay, Duration::zero()));
    return timer;
}

std::shared_ptr<Timer> Timer::singleShot(Duration delay, Task onTimeout)
{
    return start(delay, Duration::zero(), false, std::move(onTimeout), nullptr, nullptr);
}

std::shared_ptr<Timer> Timer::singleShot(Duration delay, Task onTimeout, DispatchQueue& queue)
{
    return start(delay, Duration::zero(), false, std::move(onTimeout), queue.poster(), nullptr);
}

std::shared_ptr<Timer> Timer::repeating(Duration interval, Task onTimeout)
{
    // An interval of zero or less becomes one millisecond. The first firing comes one full
    // interval after the start.
    interval = std::max(interval, kMinimumInterval);
    return start(interval, interval, true, std::move(onTimeout), nullptr, nullptr);
}

std::shared_ptr<Timer> Timer::repeating(Duration interval, Task onTimeout, DispatchQueue& queue)
{
    interval = std::max(interval, kMinimumInterval);
    return start(interval, interval, true, std::move(onTimeout), queue.poster(), nullptr);
}

std::shared_ptr<Task> Timer::handler() const
{
    std::lock_guard lock(m_handlerMutex);
    return m_handler;
}

void Timer::fire()
{
    // This shared copy keeps the handler alive while it runs, even if it invalidates its own
    // timer.
    std::shared_ptr<Task> handler = this->handler();
    if (!handler || !*handler || !isValid())
        return;
    if (m_post)
        m_post([handler] { (*handler)(); });
    else
        (*handler)();
    // A one-shot timer is used up by its first firing, also when fire() was called by hand before
    // the due time.
    if (!m_repeats)
        invalidate();
}

void Timer::invalidate()
{
    m_valid.store(false);
    RunLoop::main().unschedule(*this);
    // Declared outside the locked block so that the handler is destroyed after m_handlerMutex is
    // released. Destroying its captures may run code that calls back into this timer, which would
    // deadlock under the lock.
    std::shared_ptr<Task> released;
    {
        std::lock_guard lock(m_handlerMutex);
        released = std::move(m_handler);
    }
}

void performAfterDelay(const void* target, Duration delay, Task task)
{
    RunLoop::main().performAfterDelay(target, delay, std::move(task));
}

void cancelPreviousPerformRequests(const void* target)
{
    RunLoop::main().cancelPreviousPerformRequests(target);
}

}
