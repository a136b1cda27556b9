#include "demo/work_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace sprout {

WorkPool::WorkPool(size_t threads)
    : m_most(std::max<size_t>(threads, 1))
{
}

WorkPool::~WorkPool()
{
    stop();
}

void WorkPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
        if (m_idle < m_jobs.size() && m_threads.size() < m_most) {
            // One made counts as idle at once: until it runs, the job is
            // its, and no other is started for it.
            try {
                m_threads.emplace_back([this] { work(); });
                ++m_idle;
            } catch (const std::exception&) {
            }
        }
    }
    m_wake.notify_one();
}

void WorkPool::stop()
{
    std::vector<std::thread> threads;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
        dropped.swap(m_jobs);
    }
    m_wake.notify_all();
    for (auto& thread : threads)
        thread.join();
}

size_t WorkPool::threads() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void WorkPool::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        --m_idle;
        lock.unlock();
        job();
        // Whatever the job held goes before the thread waits again.
        job = nullptr;
        lock.lock();
        ++m_idle;
    }
}

}
