/*
 * Exercises the picture codec by building synthetic gradients, encoding them, and comparing what
 * comes back after decoding. The helpers at the top make pictures, encode them and check the
 * result against the gradient formula, so a test needs no picture files of its own. Further
 * helpers forge or damage encoded bytes at known offsets to reach error paths that an encoder
 * would not produce. Each test builds its own input and shares no state with the others, apart
 * from the data folder, where the file-based ones write. Losslessly stored pictures are compared
 * for equality, JPEG ones within a tolerance.
 */
#include "platform/media/image_codec.h"

#include "platform/media/asset.h"

#include "platform/foundation/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace sprout::platform {
namespace {

// A smooth picture: red grows to the right, green downwards, blue fixed.
Image gradient(int width, int height, PixelFormat format = PixelFormat::Rgb8)
{
    // The fill colour is irrelevant because the loops overwrite each pixel.
    Image image = Image::filled(width, height, format, {});
    // Dividing by width - 1 makes the last column exactly 255: for width 4000, 3999 * 255 / 3999 =
    // 255. The max keeps a picture one pixel wide or high from dividing by zero. The alpha value
    // matters only for formats that store one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, { static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                                   static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)), 96,
                                   static_cast<std::uint8_t>((x + y) % 256) });
    return image;
}

// Uses EXPECT rather than ASSERT because ASSERT can only be used in functions returning void. A
// failed encode therefore marks the test as failed and hands back empty bytes, and the caller runs
// on.
ImageBytes jpegOf(const Image& image, double quality = 0.9)
{
    auto bytes = encodeJpeg(image, quality);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
    return bytes.ok() ? bytes.value() : ImageBytes {};
}

// The lossless counterpart of jpegOf, with the same handling of failures.
ImageBytes pngOf(const Image& image)
{
    auto bytes = encodePng(image);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
    return bytes.ok() ? bytes.value() : ImageBytes {};
}

// Expects a picture close to gradient(w, h) wherever it is sampled.
void expectLooksLikeGradient(const Image& image)
{
    // Samples about seven rows and columns: for height 960 the step is 960 / 7 + 1 = 138, giving
    // rows 0, 138 and so on to 828. The + 1 keeps the step above zero for pictures under seven
    // pixels, where the loop would otherwise never end.
    for (int y = 0; y < image.height(); y += image.height() / 7 + 1) {
        for (int x = 0; x < image.width(); x += image.width() / 7 + 1) {
            const PixelColor p = image.pixel(x, y);
            // The expected colour comes from the picture's own size, not the size it was made
            // with, so the same check works after scaling. The tolerance of 8 absorbs JPEG loss
            // and rounding.
            const int red = x * 255 / std::max(1, image.width() - 1);
            const int green = y * 255 / std::max(1, image.height() - 1);
            // ASSERT leaves only this helper, so one bad sample does not flood the log, but the
            // calling test continues.
            ASSERT_NEAR(p.red, red, 8) << x << "," << y;
            ASSERT_NEAR(p.green, green, 8) << x << "," << y;
            ASSERT_NEAR(p.blue, 96, 8) << x << "," << y;
        }
    }
}

TEST(ImageCodec, LargeJpegScaledToTheUploadLimitAndReencoded)
{
    struct Case {
        int width;
        int height;
        PixelSize uploaded;
    };
    // The longer side is brought to 1280 and the other follows: 4000 x 3000 shrinks by 0.32 to
    // 1280 x 960. The last case is already within the limit and must not be enlarged.
    const Case cases[] = {
        { 4000, 3000, { 1280, 960 } },
        { 3000, 4000, { 960, 1280 } },
        { 2400, 2400, { 1280, 1280 } },
        { 1000, 800, { 1000, 800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ImageBytes original = jpegOf(gradient(c.width, c.height));

        // Follows the upload path: decode with a limit, then encode again. The result is then
        // checked by header and by full decode, so a header that disagreed with the pixels would
        // show up.
        auto scaled = decodeImage(original, { .fitWithin = 1280 });
        ASSERT_TRUE(scaled.ok()) << scaled.error().message;
        auto upload = encodeJpegOrPng(scaled.value());
        ASSERT_TRUE(upload.ok());
        ASSERT_EQ(sniffImageFormat(upload.value()), ImageFormat::Jpeg);

        auto info = readImageInfo(upload.value());
        ASSERT_TRUE(info.ok());
        EXPECT_EQ((PixelSize { info.value().width, info.value().height }), c.uploaded);
        auto back = decodeImage(upload.value());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ((PixelSize { back.value().width(), back.value().height() }), c.uploaded);
        expectLooksLikeGradient(back.value());
    }
}

// Compares raw component bytes, so both pictures must have the same size and format: the loop runs
// to the length of the first and indexes the second without a check.
int largestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i)
        largest = std::max(largest, std::abs(a.pixels()[i] - b.pixels()[i]));
    return largest;
}

