// The cost of one screen-long scroll step of a list: finding the rows that
// come into view and handing cells back and forth through the reuse pool.
// A step must cost the same with 100,000 rows as with 100.
#include "platform/ui/collection_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace sprout::platform;

namespace {

constexpr double kBenchScreenHeight = 568;

// Rows of varying heights (44 to 104 points) showing their number.
class BenchRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit BenchRows(int64_t count)
        : m_count(count)
    {
    }
    int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return m_count; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
        cell->textLabel()->setText(std::to_string(indexPath.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override
    {
        return 44 + static_cast<double>((indexPath.row * 7) % 61);
    }

private:
    int64_t m_count;
};

// Each iteration scrolls one screen further, starting again from the top at
// the end, so the whole list is passed through.
void BM_TableScrollStep(benchmark::State& state)
{
    auto rows = std::make_shared<BenchRows>(state.range(0));
    auto table = std::make_shared<UITableView>(CGRect(0, 0, 320, kBenchScreenHeight));
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    double end = table->maximumContentOffset().y;
    for (auto _ : state) {
        double next = table->contentOffset().y + kBenchScreenHeight;
        table->setContentOffset({ 0, next > end ? 0 : next });
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableScrollStep)->Arg(100)->Arg(100000);

// The one linear pass: loading the data asks every row's height once.
void BM_TableReload(benchmark::State& state)
{
    auto rows = std::make_shared<BenchRows>(state.range(0));
    auto table = std::make_shared<UITableView>(CGRect(0, 0, 320, kBenchScreenHeight));
    table->setDataSource(rows);
    table->setDelegate(rows);
    for (auto _ : state)
        table->reloadData();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableReload)->Arg(100)->Arg(100000);

// A grid of 100 x 100 items, three to a line.
class BenchGrid : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    explicit BenchGrid(int64_t count)
        : m_count(count)
    {
    }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t) override { return m_count; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("item", indexPath);
    }

private:
    int64_t m_count;
};

void BM_CollectionScrollStep(benchmark::State& state)
{
    auto items = std::make_shared<BenchGrid>(state.range(0));
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({ 100, 100 });
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    auto view = std::make_shared<UICollectionView>(CGRect(0, 0, 320, kBenchScreenHeight), layout);
    view->registerClass<UICollectionViewCell>("item");
    view->setDataSource(items);
    view->setDelegate(items);
    view->reloadData();
    double end = view->maximumContentOffset().y;
    for (auto _ : state) {
        double next = view->contentOffset().y + kBenchScreenHeight;
        view->setContentOffset({ 0, next > end ? 0 : next });
        benchmark::DoNotOptimize(view->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollectionScrollStep)->Arg(100)->Arg(100000);

}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
