/*
 * Counts running work items in a state shared by the group's copies. enter() raises the count
 * before the work starts and leave() lowers it; the leave() that reaches zero wakes waiters and
 * posts the stored notifications. async() pairs the two calls around a task, while notify() and
 * wait() look at the same count under the same mutex.
 */
#include "platform/foundation/dispatch_group.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace sprout::platform {

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable finished;
    // guarded by mutex
    std::size_t running { 0 };
    std::vector<std::pair<std::function<void(Task)>, Task>> notifications;
};

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<State>())
{
}

void DispatchGroup::enter()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->running;
}

void DispatchGroup::leave()
{
    // Filled under the mutex but posted after its release, so no queue's poster runs while the
    // group is locked.
    std::vector<std::pair<std::function<void(Task)>, Task>> due;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->running == 0) {
            NSLog("DispatchGroup::leave without a matching enter");
            std::abort();
        }
        if (--m_state->running > 0)
            return;
        due.swap(m_state->notifications);
        m_state->finished.notify_all();
    }
    // A pump waiting in wait() on the main thread sleeps on the run loop.
    RunLoop::main().wakeUp();
    for (auto& [post, task] : due)
        post(std::move(task));
}

void DispatchGroup::async(DispatchQueue& queue, Task task)
{
    // Counted before queueing, so a wait() or notify() right after async() already sees the item.
    enter();
    queue.async([group = *this, task = std::move(task)]() mutable {
        // Leaves from a destructor, so a throwing task still lowers the count.
        struct Leave {
            DispatchGroup& group;
            ~Leave() { group.leave(); }
        } leave { group };
        task();
    });
}

void DispatchGroup::notify(DispatchQueue& queue, Task task)
{
    auto post = queue.poster();
    {
        // Checking and storing under one lock keeps the last leave() from slipping in between,
        // which would strand the notification.
        std::lock_guard lock(m_state->mutex);
        if (m_state->running > 0) {
            m_state->notifications.emplace_back(std::move(post), std::move(task));
            return;
        }
    }
    post(std::move(task));
}

bool DispatchGroup::wait(Duration timeout)
{
    auto finished = [state = m_state] {
        std::lock_guard lock(state->mutex);
        return state->running == 0;
    };
    if (isMainThread())
        return RunLoop::main().runUntil(finished, timeout);
    std::unique_lock lock(m_state->mutex);
    return m_state->finished.wait_for(lock, timeout, [&] { return m_state->running == 0; });
}

}