TEST(ImageCodec, FittingWhileDecodingMatchesFittingAfterwards)
{
    // Both the fitted and the full picture are decoded from the same bytes, so JPEG loss affects
    // both sides and the comparison measures the scaling.
    const ImageBytes jpeg = jpegOf(gradient(800, 600), 1.0);
    const ImageBytes png = pngOf(gradient(800, 600, PixelFormat::Rgba8));
    for (const ImageBytes* bytes : { &jpeg, &png }) {
        const Image full = decodeImage(*bytes).value();
        // 100 is exactly an eighth of the 800 pixel width, with 99 and 101 on either side of it.
        // 799 and 800 straddle the full width, 5000 lies far above it, and 0 has to mean the same
        // to the decoder as to scaledToFit.
        for (int limit : { 0, 99, 100, 101, 640, 799, 800, 5000 }) {
            SCOPED_TRACE(std::to_string(limit) + (bytes == &png ? " png" : " jpeg"));
            auto fitted = decodeImage(*bytes, { .fitWithin = limit });
            ASSERT_TRUE(fitted.ok());
            const Image expected = full.scaledToFit(limit);
            // Must come before the byte comparison, which relies on equal sizes.
            ASSERT_EQ((PixelSize { fitted.value().width(), fitted.value().height() }),
                      (PixelSize { expected.width(), expected.height() }));
            // The decoder's own reduction differs from area averaging only
            // by rounding on a smooth picture.
            EXPECT_LE(largestDifference(fitted.value(), expected), 6);
        }
    }
}

TEST(ImageCodec, PngKeepsEveryPixelWithAndWithoutAlpha)
{
    for (PixelFormat format : { PixelFormat::Rgba8, PixelFormat::Rgb8 }) {
        // The odd size gives rows of 37 * 3 = 111 bytes without alpha, which is not a multiple of
        // four, so a mistake in row padding would shift the pixels.
        const Image original = gradient(37, 23, format);
        const ImageBytes png = pngOf(original);
        EXPECT_EQ(sniffImageFormat(png), ImageFormat::Png);
        auto info = readImageInfo(png);
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info.value().hasAlpha, format == PixelFormat::Rgba8);
        auto back = decodeImage(png);
        ASSERT_TRUE(back.ok()) << back.error().message;
        // PNG is lossless, so the comparison is exact, with no tolerance.
        EXPECT_EQ(back.value(), original);
    }
}

TEST(ImageCodec, JpegDropsAlphaAndStaysClose)
{
    // Alpha here runs from 0 at the top left to 110 at the bottom right. The colours must still
    // match the gradient, so alpha has to be dropped and not blended in: blending over black would
    // turn the first pixel's blue from 96 to 0.
    auto back = decodeImage(jpegOf(gradient(64, 48, PixelFormat::Rgba8), 1.0));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().format(), PixelFormat::Rgb8);
    expectLooksLikeGradient(back.value());
}

