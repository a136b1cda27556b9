/*
 * Checks how UIImageExpand shrinks pictures to a limit, redraws turned ones upright, encodes them
 * for upload and reads them from library assets. Most sources are half red and half blue, so a
 * wrong turn shows as colours in the wrong place. The asset tests either write real files below
 * the data home or serve bytes through a representation that records the reads. Throughout, a
 * bitmap's width and height count stored pixels, while an image's size is in points as shown,
 * after its turn.
 */
#include "kit/image_expand.h"

#include "platform/foundation/paths.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace sprout {
namespace {

constexpr PixelColor kRed { 255, 0, 0, 255 };
constexpr PixelColor kBlue { 0, 0, 255, 255 };

// Left half red, right half blue, as stored.
Image halves(int width, int height)
{
    Image image = Image::filled(width, height, PixelFormat::Rgb8, kRed);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, kBlue);
    return image;
}

// Pixels that do not compress, so the file is larger than any read chunk.
Image noise(int width, int height)
{
    Image image = Image::filled(width, height, PixelFormat::Rgb8, {});
    // The fixed seed gives the same bytes on every run, so the size of the encoded file is stable
    // too. Unsigned arithmetic simply wraps at 2^32.
    std::uint32_t seed = 7;
    for (std::uint8_t& sample : image.mutablePixels()) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The first step gives 7 * 1664525 + 1013904223 = 1025555898, whose top byte is
        // 61.
        sample = static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

UIImagePtr shared(Image image)
{
    return UIImage::imageWithImage(std::move(image));
}

// Allows for what resampling and JPEG do to a colour: each channel may differ by up to 23. Alpha
// is not compared.
bool near(PixelColor a, PixelColor b)
{
    return std::abs(a.red - b.red) < 24 && std::abs(a.green - b.green) < 24 && std::abs(a.blue - b.blue) < 24;
}

TEST(ScaleImage, LongerShownSideBecomesTheLimit)
{
    struct Case {
        const char* name;
        int width;
        int height;
        double scale;
        ImageOrientation orientation;
        // True where the picture already fits: scaleImage must then return the very same pointer
        // instead of a redrawn copy.
        bool sameObject;
        // In stored pixels, as is resultHeight. For a picture returned untouched this is the
        // stored width, before any turn.
        int resultWidth;
        int resultHeight;
    };
    // The limit of 1280 is compared with the longer side in points. A width of 3000 at scale 2 is
    // 1500 points and is shrunk, while 2560 at scale 2 is exactly 1280 and stays. The shorter side
    // follows in proportion: 2000 * 1280 / 3000 is 853.3, so 853. The camera portrait is stored
    // 4000 x 3000 but shown 3000 x 4000, hence 960 x 1280.
    const Case cases[] = {
        { "within the limit", 1000, 800, 1, ImageOrientation::Up, true, 1000, 800 },
        { "landscape", 3000, 2000, 1, ImageOrientation::Up, false, 1280, 853 },
        { "portrait", 2000, 3000, 1, ImageOrientation::Up, false, 853, 1280 },
        { "square", 2000, 2000, 1, ImageOrientation::Up, false, 1280, 1280 },
        { "exactly the limit", 1280, 960, 1, ImageOrientation::Up, true, 1280, 960 },
        { "within the limit in points", 2560, 1920, 2, ImageOrientation::Up, true, 2560, 1920 },
        { "over the limit in points", 3000, 2000, 2, ImageOrientation::Up, false, 1280, 853 },
        { "camera portrait", 4000, 3000, 1, ImageOrientation::Right, false, 960, 1280 },
        { "small turned picture", 600, 400, 1, ImageOrientation::Left, true, 600, 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UIImagePtr source = shared(Image::filled(c.width, c.height, PixelFormat::Rgb8, kRed).withScale(c.scale, c.orientation));
        const UIImagePtr result = UIImageExpand::scaleImage(source, 1280);
        ASSERT_TRUE(result);
        EXPECT_EQ(result == source, c.sameObject);
        EXPECT_EQ(result->bitmap->width(), c.resultWidth);
        EXPECT_EQ(result->bitmap->height(), c.resultHeight);
        // Redrawing puts the turn into the pixels themselves. Had the result kept its old
        // orientation, it would be turned a second time when shown.
        if (!c.sameObject) {
            EXPECT_EQ(result->scale, 1);
            EXPECT_EQ(result->bitmap->orientation(), ImageOrientation::Up);
        }
    }
    EXPECT_FALSE(UIImageExpand::scaleImage(nullptr, 1280));
}

TEST(ScaleImage, ImageKnownByNameOnlyGetsTheNewSizeAndNoData)
{
    UIImage::registerNamedImage("logo", { 2000, 1000 });
    const UIImagePtr logo = UIImage::imageNamed("logo");
    // The longer side goes from 2000 to 640, so the height goes from 1000 to 320. With no bitmap
    // there is only a size to change, nothing to encode and nothing to turn, which the checks
    // below cover in that order.
    const UIImagePtr scaled = UIImageExpand::scaleImage(logo, 640);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size, (platform::CGSize { 640, 320 }));
    EXPECT_EQ(scaled->name, "logo");
    EXPECT_FALSE(UIImageExpand::imageToData(scaled));
    EXPECT_EQ(UIImageExpand::fixOrientation(logo), logo);
}

TEST(ScaleImage, TurnedPictureIsDrawnUpright)
{
    // Turned a quarter clockwise to be shown, the stored left half is on top.
    const UIImagePtr source = shared(halves(400, 300).withScale(1, ImageOrientation::Right));
    // Stored 400 x 300, the picture is shown 300 x 400, and the limit of 200 halves that to 150 x
    // 200. Rows 10 and 190 then lie well inside the top and bottom halves.
    const UIImagePtr result = UIImageExpand::scaleImage(source, 200);
    ASSERT_EQ(result->bitmap->width(), 150);
    ASSERT_EQ(result->bitmap->height(), 200);
    EXPECT_TRUE(near(result->bitmap->pixel(75, 10), kRed));
    EXPECT_TRUE(near(result->bitmap->pixel(75, 190), kBlue));
}

TEST(ImageToData, JpegAtUploadQualityElsePng)
{
    const auto jpeg = UIImageExpand::imageToData(shared(halves(64, 48)));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(platform::sniffImageFormat(*jpeg), platform::ImageFormat::Jpeg);
    // Comparing all bytes with a direct encoding pins the quality at 0.75, which the format check
    // alone could not do.
    EXPECT_EQ(*jpeg, platform::encodeJpeg(halves(64, 48), 0.75).value());

    // Wider than JPEG can describe.
    const auto png = UIImageExpand::imageToData(shared(Image::filled(70000, 1, PixelFormat::Rgb8, kRed)));
    ASSERT_TRUE(png);
    EXPECT_EQ(platform::sniffImageFormat(*png), platform::ImageFormat::Png);

    EXPECT_FALSE(UIImageExpand::imageToData(nullptr));
    EXPECT_FALSE(UIImageExpand::scaleImageToData(nullptr, 640));
}

TEST(ImageToData, ScaledUploadDecodesAtTheLimit)
{
    // Goes the whole way from scaling through encoding and back. 4000 x 3000 becomes 1280 x 960,
    // and columns 10 and 1270 are far enough from the colour edge at 640 to be plain red and blue.
    const auto bytes = UIImageExpand::scaleImageToData(shared(halves(4000, 3000)), 1280);
    ASSERT_TRUE(bytes);
    auto back = platform::decodeImage(*bytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().width(), 1280);
    EXPECT_EQ(back.value().height(), 960);
    EXPECT_TRUE(near(back.value().pixel(10, 480), kRed));
    EXPECT_TRUE(near(back.value().pixel(1270, 480), kBlue));
}

// The stream is a temporary, so the file is flushed and closed at the end of that statement and
// complete before a test opens the path. An existing file of the same name is replaced.
std::filesystem::path writeFile(const std::string& name, const ImageBytes& bytes)
{
    const auto path = platform::dataHome() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// The orientation is handed over beside the path, as a photo library would state it, so the tests
// can give any turn to a file that was encoded without one.
std::shared_ptr<ALAsset> fileAsset(const std::filesystem::path& path, ImageOrientation orientation)
{
    return std::make_shared<ALAsset>(std::make_shared<FileAssetRepresentation>(path, orientation));
}

// Serves a file's bytes and remembers how it was read; can fail from an offset on.
class RecordingRepresentation final : public ALAssetRepresentation {
public:
    RecordingRepresentation(ImageBytes bytes, std::int64_t failFrom) : m_bytes(std::move(bytes)), m_failFrom(failFrom) { }

    std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    std::size_t getBytes(std::uint8_t* buffer, std::int64_t fromOffset, std::size_t length, std::string* error) const override
    {
        // Noted before the failure check, so a refused read counts as well.
        largestRead = std::max(largestRead, length);
        // Only the starting offset decides: a read that begins before the limit and runs past it
        // is still served in full.
        if (fromOffset >= m_failFrom) {
            *error = "gone";
            return 0;
        }
        // The last read is cut to what is left, and a read at the very end returns 0. The offset
        // must not exceed the size, because the unsigned subtraction would wrap to a huge count.
        const std::size_t n = std::min<std::size_t>(length, m_bytes.size() - fromOffset);
        std::copy_n(m_bytes.data() + fromOffset, n, buffer);
        return n;
    }
    ImageOrientation orientation() const override { return ImageOrientation::Down; }

    // Mutable because getBytes is const in the interface yet has to record here.
    mutable std::size_t largestRead { 0 };

private:
    ImageBytes m_bytes;
    std::int64_t m_failFrom;
};

TEST(AssetPictures, FullPictureWithTheLibrarysOrientation)
{
    const auto path = writeFile("photo.jpg", platform::encodeJpeg(halves(300, 200), 0.9).value());
    const auto asset = fileAsset(path, ImageOrientation::Right);
    // Both calls must give the full picture. The bitmap stays 300 x 200 as stored, and only the
    // size in points has its sides swapped to 200 x 300 by the turn.
    for (const UIImagePtr& image : { UIImageExpand::thumbnailForAsset(asset), UIImageExpand::imageFromALAsset(asset) }) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bitmap->width(), 300);
        EXPECT_EQ(image->bitmap->height(), 200);
        EXPECT_EQ(image->bitmap->orientation(), ImageOrientation::Right);
        EXPECT_EQ(image->scale, 1);
        EXPECT_EQ(image->size, (platform::CGSize { 200, 300 }));
    }
}

