/*
 * Checks how an OrvySegmentedPager divides one gesture among its header, its pages and the list on
 * the current page. build puts a pager of lists in a window; its outer scroll view carries the
 * header and, unless placed at the bottom, the segmented control, and the inner pager slides the
 * lists sideways. A vertical drag moves the outer view or the list, a horizontal one turns the
 * page. Selections come back through PagerPages, which records them, and the index is also stored
 * in the user defaults.
 */
#include "kit/orvy_segmented_pager.h"

#include "kit/segment_selection_store.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/scroll_view_pan.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Pages that are long lists; titles only when given.
struct PagerPages : OrvySegmentedPagerDataSource, OrvySegmentedPagerDelegate {
    std::vector<std::shared_ptr<UIScrollView>> lists;
    std::vector<std::string> titles;
    std::vector<int64_t> selectedIndexes;
    std::vector<std::string> selectedTitles;
    std::vector<std::shared_ptr<UIView>> selectedViews;
    // A set, so it tells which pages were asked for but not how often.
    std::set<int64_t> asked;

    explicit PagerPages(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto list = UIView::make<UIScrollView>();
            // Much longer than a page, so a list has room to scroll after the header has
            // collapsed.
            list->setContentSize({ 320, 2000 });
            list->setAccessibilityIdentifier("list" + std::to_string(i));
            lists.push_back(list);
        }
    }
    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override { return int64_t(lists.size()); }
    std::shared_ptr<UIView> segmentedPagerViewForPageAtIndex(OrvySegmentedPager&, int64_t index) override
    {
        asked.insert(index);
        // at() throws for an index past the end, so a question beyond the count cannot go
        // unnoticed; the same list is returned each time, also after a reload.
        return lists.at(size_t(index));
    }
    std::optional<std::string> segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t index) override
    {
        if (size_t(index) < titles.size())
            return titles[size_t(index)];
        // Without a title the pager makes its own from the index, such as "Page 1".
        return std::nullopt;
    }
    void segmentedPagerDidSelectViewWithIndex(OrvySegmentedPager&, int64_t index) override { selectedIndexes.push_back(index); }
    void segmentedPagerDidSelectViewWithTitle(OrvySegmentedPager&, const std::string& title) override
    {
        selectedTitles.push_back(title);
    }
    void segmentedPagerDidSelectView(OrvySegmentedPager&, const std::shared_ptr<UIView>& view) override
    {
        selectedViews.push_back(view);
    }
};

struct SegmentedPagerFixture : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<PagerPages> pages;
    std::shared_ptr<OrvySegmentedPager> pager;
    std::vector<double> progress;

    void SetUp() override { window->makeKeyAndVisible(); }

    // The show tab's and the book detail's set-up: header first collapses to
    // -minimum, a top-fill header of 105 points.
    void build(int count, double minimum, bool withHeader = true)
    {
        pages = std::make_shared<PagerPages>(count);
        pager = OrvySegmentedPager::make(CGRect(0, 0, 320, 500));
        pager->setMinimumHeaderHeight(minimum);
        pager->setDataSource(pages);
        pager->setDelegate(pages);
        pager->setProgressBlock([this](double p) { progress.push_back(p); });
        window->addSubview(pager);
        if (withHeader)
            pager->setParallaxHeaderView(UIView::make<UIView>(), FenkParallaxHeader::TopFill, 105);
        window->layoutIfNeeded();
        window->layoutIfNeeded();
    }
    // Negative while the header is open: -105 at rest, and 0 when it is fully collapsed with a
    // minimum of 0.
    double outerY() { return pager->scrollView()->contentOffset().y; }
    double listY(size_t i) { return pages->lists.at(i)->contentOffset().y; }
    // Starts on a list, as a finger would, so the outer view has to get its share from there. A
    // negative dy is a pull upwards.
    bool drag(size_t list, double dy) { return dragScrollViews(pages->lists.at(list), 0, dy); }
};

}