TEST(ImageCodec, EncodersWriteThePictureAsShown)
{
    // Stored as 40 x 20 but shown as 20 x 40. The encoders have to turn the pixels themselves,
    // which is why the decoded picture is upright and needs no orientation.
    const Image turned = gradient(40, 20).withScale(1, ImageOrientation::Right);
    for (const ImageBytes& bytes : { jpegOf(turned), pngOf(turned) }) {
        auto back = decodeImage(bytes);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value().width(), 20);
        EXPECT_EQ(back.value().height(), 40);
        EXPECT_EQ(back.value().orientation(), ImageOrientation::Up);
        // Turned a quarter clockwise, the stored left edge (red 0) is on top.
        EXPECT_NEAR(back.value().pixel(10, 0).red, 0, 8);
        // The stored right edge, x = 39 with red 255, ends up as the bottom row.
        EXPECT_NEAR(back.value().pixel(10, 39).red, 255, 8);
    }
}

// A JPEG with an EXIF segment naming the given orientation (1...8).
ImageBytes withExifOrientation(const ImageBytes& jpeg, std::uint8_t exifValue, bool littleEndian)
{
    // Both variants hold the same fields in the same order, with each multi-byte number reversed.
    // The orientation is a two-byte number, so exifValue comes before its zero byte in one and
    // after it in the other.
    std::vector<std::uint8_t> tiff = littleEndian
        ? std::vector<std::uint8_t> { 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, exifValue, 0, 0, 0, 0, 0, 0, 0 }
        : std::vector<std::uint8_t> { 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, exifValue, 0, 0, 0, 0, 0, 0 };
    std::vector<std::uint8_t> segment = { 'E', 'x', 'i', 'f', 0, 0 };
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // A JPEG segment length counts its own two bytes but not the marker: 6 bytes of prefix and 26
    // of tiff make 32, so 34 is written, high byte first.
    const std::size_t length = segment.size() + 2;
    ImageBytes out = { 0xFF, 0xD8, 0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length) };
    out.insert(out.end(), segment.begin(), segment.end());
    // Skips the source's two-byte start marker, since out already begins with one. The input must
    // therefore hold at least those two bytes.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(ImageCodec, ExifOrientationIsRead)
{
    const ImageBytes plain = jpegOf(gradient(40, 20));
    struct Case {
        std::uint8_t exif;
        ImageOrientation orientation;
    };
    // Values 0 and 9 lie outside the valid range of 1 to 8 and fall back to Up instead of failing
    // the decode.
    const Case cases[] = {
        { 1, ImageOrientation::Up },           { 2, ImageOrientation::UpMirrored },
        { 3, ImageOrientation::Down },         { 4, ImageOrientation::DownMirrored },
        { 5, ImageOrientation::LeftMirrored }, { 6, ImageOrientation::Right },
        { 7, ImageOrientation::RightMirrored }, { 8, ImageOrientation::Left },
        { 0, ImageOrientation::Up },           { 9, ImageOrientation::Up },
    };
    for (bool littleEndian : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.exif) + (littleEndian ? " II" : " MM"));
            const ImageBytes jpeg = withExifOrientation(plain, c.exif, littleEndian);
            auto info = readImageInfo(jpeg);
            ASSERT_TRUE(info.ok()) << info.error().message;
            EXPECT_EQ(info.value().orientation, c.orientation);
            auto image = decodeImage(jpeg);
            ASSERT_TRUE(image.ok());
            EXPECT_EQ(image.value().orientation(), c.orientation);
            // Decoding keeps the stored pixels and only reports the orientation, so the width
            // stays 40 even for the quarter turns.
            EXPECT_EQ(image.value().width(), 40);
        }
    }
}

