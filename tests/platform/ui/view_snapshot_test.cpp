#include "platform/ui/circular_progress_view.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

const UIColor kSnapshotBlue { 0, 0, 1, 1 };
const UIColor kSnapshotGreen { 0, 1, 0, 1 };
constexpr PixelColor kSnapshotWhitePixel { 255, 255, 255, 255 };
constexpr PixelColor kSnapshotRedPixel { 255, 0, 0, 255 };
constexpr PixelColor kSnapshotBluePixel { 0, 0, 255, 255 };
constexpr PixelColor kSnapshotGreenPixel { 0, 255, 0, 255 };

// Fills the right half of its bounds with a pie from twelve o'clock to six.
struct HalfPieView : UIView {
    using UIView::UIView;
    void drawRect(const CGRect& rect) override
    {
        CGContext* context = UIGraphicsGetCurrentContext();
        context->setFillColor(kSnapshotGreen);
        context->moveToPoint(rect.width() / 2, rect.height() / 2);
        context->addArc(rect.width() / 2, rect.height() / 2, rect.width() / 2, -M_PI / 2, M_PI / 2, 0);
        context->closePath();
        context->fillPath();
    }
};

// A white 100 x 60 root with, from the top left: a red square at half
// alpha, a hidden blue one, a clipping box whose blue child overflows it, an
// image view fitting a 2 x 1 picture into a square, and a drawing view.
struct SnapshotTree {
    std::shared_ptr<UIView> root = UIView::make(CGRect(0, 0, 100, 60));
    std::shared_ptr<UIView> translucent = UIView::make(CGRect(0, 0, 20, 20));
    std::shared_ptr<UIView> hidden = UIView::make(CGRect(20, 0, 20, 20));
    std::shared_ptr<UIView> clipper = UIView::make(CGRect(40, 0, 20, 20));
    std::shared_ptr<UIView> overflow = UIView::make(CGRect(10, 10, 30, 30));
    std::shared_ptr<UIImageView> picture = UIView::make<UIImageView>(CGRect(0, 30, 20, 20));
    std::shared_ptr<HalfPieView> pie = UIView::make<HalfPieView>(CGRect(60, 30, 20, 20));

    SnapshotTree()
    {
        root->setBackgroundColor(UIColor::whiteColor());
        translucent->setBackgroundColor(UIColor::redColor());
        translucent->setAlpha(0.5);
        hidden->setBackgroundColor(kSnapshotBlue);
        hidden->setHidden(true);
        clipper->setClipsToBounds(true);
        overflow->setBackgroundColor(kSnapshotBlue);
        clipper->addSubview(overflow);
        picture->setImage(UIImage::imageWithImage(Image(2, 1, PixelFormat::Rgb8, { 255, 0, 0, 0, 0, 255 })));
        picture->setContentMode(UIViewContentMode::ScaleAspectFit);
        for (const auto& view : { translucent, hidden, clipper, std::shared_ptr<UIView>(picture), std::shared_ptr<UIView>(pie) })
            root->addSubview(view);
    }
};

}

TEST(ViewSnapshot, TreeIsRenderedWithColoursAlphaHidingClippingImagesAndDrawings)
{
    SnapshotTree tree;
    tree.root->layoutIfNeeded();
    auto image = imageOfView(*tree.root, 1);
    ASSERT_TRUE(image && image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 100);
    EXPECT_EQ(image->bitmap->height(), 60);
    struct Case {
        const char* what;
        int x;
        int y;
        PixelColor expected;
    };
    const Case cases[] = {
        { "half-transparent red over white", 10, 10, { 255, 127, 127, 255 } },
        { "a hidden view is not drawn", 30, 10, kSnapshotWhitePixel },
        { "the overflowing child inside its clipping parent", 55, 15, kSnapshotBluePixel },
        { "and not beyond it", 65, 15, kSnapshotWhitePixel },
        { "the fitted picture's left half", 2, 40, kSnapshotRedPixel },
        { "its right half", 17, 40, kSnapshotBluePixel },
        { "fitted: nothing above it", 10, 32, kSnapshotWhitePixel },
        { "the pie's right half", 75, 40, kSnapshotGreenPixel },
        { "not its left", 64, 40, kSnapshotWhitePixel },
    };
    for (const auto& c : cases) {
        const PixelColor got = image->bitmap->pixel(c.x, c.y);
        EXPECT_NEAR(got.red, c.expected.red, 1) << c.what;
        EXPECT_NEAR(got.green, c.expected.green, 1) << c.what;
        EXPECT_NEAR(got.blue, c.expected.blue, 1) << c.what;
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.what;
    }
}

