#pragma once

// The loopback server's pool for the application's work (the handler, the
// demo's SQLite): at most a bounded number of threads, each started when
// a job finds none free, so a server that answers a few requests at a
// time never makes the rest. A thread that cannot be made leaves its job
// to those there are.
//
// Jobs are served fairly between queues (a person's session, say): each
// queue's jobs run in the order they came, and the queues take turns, so a
// job waits behind those of its own queue and one job of each other queue
// at most, never behind a whole crowd's. A queue may also be held back
// (its replies hold their share of memory, there is no room): its jobs
// then wait, up to their deadline, while other queues' run; one past its
// deadline runs at once, told it is late.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sprout {

class WorkPool {
public:
    using Clock = std::chrono::steady_clock;
    // A job, told whether its deadline passed before it could start.
    using Job = std::function<void(bool late)>;
    // Whether a job of that queue may start now; called with the pool's
    // lock held, so it must not call back into the pool.
    using MayStart = std::function<bool(const std::string& queue)>;
    // Names a job posted, for withdrawing it; 0 names none.
    using Ticket = uint64_t;

    explicit WorkPool(size_t threads, MayStart mayStart = {});
    // Stops (see stop()).
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Runs the job on one of the pool's threads in its queue's turn, once
    // the queue may start one or its deadline has passed; dropped unrun
    // once the pool has stopped (then its ticket is 0).
    Ticket post(const std::string& queue, Clock::time_point deadline, Job job);
    // Takes the job back if it has not started: it never runs, and is
    // handed back so that what it holds goes where the caller lets it
    // (empty when it has started, finished or was never posted).
    Job withdraw(const std::string& queue, Ticket ticket);
    // What held a queue back may have gone (memory given back): a thread
    // waiting for that looks again. Cheap when none waits; any thread.
    void roomMade();
    // Lets the jobs running finish, drops those waiting and joins every
    // thread. Called from outside the pool.
    void stop();

    // Threads made so far.
    size_t threads() const;

private:
    struct Waiting {
        Ticket ticket;
        Clock::time_point deadline;
        Job job;
    };

    void work();
    // Takes the next job whose queue's turn it is and that may start (or
    // is late), moving its queue to the back of the turns; false when none
    // may, with the earliest deadline of those waiting in `until`.
    bool takeNext(Job& job, bool& late, Clock::time_point& until);

    const size_t m_most;
    const MayStart m_mayStart;
    // Set while a thread waits with jobs held back, so that roomMade()
    // wakes it.
    std::atomic<bool> m_heldBack { false };
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // guarded by m_mutex
    std::unordered_map<std::string, std::deque<Waiting>> m_queues;
    // The queues with jobs, in the order of their turns.
    std::deque<std::string> m_turns;
    size_t m_waiting { 0 };
    Ticket m_lastTicket { 0 };
    std::vector<std::thread> m_threads;
    size_t m_idle { 0 };
    bool m_stopping { false };
};

}