TEST_F(SegmentedPagerFixture, DraggingUpCollapsesTheHeaderFirstAndDownBringsTheListToItsTopFirst)
{
    build(2, 0);
    auto outer = pager->scrollView();
    EXPECT_EQ(outer->frame(), CGRect(0, 0, 320, 500));
    EXPECT_EQ(pager->segmentedControl()->superview(), outer);
    EXPECT_EQ(pager->segmentedControl()->frame(), CGRect(0, 0, 320, 44));
    // The pages get 500 - 44 - minimum, here 456. The content is control, pages and header
    // together: 44 + 456 + 105 = 605.
    EXPECT_EQ(pager->pager()->frame(), CGRect(0, 44, 320, 456));
    EXPECT_EQ(outer->contentSize(), CGSize(320, 605));
    EXPECT_EQ(outerY(), -105);

    struct Step {
        const char* name;
        double dy;
        double outer;
        double list;
    };
    // Each step goes on from the last, starting at -105. In the second, 45 of the 100 points close
    // the header, yet the list ends at 40 and not 55, so the rest is not passed on point for
    // point. In the fifth the list gives up its last 20 while the header opens by the full 60.
    const Step steps[] = {
        { "up with the list at its top: only the header collapses", -60, -45, 0 },
        { "up past the minimum: the list scrolls once the header is down", -100, 0, 40 },
        { "up again: the header stays at its minimum", -40, 0, 80 },
        { "down: the list goes back to its top first", -(-60), 0, 20 },
        { "down: the list reaches its top, then the header opens", 60, -60, 0 },
        { "down: the header opens further", 40, -100, 0 },
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(drag(0, step.dy)) << step.name;
        EXPECT_DOUBLE_EQ(outerY(), step.outer) << step.name;
        EXPECT_DOUBLE_EQ(listY(0), step.list) << step.name;
        EXPECT_LE(outerY(), 0) << step.name << ": never above -minimum";
    }
    ASSERT_FALSE(progress.empty());
    // The block's value has float precision, hence the cast before comparing.
    EXPECT_DOUBLE_EQ(progress.back(), float(100.0 / 105));
    // After six drags the touched list is observed once, and the other page's list is not.
    EXPECT_EQ(outer->observedViews(), std::vector<std::shared_ptr<UIView>> { pages->lists[0] });
}

TEST_F(SegmentedPagerFixture, ANegativeMinimumLetsTheContentGoThatMuchFurther)
{
    build(2, -44);
    // The pages get 500 - 44 - (-44) = 500, so the content is 44 + 500 + 105 = 649 and the outer
    // view can travel on to 44, where the header's progress stays at 0.
    EXPECT_EQ(pager->pager()->frame().height(), 500);
    EXPECT_EQ(pager->scrollView()->contentSize(), CGSize(320, 649));
    ASSERT_TRUE(drag(0, -300));
    EXPECT_DOUBLE_EQ(outerY(), 44);
    EXPECT_GT(listY(0), 0);
    EXPECT_DOUBLE_EQ(pager->parallaxHeader()->progress(), 0);
}

TEST_F(SegmentedPagerFixture, AMainlyHorizontalPanTurnsThePageAndNeverTheHeader)
{
    build(2, 0);
    auto pan = scrollViewPanGestureRecognizer(*pager->scrollView());
    struct Case {
        CGPoint velocity;
        bool begins;
    };
    // The outer pan begins only when the vertical speed is at least the horizontal one, whatever
    // the signs: 299 against 300 is refused, 200 against 200 is accepted.
    const Case cases[] = { { { 300, 100 }, false }, { { -300, 299 }, false }, { { 100, 300 }, true }, { { 200, -200 }, true } };
    for (const auto& c : cases) {
        pan->setVelocity(c.velocity);
        EXPECT_EQ(pager->scrollView()->gestureRecognizerShouldBegin(*pan), c.begins) << c.velocity.x << "," << c.velocity.y;
    }

    // Past half of 320, so the page turns, and the 10 vertical points do not reach the header.
    ASSERT_TRUE(dragScrollViews(pages->lists[0], -200, 10));
    EXPECT_DOUBLE_EQ(outerY(), -105);
    EXPECT_EQ(pager->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(pages->selectedIndexes, std::vector<int64_t> { 1 });
    EXPECT_EQ(pages->selectedTitles, std::vector<std::string> { "Page 1" });
    EXPECT_EQ(pages->selectedViews, std::vector<std::shared_ptr<UIView>> { pages->lists[1] });
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 1);
}