TEST(ViewSnapshot, SnapshotViewShowsTheTreeAfterPendingUpdatesAtTheScreenScale)
{
    SnapshotTree tree;
    // Not laid out or displayed yet: the snapshot runs both first, so the
    // pie's drawing is there.
    auto snapshot = tree.root->snapshotViewAfterScreenUpdates(true);
    auto* imageView = dynamic_cast<UIImageView*>(snapshot.get());
    ASSERT_TRUE(imageView && imageView->image() && imageView->image()->bitmap);
    EXPECT_EQ(snapshot->frame(), CGRect(0, 0, 100, 60));
    EXPECT_FALSE(snapshot->isUserInteractionEnabled());
    EXPECT_EQ(imageView->image()->bitmap->width(), 200) << "the screen's scale 2";
    EXPECT_EQ(imageView->image()->bitmap->pixel(150, 80), kSnapshotGreenPixel);

    // A later change shows in a new snapshot, not the old one.
    tree.root->setBackgroundColor(kSnapshotBlue);
    EXPECT_EQ(imageView->image()->bitmap->pixel(190, 110), kSnapshotWhitePixel);
    auto again = tree.root->snapshotViewAfterScreenUpdates(false);
    EXPECT_EQ(dynamic_cast<UIImageView*>(again.get())->image()->bitmap->pixel(190, 110), kSnapshotBluePixel);
}

TEST(ViewSnapshot, LabelsBordersAndRoundedCorners)
{
    auto card = UIView::make(CGRect(0, 0, 40, 40));
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer().cornerRadius = 10;
    card->layer().borderWidth = 2;
    card->layer().borderColor = kSnapshotBlue;
    auto label = UIView::make<UILabel>(CGRect(5, 5, 30, 30));
    label->setText("W");
    label->setFont(UIFont::systemFontOfSize(24));
    label->setTextColor(UIColor::redColor());
    card->addSubview(label);
    auto image = imageOfView(*card, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap->pixel(0, 0).alpha, 0) << "outside the rounded corner";
    EXPECT_EQ(image->bitmap->pixel(20, 0), kSnapshotBluePixel) << "the border";
    EXPECT_EQ(image->bitmap->pixel(20, 3), kSnapshotWhitePixel) << "inside the border";
    // The text's pixels are red where the fonts draw it: some pixel of the
    // label is reddish, none is blue.
    bool red = false;
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 35; ++x) {
            const PixelColor p = image->bitmap->pixel(x, y);
            red = red || (p.red > 200 && p.green < 100);
        }
    EXPECT_TRUE(red) << "text drawn";
    EXPECT_EQ(imageOfView(*UIView::make(CGRect(0, 0, 0, 10))), nullptr);
}

