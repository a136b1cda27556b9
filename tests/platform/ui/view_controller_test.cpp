#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/memory_warning.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// Records its lifecycle calls into a shared journal.
class JournalController : public UIViewController {
public:
    JournalController(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
    }

protected:
    void viewDidLoad() override { m_journal.push_back(m_name + ".load"); }
    void viewWillAppear(bool) override { m_journal.push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_journal.push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_journal.push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_journal.push_back(m_name + ".didDisappear"); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

struct ScreenFixture : ::testing::Test {
    std::vector<std::string> journal;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();

    std::shared_ptr<JournalController> screen(const std::string& name)
    {
        return std::make_shared<JournalController>(name, journal);
    }
    void show(std::shared_ptr<UIViewController> root)
    {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
    }
};

using Journal = std::vector<std::string>;

}

TEST_F(ScreenFixture, PushAndPopFollowThePlatformOrder)
{
    auto home = screen("home");
    auto detail = screen("detail");
    auto nav = UINavigationController::make(home);
    show(nav);
    EXPECT_EQ(journal, (Journal { "home.load", "home.willAppear", "home.didAppear" }));

    journal.clear();
    nav->pushViewController(detail, true);
    EXPECT_EQ(journal, (Journal { "detail.load", "home.willDisappear", "detail.willAppear", "home.didDisappear", "detail.didAppear" }));
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_EQ(UIApplication::sharedApplication().topViewController(), detail);
    EXPECT_TRUE(detail->view()->isDescendantOfView(*window));
    EXPECT_FALSE(home->view()->superview());

    journal.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(true), detail);
    EXPECT_EQ(journal, (Journal { "detail.willDisappear", "home.willAppear", "detail.didDisappear", "home.didAppear" }));
    EXPECT_EQ(detail->navigationController(), nullptr);

    journal.clear();
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
    EXPECT_TRUE(journal.empty());
}

// The back button of the top screen takes its title from the back item of
// the screen under it, not from the top screen's own.
TEST_F(ScreenFixture, TheBackButtonIsTitledByTheScreenBelow)
{
    struct Case {
        const char* what;
        std::optional<std::string> offered; // the back item of the screen below
        std::optional<std::string> topsOwn; // the top screen's own back item
        bool hidesBackButton;
        bool topHasLeftItem;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        { "nothing offered: the bar's own", std::nullopt, std::nullopt, false, false, "返回" },
        { "the item below names it", "大一班", std::nullopt, false, false, "大一班" },
        { "an empty item leaves the chevron alone", "", std::nullopt, false, false, "" },
        { "the top's own back item is for what it pushes", std::nullopt, "别的", false, false, "返回" },
        { "hidden", "大一班", std::nullopt, true, false, std::nullopt },
        { "a left item takes its place", "大一班", std::nullopt, false, true, std::nullopt },
    };
    for (const auto& c : cases) {
        auto below = screen("below");
        auto top = screen("top");
        if (c.offered)
            below->navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle(*c.offered, UIBarButtonItemStyle::Bordered);
        if (c.topsOwn)
            top->navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle(*c.topsOwn, UIBarButtonItemStyle::Bordered);
        top->navigationItem().hidesBackButton = c.hidesBackButton;
        if (c.topHasLeftItem)
            top->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("关闭", [](UIControl&) {}));
        auto nav = UINavigationController::make(below);
        show(nav);
        EXPECT_EQ(nav->backButtonTitle(), std::nullopt) << c.what << ": the root has none";
        nav->pushViewController(top, false);
        EXPECT_EQ(nav->backButtonTitle(), c.shown) << c.what;
        // The screen's text says an offered title, and only that.
        const bool said = dumpControllerChain().find(" back=\"" + c.shown.value_or("") + "\"") != std::string::npos;
        EXPECT_EQ(said, c.shown && c.offered) << c.what;
        nav->popViewControllerAnimated(false);
        EXPECT_EQ(nav->backButtonTitle(), std::nullopt) << c.what;
    }
}

TEST_F(ScreenFixture, StackOffScreenChangesWithoutLifecycle)
{
    auto nav = UINavigationController::make(screen("a"));
    nav->pushViewController(screen("b"), false);
    nav->pushViewController(screen("c"), false);
    EXPECT_TRUE(journal.empty()) << "nothing loads before the stack is shown";

    auto popped = nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    show(nav);
    EXPECT_EQ(journal, (Journal { "a.load", "a.willAppear", "a.didAppear" }));
}