TEST(FileAsset, OrientationFromTheFileUnlessGivenAndBytesByRange)
{
    const ImageBytes jpeg = withExifOrientation(jpegOf(gradient(40, 20)), 6, true);
    const auto path = dataHome() / "asset.jpg";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());

    const FileAssetRepresentation fromFile(path);
    EXPECT_EQ(fromFile.orientation(), ImageOrientation::Right);
    // An orientation passed in wins over the one in the file, which says Right.
    EXPECT_EQ(FileAssetRepresentation(path, ImageOrientation::Down).orientation(), ImageOrientation::Down);
    EXPECT_EQ(fromFile.size(), static_cast<std::int64_t>(jpeg.size()));

    std::uint8_t buffer[16] = {};
    std::string error;
    EXPECT_EQ(fromFile.getBytes(buffer, 10, 16, &error), 16u);
    EXPECT_TRUE(std::equal(buffer, buffer + 16, jpeg.begin() + 10));
    // Starting four bytes before the end, a request for 16 returns the 4 that exist. Starting
    // exactly at the end returns 0, and neither counts as an error.
    EXPECT_EQ(fromFile.getBytes(buffer, static_cast<std::int64_t>(jpeg.size()) - 4, 16, &error), 4u);
    EXPECT_EQ(fromFile.getBytes(buffer, static_cast<std::int64_t>(jpeg.size()), 16, &error), 0u);
    EXPECT_TRUE(error.empty());

    // A missing file also yields 0 bytes, so only the error text tells it apart from reading at
    // the end.
    const FileAssetRepresentation missing(dataHome() / "gone.jpg");
    EXPECT_EQ(missing.size(), 0);
    EXPECT_EQ(missing.getBytes(buffer, 0, 16, &error), 0u);
    EXPECT_FALSE(error.empty());
}

// The length is clamped, so asking for more than there is returns a full copy.
ImageBytes cut(const ImageBytes& bytes, std::size_t length)
{
    return ImageBytes(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
}

// A PNG whose header claims the given size, with a valid checksum.
ImageBytes pngHeaderClaiming(std::uint32_t width, std::uint32_t height)
{
    // Starts from a real PNG so that everything apart from the claimed size is well formed.
    ImageBytes png = pngOf(gradient(4, 4));
    // Writes four bytes, highest first, as PNG stores its numbers: 40000 becomes 00 00 9C 40.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    // The signature takes 8 bytes and the chunk's length and type 8 more, so the width sits at 16
    // and the height at 20.
    put32(16, width);
    put32(20, height);
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, 17 in total, so it
    // has to be computed after both sizes are written. A stale one would be reported as Corrupt
    // before the size matters.
    put32(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

ImageBytes jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    ImageBytes jpeg = jpegOf(gradient(16, 16));
    // Looks for the baseline frame header, FF C0. Two marker bytes, two length bytes and one
    // precision byte precede the height, which comes before the width. The bound keeps i + 8
    // inside the data, and if no header is found the bytes come back unchanged.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

TEST(ImageCodec, BrokenInputGivesAnErrorNeverACrash)
{
    const ImageBytes jpeg = jpegOf(gradient(300, 200));
    const ImageBytes png = pngOf(gradient(300, 200, PixelFormat::Rgba8));
    ImageBytes badCrc = png;
    // Changes the top byte of the height and leaves the checksum alone. The header now claims over
    // 16 million rows, yet Corrupt is expected and not TooLarge, so the checksum has to be judged
    // first.
    badCrc[20] ^= 0x01;
    // Both garbage inputs begin with a genuine signature, so they get past format detection and
    // fail inside the decoder. The filler is computed, so it is the same on each run.
    ImageBytes jpegGarbage = { 0xFF, 0xD8, 0xFF };
    ImageBytes pngGarbage(png.begin(), png.begin() + 8);
    for (int i = 0; i < 400; ++i) {
        jpegGarbage.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        pngGarbage.push_back(static_cast<std::uint8_t>(i * 53 + 5));
    }
    struct Case {
        const char* name;
        ImageBytes bytes;
        ImageErrorCode code;
    };
    // The cuts aim at different stages: too short to recognise, inside the header, inside the
    // pixels, and just short of the end. Removing the last 2 bytes of a JPEG or the last 12 of a
    // PNG takes away only the closing marker or chunk, and that still counts as Truncated. The
    // oversized claims, 40000 * 30000 = 1.2 billion pixels for one, must be refused although the
    // files are tiny.
    const Case cases[] = {
        { "empty", {}, ImageErrorCode::UnknownFormat },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, ImageErrorCode::UnknownFormat },
        { "jpeg marker only", cut(jpeg, 2), ImageErrorCode::UnknownFormat },
        { "jpeg cut in the header", cut(jpeg, 40), ImageErrorCode::Truncated },
        { "jpeg cut in the pixels", cut(jpeg, jpeg.size() / 2), ImageErrorCode::Truncated },
        { "jpeg without its end marker", cut(jpeg, jpeg.size() - 2), ImageErrorCode::Truncated },
        { "jpeg marker then garbage", jpegGarbage, ImageErrorCode::Corrupt },
        { "png cut in the header", cut(png, 20), ImageErrorCode::Truncated },
        { "png cut in the pixels", cut(png, png.size() / 2), ImageErrorCode::Truncated },
        { "png without its end chunk", cut(png, png.size() - 12), ImageErrorCode::Truncated },
        { "png signature then garbage", pngGarbage, ImageErrorCode::Corrupt },
        { "png header checksum wrong", badCrc, ImageErrorCode::Corrupt },
        { "png claiming a billion pixels", pngHeaderClaiming(40000, 30000), ImageErrorCode::TooLarge },
        { "jpeg claiming four billion pixels", jpegClaiming(65000, 65000), ImageErrorCode::TooLarge },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.bytes);
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error().code, c.code) << image.error().message;
        EXPECT_FALSE(image.error().message.empty());
    }
}

