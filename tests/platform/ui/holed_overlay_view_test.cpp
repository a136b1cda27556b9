/*
 * Puts a dimmed overlay over the key window and checks what it covers, which touches it takes or
 * lets through its holes, and what it draws. The fixture logs the button's touch-up and the
 * overlay's dismissal into one events list, so a test can read who received a touch and in what
 * order. Touch tests send points through touchAt, while the drawing test reads recorded operations
 * instead of pixels.
 */
#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/control.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// A screen with a button, and a first-use overlay over the whole window.
struct GuideScreen : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 480));
    std::shared_ptr<UIButton> button = UIView::make<UIButton>(CGRect(20, 40, 80, 40));
    std::shared_ptr<HoledOverlayView> overlay;
    std::vector<std::string> events;

    GuideScreen()
    {
        button->addTarget([this](UIControl&) { events.push_back("button"); }, UIControlEventTouchUpInside);
        window->addSubview(button);
        // The window has to be key before showInKeyWindow, which is given no window and no frame
        // of its own.
        window->makeKeyAndVisible();
        overlay = HoledOverlayView::showInKeyWindow();
        overlay->onDismiss = [this] { events.push_back("dismissed"); };
    }
    ~GuideScreen() override { window->resignVisible(); }
};

}

TEST_F(GuideScreen, CoversTheWindowAndTheFirstTouchAnywhereRemovesItOnce)
{
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), window->bounds());
    // The last subview is the frontmost, so the overlay lies above the button added before it.
    EXPECT_EQ(window->subviews().back(), overlay);
    EXPECT_EQ(overlay->dimColor(), UIColor::blackColor().colorWithAlphaComponent(0.5));

    // The guide picture takes no touches: a touch on it is a touch on the
    // overlay.
    auto picture = UIView::make(CGRect(0, 100, 320, 200));
    picture->setUserInteractionEnabled(false);
    overlay->addSubview(picture);

    EXPECT_TRUE(touchAt({ 60, 60 })) << "over the button";
    EXPECT_EQ(events, (std::vector<std::string> { "dismissed" })) << "the button beneath heard nothing";
    EXPECT_FALSE(overlay->superview());
    EXPECT_TRUE(overlay->isDismissed());

    // The same point again: with the overlay gone it reaches the button. The dismiss() that
    // follows finds the overlay already dismissed and must not report a second time.
    EXPECT_TRUE(touchAt({ 60, 60 }));
    overlay->dismiss();
    EXPECT_EQ(events, (std::vector<std::string> { "dismissed", "button" }));
}

TEST_F(GuideScreen, HolesLetTouchesThroughAndTheOverlayStays)
{
    overlay->addHole(CGRect(10, 30, 100, 60), 10);
    overlay->addCircularHole({ 200, 200 }, 20);
    struct Case {
        CGPoint point;
        bool inHole;
    };
    // The first hole spans x 10..110, y 30..90, with its corner arc centred at (20,40).
    // (10.5,30.5) is 9.5 off on both axes, about 13.4 away and past the radius of 10. (200,181) is
    // 19 from the circle's centre, within 20; (215,185) is about 21.2 away.
    const Case cases[] = {
        { { 60, 60 }, true },
        { { 10.5, 30.5 }, false },   // in the rounded corner's cut-off
        { { 12, 60 }, true },
        { { 200, 181 }, true },
        { { 215, 185 }, false },   // in the square around the circle only
        { { 5, 5 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(overlay->isInHole(c.point), c.inHole) << c.point.x << "," << c.point.y;

    EXPECT_TRUE(touchAt({ 60, 60 }));
    EXPECT_EQ(events, (std::vector<std::string> { "button" }));
    EXPECT_TRUE(overlay->superview()) << "a touch through a hole leaves the guide up";
    EXPECT_TRUE(touchAt({ 11, 31 })) << "in the hole's rectangle but past its rounded corner: the overlay";
    EXPECT_EQ(events, (std::vector<std::string> { "button", "dismissed" }));
}

TEST_F(GuideScreen, DrawingFillsTheDimAndClearsEachHole)
{
    overlay->addHole(CGRect(10, 30, 100, 60));
    overlay->addCircularHole({ 200, 200 }, 20);
    overlay->displayIfNeeded();
    ASSERT_TRUE(overlay->drawing());
    std::string described = overlay->drawing()->describe();
    std::vector<std::string> names;
    for (const auto& op : overlay->drawing()->operations())
        names.push_back(op.name);
    // Order matters: the dim is painted first, then Clear is set inside a saved state so the holes
    // erase paint already there. The closing restore takes the blend mode back.
    std::vector<std::string> expected { "fillColor", "fillRect", "save", "blendMode", "rect", "moveTo" };
    // Guards the begin() + 6 below, which would run past the end of a shorter list.
    ASSERT_GE(names.size(), expected.size()) << described;
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), expected) << described;
    EXPECT_EQ(names[names.size() - 2], "fill");
    EXPECT_EQ(names.back(), "restore");
    const auto& ops = overlay->drawing()->operations();
    EXPECT_EQ(ops[0].color, UIColor::blackColor().colorWithAlphaComponent(0.5));
    EXPECT_EQ(ops[1].numbers, (std::vector<double> { 0, 0, 320, 480 }));
    EXPECT_EQ(ops[3].numbers, (std::vector<double> { double(CGBlendMode::Clear) }));
    EXPECT_EQ(ops[4].numbers, (std::vector<double> { 10, 30, 100, 60 }));
    // The first hole was added without a radius and is a plain rect, so the four arcs belong to
    // the circle alone.
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const DrawOperation& op) { return op.name == "arc"; }), 4) << "the circle's four quarters";
    // A circular hole is kept as its bounding square: centre 200 less radius 20 gives 180, with
    // sides of 40.
    EXPECT_NE(overlay->describe().find("hole=(10,30,100,60) hole=(180,180,40,40)r20"), std::string::npos) << overlay->describe();
}
