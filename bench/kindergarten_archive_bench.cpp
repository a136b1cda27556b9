// The kindergarten page's archive at two sizes: one screen-long scroll step
// and the append of a ten-post page, with 100 posts held and with 100,000.
// The page's own requests are queued in the deterministic dispatch mode and
// never run, so only the list is measured.
//
// Appends are timed the way a person scrolling down makes them: one page
// after another onto the same page, the pages made beforehand, after a few
// untimed ones that warm the caches the layout of the archive left. Each size
// runs the same fixed number of rounds, so its list grows by the same 2,050
// posts (a rounding error at 100,000; at 100 it only makes the small list
// pay for growing its blocks, which the large one already has). An earlier
// form laid the whole archive out again, untimed, before every append: at
// 100,000 that walked every row between two timed appends and left the
// caches and the allocator in a state no scrolling person ever sees, so it
// measured the rebuild's leftovers rather than the append.
#include "bench_main.h"

#include "app/features/school_admin/kindergarten_detail_view_controller.h"

#include "core/model/archive_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/table_view.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace sprout;

namespace {

constexpr double kBenchScreenHeight = 568;
constexpr int64_t kBenchPageSize = 10;
constexpr int64_t kBenchAppendRounds = 200;
constexpr int64_t kBenchWarmUpPages = 5;

std::vector<std::shared_ptr<SchoolArchivesModel>> benchPosts(int64_t first, int64_t count)
{
    std::vector<std::shared_ptr<SchoolArchivesModel>> posts;
    for (int64_t i = 0; i < count; ++i) {
        auto post = std::make_shared<SchoolArchivesModel>();
        post->momentId = first - i;
        post->type = i % 2 ? "CLASS_ALBUM" : "CLASS_NOTICE";
        post->title = "班级公告";
        post->content = i % 3 ? "请家长留意孩子的作息，按时接送，天气转凉请添衣。" : "";
        post->cover = i % 4 ? "" : "/c.png";
        post->createTime = 1765000000000 - i * 60000;
        posts.push_back(post);
    }
    return posts;
}

std::vector<std::vector<std::shared_ptr<SchoolArchivesModel>>> benchWarmUpPages()
{
    std::vector<std::vector<std::shared_ptr<SchoolArchivesModel>>> pages;
    for (int64_t round = 0; round < kBenchWarmUpPages; ++round)
        pages.push_back(benchPosts(2'000'000 - round * kBenchPageSize, kBenchPageSize));
    return pages;
}

std::shared_ptr<KindergartenDetailViewController> benchPage(int64_t count)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto page = std::make_shared<KindergartenDetailViewController>();
    page->setSchoolId(12);
    page->view();
    page->tableView()->setFrame({ 0, 0, 320, kBenchScreenHeight });
    page->showFirstArchivePage(benchPosts(count + 1'000'000, count));
    return page;
}

void BM_KindergartenArchiveScroll(benchmark::State& state)
{
    auto page = benchPage(state.range(0));
    auto table = page->tableView();
    const double end = table->maximumContentOffset().y;
    for (auto _ : state) {
        const double next = table->contentOffset().y + kBenchScreenHeight;
        table->setContentOffset({ 0, next > end ? 0 : next });
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KindergartenArchiveScroll)->Arg(100)->Arg(100'000);

void BM_KindergartenArchiveAppendPage(benchmark::State& state)
{
    const int64_t count = state.range(0);
    auto page = benchPage(count);
    std::vector<std::vector<std::shared_ptr<SchoolArchivesModel>>> pages;
    pages.reserve(static_cast<size_t>(kBenchAppendRounds));
    for (int64_t round = 0; round < kBenchAppendRounds; ++round)
        pages.push_back(benchPosts(1'000'000 - round * kBenchPageSize, kBenchPageSize));
    // The first appends after laying out the archive find the caches full of
    // that layout's leftovers (far more of them at 100,000): a few untimed
    // ones first, alike at both sizes.
    for (const auto& warm : benchWarmUpPages())
        page->appendArchivePage(warm);
    size_t next = 0;
    for (auto _ : state) {
        page->appendArchivePage(pages[next++ % pages.size()]);
        benchmark::DoNotOptimize(page->dataSource().size());
    }
    const auto expected = static_cast<int64_t>(count + (static_cast<int64_t>(next) + kBenchWarmUpPages) * kBenchPageSize);
    if (static_cast<int64_t>(page->dataSource().size()) != expected || page->tableView()->numberOfRowsInSection(0) != expected + 1)
        state.SkipWithError("the pages did not reach the list");
    state.SetItemsProcessed(state.iterations());
}
// Consecutive appends: a fixed round count keeps the growth alike at both sizes.
BENCHMARK(BM_KindergartenArchiveAppendPage)->Arg(100)->Arg(100'000)->Iterations(kBenchAppendRounds);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
