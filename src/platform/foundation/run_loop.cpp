#include "platform/foundation/run_loop.h"
#include "platform/foundation/log.h"
#include "platform/foundation/timer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace sprout::platform {

namespace {

// How often a waiting runUntil() looks at its predicate even when nothing
// woke it, so predicates over state changed by threads outside the global
// pool need no explicit wake-up. The pool wakes the loop itself whenever one
// of its tasks finishes.
constexpr auto kPredicatePollInterval = std::chrono::milliseconds(1);

// Thread and process ids cost a system call each; every pump asks whether it
// runs on the main thread, so both are read once and kept. A forked child
// (a death test) forgets them, since its one thread has new ids.
thread_local int t_runLoopThreadId = 0;
std::atomic<int> s_runLoopProcessId { 0 };

void runLoopForgetIdsInChild()
{
    t_runLoopThreadId = 0;
    s_runLoopProcessId.store(0, std::memory_order_relaxed);
}

int currentThreadId()
{
    if (t_runLoopThreadId == 0)
        t_runLoopThreadId = static_cast<int>(::gettid());
    return t_runLoopThreadId;
}

// The loop's wake-up count, which every writer changes under the loop's
// mutex: no atomic addition is needed (a locked instruction that was a
// fifth of a post's cost), and the release lets a pump that reads the new
// count outside the lock also see what the waker changed before it.
void countWakeupLocked(std::atomic<std::uint64_t>& wakeups)
{
    wakeups.store(wakeups.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

int processId()
{
    int pid = s_runLoopProcessId.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<int>(::getpid());
        s_runLoopProcessId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

}

RunLoop::RunLoop()
    : m_clock(std::make_shared<SteadyClock>())
{
    ::pthread_atfork(nullptr, nullptr, runLoopForgetIdsInChild);
}

RunLoop& RunLoop::main()
{
    // Never destroyed: background threads may still post while the process
    // exits.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

bool RunLoop::isCurrentThread() const
{
    int attached = m_threadId.load(std::memory_order_relaxed);
    if (attached != 0 && m_attachedProcessId.load(std::memory_order_relaxed) != processId())
        attached = 0;
    // Unattached, the main thread is the process's initial thread, whose id
    // is the process id; a forked child (a death test) keeps its own initial
    // thread as the main thread.
    int mainThread = attached != 0 ? attached : processId();
    return mainThread == currentThreadId();
}

void RunLoop::attachToCurrentThread()
{
    m_attachedProcessId.store(processId(), std::memory_order_relaxed);
    m_threadId.store(currentThreadId());
}

std::shared_ptr<Clock> RunLoop::clock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    notifyLocked();
}

TimePoint RunLoop::now() const
{
    return clock()->now();
}

RunLoopMode RunLoop::currentMode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

void RunLoop::setMode(RunLoopMode mode)
{
    requireMainThread("setMode");
    std::lock_guard lock(m_mutex);
    m_mode = mode;
    notifyLocked();
}

std::map<RunLoop::TimerKey, std::shared_ptr<Timer>>::iterator RunLoop::firstRunnableTimerLocked()
{
    if (m_mode == RunLoopMode::Default)
        return m_timers.begin();
    return std::find_if(m_timers.begin(), m_timers.end(), [](const auto& entry) { return entry.second->runsInTrackingMode(); });
}

void RunLoop::notifyLocked()
{
    countWakeupLocked(m_wakeups);
    m_wake.notify_all();
}

// The hand-overs from other threads count the wake-up under the lock but
// notify after releasing it: notified under the lock, a pump on another
// core wakes only to find the mutex still held and sleeps again.
void RunLoop::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        countWakeupLocked(m_wakeups);
    }
    m_wake.notify_all();
}

void RunLoop::postBackground(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_background.push_back(std::move(task));
        countWakeupLocked(m_wakeups);
    }
    m_wake.notify_all();
}

void RunLoop::wakeUp()
{
    {
        std::lock_guard lock(m_mutex);
        countWakeupLocked(m_wakeups);
    }
    m_wake.notify_all();
}

void RunLoop::quit()
{
    std::lock_guard lock(m_mutex);
    m_quit = true;
    notifyLocked();
}

void RunLoop::resetForTesting()
{
    requireMainThread("resetForTesting");
    std::deque<Task> tasks;
    std::deque<Task> background;
    std::map<TimerKey, std::shared_ptr<Timer>> timers;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
        background.swap(m_background);
        timers.swap(m_timers);
        for (auto& [key, timer] : timers)
            timer->m_scheduled = false;
        m_clock = std::make_shared<SteadyClock>();
        m_quit = false;
        m_mode = RunLoopMode::Default;
        notifyLocked();
    }
    for (auto& [key, timer] : timers)
        timer->invalidate();
}

std::size_t RunLoop::pendingTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size() + m_background.size();
}

std::size_t RunLoop::pendingBackgroundTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_background.size();
}

std::size_t RunLoop::scheduledTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}

void RunLoop::performAfterDelay(const void* target, Duration delay, Task task)
{
    Timer::start(delay, Duration::zero(), false, std::move(task), nullptr, target);
}

void RunLoop::cancelPreviousPerformRequests(const void* target)
{
    std::vector<std::shared_ptr<Timer>> cancelled;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->second->m_target == target) {
                it->second->m_scheduled = false;
                cancelled.push_back(std::move(it->second));
                it = m_timers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Invalidated outside the lock: releasing a handler may run destructors
    // that schedule or cancel timers themselves.
    for (auto& timer : cancelled)
        timer->invalidate();
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer, TimePoint due)
{
    std::lock_guard lock(m_mutex);
    if (timer->m_scheduled || !timer->isValid())
        return;
    timer->m_due = due;
    timer->m_sequence = m_nextTimerSequence++;
    timer->m_scheduled = true;
    m_timers.emplace(TimerKey(due, timer->m_sequence), timer);
    notifyLocked();
}

