/*
 * Drives small screens through the words they show, as a finger would, and checks what the driver
 * reports against what really changed. A test first makes a window key and visible, because taps,
 * typing and drags go to what is on screen at that moment. It then reads the result twice: the
 * returned bool says whether the act found a taker, and controllers, counters, offsets or the dump
 * show the effect. Refusals are checked as closely as successes, for covered, hidden and replaced
 * views.
 */
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>


using namespace sprout::platform;

namespace {

// A small sign-in screen: a phone field, a button that pushes a second
// screen when the field holds text, and a button that asks first.
class SignInScreen : public UIViewController {
public:
    std::string className() const override { return "SignInScreen"; }
    std::shared_ptr<UITextField> phone;

protected:
    void viewDidLoad() override
    {
        setTitle("登录");
        phone = UIView::make<UITextField>(CGRect(20, 100, 280, 40));
        phone->setPlaceholder("手机号");
        view()->addSubview(phone);
        auto next = UIView::make<UIButton>(CGRect(20, 160, 280, 44));
        next->setTitle("下一步", UIControlStateNormal);
        // The button keeps this closure and the screen's view keeps the button, so a strong
        // pointer here would tie the screen to itself and it would never be freed.
        // shared_from_this also needs the screen to be held by a shared_ptr already, which is why
        // the tests build it with make_shared.
        std::weak_ptr<SignInScreen> weak = std::static_pointer_cast<SignInScreen>(shared_from_this());
        next->addTarget([weak](UIControl&) {
            auto self = weak.lock();
            // With an empty field the tap is still delivered but pushes nothing, which lets a test
            // tell a tap that landed from one that had an effect.
            if (self && !self->phone->text().empty())
                self->navigationController()->pushViewController(std::make_shared<UIViewController>(), true);
        }, UIControlEventTouchUpInside);
        view()->addSubview(next);
        navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("帮助", [](UIControl&) {
            auto alert = UIAlertView::make("帮助", "联系客服？", "取消");
            alert->addButtonWithTitle("好");
            alert->show();
        }));
    }
};

}

