/*
 * Builds small controls in memory, drives them as the system or a finger would, and reads their
 * state back. Time comes from a virtual clock that the fixture installs first, so the timed test
 * advances it instead of sleeping. Application, run loop, settings and device are shared by the
 * whole process: the fixture resets the first two, and the test that overrides the device version
 * undoes that itself. The text view test at the end runs without the fixture.
 */
#include "kit/placeholder_text_view.h"
#include "kit/small_views.h"

#include "platform/foundation/device.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/timer.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

using namespace sprout;
using namespace sprout::platform;

namespace {

struct SmallViewsTest : ::testing::Test {
    void SetUp() override { clock = VirtualClock::install(); }
    // What one test leaves in these shared objects would still be there for the next. GoogleTest
    // runs this even when an ASSERT has ended the test early.
    void TearDown() override
    {
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }
    std::shared_ptr<VirtualClock> clock;
};

// For a pure rotation a is the cosine and b the sine, so atan2 gives the angle in radians, between
// -pi and pi. Six eighths of a turn, 3*pi/2, would therefore read as -pi/2.
double indicatorTurnOf(const CGAffineTransform& t)
{
    return std::atan2(t.b, t.a);
}

}

TEST_F(SmallViewsTest, RoundedViewsTakeTheirRadiusWhenMadeWokenOrConfigured)
{
    auto image = std::make_shared<RoundImageView>(CGRect(0, 0, 40, 40));
    EXPECT_EQ(image->layer().cornerRadius, 20);
    EXPECT_TRUE(image->layer().masksToBounds);
    image->configCornerRadius(6);
    EXPECT_EQ(image->layer().cornerRadius, 6);

    auto button = std::make_shared<RoundCornerButton>(CGRect(0, 0, 80, 30));
    EXPECT_EQ(button->layer().cornerRadius, 0);
    button->awakeFromNib();
    EXPECT_EQ(button->layer().cornerRadius, 5);
    EXPECT_TRUE(button->layer().masksToBounds);

    // A width of 50 ends up as radius 25, so half the width counts here; half the height would be
    // 10.
    auto view = std::make_shared<RoundCornerView>(CGRect(0, 0, 50, 20));
    EXPECT_EQ(view->layer().cornerRadius, 0) << "not rounded until woken or configured";
    view->awakeFromNib();
    EXPECT_EQ(view->layer().cornerRadius, 25);
}

TEST_F(SmallViewsTest, ARoundCornerLabelFollowsItsHeightAtEachDraw)
{
    auto label = std::make_shared<RoundCornerLabel>(CGRect(0, 0, 60, 20));
    EXPECT_EQ(label->layer().cornerRadius, 0);
    // Drawing is what sets the radius, to half the height: 10 here, then 20 once the label is 40
    // high.
    displayViewTree(*label);
    EXPECT_EQ(label->layer().cornerRadius, 10);
    label->setFrame({ 0, 0, 60, 40 });  // grew to two lines
    displayViewTree(*label);
    EXPECT_EQ(label->layer().cornerRadius, 20);
}

TEST_F(SmallViewsTest, TheIndicatorTurnsAnEighthEveryStepWithOneTimer)
{
    auto indicator = std::make_shared<customActivityIndicator>(CGRect(0, 0, 20, 20));
    indicator->stopAnimating();  // nothing running: only the rotation is reset
    EXPECT_TRUE(indicator->transform().isIdentity());

    indicator->startAnimating();
    // The second start must not add a second timer. In 400 ms one timer makes three steps of pi/4;
    // two timers would make six.
    indicator->startAnimating();
    clock->advance(std::chrono::milliseconds(400));
    EXPECT_NEAR(indicatorTurnOf(indicator->transform()), 3 * std::numbers::pi / 4, 1e-9) << "three steps, not six";
    EXPECT_TRUE(indicator->isAnimating());

    indicator->stopAnimating();
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(indicator->transform().isIdentity());
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(indicator->transform().isIdentity());
}