TEST(AssetPictures, ScaledFromTheLibraryLikeScalingTheFullPicture)
{
    const auto path = writeFile("camera.jpg", platform::encodeJpeg(halves(4000, 3000), 0.9).value());
    const auto asset = fileAsset(path, ImageOrientation::Right);
    const UIImagePtr scaled = UIImageExpand::scaleImageFromALAsset(asset, 1280);
    // The longer way round, loading everything and then scaling, serves as the reference for the
    // direct call.
    const UIImagePtr reference = UIImageExpand::scaleImage(UIImageExpand::thumbnailForAsset(asset), 1280);
    ASSERT_TRUE(scaled && reference);
    EXPECT_EQ(scaled->bitmap->width(), 960);
    EXPECT_EQ(scaled->bitmap->height(), 1280);
    EXPECT_EQ(scaled->bitmap->orientation(), ImageOrientation::Up);
    EXPECT_EQ(scaled->bitmap->width(), reference->bitmap->width());
    EXPECT_EQ(scaled->bitmap->height(), reference->bitmap->height());
    // The result is 1280 rows high with the colours meeting at row 640. Rows 620 and 660 sit close
    // on either side, so a shifted edge would be noticed, and 20 and 1260 cover the ends.
    for (int y : { 20, 620, 660, 1260 })
        EXPECT_TRUE(near(scaled->bitmap->pixel(480, y), reference->bitmap->pixel(480, y))) << y;

    // Within the limit the picture keeps its orientation, as scaleImage does.
    const auto small = fileAsset(writeFile("small.jpg", platform::encodeJpeg(halves(300, 200), 0.9).value()),
                                 ImageOrientation::Left);
    const UIImagePtr kept = UIImageExpand::scaleImageFromALAsset(small, 1280);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bitmap->orientation(), ImageOrientation::Left);
    EXPECT_EQ(kept->bitmap->width(), 300);
}

