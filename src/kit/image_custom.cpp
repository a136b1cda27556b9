/*
 * Makes one-colour pictures and blurs bitmaps on the CPU. A blur level becomes an odd box side,
 * and boxBlur then runs boxPass along rows and columns in turn between two 16-bit buffers, three
 * times over, which comes close to a Gaussian blur. Colour is multiplied by alpha before the
 * passes and divided by it afterwards. The tinted variant needs no passes and ends in the plain
 * fill.
 */
#include "kit/image_custom.h"

#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include "platform/foundation/log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sprout {

namespace {

// One box pass along rows (step = channels) or columns (step = row length),
// with the edge pixels repeated beyond the border.
void boxPass(const std::vector<std::uint16_t>& in, std::vector<std::uint16_t>& out, int width, int height,
             int channels, int side, bool alongRows)
{
    // An odd side gives a window of exactly 2 x radius + 1 samples, the number the sum is divided
    // by. An even side would sum one sample more than it divides by.
    const int radius = side / 2;
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const std::size_t step = alongRows ? channels : static_cast<std::size_t>(width) * channels;
    const std::size_t lineStep = alongRows ? static_cast<std::size_t>(width) * channels : channels;
    for (int line = 0; line < lines; ++line) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t base = line * lineStep + c;
            auto at = [&](int i) { return in[base + std::clamp(i, 0, length - 1) * step]; };
            // A running sum keeps the cost per pixel the same for any side. With side 3 the row 0,
            // 0, 9 has sums 0, 9, 18 and gives 0, 3, 6, as the last 9 counts again beyond the
            // border.
            std::uint32_t sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += at(i);
            for (int i = 0; i < length; ++i) {
                out[base + i * step] = static_cast<std::uint16_t>((sum + side / 2) / side);
                // Adding the entering sample before subtracting the leaving one keeps the unsigned
                // sum from passing below zero.
                sum += at(i + radius + 1);
                sum -= at(i - radius);
            }
        }
    }
}

// Three passes each way, on premultiplied samples as the drawing system
// stores them, so transparent pixels lend no colour.
Image boxBlur(const Image& image, int side)
{
    const int width = image.width();
    const int height = image.height();
    const int channels = image.channels();
    std::vector<std::uint16_t> a(image.pixels().begin(), image.pixels().end());
    if (image.hasAlpha()) {
        for (std::size_t i = 0; i < a.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                a[i + c] = static_cast<std::uint16_t>((a[i + c] * a[i + 3] + 127) / 255);
    }
    std::vector<std::uint16_t> b(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Rows go from a to b and columns back to a, so each round ends in a, where the result is
        // read. The buffers must differ, because a pass still reads samples behind the one it
        // writes.
        boxPass(a, b, width, height, channels, side, true);
        boxPass(b, a, width, height, channels, side, false);
    }
    std::vector<std::uint8_t> pixels(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(a[i], 255));
    if (image.hasAlpha()) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned alpha = pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                pixels[i + c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (pixels[i + c] * 255u + alpha / 2) / alpha));
        }
    }
    return Image(width, height, image.format(), std::move(pixels));
}

}

int UIImageCustom::boxSizeForBlurLevel(double level)
{
    // Written so that a level that is not a number also takes the default.
    const int n = (level >= 0.1 && level <= 2) ? static_cast<int>(level * 100) : 50;
    // Level 0.25 gives n = 25 and side 23; the default 50 gives 49. The smallest n, 10, gives 9,
    // so the side is always positive.
    return n - 1 - (n % 2);
}

UIImagePtr UIImageCustom::imageWithColor(const platform::UIColor& color, platform::CGSize size)
{
    const int width = platform::contextPixels(size.width);
    const int height = platform::contextPixels(size.height);
    // Widened to 64 bits before multiplying, as 50000 x 50000 would overflow an int. A picture
    // above the pixel limit is refused with null too.
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > platform::kMaxImagePixels)
        return nullptr;
    return UIImage::imageWithColor(color, size, 1.0);
}

UIImagePtr UIImageCustom::blurryImage(const UIImagePtr& image, double withBlurLevel)
{
    if (!image || !image->bitmap || image->bitmap->isEmpty())
        return nullptr;
    const int side = boxSizeForBlurLevel(withBlurLevel);
    platform::NSLog("boxSize:%i", side);
    return UIImage::imageWithImage(boxBlur(*image->bitmap, side));
}

UIImagePtr UIImageCustom::applyBlurWithRadius(double radius, const platform::UIColor& tintColor,
                                              double saturationDeltaFactor, const UIImagePtr& maskImage,
                                              platform::CGSize size)
{
    (void)radius;
    (void)saturationDeltaFactor;
    (void)maskImage;
    // Any box blur of a one-colour picture, edges extended, is that picture,
    // so the blur passes are left out: they could only add rounding.
    return imageWithColor(tintColor, size);
}

}