TEST(Driver, ScreenIsUsedThroughItsTexts)
{
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<SignInScreen>();
    auto nav = UINavigationController::make(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    // True although nothing is pushed: the result only says that something took the tap, so the
    // controller count has to be checked beside it.
    EXPECT_TRUE(tapText("下一步"));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "nothing typed yet";
    EXPECT_TRUE(typeInto("手机号", "13800000000"));
    EXPECT_TRUE(tapText("下一步"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_FALSE(tapText("下一步")) << "the first screen is off screen now";

    // Without the pop the help item could not be reached, since the plain controller on top brings
    // no bar items of its own.
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(tapNavigationItem(false, "帮助"));
    EXPECT_NE(dumpScreen().find("UIAlertView \"帮助\" [取消 (cancel)] [好] message=\"联系客服？\""), std::string::npos)
        << dumpScreen();
    EXPECT_TRUE(answerAlert("好"));
    EXPECT_FALSE(AlertCenter::shared().topAlert());
    EXPECT_FALSE(tapText("没有这个"));
}

// A finger on a word that takes no touches itself (the name under a
// counter's number) presses what holds it; a word something lies over is
// not pressed through it.
TEST(Driver, AWordOnAButtonPressesTheButtonUnlessSomethingLiesOverIt)
{
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(UINavigationController::make(screen));
    window->makeKeyAndVisible();
    int presses = 0;
    auto counter = UIView::make<UIButton>(CGRect(0, 100, 106, 50));
    counter->addTarget([&presses](UIControl&) { ++presses; }, UIControlEventTouchUpInside);
    // The frame is in the counter's coordinates, so the word covers y 117 to 142 of the screen's
    // view, well within the button's 100 to 150.
    auto name = UIView::make<UILabel>(CGRect(0, 17, 106, 25));
    name->setText("关注");
    name->setUserInteractionEnabled(false);
    counter->addSubview(name);
    screen->view()->addSubview(counter);
    auto plain = UIView::make<UILabel>(CGRect(0, 300, 100, 20));
    plain->setText("说明");
    screen->view()->addSubview(plain);

    EXPECT_TRUE(tapText("关注"));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(tapText("说明")) << "a word on nothing that takes touches";
    auto waiting = UIView::make<UIButton>(CGRect(0, 200, 106, 40));
    waiting->setTitle("60秒后重发", UIControlStateNormal);
    waiting->setEnabled(false);
    waiting->setUserInteractionEnabled(false);
    counter->addSubview(waiting);
    // Moves the button to the counter's top 17 points, just above the name that starts at 17. It
    // was made at y 200, outside the 50-point counter; now the counter lies right behind it, so a
    // tap falling through would raise the count to 2.
    waiting->setFrame(CGRect(0, 0, 106, 17));
    EXPECT_FALSE(tapText("60秒后重发")) << "a button that takes no touches while it counts down refuses the finger itself";
    EXPECT_EQ(presses, 1);

    // Spans y 90 to 170 and so hides the whole counter at 100 to 150. It is added last to the same
    // parent, which puts it on top.
    auto cover = UIView::make<UIView>(CGRect(0, 90, 320, 80));
    cover->setBackgroundColor(UIColor::whiteColor());
    screen->view()->addSubview(cover);
    EXPECT_FALSE(tapText("关注")) << "covered, as a finger would find it";
    EXPECT_EQ(presses, 1);
    window->resignVisible();
}

TEST(Driver, APresentedScreenCoversTheOneBeneathButAHudDoesNot)
{
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<SignInScreen>();
    auto nav = UINavigationController::make(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Added to the window and not to the screen's view, so it lies above everything the navigation
    // controller shows.
    auto hud = ProgressHUD::showHUDAddedTo(window, false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("请稍候");
    EXPECT_TRUE(visibleViewWithText("下一步")) << "a HUD lies over the screen without hiding it";

    auto covering = std::make_shared<UIViewController>();
    // Takes up y 100 to 140, while the button beneath starts at 160. The label itself therefore
    // hides nothing of the button; only the presented screen's own view can.
    auto label = UIView::make<UILabel>(CGRect(20, 100, 280, 40));
    label->setText("上层");
    covering->view()->addSubview(label);
    nav->presentViewController(covering, false);
    EXPECT_TRUE(visibleViewWithText("上层"));
    EXPECT_FALSE(visibleViewWithText("下一步")) << "covered by the presented screen";
    EXPECT_FALSE(tapText("下一步"));

    // The HUD was never taken down, so this tap also has to reach the button with the HUD still in
    // the window.
    covering->dismissViewControllerAnimated(false);
    EXPECT_TRUE(tapText("下一步"));
}

TEST(Driver, ANewRootTakesWhatTheOldOnePresentedOffScreen)
{
    auto window = std::make_shared<UIWindow>();
    auto first = std::make_shared<SignInScreen>();
    window->setRootViewController(UINavigationController::make(first));
    window->makeKeyAndVisible();
    auto covering = std::make_shared<UIViewController>();
    window->rootViewController()->presentViewController(covering, false);
    EXPECT_FALSE(visibleViewWithText("下一步"));

    // Both sign-in screens show the same words. The tap below can only succeed on this one,
    // because the first left with the old root.
    auto second = std::make_shared<SignInScreen>();
    window->setRootViewController(UINavigationController::make(second));
    EXPECT_EQ(covering->appearance(), UIViewController::Appearance::Disappeared);
    EXPECT_TRUE(tapText("下一步")) << dumpScreen();
}

TEST(Driver, AFieldTheNavigationBarHoldsTakesTypingWhileTheBarShows)
{
    // A search screen whose field is the bar's title and nowhere else, and
    // a bar item whose custom view holds a field.
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<SignInScreen>();
    auto nav = UINavigationController::make(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto bar = std::make_shared<UISearchBar>(CGRect(0, 0, 320, 44));
    bar->setPlaceholder("搜索");
    // Set after the window is visible, so the driver has to look at the bar's present contents and
    // not at what it held when the screen opened.
    screen->navigationItem().titleView = bar;
    auto itemField = UIView::make<UITextField>(CGRect(0, 0, 80, 30));
    itemField->setAccessibilityIdentifier("barField");
    screen->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(itemField));

    // Asserted, not just expected, because the typing below means nothing if the name leads to
    // another field.
    ASSERT_EQ(textInputNamed("搜索"), bar->searchField());
    EXPECT_TRUE(typeInto("搜索", "恐龙"));
    EXPECT_EQ(bar->text(), "恐龙");
    // Typing replaces what the field held: the dump and the last check find 积木 alone, without 恐龙
    // before it.
    EXPECT_TRUE(typeInto("恐龙", "积木")) << "named by its text as well";
    EXPECT_TRUE(typeInto("barField", "小"));
    EXPECT_EQ(itemField->text(), "小");
    EXPECT_TRUE(typeInto("手机号", "138")) << "the screen's own fields still take typing";
    EXPECT_NE(dumpScreen().find("SignInScreen title=\"登录\" title-view=(0,0,320,44) [field \"积木\" placeholder=\"搜索\"]"), std::string::npos)
        << dumpScreen();
    ASSERT_TRUE(pictureOfScreen());
    EXPECT_EQ(bar->frame(), CGRect(0, 0, 320, 44)) << "the bar's picture narrows the title view only while it draws it";

    // No bar, nothing of it to type into; nor into a hidden field.
    bar->searchField()->setHidden(true);
    EXPECT_FALSE(typeInto("搜索", "不行"));
    // Shown again before the bar is hidden, so that the next refusal can only come from the bar.
    // The text still being 积木 afterwards proves that neither refused attempt wrote anything.
    bar->searchField()->setHidden(false);
    nav->setNavigationBarHidden(true);
    EXPECT_FALSE(typeInto("搜索", "不行"));
    EXPECT_EQ(bar->text(), "积木");
    // Clears the shared application state, so that this window and its bar do not linger into the
    // next test.
    UIApplication::sharedApplication().reset();
}

TEST(Driver, AnUpOrDownDragMovesTheListAndNotASidewaysStripOverIt)
{
    // A page's list whose top holds a strip of pictures that moves only
    // sideways, drawn after the list, so it is the topmost scroll view.
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<UIViewController>();
    window->setRootViewController(UINavigationController::make(screen));
    window->makeKeyAndVisible();
    auto list = UIView::make<UIScrollView>(CGRect(0, 0, 320, 460));
    // The list can move 900 - 460 = 440 points down and not at all sideways. The strip is the
    // reverse: 960 - 320 = 640 points across and none down. Each drag thus has just one view that
    // can follow it.
    list->setContentSize({ 320, 900 });
    screen->view()->addSubview(list);
    auto strip = UIView::make<UIScrollView>(CGRect(0, 0, 320, 100));
    strip->setContentSize({ 960, 100 });
    strip->setPagingEnabled(true);
    list->addSubview(strip);

    // A finger going up by 200 carries the content up with it, so the offset grows. The exact
    // distance is left open here and in the sideways drag, where paging may settle the strip on a
    // page edge.
    ASSERT_TRUE(scrollBy(0, -200));
    EXPECT_GT(list->contentOffset().y, 0) << "the list went on down";
    EXPECT_EQ(strip->contentOffset(), CGPoint(0, 0));
    ASSERT_TRUE(scrollBy(-200, 0));
    EXPECT_GT(strip->contentOffset().x, 0) << "a sideways drag still turns the strip";
    UIApplication::sharedApplication().reset();
}