TEST(ImageCodec, DamagedBytesGiveAPictureOrAnErrorNeverACrash)
{
    // Flipped, zeroed and duplicated bytes at random places, the way files
    // get damaged on disk and in transit.
    const ImageBytes sources[] = { jpegOf(gradient(48, 32)), pngOf(gradient(48, 32, PixelFormat::Rgba8)) };
    // A fixed seed makes the damage repeat exactly, so a failing round can be reproduced.
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t bound) {
        // The multiplication wraps at 32 bits by design. The low bits of such a generator repeat
        // quickly, so they are shifted out before the remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (const ImageBytes& source : sources) {
        for (int round = 0; round < 300; ++round) {
            ImageBytes damaged = source;
            const int edits = 1 + static_cast<int>(next(8));
            for (int e = 0; e < edits; ++e) {
                // The size is read again for each edit because a duplicated byte makes the data
                // longer.
                const std::size_t at = next(static_cast<std::uint32_t>(damaged.size()));
                switch (next(3)) {
                // The mask is 1 to 255 and never 0, so this edit really changes the byte.
                case 0: damaged[at] ^= static_cast<std::uint8_t>(1 + next(255)); break;
                case 1: damaged[at] = 0; break;
                default: damaged.insert(damaged.begin() + at, damaged[at]); break;
                }
            }
            auto image = decodeImage(damaged, { .fitWithin = 20 });
            // Damage may go unnoticed, so either outcome passes. A picture must not be empty and
            // must respect the limit of 20, and an error must carry a message.
            if (image.ok()) {
                EXPECT_FALSE(image.value().isEmpty());
                EXPECT_LE(std::max(image.value().width(), image.value().height()), 20);
            } else {
                EXPECT_FALSE(image.error().message.empty());
            }
            (void)readImageInfo(damaged);
        }
    }
}

TEST(ImageCodec, SizeIsReadFromTheHeaderAlone)
{
    const ImageBytes jpeg = jpegOf(gradient(300, 200));
    // A third of the file is enough for the size, whereas decoding half of the same picture fails
    // as Truncated in the broken-input test.
    auto info = readImageInfo(cut(jpeg, jpeg.size() / 3));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().format, ImageFormat::Jpeg);
    EXPECT_EQ(info.value().width, 300);
    EXPECT_EQ(info.value().height, 200);

    // The pixel limit applies to decoding. Reading the header still reports a size that
    // decodeImage would refuse as TooLarge.
    auto huge = readImageInfo(pngHeaderClaiming(40000, 30000));
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge.value().width, 40000);

    EXPECT_EQ(readImageInfo(cut(jpeg, 40)).error().code, ImageErrorCode::Truncated);
    EXPECT_EQ(readImageInfo(ImageBytes { 1, 2, 3 }).error().code, ImageErrorCode::UnknownFormat);
}

