#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"

#include "support/view_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace sprout::platform;

namespace {

using sprout::fixtures::drawnImage;

constexpr PixelColor kImageContextClear { 0, 0, 0, 0 };
constexpr PixelColor kImageContextRed { 255, 0, 0, 255 };
constexpr PixelColor kImageContextBlue { 0, 0, 255, 255 };
const UIColor kImageContextBlueColor { 0, 0, 1, 1 };

PixelColor pixelAt(const UIImagePtr& image, int x, int y)
{
    return image->bitmap->pixel(x, y);
}

// Where an image's ink ends on the right (-1 without ink) and how much of
// it there is (the alphas summed).
struct ImageContextInk {
    int rightmost { -1 };
    double amount { 0 };
};

ImageContextInk imageContextInk(const UIImagePtr& image)
{
    ImageContextInk ink;
    if (!image || !image->bitmap)
        return ink;
    for (int x = 0; x < image->bitmap->width(); ++x)
        for (int y = 0; y < image->bitmap->height(); ++y) {
            const int alpha = image->bitmap->pixel(x, y).alpha;
            ink.amount += alpha;
            if (alpha > 40)
                ink.rightmost = x;
        }
    return ink;
}

}

TEST(ImageContext, FilledCircleCoversItsCentreAndLeavesTheCornersClear)
{
    auto image = drawnImage({ 20, 20 }, false, 1, [](CGContext& context) {
        context.setFillColor(UIColor::redColor());
        context.fillEllipseInRect(CGRect(0, 0, 20, 20));
    });
    ASSERT_TRUE(image && image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 20);
    EXPECT_EQ(image->size, (CGSize { 20, 20 }));
    EXPECT_EQ(pixelAt(image, 10, 10), kImageContextRed);
    EXPECT_EQ(pixelAt(image, 0, 0), kImageContextClear);
    EXPECT_EQ(pixelAt(image, 19, 19), kImageContextClear);
    EXPECT_EQ(pixelAt(image, 10, 0).red, 255) << "the top edge is inside";
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "closed";
}

