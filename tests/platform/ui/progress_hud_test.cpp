/*
 * Checks when a progress HUD hides, how large its box is and what it draws. Tests that depend on
 * time use a fixture with a virtual clock, so delays pass only when a test advances it; the layout
 * tests do without. Those set the content first, then ask for layout and display, and read the box
 * and the recorded drawing operations.
 */
#include "platform/ui/progress_hud.h"

#include "platform/ui/drawing.h"

#include "platform/foundation/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace sprout::platform;

namespace {

struct ClockFixture : ::testing::Test {
    // HUDs an earlier test left on screen would count as visible here.
    void SetUp() override { ProgressHUD::clearShownHUDs(); }
    void TearDown() override { ProgressHUD::clearShownHUDs(); }

    // Installed as each test's fixture is built, so it is in place before a HUD is shown or a
    // delay is started.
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

    // Stops a tenth of a second short of the delay; the next step brings the total to exactly 1.5,
    // the moment the HUD must go.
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
    // Hides at once while the one-second hide is still pending. The HUD is then shown again, and
    // the advance by 2 passes that old deadline, which must no longer count.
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
    hud->setLabelText("xy");
    // Label, in the bold face: "x" and "y" 1139/2048 em each at 16, so
    // 17.8 wide, 19 high; plus 10 on each side.
    EXPECT_NEAR(hud->bezelSize().width, 2 * 1139 / 2048.0 * 16 + 20, 1e-9);
    EXPECT_DOUBLE_EQ(hud->bezelSize().height, 39);
    // The content alone needs about 37.8 by 39, so the minimum decides both sides.
    hud->setMinSize({ 100, 100 });
    EXPECT_EQ(hud->bezelSize(), (CGSize { 100, 100 }));
}

TEST_F(ClockFixture, AnimationAppliesFinalStateAtOnceCompletionAfterDuration)
{
    auto view = UIView::make();
    bool finished = false;
    animateWithDuration(0.3, 0.2, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0);
    // Delay and duration add up: 0.2 + 0.3 = 0.5, so at 0.49 the completion is still waiting,
    // though the alpha has long changed.
    advance(0.49);
    EXPECT_FALSE(finished);
    advance(0.01);
    EXPECT_TRUE(finished);
}

TEST(ProgressHUD, TheCustomViewSitsInTheBoxAboveTheLabelOnlyInItsMode)
{
    auto host = UIView::make(CGRect(0, 0, 320, 568));
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    auto mark = UIView::make(CGRect(0, 0, 37, 37));
    hud->setCustomView(mark);
    hud->setMinSize({ 120, 120 });
    hud->setLabelText("保存成功");
    hud->setMode(ProgressHUDMode::CustomView);
    hud->layoutIfNeeded();

    // Mark 37, padding 4, label 19 high: a stack of 60 centred in the
    // 120-point box centred in the host.
    EXPECT_EQ(hud->bezelRect(), (CGRect { 100, 224, 120, 120 }));
    // Across: 100 + (120 - 37) / 2 = 141.5. Down: 224 + (120 - 60) / 2 = 254.
    EXPECT_EQ(mark->frame(), (CGRect { 141.5, 254, 37, 37 }));
    EXPECT_FALSE(mark->isHidden());

    hud->displayIfNeeded();
    ASSERT_TRUE(hud->drawing());
    std::vector<std::pair<std::string, CGPoint>> texts;
    for (const auto& op : hud->drawing()->operations())
        if (op.name == "text")
            texts.push_back({ op.text, { op.numbers[0], op.numbers[1] } });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, "保存成功");
    // Four characters of 16 are 64 wide, so x is (320 - 64) / 2 = 128; y is 254 + 37 + 4 = 295.
    EXPECT_EQ(texts[0].second, (CGPoint { 128, 295 })) << "under the mark, centred";

    // While it spins the mark is put away and the box holds the spinner.
    hud->setMode(ProgressHUDMode::Indeterminate);
    hud->layoutIfNeeded();
    EXPECT_TRUE(mark->isHidden());
}

TEST(ProgressHUD, ATextTooWideForTheHostIsCutToTheBox)
{
    auto host = UIView::make(CGRect(0, 0, 100, 100));
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ProgressHUDMode::Text);
    hud->setMargin(10);
    hud->setLabelText(std::string(20, 'w'));
    hud->layoutIfNeeded();
    hud->displayIfNeeded();
    ASSERT_TRUE(hud->drawing());
    const CGRect box = hud->bezelRect();
    // The box itself has to stay within the 100-point host, however long the text is.
    EXPECT_GE(box.minX(), 0);
    EXPECT_LE(box.maxX(), 100);
    for (const auto& op : hud->drawing()->operations())
        if (op.name == "text") {
            EXPECT_TRUE(op.text.ends_with("…")) << op.text;
            EXPECT_GE(op.numbers[0], box.minX());
        }
}
