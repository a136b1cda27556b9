/*
 * Checks the look of the navigation bars, the forced rotation of a navigation stack and the
 * appearance shared by the application. The bar's look and the rotation both work on a loaded
 * view, so the tests call view() first. A rotation starts from the status bar orientation held by
 * the shared application and updates it. The appearance settings are static and shape controllers
 * made later, which is why the last test puts them back.
 */
#include "app/common/navigation_controllers.h"

#include "platform/ui/tab_bar_controller.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace sprout;
using namespace sprout::platform;

TEST(RootNavigation, TakesTheApplicationsBarLookWhenItLoads)
{
    auto navigation = RootNavigationViewController::make(std::make_shared<UIViewController>());
    (void)navigation->view();
    const auto& bar = navigation->navigationBar();
    // Stops here if there is no image, because the next line dereferences it.
    ASSERT_NE(bar.backgroundImage, nullptr);
    EXPECT_EQ(bar.backgroundImage->name, "navBar");
    EXPECT_EQ(bar.titleColor, UIColor::rgb(248, 102, 66));
    EXPECT_EQ(bar.tintColor, UIColor::rgb(248, 102, 66));
    ASSERT_TRUE(bar.titleFont.has_value());
    EXPECT_EQ(bar.titleFont->fontName, "Helvetica-Bold");
    EXPECT_EQ(bar.titleFont->pointSize, 20);
    // 2 is 1 << 1, the mask for upright portrait alone.
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(navigation->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft));
}

TEST(RotationControlledNavigation, RotatesByTheQuarterTurnBetweenOrientationsAndRefusesOneAutorotation)
{
    constexpr double q = std::numbers::pi / 2;
    struct Case {
        UIInterfaceOrientation from, to;
        // The angle is in radians, as a signed quarter turn, and the size is that of the view's
        // bounds afterwards: landscape swaps 320 by 568 to 568 by 320.
        double angle;
        CGSize size;
    };
    const Case cases[] = {
        { UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft, -q, { 568, 320 } },
        { UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight, q, { 568, 320 } },
        { UIInterfaceOrientationPortraitUpsideDown, UIInterfaceOrientationLandscapeLeft, q, { 568, 320 } },
        { UIInterfaceOrientationPortraitUpsideDown, UIInterfaceOrientationLandscapeRight, -q, { 568, 320 } },
        { UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationPortrait, -q, { 320, 568 } },
        { UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationPortrait, q, { 320, 568 } },
        { UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight, 0, { 568, 320 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.to));
        // Set before the rotation, which takes its starting orientation from here. Each pass sets
        // it anew, since the previous one left its target behind.
        UIApplication::sharedApplication().setStatusBarOrientation(c.from);
        auto navigation = std::make_shared<RotationControlledNavigationViewController>();
        (void)navigation->view();
        navigation->rotateTo(c.to);
        EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), c.to);
        EXPECT_NEAR(navigation->view()->transform().angle(), c.angle, 1e-9);
        EXPECT_EQ(navigation->view()->bounds().size, c.size);
        // The order of these two calls matters: the first uses up the single refusal left by
        // rotateTo, and the second is allowed again.
        EXPECT_FALSE(navigation->shouldAutorotate());
        EXPECT_TRUE(navigation->shouldAutorotate());
    }
    RotationControlledNavigationViewController navigation;
    // 26 is 2 + 8 + 16, portrait and both landscapes; forcing full screen drops the 2 and leaves
    // 24.
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), 26u);
    navigation.setIsForceFullScreen(true);
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), 24u);
}

TEST(MyUIAppearanceTest, SetsTheNearWhiteBarsWithTheirShadows)
{
    MyUIAppearance::setAppUIAppearance();
    const auto& navigation = UINavigationController::appearance();
    EXPECT_EQ(navigation.barTintColor, UIColor::whiteColor());
    ASSERT_NE(navigation.backgroundImage, nullptr);
    // The images differ in height, 64 for the navigation bar and 49 for the tab bar, with the same
    // width of 10.
    EXPECT_EQ(navigation.backgroundImage->size, (CGSize { 10, 64 }));
    EXPECT_EQ(navigation.backgroundImage->fillColor, (UIColor { 0.99, 0.99, 0.99, 1 }));
    EXPECT_EQ(navigation.shadowImage->name, "nav_shadow");
    const auto& tabs = UITabBarController::appearance();
    EXPECT_EQ(tabs.backgroundImage->size, (CGSize { 10, 49 }));
    EXPECT_EQ(tabs.selectionIndicatorImage->name, "tab_selected_bg");
    EXPECT_EQ(tabs.shadowImage->name, "tab_shadow");
    EXPECT_EQ(UITabBarController::appearanceTintColor(), UIColor::whiteColor());
    // A stack made afterwards starts from that look.
    UINavigationController later;
    // The look is taken over when a stack is made, so this one has it without loading its view.
    EXPECT_EQ(later.navigationBar().shadowImage->name, "nav_shadow");
    // These settings last for the whole process and would reach controllers of later tests. The
    // tab tint is kept apart from the rest and needs its own reset.
    UINavigationController::appearance() = {};
    UITabBarController::appearance() = {};
    UITabBarController::setAppearanceTintColor(std::nullopt);
}
