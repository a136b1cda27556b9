/*
 * Checks the pixel image type: how a buffer becomes an image, how scale and orientation change the
 * size it reports, and how turning, resizing and format changes treat the pixels. Small grey
 * pictures from grey() can be followed by hand, and redChannel() reads results back in the same
 * row order, so expectations are plain lists. Scale and orientation are kept beside the stored
 * pixels, which stay as they are until upright() turns them.
 */
#include "platform/media/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sprout::platform {
namespace {

// Takes one value per pixel, row by row, and repeats it for red, green and blue. The list must
// hold width x height values, since a buffer of another length gives an empty image.
Image grey(int width, int height, std::vector<std::uint8_t> values)
{
    std::vector<std::uint8_t> pixels;
    for (std::uint8_t v : values)
        pixels.insert(pixels.end(), { v, v, v });
    return Image(width, height, PixelFormat::Rgb8, std::move(pixels));
}

// One channel is enough for pictures from grey(), where all three are equal.
std::vector<std::uint8_t> redChannel(const Image& image)
{
    std::vector<std::uint8_t> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixel(x, y).red);
    return values;
}

struct FitCase {
    PixelSize size;
    int limit;
    PixelSize expected;
};

TEST(FitWithin, LongerSideBecomesTheLimitAndNothingGrows)
{
    // 3000 x 2000 at 1280 gives 2000 * 1280 / 3000 = 853.3, so 853. For 1281 x 10 the short side
    // is 9.99 and rounds to 10, where cutting off would give 9. 10000 x 2 at 160 would leave 0.03
    // of a row, so a side never drops below 1. A limit of 0 means no limit.
    const FitCase cases[] = {
        { { 4000, 3000 }, 1280, { 1280, 960 } },
        { { 3000, 4000 }, 1280, { 960, 1280 } },
        { { 2000, 2000 }, 1280, { 1280, 1280 } },
        { { 3000, 2000 }, 1280, { 1280, 853 } },
        { { 2000, 3000 }, 1280, { 853, 1280 } },
        { { 1000, 800 }, 1280, { 1000, 800 } },
        { { 1280, 1280 }, 1280, { 1280, 1280 } },
        { { 1281, 10 }, 1280, { 1280, 10 } },
        { { 10000, 2 }, 160, { 160, 1 } },
        { { 500, 400 }, 0, { 500, 400 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " to " + std::to_string(c.limit));
        EXPECT_EQ(fitWithin(c.size, c.limit), c.expected);
    }
}

TEST(ImageValue, BufferOfTheWrongLengthGivesAnEmptyImage)
{
    // Four Rgb8 pixels need 12 bytes and four Rgba8 pixels need 16. The 12 bytes of the next line
    // would fit Rgb8, so the format decides the length wanted.
    EXPECT_TRUE(Image(2, 2, PixelFormat::Rgb8, std::vector<std::uint8_t>(11)).isEmpty());
    EXPECT_TRUE(Image(2, 2, PixelFormat::Rgba8, std::vector<std::uint8_t>(12)).isEmpty());
    EXPECT_TRUE(Image(0, 2, PixelFormat::Rgb8, {}).isEmpty());
    EXPECT_FALSE(Image(2, 2, PixelFormat::Rgba8, std::vector<std::uint8_t>(16)).isEmpty());
}

TEST(ImageValue, SizeIsInPointsAsShown)
{
    const Image stored = Image::filled(3264, 2448, PixelFormat::Rgb8, {});
    EXPECT_EQ(stored.size(), (ImageSize { 3264, 2448 }));
    EXPECT_EQ(stored.withScale(1, ImageOrientation::Right).size(), (ImageSize { 2448, 3264 }));
    // A quarter turn swaps the sides and the scale divides them: 2448 / 2 = 1224 and 3264 / 2 =
    // 1632. Down is a half turn, so below the sides stay in place.
    EXPECT_EQ(stored.withScale(2, ImageOrientation::LeftMirrored).size(), (ImageSize { 1224, 1632 }));
    EXPECT_EQ(stored.withScale(2, ImageOrientation::Down).size(), (ImageSize { 1632, 1224 }));
}

TEST(ImageValue, UprightTurnsThePixelsAsTheOrientationSays)
{
    // Stored 3 x 2:  1 2 3 / 4 5 6
    const Image stored = grey(3, 2, { 1, 2, 3, 4, 5, 6 });
    struct Case {
        ImageOrientation orientation;
        int width;
        std::vector<std::uint8_t> shown;
    };
    // Right turns the stored picture clockwise: its first shown row, 4 1, is the left column read
    // from the bottom up. Left turns it the other way and starts with 3 6. LeftMirrored swaps rows
    // with columns, giving 1 4, 2 5, 3 6. The four quarter turns make the picture 2 wide.
    const Case cases[] = {
        { ImageOrientation::Up, 3, { 1, 2, 3, 4, 5, 6 } },
        { ImageOrientation::Down, 3, { 6, 5, 4, 3, 2, 1 } },
        { ImageOrientation::UpMirrored, 3, { 3, 2, 1, 6, 5, 4 } },
        { ImageOrientation::DownMirrored, 3, { 4, 5, 6, 1, 2, 3 } },
        { ImageOrientation::Right, 2, { 4, 1, 5, 2, 6, 3 } },
        { ImageOrientation::Left, 2, { 3, 6, 2, 5, 1, 4 } },
        { ImageOrientation::LeftMirrored, 2, { 1, 4, 2, 5, 3, 6 } },
        { ImageOrientation::RightMirrored, 2, { 6, 3, 5, 2, 4, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Image shown = stored.withScale(2, c.orientation).upright();
        EXPECT_EQ(shown.orientation(), ImageOrientation::Up);
        EXPECT_EQ(shown.scale(), 2);
        EXPECT_EQ(shown.width(), c.width);
        EXPECT_EQ(redChannel(shown), c.shown);
    }
}

TEST(ImageResize, ShrinkingAveragesTheCoveredArea)
{
    struct Case {
        const char* name;
        Image source;
        PixelSize target;
        std::vector<std::uint8_t> expected;
    };
    // Going from 3 pixels to 2, each result covers one and a half sources: (0 + 90 / 2) / 1.5 = 30
    // and (90 / 2 + 180) / 1.5 = 150. The stripes average 127.5 and round up to 128. When
    // enlarging 2 to 4, the inner pixels lie a quarter and three quarters of the way from 0 to
    // 200, and the outer ones keep the end values.
    const Case cases[] = {
        { "stripes halve to their mean", grey(4, 1, { 0, 255, 0, 255 }), { 2, 1 }, { 128, 128 } },
        { "a third of a pixel counts a third", grey(3, 1, { 0, 90, 180 }), { 2, 1 }, { 30, 150 } },
        { "rows and columns together", grey(2, 2, { 0, 100, 200, 100 }), { 1, 1 }, { 100 } },
        { "enlarging interpolates between the ends", grey(2, 1, { 0, 200 }), { 4, 1 }, { 0, 50, 150, 200 } },
        { "same size is untouched", grey(2, 1, { 7, 9 }), { 2, 1 }, { 7, 9 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = c.source.resized(c.target.width, c.target.height);
        ASSERT_EQ(result.width(), c.target.width);
        ASSERT_EQ(result.height(), c.target.height);
        EXPECT_EQ(redChannel(result), c.expected);
    }
}

TEST(ImageResize, FlatColourStaysExactAtAwkwardRatios)
{
    const PixelColor colour { 200, 17, 93, 255 };
    const Image flat = Image::filled(1500, 1125, PixelFormat::Rgb8, colour);
    // 1500 / 1280 is about 1.17, so the covered areas have uneven weights, and any rounding loss
    // in their sum would shift the colour.
    const Image scaled = flat.scaledToFit(1280);
    ASSERT_EQ(scaled.width(), 1280);
    ASSERT_EQ(scaled.height(), 960);
    // The steps of 37 and 41 sample 832 pixels across the whole picture instead of visiting over a
    // million.
    for (int y = 0; y < scaled.height(); y += 37)
        for (int x = 0; x < scaled.width(); x += 41)
            ASSERT_EQ(scaled.pixel(x, y), colour) << x << "," << y;
}

TEST(ImageResize, TransparentPixelsLendNoColour)
{
    // An opaque red pixel beside a fully transparent green one. Colour is weighted by alpha, so
    // green counts for nothing and red stays 255, while alpha itself averages to 127.5 and rounds
    // to 128. A plain mean would give a muddy 128, 128, 0.
    const Image source(2, 1, PixelFormat::Rgba8, { 255, 0, 0, 255, 0, 255, 0, 0 });
    const Image half = source.resized(1, 1);
    EXPECT_EQ(half.pixel(0, 0), (PixelColor { 255, 0, 0, 128 }));
}

TEST(ImageResize, ScaledToFitKeepsSmallPicturesAndShowingState)
{
    const Image small = Image::filled(100, 50, PixelFormat::Rgb8, { 1, 2, 3, 255 }).withScale(2, ImageOrientation::Left);
    EXPECT_EQ(small.scaledToFit(1280), small);
    // The limit is measured in stored pixels: at scale 2 this picture is already 150 points long,
    // yet it is still halved to 150 x 50 pixels.
    const Image big = Image::filled(300, 100, PixelFormat::Rgb8, {}).withScale(2, ImageOrientation::Left);
    const Image fitted = big.scaledToFit(150);
    EXPECT_EQ(fitted.width(), 150);
    EXPECT_EQ(fitted.height(), 50);
    EXPECT_EQ(fitted.scale(), 2);
    EXPECT_EQ(fitted.orientation(), ImageOrientation::Left);
    // A target side of zero gives an empty image instead of failing.
    EXPECT_TRUE(big.resized(0, 10).isEmpty());
}

TEST(ImageValue, FormatChangeAddsOpaqueAlphaAndDropsIt)
{
    const Image rgb = grey(2, 1, { 10, 20 });
    const Image rgba = rgb.withFormat(PixelFormat::Rgba8);
    EXPECT_EQ(rgba.pixel(1, 0), (PixelColor { 20, 20, 20, 255 }));
    // The round trip loses nothing here because the alpha that is dropped was opaque.
    EXPECT_EQ(rgba.withFormat(PixelFormat::Rgb8), rgb);
}

TEST(PixelColorTest, ComponentsAreClampedAndRounded)
{
    // 0.5 * 255 is 127.5 and rounds up to 128, and 0.2 * 255 is 51. Values outside 0 to 1 are
    // clamped first, so 2.0 cannot wrap round in a byte.
    EXPECT_EQ(PixelColor::fromComponents(1.0, 0.5, 0.0, 1.0), (PixelColor { 255, 128, 0, 255 }));
    EXPECT_EQ(PixelColor::fromComponents(2.0, -1.0, 0.2, 0.0), (PixelColor { 255, 0, 51, 0 }));
}

}
}
