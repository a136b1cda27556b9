/*
 * Builds small view trees, renders them off screen and checks the result at hand-picked points.
 * Most tests turn a tree into a bitmap with imageOfView at scale 1, where one point is one pixel,
 * so a view's frame gives the pixel to sample. The label wrapping and footer tests render into a
 * bare CGContext instead and read back the texts it recorded, which gives exact strings and
 * positions. A bitmap keeps what was drawn when it was made, so a test that changes its tree
 * renders it again. Each test builds its own views and shares only constants and helpers with the
 * others.
 */
#include "platform/ui/circular_progress_view.h"
#include "platform/ui/drawing.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"
#include "platform/ui/view_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sprout::platform;

namespace {

// View colours have components from 0 to 1, while the pixels read back from a bitmap run from 0 to
// 255, so blue and green exist here in both forms and must be kept in step.
const UIColor kSnapshotBlue { 0, 0, 1, 1 };
const UIColor kSnapshotGreen { 0, 1, 0, 1 };
constexpr PixelColor kSnapshotWhitePixel { 255, 255, 255, 255 };
constexpr PixelColor kSnapshotRedPixel { 255, 0, 0, 255 };
constexpr PixelColor kSnapshotBluePixel { 0, 0, 255, 255 };
constexpr PixelColor kSnapshotGreenPixel { 0, 255, 0, 255 };

// What a picture should show at a pixel, and why.
struct PixelCase {
    // Printed when an expectation fails, since the cases run in a loop and the line alone would
    // not tell which one broke.
    const char* what;
    // In bitmap pixels from the top left, which equal root points only in an image made at scale
    // 1.
    int x;
    int y;
    PixelColor expected;
};

// Fills the right half of its bounds with a pie from twelve o'clock to six.
struct HalfPieView : UIView {
    using UIView::UIView;
    void drawRect(const CGRect& rect) override
    {
        // The current context is the one set up for this view's drawing, so coordinates here start
        // at the view's own corner and not at the root's.
        CGContext* context = UIGraphicsGetCurrentContext();
        context->setFillColor(kSnapshotGreen);
        context->moveToPoint(rect.width() / 2, rect.height() / 2);
        // Angle 0 points right and y grows downwards, so -pi/2 is twelve o'clock and pi/2 is six.
        // The sweep passes through 0, which is what puts the fill on the right.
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
    // Relative to the clipper: in the root it covers (50, 10) to (80, 40), of which only (50, 10)
    // to (60, 20) lies within the clipper.
    std::shared_ptr<UIView> overflow = UIView::make(CGRect(10, 10, 30, 30));
    // The 2 x 1 picture is scaled by 10 to fit the width, giving 20 x 10 centred in the square:
    // rows 35 to 44 of the root, with five empty rows above and below.
    std::shared_ptr<UIImageView> picture = UIView::make<UIImageView>(CGRect(0, 30, 20, 20));
    // In the root the pie's centre is (70, 40) and its radius 10, so green runs from x = 70 to 80.
    std::shared_ptr<HalfPieView> pie = UIView::make<HalfPieView>(CGRect(60, 30, 20, 20));

    // Runs after the member initialisers have made every view, so it only sets looks and links
    // parents to children. Layout and drawing are left to the test, because one of them checks
    // that a snapshot does both itself.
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
        // Three bytes a pixel, left to right: one red pixel, then one blue.
        picture->setImage(UIImage::imageWithImage(Image(2, 1, PixelFormat::Rgb8, { 255, 0, 0, 0, 0, 255 })));
        picture->setContentMode(UIViewContentMode::ScaleAspectFit);
        // The list needs a single element type to be deduced, hence the casts of the two views
        // held by a subclass pointer. The overflowing view is missing on purpose: it already
        // belongs to the clipper, and adding it to the root would take it out of there.
        for (const auto& view : { translucent, hidden, clipper, std::shared_ptr<UIView>(picture), std::shared_ptr<UIView>(pie) })
            root->addSubview(view);
    }
};

}

