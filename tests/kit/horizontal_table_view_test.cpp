/*
 * Checks a paging strip that keeps views for the column on screen and up to two on each side. The
 * strip asks its delegate for the count, the width and the views, and reports a new current column
 * back to it. Refreshing drops the shown columns and resizes the slots, and the next layout loads
 * views again, so the tests refresh first and then lay out. The source records what it was asked
 * and told. With 320-point columns, an offset divided by 320 gives the column.
 */
#include "kit/horizontal_table_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Columns of the page's width, each a fresh view unless the pool has one.
class StripColumnSource : public HorizontalTableViewDelegate {
public:
    int64_t numberOfColumnsForTableView(HorizontalTableView&) override { return columns; }
    std::shared_ptr<UIView> tableViewViewForIndex(HorizontalTableView& strip, int64_t index) override
    {
        asked.push_back(index);
        // Reuses the strip's pooled view when there is one; the pool gives null when empty.
        auto view = strip.dequeueColumnView();
        return view ? view : UIView::make();
    }
    double columnWidthForTableView(HorizontalTableView&) override { return 320; }
    void currentIndex(int64_t index) override { reported.push_back(index); }

    int64_t columns { 10 };
    std::vector<int64_t> asked;
    std::vector<int64_t> reported;
};

// Collects the indexes of the slots that hold a view; the strip has one slot for each column, null
// while unloaded. It also checks that each view found is in the scroll view and stands at its
// index times 320.
std::vector<int64_t> stripLoadedColumns(const HorizontalTableView& strip)
{
    std::vector<int64_t> loaded;
    for (size_t i = 0; i < strip.pageViews().size(); ++i) {
        if (const auto& view = strip.pageViews()[i]) {
            EXPECT_EQ(view->superview(), strip.scrollView());
            EXPECT_EQ(view->frame(), CGRect(static_cast<double>(i) * 320, 0, 320, 480));
            loaded.push_back(static_cast<int64_t>(i));
        }
    }
    return loaded;
}

struct HorizontalTableViewTest : ::testing::Test {
    std::shared_ptr<StripColumnSource> source = std::make_shared<StripColumnSource>();
    std::shared_ptr<HorizontalTableView> strip = HorizontalTableView::create({ 0, 0, 320, 480 });
    // The strip starts on column 0 with its first columns loaded, so each test begins from a
    // laid-out state.
    HorizontalTableViewTest()
    {
        strip->setDelegate(source);
        strip->refreshData();
        strip->layoutIfNeeded();
    }
};

}

TEST_F(HorizontalTableViewTest, KeepsTwoColumnsOnEachSideOfTheVisibleOne)
{
    EXPECT_EQ(strip->scrollView()->contentSize(), CGSize(3200, 480));
    // Column 0 has no left neighbours, so the window of five shrinks to three.
    EXPECT_EQ(stripLoadedColumns(*strip), (std::vector<int64_t> { 0, 1, 2 }));

    strip->setPhysicalPageIndex(5);
    EXPECT_EQ(strip->currentPageIndex(), 5u);
    EXPECT_EQ(stripLoadedColumns(*strip), (std::vector<int64_t> { 3, 4, 5, 6, 7 }));
    // Jumping from 0 to 5 reports the target alone, not the columns passed over, and the start on
    // column 0 was not reported.
    EXPECT_EQ(source->reported, (std::vector<int64_t> { 5 }));
}

TEST_F(HorizontalTableViewTest, ReportsEachNewColumnOnceAsTheEdgeCrossesIt)
{
    strip->setPhysicalPageIndex(2);
    // Drops the report of column 2 made by the jump above.
    source->reported.clear();
    // The left edge decides, without rounding: 959 / 320 is still column 2, 960 / 320 is exactly
    // 3, and 1000 and 1100 stay in 3 and report nothing more.
    for (double x : { 700.0, 900.0, 959.0, 960.0, 1000.0, 1100.0 })
        strip->scrollView()->setContentOffset({ x, 0 });
    EXPECT_EQ(source->reported, (std::vector<int64_t> { 3 }));
}

TEST_F(HorizontalTableViewTest, ThePoolKeepsOneRemovedColumn)
{
    strip->setPhysicalPageIndex(5);
    // Columns 0 and 1 were removed at once: one of them waits in the pool.
    ASSERT_EQ(strip->columnPool().size(), 1u);
    auto pooled = strip->columnPool().front();
    // Taking the view out empties the pool, so the second request gets null.
    EXPECT_EQ(strip->dequeueColumnView(), pooled);
    EXPECT_EQ(strip->dequeueColumnView(), nullptr);
}

