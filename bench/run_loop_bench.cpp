// The costs a screen or a request pays for the main queue, the global pool
// and the timers, beside floors built from a mutex, a deque and condition
// variables alone. The hand-overs between threads depend on how busy the
// machine is: compare a case with its floor in one interleaved run
// (--benchmark_repetitions=10 --benchmark_enable_random_interleaving=true)
// and read the medians.
#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

using namespace sprout::platform;
using namespace std::chrono_literals;

namespace {

// Posting a batch of tasks to the main queue and draining it.
void BM_MainQueuePostAndDrain(benchmark::State& state)
{
    const auto batch = state.range(0);
    long long ran = 0;
    for (auto _ : state) {
        for (long long i = 0; i < batch; ++i)
            dispatchAsyncMain([&ran] { ++ran; });
        RunLoop::main().runUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MainQueuePostAndDrain)->Arg(1)->Arg(1000);

// The floor of a main queue: a mutex-guarded deque of tasks, with a condition
// variable notified on every post as the queue must wake its pump.
struct FloorQueue {
    void post(std::function<void()> task)
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
        ready.notify_all();
    }

    // Runs the queued tasks; with `wait`, first waits for one to arrive.
    void drain(bool wait = false)
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                if (wait)
                    ready.wait(lock, [&] { return !tasks.empty(); });
                wait = false;
                if (tasks.empty())
                    return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
};

void BM_MutexDequeFloorPostAndDrain(benchmark::State& state)
{
    FloorQueue queue;
    const auto batch = state.range(0);
    long long ran = 0;
    for (auto _ : state) {
        for (long long i = 0; i < batch; ++i)
            queue.post([&ran] { ++ran; });
        queue.drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MutexDequeFloorPostAndDrain)->Arg(1)->Arg(1000);

// One request's shape without the network: a global task that hands its
// result back to the main queue, waited for by the pump.
void BM_GlobalToMainRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        std::atomic<bool> done { false };
        dispatchAsyncGlobal([&done] { dispatchAsyncMain([&done] { done = true; }); });
        RunLoop::main().runUntil([&done] { return done.load(); }, 10s);
    }
}
BENCHMARK(BM_GlobalToMainRoundTrip);

// Leaves at least `count` idle threads in the pool, as a burst of requests
// does in the running application.
void makeSpareThreads(long long count)
{
    std::latch allStarted(count);
    for (long long i = 0; i < count; ++i)
        dispatchAsyncGlobal([&allStarted] { allStarted.arrive_and_wait(); });
    runUntilQuiet(10s);
}

// The same with the background task waiting until its completion has run;
// the argument is the number of spare threads idle in the pool beforehand.
void BM_GlobalSyncMainRoundTrip(benchmark::State& state)
{
    makeSpareThreads(state.range(0));
    for (auto _ : state) {
        std::atomic<bool> done { false };
        dispatchAsyncGlobal([&done] {
            dispatchSyncMain([] { });
            done = true;
        });
        RunLoop::main().runUntil([&done] { return done.load(); }, 10s);
    }
}
BENCHMARK(BM_GlobalSyncMainRoundTrip)->Arg(0)->Arg(8);

// The floor of that round trip: a waiting worker thread is handed the job, posts
// a task to the main thread's queue and waits for it to have run, then tells
// the main thread it is done; every hand-over is a condition variable.
void BM_SyncRoundTripFloor(benchmark::State& state)
{
    FloorQueue main;
    FloorQueue worker;
    std::atomic<bool> stop { false };
    std::thread thread([&] {
        while (!stop)
            worker.drain(true);
    });
    for (auto _ : state) {
        bool done = false;
        worker.post([&] {
            std::mutex handshakeMutex;
            std::condition_variable finished;
            bool ran = false;
            main.post([&] {
                std::lock_guard lock(handshakeMutex);
                ran = true;
                finished.notify_all();
            });
            {
                std::unique_lock lock(handshakeMutex);
                finished.wait(lock, [&] { return ran; });
            }
            main.post([&done] { done = true; });
        });
        while (!done)
            main.drain(true);
    }
    worker.post([&stop] { stop = true; });
    thread.join();
}
BENCHMARK(BM_SyncRoundTripFloor);

// Scheduling a batch of timers on the virtual clock and advancing past all
// of them.
void BM_VirtualClockTimers(benchmark::State& state)
{
    auto clock = VirtualClock::install();
    const auto batch = state.range(0);
    long long fired = 0;
    for (auto _ : state) {
        for (long long i = 0; i < batch; ++i)
            Timer::singleShot(std::chrono::milliseconds(i % 100), [&fired] { ++fired; });
        clock->advance(100ms);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * batch);
    RunLoop::main().resetForTesting();
}
BENCHMARK(BM_VirtualClockTimers)->Arg(1000);

}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
