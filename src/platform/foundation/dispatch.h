#pragma once

#include "platform/foundation/clock.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sprout::platform {

using Task = std::function<void()>;

// The main queue: tasks run in order on the main run loop's thread.
void dispatchAsyncMain(Task task);
// Runs the task on the main queue and waits until it has run. Called on the
// main thread it runs the task at once. From another thread it waits for a
// pump of the main run loop (the binary's run(), a test's runUntil()).
void dispatchSyncMain(Task task);
// The global concurrent queue of default priority.
void dispatchAsyncGlobal(Task task);
bool isMainThread();

// Where background work (the global queue and serial queues) runs.
//   Threaded: on a pool of threads, concurrently (the default).
//   Deterministic: queued in order and run one task at a time on the main
//   thread by the main run loop's pumps, for tests that must not race.
// Set it before any background work is queued.
enum class DispatchMode { Threaded, Deterministic };
void setDispatchMode(DispatchMode mode);
DispatchMode dispatchMode();

// True while any background task is queued or running, in either mode.
bool hasBackgroundWork();
// Pumps the main run loop until the main queue is empty and no background
// work is queued or running, so that everything a chain of tasks started has
// finished (timers not yet due do not count). False when the timeout (real
// time) passed first. Main thread only.
bool runUntilQuiet(Duration timeout);

// A queue that tasks can be handed to: the main queue, the global queue or a
// serial queue.
class DispatchQueue {
public:
    static DispatchQueue& main();
    static DispatchQueue& global();

    DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;
    virtual ~DispatchQueue() = default;

    virtual std::string_view label() const = 0;
    // A function that hands a task to this queue; it keeps what it needs
    // alive, so it may be called after the queue object is gone.
    virtual std::function<void(Task)> poster() const = 0;

    // Queues the task and returns at once. Any thread.
    virtual void async(Task task) = 0;
    // Queues the task once the delay has passed on the main run loop's clock.
    void asyncAfter(Duration delay, Task task);
};

// A queue that runs its tasks one at a time, in order, on the global pool.
// Tasks already queued still run after the queue object is destroyed.
class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;

    std::string_view label() const override;
    std::function<void(Task)> poster() const override;
    void async(Task task) override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::SerialQueue;
using platform::dispatchAsyncGlobal;
using platform::dispatchAsyncMain;
}
