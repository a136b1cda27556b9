#pragma once

// The loopback server's pool for the application's work (the handler, the
// demo's SQLite): at most a bounded number of threads, each started when
// a job finds none free, so a server that answers a few requests at a
// time never makes the rest. Jobs run in the order they were given. A
// thread that cannot be made leaves its job to those there are.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sprout {

class WorkPool {
public:
    explicit WorkPool(size_t threads);
    // Stops (see stop()).
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Runs the job on one of the pool's threads; dropped unrun once the
    // pool has stopped.
    void post(std::function<void()> job);
    // Lets the jobs running finish, drops those waiting and joins every
    // thread. Called from outside the pool.
    void stop();

    // Threads made so far.
    size_t threads() const;

private:
    void work();

    const size_t m_most;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // guarded by m_mutex
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle { 0 };
    bool m_stopping { false };
};

}