TEST_F(HorizontalTableViewTest, RefreshRemovesShownColumnsSoADeletedItemLeavesNoStaleView)
{
    strip->setPhysicalPageIndex(5);
    source->columns = 4;
    strip->refreshData();
    EXPECT_TRUE(strip->scrollView()->subviews().empty()) << "no column of the old list is left on screen";
    // The slots already follow the new count here, before any layout.
    EXPECT_EQ(strip->pageViews().size(), 4u);
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->scrollView()->contentSize(), CGSize(1280, 480));
    // The window around column 5 runs from 3 to 7, and of the four columns left (0 to 3) it meets
    // only 3.
    EXPECT_EQ(stripLoadedColumns(*strip), (std::vector<int64_t> { 3 }));
}

TEST_F(HorizontalTableViewTest, PagingALongStripKeepsAtMostFivePagesAlive)
{
    source->columns = 100'000;
    strip->refreshData();
    strip->layoutIfNeeded();
    // Counts filled slots; the slot list itself is 100,000 long.
    auto alive = [&] {
        return std::count_if(strip->pageViews().begin(), strip->pageViews().end(), [](const auto& view) { return view != nullptr; });
    };
    size_t most = 0;
    // Steps one by one, then jumps far, back by two, to both ends and from the last column to the
    // first, so neighbouring windows overlap in some moves and not in others.
    for (uint64_t page : { 1, 2, 3, 4, 5, 6, 50'000, 50'001, 49'999, 99'998, 99'999, 0 }) {
        strip->setPhysicalPageIndex(page);
        EXPECT_EQ(strip->currentPageIndex(), page);
        EXPECT_LE(alive(), 5) << "at page " << page;
        // Counted apart from the slots, since a view could be dropped from its slot and still hang
        // in the scroll view.
        most = std::max(most, strip->scrollView()->subviews().size());
        ASSERT_NE(strip->pageViews()[page], nullptr) << "the page on screen has its view";
    }
    EXPECT_LE(most, 5u) << "columns left behind leave the screen too";
    strip->setPhysicalPageIndex(99'999);
    EXPECT_EQ(stripLoadedColumns(*strip), (std::vector<int64_t> { 99'997, 99'998, 99'999 }));
}

TEST(HorizontalTableView, ZeroColumnsAskForNoView)
{
    auto source = std::make_shared<StripColumnSource>();
    source->columns = 0;
    auto strip = HorizontalTableView::create({ 0, 0, 320, 480 });
    strip->setDelegate(source);
    strip->refreshData();
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->scrollView()->contentSize().width, 0);
    // The width may be asked for, but no view, as there is no index to ask with.
    EXPECT_TRUE(source->asked.empty());
}

// A screen puts a new strip on the item it was opened with before the strip
// has ever laid out (so before the column width was asked for); the first
// tiling must be around that column, not around column 0.
TEST(HorizontalTableView, OpenedOnAColumnDrawsItAndItsNeighboursAtTheFirstLayout)
{
    // The offset may be set before or after the delegate, and without a delegate the strip cannot
    // know the column width yet. Both orders must end on the same column.
    for (bool delegateFirst : { true, false }) {
        for (uint64_t opened = 0; opened < 10; ++opened) {
            SCOPED_TRACE(testing::Message() << "opened on " << opened << (delegateFirst ? ", delegate set first" : ", offset set first"));
            auto source = std::make_shared<StripColumnSource>();
            auto strip = HorizontalTableView::create({ 0, 0, 320, 480 });
            if (delegateFirst)
                strip->setDelegate(source);
            strip->setPhysicalPageIndex(opened);
            if (!delegateFirst)
                strip->setDelegate(source);
            strip->refreshData();
            strip->layoutIfNeeded();
            EXPECT_EQ(strip->scrollView()->contentOffset().x, 320.0 * static_cast<double>(opened));
            EXPECT_EQ(strip->currentPageIndex(), opened);
            std::vector<int64_t> expected;
            // Two columns each way, cut at 0 and 9: opened on 1 this gives 0 to 3, opened on 9 it
            // gives 7 to 9.
            for (int64_t c = std::max<int64_t>(0, int64_t(opened) - 2); c <= std::min<int64_t>(9, int64_t(opened) + 2); ++c)
                expected.push_back(c);
            EXPECT_EQ(stripLoadedColumns(*strip), expected);
            // Opening on column 0 changes nothing from the strip's starting column, so no report
            // is expected of it here.
            if (opened > 0) {
                EXPECT_EQ(source->reported, (std::vector<int64_t> { int64_t(opened) })) << "the delegate learns the column it opened on";
            }
        }
    }
}
