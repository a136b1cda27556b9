/*
 * Checks the pictures that UIImageCustom makes: plain colour fills, box-blurred copies and tinted
 * fills. The sources are drawn in code with simple areas of colour, so the expected pixels can be
 * worked out by hand. Sizes or sources that cannot yield a picture must give null.
 */
#include "kit/image_custom.h"

#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sprout {
namespace {

TEST(ImageWithColor, FilledContextOfTheSizeAtScaleOne)
{
    // The alpha is written as 128 / 255 so that it comes back as exactly 128 in the eight-bit
    // pixels compared below.
    const UIColor translucent = UIColor::rgb(10, 20, 30, 128 / 255.0);
    const UIImagePtr image = UIImageCustom::imageWithColor(translucent, { 3, 2 });
    ASSERT_TRUE(image && image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 3);
    EXPECT_EQ(image->bitmap->height(), 2);
    EXPECT_EQ(image->scale, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->bitmap->pixel(x, y), (PixelColor { 10, 20, 30, 128 }));

    // Sides go to the nearest whole pixel: 2.4 becomes 2 and 0.6 becomes 1. Cutting off would
    // leave a height of 0, and rounding up would give a width of 3.
    const UIImagePtr fractional = UIImageCustom::imageWithColor(translucent, { 2.4, 0.6 });
    ASSERT_TRUE(fractional);
    EXPECT_EQ(fractional->bitmap->width(), 2);
    EXPECT_EQ(fractional->bitmap->height(), 1);
    // Null is the answer to a zero side, a negative side and a size of 10^12 pixels, so callers
    // have to test the result.
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 0, 5 }));
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 5, -1 }));
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 1e6, 1e6 }));
}

TEST(BlurryImage, BoxSideFollowsTheLevel)
{
    // The levels from 0.1 to 2.0 fit one rule: times 100, cut to a whole number, then down to the
    // nearest smaller odd number. So 0.35 gives 35 and then 33, and 0.22 gives 22 and then 21. An
    // odd side has a middle pixel to centre the box on. The levels 0.05, 3.0, -1.0 and NaN get 49,
    // the side for 0.5.
    const std::pair<double, int> cases[] = {
        { 0.05, 49 }, { 3.0, 49 }, { -1.0, 49 }, { 0.35, 33 }, { 0.1, 9 },
        { 0.5, 49 },  { 0.51, 49 }, { 2.0, 199 }, { 1.0, 99 },  { 0.22, 21 }, { std::nan(""), 49 },
    };
    for (const auto& [level, side] : cases)
        EXPECT_EQ(UIImageCustom::boxSizeForBlurLevel(level), side) << level;
}

TEST(BlurryImage, SoftensEdgesAndKeepsFlatAreas)
{
    // Black left half, white right half.
    Image edge = Image::filled(200, 20, PixelFormat::Rgb8, { 0, 0, 0, 255 });
    for (int y = 0; y < 20; ++y)
        for (int x = 100; x < 200; ++x)
            edge.setPixel(x, y, { 255, 255, 255, 255 });
    // Level 0.35 means a box of side 33, which reaches 16 pixels to each side. Column 80 is 20
    // pixels from the white half, so its value above 10 further down needs more than one pass of
    // the box.
    const UIImagePtr blurred = UIImageCustom::blurryImage(UIImage::imageWithImage(edge), 0.35);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->bitmap->width(), 200);
    EXPECT_EQ(blurred->bitmap->height(), 20);
    // Far from the edge nothing changes; across it the ramp rises steadily.
    EXPECT_EQ(blurred->bitmap->pixel(5, 10).red, 0);
    EXPECT_EQ(blurred->bitmap->pixel(195, 10).red, 255);
    EXPECT_NEAR(blurred->bitmap->pixel(100, 10).red, 128, 6);
    for (int x = 60; x < 140; ++x)
        EXPECT_LE(blurred->bitmap->pixel(x, 10).red, blurred->bitmap->pixel(x + 1, 10).red) << x;
    EXPECT_GT(blurred->bitmap->pixel(80, 10).red, 10);
    EXPECT_LT(blurred->bitmap->pixel(120, 10).red, 245);
    // Rows are blurred alike because the picture is the same down every column.
    EXPECT_EQ(blurred->bitmap->pixel(90, 0), blurred->bitmap->pixel(90, 19));

    EXPECT_FALSE(UIImageCustom::blurryImage(nullptr, 0.5));
    // An image known by name has a size but no bitmap, so there is nothing to blur.
    UIImage::registerNamedImage("name only", { 10, 10 });
    EXPECT_FALSE(UIImageCustom::blurryImage(UIImage::imageNamed("name only"), 0.5));
}

TEST(BlurryImage, TransparentPixelsLendNoColour)
{
    // Opaque red beside fully transparent green.
    Image source = Image::filled(100, 4, PixelFormat::Rgba8, { 255, 0, 0, 255 });
    // A plain average of the channels would pull this invisible green into the red beside it.
    // Weighting colour by alpha keeps it out.
    for (int y = 0; y < 4; ++y)
        for (int x = 50; x < 100; ++x)
            source.setPixel(x, y, { 0, 255, 0, 0 });
    const UIImagePtr blurred = UIImageCustom::blurryImage(UIImage::imageWithImage(source), 0.2);
    for (int x = 40; x < 60; ++x) {
        const PixelColor p = blurred->bitmap->pixel(x, 2);
        // At alpha 0 the colour carries no meaning, so such pixels are skipped. The bound of 240
        // leaves room for rounding where alpha is small.
        if (p.alpha > 0) {
            EXPECT_GT(p.red, 240) << x;
            EXPECT_EQ(p.green, 0) << x;
        }
    }
    EXPECT_LT(blurred->bitmap->pixel(55, 2).alpha, 128);
    EXPECT_GT(blurred->bitmap->pixel(55, 2).alpha, 0);
}

TEST(ApplyBlur, TintedFillComesOutAsTheTint)
{
    const UIColor tint = UIColor::rgb(200, 100, 50, 128 / 255.0);
    const UIImagePtr image = UIImageCustom::applyBlurWithRadius(30, tint, 1.8, nullptr, { 40, 30 });
    ASSERT_TRUE(image && image->bitmap);
    EXPECT_EQ(image->bitmap->width(), 40);
    EXPECT_EQ(image->bitmap->height(), 30);
    // One colour has no edges to soften, so each sampled pixel must equal the tint exactly, alpha
    // included. The steps of 7 and 9 take 25 points spread over the picture.
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(image->bitmap->pixel(x, y), (PixelColor { 200, 100, 50, 128 }));
    EXPECT_FALSE(UIImageCustom::applyBlurWithRadius(30, tint, 1.8, nullptr, { 0, 0 }));
}

}
}