TEST_F(SegmentedPagerFixture, ATappedSegmentIsSelectedAtOnceWhileThePagesSlide)
{
    build(4, 0);
    std::vector<std::string> expected { "Page 0", "Page 1", "Page 2", "Page 3" };
    const auto& control = pager->segmentedControl();
    ASSERT_EQ(control->numberOfSegments(), 4);
    for (int64_t i = 0; i < 4; ++i)
        EXPECT_EQ(control->titleForSegmentAtIndex(i), expected[size_t(i)]);

    std::vector<int64_t> seen;
    auto slide = pager->pager()->scrollView();
    // Samples the control at the offsets on the way; following the pages it would pass through 1
    // and 2 instead of staying at 3.
    auto watch = slide->observeContentOffset(pager, [&](const CGPoint&, const CGPoint&) { seen.push_back(control->selectedSegmentIndex()); });
    ASSERT_TRUE(control->tapSegment(3));
    slide->waitForScrollingToEnd();
    // Keeps the loop below from passing on an empty or tiny sample.
    EXPECT_GT(seen.size(), 3u);
    for (int64_t index : seen)
        EXPECT_EQ(index, 3);
    EXPECT_EQ(slide->contentOffset().x, 960);
    // One selection for the whole slide; the pages it crosses are not reported.
    EXPECT_EQ(pages->selectedIndexes, std::vector<int64_t> { 3 });
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 3);

    pages->titles = { "宝宝秀", "最新", "最热", "关注" };
    pager->reloadData();
    pager->scrollToPageAtIndex(0, false);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "宝宝秀");
    EXPECT_EQ(pages->selectedTitles.back(), "宝宝秀");
    EXPECT_EQ(pager->selectedPage(), pages->lists[0]);
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 0)
        << "a selection by code is stored too";
}

TEST_F(SegmentedPagerFixture, APageIsLoadedOnlyWhenAMoveHeadsForIt)
{
    build(5, 0);
    auto attached = [this] {
        std::vector<int> on;
        for (size_t i = 0; i < pages->lists.size(); ++i)
            if (pages->lists[i]->superview())
                on.push_back(int(i));
        return on;
    };
    EXPECT_EQ(attached(), (std::vector<int> { 0, 1 })) << "the current page and its neighbour";

    pager->pager()->setOffPerLoad(true);
    // Cleared so that the questions from build, which loaded the neighbour too, do not hide what
    // the reload asks for.
    pages->asked.clear();
    pager->reloadData();
    EXPECT_EQ(attached(), std::vector<int> { 0 }) << "without neighbours loaded in advance";
    EXPECT_EQ(pages->asked, std::set<int64_t> { 0 });

    ASSERT_TRUE(pager->segmentedControl()->tapSegment(3));
    pager->pager()->scrollView()->waitForScrollingToEnd();
    EXPECT_EQ(pager->selectedPage(), pages->lists[3]);
    EXPECT_EQ(attached(), (std::vector<int> { 2, 3 })) << "a neighbour met on the way stays; pages further away are let go";
    EXPECT_EQ(pages->asked.count(4), 0u) << "no page is asked for before a move heads for it";

    pager->scrollToPageAtIndex(0, false);
    // A jump without animation crosses nothing, so page 1 is not picked up, and 2 and 3 are too
    // far from 0 to stay.
    EXPECT_EQ(attached(), (std::vector<int> { 0 }));
    EXPECT_EQ(pager->selectedPage(), pages->lists[0]);
}

TEST_F(SegmentedPagerFixture, AtTheBottomTheControlStaysPutWhileTheHeaderCollapses)
{
    build(2, 0);
    pager->setSegmentedControlPosition(OrvySegmentedPager::ControlBottom);
    window->layoutIfNeeded();
    const auto& control = pager->segmentedControl();
    // As a child of the pager and not of the outer scroll view, the control does not travel with
    // the content; 456 is 500 - 44.
    EXPECT_EQ(control->superview(), pager);
    EXPECT_EQ(control->frame(), CGRect(0, 456, 320, 44));
    EXPECT_EQ(pager->pager()->frame().origin.y, 0);
    ASSERT_TRUE(drag(0, -60));
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(outerY(), -45);
    EXPECT_EQ(control->frame(), CGRect(0, 456, 320, 44));
    EXPECT_EQ(control->frameInWindow(), CGRect(0, 456, 320, 44));

    pager->setSegmentedControlPosition(OrvySegmentedPager::ControlTop);
    EXPECT_EQ(control->superview(), pager->scrollView());
}

