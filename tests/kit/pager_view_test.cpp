/*
 * Drives an OrvyPagerView through drags, jumps and reloads and compares its offset, index and
 * loaded pages with fixed numbers. One recorder is both data source and delegate, so the pager's
 * questions and its move events can be read side by side. makePager hands the pager over with the
 * events of its set-up already cleared, and with 320-point pages, so page n starts at offset 320 *
 * n. The clock, the application and the main run loop are shared state, which the fixture sets up
 * or resets around each test.
 */
#include "kit/pager_view.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Pages made on demand, with every question and event written down.
class PagerRecorder : public OrvyPagerViewDataSource, public OrvyPagerViewDelegate {
public:
    std::optional<int64_t> numberOfPagesInPagerView(OrvyPagerView&) override { return pageCount; }
    // Logs the question before answering it, so repeats and out-of-range indexes leave a trace
    // too; a page is made once per index and the same view is returned afterwards.
    std::shared_ptr<UIView> pagerViewViewForPageAtIndex(OrvyPagerView&, int64_t index) override
    {
        asked.push_back(index);
        if (!made.contains(index))
            made[index] = UIView::make();
        return made[index];
    }
    void pagerViewWillMoveToPageAtIndex(OrvyPagerView&, int64_t index) override { events.push_back("will " + std::to_string(index)); }
    void pagerViewDidMoveToPageAtIndex(OrvyPagerView&, int64_t index) override { events.push_back("did " + std::to_string(index)); }

    std::optional<int64_t> pageCount { 3 };
    std::vector<int64_t> asked;
    std::vector<std::string> events;
    std::map<int64_t, std::shared_ptr<UIView>> made;
};

// Offsets are cut to whole points before they are compared with a page's
// start, so the last fractions of a point on the way back to a page each
// count as an arrival: one move (when given), then arrivals only.
void expectMoveThenArrivals(const std::vector<std::string>& events, std::optional<std::string> move, const std::string& arrival)
{
    size_t first = move ? 1 : 0;
    // Stops here when there is nothing after the move, because front() on an empty log is
    // undefined.
    ASSERT_GT(events.size(), first);
    if (move) {
        EXPECT_EQ(events.front(), *move);
    }
    for (size_t i = first; i < events.size(); ++i)
        EXPECT_EQ(events[i], arrival) << i;
}

class PagerViewTest : public ::testing::Test {
protected:
    void SetUp() override { clock = VirtualClock::install(); }
    void TearDown() override
    {
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    // A 320 x 600 pager over the recorder, in a window.
    std::shared_ptr<OrvyPagerView> makePager(OrvyPagerTransitionStyle style = OrvyPagerTransitionStyle::Scroll)
    {
        window = std::make_shared<UIWindow>();
        auto pager = OrvyPagerView::create();
        pager->setDataSource(recorder);
        pager->setDelegate(recorder);
        pager->setTransitionStyle(style);
        window->addSubview(pager);
        window->makeKeyAndVisible();
        pager->setFrame({ 0, 0, 320, 600 });
        // Only the events go; asked keeps the questions from set-up, which the first test searches
        // for -1.
        recorder->events.clear();
        return pager;
    }

    // Tests compare the result with ascending lists, so it relies on pages() being walked in index
    // order.
    static std::vector<int64_t> loaded(const OrvyPagerView& pager)
    {
        std::vector<int64_t> indexes;
        for (const auto& [index, page] : pager.pages()) {
            EXPECT_EQ(page->superview().get(), &pager) << "a loaded page is attached";
            indexes.push_back(index);
        }
        return indexes;
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<PagerRecorder> recorder = std::make_shared<PagerRecorder>();
};

}

TEST_F(PagerViewTest, ReloadLoadsTheCurrentPageAndItsNeighboursOnly)
{
    auto pager = makePager();
    EXPECT_EQ(pager->count(), 3);
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(std::count(recorder->asked.begin(), recorder->asked.end(), -1), 0) << "no page before the first";
    EXPECT_EQ(pager->contentSize(), CGSize(960, 600));
    EXPECT_EQ(pager->pages().at(1)->frame(), CGRect(320, 0, 320, 600));
    EXPECT_EQ(pager->selectedPage(), recorder->made[0]);
}

TEST_F(PagerViewTest, WithoutACountThereIsOnePageAndATabBarShortensEveryPage)
{
    recorder->pageCount = std::nullopt;
    auto pager = OrvyPagerView::create();
    pager->setHaveTabBar(true);
    pager->setDataSource(recorder);
    pager->setFrame({ 0, 0, 320, 600 });
    EXPECT_EQ(pager->count(), 1);
    ASSERT_EQ(loaded(*pager), (std::vector<int64_t> { 0 }));
    // 600 less the 49 points given up for the bar.
    EXPECT_EQ(pager->pages().at(0)->frame().height(), 551);
}

TEST_F(PagerViewTest, SwipingReportsTheMoveAtTheMiddleAndTheArrivalAtThePage)
{
    auto pager = makePager();
    // 200 points is past half of a 320-point page, so letting go lands on page 1 instead of
    // springing back.
    ASSERT_TRUE(pager->drag(-200, 0));
    EXPECT_EQ(pager->contentOffset().x, 320);
    // An exact list works in this direction: 319.6 is cut to 319, so only 320 itself counts as
    // arriving. On the way back 0.4 is already cut to 0, hence the helper below.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "will 1", "did 1" }));
    EXPECT_EQ(pager->index(), 1);
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 0, 1, 2 })) << "page 0 stays as a neighbour, page 2 came in";

    recorder->events.clear();
    ASSERT_TRUE(pager->drag(200, 0));
    expectMoveThenArrivals(recorder->events, "will 0", "did 0");
    EXPECT_EQ(pager->index(), 0);
}