TEST(ImageContext, ArcFromTheTopFillsAClockwiseQuarterPie)
{
    // A progress pie at a quarter: centre, up to twelve o'clock, clockwise to
    // three o'clock, back to the centre.
    auto image = drawnImage({ 40, 40 }, false, 1, [](CGContext& context) {
        context.setFillColor(kImageContextBlueColor);
        context.moveToPoint(20, 20);
        context.addArc(20, 20, 20, -M_PI / 2, 0, 0);
        context.closePath();
        context.fillPath();
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(image, 30, 10), kImageContextBlue) << "upper right quarter";
    EXPECT_EQ(pixelAt(image, 10, 10), kImageContextClear) << "upper left";
    EXPECT_EQ(pixelAt(image, 30, 30), kImageContextClear) << "lower right";
    EXPECT_EQ(pixelAt(image, 10, 30), kImageContextClear) << "lower left";

    auto other = drawnImage({ 40, 40 }, false, 1, [](CGContext& context) {
        context.setFillColor(kImageContextBlueColor);
        context.moveToPoint(20, 20);
        context.addArc(20, 20, 20, -M_PI / 2, 0, 1);
        context.closePath();
        context.fillPath();
    });
    EXPECT_EQ(pixelAt(other, 30, 10), kImageContextClear) << "1 runs the other way: three quarters";
    EXPECT_EQ(pixelAt(other, 10, 10), kImageContextBlue);
    EXPECT_EQ(pixelAt(other, 30, 30), kImageContextBlue);
}

TEST(ImageContext, StrokesClipsAndBlendModes)
{
    auto image = drawnImage({ 30, 30 }, false, 1, [](CGContext& context) {
        context.setFillColor(UIColor::redColor());
        context.fillRect(CGRect(0, 0, 30, 30));
        // Clear blend punches a hole.
        context.setBlendMode(CGBlendMode::Clear);
        context.fillRect(CGRect(10, 10, 10, 10));
        context.setBlendMode(CGBlendMode::Normal);
        // A stroke of width 2 along x = 25 paints 24..26 only.
        context.setStrokeColor(kImageContextBlueColor);
        context.setLineWidth(2);
        context.moveToPoint(25, 0);
        context.addLineToPoint(25, 30);
        context.strokePath();
        // Nothing beyond the clip.
        context.saveGState();
        context.clipToRect(CGRect(0, 0, 5, 30));
        context.setFillColor(UIColor { 0, 1, 0, 1 });
        context.fillRect(CGRect(0, 0, 30, 5));
        context.restoreGState();
    });
    EXPECT_EQ(pixelAt(image, 15, 15), kImageContextClear);
    EXPECT_EQ(pixelAt(image, 22, 15), kImageContextRed);
    EXPECT_EQ(pixelAt(image, 24, 15), kImageContextBlue);
    EXPECT_EQ(pixelAt(image, 25, 15), kImageContextBlue);
    EXPECT_EQ(pixelAt(image, 27, 15), kImageContextRed);
    EXPECT_EQ(pixelAt(image, 2, 2), (PixelColor { 0, 255, 0, 255 }));
    EXPECT_EQ(pixelAt(image, 8, 2), kImageContextRed) << "clipped away";
}

TEST(ImageContext, GradientRunsFromTheFirstColourToTheLast)
{
    auto image = drawnImage({ 100, 4 }, false, 1, [](CGContext& context) {
        context.drawLinearGradient({ UIColor::blackColor(), UIColor::whiteColor() }, { 0, 1 }, { 0, 0 }, { 100, 0 });
    });
    EXPECT_LE(pixelAt(image, 0, 2).red, 3);
    EXPECT_GE(pixelAt(image, 99, 2).red, 252);
    EXPECT_NEAR(pixelAt(image, 50, 2).red, 128, 3);
    EXPECT_EQ(pixelAt(image, 50, 2).alpha, 255);
}

TEST(ImageContext, AlphaOpacityAndScale)
{
    // A half-transparent fill stays half transparent in a context that is
    // not opaque; an opaque one has no alpha and starts black.
    auto translucent = drawnImage({ 4, 4 }, false, 1, [](CGContext& context) {
        context.setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
        context.fillRect(CGRect(0, 0, 2, 4));
    });
    EXPECT_EQ(translucent->bitmap->format(), PixelFormat::Rgba8);
    EXPECT_EQ(pixelAt(translucent, 0, 0).red, 255);
    EXPECT_NEAR(pixelAt(translucent, 0, 0).alpha, 128, 1);
    EXPECT_EQ(pixelAt(translucent, 3, 0), kImageContextClear);

    auto opaque = drawnImage({ 4, 4 }, true, 1, [](CGContext& context) {
        context.setFillColor(UIColor::redColor().colorWithAlphaComponent(0.5));
        context.fillRect(CGRect(0, 0, 2, 4));
    });
    EXPECT_EQ(opaque->bitmap->format(), PixelFormat::Rgb8);
    EXPECT_NEAR(pixelAt(opaque, 0, 0).red, 128, 1);
    EXPECT_EQ(pixelAt(opaque, 3, 0), (PixelColor { 0, 0, 0, 255 }));

    // At scale 2 a point is two pixels a side; scale 0 takes the screen's.
    auto retina = drawnImage({ 10, 6 }, false, 2, [](CGContext& context) {
        context.setFillColor(UIColor::redColor());
        context.fillRect(CGRect(0, 0, 1, 1));
    });
    EXPECT_EQ(retina->bitmap->width(), 20);
    EXPECT_EQ(retina->bitmap->height(), 12);
    EXPECT_EQ(retina->scale, 2);
    EXPECT_EQ(retina->size, (CGSize { 10, 6 }));
    EXPECT_EQ(pixelAt(retina, 1, 1), kImageContextRed);
    EXPECT_EQ(pixelAt(retina, 2, 2), kImageContextClear);
    UIScreen::mainScreen().setScale(3);
    auto screenScale = drawnImage({ 2, 2 }, false, 0, [](CGContext&) {});
    UIScreen::mainScreen().setScale(2);
    EXPECT_EQ(screenScale->bitmap->width(), 6);
}

TEST(ImageContext, ImagesAreDrawnStretchedAndStretchablesKeepTheirCaps)
{
    // A 3 x 1 picture: red, blue, red; stretchable with a one-pixel cap, so
    // only the blue middle widens.
    Image strip(3, 1, PixelFormat::Rgb8, { 255, 0, 0, 0, 0, 255, 255, 0, 0 });
    auto plain = UIImage::imageWithImage(strip);
    auto stretched = drawnImage({ 30, 2 }, false, 1, [&](CGContext& context) {
        context.drawImage(plain, CGRect(0, 0, 30, 2));
    });
    // A plain picture widens every pixel, smoothed between their centres.
    EXPECT_EQ(pixelAt(stretched, 2, 0), kImageContextRed);
    EXPECT_GT(pixelAt(stretched, 15, 1).blue, 230);
    EXPECT_EQ(pixelAt(stretched, 27, 1), kImageContextRed);
    EXPECT_GT(pixelAt(stretched, 8, 0).blue, 40) << "between red and blue";
    EXPECT_GT(pixelAt(stretched, 8, 0).red, 100);

    auto capped = UIImage::imageWithImage(strip.stretchable(1, 0));
    auto kept = drawnImage({ 30, 2 }, false, 1, [&](CGContext& context) {
        context.drawImage(capped, CGRect(0, 0, 30, 2));
    });
    EXPECT_EQ(pixelAt(kept, 0, 0), kImageContextRed);
    EXPECT_EQ(pixelAt(kept, 2, 0), kImageContextBlue);
    EXPECT_EQ(pixelAt(kept, 27, 1), kImageContextBlue);
    EXPECT_EQ(pixelAt(kept, 29, 1), kImageContextRed);
}

TEST(ImageContext, ContextsNestAndEachThreadHasItsOwn)
{
    UIGraphicsBeginImageContextWithOptions({ 2, 2 }, false, 1);
    CGContext* outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContextWithOptions({ 3, 3 }, false, 1);
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    std::thread([] { EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr); }).join();
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext()->bitmap->width(), 3);
    {
        // A context pushed over an image context is no image context: it
        // gives no image and End leaves it (and the image below) in place.
        CGContext recording;
        CGContext* image = UIGraphicsGetCurrentContext();
        UIGraphicsPushContext(recording);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), &recording);
        EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
        UIGraphicsEndImageContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), &recording);
        // The same context may be made current again over itself.
        UIGraphicsPushContext(recording);
        UIGraphicsPopContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), &recording);
        UIGraphicsPopContext();
        EXPECT_EQ(UIGraphicsGetCurrentContext(), image);
    }
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIGraphicsEndImageContext();
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr) << "ending or popping with nothing current does nothing";

    // An image context popped rather than ended is closed all the same.
    UIGraphicsBeginImageContextWithOptions({ 2, 2 }, false, 1);
    UIGraphicsPopContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    // A size beyond what an image may hold gives a context that only records.
    UIGraphicsBeginImageContextWithOptions({ 1e6, 1e6 }, false, 1);
    ASSERT_NE(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_EQ(UIGraphicsGetCurrentContext()->pixels(), nullptr);
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
    UIGraphicsEndImageContext();
}

