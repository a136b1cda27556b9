#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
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
        std::weak_ptr<SignInScreen> weak = std::static_pointer_cast<SignInScreen>(shared_from_this());
        next->addTarget([weak](UIControl&) {
            auto self = weak.lock();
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

    EXPECT_TRUE(tapText("下一步"));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "nothing typed yet";
    EXPECT_TRUE(typeInto("手机号", "13800000000"));
    EXPECT_TRUE(tapText("下一步"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_FALSE(tapText("下一步")) << "the first screen is off screen now";

    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(tapNavigationItem(false, "帮助"));
    EXPECT_NE(dumpScreen().find("UIAlertView \"帮助\" [取消 (cancel)] [好] message=\"联系客服？\""), std::string::npos)
        << dumpScreen();
    EXPECT_TRUE(answerAlert("好"));
    EXPECT_FALSE(AlertCenter::shared().topAlert());
    EXPECT_FALSE(tapText("没有这个"));
}

TEST(Driver, APresentedScreenCoversTheOneBeneathButAHudDoesNot)
{
    auto window = std::make_shared<UIWindow>();
    auto screen = std::make_shared<SignInScreen>();
    auto nav = UINavigationController::make(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto hud = ProgressHUD::showHUDAddedTo(window, false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("请稍候");
    EXPECT_TRUE(visibleViewWithText("下一步")) << "a HUD lies over the screen without hiding it";

    auto covering = std::make_shared<UIViewController>();
    auto label = UIView::make<UILabel>(CGRect(20, 100, 280, 40));
    label->setText("上层");
    covering->view()->addSubview(label);
    nav->presentViewController(covering, false);
    EXPECT_TRUE(visibleViewWithText("上层"));
    EXPECT_FALSE(visibleViewWithText("下一步")) << "covered by the presented screen";
    EXPECT_FALSE(tapText("下一步"));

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

    auto second = std::make_shared<SignInScreen>();
    window->setRootViewController(UINavigationController::make(second));
    EXPECT_EQ(covering->appearance(), UIViewController::Appearance::Disappeared);
    EXPECT_TRUE(tapText("下一步")) << dumpScreen();
}
