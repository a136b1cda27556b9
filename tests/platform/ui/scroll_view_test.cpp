/*
 * Tests a scroll view through simulated drags on a virtual clock: paging, bouncing, run loop
 * modes, animation, observation, hit testing, zooming, and the refresh header and footer. A drag
 * is either one call to drag(), after which the tests read the resting offset, or beginDrag(),
 * which leaves the finger down until release() and may need waitForScrollingToEnd() for the glide
 * or bounce. Offsets grow as the finger moves up, so a negative drag scrolls forward. The fixture
 * installs the clock before any view exists and resets the shared application and main run loop
 * afterwards.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/application.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override { clock = VirtualClock::install(); }
    // The application and the main run loop are shared by the whole process, so timers or windows
    // left by one test would otherwise reach the next.
    void TearDown() override
    {
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    // A 320 x 400 scroll view over content 320 x height, in a window.
    std::shared_ptr<UIScrollView> makeScrollView(double height)
    {
        // A second call replaces the window, which is how the tests that loop over cases start
        // each one with a fresh scroll view and window.
        window = std::make_shared<UIWindow>();
        auto scroll = UIView::make<UIScrollView>(CGRect(0, 0, 320, 400));
        scroll->setContentSize({ 320, height });
        window->addSubview(scroll);
        window->makeKeyAndVisible();
        return scroll;
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<UIWindow> window;
};

// Records what the delegate hears, in order.
class RecordingScrollDelegate : public UIScrollViewDelegate {
public:
    void scrollViewWillBeginDragging(UIScrollView&) override { events.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override
    {
        events.push_back(willDecelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(UIScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    void scrollViewDidScrollToTop(UIScrollView&) override { events.push_back("didScrollToTop"); }
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) override { return zoomed; }
    // std::to_string prints six decimals, so a scale of 3 is recorded as "didZoom 3.000000".
    void scrollViewDidZoom(UIScrollView& scroll) override { events.push_back("didZoom " + std::to_string(scroll.zoomScale())); }

    std::vector<std::string> events;
    std::shared_ptr<UIView> zoomed;
};

}

TEST_F(ScrollViewTest, PagedDragReportsEveryOffsetWithOldAndNewValuesInOrder)
{
    auto scroll = makeScrollView(1200);
    scroll->setPagingEnabled(true);
    auto delegate = std::make_shared<RecordingScrollDelegate>();
    scroll->setDelegate(delegate);
    // The int is never read; it only gives the observation an object whose lifetime it can follow.
    auto observer = std::make_shared<int>();
    std::vector<std::pair<double, double>> changes;
    auto observation = scroll->observeContentOffset(observer, [&](const CGPoint& oldValue, const CGPoint& newValue) {
        changes.emplace_back(oldValue.y, newValue.y);
    });

    // Less than half a page, but a flick: the release carries on to page 1.
    ASSERT_TRUE(scroll->drag(0, -120));

    EXPECT_EQ(scroll->contentOffset().y, 400);
    // More than six changes shows that the frames in between are reported too, not just a jump
    // from 0 to 400.
    ASSERT_GT(changes.size(), 6u);
    EXPECT_EQ(changes.front().first, 0);
    EXPECT_EQ(changes.back().second, 400);
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].first, changes[i - 1].second) << "each change starts where the last ended";
        EXPECT_GT(changes[i].second, changes[i].first) << "the offset only moves forward";
    }
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "willBeginDragging", "didEndDragging decelerate", "didEndDecelerating" }));
    // The translation is the finger's own travel and stays readable after the release: -120,
    // although the content went 400.
    EXPECT_EQ(scroll->panTranslation().y, -120);
}

TEST_F(ScrollViewTest, PagingRestsOnTheNearestPageWithinOneOfTheStart)
{
    struct Case {
        double startPage;
        double drag;
        double restingPage;
    };
    // Content of 1200 in a view of 400 makes pages 0, 1 and 2. A drag of -700 from page 0 would
    // cover 1.75 pages but rests on 1, and 300 back from page 1 leaves offset 100, nearest to page
    // 0.
    const Case cases[] = {
        { 0, -4, 0 }, // a tiny, slow move stays
        { 0, -700, 1 }, // never more than one page per drag
        { 1, 300, 0 },
        { 2, -400, 2 }, // the last page: the content ends there
        { 0, 200, 0 }, // pulled past the top, springs back
    };
    for (const auto& c : cases) {
        auto scroll = makeScrollView(1200);
        scroll->setPagingEnabled(true);
        scroll->setContentOffset({ 0, c.startPage * 400 });
        scroll->drag(0, c.drag);
        EXPECT_EQ(scroll->contentOffset().y, c.restingPage * 400) << "from page " << c.startPage << " by " << c.drag;
    }
}

TEST_F(ScrollViewTest, DraggingMovesWithinTheRangeAndBouncesBackFromEdges)
{
    auto scroll = makeScrollView(1000);
    scroll->setContentInset({ 10, 0, 20, 0 });
    EXPECT_EQ(scroll->minimumContentOffset().y, -10);
    // The end is the content height less the view, plus the bottom inset: 1000 - 400 + 20 = 620.
    // The top inset puts the start at -10.
    EXPECT_EQ(scroll->maximumContentOffset().y, 620);

    ASSERT_TRUE(scroll->beginDrag(0, 100));
    EXPECT_LT(scroll->contentOffset().y, -10) << "pulled past the top while the finger is down";
    // -110 is the edge at -10 less the finger's full 100 points, so staying above it shows the
    // content following by less than the finger moved.
    EXPECT_GT(scroll->contentOffset().y, -110) << "past the edge the content lags the finger";
    scroll->release();
    scroll->waitForScrollingToEnd();
    EXPECT_EQ(scroll->contentOffset().y, -10);

    scroll->setBounces(false);
    scroll->beginDrag(0, 100);
    EXPECT_EQ(scroll->contentOffset().y, -10) << "no bounce: the edge holds";
    scroll->release();

    scroll->setScrollEnabled(false);
    EXPECT_FALSE(scroll->drag(0, -100));
    EXPECT_EQ(scroll->contentOffset().y, -10);
}

TEST_F(ScrollViewTest, ShortContentDoesNotScrollUnlessAlwaysBouncing)
{
    // Content of 300 in a view of 400 leaves no range to scroll, so by default the drag does not
    // move it at all.
    auto scroll = makeScrollView(300);
    scroll->beginDrag(0, -50);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->release();

    scroll->setAlwaysBounceVertical(true);
    scroll->beginDrag(0, -50);
    EXPECT_GT(scroll->contentOffset().y, 0);
    scroll->release();
    scroll->waitForScrollingToEnd();
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, DefaultModeTimersWaitWhileAFingerDrags)
{
    auto scroll = makeScrollView(5000);
    int fired = 0;
    auto timer = Timer::singleShot(std::chrono::milliseconds(30), [&] { ++fired; });
    int animationFrames = 0;
    // Due every 16 ms, this one should fire about 15 times in the 250 ms drag below, while the 30
    // ms timer without the tracking mark has to wait.
    auto tracking = Timer::repeating(std::chrono::milliseconds(16), [&] { ++animationFrames; });
    tracking->setRunsInTrackingMode(true);

    ASSERT_TRUE(scroll->beginDrag(0, -300)); // 15 frames of a sixtieth of a second
    EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Tracking);
    EXPECT_EQ(fired, 0) << "due after two frames, but the loop is tracking";
    EXPECT_GT(animationFrames, 10) << "timers marked for tracking keep running";

    scroll->release();
    // Lifting the finger leaves tracking mode straight away, so the overdue timer can fire on the
    // next run, and it does so once.
    EXPECT_EQ(RunLoop::main().currentMode(), RunLoopMode::Default);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fired, 1);
    // A repeating timer has no end of its own, so it is stopped here.
    tracking->invalidate();
}

TEST_F(ScrollViewTest, AnimatedOffsetRunsOnTheClockAndEndsOnce)
{
    auto scroll = makeScrollView(2000);
    auto delegate = std::make_shared<RecordingScrollDelegate>();
    scroll->setDelegate(delegate);
    scroll->setContentOffset({ 0, 500 }, true);
    EXPECT_EQ(scroll->contentOffset().y, 0) << "nothing moves before time does";
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 500);
    // With this the clock stands at 400 ms, by which time the animation is over; the 100 ms above
    // was still partway through.
    clock->advance(std::chrono::milliseconds(300));
    EXPECT_EQ(scroll->contentOffset().y, 500);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "didEndScrollingAnimation" });

    delegate->events.clear();
    EXPECT_TRUE(scroll->scrollToTop());
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // scrollToTop has finished by the time it returns, with no clock advance here, and reports the
    // end of its animation before the arrival at the top.
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didEndScrollingAnimation", "didScrollToTop" }));
    scroll->setScrollsToTop(false);
    EXPECT_FALSE(scroll->scrollToTop());
}

TEST_F(ScrollViewTest, ObservationEndsWithEitherSideAndCanBeSuspended)
{
    auto scroll = makeScrollView(2000);
    int heard = 0;
    auto observer = std::make_shared<int>();
    auto observation = scroll->observeContentOffset(observer, [&](const CGPoint&, const CGPoint&) { ++heard; });
    scroll->setContentOffset({ 0, 10 });
    EXPECT_EQ(heard, 1);

    observation->suspend();
    scroll->setContentOffset({ 0, 20 });
    observation->resume();
    // Resuming does not replay the move to 20 made while suspended, and setting 20 again changes
    // nothing, so the count stays at 1.
    scroll->setContentOffset({ 0, 20 });
    EXPECT_EQ(heard, 1) << "suspended, then no change";

    // This drops the last owner. Were the observation to hold the observer strongly, it would go
    // on hearing changes.
    observer.reset();
    scroll->setContentOffset({ 0, 30 });
    EXPECT_EQ(heard, 1) << "the observer is gone";

    auto second = std::make_shared<int>();
    auto survivor = scroll->observeContentSize(second, [&](const CGSize&, const CGSize&) { ++heard; });
    // The window owns the scroll view as a subview and the test holds a second pointer, so both
    // must go before the view is destroyed.
    window.reset();
    scroll.reset();
    EXPECT_FALSE(survivor->isActive()) << "the scroll view is gone";
}

TEST_F(ScrollViewTest, BoundsOriginMovesHitTestingAndWindowFrames)
{
    auto scroll = makeScrollView(2000);
    scroll->setOrigin({ 0, 50 });
    auto row = UIView::make(CGRect(0, 600, 320, 40));
    int taps = 0;
    row->onTap = [&] { ++taps; };
    scroll->addSubview(row);
    scroll->setContentOffset({ 0, 580 });

    // The row sits at 600 in the content and the offset is 580, so it shows 20 below the top of
    // the scroll view, which itself starts at 50: 20 + 50 = 70. It ends at 110, so the hit at 80
    // finds it and the one at 130 does not.
    EXPECT_EQ(row->frameInWindow(), CGRect(0, 70, 320, 40));
    EXPECT_EQ(window->hitTest({ 10, 80 }), row);
    EXPECT_TRUE(window->tapAt({ 10, 80 }));
    EXPECT_EQ(taps, 1);
    EXPECT_NE(window->hitTest({ 10, 130 }), row);
}

TEST_F(ScrollViewTest, DragDismissesTheKeyboardWhenAsked)
{
    auto scroll = makeScrollView(2000);
    auto field = UIView::make<UITextField>(CGRect(0, 0, 200, 30));
    scroll->addSubview(field);
    window->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    // Under the default dismiss mode a drag leaves the field as first responder; the same drag
    // takes it away once the mode is OnDrag.
    scroll->drag(0, -20);
    EXPECT_TRUE(field->isFirstResponder());
    scroll->setKeyboardDismissMode(UIScrollViewKeyboardDismissMode::OnDrag);
    scroll->drag(0, -20);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ScrollViewTest, ZoomIsClampedAndScalesTheZoomedView)
{
    auto scroll = makeScrollView(400);
    auto delegate = std::make_shared<RecordingScrollDelegate>();
    delegate->zoomed = UIView::make(CGRect(0, 0, 320, 400));
    scroll->addSubview(delegate->zoomed);
    scroll->setDelegate(delegate);
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);

    // The request for 5 is cut to the maximum of 3, and both the zoomed view and the content size
    // become 3 times 320 x 400. The delegate hears the clamped scale, not the one asked for.
    scroll->setZoomScale(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(delegate->zoomed->frame().size, (CGSize { 960, 1200 }));
    EXPECT_EQ(scroll->contentSize(), (CGSize { 960, 1200 }));

    // The rectangle is in unzoomed coordinates. Filling a 320 x 400 view with 160 x 200 points
    // needs scale 2, and its corner at (160, 200) then lies at offset (320, 400).
    scroll->zoomToRect({ 160, 200, 160, 200 }, false);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint { 320, 400 }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "didZoom 3.000000", "didZoom 2.000000" }));
}

TEST_F(ScrollViewTest, RefreshHeaderBeginsOnlyWhenPulledPastItsHeight)
{
    auto scroll = makeScrollView(2000);
    int refreshes = 0;
    scroll->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([&] { ++refreshes; }));
    auto header = scroll->refreshHeader();

    scroll->drag(0, 80); // 40 points of pull: not enough
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->beginDrag(0, 160);
    // Pulling far enough only arms the header; the block runs on release, not while the finger is
    // down.
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    scroll->release();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(header->isRefreshing());
    scroll->waitForScrollingToEnd();
    EXPECT_EQ(scroll->contentOffset().y, -RefreshHeader::kHeight) << "the header stays in view while refreshing";

    scroll->drag(0, 200);
    EXPECT_EQ(refreshes, 1) << "no second refresh while one runs";

    // The block just counts, so the refresh lasts until this call, which also takes away the top
    // inset that kept the header in view.
    header->endRefreshing();
    scroll->waitForScrollingToEnd();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

// A list with no end state: each page the footer asks answers with nothing
// new (or nothing that moves the footer), soon enough that the content is
// still bouncing at the end. Each pull asks once, however many frames the
// footer stays in view idle.
TEST_F(ScrollViewTest, AFooterLeftInViewLoadsOncePerPull)
{
    struct Case {
        const char* name;
        double contentHeight;
        int answerAfterMs; // 0: posted to the main queue at once
        double grownBy;    // content the answer adds below the rows
    };
    const Case cases[] = {
        { "an empty page answered within a frame", 1000, 5, 0 },
        { "an empty page answered at once", 1000, 0, 0 },
        { "an empty page answered mid-bounce", 1000, 120, 0 },
        { "a page of rows too short to move the footer out of view", 1000, 5, 10 },
        { "a list shorter than the view", 200, 5, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroll = makeScrollView(c.contentHeight);
        int loads = 0;
        std::vector<std::shared_ptr<Timer>> answers;
        // The answer may run from a timer or the main queue after this case has dropped its scroll
        // view. A weak pointer neither keeps the view alive nor dangles, and the lambda returns
        // early when the view is gone.
        std::weak_ptr<UIScrollView> weak = scroll;
        auto answer = [weak, &c] {
            auto held = weak.lock();
            if (!held)
                return;
            // The content grows before the refresh ends, so the footer already has its new place
            // when it turns idle.
            held->setContentSize({ 320, held->contentSize().height + c.grownBy });
            held->refreshFooter()->endRefreshing();
        };
        scroll->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] {
            ++loads;
            if (c.answerAfterMs == 0)
                RunLoop::main().post(answer);
            else
                answers.push_back(Timer::singleShot(std::chrono::milliseconds(c.answerAfterMs), answer));
        }));
        auto footer = scroll->refreshFooter();
        for (int pull = 1; pull <= 3; ++pull) {
            // As a finger drags to the end and past it by the footer's height.
            const double toEnd = scroll->maximumContentOffset().y - scroll->contentOffset().y;
            ASSERT_TRUE(scroll->drag(0, -(toEnd + RefreshFooter::kHeight)));
            // Long enough for the slowest answer, 120 ms, to arrive and the footer to become idle
            // before the next pull.
            clock->advance(std::chrono::milliseconds(500));
            EXPECT_EQ(loads, pull) << "pull " << pull;
            EXPECT_EQ(footer->state(), RefreshState::Idle) << "ready for the next pull";
        }
        clock->advance(std::chrono::seconds(2));
        EXPECT_EQ(loads, 3) << "the footer resting in view asks nothing by itself";
        // A tap is not bound by the limit of one load per pull.
        EXPECT_TRUE(footer->tap());
        clock->advance(std::chrono::milliseconds(500));
        EXPECT_EQ(loads, 4) << "a tap on it asks again";
    }
}

// A page that moves the footer below new rows lets the same pull bring it
// into view again and ask for the next page, as a long flick through a list
// pages on; the footer resting in view after that asks nothing more.
TEST_F(ScrollViewTest, AFooterMovedBelowNewRowsLoadsAgainInTheSamePull)
{
    auto scroll = makeScrollView(1000);
    int loads = 0;
    scroll->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] { ++loads; }));
    auto footer = scroll->refreshFooter();
    ASSERT_TRUE(scroll->beginDrag(0, -700));
    // Unlike the header, the footer loads as soon as the drag shows it, without waiting for the
    // release.
    EXPECT_EQ(loads, 1) << "the drag brought the footer into view";
    // The page arrives while the finger is still down: the footer moves
    // below new rows, and the drag goes on to the new end.
    scroll->setContentSize({ 320, 1400 });
    footer->endRefreshing();
    // There was no release in between, so this continues the same pull. The view now reaches the
    // end of the rows at 1400 - 400 = 1000, and 500 more points from the earlier position go past
    // that.
    ASSERT_TRUE(scroll->beginDrag(0, -500));
    EXPECT_EQ(loads, 2);
    footer->endRefreshing();
    scroll->release();
    scroll->waitForScrollingToEnd();
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(loads, 2) << "an empty page left the footer in view";
}

TEST_F(ScrollViewTest, LoadMoreFooterCycleEndsInNoMoreData)
{
    auto scroll = makeScrollView(1000);
    // A faster slowdown shortens the glide after each drag. The 300-point drag below has to stop
    // short of 600, where the footer starts to show.
    scroll->setDecelerationRate(UIScrollViewDecelerationRateFast);
    int loads = 0;
    scroll->setRefreshFooter(RefreshFooter::footerWithRefreshingBlock([&] { ++loads; }));
    auto footer = scroll->refreshFooter();
    EXPECT_EQ(footer->frame().minY(), 1000);
    // The bottom inset gives the footer room to be scrolled fully into view below the last row.
    EXPECT_EQ(scroll->contentInset().bottom, RefreshFooter::kHeight);

    // 644 is 44 points past 600, so the footer is in view, but no finger brought it there.
    scroll->setContentOffset({ 0, 644 });
    EXPECT_EQ(loads, 0) << "code that scrolls does not load";

    scroll->setContentOffset({ 0, 0 });
    scroll->drag(0, -300);
    EXPECT_EQ(loads, 0) << "not at the end yet";
    scroll->drag(0, -400);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(footer->isRefreshing());

    // The page arrives: more content, the footer moves below it.
    scroll->setContentSize({ 320, 1500 });
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().minY(), 1500);
    scroll->drag(0, -1000);
    EXPECT_EQ(loads, 2);

    // An empty page: no more loading, whatever the finger does.
    footer->endRefreshingWithNoMoreData();
    // The first drag moves away from the end and the second returns to it, a new pull that would
    // load if the footer were idle.
    scroll->drag(0, 300);
    scroll->drag(0, -600);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(footer->displayedText(), "没有更多数据了");
    EXPECT_FALSE(footer->tap());

    // The no-more-data state lasts until it is reset, and the footer then accepts taps again.
    footer->resetNoMoreData();
    EXPECT_TRUE(footer->tap()) << "a tap on the idle footer loads too";
    EXPECT_EQ(loads, 3);

    // Removing the footer also takes back the bottom inset that it had added.
    scroll->setRefreshFooter(nullptr);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
}
