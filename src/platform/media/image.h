#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace sprout::platform {

// 8-bit samples, red first; RGBA is not premultiplied.
enum class PixelFormat {
    Rgb8,
    Rgba8,
};

// How the stored pixels are turned to be shown, with the camera's numbering
// (0 up ... 7 right mirrored), which is also what photo libraries report.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// True for the four orientations that swap width and height when shown.
bool swapsSides(ImageOrientation orientation);

struct PixelColor {
    std::uint8_t red { 0 };
    std::uint8_t green { 0 };
    std::uint8_t blue { 0 };
    std::uint8_t alpha { 255 };

    // From components in 0...1 (clamped), rounded to the nearest sample.
    static PixelColor fromComponents(double red, double green, double blue, double alpha = 1.0);

    friend bool operator==(const PixelColor&, const PixelColor&) = default;
};

struct PixelSize {
    int width { 0 };
    int height { 0 };

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A size in points (pixels divided by the image's scale).
struct ImageSize {
    double width { 0 };
    double height { 0 };

    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// A decoded picture: pixels in memory plus how they are shown (scale and
// orientation) and, for stretchable pictures, the cap sizes. An Image is a
// plain value; copies own their pixels. A default-constructed Image is empty.
class Image {
public:
    Image() = default;
    // Pixels must hold width * height * channels bytes, rows top to bottom
    // without padding; a mismatch gives an empty image.
    Image(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels,
          double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up);
    // A picture of the given pixel size filled with one colour.
    static Image filled(int width, int height, PixelFormat format, PixelColor color);

    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;

    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    // Pixel dimensions of the stored buffer, before orientation.
    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool hasAlpha() const { return m_format == PixelFormat::Rgba8; }
    int channels() const { return hasAlpha() ? 4 : 3; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(m_width) * channels(); }
    std::span<const std::uint8_t> pixels() const { return m_pixels; }
    std::span<std::uint8_t> mutablePixels() { return m_pixels; }
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    // The size as shown, in points: sides swapped for the quarter-turn
    // orientations, divided by the scale.
    ImageSize size() const;
    // Stretchable pictures keep their caps (in points) fixed and stretch the
    // rest; 0 when the picture is not stretchable.
    int leftCapWidth() const { return m_leftCapWidth; }
    int topCapHeight() const { return m_topCapHeight; }

    // The sample at a stored pixel; (x, y) must lie inside the buffer.
    PixelColor pixel(int x, int y) const;
    void setPixel(int x, int y, PixelColor color);

    // The same pixels shown differently.
    Image withScale(double scale, ImageOrientation orientation) const;
    Image stretchable(int leftCapWidth, int topCapHeight) const;
    // The pixels turned as the orientation says, orientation Up, same scale.
    Image upright() const;
    Image withFormat(PixelFormat format) const;

    // Resampled to an exact pixel size (area averaging when shrinking, linear
    // when enlarging), keeping scale and orientation. Empty when either side
    // is below 1.
    Image resized(int width, int height) const;
    // Shrunk so that the longer stored side equals the limit, the other side
    // keeping the aspect ratio (rounded, at least 1). A picture already
    // within the limit, or a limit below 1, gives an unchanged copy.
    Image scaledToFit(int limit) const;

    friend bool operator==(const Image&, const Image&) = default;

private:
    int m_width { 0 };
    int m_height { 0 };
    PixelFormat m_format { PixelFormat::Rgb8 };
    std::vector<std::uint8_t> m_pixels;
    double m_scale { 1.0 };
    ImageOrientation m_orientation { ImageOrientation::Up };
    int m_leftCapWidth { 0 };
    int m_topCapHeight { 0 };
};

// The pixels an off-screen drawing context at scale 1 gives a side of the
// given length in points: rounded, at least 1 for a positive side, else 0.
int contextPixels(double points);

// Pictures handed between objects, where "the same picture" means the same
// object and "no picture" is null.
using ImagePtr = std::shared_ptr<const Image>;

// The pixel size that a limit gives for the longer side, the other side
// keeping the aspect ratio (rounded, at least 1); the same size when both
// sides are within the limit or the limit is below 1.
PixelSize fitWithin(PixelSize size, int limit);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::Image;
using platform::ImageOrientation;
using platform::ImagePtr;
using platform::PixelColor;
using platform::PixelFormat;
}
