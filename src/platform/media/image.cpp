/*
 * Holds decoded pictures as packed rows of bytes and derives new ones from them: turned, converted
 * between RGB and RGBA, or resampled. The constructor is the gate, because it accepts pixels only
 * when their byte count matches the dimensions and otherwise leaves the object empty; the later
 * code relies on that to index without bounds checks. Orientation and scale stay mere labels until
 * upright() moves the pixels, so resizing and pixel access work on stored sides, while size()
 * reports shown ones.
 */
#include "platform/media/image.h"

#include "platform/media/resampler.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

namespace {

// Both sides must be positive, since a negative one would convert to a huge unsigned value;
// callers test that first. Widening before multiplying keeps the product out of int arithmetic:
// 40000 x 40000 RGBA is 6.4 billion bytes.
std::size_t bufferSize(int width, int height, PixelFormat format)
{
    const std::size_t channels = format == PixelFormat::Rgba8 ? 4 : 3;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
}

// Where the shown pixel (x, y) is stored, for a stored picture w by h.
void storedPosition(ImageOrientation orientation, int w, int h, int x, int y, int& sx, int& sy)
{
    // w and h are the stored sides even when the shown ones are swapped. For a stored 4 x 3
    // picture with Left, the shown picture is 3 x 4 and its top left pixel (0, 0) comes from
    // stored (3, 0), the top right corner.
    switch (orientation) {
    case ImageOrientation::Up: sx = x; sy = y; break;
    case ImageOrientation::Down: sx = w - 1 - x; sy = h - 1 - y; break;
    case ImageOrientation::Left: sx = w - 1 - y; sy = x; break;
    case ImageOrientation::Right: sx = y; sy = h - 1 - x; break;
    case ImageOrientation::UpMirrored: sx = w - 1 - x; sy = y; break;
    case ImageOrientation::DownMirrored: sx = x; sy = h - 1 - y; break;
    case ImageOrientation::LeftMirrored: sx = y; sy = x; break;
    case ImageOrientation::RightMirrored: sx = w - 1 - y; sy = h - 1 - x; break;
    }
}

}

bool swapsSides(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

PixelColor PixelColor::fromComponents(double red, double green, double blue, double alpha)
{
    auto sample = [](double v) {
        // Written as a negated comparison so that NaN also becomes 0 instead of reaching lround.
        if (!(v > 0))
            return std::uint8_t { 0 };
        return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0) * 255.0));
    };
    return { sample(red), sample(green), sample(blue), sample(alpha) };
}

int contextPixels(double points)
{
    // NaN and negative lengths fail the comparison and give 0. The cap at 1e9 keeps the rounded
    // value within int, and 0.3 points rounds to 0 but is raised to 1.
    return points > 0 ? std::max(1, static_cast<int>(std::lround(std::min(points, 1e9)))) : 0;
}

PixelSize fitWithin(PixelSize size, int limit)
{
    if (limit < 1 || (size.width <= limit && size.height <= limit))
        return size;
    // Scales the shorter side by limit / longer in floating point. 4000 x 3000 with limit 1000
    // gives 1000 * 3000 / 4000 = 750; 5000 x 1 with limit 100 gives 0.02, raised to 1 so the
    // picture doesn't vanish.
    auto other = [limit](int shorter, int longer) {
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(limit) * shorter / longer)));
    };
    if (size.width > size.height)
        return { limit, other(size.height, size.width) };
    return { other(size.width, size.height), limit };
}

Image::Image(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels,
             double scale, ImageOrientation orientation)
{
    // Returning here leaves the members at their defaults, which is the empty image. The sides are
    // tested first so that bufferSize never sees a negative one.
    if (width <= 0 || height <= 0 || pixels.size() != bufferSize(width, height, format))
        return;
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels = std::move(pixels);
    m_scale = scale > 0 ? scale : 1.0;
    m_orientation = orientation;
}

Image Image::filled(int width, int height, PixelFormat format, PixelColor color)
{
    if (width <= 0 || height <= 0)
        return {};
    std::vector<std::uint8_t> pixels(bufferSize(width, height, format));
    const std::uint8_t samples[4] = { color.red, color.green, color.blue, color.alpha };
    const std::size_t channels = format == PixelFormat::Rgba8 ? 4 : 3;
    // The sample index cycles with the channel count, so for RGB it runs 0, 1, 2 and the alpha
    // sample is never used.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = samples[i % channels];
    return Image(width, height, format, std::move(pixels));
}