TEST(ViewSnapshot, TreeIsRenderedWithColoursAlphaHidingClippingImagesAndDrawings)
{
    SnapshotTree tree;
    // Settles frames before rendering, since this test calls imageOfView directly and not through
    // a snapshot view.
    tree.root->layoutIfNeeded();
    auto image = imageOfView(*tree.root, 1);
    // Stops the test here on a missing image or bitmap, as the lines below dereference both.
    ASSERT_TRUE(image && image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 100);
    EXPECT_EQ(image->bitmap->height(), 60);
    // Points are chosen well inside each area, away from edges where smoothing could blend two
    // colours. For example (65, 15) is inside the overflowing child but five points past the
    // clipper's right edge at 60, so it turns blue if clipping is lost.
    const PixelCase cases[] = {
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
        // One step of slack, because half-alpha red over white gives 255 * 0.5 = 127.5 for green
        // and blue, which may end as 127 or 128. Alpha must match exactly: the white root makes
        // every sampled pixel opaque.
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
    // The snapshot comes back as a plain view. The cast yields null if it is of another kind,
    // which the next check catches before anything is read from it.
    auto* imageView = dynamic_cast<UIImageView*>(snapshot.get());
    ASSERT_TRUE(imageView && imageView->image() && imageView->image()->bitmap);
    // The frame is in points and keeps the tree's size, while the bitmap behind it has twice as
    // many pixels each way.
    EXPECT_EQ(snapshot->frame(), CGRect(0, 0, 100, 60));
    // A snapshot is only a picture, so it must not take touches meant for the views around it.
    EXPECT_FALSE(snapshot->isUserInteractionEnabled());
    EXPECT_EQ(imageView->image()->bitmap->width(), 200) << "the screen's scale 2";
    // Pixel (150, 80) at scale 2 is point (75, 40), in the pie's right half. It is green only if
    // drawRect ran before the picture was taken.
    EXPECT_EQ(imageView->image()->bitmap->pixel(150, 80), kSnapshotGreenPixel);

    // A later change shows in a new snapshot, not the old one.
    tree.root->setBackgroundColor(kSnapshotBlue);
    // Pixel (190, 110) is point (95, 55), which no subview covers, so it shows the root's
    // background alone.
    EXPECT_EQ(imageView->image()->bitmap->pixel(190, 110), kSnapshotWhitePixel);
    // Passing false is enough here: the background colour is read when rendering and needs no
    // layout or drawRect first.
    auto again = tree.root->snapshotViewAfterScreenUpdates(false);
    EXPECT_EQ(dynamic_cast<UIImageView*>(again.get())->image()->bitmap->pixel(190, 110), kSnapshotBluePixel);
}

TEST(ViewSnapshot, LabelsBordersAndRoundedCorners)
{
    auto card = UIView::make(CGRect(0, 0, 40, 40));
    card->setBackgroundColor(UIColor::whiteColor());
    // The corner's arc is centred on (10, 10), so pixel (0, 0) lies about 13 points from it,
    // beyond the radius, and stays transparent.
    card->layer().cornerRadius = 10;
    card->layer().borderWidth = 2;
    card->layer().borderColor = kSnapshotBlue;
    // Inset by 5, so the label keeps clear of the 2 point border and of the samples taken at rows
    // 0 and 3.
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
            // Looks for any strongly red pixel and not a fixed one, as glyph shapes depend on the
            // fonts installed. White fails on its green of 255 and the blue border on its red of
            // 0, so only text can pass.
            red = red || (p.red > 200 && p.green < 100);
        }
    EXPECT_TRUE(red) << "text drawn";
    // A view without width has no pixels to hold, so the result is null and not an empty image.
    // Callers have to check for it.
    EXPECT_EQ(imageOfView(*UIView::make(CGRect(0, 0, 0, 10))), nullptr);
}

TEST(ViewSnapshot, ProgressRingShowsItsArcOverTheTrackAndClearingStaysInItsLayer)
{
    // A quarter from the top: the ring's upper right is the progress colour,
    // the rest the track's; the middle shows the parent's background.
    auto parent = UIView::make(CGRect(0, 0, 40, 40));
    parent->setBackgroundColor(UIColor::whiteColor());
    auto ring = UIView::make<CircularProgressView>(CGRect(0, 0, 40, 40));
    // The samples (34, 10) and (6, 30) both lie about 17 points from the centre (20, 20), so the
    // band has to cover that distance while leaving the centre open.
    ring->setThicknessRatio(0.2);
    ring->setTrackTintColor(kSnapshotBlue);
    ring->setProgressTintColor(UIColor::redColor());
    // A quarter of the turn runs from twelve o'clock to three, which holds (34, 10) but not (6,
    // 30).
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
            // Clear turns what it fills transparent instead of painting over it. If the view drew
            // straight into the shared bitmap, this would also wipe out the green behind it; drawn
            // in its own layer, it only opens a hole in the red.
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
    // Inside the cleared 10 x 10 square the parent's green shows through; (15, 15) lies outside it
    // and keeps the red.
    EXPECT_EQ(layered->bitmap->pixel(5, 5), kSnapshotGreenPixel);
    EXPECT_EQ(layered->bitmap->pixel(15, 15), kSnapshotRedPixel);
}

