#pragma once

// The cores a benchmark's threads may run on. A bound that asks threads to
// be faster together than one alone measures the machine unless it asks
// only what the cores the process was given can make: eight workers are
// never three times one on two cores. So such a bound is taken from the
// process's own affinity (taskset, a container's cpuset), not from the
// machine's count of cores.
//
// A machine busy with other work leaves the process fewer of those cores
// (CoresHad), and the bound asks in proportion to those it had. A pool held
// to one worker's speed (SPROUT_BENCH_POOL_HELD=1, SpinningThreads) still
// takes its cores, and such a check has to fail on it.

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sprout {

// The cores the calling thread may run on; at least 1.
inline size_t usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

// The speed-up that `threads` threads must make over one on `cores` cores
// (a fraction where other processes take a share of them), where `full`
// is what they must make with a core each: in proportion to the cores
// beyond the first that they can use, 1 (none) on a single core.
inline double speedUpBound(double full, size_t threads, double cores)
{
    if (threads <= 1 || cores <= 1)
        return 1;
    const double share = (std::min(cores, static_cast<double>(threads)) - 1) / static_cast<double>(threads - 1);
    return 1 + (full - 1) * share;
}

// How many of the cores the process may use it had while this lived: the
// CPU time it took and the time those cores stood idle, over the time
// passed. On a machine busy with other work that is less than the cores it
// may use, and threads cannot be faster together than those let them;
// threads held back by the program itself (a lock, a queue) leave their
// cores idle, and those still count as had.
class CoresHad {
public:
    CoresHad()
        : m_cores(usableCores())
        , m_startedIdle(idleSeconds())
        , m_startedCpu(processCpuSeconds())
        , m_started(std::chrono::steady_clock::now())
    {
    }

    double cores() const
    {
        const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        if (passed <= 0)
            return static_cast<double>(m_cores);
        const double had = (idleSeconds() - m_startedIdle + processCpuSeconds() - m_startedCpu) / passed;
        return std::clamp(had, 1.0, static_cast<double>(m_cores));
    }

private:
    static double processCpuSeconds()
    {
        timespec now {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    // The idle (and I/O-waiting) time of the cores the calling thread may
    // use, from the kernel's counts since boot.
    static double idleSeconds()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof set, &set) != 0)
            return 0;
        const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::ifstream stat("/proc/stat");
        double idle = 0;
        for (std::string line; std::getline(stat, line);) {
            int cpu = -1;
            unsigned long long user = 0, nice = 0, system = 0, idleTicks = 0, ioWait = 0;
            if (std::sscanf(line.c_str(), "cpu%d %llu %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idleTicks, &ioWait) == 6
                && cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &set))
                idle += static_cast<double>(idleTicks + ioWait) / tick;
        }
        return idle;
    }

    size_t m_cores;
    double m_startedIdle;
    double m_startedCpu;
    std::chrono::steady_clock::time_point m_started;
};

// Whether the run asks for a pool held to one worker's speed
// (SPROUT_BENCH_POOL_HELD=1).
inline bool poolHeldAsked()
{
    const char* value = std::getenv("SPROUT_BENCH_POOL_HELD");
    return value && std::string_view(value) == "1";
}

// Threads that take a core each and make nothing, until they go: beside
// one worker, a pool of several held to that worker's speed, as workers
// spinning on a lock would hold it.
class SpinningThreads {
public:
    explicit SpinningThreads(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~SpinningThreads()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            thread.join();
    }
    SpinningThreads(const SpinningThreads&) = delete;
    SpinningThreads& operator=(const SpinningThreads&) = delete;

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

}
