// The costs a screen or a request pays for the main queue, the global pool
// and the timers.
#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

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

// The same with the background task waiting until its completion has run.
void BM_GlobalSyncMainRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        std::atomic<bool> done { false };
        dispatchAsyncGlobal([&done] {
            dispatchSyncMain([] { });
            done = true;
        });
        RunLoop::main().runUntil([&done] { return done.load(); }, 10s);
    }
}
BENCHMARK(BM_GlobalSyncMainRoundTrip);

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

BENCHMARK_MAIN();
