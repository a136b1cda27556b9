/*
 * Checks a paging controller and a toolbar through what they report back. In the first test one
 * object is both data source and delegate: a swipe asks it for the neighbouring page, then tells
 * it of the transition, while the pages count their own appearance calls. The second test reads
 * item frames off a toolbar before any window holds it, then shows the bar and taps an item by its
 * title. Both end by resetting the shared application.
 */
#include "platform/ui/page_view_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// Counts appearance calls, so a page shown twice can be told from one shown once. Its number must
// equal its index in ThreePages::pages, because the data source finds neighbours by it.
class Page : public UIViewController {
public:
    explicit Page(int number)
        : number(number)
    {
    }
    void viewDidAppear(bool) override { ++appeared; }
    void viewDidDisappear(bool) override { ++disappeared; }
    int number;
    int appeared { 0 };
    int disappeared { 0 };
};

// Three pages in a row; hears the delegate's calls.
class ThreePages : public UIPageViewControllerDataSource, public UIPageViewControllerDelegate {
public:
    ThreePages()
    {
        for (int i = 0; i < 3; ++i)
            pages.push_back(std::make_shared<Page>(i));
    }
    std::shared_ptr<UIViewController> pageViewControllerViewControllerBeforeViewController(UIPageViewController&,
        const std::shared_ptr<UIViewController>& current) override
    {
        // The cast is unchecked: the pager must hold nothing but Page objects while this is its
        // source.
        int number = std::static_pointer_cast<Page>(current)->number;
        // Null means there is no neighbour. The test comes before the cast to size_t, which would
        // turn -1 into a huge index.
        return number > 0 ? pages[static_cast<size_t>(number - 1)] : nullptr;
    }
    std::shared_ptr<UIViewController> pageViewControllerViewControllerAfterViewController(UIPageViewController&,
        const std::shared_ptr<UIViewController>& current) override
    {
        int number = std::static_pointer_cast<Page>(current)->number;
        // The 2 is the last index of the three pages the constructor makes, so the two must change
        // together.
        return number < 2 ? pages[static_cast<size_t>(number + 1)] : nullptr;
    }
    void pageViewControllerWillTransitionToViewControllers(UIPageViewController&, const std::vector<std::shared_ptr<UIViewController>>& pending) override
    {
        // Both delegate calls write to one list, so their order is checked as well as their
        // number.
        events.push_back("will " + std::to_string(std::static_pointer_cast<Page>(pending.front())->number));
    }
    void pageViewControllerDidFinishAnimating(UIPageViewController&, bool, const std::vector<std::shared_ptr<UIViewController>>& previous,
        bool completed) override
    {
        events.push_back("did from " + std::to_string(std::static_pointer_cast<Page>(previous.front())->number) + (completed ? " completed" : ""));
    }

    std::vector<std::shared_ptr<Page>> pages;
    std::vector<std::string> events;
};

}

TEST(PageViewController, SwipesAskTheDataSourceAndMoveAppearance)
{
    auto source = std::make_shared<ThreePages>();
    auto pager = std::make_shared<UIPageViewController>();
    pager->setDataSource(source);
    pager->setDelegate(source);
    bool done = false;
    // Unanimated, so the completion must have run before the call returns; the next line reads
    // what it set.
    pager->setViewControllers({ source->pages[0] }, UIPageViewControllerNavigationDirection::Forward, false, [&](bool finished) { done = finished; });
    EXPECT_TRUE(done);
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    EXPECT_EQ(source->pages[0]->appeared, 1);

    EXPECT_FALSE(pager->swipe(UIPageViewControllerNavigationDirection::Reverse)) << "nothing before the first page";
    EXPECT_TRUE(pager->swipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_TRUE(pager->swipe(UIPageViewControllerNavigationDirection::Forward));
    // Page 2 is on show by now, so the source answers null and the swipe is refused.
    EXPECT_FALSE(pager->swipe(UIPageViewControllerNavigationDirection::Forward));
    EXPECT_EQ(pager->viewControllers().front(), source->pages[2]);
    EXPECT_EQ(source->pages[0]->disappeared, 1);
    EXPECT_EQ(source->pages[1]->appeared, 1);
    EXPECT_EQ(source->pages[1]->disappeared, 1);
    EXPECT_EQ(source->pages[2]->view()->superview(), pager->view());
    EXPECT_EQ(source->pages[1]->parentViewController(), nullptr);
    // Two completed swipes leave two entries each; the two refused ones leave none.
    EXPECT_EQ(source->events, (std::vector<std::string> { "will 1", "did from 0 completed", "will 2", "did from 1 completed" }));

    // Emptied so that the next check speaks of setViewControllers alone.
    source->events.clear();
    pager->setViewControllers({ source->pages[0] }, UIPageViewControllerNavigationDirection::Reverse, true);
    EXPECT_TRUE(source->events.empty()) << "code that sets the page tells no delegate";
    EXPECT_EQ(source->pages[0]->appeared, 2);
    UIApplication::sharedApplication().reset();
}

TEST(Toolbar, FlexibleSpacesShareWhatFixedItemsLeave)
{
    auto bar = std::make_shared<UIToolbar>(CGRect(0, 0, 320, 44));
    int cancelled = 0;
    auto cancel = UIBarButtonItem::withTitle("取消", [&](UIControl&) { ++cancelled; });
    auto gap = UIBarButtonItem::fixedSpace(20);
    auto custom = UIBarButtonItem::withCustomView(UIView::make(CGRect(0, 0, 60, 30)));
    auto left = UIBarButtonItem::flexibleSpace();
    auto right = UIBarButtonItem::flexibleSpace();
    bar->setItems({ cancel, left, custom, right, gap });

    CGRect cancelFrame = bar->frameForItem(cancel);
    EXPECT_EQ(cancelFrame.minX(), 8);
    // The 7 centres the item in the bar's height: (44 - 30) / 2.
    EXPECT_EQ(bar->frameForItem(custom), CGRect(cancelFrame.maxX() + bar->frameForItem(left).width(), 7, 60, 30));
    EXPECT_EQ(bar->frameForItem(left).width(), bar->frameForItem(right).width());
    // The margin is 8 on either side, and 320 - 8 = 312.
    EXPECT_EQ(bar->frameForItem(gap).maxX(), 312) << "the fixed space ends at the margin";

    auto window = std::make_shared<UIWindow>();
    window->addSubview(bar);
    window->makeKeyAndVisible();
    EXPECT_TRUE(tapText("取消"));
    EXPECT_EQ(cancelled, 1);
    UIApplication::sharedApplication().reset();
}
