// The picture-book catalogue and others' borrowing holding 100 rows and
// 100,000: one screen-long scroll step, and the append of a page of twenty.
// Both must cost the same at either size: only the rows on screen have cells
// and an appended page is inserted below, its rows alone measured. The
// screens' own requests are queued in the deterministic dispatch mode and
// never run, so only the lists are measured.
//
// Appends are timed the way a person scrolling down makes them: one page
// after another onto the same list, the pages made beforehand, after a few
// untimed ones that warm the caches the layout of the list left. Each size
// runs the same fixed number of rounds, so its list grows by the same 4,100
// rows (a rounding error at 100,000; at 100 it only makes the small list pay
// for growing its blocks, which the large one already has). An earlier form
// made the whole list afresh, untimed, before every append: at 100,000 that
// walked every row between two timed appends and left the caches and the
// allocator in a state no scrolling person ever sees, so it measured the
// rebuild's leftovers rather than the append.
#include "bench_main.h"

#include "app/features/picture_books/books_list_view_controller.h"
#include "app/features/picture_books/read_books_view_controllers.h"

#include "core/model/picture_book_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/table_view.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace sprout;

namespace {

constexpr double kBooksBenchHeight = 568;
constexpr int64_t kBooksBenchPage = 20;
constexpr int64_t kBooksAppendRounds = 200;
constexpr size_t kBooksWarmUpPages = 5;

std::vector<std::shared_ptr<PictureBook>> benchBooks(int64_t first, int64_t count)
{
    std::vector<std::shared_ptr<PictureBook>> books;
    books.reserve(static_cast<size_t>(count));
    for (int64_t i = first; i < first + count; ++i) {
        auto book = std::make_shared<PictureBook>();
        book->bookId = 4'000'000 + i;
        book->title = "好饿的毛毛虫 " + std::to_string(i);
        book->publisher = "明天出版社";
        book->cover = i % 3 ? "" : "/b/" + std::to_string(i) + ".jpg";
        book->totalCount = static_cast<int32_t>(i % 12);
        book->borrowCount = i % 23'000;
        book->commentCount = static_cast<int32_t>(i % 40);
        books.push_back(std::move(book));
    }
    return books;
}

std::vector<std::shared_ptr<BorrowBookHistory>> benchLoans(int64_t first, int64_t count)
{
    std::vector<std::shared_ptr<BorrowBookHistory>> loans;
    loans.reserve(static_cast<size_t>(count));
    for (int64_t i = first; i < first + count; ++i) {
        auto loan = std::make_shared<BorrowBookHistory>();
        loan->historyId = 9'000'000 - i;
        loan->childId = 600 + i % 30;
        loan->childName = "小红";
        loan->bookId = 4'000'000 + i % 500;
        loan->bookName = "猜猜我有多爱你";
        loan->createTime = 1'765'000'000'000 - i * 3'600'000;
        loan->commentCount = static_cast<int32_t>(i % 9);
        loan->status = i % 3 ? "RETURNED" : "BORROWING";
        loans.push_back(std::move(loan));
    }
    return loans;
}

template <typename Screen, typename Rows>
std::shared_ptr<Screen> benchList(const Rows& rows)
{
    platform::setDispatchMode(platform::DispatchMode::Deterministic);
    auto screen = std::make_shared<Screen>();
    screen->view()->setFrame({ 0, 0, 320, kBooksBenchHeight });
    screen->tableView()->setFrame({ 0, 0, 320, kBooksBenchHeight });
    screen->pageArrived(rows);
    screen->tableView()->layoutIfNeeded();
    return screen;
}

// The catalogue's first page comes at offset 0.
class BenchCatalogue : public BooksListViewController {
public:
    void pageArrived(const std::vector<std::shared_ptr<PictureBook>>& books)
    {
        BooksListViewController::pageArrived(static_cast<int64_t>(booksArray().size()), books);
    }
};

template <typename Screen>
void scrollSteps(benchmark::State& state, const std::shared_ptr<Screen>& screen)
{
    auto table = screen->tableView();
    const double end = table->maximumContentOffset().y;
    for (auto _ : state) {
        const double next = table->contentOffset().y + kBooksBenchHeight;
        table->setContentOffset({ 0, next > end ? 0 : next });
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Screen, typename Rows>
void appendPages(benchmark::State& state, const Rows& held, const std::vector<Rows>& pages, size_t (*count)(const Screen&))
{
    auto screen = benchList<Screen>(held);
    // The first appends after laying out the list find the caches full of
    // that layout's leftovers (far more of them at 100,000): a few untimed
    // ones first, alike at both sizes.
    for (size_t warm = 0; warm < kBooksWarmUpPages; ++warm)
        screen->pageArrived(pages[warm]);
    size_t next = 0;
    for (auto _ : state) {
        screen->pageArrived(pages[(kBooksWarmUpPages + next++) % pages.size()]);
        benchmark::DoNotOptimize(count(*screen));
    }
    const size_t expected = held.size() + (next + kBooksWarmUpPages) * static_cast<size_t>(kBooksBenchPage);
    if (count(*screen) != expected || screen->tableView()->numberOfRowsInSection(0) != static_cast<int64_t>(expected))
        state.SkipWithError("the pages did not reach the list");
    state.SetItemsProcessed(state.iterations());
}

// The pages a run appends (the untimed ones first), each its own rows,
// following the held ones.
template <typename Rows>
std::vector<Rows> benchPages(int64_t held, Rows (*make)(int64_t, int64_t))
{
    std::vector<Rows> pages;
    const auto rounds = kBooksAppendRounds + static_cast<int64_t>(kBooksWarmUpPages);
    pages.reserve(static_cast<size_t>(rounds));
    for (int64_t round = 0; round < rounds; ++round)
        pages.push_back(make(held + round * kBooksBenchPage, kBooksBenchPage));
    return pages;
}

size_t catalogueCount(const BenchCatalogue& screen) { return screen.booksArray().size(); }
size_t loansCount(const OtherReadBooksViewController& screen) { return screen.otherBorrowHistory().size(); }

void BM_CatalogueScroll(benchmark::State& state)
{
    scrollSteps(state, benchList<BenchCatalogue>(benchBooks(0, state.range(0))));
}
BENCHMARK(BM_CatalogueScroll)->Arg(100)->Arg(100'000);

void BM_CatalogueAppendPage(benchmark::State& state)
{
    appendPages<BenchCatalogue>(state, benchBooks(0, state.range(0)), benchPages(state.range(0), benchBooks), catalogueCount);
}
// Consecutive appends: a fixed round count keeps the growth alike at both sizes.
BENCHMARK(BM_CatalogueAppendPage)->Arg(100)->Arg(100'000)->Iterations(kBooksAppendRounds);

void BM_OthersBorrowingScroll(benchmark::State& state)
{
    scrollSteps(state, benchList<OtherReadBooksViewController>(benchLoans(0, state.range(0))));
}
BENCHMARK(BM_OthersBorrowingScroll)->Arg(100)->Arg(100'000);

void BM_OthersBorrowingAppendPage(benchmark::State& state)
{
    appendPages<OtherReadBooksViewController>(state, benchLoans(0, state.range(0)), benchPages(state.range(0), benchLoans), loansCount);
}
// Consecutive appends: a fixed round count keeps the growth alike at both sizes.
BENCHMARK(BM_OthersBorrowingAppendPage)->Arg(100)->Arg(100'000)->Iterations(kBooksAppendRounds);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