TEST_F(ScreenFixture, TabsMoveAppearanceAndAskTheirDelegate)
{
    struct Refuser : UITabBarControllerDelegate {
        bool shouldSelectViewController(UITabBarController& tabs, const std::shared_ptr<UIViewController>& c) override
        {
            return c != tabs.viewControllers().back();
        }
    };
    auto refuser = std::make_shared<Refuser>();
    auto tabs = std::make_shared<UITabBarController>();
    auto first = screen("first");
    auto second = UINavigationController::make(screen("second"));
    auto third = screen("third");
    tabs->setViewControllers({ first, second, third });
    tabs->setDelegate(refuser);
    second->tabBarItem().badgeValue = "3";
    show(tabs);

    journal.clear();
    EXPECT_TRUE(tabs->tapTab(1));
    EXPECT_EQ(journal, (Journal { "second.load", "first.willDisappear", "second.willAppear", "first.didDisappear", "second.didAppear" }));
    EXPECT_FALSE(tabs->tapTab(2));
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    auto hiding = screen("pushed");
    hiding->setHidesBottomBarWhenPushed(true);
    second->pushViewController(hiding, false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(hiding->tabBarController(), tabs);
    EXPECT_EQ(tabs->describe(), "UITabBarController tabs: [] *[ (3)] [] bar-hidden");
}

TEST_F(ScreenFixture, ModalPresentationCoversAndDismissalUncovers)
{
    auto home = screen("home");
    auto nav = UINavigationController::make(home);
    show(nav);
    auto modal = screen("modal");
    auto modalNav = UINavigationController::make(modal);

    journal.clear();
    int completions = 0;
    home->presentViewController(modalNav, false, [&] { ++completions; });
    EXPECT_EQ(journal, (Journal { "modal.load", "home.willDisappear", "modal.willAppear", "home.didDisappear", "modal.didAppear" }));
    EXPECT_EQ(nav->presentedViewController(), modalNav) << "the outermost container presents";
    EXPECT_EQ(UIApplication::sharedApplication().topViewController(), modal);
    EXPECT_EQ(completions, 1);

    home->presentViewController(screen("second"), false, [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "a second presentation from the same container is refused";

    journal.clear();
    modal->dismissViewControllerAnimated(true, [&] { ++completions; });
    EXPECT_EQ(journal, (Journal { "modal.willDisappear", "home.willAppear", "modal.didDisappear", "home.didAppear" }));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(modalNav->view()->superview());
    EXPECT_EQ(completions, 2);
}

TEST(Storyboard, UnregisteredScenesArePlaceholdersThatRecordValues)
{
    auto& registry = StoryboardRegistry::shared();
    registry.registerScene("ClassGroup", "Chat", [] { return std::make_shared<UINavigationController>(); });

    auto chat = UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
    EXPECT_EQ(chat->className(), "UINavigationController");
    EXPECT_EQ(chat->storyboardIdentifier(), "Chat");

    auto food = registry.instantiate("ClassGroup", "SchoolFood");
    ASSERT_TRUE(std::dynamic_pointer_cast<PlaceholderViewController>(food));
    food->setValue("receiverType", "1");
    food->setValue("receiverId", 57);
    EXPECT_EQ(food->valueForKey("receiverType"), nlohmann::json("1"));
    EXPECT_EQ(food->valueForKey("receiverId"), nlohmann::json(57));
    EXPECT_FALSE(food->valueForKey("other"));
    EXPECT_EQ(food->describe(), "PlaceholderViewController scene=ClassGroup/SchoolFood receiverId=57 receiverType=\"1\"");
}

namespace {

// Hands the destination a value before it is shown, as sign-in screens do.
class SegueSource : public UIViewController {
public:
    std::vector<std::string> prepared;

protected:
    void prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>&) override
    {
        prepared.push_back(segue.identifier());
        segue.destinationViewController()->setValue("phone", "13800000000");
    }
};

}

TEST_F(ScreenFixture, SeguesPrepareTheirDestinationThenPushOrPresent)
{
    auto& registry = StoryboardRegistry::shared();
    registry.registerScene("SegueTest", "start", [] { return std::make_shared<SegueSource>(); });
    registry.registerSegue("SegueTest", "Next", { "next", UIStoryboardSegueKind::Show, {} });
    registry.registerSegue("SegueTest", "Modal", { "form", UIStoryboardSegueKind::Present, "OtherBoard" });

    auto source = std::static_pointer_cast<SegueSource>(registry.instantiate("SegueTest", "start"));
    // A push needs a stack: alone, the segue is refused and nothing is prepared.
    EXPECT_FALSE(source->performSegueWithIdentifier("Next"));
    EXPECT_TRUE(source->prepared.empty());

    auto navigation = UINavigationController::make(source);
    show(navigation);
    EXPECT_FALSE(source->performSegueWithIdentifier("NoSuchSegue"));
    ASSERT_TRUE(source->performSegueWithIdentifier("Next"));
    auto next = navigation->topViewController();
    EXPECT_EQ(next->storyboardName(), "SegueTest");
    EXPECT_EQ(next->storyboardIdentifier(), "next");
    EXPECT_EQ(next->valueForKey("phone"), nlohmann::json("13800000000"));

    ASSERT_TRUE(source->performSegueWithIdentifier("Modal"));
    auto presented = navigation->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->storyboardName(), "OtherBoard");
    EXPECT_EQ(presented->storyboardIdentifier(), "form");
    EXPECT_EQ(source->prepared, (Journal { "Next", "Modal" }));
    EXPECT_EQ(source->performedSegues(), (Journal { "Next", "Modal" }));
}

namespace {

// Notes each memory warning it receives; a releaser also lets go of the
// controller it keeps, as a container drops a child it can make again.
class WarnedController : public UIViewController {
public:
    WarnedController(std::string name, std::shared_ptr<Journal> journal)
        : m_name(std::move(name))
        , m_journal(std::move(journal))
    {
    }
    std::shared_ptr<UIViewController> kept;

    void didReceiveMemoryWarning() override
    {
        m_journal->push_back(m_name + (isViewLoaded() ? " (loaded)" : " (not loaded)"));
        kept.reset();
    }

private:
    std::string m_name;
    std::shared_ptr<Journal> m_journal;
};

}

TEST_F(ScreenFixture, MemoryWarningsReachEveryLiveControllerLoadedOrNotAndNoDestroyedOne)
{
    auto warned = std::make_shared<Journal>();
    auto make = [&](const std::string& name) { return std::make_shared<WarnedController>(name, warned); };
    auto home = make("home");
    auto detail = make("detail");
    auto navigation = UINavigationController::make(home);
    show(navigation);
    navigation->pushViewController(detail, false);
    // Made but never shown: warned without its view being made for it.
    auto notYetLoaded = make("not yet shown");
    // Shown once, then let go.
    {
        auto closed = make("closed");
        navigation->pushViewController(closed, false);
        navigation->popViewControllerAnimated(false);
    }
    // Dropped by another controller while the warning goes round: still
    // warned (it was alive when the warning came), then let go after.
    auto releaser = make("releaser");
    releaser->kept = make("dropped meanwhile");
    std::weak_ptr<UIViewController> dropped = releaser->kept;

    postMemoryWarning();

    EXPECT_EQ(*warned, (Journal { "home (loaded)", "detail (loaded)", "not yet shown (not loaded)",
                           "releaser (not loaded)", "dropped meanwhile (not loaded)" }));
    EXPECT_FALSE(notYetLoaded->isViewLoaded());
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_TRUE(detail->isViewVisible());

    // The screens live on and are warned again next time; the dropped one is not.
    warned->clear();
    postMemoryWarning();
    EXPECT_EQ(*warned, (Journal { "home (loaded)", "detail (loaded)", "not yet shown (not loaded)",
                           "releaser (not loaded)" }));
}

TEST(KeyedValues, AControllerGivenNoneReadsNoneAndDescribesItselfPlainly)
{
    UIViewController plain;
    EXPECT_TRUE(plain.keyedValues().empty());
    EXPECT_FALSE(plain.valueForKey("anything"));
    EXPECT_EQ(plain.describe(), "UIViewController");
    plain.setValue("classId", 7);
    plain.setValue("classId", 8);
    EXPECT_EQ(plain.keyedValues().size(), 1u);
    EXPECT_EQ(plain.valueForKey("classId"), nlohmann::json(8));
}

namespace {

// A screen whose view is a plain view holding a table as tall as the screen,
// as the list screens are built.
class ListScreen : public UIViewController {
public:
    std::shared_ptr<UIScrollView> list = std::make_shared<UIScrollView>(CGRect { 0, 0, 320, 568 });
    std::shared_ptr<UIScrollView> lower = std::make_shared<UIScrollView>(CGRect { 0, 0, 320, 300 });

protected:
    void viewDidLoad() override
    {
        list->setContentSize({ 320, 1000 });
        view()->addSubview(list);
        view()->addSubview(lower);
    }
};

}

// The screen lies below the status and navigation bars and the tab bar lies
// over its bottom: a list as tall as the screen gets that much room at its
// end, so its last row can be scrolled above the tab bar, and never twice.
TEST_F(ScreenFixture, AListUnderTheBarsGetsRoomAtItsEndForWhatTheyHide)
{
    auto tabs = std::make_shared<UITabBarController>();
    auto root = std::make_shared<ListScreen>();
    auto stack = UINavigationController::make(root);
    tabs->setViewControllers({ stack, screen("other") });
    show(tabs);
    const double underBars = 64 + 49;
    EXPECT_EQ(root->list->contentInset().bottom, underBars);
    EXPECT_EQ(root->list->maximumContentOffset().y, 1000 + underBars - 568);
    EXPECT_EQ(root->lower->contentInset().bottom, 0) << "only the first subview is the screen's list";

    // A pushed screen that hides the tab bar has only the navigation bar's
    // height out of sight; coming back gives the root the same room, once.
    auto pushed = std::make_shared<ListScreen>();
    pushed->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(pushed, false);
    EXPECT_EQ(pushed->list->contentInset().bottom, 64);
    tabs->tapTab(1);
    tabs->tapTab(0);
    stack->popViewControllerAnimated(false);
    EXPECT_EQ(root->list->contentInset().bottom, underBars);

    // A list that ends above the bars, or a screen that lays itself out
    // under them, gets nothing.
    auto shortList = std::make_shared<ListScreen>();
    shortList->list->setFrame({ 0, 0, 320, 400 });
    stack->pushViewController(shortList, false);
    EXPECT_EQ(shortList->list->contentInset().bottom, 0);
    auto own = std::make_shared<ListScreen>();
    own->setAutomaticallyAdjustsScrollViewInsets(false);
    stack->pushViewController(own, false);
    EXPECT_EQ(own->list->contentInset().bottom, 0);
}

namespace {

// A screen laid out from its view's size at creation, as the screens are:
// a list filling the view that follows its height, and a bar kept on its
// foot.
class LaidOutScreen : public UIViewController {
public:
    double heightAtLoad { 0 };
    std::shared_ptr<UIView> list = std::make_shared<UIView>(CGRect {});
    std::shared_ptr<UIView> foot = std::make_shared<UIView>(CGRect {});

protected:
    void viewDidLoad() override
    {
        heightAtLoad = view()->bounds().height();
        list->setFrame({ 0, 0, 320, heightAtLoad });
        list->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
        foot->setFrame({ 0, heightAtLoad - 44, 320, 44 });
        foot->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
        view()->addSubview(list);
        view()->addSubview(foot);
    }
};

}

// A view is made at the screen's size and, placed in a stack, resized to
// what is seen below the navigation bar (the tab bar lies over its foot);
// what it holds follows its masks.
TEST_F(ScreenFixture, AScreenInAStackIsResizedToWhatIsSeenBetweenTheBars)
{
    struct Case {
        const char* name;
        bool inTabs;
        bool pushedHidingTabs;
        bool barHidden;
        bool barSeeThrough;
        double height;
    };
    const Case cases[] = {
        { "under a navigation bar", false, false, false, false, 504 },
        { "under a navigation bar, the see-through tab bar over its foot", true, false, false, false, 504 },
        { "pushed over the tabs, hiding their bar", true, true, false, false, 504 },
        { "its stack's bar hidden, the tab bar over its foot", true, false, true, false, 568 },
        { "with no bar at all", false, false, true, false, 568 },
        { "under a black see-through bar it runs under", false, false, false, true, 568 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<LaidOutScreen>();
        auto stack = UINavigationController::make(root);
        stack->setNavigationBarHidden(c.barHidden);
        if (c.barSeeThrough)
            stack->navigationBar().barStyle = 1;
        std::shared_ptr<UIViewController> shown = stack;
        if (c.inTabs) {
            auto tabs = std::make_shared<UITabBarController>();
            tabs->setViewControllers({ stack, screen("other") });
            shown = tabs;
        }
        show(shown);
        auto top = root;
        if (c.pushedHidingTabs) {
            top = std::make_shared<LaidOutScreen>();
            top->setHidesBottomBarWhenPushed(true);
            stack->pushViewController(top, false);
        }
        EXPECT_EQ(top->heightAtLoad, 568);
        EXPECT_EQ(top->view()->frame(), (CGRect { 0, 0, 320, c.height }));
        EXPECT_EQ(top->list->frame().height(), c.height);
        EXPECT_EQ(top->foot->frame().minY(), c.height - 44);
    }
}

// The stack's toolbar is its own: hidden until asked for, then along the
// foot of what is seen (above a tab bar), over the top view, holding the
// top controller's items.
TEST_F(ScreenFixture, TheStacksToolbarLiesOnTheFootOfWhatIsSeenWithTheTopsItems)
{
    auto tabs = std::make_shared<UITabBarController>();
    auto root = std::make_shared<LaidOutScreen>();
    auto stack = UINavigationController::make(root);
    tabs->setViewControllers({ stack, screen("other") });
    show(tabs);
    auto count = UIBarButtonItem::withTitle("6/13", [](UIControl&) {});
    root->setToolbarItems({ count });
    EXPECT_TRUE(stack->isToolbarHidden());
    EXPECT_FALSE(stack->toolbar()->superview());

    stack->setToolbarHidden(false);
    const auto& bar = stack->toolbar();
    EXPECT_EQ(bar->superview(), stack->view());
    EXPECT_EQ(bar->frame(), (CGRect { 0, 455 - 44, 320, 44 }));
    EXPECT_EQ(bar->items(), std::vector { count });

    // A pushed screen hiding the tabs has its own (no) items, the bar still
    // over its view and on the screen's foot; back, the root's again.
    auto pushed = std::make_shared<LaidOutScreen>();
    pushed->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(pushed, false);
    EXPECT_TRUE(bar->items().empty());
    EXPECT_EQ(bar->frame(), (CGRect { 0, 504 - 44, 320, 44 }));
    EXPECT_EQ(stack->view()->subviews().back(), bar);
    stack->popViewControllerAnimated(false);
    EXPECT_EQ(bar->items(), std::vector { count });
    EXPECT_EQ(stack->view()->subviews().back(), bar);

    stack->setToolbarHidden(true);
    EXPECT_FALSE(bar->superview());
}

// A bar of the screen's own made the toolbar's content is not cut to the
// standard height: the toolbar takes its height on the same foot, and the
// list above it is given that much room at its end while it shows.
TEST_F(ScreenFixture, TheToolbarTakesTheHeightOfATallerBarItHolds)
{
    auto root = std::make_shared<ListScreen>();
    auto stack = UINavigationController::make(root);
    show(stack);
    EXPECT_EQ(root->list->contentInset().bottom, 64);

    auto joinBar = std::make_shared<UIView>(CGRect { 0, 0, 320, 49 });
    auto space = UIBarButtonItem::flexibleSpace();
    root->setToolbarItems({ space, UIBarButtonItem::withCustomView(joinBar), space });
    stack->setToolbarHidden(false);
    const auto& bar = stack->toolbar();
    EXPECT_EQ(bar->frame(), (CGRect { 0, 504 - 49, 320, 49 }));
    EXPECT_EQ(joinBar->frame(), (CGRect { 0, 0, 320, 49 }));
    EXPECT_EQ(root->list->contentInset().bottom, 64 + 49);

    // Items of the standard height bring the bar back to it; hidden, it
    // leaves the list only the navigation bar's room.
    root->setToolbarItems({ UIBarButtonItem::withTitle("6/13", [](UIControl&) {}) });
    EXPECT_EQ(bar->frame(), (CGRect { 0, 504 - 44, 320, 44 }));
    EXPECT_EQ(root->list->contentInset().bottom, 64 + 44);
    stack->setToolbarHidden(true);
    EXPECT_EQ(root->list->contentInset().bottom, 64);
}
