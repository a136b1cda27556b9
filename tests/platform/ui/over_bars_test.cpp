// What a screen shows in its stack's or its tabs' own view (a sheet, a
// panel, a HUD) fills the whole screen from its top: drawn over the bars,
// in sight down to the screen's foot, marked "over-bars" in the outline;
// while the screen's own view still starts below the bars.
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "platform/media/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace sprout::platform;

namespace {

constexpr PixelColor kSheetRed { 255, 0, 0, 255 };

bool isRed(PixelColor seen)
{
    return seen.red > 200 && seen.green < 60 && seen.blue < 60;
}

// The teacher's tabs: a stack with a screen on the first tab.
struct SheetOverBars : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> stack = UINavigationController::make(screen);
    std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
    std::shared_ptr<UIView> content = std::make_shared<UIView>(CGRect(0, 0, 320, 40));

    void SetUp() override
    {
        screen->navigationItem().title = "班级成员";
        screen->view()->addSubview(content);
        tabs->setViewControllers({ stack });
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->resignVisible(); }

    // A sheet as the screens make one: the host's size, dimmed, with a
    // cancel row along its foot.
    std::shared_ptr<UIButton> showSheetIn(const std::shared_ptr<UIView>& host)
    {
        auto sheet = std::make_shared<UIView>(host->bounds());
        sheet->setBackgroundColor(UIColor::rgb(kSheetRed.red, kSheetRed.green, kSheetRed.blue));
        auto cancel = std::make_shared<UIButton>(CGRect(0, host->bounds().height() - 44, host->bounds().width(), 44));
        cancel->setTitle("取消", UIControlStateNormal);
        sheet->addSubview(cancel);
        host->addSubview(sheet);
        return cancel;
    }

    PixelColor pixelAt(double x, double y) const
    {
        auto shot = pictureOfScreen();
        const double scale = UIScreen::mainScreen().scale();
        return shot->bitmap->pixel(int(x * scale), int(y * scale));
    }
};

}

TEST_F(SheetOverBars, ASheetInTheStacksOrTheTabsViewCoversTheWholeScreenAndItsBars)
{
    const CGRect screenBounds = UIScreen::mainScreen().bounds();
    for (const auto& [what, host] : { std::pair { "the stack's view", stack->view() }, std::pair { "the tabs' view", tabs->view() } }) {
        SCOPED_TRACE(what);
        auto cancel = showSheetIn(host);
        auto sheet = cancel->superview();
        EXPECT_TRUE(liesOverBars(*cancel));
        EXPECT_EQ(pictureRectOfView(*sheet), screenBounds);
        EXPECT_EQ(pictureRectOfView(*cancel), CGRect(0, screenBounds.height() - 44, screenBounds.width(), 44));
        EXPECT_EQ(whereOutOfSight(*cancel), std::nullopt) << "the cancel row is seen at the screen's foot, over the tab bar";
        EXPECT_TRUE(isRed(pixelAt(160, 40))) << "the navigation bar lies under the sheet";
        EXPECT_TRUE(isRed(pixelAt(160, 10))) << "the status bar lies under the sheet";
        EXPECT_TRUE(isRed(pixelAt(10, 530))) << "the sheet's foot is drawn over the tab bar";
        const std::string outline = dumpScreen();
        EXPECT_NE(outline.find(" over-bars\n"), std::string::npos) << outline;
        sheet->removeFromSuperview();
    }
}

TEST_F(SheetOverBars, TheScreenAndTheStacksToolbarStayBelowTheBars)
{
    stack->setToolbarHidden(false);
    EXPECT_FALSE(liesOverBars(*content));
    EXPECT_FALSE(liesOverBars(*stack->toolbar()));
    const double bars = UIApplication::kStatusBarHeight + UINavigationController::kBarHeight;
    EXPECT_EQ(pictureRectOfView(*content), CGRect(0, bars, 320, 40));
    EXPECT_EQ(dumpScreen().find("over-bars"), std::string::npos);
    // A pushed screen takes the stack's view back: a sheet left in it goes.
    auto cancel = showSheetIn(stack->view());
    stack->pushViewController(std::make_shared<UIViewController>(), false);
    EXPECT_FALSE(cancel->window());
    EXPECT_TRUE(viewsShownOverBars(*window).empty());
}

TEST_F(SheetOverBars, AHiddenSheetDrawsNothingAndComesBackHidden)
{
    auto cancel = showSheetIn(stack->view());
    auto sheet = cancel->superview();
    sheet->setHidden(true);
    EXPECT_FALSE(isRed(pixelAt(160, 300)));
    EXPECT_TRUE(sheet->isHidden());
    sheet->setHidden(false);
    EXPECT_TRUE(isRed(pixelAt(160, 300)));
    EXPECT_FALSE(sheet->isHidden()) << "drawing leaves the sheet as it was";
}
