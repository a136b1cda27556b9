#include "demo/work_pool.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace sprout {

namespace {

// How often a thread with jobs held back looks again of its own accord,
// beside being woken when room is made: a wake it missed costs no more.
constexpr auto kHeldBackLooksAgain = std::chrono::milliseconds(100);

}

WorkPool::WorkPool(size_t threads, MayStart mayStart)
    : m_most(std::max<size_t>(threads, 1))
    , m_mayStart(std::move(mayStart))
{
}

WorkPool::~WorkPool()
{
    stop();
}

WorkPool::Ticket WorkPool::post(const std::string& queue, Clock::time_point deadline, Job job)
{
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return 0;
        auto& waiting = m_queues[queue];
        if (waiting.empty())
            m_turns.push_back(queue);
        ticket = ++m_lastTicket;
        waiting.push_back({ ticket, deadline, std::move(job) });
        ++m_waiting;
        if (m_idle < m_waiting && m_threads.size() < m_most) {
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
    return ticket;
}

WorkPool::Job WorkPool::withdraw(const std::string& queue, Ticket ticket)
{
    std::lock_guard lock(m_mutex);
    auto found = m_queues.find(queue);
    if (ticket == 0 || found == m_queues.end())
        return {};
    auto& waiting = found->second;
    auto job = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return w.ticket == ticket; });
    if (job == waiting.end())
        return {};
    Job taken = std::move(job->job);
    waiting.erase(job);
    --m_waiting;
    if (waiting.empty()) {
        m_queues.erase(found);
        m_turns.erase(std::find(m_turns.begin(), m_turns.end(), queue));
    }
    return taken;
}

void WorkPool::roomMade()
{
    if (!m_heldBack.load())
        return;
    // Taken so that a thread between its look and its wait has begun to
    // wait before it is woken.
    { std::lock_guard lock(m_mutex); }
    m_wake.notify_all();
}

void WorkPool::stop()
{
    std::vector<std::thread> threads;
    std::unordered_map<std::string, std::deque<Waiting>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
        dropped.swap(m_queues);
        m_turns.clear();
        m_waiting = 0;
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

bool WorkPool::takeNext(Job& job, bool& late, Clock::time_point& until)
{
    const auto now = Clock::now();
    until = Clock::time_point::max();
    for (size_t turn = 0; turn < m_turns.size(); ++turn) {
        auto found = m_queues.find(m_turns[turn]);
        Waiting& first = found->second.front();
        const bool pastDeadline = now >= first.deadline;
        if (!pastDeadline && m_mayStart && !m_mayStart(found->first)) {
            until = std::min(until, first.deadline);
            continue;
        }
        job = std::move(first.job);
        late = pastDeadline;
        found->second.pop_front();
        --m_waiting;
        std::string queue = std::move(m_turns[turn]);
        m_turns.erase(m_turns.begin() + static_cast<std::ptrdiff_t>(turn));
        if (found->second.empty())
            m_queues.erase(found);
        else
            m_turns.push_back(std::move(queue));
        return true;
    }
    return false;
}

void WorkPool::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_stopping)
            return;
        Job job;
        bool late = false;
        auto until = Clock::time_point::max();
        // Marked before the queues are looked at: room made after the look
        // then finds the mark and wakes this thread.
        m_heldBack = m_waiting > 0;
        if (!takeNext(job, late, until)) {
            if (m_waiting == 0)
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, std::min(until, Clock::now() + kHeldBackLooksAgain));
            continue;
        }
        --m_idle;
        lock.unlock();
        job(late);
        // Whatever the job held goes before the thread waits again.
        job = nullptr;
        lock.lock();
        ++m_idle;
    }
}

}