namespace {

// The texts a label lays down, as the renderer records them.
std::vector<DrawOperation> textsOf(UILabel& label)
{
    // A context made this way records its operations, so the label's text can be compared as
    // strings, without reading glyphs from pixels.
    CGContext context;
    renderViewInContext(label, context);
    std::vector<DrawOperation> texts;
    for (const auto& operation : context.operations())
        if (operation.name == "text")
            texts.push_back(operation);
    // Kept in drawing order, which for a wrapped label is expected to be from the top line down.
    return texts;
}

}

TEST(ViewSnapshot, ALabelOfManyLinesWrapsWithinItsFrameAndOneWithoutRoomDrawsNothing)
{
    // The last two members have defaults, so the Chinese cases leave them out and only those with
    // other text or another break mode spell them out.
    struct Case {
        const char* what;
        CGRect frame;
        // 0 sets no limit, so only the frame's height bounds the number of lines.
        int numberOfLines;
        std::vector<std::string> lines;
        const char* text { "明天记得带水杯" };
        NSLineBreakMode mode { NSLineBreakMode::ByWordWrapping };
    };
    // Fifteen points a character, eighteen a line; at 15 "Wonderfulness"
    // is about 100 wide, a space 4.2.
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
        { "keeps Latin words whole", { 0, 0, 180, 60 }, 0, { "Wonderfulness", "Wonderfulness", "Wonderfulness" },
            "Wonderfulness Wonderfulness Wonderfulness" },
        { "breaks an address after its slash", { 0, 0, 150, 60 }, 0, { "见 www.example.com/", "page 好" }, "见 www.example.com/page 好" },
        { "keeps closing punctuation off a line's head", { 0, 0, 165, 60 }, 0, { "太好了，谢谢王老师费", "心！" },
            "太好了，谢谢王老师费心！" },
        { "breaks between characters when told to", { 0, 0, 180, 60 }, 0, { "Wonderfulness Wonderful", "ness Wonderfulness" },
            "Wonderfulness Wonderfulness Wonderfulness", NSLineBreakMode::ByCharWrapping },
    };
    for (const auto& c : cases) {
        auto label = UIView::make<UILabel>(c.frame);
        label->setFont(UIFont::systemFontOfSize(15));
        label->setNumberOfLines(c.numberOfLines);
        label->setLineBreakMode(c.mode);
        label->setText(c.text);
        const auto texts = textsOf(*label);
        std::vector<std::string> lines;
        for (const auto& text : texts) {
            lines.push_back(text.text);
            // numbers[1] is the line's top, so adding the line height of 18 gives its bottom. At a
            // height of 36 this leaves exactly two places, tops 0 and 18. Single-line cases are
            // left out of this check.
            if (c.numberOfLines != 1) {
                EXPECT_GE(text.numbers[1], 0) << c.what;
                EXPECT_LE(text.numbers[1] + 18, c.frame.height()) << c.what << ": " << text.text << " below the frame";
            }
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        // Compares the label's own count with what was drawn, only where all the text is shown:
        // cases with a line limit, an ellipsis or no lines are skipped. The emptiness test must
        // come before back(), which is undefined on an empty vector.
        if (c.numberOfLines == 0 && !c.lines.empty() && !c.lines.back().ends_with("…")) {
            EXPECT_EQ(label->displayedLineCount(), int(c.lines.size())) << c.what << ": measured as drawn";
        }
    }
}

