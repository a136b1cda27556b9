#include "platform/ui/text_contrast.h"

#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_picture.h"

#include "platform/media/image.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sprout::platform {

namespace {

double linearChannel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const UIColor& color)
{
    return 0.2126 * linearChannel(color.red) + 0.7152 * linearChannel(color.green) + 0.0722 * linearChannel(color.blue);
}

// The picture's pixels in the box (in points).
std::vector<PixelColor> pixelsIn(const Image& picture, const CGRect& box)
{
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    const int left = std::clamp(int(std::floor(box.minX() * scale)), 0, picture.width());
    const int right = std::clamp(int(std::ceil(box.maxX() * scale)), 0, picture.width());
    const int top = std::clamp(int(std::floor(box.minY() * scale)), 0, picture.height());
    const int bottom = std::clamp(int(std::ceil(box.maxY() * scale)), 0, picture.height());
    std::vector<PixelColor> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.push_back(picture.pixel(x, y));
    return pixels;
}

std::string rounded(double value)
{
    return std::to_string(long(std::lround(value)));
}

}

std::optional<UIColor> dominantColour(const std::vector<PixelColor>& pixels)
{
    struct Bin {
        int count { 0 };
        double red { 0 };
        double green { 0 };
        double blue { 0 };
    };
    std::map<int, Bin> bins;
    for (const PixelColor& pixel : pixels) {
        Bin& bin = bins[(pixel.red >> 3) << 10 | (pixel.green >> 3) << 5 | (pixel.blue >> 3)];
        ++bin.count;
        bin.red += pixel.red;
        bin.green += pixel.green;
        bin.blue += pixel.blue;
    }
    if (bins.empty())
        return std::nullopt;
    const Bin& most = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.second.count < b.second.count; })->second;
    return UIColor::rgb(most.red / most.count, most.green / most.count, most.blue / most.count);
}

double contrastRatio(const UIColor& one, const UIColor& other)
{
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string UnreadableText::describe() const
{
    return "\"" + text + "\" " + ink.hex() + " on " + ground.hex() + " (" + rounded(rect.origin.x) + "," + rounded(rect.origin.y) + ","
        + rounded(rect.width()) + "," + rounded(rect.height()) + ")";
}

std::vector<UnreadableText> unreadableTexts(const Image& picture, const std::vector<DrawnText>& texts, double minimumContrast)
{
    std::vector<UnreadableText> unreadable;
    for (const auto& drawn : texts) {
        const auto ground = drawn.ground ? drawn.ground : dominantColour(pixelsIn(picture, drawn.rect));
        if (!ground)
            continue;
        const double a = std::clamp(drawn.color.alpha, 0.0, 1.0);
        const UIColor ink { drawn.color.red * a + ground->red * (1 - a), drawn.color.green * a + ground->green * (1 - a),
            drawn.color.blue * a + ground->blue * (1 - a), 1 };
        if (const double contrast = contrastRatio(ink, *ground); contrast < minimumContrast)
            unreadable.push_back({ drawn.text, drawn.rect, ink, *ground, contrast });
    }
    return unreadable;
}

std::vector<UnreadableText> unreadableTextsOnScreen(double minimumContrast)
{
    const ScreenPictureTexts painted = pictureOfScreenWithTexts();
    if (!painted.picture || !painted.picture->bitmap)
        return {};
    return unreadableTexts(*painted.picture->bitmap, painted.texts, minimumContrast);
}

}
