/*
 * Shows short texts in a banner over the status bar and checks its look, its timed end and its
 * replacement by a newer text. The banner is one object shared by the process, so each test resets
 * it before and after and registers the style "Dark" anew. Time comes from a virtual clock that
 * the tests move by hand, so delays of seconds or minutes pass without waiting.
 */
#include "platform/ui/status_banner.h"

#include "platform/foundation/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

namespace {

struct StatusBannerTest : ::testing::Test {
    // Members are initialised in the order they are declared, so the virtual clock is in place
    // before the window is made and the banner fetched.
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    StatusBanner& banner = StatusBanner::shared();

    void SetUp() override
    {
        banner.resetForTesting();
        window->setRootViewController(std::make_shared<UIViewController>());
        window->makeKeyAndVisible();
        StatusBannerStyle style;
        style.barColor = UIColor::blackColor().colorWithAlphaComponent(0.8);
        style.textColor = UIColor::rgb(68, 255, 2);
        style.font = UIFont::boldSystemFontOfSize(13);
        style.animationType = StatusBannerAnimation::Move;
        banner.addStyleNamed("Dark", style);
    }
    void TearDown() override { banner.resetForTesting(); }
    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }
};

}

TEST_F(StatusBannerTest, LiesOverTheStatusBarInItsStyleUntilTheDelayEnds)
{
    banner.showWithStatus("签到完成奖励5豆", secondsToDuration(3), "Dark");
    // Holding the view keeps it alive after the banner lets go of it, so the test can still see
    // that it has left the window.
    auto bar = banner.view();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->superview(), window);
    EXPECT_EQ(window->subviews().back(), bar) << "above the screen";
    EXPECT_EQ(bar->frame(), CGRect(0, 0, 320, 20));
    EXPECT_EQ(bar->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.8));
    EXPECT_EQ(bar->label()->text(), "签到完成奖励5豆");
    EXPECT_EQ(bar->label()->textColor(), UIColor::rgb(68, 255, 2));
    EXPECT_EQ(bar->label()->font(), UIFont::boldSystemFontOfSize(13));
    // An alpha of 0.8 is 0.8 × 255 = 204, which is CC in hex.
    EXPECT_NE(dumpScreen().find("StatusBanner (0,0,320,20) bg=#000000CC style=Dark\n"), std::string::npos) << dumpScreen();
    EXPECT_NE(dumpScreen().find("\"签到完成奖励5豆\""), std::string::npos);

    // Just short of the 3 seconds the text still stands; the next 0.1 completes them.
    advance(2.9);
    EXPECT_EQ(banner.text(), "签到完成奖励5豆");
    advance(0.1);
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(bar->superview(), nullptr);
    EXPECT_EQ(dumpScreen().find("StatusBanner"), std::string::npos);
}

TEST_F(StatusBannerTest, ANewerTextIsNotTakenAwayByTheOlderTimer)
{
    banner.showWithStatus("第一条", secondsToDuration(3), "Dark");
    auto first = banner.view();
    advance(2);
    banner.showWithStatus("第二条", secondsToDuration(3), "Dark");
    EXPECT_EQ(first->superview(), nullptr) << "replaced, not stacked";
    // The first text was due to end at 3 s and the second, shown at 2 s, at 5 s. This step reaches
    // 3.5 s, between the two, and the last one reaches 5 s.
    advance(1.5);
    EXPECT_EQ(banner.text(), "第二条") << "the first one's 3 s are over";
    advance(1.5);
    EXPECT_FALSE(banner.isVisible());
}

TEST_F(StatusBannerTest, StylesByNameAndTheDefaultLookForAnUnknownName)
{
    EXPECT_EQ(banner.styleNamed("Dark")->animationType, StatusBannerAnimation::Move);
    EXPECT_FALSE(banner.styleNamed("Nobody"));
    banner.showWithStatus("x", secondsToDuration(1), "Nobody");
    EXPECT_TRUE(banner.isVisible()) << "shown in the default look";
    EXPECT_EQ(banner.currentStyle().barColor, StatusBannerStyle {}.barColor);
    banner.dismiss();
    EXPECT_EQ(banner.view(), nullptr);
}

TEST_F(StatusBannerTest, WithoutADelayItStaysUntilDismissed)
{
    // A zero duration means no end time rather than an immediate one; ten minutes later the text
    // is still there.
    banner.showWithStatus("上传中", Duration::zero(), "Dark");
    advance(600);
    EXPECT_TRUE(banner.isVisible());
    banner.dismiss();
    EXPECT_FALSE(banner.isVisible());
}