void RunLoop::unschedule(Timer& timer)
{
    std::shared_ptr<Timer> removed;
    std::lock_guard lock(m_mutex);
    if (!timer.m_scheduled)
        return;
    auto it = m_timers.find(TimerKey(timer.m_due, timer.m_sequence));
    if (it != m_timers.end()) {
        // The caller holds its own reference, so the timer outlives the lock.
        removed = std::move(it->second);
        m_timers.erase(it);
    }
    timer.m_scheduled = false;
}

void RunLoop::requireMainThread(const char* what) const
{
    if (isCurrentThread())
        return;
    NSLog("RunLoop::%s called off the main thread", what);
    std::abort();
}

bool RunLoop::runOneStep(std::optional<TimePoint>& timerLimit)
{
    std::unique_lock lock(m_mutex);
    // The main queue's task first, moved straight out of the queue: most
    // steps run one.
    if (!m_tasks.empty()) {
        Task task(std::move(m_tasks.front()));
        m_tasks.pop_front();
        lock.unlock();
        if (task)
            task();
        return true;
    }
    if (m_timers.empty() && m_background.empty())
        return false;
    Task task;
    std::shared_ptr<Timer> timer;
    TimePoint due;
    if (auto it = firstRunnableTimerLocked();
        it != m_timers.end() && it->first.first <= (timerLimit ? *timerLimit : *(timerLimit = m_clock->now()))) {
        due = it->first.first;
        timer = std::move(it->second);
        timer->m_scheduled = false;
        m_timers.erase(it);
    } else if (!m_background.empty()) {
        task = std::move(m_background.front());
        m_background.pop_front();
    } else {
        return false;
    }
    lock.unlock();
    if (timer)
        fireTimer(std::move(timer), due);
    else if (task)
        task();
    return true;
}

void RunLoop::fireTimer(std::shared_ptr<Timer> timer, TimePoint due)
{
    timer->fire();
    if (!timer->m_repeats || !timer->isValid())
        return;
    TimePoint now = this->now();
    TimePoint next = due + timer->m_interval;
    if (next <= now) {
        // Fell behind: skip the missed firings, as a run-loop timer does.
        auto missed = (now - next) / timer->m_interval + 1;
        next += missed * timer->m_interval;
    }
    schedule(timer, next);
}

void RunLoop::runUntilIdle()
{
    requireMainThread("runUntilIdle");
    // Timers due later than the first look at them wait for the next pump, so
    // a slow repeating timer on the steady clock cannot keep this call busy
    // forever.
    std::optional<TimePoint> limit;
    while (runOneStep(limit)) { }
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point realDeadline, std::optional<std::uint64_t> seenWakeups)
{
    std::unique_lock lock(m_mutex);
    if (!m_tasks.empty() || !m_background.empty() || m_quit)
        return;
    auto wakeAt = realDeadline;
    if (auto it = firstRunnableTimerLocked(); it != m_timers.end() && !dynamic_cast<VirtualClock*>(m_clock.get())) {
        TimePoint due = it->first.first;
        if (due <= m_clock->now())
            return;
        wakeAt = std::min(wakeAt, due);
    }
    std::uint64_t seen = seenWakeups.value_or(m_wakeups.load());
    auto woken = [&] { return m_wakeups.load() != seen; };
    if (wakeAt == std::chrono::steady_clock::time_point::max())
        m_wake.wait(lock, woken);
    else
        m_wake.wait_until(lock, wakeAt, woken);
}

void RunLoop::run()
{
    requireMainThread("run");
    for (;;) {
        for (std::optional<TimePoint> limit; runOneStep(limit); limit.reset()) {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                break;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_quit) {
                m_quit = false;
                return;
            }
        }
        waitForWork(std::chrono::steady_clock::time_point::max());
    }
}

void RunLoop::runFor(Duration duration)
{
    requireMainThread("runFor");
    std::shared_ptr<Clock> installed = clock();
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(installed.get())) {
        runForOnVirtualClock(*virtualClock, duration);
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        runUntilIdle();
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        waitForWork(deadline);
    }
}

void RunLoop::runForOnVirtualClock(VirtualClock& clock, Duration duration)
{
    TimePoint deadline = clock.now() + std::max(duration, Duration::zero());
    for (;;) {
        runUntilIdle();
        TimePoint next;
        {
            std::lock_guard lock(m_mutex);
            auto it = firstRunnableTimerLocked();
            if (it == m_timers.end() || it->first.first > deadline)
                break;
            next = it->first.first;
        }
        clock.jumpTo(next);
    }
    clock.jumpTo(deadline);
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, Duration timeout)
{
    requireMainThread("runUntil");
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Read before the predicate: a thread that changes what the
        // predicate reads and then wakes the loop, just after the predicate
        // looked, must not leave the pump asleep until the next poll.
        std::uint64_t seen = m_wakeups.load();
        if (predicate())
            return true;
        if (std::optional<TimePoint> limit; runOneStep(limit))
            continue;
        auto realNow = std::chrono::steady_clock::now();
        if (realNow >= deadline)
            return false;
        waitForWork(std::min(deadline, realNow + kPredicatePollInterval), seen);
    }
}

}
