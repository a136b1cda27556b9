#include "platform/ui/progress_hud.h"
#include "platform/ui/schedule.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

TEST(ProgressHUD, DelayedHideLandsOnTheClockAndRemovesWhenAsked)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->setRemoveFromSuperViewOnHide(true);
    EXPECT_EQ(hud->frame(), host->bounds());
    double start = uiClockNow();
    hud->hide(true, 1.5);

    uiAdvanceClock(1.4);
    EXPECT_TRUE(hud->isShowing());
    uiAdvanceClock(0.1);
    EXPECT_FALSE(hud->isShowing());
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_DOUBLE_EQ(*hud->hiddenAt() - *hud->shownAt(), 1.5);
    EXPECT_DOUBLE_EQ(*hud->shownAt(), start);
}

TEST(ProgressHUD, StaleDelayedHideDoesNotHideAHudShownAgain)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->hide(true, 1);
    hud->hide(false);
    hud->show(true);
    uiAdvanceClock(2);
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

TEST(Animation, FinalStateAtOnceCompletionAfterDuration)
{
    auto view = UIView::make();
    bool finished = false;
    animateWithDuration(0.3, 0.2, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0);
    uiAdvanceClock(0.49);
    EXPECT_FALSE(finished);
    uiAdvanceClock(0.01);
    EXPECT_TRUE(finished);
}