TEST(AssetPictures, StreamedInPiecesAndNullWhenUnreadable)
{
    const ImageBytes jpeg = platform::encodeJpeg(noise(400, 300), 0.9).value();
    ASSERT_GT(jpeg.size(), 100'000u);
    const auto whole = std::make_shared<RecordingRepresentation>(jpeg, INT64_MAX);
    const UIImagePtr image = UIImageExpand::thumbnailForAsset(std::make_shared<ALAsset>(whole));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap->orientation(), ImageOrientation::Down);
    // If the largest single read is smaller than the file, the file was fetched in several pieces.
    EXPECT_LT(whole->largestRead, jpeg.size());

    // Reads from the first half succeed and later ones fail. The answer must be null, not a
    // picture with its lower part missing.
    const auto failing = std::make_shared<RecordingRepresentation>(jpeg, static_cast<std::int64_t>(jpeg.size() / 2));
    EXPECT_FALSE(UIImageExpand::thumbnailForAsset(std::make_shared<ALAsset>(failing)));
    EXPECT_FALSE(UIImageExpand::scaleImageFromALAsset(std::make_shared<ALAsset>(failing), 100));

    // These bytes can be read but are no picture. The lines after it cover a missing file, an
    // asset without a representation and no asset at all.
    const auto garbage = fileAsset(writeFile("notes.txt", ImageBytes(5000, 'x')), ImageOrientation::Up);
    EXPECT_FALSE(UIImageExpand::thumbnailForAsset(garbage));
    EXPECT_FALSE(UIImageExpand::scaleImageFromALAsset(garbage, 1280));
    EXPECT_FALSE(UIImageExpand::thumbnailForAsset(fileAsset(platform::dataHome() / "missing.jpg", ImageOrientation::Up)));
    EXPECT_FALSE(UIImageExpand::thumbnailForAsset(std::make_shared<ALAsset>(nullptr)));
    EXPECT_FALSE(UIImageExpand::thumbnailForAsset(nullptr));
}