TEST_F(PagerViewTest, ASwipeThatSpringsBackOnlyReportsTheUnchangedPage)
{
    auto pager = makePager();
    // Far short of the middle at 160, so no move is announced and the offset returns to 0.
    ASSERT_TRUE(pager->drag(-4, 0));
    EXPECT_EQ(pager->contentOffset().x, 0);
    expectMoveThenArrivals(recorder->events, std::nullopt, "did 0");
}

TEST_F(PagerViewTest, TabStyleMovesAtOnceAndKeepsOnlyTheShownPage)
{
    auto pager = makePager(OrvyPagerTransitionStyle::Tab);
    EXPECT_FALSE(pager->isScrollEnabled());
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 0 }));

    // Tab style overrides the request for animation: the offset is 2 * 320 on return, with no
    // neighbours loaded.
    pager->showPageAtIndex(2, true);
    EXPECT_FALSE(pager->isAnimating());
    EXPECT_EQ(pager->contentOffset().x, 640);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "will 2", "did 2" }));
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 2 }));
}

TEST_F(PagerViewTest, AnAnimatedJumpLoadsThePagesItCrossesAndLands)
{
    recorder->pageCount = 5;
    auto pager = makePager();
    pager->showPageAtIndex(3, true);
    EXPECT_TRUE(pager->isAnimating());
    pager->waitForScrollingToEnd();
    EXPECT_EQ(pager->contentOffset().x, 960);
    EXPECT_EQ(recorder->events.front(), "will 3");
    EXPECT_EQ(recorder->events.back(), "did 3");
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 2, 3, 4 }));
}

TEST_F(PagerViewTest, AShorterReloadKeepsTheIndexAndOffsetOnTheLastPage)
{
    recorder->pageCount = 5;
    auto pager = makePager();
    pager->showPageAtIndex(4, false);
    ASSERT_EQ(pager->index(), 4);

    // Index 4 no longer exists, so the reload falls back to the last page, 2 - 1 = 1, at offset
    // 320. That change reports an arrival but no move.
    recorder->pageCount = 2;
    recorder->events.clear();
    pager->reloadData();
    EXPECT_EQ(pager->index(), 1);
    EXPECT_EQ(pager->contentOffset().x, 320) << "not past the end of the content";
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 0, 1 }));
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "did 1" }));

    // With no pages there is no last index to fall back to; 0 is used and the pages are dropped.
    recorder->pageCount = 0;
    pager->reloadData();
    EXPECT_EQ(pager->index(), 0);
    EXPECT_EQ(pager->contentOffset().x, 0);
    EXPECT_TRUE(pager->pages().empty());
}

TEST_F(PagerViewTest, PreloadingOffKeepsNeighboursThatWereAlreadyLoaded)
{
    auto pager = makePager();
    // Turned on after pages 0 and 1 are loaded: it stops new neighbours from being fetched but
    // does not evict one already there.
    pager->setIsOffPerLoad(true);
    pager->showPageAtIndex(1, false);
    EXPECT_EQ(loaded(*pager), (std::vector<int64_t> { 0, 1 })) << "page 2 is not preloaded, page 0 stays";
}

TEST_F(PagerViewTest, DequeuedPagesAreReusedOnlyOnceDetached)
{
    auto pager = OrvyPagerView::create();
    struct Special : UIView { };
    pager->registerClass([] { return std::make_shared<Special>(); }, "special");

    auto first = pager->dequeueReusablePageWithIdentifier("special");
    EXPECT_TRUE(std::dynamic_pointer_cast<Special>(first));
    EXPECT_EQ(pager->reuseIdentifierOf(*first), "special");
    // The pager has to remember what it handed out, since a page counts as free for as long as it
    // has no superview.
    EXPECT_EQ(pager->dequeueReusablePageWithIdentifier("special"), first) << "detached, so handed out again";

    pager->addSubview(first);
    auto second = pager->dequeueReusablePageWithIdentifier("special");
    EXPECT_NE(second, first);
    // An unregistered identifier still gives a view, though not a Special one, and it carries the
    // identifier it was asked for with.
    auto plain = pager->dequeueReusablePageWithIdentifier("unknown");
    EXPECT_FALSE(std::dynamic_pointer_cast<Special>(plain));
    EXPECT_EQ(pager->reuseIdentifierOf(*plain), "unknown");
}