TEST(ViewSnapshot, ALabelsPictureSetsLatinWordsWhole)
{
    // In the picture: three bands of ink, none reaching past one word.
    auto label = UIView::make<UILabel>(CGRect(0, 0, 180, 57));
    label->setFont(UIFont::systemFontOfSize(16));
    label->setNumberOfLines(0);
    label->setText("Wonderfulness Wonderfulness Wonderfulness");
    auto image = imageOfView(*label, 1);
    ASSERT_TRUE(image && image->bitmap);
    // Stays -1 if nothing is drawn, which fails the lower bound at the end.
    int rightmost = -1;
    std::vector<bool> inkedRows(57, false);
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 180; ++x)
            if (image->bitmap->pixel(x, y).alpha > 40) {
                inkedRows[size_t(y)] = true;
                rightmost = std::max(rightmost, x);
            }
    int bands = 0;
    // Counts a band at each inked row whose predecessor is blank; the y == 0 test keeps the lookup
    // from running before the first row. Rows 3 to 14 and 20 to 31 inked would give two.
    for (size_t y = 0; y < inkedRows.size(); ++y)
        if (inkedRows[y] && (y == 0 || !inkedRows[y - 1]))
            ++bands;
    EXPECT_EQ(bands, 3);
    // The word is about 100 wide at size 15, so about 107 at 16. A second word on the line would
    // reach far past that, and a broken word would fall short of 100.
    EXPECT_LE(rightmost, 107) << "a line holds one word";
    EXPECT_GE(rightmost, 100);
}

TEST(ViewSnapshot, AViewThatClipsWithRoundCornersClipsThemOff)
{
    auto avatar = UIView::make(CGRect(0, 0, 40, 40));
    // Half the side, so the visible shape is a circle. Pixel (1, 1) is about 26 points from the
    // centre, well outside the radius of 20.
    avatar->layer().cornerRadius = 20;
    avatar->setClipsToBounds(true);
    auto picture = UIView::make(CGRect(0, 0, 40, 40));
    picture->setBackgroundColor(kSnapshotBlue);
    // The avatar has no colour of its own: the blue comes from the child, so a transparent corner
    // proves the child was cut and not just a rounded background.
    avatar->addSubview(picture);
    auto image = imageOfView(*avatar, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap->pixel(1, 1).alpha, 0) << "the corner is cut off";
    EXPECT_EQ(image->bitmap->pixel(20, 20), kSnapshotBluePixel);
    avatar->layer().cornerRadius = 0;
    // Clipping is still on, but with no radius it follows the plain rectangle, which the child
    // fills to the corner.
    EXPECT_EQ(imageOfView(*avatar, 1)->bitmap->pixel(1, 1), kSnapshotBluePixel) << "square corners without a radius";
}

TEST(ViewSnapshot, AScrollViewShowsItsContentOnlyWithinItsFrame)
{
    // A strip over a list that starts below it: a row scrolled up past the
    // list's top edge is not drawn over the strip.
    auto screen = UIView::make(CGRect(0, 0, 40, 60));
    screen->setBackgroundColor(UIColor::whiteColor());
    // Has no background, so it hides nothing although it is added last. The white seen there must
    // come from the list's clipping.
    auto strip = UIView::make(CGRect(0, 0, 40, 20));
    auto list = UIView::make<UIScrollView>(CGRect(0, 20, 40, 40));
    list->setContentSize({ 40, 200 });
    auto row = UIView::make(CGRect(0, 0, 40, 30));
    row->setBackgroundColor(kSnapshotBlue);
    list->addSubview(row);
    screen->addSubview(list);
    screen->addSubview(strip);
    // Moves the content up by 20: the row, 30 high, would cover 0 to 30 on the screen, and the
    // list starting at 20 leaves rows 20 to 29 visible.
    list->setContentOffset({ 0, 20 });
    const PixelCase cases[] = {
        { "the strip's place stays white", 20, 10, kSnapshotWhitePixel },
        { "the row's part still in the list", 20, 25, kSnapshotBluePixel },
        { "below the row", 20, 45, kSnapshotWhitePixel },
    };
    auto image = imageOfView(*screen, 1);
    ASSERT_TRUE(image);
    for (const auto& c : cases)
        EXPECT_EQ(image->bitmap->pixel(c.x, c.y), c.expected) << c.what;

    // Clipping was never switched on above, so the first picture also shows that a scroll view
    // clips by default. Switched off, the row's upper 20 points appear in the strip's place.
    list->setClipsToBounds(false);
    EXPECT_EQ(imageOfView(*screen, 1)->bitmap->pixel(20, 10), kSnapshotBluePixel) << "one told not to clip runs over";
}

