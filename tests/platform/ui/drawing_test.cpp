/*
 * Checks drawing by what is recorded and not by pixels: drawRect() calls a context, which keeps
 * each call as a named operation with its numbers, and describe() writes them one to a line.
 * Marking a view with setNeedsDisplay() draws nothing yet; the next layoutIfNeeded() runs
 * drawRect() and replaces the recording. The test's own ring follows that cycle, while the other
 * tests use a bare context and the library's progress ring.
 */
#include "platform/ui/circular_progress_view.h"
#include "platform/ui/drawing.h"
#include "platform/ui/view.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sprout::platform;

namespace {

// A circular progress ring: a grey track and an arc from the top,
// clockwise, over the progress.
struct ProgressRingView : UIView {
    using UIView::UIView;
    double progress = 0;
    int draws = 0;
    void setProgress(double value)
    {
        progress = value;
        // Without this mark the next layout would keep the old recording, and the new progress
        // would not be seen.
        setNeedsDisplay();
    }
    void drawRect(const CGRect& rect) override
    {
        ++draws;
        CGContext* context = UIGraphicsGetCurrentContext();
        // A stroke of 4 reaches 2 points to each side of its path, so the radius gives up 2: 18 in
        // a 40-point view.
        double radius = rect.width() / 2 - 2;
        context->setLineWidth(4);
        context->setStrokeColor(UIColor::white(0.9));
        context->addArc(rect.width() / 2, rect.height() / 2, radius, 0, 2 * M_PI, 0);
        context->strokePath();
        if (progress <= 0)
            return;
        context->setStrokeColor(UIColor::rgb(44, 122, 255));
        context->setLineCap(CGLineCap::Round);
        // Angle 0 is at three o'clock, so the top is -M_PI / 2, and a progress of 0.25 ends at
        // exactly 0.
        context->addArc(rect.width() / 2, rect.height() / 2, radius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * progress, 0);
        context->strokePath();
    }
};

}

TEST(Drawing, ProgressArcIsRecordedAfterLayoutAndRedrawnOnlyWhenMarked)
{
    auto root = UIView::make(CGRect(0, 0, 200, 200));
    auto ring = UIView::make<ProgressRingView>(CGRect(50, 50, 40, 40));
    root->addSubview(ring);
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    root->layoutIfNeeded();
    ASSERT_TRUE(ring->drawing());
    EXPECT_EQ(ring->drawing()->describe(), "lineWidth 4\nstrokeColor #E6E6E6\narc 20 20 18 0 6.28319 0\nstroke\n");
    EXPECT_EQ(root->drawing(), nullptr) << "a view that draws nothing keeps no drawing";

    ring->setProgress(0.25);
    root->layoutIfNeeded();
    const auto& ops = ring->drawing()->operations();
    // Four calls for the track, then colour, cap, arc and stroke for the progress, at places 4 to
    // 7.
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(ops[4].name, "strokeColor");
    EXPECT_EQ(ops[4].color, UIColor::rgb(44, 122, 255));
    EXPECT_EQ(ops[6].name, "arc");
    // An arc's numbers are centre x, centre y, radius, start and end, so places 3 and 4 hold the
    // angles.
    EXPECT_NEAR(ops[6].numbers[3], -M_PI / 2, 1e-12);
    EXPECT_NEAR(ops[6].numbers[4], 0, 1e-12) << "a quarter from the top ends at three o'clock";
    EXPECT_EQ(ops[7].name, "stroke");

    root->layoutIfNeeded();
    EXPECT_EQ(ring->draws, 2) << "not marked, not drawn again";
}

TEST(Drawing, ContextRecordsEveryKindOfCall)
{
    CGContext context;
    context.saveGState();
    context.setBlendMode(CGBlendMode::Multiply);
    context.clipToRect(CGRect(0, 0, 10, 10));
    context.moveToPoint(0, 0);
    context.addLineToPoint(10, 0);
    context.closePath();
    context.fillPath();
    context.fillEllipseInRect(CGRect(1, 2, 3, 4));
    // Written as start point, end point and stops, "0 0 0 10 0 1", with the colours joined in one
    // quoted string.
    context.drawLinearGradient({ UIColor::blackColor(), UIColor::whiteColor() }, { 0, 1 }, { 0, 0 }, { 0, 10 });
    context.drawText("进度", { 2, 3 }, UIFont::systemFontOfSize(12), UIColor::redColor());
    context.drawImage("ring_bg", CGRect(0, 0, 10, 10));
    context.restoreGState();
    EXPECT_EQ(context.describe(),
        "save\nblendMode 1\nclip 0 0 10 10\nmoveTo 0 0\nlineTo 10 0\nclose\nfill\nfillEllipse 1 2 3 4\n"
        "gradient 0 0 0 10 0 1 \"#000000,#FFFFFF\"\ntext 2 3 12 0 #FF0000 \"进度\"\nimage 0 0 10 10 \"ring_bg\"\nrestore\n");
}

TEST(Drawing, CircularProgressRingHonoursThicknessEndsAndClamping)
{
    struct Case {
        double progress;
        double thickness;
        bool rounded;
        std::string expected;
    };
    // Half the width of 40 is 20: a ratio of 0.1 gives a line of 2 and a radius of 20 - 1 = 19, a
    // ratio of 0.2 gives 4 and 18. Progress 7 counts as 1, so its arc ends at -1.5708 + 6.28319 =
    // 4.71239. At 0 the track stands alone.
    const Case cases[] = {
        { 0, 0.1, false, "lineWidth 2\nstrokeColor #FFFFFF4D\narc 20 20 19 0 6.28319 0\nstroke\n" },
        { 0.5, 0.2, true,
            "lineWidth 4\nstrokeColor #FFFFFF4D\narc 20 20 18 0 6.28319 0\nstroke\n"
            "strokeColor #FFFFFF\nlineCap 1\narc 20 20 18 -1.5708 1.5708 0\nstroke\n" },
        { 7, 0.1, false,
            "lineWidth 2\nstrokeColor #FFFFFF4D\narc 20 20 19 0 6.28319 0\nstroke\n"
            "strokeColor #FFFFFF\nlineCap 0\narc 20 20 19 -1.5708 4.71239 0\nstroke\n" },
    };
    for (const auto& c : cases) {
        auto ring = UIView::make<CircularProgressView>(CGRect(140, 30, 40, 40));
        ring->setThicknessRatio(c.thickness);
        ring->setRoundedCorners(c.rounded);
        ring->setProgress(c.progress);
        ring->layoutIfNeeded();
        ASSERT_TRUE(ring->drawing());
        EXPECT_EQ(ring->drawing()->describe(), c.expected) << c.progress;
    }
}
