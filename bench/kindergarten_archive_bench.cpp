// The kindergarten page's archive at two sizes: one screen-long scroll step
// and the append of a ten-post page, with 100 posts held and with 100,000.
// The page's own requests are queued in the deterministic dispatch mode and
// never run, so only the list is measured.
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

std::shared_ptr<KindergartenDetailViewController> benchPage(int64_t count)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto page = std::make_shared<KindergartenDetailViewController>();
    page->setSchoolId(12);
    page->view();
    page->showFirstArchivePage(benchPosts(count + 1'000'000, count));
    return page;
}

void BM_KindergartenArchiveScroll(benchmark::State& state)
{
    auto page = benchPage(state.range(0));
    auto table = page->tableView();
    table->setFrame({ 0, 0, 320, kBenchScreenHeight });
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
    auto held = page->dataSource();
    auto more = benchPosts(0, kBenchPageSize);
    for (auto _ : state) {
        state.PauseTiming();
        page->showFirstArchivePage(held);
        state.ResumeTiming();
        page->appendArchivePage(more);
        benchmark::DoNotOptimize(page->dataSource().size());
    }
    state.SetItemsProcessed(state.iterations());
}
// Each round first lays the page out again, untimed, so the round count is fixed.
BENCHMARK(BM_KindergartenArchiveAppendPage)->Arg(100)->Arg(100'000)->Iterations(200);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
