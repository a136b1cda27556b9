/*
 * Shows two kinds of paged screen in a window and checks that titles, segments, pages and the
 * remembered selection stay in step. In the tabbed kind the screen fills its own list of pages,
 * and a tap, a swipe or a direct selection moves through it. The pager kind asks its screen for a
 * page count and for one controller per index, and here also runs under a collapsing header inside
 * tab and navigation controllers. The fixture supplies the clock and the window for both, while
 * the stored selection lives in the standard user defaults, outside any one screen.
 */
#include "app/common/pagers/orvy_segmented_pager_controller.h"
#include "app/common/pagers/yomp_segmented_pager.h"

#include "kit/segment_selection_store.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Has no title set as a controller; its segment text comes from the delegate method.
class TitledPage : public UIViewController, public YompSegmentedPageViewControllerDelegate {
public:
    std::optional<std::string> viewControllerTitle() override { return "粉丝"; }
};

// Three pages: one titled, one with its own segment title, one untitled.
class TabbedScreen : public YompSegmentedPager {
public:
    explicit TabbedScreen(bool noSliding)
        : m_noSliding(noSliding)
    {
    }
    std::vector<std::shared_ptr<UIViewController>> made;

protected:
    void viewDidLoad() override
    {
        // Sliding is set before the base loads, and the pages are added after it. The base must
        // therefore read pages() later than its own viewDidLoad() for the three titles to appear.
        setDisableSlide(m_noSliding);
        YompSegmentedPager::viewDidLoad();
        auto first = std::make_shared<UIViewController>();
        first->setTitle("关注");
        made = { first, std::make_shared<TitledPage>(), std::make_shared<UIViewController>() };
        pages() = made;
    }

private:
    bool m_noSliding;
};

class PagedScreen : public OrvySegmentedPagerController {
public:
    // The child screens exist before the pager asks for them and the same ones are handed out on
    // each call, so a test can compare them with what is shown.
    std::vector<std::shared_ptr<UIViewController>> children { std::make_shared<UIViewController>(),
        std::make_shared<UIViewController>() };
    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override { return int64_t(children.size()); }
    std::shared_ptr<UIViewController> segmentedPagerViewControllerForPageAtIndex(OrvySegmentedPager&, int64_t index) override
    {
        return children.at(size_t(index));
    }
};

struct PagersFixture : ::testing::Test {
    // Members are set up in the order they are declared, so the virtual clock is in force before
    // the window is made.
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));

    std::shared_ptr<TabbedScreen> show(bool noSliding)
    {
        // The text for an untitled page has to be there before the screen loads and looks it up;
        // the third page then reads 无标题.
        setLocalizedStrings({ { "NoTitle", "无标题" } });
        auto screen = std::make_shared<TabbedScreen>(noSliding);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        return screen;
    }
    // Gives the page now in the page controller, or null when it holds none. Comparing the result
    // with made tells which page is on view.
    static std::shared_ptr<UIViewController> shown(const YompSegmentedPager& screen)
    {
        const auto& pages = screen.pageViewController()->viewControllers();
        return pages.empty() ? nullptr : pages.back();
    }
};

}

TEST_F(PagersFixture, TabbedPagesShowTheirTitlesAndTheSelectedPage)
{
    auto screen = show(false);
    auto control = screen->pageControl();
    ASSERT_EQ(control->numberOfSegments(), 3);
    EXPECT_EQ(screen->titleLabels(), (std::vector<std::string> { "关注", "粉丝", "无标题" }));
    EXPECT_EQ(shown(*screen), screen->made[0]);
    EXPECT_EQ(screen->pageViewController()->view()->superview(), screen->contentContainer());

    // 3 is one past the last page and -1 lies before the first; both must leave page 0 and its
    // segment as they were.
    for (int64_t ignored : { int64_t(3), int64_t(-1) }) {
        screen->setSelectedPageIndex(ignored, false);
        EXPECT_EQ(shown(*screen), screen->made[0]) << ignored;
        EXPECT_EQ(control->selectedSegmentIndex(), 0) << ignored;
    }
    screen->setSelectedPageIndex(1, false);
    EXPECT_EQ(shown(*screen), screen->made[1]);
    EXPECT_EQ(screen->selectedController(), screen->made[1]);
}

