#include "kit/image_custom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sprout {
namespace {

using platform::Image;
using platform::ImagePtr;
using platform::ImageSize;
using platform::PixelColor;
using platform::PixelFormat;

TEST(ImageWithColor, FilledContextOfTheSizeAtScaleOne)
{
    const PixelColor translucent { 10, 20, 30, 128 };
    const ImagePtr image = UIImageCustom::imageWithColor(translucent, { 3, 2 });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);
    EXPECT_EQ(image->scale(), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image->pixel(x, y), translucent);

    const ImagePtr fractional = UIImageCustom::imageWithColor(translucent, { 2.4, 0.6 });
    ASSERT_TRUE(fractional);
    EXPECT_EQ(fractional->width(), 2);
    EXPECT_EQ(fractional->height(), 1);
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 0, 5 }));
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 5, -1 }));
    EXPECT_FALSE(UIImageCustom::imageWithColor(translucent, { 1e6, 1e6 }));
}

TEST(BlurryImage, BoxSideFollowsTheLevel)
{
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
    const ImagePtr blurred = UIImageCustom::blurryImage(std::make_shared<const Image>(edge), 0.35);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->width(), 200);
    EXPECT_EQ(blurred->height(), 20);
    // Far from the edge nothing changes; across it the ramp rises steadily.
    EXPECT_EQ(blurred->pixel(5, 10).red, 0);
    EXPECT_EQ(blurred->pixel(195, 10).red, 255);
    EXPECT_NEAR(blurred->pixel(100, 10).red, 128, 6);
    for (int x = 60; x < 140; ++x)
        EXPECT_LE(blurred->pixel(x, 10).red, blurred->pixel(x + 1, 10).red) << x;
    EXPECT_GT(blurred->pixel(80, 10).red, 10);
    EXPECT_LT(blurred->pixel(120, 10).red, 245);
    // Rows are blurred alike because the picture is the same down every column.
    EXPECT_EQ(blurred->pixel(90, 0), blurred->pixel(90, 19));

    EXPECT_FALSE(UIImageCustom::blurryImage(nullptr, 0.5));
}

TEST(BlurryImage, TransparentPixelsLendNoColour)
{
    // Opaque red beside fully transparent green.
    Image source = Image::filled(100, 4, PixelFormat::Rgba8, { 255, 0, 0, 255 });
    for (int y = 0; y < 4; ++y)
        for (int x = 50; x < 100; ++x)
            source.setPixel(x, y, { 0, 255, 0, 0 });
    const ImagePtr blurred = UIImageCustom::blurryImage(std::make_shared<const Image>(source), 0.2);
    for (int x = 40; x < 60; ++x) {
        const PixelColor p = blurred->pixel(x, 2);
        if (p.alpha > 0) {
            EXPECT_GT(p.red, 240) << x;
            EXPECT_EQ(p.green, 0) << x;
        }
    }
    EXPECT_LT(blurred->pixel(55, 2).alpha, 128);
    EXPECT_GT(blurred->pixel(55, 2).alpha, 0);
}

TEST(ApplyBlur, TintedFillComesOutAsTheTint)
{
    const PixelColor tint { 200, 100, 50, 128 };
    const ImagePtr image = UIImageCustom::applyBlurWithRadius(30, tint, 1.8, nullptr, { 40, 30 });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 40);
    EXPECT_EQ(image->height(), 30);
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(image->pixel(x, y), tint);
    EXPECT_FALSE(UIImageCustom::applyBlurWithRadius(30, tint, 1.8, nullptr, { 0, 0 }));
}

}
}
