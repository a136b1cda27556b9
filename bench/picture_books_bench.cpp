// The picture-book catalogue and others' borrowing holding 100 rows and
// 100,000: one screen-long scroll step, and the append of a page of twenty
// (each time onto the same list, made afresh with the timer paused). Both
// must cost the same at either size: only the rows on screen have cells
// and an appended page is inserted below, its rows alone measured. The
// screens' own requests are queued in the deterministic dispatch mode and
// never run, so only the lists are measured.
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
void appendPages(benchmark::State& state, const Rows& held, const Rows& page, size_t (*count)(const Screen&))
{
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = benchList<Screen>(held);
        const size_t before = count(*screen);
        state.ResumeTiming();
        screen->pageArrived(page);
        state.PauseTiming();
        if (count(*screen) != before + page.size() || screen->tableView()->numberOfRowsInSection(0) != static_cast<int64_t>(count(*screen)))
            state.SkipWithError("the page did not reach the list");
        screen.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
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
    appendPages<BenchCatalogue>(state, benchBooks(0, state.range(0)), benchBooks(state.range(0), kBooksBenchPage), catalogueCount);
}
// Each round first lays the list out again, untimed, so the round count is fixed.
BENCHMARK(BM_CatalogueAppendPage)->Arg(100)->Arg(100'000)->Iterations(200);

void BM_OthersBorrowingScroll(benchmark::State& state)
{
    scrollSteps(state, benchList<OtherReadBooksViewController>(benchLoans(0, state.range(0))));
}
BENCHMARK(BM_OthersBorrowingScroll)->Arg(100)->Arg(100'000);

void BM_OthersBorrowingAppendPage(benchmark::State& state)
{
    appendPages<OtherReadBooksViewController>(state, benchLoans(0, state.range(0)), benchLoans(state.range(0), kBooksBenchPage),
        loansCount);
}
// Each round first lays the list out again, untimed, so the round count is fixed.
BENCHMARK(BM_OthersBorrowingAppendPage)->Arg(100)->Arg(100'000)->Iterations(200);

}

int main(int argc, char** argv)
{
    return runBenchmarksInPrivateHome(argc, argv);
}