TEST(ImageCodec, EncodingFailuresAndThePngFallback)
{
    EXPECT_EQ(encodeJpeg(Image(), 0.75).error().code, ImageErrorCode::EncodeFailed);
    EXPECT_EQ(encodePng(Image()).error().code, ImageErrorCode::EncodeFailed);
    EXPECT_FALSE(encodeJpegOrPng(Image()).ok());

    // Wider than JPEG can describe, so only PNG can carry it.
    const Image wide = Image::filled(70000, 1, PixelFormat::Rgb8, { 9, 8, 7, 255 });
    EXPECT_EQ(encodeJpeg(wide, 0.75).error().code, ImageErrorCode::EncodeFailed);
    auto upload = encodeJpegOrPng(wide);
    ASSERT_TRUE(upload.ok());
    EXPECT_EQ(sniffImageFormat(upload.value()), ImageFormat::Png);
    auto back = decodeImage(upload.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), wide);
}

TEST(ImageCodec, QualityChangesTheJpegSize)
{
    // The three sizes must be strictly ordered, which also pins the upload quality between the two
    // extremes.
    const Image picture = gradient(200, 150);
    const auto low = encodeJpeg(picture, 0.1);
    const auto upload = encodeJpeg(picture, kUploadJpegQuality);
    const auto high = encodeJpeg(picture, 1.0);
    ASSERT_TRUE(low.ok() && upload.ok() && high.ok());
    EXPECT_LT(low.value().size(), upload.value().size());
    EXPECT_LT(upload.value().size(), high.value().size());
}

TEST(ImageCodec, StreamsAndFilesDecodeLikeMemory)
{
    const ImageBytes jpeg = jpegOf(gradient(320, 240));
    const ImageBytes png = pngOf(gradient(320, 240, PixelFormat::Rgba8));
    for (const ImageBytes* bytes : { &jpeg, &png }) {
        auto expected = decodeImage(*bytes);
        ASSERT_TRUE(expected.ok());

        // A reader that hands out a few bytes at a time.
        std::size_t offset = 0;
        const ImageReadFunction trickle = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
            // Hands out the smallest of the room offered, the bytes left and 5. Once nothing is
            // left this is 0, which tells the decoder that the data has ended.
            const std::size_t n = std::min({ into.size(), bytes->size() - offset, std::size_t { 5 } });
            std::copy_n(bytes->data() + offset, n, into.data());
            offset += n;
            return n;
        };
        auto streamed = decodeImageFromReader(trickle);
        ASSERT_TRUE(streamed.ok()) << streamed.error().message;
        EXPECT_EQ(streamed.value(), expected.value());

        // The extension names no picture format, so the format has to come from the bytes. The
        // second round overwrites the first round's file.
        const auto path = dataHome() / "picture.bin";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        auto fromFile = decodeImageFromFile(path);
        ASSERT_TRUE(fromFile.ok());
        EXPECT_EQ(fromFile.value(), expected.value());
        auto info = readImageInfoFromFile(path);
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info.value().width, 320);
    }
}

TEST(ImageCodec, ReadFailuresAreReported)
{
    EXPECT_EQ(decodeImageFromFile(dataHome() / "missing.jpg").error().code, ImageErrorCode::ReadFailed);
    EXPECT_EQ(readImageInfoFromFile(dataHome() / "missing.jpg").error().code, ImageErrorCode::ReadFailed);

    const ImageBytes jpeg = jpegOf(gradient(300, 200));
    std::size_t offset = 0;
    const ImageReadFunction failsHalfway = [&](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        // An empty optional means that reading failed, unlike 0, which means the end. The decoder
        // must report ReadFailed here and not mistake the half picture for a Truncated one.
        if (offset >= jpeg.size() / 2)
            return std::nullopt;
        const std::size_t n = std::min<std::size_t>(into.size(), 100);
        std::copy_n(jpeg.data() + offset, n, into.data());
        offset += n;
        return n;
    };
    EXPECT_EQ(decodeImageFromReader(failsHalfway).error().code, ImageErrorCode::ReadFailed);
    const ImageReadFunction failsAtOnce = [](std::span<std::uint8_t>) -> std::optional<std::size_t> { return std::nullopt; };
    EXPECT_EQ(decodeImageFromReader(failsAtOnce).error().code, ImageErrorCode::ReadFailed);
}

}
}