TEST_F(SegmentedPagerFixture, WithoutTheHeaderPartTheControlAndPagesShareTheFrame)
{
    pages = std::make_shared<PagerPages>(3);
    pager = OrvySegmentedPager::make(CGRect(0, 0, 320, 400));
    pager->setDataSource(pages);
    window->addSubview(pager);
    pager->setSegmentedControlEdgeInsets({ 5, 10, 5, 10 });
    window->layoutIfNeeded();
    // The insets run top, left, bottom, right: 320 - 10 - 10 = 300 wide, and the pages start at 5
    // + 44 + 5 = 54, leaving 400 - 54 = 346.
    EXPECT_EQ(pager->segmentedControl()->frame(), CGRect(10, 5, 300, 44));
    EXPECT_EQ(pager->pager()->frame(), CGRect(0, 54, 320, 346));
    EXPECT_EQ(pager->count(), 3);
}

TEST_F(SegmentedPagerFixture, TheTopFillHeaderSpansThePagerAtRestAndPulledOpen)
{
    // The header comes before the pager's first layout gives its scroll
    // view a width: its content still spans the pager, its top, left and
    // right on the header's.
    build(2, 44);
    auto header = pager->parallaxHeader();
    ASSERT_TRUE(header);
    const auto& content = header->contentView();
    EXPECT_EQ(header->frame(), CGRect(0, -105, 320, 105));
    EXPECT_EQ(content->frame(), CGRect(0, 0, 320, 105));
    // 45 points past rest; the content grows from 105 to 150 with its top still on the header's.
    pager->scrollView()->setContentOffset({ 0, -150 });
    window->layoutIfNeeded();
    EXPECT_EQ(content->frame(), CGRect(0, 0, 320, 150));
}

TEST_F(SegmentedPagerFixture, WithATabBarEveryPageStopsAboveIt)
{
    build(3, 0);
    const auto& area = pager->pager();
    const double height = area->bounds().height();
    area->setHaveTabBar(true);
    EXPECT_EQ(pages->lists[0]->frame(), CGRect(0, 0, 320, height - 49)) << "a page already shown gives up the bar's room";
    ASSERT_TRUE(pager->segmentedControl()->tapSegment(2));
    area->scrollView()->waitForScrollingToEnd();
    window->layoutIfNeeded();
    EXPECT_EQ(pages->lists[2]->frame(), CGRect(640, 0, 320, height - 49)) << "a page loaded later, after a layout pass";
    EXPECT_EQ(area->scrollView()->contentSize().height, height) << "only the pages are shorter";

    // Gives the 49 points back at once, without a layout pass.
    area->setHaveTabBar(false);
    EXPECT_EQ(pages->lists[2]->frame(), CGRect(640, 0, 320, height));
}

TEST_F(SegmentedPagerFixture, RoomBelowThePagesGoesToEachPagesListOnce)
{
    build(3, 0);
    const auto& area = pager->pager();
    // The list's own room is there before the pager adds to it, so the pager must tell the two
    // apart.
    pages->lists[1]->setContentInset({ 0, 0, 44, 0 });
    area->setPageBottomInset(64);
    EXPECT_EQ(pages->lists[0]->contentInset().bottom, 64) << "a page already shown";

    ASSERT_TRUE(pager->segmentedControl()->tapSegment(1));
    area->scrollView()->waitForScrollingToEnd();
    window->layoutIfNeeded();
    EXPECT_EQ(pages->lists[1]->contentInset().bottom, 44 + 64) << "a page loaded later keeps its own room (a footer's) and gets the bars'";

    area->setPageBottomInset(30);
    window->layoutIfNeeded();
    EXPECT_EQ(pages->lists[0]->contentInset().bottom, 30) << "a change replaces the room given, never adds to it";
    // The earlier 64 comes off before 30 goes on: 108 - 64 + 30 = 74.
    EXPECT_EQ(pages->lists[1]->contentInset().bottom, 44 + 30);
    pager->reloadData();
    // PagerPages returns the same list again, still carrying its 30, so what was given has to be
    // remembered across the reload.
    EXPECT_EQ(pages->lists[1]->contentInset().bottom, 44 + 30) << "reloaded, the same page is not given it twice";
}