TEST_F(PagersFixture, SwipesTurnPagesAndMoveTheSelectionUnlessSlidingIsOff)
{
    auto screen = show(false);
    const auto& pages = screen->pageViewController();
    EXPECT_FALSE(pages->swipe(UIPageViewControllerNavigationDirection::Reverse)) << "nothing before the first page";
    EXPECT_TRUE(pages->swipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_EQ(screen->pageControl()->selectedSegmentIndex(), 1);
    EXPECT_TRUE(pages->swipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_FALSE(pages->swipe(UIPageViewControllerNavigationDirection::Forward)) << "nothing after the last page";
    EXPECT_EQ(shown(*screen), screen->made[2]);
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 2);

    // The first screen left a 2 in the user defaults, yet the new one opens on page 0. With
    // sliding off a swipe is refused, while a tap on a segment still turns the page.
    auto fixed = show(true);
    EXPECT_FALSE(fixed->pageViewController()->swipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_EQ(shown(*fixed), fixed->made[0]);
    EXPECT_TRUE(fixed->pageControl()->tapSegment(2));
    EXPECT_EQ(shown(*fixed), fixed->made[2]);
}

TEST_F(PagersFixture, ATappedSegmentSlidesTowardsItsPage)
{
    auto screen = show(false);
    const auto& control = screen->pageControl();
    EXPECT_TRUE(control->tapSegment(2));
    EXPECT_EQ(shown(*screen), screen->made[2]);
    EXPECT_EQ(screen->pageViewController()->lastNavigationDirection(), UIPageViewControllerNavigationDirection::Forward);
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 2);
    EXPECT_TRUE(control->tapSegment(0));
    EXPECT_EQ(shown(*screen), screen->made[0]);
    EXPECT_EQ(UserDefaults::standard().integerForKey(SegmentSelectionStore::kSegmentControlKey), 0);
    EXPECT_EQ(screen->pageViewController()->lastNavigationDirection(), UIPageViewControllerNavigationDirection::Reverse);

    // Earlier page turns may have recorded animations, and without clearing them the check for a
    // fade below could pass on those.
    UIViewAnimation::clearRecordedAnimations();
    screen->setPageControlHidden(true, true);
    EXPECT_TRUE(control->isHidden()) << "hidden at once, without waiting for the fade";
    EXPECT_EQ(control->alpha(), 0);
    EXPECT_FALSE(UIViewAnimation::recordedAnimations().empty());
    // Without animation the segments must return at full strength: alpha went to 0 in the fade,
    // and showing them again has to undo that as well.
    screen->setPageControlHidden(false, false);
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(control->alpha(), 1);
}

TEST_F(PagersFixture, APagerScreenShowsItsChildScreensAsPages)
{
    auto screen = std::make_shared<PagedScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    EXPECT_EQ(screen->view(), screen->segmentedPager());
    EXPECT_EQ(screen->segmentedPager()->count(), 2);
    EXPECT_EQ(screen->segmentedPager()->selectedPage(), screen->children[0]->view());
    EXPECT_EQ(screen->children[1]->parentViewController(), screen);
    // A page without a title of its own gets the word Page and its index counted from 0, so the
    // second one reads Page 1.
    EXPECT_EQ(screen->segmentedPager()->segmentedControl()->titleForSegmentAtIndex(1), "Page 1");
}

namespace {

// A page screen that is one long list, as the show tab's pages are.
class ListPage : public UIViewController {
public:
    // The list is the page's whole view and its 2000 points are taller than any page here, so it
    // has something to scroll; its bottom inset is what the test reads.
    std::shared_ptr<UIScrollView> list = UIView::make<UIScrollView>();

protected:
    void loadView() override
    {
        list->setContentSize({ 320, 2000 });
        setView(list);
    }
};

// The show tab's set-up (minimum 0, pages stopping above the tab bar) or
// the book detail's (minimum -44, pushed without the tab bar), under a
// 120-point header.
class HeaderPagedScreen : public OrvySegmentedPagerController {
public:
    HeaderPagedScreen(double minimum, bool haveTabBar)
        : m_minimum(minimum)
        , m_haveTabBar(haveTabBar)
    {
    }
    std::vector<std::shared_ptr<ListPage>> pages { std::make_shared<ListPage>(), std::make_shared<ListPage>(),
        std::make_shared<ListPage>() };
    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override { return int64_t(pages.size()); }
    std::shared_ptr<UIViewController> segmentedPagerViewControllerForPageAtIndex(OrvySegmentedPager&, int64_t index) override
    {
        return pages.at(size_t(index));
    }

protected:
    void viewDidLoad() override
    {
        OrvySegmentedPagerController::viewDidLoad();
        segmentedPager()->pager()->setOffPerLoad(true);
        segmentedPager()->pager()->setHaveTabBar(m_haveTabBar);
        segmentedPager()->setMinimumHeaderHeight(m_minimum);
        segmentedPager()->setParallaxHeaderView(UIView::make<UIView>(), FenkParallaxHeader::TopFill, 120);
    }

private:
    double m_minimum;
    bool m_haveTabBar;
};

}

// The pages are no screens: laid out in what is seen below the navigation
// bar, once the header has collapsed a list ends above the tab bar (or at
// the window's bottom) with no room added for the bars, whichever page,
// whenever it was loaded, wherever the header stood.
TEST_F(PagersFixture, ListsOfPagesUnderACollapsingHeaderEndAboveTheBars)
{
    struct Case {
        const char* name;
        double minimum;
        bool pushed;
        // The window leaves 504 points below the 64 of status and navigation bar. From these go
        // the 44 of segments, the minimum header height and, unless pushed, the 49 of the tab bar:
        // 504 - 44 - 0 - 49 = 411, and 504 - 44 + 44 = 504.
        double pageHeight;
    };
    const Case cases[] = {
        // 504 - 44 (segments) - 49 (tab bar) high, from 44 to 455 once
        // collapsed, the tab bar's top.
        { "the show tab, the first tab's root", 0, false, 411 },
        // 504 high, from 0 to 504 once collapsed 44 past the segments.
        { "the book detail, pushed without the tab bar", -44, true, 504 },
    };
    for (const auto& c : cases) {
        auto tabs = std::make_shared<UITabBarController>();
        auto screen = std::make_shared<HeaderPagedScreen>(c.minimum, !c.pushed);
        auto root = c.pushed ? std::make_shared<UIViewController>() : std::shared_ptr<UIViewController>(screen);
        auto stack = UINavigationController::make(root);
        tabs->setViewControllers({ stack, std::make_shared<UIViewController>() });
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        if (c.pushed) {
            // The flag has to be set before the push, as the navigation controller reads it when
            // the screen goes on the stack.
            screen->setHidesBottomBarWhenPushed(true);
            stack->pushViewController(screen, false);
        }
        window->layoutIfNeeded();
        auto& pager = *screen->segmentedPager();
        ASSERT_EQ(pager.pager()->pageFrameHeight(), c.pageHeight) << c.name;
        EXPECT_EQ(screen->pages[0]->list->contentInset().bottom, 0) << c.name;

        ASSERT_TRUE(pager.segmentedControl()->tapSegment(2)) << c.name;
        pager.pager()->scrollView()->waitForScrollingToEnd();
        window->layoutIfNeeded();
        EXPECT_EQ(screen->pages[2]->list->contentInset().bottom, 0) << c.name << ": a page loaded later";

        // The header collapsed, then the screen comes on again.
        pager.scrollView()->setContentOffset({ 0, -c.minimum });
        // The offset above is 0 in the first case and 44 in the second. The pushed screen is
        // covered by another and uncovered; the tab's root is left for the second tab and shown
        // again.
        if (c.pushed) {
            stack->pushViewController(std::make_shared<UIViewController>(), false);
            stack->popViewControllerAnimated(false);
        } else {
            tabs->tapTab(1);
            tabs->tapTab(0);
        }
        window->layoutIfNeeded();
        for (size_t i : { size_t(0), size_t(2) })
            EXPECT_EQ(screen->pages[i]->list->contentInset().bottom, 0) << c.name << ": page " << i << " again";
    }
}