ImageSize Image::size() const
{
    // Stored 400 x 200 at scale 2 is 200 x 100 points, reported as 100 x 200 for Left. The
    // constructor and withScale() keep the scale above 0, so the division is defined.
    const double w = m_width / m_scale;
    const double h = m_height / m_scale;
    return swapsSides(m_orientation) ? ImageSize { h, w } : ImageSize { w, h };
}

PixelColor Image::pixel(int x, int y) const
{
    // Rows have no padding, so the offset is y full rows plus x pixels. RGB pictures report alpha
    // 255.
    const std::uint8_t* p = m_pixels.data() + y * rowBytes() + static_cast<std::size_t>(x) * channels();
    return { p[0], p[1], p[2], hasAlpha() ? p[3] : std::uint8_t { 255 } };
}

void Image::setPixel(int x, int y, PixelColor color)
{
    std::uint8_t* p = m_pixels.data() + y * rowBytes() + static_cast<std::size_t>(x) * channels();
    p[0] = color.red;
    p[1] = color.green;
    p[2] = color.blue;
    // An RGB pixel has no fourth byte: writing one would overwrite the red of the next pixel.
    if (hasAlpha())
        p[3] = color.alpha;
}

Image Image::withScale(double scale, ImageOrientation orientation) const
{
    Image copy = *this;
    copy.m_scale = scale > 0 ? scale : 1.0;
    copy.m_orientation = orientation;
    return copy;
}

Image Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    Image copy = *this;
    // Negative caps become 0, the value that means not stretchable.
    copy.m_leftCapWidth = std::max(0, leftCapWidth);
    copy.m_topCapHeight = std::max(0, topCapHeight);
    return copy;
}

Image Image::upright() const
{
    if (m_orientation == ImageOrientation::Up || isEmpty())
        return *this;
    const bool swap = swapsSides(m_orientation);
    const int w = swap ? m_height : m_width;
    const int h = swap ? m_width : m_height;
    const int ch = channels();
    std::vector<std::uint8_t> out(m_pixels.size());
    // The output is written strictly in shown order, row by row, and each position is looked up in
    // the stored buffer. The mapping is one to one, so the output has exactly the size of the
    // input.
    std::size_t i = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = 0;
            int sy = 0;
            storedPosition(m_orientation, m_width, m_height, x, y, sx, sy);
            const std::uint8_t* p = m_pixels.data() + sy * rowBytes() + static_cast<std::size_t>(sx) * ch;
            for (int c = 0; c < ch; ++c)
                out[i++] = p[c];
        }
    }
    return Image(w, h, m_format, std::move(out), m_scale, ImageOrientation::Up);
}

Image Image::withFormat(PixelFormat format) const
{
    if (format == m_format || isEmpty())
        return *this;
    std::vector<std::uint8_t> out(bufferSize(m_width, m_height, format));
    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    for (std::size_t i = 0; i < count; ++i) {
        if (format == PixelFormat::Rgba8) {
            // Going to RGBA adds opaque alpha; going to RGB just drops it, without blending the
            // colour against a background.
            std::copy_n(&m_pixels[i * 3], 3, &out[i * 4]);
            out[i * 4 + 3] = 255;
        } else {
            std::copy_n(&m_pixels[i * 4], 3, &out[i * 3]);
        }
    }
    Image result(m_width, m_height, format, std::move(out), m_scale, m_orientation);
    // The constructor takes no caps and leaves them at 0, so they are carried over by hand.
    result.m_leftCapWidth = m_leftCapWidth;
    result.m_topCapHeight = m_topCapHeight;
    return result;
}

Image Image::resized(int width, int height) const
{
    if (width < 1 || height < 1 || isEmpty())
        return {};
    if (width == m_width && height == m_height)
        return *this;
    std::vector<std::uint8_t> out(bufferSize(width, height, m_format));
    RowResampler resampler(m_width, m_height, width, height, channels(), out);
    // The resampler takes the source one row at a time, top to bottom, and all rows must be pushed
    // before the output buffer is moved into the result.
    for (int y = 0; y < m_height; ++y)
        resampler.pushRow(m_pixels.data() + y * rowBytes());
    return Image(width, height, m_format, std::move(out), m_scale, m_orientation);
}

Image Image::scaledToFit(int limit) const
{
    // Needs no case of its own for pictures within the limit: fitWithin returns their size
    // unchanged and resized() then returns a copy.
    const PixelSize fitted = fitWithin({ m_width, m_height }, limit);
    return resized(fitted.width, fitted.height);
}

}
