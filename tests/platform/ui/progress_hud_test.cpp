#include "platform/ui/progress_hud.h"

#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

namespace {

struct ClockFixture : ::testing::Test {
    // HUDs an earlier test left on screen would count as visible here.
    void SetUp() override { ProgressHUD::clearShownHUDs(); }
    void TearDown() override { ProgressHUD::clearShownHUDs(); }

    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }
};

}

TEST_F(ClockFixture, DelayedHideLandsOnTheClockAndRemovesWhenAsked)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->setRemoveFromSuperViewOnHide(true);
    EXPECT_EQ(hud->frame(), host->bounds());
    hud->hide(true, 1.5);

    advance(1.4);
    EXPECT_TRUE(hud->isShowing());
    advance(0.1);
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_DOUBLE_EQ(*hud->hiddenAt() - *hud->shownAt(), 1.5);
}

TEST_F(ClockFixture, StaleDelayedHideDoesNotHideAHudShownAgain)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->hide(true, 1);
    hud->hide(false);
    hud->show(true);
    advance(2);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(ProgressHUD::visibleHUDs().size(), 1u);
}

TEST(ProgressHUD, BezelGrowsWithContentAndKeepsItsMinimum)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setMargin(10);
    hud->setLabelText("ab");
    // Label: 2 x 0.55 x 16 = 17.6 wide, 19 high; plus 10 on each side.
    EXPECT_NEAR(hud->bezelSize().width, 37.6, 1e-9);
    EXPECT_DOUBLE_EQ(hud->bezelSize().height, 39);
    hud->setMinSize({ 100, 100 });
    EXPECT_EQ(hud->bezelSize(), (CGSize { 100, 100 }));
}

TEST_F(ClockFixture, AnimationAppliesFinalStateAtOnceCompletionAfterDuration)
{
    auto view = UIView::make();
    bool finished = false;
    animateWithDuration(0.3, 0.2, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0);
    advance(0.49);
    EXPECT_FALSE(finished);
    advance(0.01);
    EXPECT_TRUE(finished);
}