TEST(ImageContext, BitmapContextDrawsOverAPicture)
{
    auto context = CGBitmapContextCreateWithImage(Image::filled(4, 4, PixelFormat::Rgb8, { 0, 255, 0, 255 }));
    context->setFillColor(UIColor::redColor());
    context->fillRect(CGRect(0, 0, 2, 2));
    auto image = CGBitmapContextCreateImage(*context);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(image, 1, 1), kImageContextRed);
    EXPECT_EQ(pixelAt(image, 3, 3), (PixelColor { 0, 255, 0, 255 }));
    EXPECT_EQ(context->describe(), "fillColor #FF0000\nfillRect 0 0 2 2\n") << "it records as it draws";
}

TEST(ImageContext, TextIsInkedWithinTheWidthItsMeasureGives)
{
    // Each glyph stands where the measure advances, Latin ones in the face
    // whose widths the measure takes: a line's ink ends before its measured
    // width, and near it, so neither face's own spacing shows.
    constexpr double kSize = 15;
    constexpr double kScale = 2;
    for (const UIFont& font : { UIFont::systemFontOfSize(kSize), UIFont::boldSystemFontOfSize(kSize), UIFont::fontWithName("Helvetica-Bold", kSize) })
        for (const char* text : { "WWWWWW", "iiiiiiiiii", "投稿到:", "Hello, 世界 2026!", "mmmm—…", "Sunflower Class" }) {
            const double width = measureText(text, font).width;
            UIImagePtr image = drawnImage({ width + 20, 20 }, false, kScale, [&](CGContext& context) {
                context.drawText(text, { 0, 0 }, font, UIColor::blackColor());
            });
            ASSERT_TRUE(image && image->bitmap);
            const int rightmostInk = imageContextInk(image).rightmost;
            ASSERT_GE(rightmostInk, 0) << text << " drew nothing in " << font.describe();
            EXPECT_LE(rightmostInk / kScale, width + (font.isBold() ? kSize / 25 : 0)) << text << " in " << font.describe();
            EXPECT_GE(rightmostInk / kScale, width - 0.3 * kSize) << text << " in " << font.describe();
        }
}

TEST(ImageContext, BoldTextIsInkedWiderAndHeavierThanRegular)
{
    // The same text in the two weights: the bold face's strokes are thicker
    // (more ink) and its advances wider (ink further right), Latin and
    // Chinese alike; the Chinese face has no bold, so it is emboldened.
    constexpr double kSize = 20;
    for (const char* text : { "Sunflower Class", "向日葵班", "Sunflower 向日葵班" }) {
        auto ink = [&](const UIFont& font) {
            UIImagePtr image = drawnImage({ 260, 30 }, false, 2, [&](CGContext& context) {
                context.drawText(text, { 0, 0 }, font, UIColor::blackColor());
            });
            return imageContextInk(image);
        };
        const auto regular = ink(UIFont::systemFontOfSize(kSize));
        const auto bold = ink(UIFont::boldSystemFontOfSize(kSize));
        EXPECT_GT(bold.amount, regular.amount * 1.15) << text;
        EXPECT_GT(bold.rightmost, regular.rightmost) << text;
        EXPECT_EQ(ink(UIFont::fontWithName("Helvetica-Bold", kSize)).amount, bold.amount) << text << ": a named bold face draws bold";
    }
}