TEST(ViewSnapshot, ProgressRingShowsItsArcOverTheTrackAndClearingStaysInItsLayer)
{
    // A quarter from the top: the ring's upper right is the progress colour,
    // the rest the track's; the middle shows the parent's background.
    auto parent = UIView::make(CGRect(0, 0, 40, 40));
    parent->setBackgroundColor(UIColor::whiteColor());
    auto ring = UIView::make<CircularProgressView>(CGRect(0, 0, 40, 40));
    ring->setThicknessRatio(0.2);
    ring->setTrackTintColor(kSnapshotBlue);
    ring->setProgressTintColor(UIColor::redColor());
    ring->setProgress(0.25);
    parent->addSubview(ring);
    parent->layoutIfNeeded();
    auto image = imageOfView(*parent, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap->pixel(34, 10), kSnapshotRedPixel) << "upper right of the ring";
    EXPECT_EQ(image->bitmap->pixel(6, 30), kSnapshotBluePixel) << "lower left: the track";
    EXPECT_EQ(image->bitmap->pixel(20, 20), kSnapshotWhitePixel) << "the hole";

    // A drawing that clears part of itself leaves what lies below it.
    struct PunchedView : UIView {
        using UIView::UIView;
        void drawRect(const CGRect& rect) override
        {
            CGContext* context = UIGraphicsGetCurrentContext();
            context->setFillColor(UIColor::redColor());
            context->fillRect(rect);
            context->setBlendMode(CGBlendMode::Clear);
            context->fillRect(CGRect(0, 0, 10, 10));
        }
    };
    auto punched = UIView::make<PunchedView>(CGRect(0, 0, 20, 20));
    auto below = UIView::make(CGRect(0, 0, 20, 20));
    below->setBackgroundColor(kSnapshotGreen);
    below->addSubview(punched);
    below->layoutIfNeeded();
    auto layered = imageOfView(*below, 1);
    EXPECT_EQ(layered->bitmap->pixel(5, 5), kSnapshotGreenPixel);
    EXPECT_EQ(layered->bitmap->pixel(15, 15), kSnapshotRedPixel);
}

namespace {

// The texts a label lays down, as the renderer records them.
std::vector<DrawOperation> textsOf(UILabel& label)
{
    CGContext context;
    renderViewInContext(label, context);
    std::vector<DrawOperation> texts;
    for (const auto& operation : context.operations())
        if (operation.name == "text")
            texts.push_back(operation);
    return texts;
}

}

TEST(ViewSnapshot, ALabelOfManyLinesWrapsWithinItsFrameAndOneWithoutRoomDrawsNothing)
{
    struct Case {
        const char* what;
        CGRect frame;
        int numberOfLines;
        std::vector<std::string> lines;
    };
    // Fifteen points a character, eighteen a line.
    const Case cases[] = {
        { "wraps between Chinese characters", { 0, 0, 45, 60 }, 0, { "明天记", "得带水", "杯" } },
        // What does not fit ends the last line shown with an ellipsis
        // rather than running past the label.
        { "keeps to its line limit", { 0, 0, 45, 60 }, 2, { "明天记", "得带…" } },
        { "shows only the lines its height holds", { 0, 0, 45, 36 }, 0, { "明天记", "得带…" } },
        { "one line is cut", { 0, 0, 45, 60 }, 1, { "明天…" } },
        { "one line that fits is whole", { 0, 0, 105, 60 }, 1, { "明天记得带水杯" } },
        { "no rectangle", { 0, 0, 0, 0 }, 0, {} },
        { "no width", { 10, 10, 0, 40 }, 1, {} },
    };
    for (const auto& c : cases) {
        auto label = UIView::make<UILabel>(c.frame);
        label->setFont(UIFont::systemFontOfSize(15));
        label->setNumberOfLines(c.numberOfLines);
        label->setText("明天记得带水杯");
        const auto texts = textsOf(*label);
        std::vector<std::string> lines;
        for (const auto& text : texts) {
            lines.push_back(text.text);
            if (c.numberOfLines != 1) {
                EXPECT_GE(text.numbers[1], 0) << c.what;
                EXPECT_LE(text.numbers[1] + 18, c.frame.height()) << c.what << ": " << text.text << " below the frame";
            }
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(ViewSnapshot, AViewThatClipsWithRoundCornersClipsThemOff)
{
    auto avatar = UIView::make(CGRect(0, 0, 40, 40));
    avatar->layer().cornerRadius = 20;
    avatar->setClipsToBounds(true);
    auto picture = UIView::make(CGRect(0, 0, 40, 40));
    picture->setBackgroundColor(kSnapshotBlue);
    avatar->addSubview(picture);
    auto image = imageOfView(*avatar, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap->pixel(1, 1).alpha, 0) << "the corner is cut off";
    EXPECT_EQ(image->bitmap->pixel(20, 20), kSnapshotBluePixel);
    avatar->layer().cornerRadius = 0;
    EXPECT_EQ(imageOfView(*avatar, 1)->bitmap->pixel(1, 1), kSnapshotBluePixel) << "square corners without a radius";
}
