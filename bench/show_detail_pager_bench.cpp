// The show detail pager opened over a list of 100 shows and of 100,000:
// one page change (a swipe to the next show and back, alternately, in the
// middle of the list) must cost the same at either size, and at most five
// pages may be alive at any time (the counter "most alive" reports the
// largest number seen). Each page's detail request is queued in the
// deterministic dispatch mode and never runs, so only the pager is measured.
#include "bench_main.h"

#include "app/features/show_feed/baby_show_detail_controller.h"

#include "platform/foundation/dispatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace sprout;

namespace {

constexpr int64_t kPagerBenchMostAlive = 5;

std::shared_ptr<BabyShowDetailController> benchPager(int64_t count)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto pager = std::make_shared<BabyShowDetailController>();
    pager->oldData.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        pager->oldData.push_back(BabyShowDetailModel::getDetailModelWithId(3'000'000 + i));
    pager->index = count / 2;
    pager->view()->layoutIfNeeded();
    pager->tableView()->setPhysicalPageIndex(static_cast<uint64_t>(count / 2));
    return pager;
}

int64_t alivePages(const HorizontalTableView& strip)
{
    return std::count_if(strip.pageViews().begin(), strip.pageViews().end(), [](const auto& page) { return page != nullptr; });
}

void BM_ShowDetailPageChange(benchmark::State& state)
{
    const int64_t count = state.range(0);
    auto pager = benchPager(count);
    auto strip = pager->tableView();
    const auto middle = static_cast<uint64_t>(count / 2);
    int64_t mostAlive = alivePages(*strip);
    bool forward = true;
    for (auto _ : state) {
        strip->setPhysicalPageIndex(forward ? middle + 1 : middle);
        forward = !forward;
        state.PauseTiming();
        mostAlive = std::max(mostAlive, alivePages(*strip));
        if (strip->currentPageIndex() != (forward ? middle : middle + 1))
            state.SkipWithError("the pager did not follow the swipe");
        state.ResumeTiming();
    }
    state.counters["most alive"] = static_cast<double>(mostAlive);
    if (mostAlive > kPagerBenchMostAlive)
        state.SkipWithError("more than five pages were alive");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowDetailPageChange)->Arg(100)->Arg(100'000);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