TEST(FixOrientation, RedrawsUprightInAContextOfTheSizeInPoints)
{
    EXPECT_FALSE(UIImageExpand::fixOrientation(nullptr));
    const UIImagePtr upright = shared(halves(40, 30));
    // A picture that is already upright comes back as the same pointer, without being drawn again.
    EXPECT_EQ(UIImageExpand::fixOrientation(upright), upright);

    const UIImagePtr camera = shared(halves(3264, 2448).withScale(1, ImageOrientation::Right));
    const UIImagePtr fixed = UIImageExpand::fixOrientation(camera);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->bitmap->width(), 2448);
    EXPECT_EQ(fixed->bitmap->height(), 3264);
    EXPECT_EQ(fixed->bitmap->orientation(), ImageOrientation::Up);
    // Exact colours are expected here, unlike after scaling: at scale 1 the turn only moves pixels
    // and blends none.
    EXPECT_EQ(fixed->bitmap->pixel(1224, 0), kRed);
    EXPECT_EQ(fixed->bitmap->pixel(1224, 3263), kBlue);

    // A scale-2 picture is drawn into a context of its size in points.
    const UIImagePtr retina = shared(halves(200, 100).withScale(2, ImageOrientation::LeftMirrored));
    // 200 x 100 pixels at scale 2 are 100 x 50 points, and the turn swaps them to 50 x 100. The
    // result has that many pixels at scale 1, so each side keeps half of its pixels.
    const UIImagePtr small = UIImageExpand::fixOrientation(retina);
    EXPECT_EQ(small->bitmap->width(), 50);
    EXPECT_EQ(small->bitmap->height(), 100);
    EXPECT_EQ(small->scale, 1);
    EXPECT_EQ(small->bitmap->orientation(), ImageOrientation::Up);
}

}
}
