// A segmented control of dynamic widths (the discover tab's circles) gives
// each segment its title's width and a margin on either side; a row wider
// than the control scrolls, the selected segment brought to the middle,
// and its titles are drawn apart from each other whatever their number.
// One of equal shares lays six long titles over each other, which the
// check of the picture's texts finds.
#include "platform/ui/segmented_control.h"

#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/text_contrast.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_placement.h"

#include "platform/media/image.h"

#include "drawn_texts_test_support.h"
#include "white_screen_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

const UIColor kAccent = UIColor::rgb(248, 102, 66);
const std::vector<std::string> kSixCircles { "育儿交流", "亲子手工", "幼儿园生活", "园所主页", "绘本阅读", "健康饮食" };

class SegmentWidths : public WhiteScreenTest {
protected:
    // The discover tab's row: 280 of the screen's 320 points, the channel
    // button beside it; black titles, the selected one in the accent over a
    // stripe.
    std::shared_ptr<UISegmentedControl> placeRow(const std::vector<std::string>& titles, UISegmentedControlSegmentWidthStyle style)
    {
        auto control = UIView::make<UISegmentedControl>(titles);
        control->setFrame({ 0, 64, 280, 40 });
        control->setBackgroundColor(UIColor::whiteColor());
        control->setTitleTextAttributes({ UIFont::systemFontOfSize(15), UIColor::blackColor() }, UIControlStateNormal);
        control->setTitleTextAttributes({ UIFont::systemFontOfSize(15), kAccent }, UIControlStateSelected);
        control->setSelectionIndicator(UISegmentedControlSelectionIndicator::StripeBelow, kAccent, 2);
        control->setSegmentWidthStyle(style);
        control->setSelectedSegmentIndex(0);
        ground->addSubview(control);
        return control;
    }
};

bool inked(PixelColor p)
{
    return p.red < 200 || p.green < 200 || p.blue < 200;
}

}

TEST_F(SegmentWidths, EachSegmentIsAsWideAsItsTitleAndAWiderRowScrolls)
{
    const UIFont font = UIFont::systemFontOfSize(15);
    const double margin = UISegmentedControl::kDynamicSegmentMargin;
    struct Case {
        const char* what;
        std::vector<std::string> titles;
        bool scrolls;
    };
    const Case cases[] = {
        { "two short circles leave the rest of the row empty", { "育儿交流", "亲子手工" }, false },
        { "four circles, one of five characters", { "育儿交流", "亲子手工", "幼儿园生活", "园所主页" }, true },
        { "six circles", kSixCircles, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto control = placeRow(c.titles, UISegmentedControlSegmentWidthStyle::Dynamic);
        const auto frames = control->segmentFrames();
        ASSERT_EQ(frames.size(), c.titles.size());
        double x = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_DOUBLE_EQ(frames[i].width(), measureText(c.titles[i], font).width + 2 * margin) << c.titles[i];
            EXPECT_DOUBLE_EQ(frames[i].minX(), x) << c.titles[i];
            x = frames[i].maxX();
        }
        EXPECT_DOUBLE_EQ(control->contentWidth(), x);
        EXPECT_EQ(control->contentWidth() > 280, c.scrolls);
        EXPECT_EQ(control->contentOffset(), 0) << "the first segment selected, the row at its start";

        // Choosing the last segment brings it whole into view at the row's end.
        ASSERT_TRUE(control->tapSegment(int64_t(c.titles.size()) - 1));
        const CGRect last = control->segmentFrames().back();
        EXPECT_GE(last.minX(), 0);
        EXPECT_LE(last.maxX(), 280 + 1e-9);
        EXPECT_DOUBLE_EQ(control->contentOffset(), std::max(0.0, control->contentWidth() - 280));
        // A finger reaches a segment scrolled out of view through the driver,
        // which swipes the row first.
        ASSERT_TRUE(tapSegment(c.titles.front()));
        EXPECT_EQ(control->selectedSegmentIndex(), 0);
        EXPECT_GE(control->segmentFrames().front().minX(), -1e-9);
        control->removeFromSuperview();
    }
}

TEST_F(SegmentWidths, TitlesAreDrawnApartInDynamicWidthsAndOverEachOtherInEqualShares)
{
    for (const auto style : { UISegmentedControlSegmentWidthStyle::Dynamic, UISegmentedControlSegmentWidthStyle::Fixed }) {
        const bool dynamic = style == UISegmentedControlSegmentWidthStyle::Dynamic;
        SCOPED_TRACE(dynamic ? "dynamic widths" : "equal shares");
        auto control = placeRow(kSixCircles, style);
        const ScreenPictureTexts painted = pictureOfScreenWithTexts();
        ASSERT_TRUE(painted.picture && painted.picture->bitmap);
        const Image& pixels = *painted.picture->bitmap;
        std::vector<DrawnText> titles;
        for (const auto& text : painted.texts)
            if (std::find(kSixCircles.begin(), kSixCircles.end(), text.text) != kSixCircles.end())
                titles.push_back(text);
        // A scrolled row shows the titles at its start, the rest clipped away.
        ASSERT_EQ(titles.size(), dynamic ? 4u : kSixCircles.size());

        EXPECT_EQ(overlappingTexts(painted.texts).empty(), dynamic);
        EXPECT_EQ(strayTexts(painted.texts).empty(), dynamic);
        if (!dynamic) {
            control->removeFromSuperview();
            continue;
        }
        // Between each title in view and the next one a column of the row's
        // white shows; nothing is drawn past the row into the channel button's
        // place.
        for (size_t i = 0; i + 1 < titles.size(); ++i) {
            const double from = titles[i].ink.maxX();
            const double to = std::min(titles[i + 1].ink.minX(), 280.0);
            if (from >= 280)
                break;
            ASSERT_LT(from, to) << titles[i].text << " runs into " << titles[i + 1].text;
            EXPECT_EQ(countMarkPixels(pixels, { from + 0.5, 64, to - from - 1, 36 }, inked), 0) << titles[i].text << " and " << titles[i + 1].text;
        }
        EXPECT_EQ(countMarkPixels(pixels, { 280, 64, 40, 40 }, inked), 0);
        control->removeFromSuperview();
    }
}