TEST(ViewSnapshot, AViewsTransformTurnsAndScalesItAboutItsCentre)
{
    // A 40 x 20 bar, red on its left half and blue on its right, in the
    // middle of a 60 x 60 root.
    auto root = UIView::make(CGRect(0, 0, 60, 60));
    root->setBackgroundColor(UIColor::whiteColor());
    auto bar = UIView::make(CGRect(10, 20, 40, 20));
    auto left = UIView::make(CGRect(0, 0, 20, 20));
    left->setBackgroundColor(UIColor::redColor());
    auto right = UIView::make(CGRect(20, 0, 20, 20));
    right->setBackgroundColor(kSnapshotBlue);
    bar->addSubview(left);
    bar->addSubview(right);
    root->addSubview(bar);
    // For each transform, one point per colour and one just outside the bar, all in root
    // coordinates, plus the upright box around the bar as shown.
    struct Case {
        const char* what;
        CGAffineTransform transform;
        CGPoint red;
        CGPoint blue;
        CGPoint white;
        CGRect inWindow;
    };
    // The bar turns about its centre, (30, 30). With y downwards +pi/2 maps an offset (x, y) to
    // (-y, x), so the middle of the red half's outer part, at (-15, 0), goes to (0, -15), which is
    // (30, 15).
    const Case cases[] = {
        { "upright", CGAffineTransform::identity(), { 15, 30 }, { 45, 30 }, { 30, 15 }, { 10, 20, 40, 20 } },
        // A quarter turn clockwise on the screen: the left end goes up.
        { "turned by +pi/2", CGAffineTransform::rotation(M_PI / 2), { 30, 15 }, { 30, 45 }, { 15, 30 }, { 20, 10, 20, 40 } },
        { "turned by -pi/2", CGAffineTransform::rotation(-M_PI / 2), { 30, 45 }, { 30, 15 }, { 15, 30 }, { 20, 10, 20, 40 } },
        { "halved", CGAffineTransform { 0.5, 0, 0, 0.5, 0, 0 }, { 25, 30 }, { 35, 30 }, { 15, 30 }, { 20, 25, 20, 10 } },
        { "moved", CGAffineTransform { 1, 0, 0, 1, 0, 15 }, { 15, 45 }, { 45, 45 }, { 30, 30 }, { 10, 35, 40, 20 } },
    };
    for (const auto& c : cases) {
        // Replaces the previous transform and does not add to it, so each case starts from the
        // upright bar.
        bar->setTransform(c.transform);
        auto image = imageOfView(*root, 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bitmap->pixel(int(c.red.x), int(c.red.y)), kSnapshotRedPixel) << c.what;
        EXPECT_EQ(image->bitmap->pixel(int(c.blue.x), int(c.blue.y)), kSnapshotBluePixel) << c.what;
        EXPECT_EQ(image->bitmap->pixel(int(c.white.x), int(c.white.y)), kSnapshotWhitePixel) << c.what;
        // Where it shows is where a finger finds it.
        const CGRect shown = bar->frameInWindow();
        // The tolerance is for the rotations: the cosine of pi/2 in floating point is tiny but not
        // zero. The root starts at (0, 0), so its coordinates serve as window ones.
        EXPECT_NEAR(shown.minX(), c.inWindow.minX(), 1e-6) << c.what;
        EXPECT_NEAR(shown.minY(), c.inWindow.minY(), 1e-6) << c.what;
        EXPECT_NEAR(shown.width(), c.inWindow.width(), 1e-6) << c.what;
        EXPECT_NEAR(shown.height(), c.inWindow.height(), 1e-6) << c.what;
        // The touch point has to be taken back through the transform to reach the right child. A
        // miss falls to the root, not to the bar's untransformed frame.
        EXPECT_EQ(root->hitTest(c.red), left) << c.what;
        EXPECT_EQ(root->hitTest(c.blue), right) << c.what;
        EXPECT_EQ(root->hitTest(c.white), root) << c.what;
    }
    // The outline says where it shows; the view's own image is upright,
    // whatever turns it on screen.
    bar->setTransform(CGAffineTransform::rotation(M_PI / 2));
    EXPECT_NE(outlineLine(*bar).find(" transform=shown(20,10,20,40),turned90°"), std::string::npos) << outlineLine(*bar);
    // Only the view that carries the transform reports it; a child turned along with its parent
    // does not.
    EXPECT_EQ(outlineLine(*left).find("transform="), std::string::npos);
    auto own = imageOfView(*bar, 1);
    // Still 40 wide and red on the left: a view's transform applies when its parent draws it, not
    // when the view itself is the one rendered.
    EXPECT_EQ(own->bitmap->width(), 40);
    EXPECT_EQ(own->bitmap->pixel(5, 10), kSnapshotRedPixel);
}