TEST_F(SmallViewsTest, ATapOnATransparentViewsEmptyAreaReachesTheButtonBehind)
{
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    auto button = std::make_shared<UIButton>(CGRect(0, 0, 100, 100));
    int taps = 0;
    button->addTarget([&taps](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);
    auto overlay = std::make_shared<TransparentView>(CGRect(0, 0, 320, 568));
    auto inner = std::make_shared<UIButton>(CGRect(200, 200, 50, 50));
    overlay->addSubview(inner);
    // Added last, the overlay lies on top of the button. (50, 50) falls on bare overlay and goes
    // through, while (210, 210) is inside inner, which spans 200 to 250 both ways.
    window->addSubview(overlay);

    EXPECT_EQ(window->hitTest({ 50, 50 }), button);
    EXPECT_EQ(window->hitTest({ 210, 210 }), inner);
    EXPECT_TRUE(window->tapAt({ 50, 50 }));
    EXPECT_EQ(taps, 1);
}

TEST_F(SmallViewsTest, ThePageControlTakesItsDotPicturesFromTheResources)
{
    // Set before the control is made, because its pictures are expected right after construction.
    // The path climbs from this source file to the top of the tree.
    Settings::shared().set("resourcesDirectory", (std::filesystem::path(__FILE__).parent_path() / "../../resources").string());
    QuibPageControl control(CGRect(0, 0, 100, 20));
    ASSERT_TRUE(control.imagePageStateNormal);
    ASSERT_TRUE(control.imagePageStateHighlighted);
    EXPECT_EQ(control.imagePageStateNormal->name, "black_page_control");
    EXPECT_EQ(control.imagePageStateHighlighted->size, CGSize(7, 7));
    // Dots that are picture views (older systems) take the pictures; newer
    // systems keep their own dots.
    std::vector<std::shared_ptr<UIImageView>> dots;
    for (int i = 0; i < 3; ++i) {
        dots.push_back(std::make_shared<UIImageView>());
        control.addSubview(dots.back());
    }
    Device::current().setForTesting(DeviceFact::SystemVersion, "9.3");
    // Under 9.3 a page change leaves the image views empty. The same call under 5.1 below fills
    // them, and page 1 lights the second dot.
    control.setCurrentPage(2);
    EXPECT_FALSE(dots[0]->image());
    Device::current().setForTesting(DeviceFact::SystemVersion, "5.1");
    control.setNumberOfPages(3);
    control.setCurrentPage(1);
    EXPECT_EQ(dots[0]->image(), control.imagePageStateNormal);
    EXPECT_EQ(dots[1]->image(), control.imagePageStateHighlighted);
    EXPECT_EQ(dots[2]->image(), control.imagePageStateNormal);
    // TearDown does not clear the version override, so it is undone here. Only EXPECT checks come
    // after the first override, so a failed one cannot skip this line.
    Device::current().resetForTesting();
}

TEST_F(SmallViewsTest, TheAccentSheetShowsLikeAnyOtherSheet)
{
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    auto sheet = customActionSheet::make("选择");
    sheet->addButtonWithTitle("拍照");
    sheet->setCancelButtonWithTitle("取消");
    sheet->showInView(window);
    EXPECT_EQ(AlertCenter::shared().topAlert(), sheet);
    EXPECT_EQ(sheet->className(), "customActionSheet");
    EXPECT_TRUE(AlertCenter::shared().answer("拍照"));
    // Index 0 is the first button added; the cancel button, set separately, does not take that
    // place.
    EXPECT_EQ(sheet->dismissedIndex(), 0);
}

TEST(PlaceholderTextView, TheHintShowsExactlyWhileTheTextIsEmpty)
{
    auto view = std::make_shared<PHTextView>(CGRect(0, 0, 300, 100));
    const auto& hint = view->placeHolderLabel();
    EXPECT_EQ(hint->frame(), CGRect(8, 7, 200, lineHeightForFontSize(15)));
    view->setPlaceholder("说点什么吧，这是一段很长很长很长很长很长很长很长很长很长的提示");
    EXPECT_EQ(hint->alpha(), 1);
    EXPECT_EQ(hint->frame().size, CGSize(200, lineHeightForFontSize(15))) << "a long hint does not enlarge it";

    ASSERT_TRUE(view->insertText("a"));
    EXPECT_EQ(hint->alpha(), 0);
    ASSERT_TRUE(view->deleteBackward());
    EXPECT_EQ(hint->alpha(), 1);

    view->setText("文字");
    EXPECT_EQ(hint->alpha(), 0);
    EXPECT_TRUE(view->isScrollEnabled());
    view->setText("");
    EXPECT_EQ(hint->alpha(), 1);

    view->setFont(UIFont::systemFontOfSize(18));
    EXPECT_EQ(hint->font(), UIFont::systemFontOfSize(18));
    EXPECT_EQ(view->font(), UIFont::systemFontOfSize(18));
    // The new font reaches the hint, but its frame keeps the height of a 15-point line even at
    // size 18.
    EXPECT_EQ(hint->frame().size, CGSize(200, lineHeightForFontSize(15)));
    view->resignFirstResponder();
}
