/*
 * Checks the short notes and loading HUDs that HudHelper puts on a view: their settings, the view
 * they hang on and the moment they leave it. Time is moved by hand through a virtual clock, so a
 * HUD of three seconds is tested without waiting. The timed notes are picked up from ProgressHUD's
 * list of shown HUDs, while the loading call returns its HUD, since hiding that one is left to the
 * caller.
 */
#include "kit/hud_helper.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sprout;
using namespace sprout::platform;

namespace {

// gtest builds a fresh fixture for each test, so each starts with its own host view. The clock is
// a member and therefore installed before the test body can show a HUD.
struct HudFixture : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIView> host = UIView::make(CGRect(0, 0, 320, 568));

    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }
    // Relies on the newest HUD standing at the end of the list. An empty list gives null, which
    // the table test reports through ASSERT_TRUE before it reads any setting.
    std::shared_ptr<ProgressHUD> lastHUD() const
    {
        const auto& shown = ProgressHUD::shownHUDs();
        return shown.empty() ? nullptr : shown.back();
    }
};

}

TEST_F(HudFixture, EachNoteHasItsSettingsAndLeavesItsViewOnTime)
{
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<UIView>&)> show;
        ProgressHUDMode mode;
        // Empty for the multi-line notes: their text sits in a label used as custom view, not in
        // the HUD's own label.
        const char* label;
        double margin;
        CGSize minSize;
        // In seconds. The rows whose call passes no duration pin the defaults: 1 for the one-line
        // note and 3 for both multi-line notes.
        double hidesAfter;
    };
    const Case cases[] = {
        { "one-line note", [](auto& v) { HudHelper::showMessage("网络不给力", v); }, ProgressHUDMode::Text, "网络不给力", 10, {}, 1 },
        { "success", [](auto& v) { HudHelper::showSuccess("保存成功", v, 2); }, ProgressHUDMode::CustomView, "保存成功", 20, { 100, 100 }, 2 },
        { "error", [](auto& v) { HudHelper::showError("失败", v, 0.5); }, ProgressHUDMode::CustomView, "失败", 20, { 100, 100 }, 0.5 },
        { "multi-line note", [](auto& v) { HudHelper::showTextMessag("很长的说明", v); }, ProgressHUDMode::CustomView, "", 20, {}, 3 },
        { "multi-line note of a width", [](auto& v) { HudHelper::showTextMessag("说明", 200, v); }, ProgressHUDMode::CustomView, "", 20, {}, 3 },
    };
    for (const auto& c : cases) {
        c.show(host);
        auto hud = lastHUD();
        ASSERT_TRUE(hud) << c.name;
        EXPECT_EQ(hud->superview(), host) << c.name;
        EXPECT_EQ(hud->mode(), c.mode) << c.name;
        EXPECT_EQ(hud->labelText(), c.label) << c.name;
        EXPECT_EQ(hud->margin(), c.margin) << c.name;
        EXPECT_EQ(hud->minSize(), c.minSize) << c.name;
        EXPECT_TRUE(hud->removeFromSuperViewOnHide()) << c.name;
        EXPECT_TRUE(hud->wasAnimated()) << c.name;

        // Brackets the deadline from both sides: the error note must still show at 0.49 seconds
        // and be gone at 0.5.
        advance(c.hidesAfter - 0.01);
        EXPECT_TRUE(hud->isShowing()) << c.name;
        advance(0.01);
        EXPECT_FALSE(hud->isShowing()) << c.name;
        EXPECT_EQ(hud->superview(), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(*hud->hiddenAt() - *hud->shownAt(), c.hidesAfter) << c.name;
    }
}

TEST_F(HudFixture, LoadingHudStaysUntilItsCallerHidesIt)
{
    auto hud = HudHelper::showMessag("", host);
    EXPECT_EQ(hud->mode(), ProgressHUDMode::Indeterminate);
    EXPECT_FALSE(hud->dimBackground());
    EXPECT_EQ(hud->labelText(), "");
    // Sixty virtual seconds are far beyond the longest note's three, so a hide timer set by
    // mistake would show up here.
    advance(60);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_EQ(hud->superview(), host);
    hud->hide(true);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(HudFixture, NullViewMeansTheKeyWindow)
{
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    HudHelper::showMessage("已复制", nullptr);
    EXPECT_EQ(lastHUD()->superview(), window);
    advance(1);
    EXPECT_TRUE(window->subviews().empty());

    // Without a visible window the null view has nothing to fall back on. The helper must still
    // return a HUD, because its caller will call hide on it.
    window->resignVisible();
    auto loose = HudHelper::showMessag("加载中", nullptr);
    EXPECT_EQ(loose->superview(), nullptr) << "without any window the HUD lies nowhere";
    loose->hide(true);
}

TEST_F(HudFixture, IconHudShowsTheIconByNameWithOrWithoutItsPicture)
{
    // Only the success icon gets a registered size. The error icon below has none, so it covers
    // the case of an image with a name and a zero size.
    UIImage::registerNamedImage(HudHelper::kSuccessIcon, { 37, 37 });
    HudHelper::showSuccess("好了", host, 2);
    auto icon = std::dynamic_pointer_cast<UIImageView>(lastHUD()->customView());
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->image());
    EXPECT_EQ(icon->image()->name, "success.png");
    EXPECT_EQ(lastHUD()->bezelSize(), (CGSize { 100, 100 })) << "small content keeps the minimum";

    HudHelper::showError("出错了", host, 2);
    auto unsized = std::dynamic_pointer_cast<UIImageView>(lastHUD()->customView());
    ASSERT_TRUE(unsized);
    ASSERT_TRUE(unsized->image()) << "the resources lack the error icon: it shows by name";
    EXPECT_EQ(unsized->image()->name, HudHelper::kErrorIcon);
    EXPECT_EQ(unsized->image()->size, (CGSize {}));
    EXPECT_EQ(lastHUD()->labelText(), "出错了");
}

TEST_F(HudFixture, MultiLineNoteLabelIsMeasuredNarrowerThanItIsWide)
{
    const std::string text = "请在系统的设置中允许访问您的相册，然后再试一次。谢谢";
    HudHelper::showTextMessag(text, host);
    auto label = std::dynamic_pointer_cast<UILabel>(lastHUD()->customView());
    ASSERT_TRUE(label);
    // The height is measured for a width 20 points less than the frame: 280 goes with 260 here,
    // and 150 with 130 below. Measuring at the full width could give fewer lines and so a
    // different height.
    EXPECT_EQ(label->frame(), CGRect(0, 0, 280, measureText(text, 15, 260).height));
    EXPECT_GT(label->frame().height(), lineHeightForFontSize(15)) << "the text wraps";
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->font(), UIFont::systemFontOfSize(15));
    EXPECT_EQ(label->textColor(), UIColor::whiteColor());
    // Zero means no limit on the number of lines; a limit would cut the wrapped text off.
    EXPECT_EQ(label->numberOfLines(), 0);

    HudHelper::showTextMessag(text, 150, host);
    label = std::dynamic_pointer_cast<UILabel>(lastHUD()->customView());
    EXPECT_EQ(label->frame(), CGRect(0, 0, 150, measureText(text, 15, 130).height));
}