TEST(ViewSnapshot, AFieldsSideViewsAreDrawnAtItsEndsPerTheirModes)
{
    auto field = UIView::make<UITextField>(CGRect(0, 0, 100, 40));
    auto icon = UIView::make<UIImageView>(CGRect(0, 0, 26, 15));
    icon->setImage(UIImage::imageWithColor(kSnapshotBlue, { 26, 15 }, 1));
    auto button = UIView::make(CGRect(0, 0, 20, 20));
    button->setBackgroundColor(kSnapshotGreen);
    field->setLeftView(icon);
    field->setRightView(button);
    struct Case {
        const char* what;
        UITextFieldViewMode mode;
        bool shown;
    };
    // The field never starts editing, so the two editing modes are told apart by this state alone:
    // WhileEditing hides the views and UnlessEditing shows them.
    const Case cases[] = {
        { "never, by default", UITextFieldViewMode::Never, false },
        { "always", UITextFieldViewMode::Always, true },
        { "while editing, not editing", UITextFieldViewMode::WhileEditing, false },
        { "unless editing, not editing", UITextFieldViewMode::UnlessEditing, true },
    };
    for (const auto& c : cases) {
        field->setLeftViewMode(c.mode);
        field->setRightViewMode(c.mode);
        field->layoutIfNeeded();
        // Centred down the field: (40 - 15) / 2 = 12.5 for the icon and (40 - 20) / 2 = 10 for the
        // button, which starts at 100 - 20 = 80. The frames are expected in every mode, also where
        // the views are not shown.
        EXPECT_EQ(icon->frame(), CGRect(0, 12.5, 26, 15)) << c.what << ": at the left end, centred down";
        EXPECT_EQ(button->frame(), CGRect(80, 10, 20, 20)) << c.what << ": at the right end";
        auto image = imageOfView(*field, 1);
        ASSERT_TRUE(image);
        // Compares two booleans, so a view drawn when it should be hidden fails just as one that
        // is missing. The samples are near the middle of each side view.
        EXPECT_EQ(image->bitmap->pixel(13, 20) == kSnapshotBluePixel, c.shown) << c.what << ": the left view";
        EXPECT_EQ(image->bitmap->pixel(90, 20) == kSnapshotGreenPixel, c.shown) << c.what << ": the right view";
    }
    // A new left view takes the old one's place.
    auto other = UIView::make<UIImageView>(CGRect(0, 0, 10, 10));
    field->setLeftView(other);
    // Checked without another layout, so the swap has to happen in the setter itself.
    EXPECT_EQ(icon->superview(), nullptr);
    EXPECT_EQ(other->superview(), field);
}

TEST(ViewSnapshot, TheLoadMoreFooterShowsTheTitleOfItsState)
{
    auto list = UIView::make<UIScrollView>(CGRect(0, 0, 320, 200));
    // Shorter than the list's 200, so the footer below the content, from 150 to 194, is in view
    // without scrolling.
    list->setContentSize({ 320, 150 });
    // The block does nothing, so the footer stays in its loading state until the test ends it.
    auto footer = RefreshFooter::footerWithRefreshingBlock([] { });
    list->setRefreshFooter(footer);
    // Lays out and renders afresh on each call, so the title reflects the state at that moment. It
    // uses EXPECT throughout because gtest's ASSERT macros need a function returning void.
    auto titlesDrawn = [&] {
        list->layoutIfNeeded();
        CGContext context;
        // Has to be asked for before rendering; the texts then come with their rectangles, which
        // the position checks below need.
        context.noteDrawnTexts();
        renderViewInContext(*list, context);
        std::vector<std::string> texts;
        for (const auto& drawn : context.drawnTexts()) {
            texts.push_back(drawn.text);
            EXPECT_GE(drawn.rect.minY(), 150) << drawn.text << " in the footer, below the content";
            EXPECT_LE(drawn.rect.maxY(), 194) << drawn.text;
            EXPECT_NEAR(drawn.rect.center().x, 160, 1) << drawn.text << " centred";
        }
        return texts;
    };
    EXPECT_EQ(titlesDrawn(), std::vector<std::string> { "上拉加载更多" });
    footer->beginRefreshing();
    EXPECT_EQ(titlesDrawn(), std::vector<std::string> { "正在加载…" });
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(titlesDrawn(), std::vector<std::string> { "没有更多数据了" });
    footer->setHidden(true);
    // With no texts the loop's position checks do not run, so the empty list is the whole test
    // here.
    EXPECT_TRUE(titlesDrawn().empty()) << "a hidden footer shows nothing";
}
