// The show tab's lists at two sizes, 100 shows loaded and 100,000: the
// picture grid and the featured cards, each opened on the shows it holds
// (the list handed over as its first page arrives, the first screen laid
// out) and scrolled a screen at a time. Cells exist only for what is on
// screen and heights come from the models, so both must cost the same at
// either size.
// What an open round times: making the screen, handing it the list (moved
// in, as the network's reply is), loading and laying out the first screen.
// The list is made once per size; after each round it is taken back from
// the closed screen (moved out, not copied) for the next, untimed. So the
// work outside the timing is the same at both sizes: a copy of the list
// made and freed every round would touch every show and free a block the
// size of the list, leaving the caches and the heap in another state at
// 100,000 than at 100 for the next timed open (seen in a profile as page
// faults and the allocator consolidating inside it, on the same calls).
// A scroll round moves one screen down the same stretch at both sizes, the
// first kScrolledScreens screens (within what 100 shows fill), and starts
// from the top again after it: each step passes the same tiles and cards,
// measured on the first pass and found measured after, at either size.
// Run to each list's own end instead, the short list went back over cards
// it had measured while the long one met new ones at every step.
// The screens' own requests are queued in the deterministic dispatch mode
// and never run, so only the lists are measured.
#include "bench_main.h"

#include "app/features/show_feed/baby_show_selection_controller.h"
#include "app/features/show_feed/child_show_collection_view_controller.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace sprout;

namespace {

constexpr double kShowBenchWidth = 320;
constexpr double kShowBenchHeight = 568;

std::vector<std::shared_ptr<GenChildShow>> benchGridShows(int64_t count)
{
    std::vector<std::shared_ptr<GenChildShow>> shows;
    shows.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        auto show = std::make_shared<GenChildShow>();
        show->sid = 1'000'000 + i;
        show->childName = "小明";
        show->content = i % 3 ? "今天在幼儿园画了一幅画，老师说很好看。" : "";
        show->label = i % 5 ? "" : "绘画";
        show->recordTime = 1'765'000'000'000 - i * 60'000;
        show->flowers = i % 20'000;
        shows.push_back(std::move(show));
    }
    return shows;
}

std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> benchFeaturedShows(int64_t count)
{
    std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> shows;
    shows.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        auto show = std::make_shared<GenLuMoShowSimpleDTO>();
        show->sid = 2'000'000 + i;
        show->senderId = 500 + i % 7;
        show->senderName = "小明妈妈";
        show->childName = "小明";
        show->childInfo = "4岁2个月";
        show->content = std::string(i % 2 ? "周末带孩子去公园放风筝，玩得很开心。" : "第一次自己穿鞋子！")
            + (i % 4 ? "" : "联系电话 138-0000-0000");
        show->label = i % 3 ? "" : "亲子时光";
        show->channelName = i % 4 ? "" : "户外";
        show->channelId = i % 4 ? 0 : 3;
        for (int64_t p = 0; p < i % 10; ++p)
            show->pictures.push_back("/p/" + std::to_string(i) + "_" + std::to_string(p) + ".jpg");
        show->likeCount = static_cast<int32_t>(i % 30'000);
        show->replyCount = static_cast<int32_t>(i % 3);
        for (int64_t r = 0; r < i % 3; ++r) {
            auto reply = std::make_shared<GenLuMoShowReplyDTO>();
            reply->sid = i * 10 + r;
            reply->content = "好可爱呀";
            reply->senderName = "老师";
            show->replys.push_back(std::move(reply));
        }
        shows.push_back(std::move(show));
    }
    return shows;
}

std::shared_ptr<ChildShowCollectionViewController> openGrid(std::vector<std::shared_ptr<GenChildShow>> shows)
{
    auto grid = ChildShowCollectionViewController::make(1);
    grid->view()->setFrame({ 0, 0, kShowBenchWidth, kShowBenchHeight });
    grid->collectionView()->setFrame({ 0, 0, kShowBenchWidth, kShowBenchHeight });
    grid->pageArrived(true, std::move(shows));
    grid->collectionView()->layoutIfNeeded();
    return grid;
}

std::shared_ptr<BabyShowSelectionController> openFeatured(std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> shows)
{
    auto featured = std::make_shared<BabyShowSelectionController>();
    featured->view()->setFrame({ 0, 0, kShowBenchWidth, kShowBenchHeight });
    featured->tableView()->setFrame({ 0, 0, kShowBenchWidth, kShowBenchHeight });
    featured->pageArrived(true, true, std::move(shows));
    featured->tableView()->layoutIfNeeded();
    return featured;
}

// The list a closed screen held, moved out for the next round: the screen
// is dropped right after and never reads it again.
template<typename Screen>
auto takeListBack(Screen& screen)
{
    using List = std::remove_cvref_t<decltype(screen.dataSource())>;
    return std::move(const_cast<List&>(screen.dataSource()));
}

constexpr int kScrolledScreens = 16;

// One screen further down each time, from the top again after the stretch.
void scrollOneScreen(platform::UIScrollView& list)
{
    const double next = list.contentOffset().y + kShowBenchHeight;
    list.setContentOffset({ 0, next > kScrolledScreens * kShowBenchHeight ? 0 : next });
}

bool holdsTheStretch(platform::UIScrollView& list)
{
    // The jump there lays out (and measures) what it passes, at both sizes.
    list.setContentOffset({ 0, kScrolledScreens * kShowBenchHeight });
    const bool holds = kScrolledScreens * kShowBenchHeight <= list.maximumContentOffset().y;
    list.setContentOffset({ 0, 0 });
    return holds;
}

void BM_ShowGridOpen(benchmark::State& state)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto shows = benchGridShows(state.range(0));
    for (auto _ : state) {
        auto grid = openGrid(std::move(shows));
        if (grid->collectionView()->visibleCells().empty())
            state.SkipWithError("the grid shows no tile");
        benchmark::DoNotOptimize(grid->collectionView()->visibleCells().size());
        state.PauseTiming();
        shows = takeListBack(*grid);
        if (static_cast<int64_t>(shows.size()) != state.range(0))
            state.SkipWithError("the screen did not hold the whole list");
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowGridOpen)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_ShowGridScroll(benchmark::State& state)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto grid = openGrid(benchGridShows(state.range(0)));
    auto collection = grid->collectionView();
    if (!holdsTheStretch(*collection))
        state.SkipWithError("the grid is shorter than the scrolled stretch");
    for (auto _ : state) {
        scrollOneScreen(*collection);
        benchmark::DoNotOptimize(collection->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowGridScroll)->Arg(100)->Arg(100'000);

void BM_FeaturedShowsOpen(benchmark::State& state)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto shows = benchFeaturedShows(state.range(0));
    for (auto _ : state) {
        auto featured = openFeatured(std::move(shows));
        if (featured->tableView()->visibleCells().empty())
            state.SkipWithError("the featured list shows no card");
        benchmark::DoNotOptimize(featured->tableView()->visibleCells().size());
        state.PauseTiming();
        shows = takeListBack(*featured);
        if (static_cast<int64_t>(shows.size()) != state.range(0))
            state.SkipWithError("the screen did not hold the whole list");
        featured.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FeaturedShowsOpen)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_FeaturedShowsScroll(benchmark::State& state)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto featured = openFeatured(benchFeaturedShows(state.range(0)));
    auto table = featured->tableView();
    if (!holdsTheStretch(*table))
        state.SkipWithError("the featured list is shorter than the scrolled stretch");
    for (auto _ : state) {
        scrollOneScreen(*table);
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FeaturedShowsScroll)->Arg(100)->Arg(100'000);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
