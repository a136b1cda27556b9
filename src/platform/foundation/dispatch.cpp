#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sprout::platform {

namespace {

// The threads behind the global queue. A task that blocks (a request waiting
// for its reply, a wait for the main queue) must not hold up the others, so
// a new thread starts whenever no idle one is free, up to a cap; idle
// threads stay for later tasks.
//
// A task goes to the thread that went idle last. Woken in turn through one
// shared condition variable, the idle threads would each be cold (another
// core, another cache) when their task arrives, and a wake-up across cores
// costs several times a whole hand-over on the same one; a short chain of
// hand-overs (a request and its completion) stays on one warm thread this
// way, and the spare threads sleep untouched.
class ThreadPool {
public:
    static ThreadPool& shared()
    {
        // Never destroyed: its threads may still be busy when the process
        // exits.
        static ThreadPool* pool = new ThreadPool;
        return *pool;
    }

    void submit(Task task)
    {
        std::unique_lock lock(m_mutex);
        ++m_unfinished;
        m_queue.push_back(std::move(task));
        if (!m_idle.empty()) {
            // Each woken thread answers for one queued task; a thread that
            // finishes first may take it, and the woken one sleeps again.
            Worker* worker = m_idle.back();
            m_idle.pop_back();
            worker->woken = true;
            lock.unlock();
            // Notified outside the lock, so the thread does not wake only to
            // wait for the mutex. The worker cannot leave before it saw
            // `woken`, so it is still there.
            worker->wake.notify_one();
            return;
        }
        if (m_threads >= kMaxThreads)
            return;
        ++m_threads;
        std::thread([this] { work(); }).detach();
    }

    bool hasUnfinishedTasks()
    {
        std::lock_guard lock(m_mutex);
        return m_unfinished > 0;
    }

private:
    static constexpr std::size_t kMaxThreads = 64;

    struct Worker {
        std::condition_variable wake;
        bool woken { false }; // guarded by m_mutex
    };

    void work()
    {
        Worker self;
        bool listed = false; // on the idle list
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!listed && m_queue.empty())
                listIdle(self, listed);
            if (listed) {
                self.wake.wait(lock, [&] { return self.woken; });
                listed = false;
                if (m_queue.empty())
                    continue;
            }
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            task();
            // Destroy the task's captures before taking the lock again.
            task = nullptr;
            lock.lock();
            --m_unfinished;
            // Idle again before anyone hears the task is done, so the next
            // task goes to this thread rather than to a new one.
            if (m_queue.empty())
                listIdle(self, listed);
            lock.unlock();
            // A pump waiting on state the task changed (a flag it set, the
            // pool going quiet) checks again now instead of at its next poll.
            RunLoop::main().wakeUp();
            lock.lock();
        }
    }

    // Called with m_mutex held.
    void listIdle(Worker& worker, bool& listed)
    {
        worker.woken = false;
        m_idle.push_back(&worker);
        listed = true;
    }

    // guarded by m_mutex
    std::mutex m_mutex;
    std::deque<Task> m_queue;
    // Idle threads, the one idle longest first; a thread taken off the list
    // is woken for one queued task.
    std::vector<Worker*> m_idle;
    std::size_t m_threads { 0 };
    // Queued or running.
    std::size_t m_unfinished { 0 };
};

std::atomic<DispatchMode> s_mode { DispatchMode::Threaded };

void runInBackground(Task task)
{
    if (s_mode.load() == DispatchMode::Deterministic)
        RunLoop::main().postBackground(std::move(task));
    else
        ThreadPool::shared().submit(std::move(task));
}

class MainQueue final : public DispatchQueue {
public:
    std::string_view label() const override { return "main"; }
    std::function<void(Task)> poster() const override { return dispatchAsyncMain; }
    void async(Task task) override { dispatchAsyncMain(std::move(task)); }
};

class GlobalQueue final : public DispatchQueue {
public:
    std::string_view label() const override { return "global"; }
    std::function<void(Task)> poster() const override { return dispatchAsyncGlobal; }
    void async(Task task) override { dispatchAsyncGlobal(std::move(task)); }
};

}

void dispatchAsyncMain(Task task)
{
    RunLoop::main().post(std::move(task));
}

void dispatchSyncMain(Task task)
{
    if (isMainThread()) {
        task();
        return;
    }
    struct Handshake {
        std::mutex mutex;
        std::condition_variable finished;
        bool done { false };
    };
    auto handshake = std::make_shared<Handshake>();
    RunLoop::main().post([handshake, task = std::move(task)] {
        // Signalled from a guard so that a throwing task still releases the
        // waiting thread.
        struct Signal {
            Handshake& handshake;
            ~Signal()
            {
                {
                    std::lock_guard lock(handshake.mutex);
                    handshake.done = true;
                }
                // After the unlock, so the waiter does not wake into a held
                // mutex; this task's capture keeps the handshake alive.
                handshake.finished.notify_all();
            }
        } signal { *handshake };
        task();
    });
    std::unique_lock lock(handshake->mutex);
    handshake->finished.wait(lock, [&] { return handshake->done; });
}

void dispatchAsyncGlobal(Task task)
{
    runInBackground(std::move(task));
}

bool isMainThread()
{
    return RunLoop::main().isCurrentThread();
}

void setDispatchMode(DispatchMode mode)
{
    s_mode.store(mode);
}

DispatchMode dispatchMode()
{
    return s_mode.load();
}

bool hasBackgroundWork()
{
    // The pump's own background queue counts only in deterministic mode,
    // but work queued there before a switch of modes still has to run.
    std::size_t queuedForPump = RunLoop::main().pendingBackgroundTaskCount();
    return queuedForPump > 0 || ThreadPool::shared().hasUnfinishedTasks();
}

bool runUntilQuiet(Duration timeout)
{
    RunLoop& loop = RunLoop::main();
    // A background task posts its follow-up to the main queue before it
    // counts as finished, so "pool idle, then main queue empty" sees every
    // consequence.
    return loop.runUntil([&] { return !hasBackgroundWork() && loop.pendingTaskCount() == 0; }, timeout);
}

DispatchQueue& DispatchQueue::main()
{
    static MainQueue* queue = new MainQueue;
    return *queue;
}

DispatchQueue& DispatchQueue::global()
{
    static GlobalQueue* queue = new GlobalQueue;
    return *queue;
}

void DispatchQueue::asyncAfter(Duration delay, Task task)
{
    Timer::singleShot(delay, std::move(task), *this);
}

struct SerialQueue::State : std::enable_shared_from_this<State> {
    explicit State(std::string label)
        : label(std::move(label))
    {
    }

    void async(Task task)
    {
        if (s_mode.load() == DispatchMode::Deterministic) {
            // The pump runs background work one task at a time in order,
            // which already keeps this queue serial.
            RunLoop::main().postBackground(std::move(task));
            return;
        }
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        if (draining)
            return;
        draining = true;
        ThreadPool::shared().submit([self = shared_from_this()] { self->drain(); });
    }

    void drain()
    {
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) {
                    draining = false;
                    return;
                }
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }

    const std::string label;

    // guarded by mutex
    std::mutex mutex;
    std::deque<Task> tasks;
    bool draining { false };
};

SerialQueue::SerialQueue(std::string label)
    : m_state(std::make_shared<State>(std::move(label)))
{
}

SerialQueue::~SerialQueue() = default;

std::string_view SerialQueue::label() const
{
    return m_state->label;
}

std::function<void(Task)> SerialQueue::poster() const
{
    return [state = m_state](Task task) { state->async(std::move(task)); };
}

void SerialQueue::async(Task task)
{
    m_state->async(std::move(task));
}

}
