/*
 * Checks a picture of the screen for texts too close in colour to their ground, images that do not
 * stand out from what lies behind them, and texts drawn over other texts. unreadableOnScreen
 * paints the screen once and hands the picture and the lists of what was drawn to the three
 * checks, which can also be called on their own. A ground recorded with the drawing is preferred;
 * otherwise it is taken as the commonest colour among nearby pixels. Rectangles are in points, and
 * pixelBoxOf turns them into pixels. UIColor channels are compared on a scale of 0 to 1, pixel
 * channels on 0 to 255.
 */
#include "platform/ui/text_contrast.h"

#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_picture.h"

#include "platform/media/image.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace sprout::platform {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1, so that the channels can be summed as light:
// 0.5 becomes about 0.214. Near black the curve is a straight line.
double linearChannel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored; a translucent colour
// has to be blended with its ground beforehand.
double relativeLuminance(const UIColor& color)
{
    return 0.2126 * linearChannel(color.red) + 0.7152 * linearChannel(color.green) + 0.0722 * linearChannel(color.blue);
}

// The pixels a box (in points) covers in the picture, cut to its edges.
struct PixelBox {
    // The right and bottom edges are one past the last pixel, so a box with equal edges holds
    // nothing.
    int left;
    int right;
    int top;
    int bottom;
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

PixelBox pixelBoxOf(const Image& picture, const CGRect& box)
{
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    // Rounds outward so that partly covered pixels count: at scale 2, edges at 10.3 and 20.3
    // points become 20 and 41. The clamping keeps later pixel reads inside the picture and makes a
    // box wholly outside it empty.
    return { std::clamp(int(std::floor(box.minX() * scale)), 0, picture.width()), std::clamp(int(std::ceil(box.maxX() * scale)), 0, picture.width()),
        std::clamp(int(std::floor(box.minY() * scale)), 0, picture.height()), std::clamp(int(std::ceil(box.maxY() * scale)), 0, picture.height()) };
}

// The picture's pixels in the box (in points), less those of another box.
std::vector<PixelColor> pixelsIn(const Image& picture, const CGRect& box, const std::optional<CGRect>& leftOut = std::nullopt)
{
    const PixelBox in = pixelBoxOf(picture, box);
    // An empty box, which holds no pixel, where nothing is left out.
    const PixelBox out = leftOut ? pixelBoxOf(picture, *leftOut) : PixelBox { 0, 0, 0, 0 };
    std::vector<PixelColor> pixels;
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            if (!out.holds(x, y))
                pixels.push_back(picture.pixel(x, y));
    return pixels;
}

// The picture's pixels in a band of the margin around the box (in points).
std::vector<PixelColor> pixelsAround(const Image& picture, const CGRect& box, double margin)
{
    // Widens the box by the margin on each side and leaves out the box itself. The result is empty
    // when the box already covers the whole picture.
    return pixelsIn(picture, { box.minX() - margin, box.minY() - margin, box.width() + 2 * margin, box.height() + 2 * margin }, box);
}

// Whether some pixel of the image, laid over the ground at its own alpha,
// lies clearly apart from the ground; null when the image has no visible
// pixel at all.
std::optional<bool> standsOutFrom(const UIImage& image, const UIColor& ground)
{
    // Laying a colour over the ground moves each channel by alpha times its difference, so this is
    // the largest change on the screen: black at alpha 0.5 on white gives 0.5.
    auto apart = [&](double red, double green, double blue, double alpha) {
        return alpha * std::max({ std::abs(red - ground.red), std::abs(green - ground.green), std::abs(blue - ground.blue) })
            >= kSeenPictureDifference;
    };
    // An image without a bitmap is judged by its fill colour alone; no fill, or a fully
    // transparent one, counts as nothing visible.
    if (!image.bitmap) {
        if (!image.fillColor || image.fillColor->alpha <= 0)
            return std::nullopt;
        const UIColor& fill = *image.fillColor;
        return apart(fill.red, fill.green, fill.blue, std::min(fill.alpha, 1.0));
    }
    const Image& bitmap = *image.bitmap;
    bool visible = false;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const PixelColor pixel = bitmap.pixel(x, y);
            if (pixel.alpha == 0)
                continue;
            visible = true;
            // One pixel that stands apart is enough, so the scan stops at the first.
            if (apart(pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0, pixel.alpha / 255.0))
                return true;
        }
    }
    // False means that something is visible but blends in; null means there was nothing to see.
    // unseenPictures treats the two differently.
    return visible ? std::optional<bool>(false) : std::nullopt;
}

// The colour most of the image's visible pixels hold.
UIColor inkOf(const UIImage& image)
{
    if (!image.bitmap)
        return image.fillColor.value_or(UIColor::clearColor());
    // Transparent pixels are left out, as their hidden colour could outvote the drawn one. The
    // others count alike, however faint.
    std::vector<PixelColor> visible;
    const Image& bitmap = *image.bitmap;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (const PixelColor pixel = bitmap.pixel(x, y); pixel.alpha > 0)
                visible.push_back(pixel);
    return dominantColour(visible).value_or(UIColor::clearColor());
}

// Whether a text is made of colour glyphs alone (emoji with their joiners,
// variation selectors and keycap marks): they are drawn in their own
// colours on the phone whatever colour the text is given, so the text's
// colour says nothing of how they read.
bool isColourGlyphsOnly(std::string_view text)
{
    // Stays false for an empty text or one of joiners alone, so such a text goes through the usual
    // contrast check.
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A sequence cut off at the end of the text would make the loop below read past it.
        if (i + length > text.size())
            return false;
        // Keeps the lead byte's payload bits, then adds six from each following byte: E2 98 80
        // gives 2, then 0x98, then 0x2600.
        char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        const bool joiner = point == 0x200D || point == 0x20E3 || (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0xE0020 && point <= 0xE007F);
        const bool glyph = (point >= 0x1F000 && point <= 0x1FAFF) || (point >= 0x2300 && point <= 0x23FF)
            || (point >= 0x2600 && point <= 0x27BF) || (point >= 0x2B00 && point <= 0x2BFF) || point == 0x00A9 || point == 0x00AE
            || point == 0x203C || point == 0x2049 || point == 0x2122 || point == 0x2139 || (point >= 0x2194 && point <= 0x21AA);
        // A single letter or space is enough to have the text's own colour checked.
        if (!joiner && !glyph)
            return false;
        any = any || glyph;
    }
    return any;
}

std::string rounded(double value)
{
    return std::to_string(long(std::lround(value)));
}

}

// Sorts the pixels into coarse colour bins and returns the average of the fullest bin, or null for
// no pixels. Alpha plays no part, so callers drop transparent pixels first where that matters.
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
        // Five bits of each channel make the key, so nearly equal shades are counted together: 248
        // to 255 share a step, while 247 falls in the one below.
        Bin& bin = bins[(pixel.red >> 3) << 10 | (pixel.green >> 3) << 5 | (pixel.blue >> 3)];
        ++bin.count;
        bin.red += pixel.red;
        bin.green += pixel.green;
        bin.blue += pixel.blue;
    }
    if (bins.empty())
        return std::nullopt;
    // On a tie the lowest key wins, as the map is ordered and max_element keeps the first, so the
    // order of the pixels does not decide it. Averaging the bin's real values gives back a flat
    // colour exactly.
    const Bin& most = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.second.count < b.second.count; })->second;
    return UIColor::rgb(most.red / most.count, most.green / most.count, most.blue / most.count);
}

// The order of the colours does not matter. The result runs from 1 for equal luminance to 1.05 /
// 0.05 = 21 for black and white, and the added 0.05 keeps black from dividing by zero.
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
        if (isColourGlyphsOnly(drawn.text))
            continue;
        // The commonest colour in the text's own box serves as the ground, on the footing that
        // letters cover less of it than what lies behind them. A box with no pixels in the picture
        // gives no ground, and the text is skipped.
        const auto ground = drawn.ground ? drawn.ground : dominantColour(pixelsIn(picture, drawn.rect));
        if (!ground)
            continue;
        // Contrast is measured on the colour as it appears: black at alpha 0.5 on white is a mid
        // grey with a ratio of about 4, not 21. The report carries this blended ink.
        const double a = std::clamp(drawn.color.alpha, 0.0, 1.0);
        const UIColor ink { drawn.color.red * a + ground->red * (1 - a), drawn.color.green * a + ground->green * (1 - a),
            drawn.color.blue * a + ground->blue * (1 - a), 1 };
        // A text exactly at the minimum passes.
        if (const double contrast = contrastRatio(ink, *ground); contrast < minimumContrast)
            unreadable.push_back({ drawn.text, drawn.rect, ink, *ground, contrast });
    }
    return unreadable;
}

std::vector<UnreadableText> unreadableTextsOnScreen(double minimumContrast)
{
    return unreadableOnScreen(minimumContrast).texts;
}

std::string UnseenPicture::describe() const
{
    return "picture \"" + name + "\" " + ink.hex() + " on " + ground.hex() + " (" + rounded(rect.origin.x) + "," + rounded(rect.origin.y) + ","
        + rounded(rect.width()) + "," + rounded(rect.height()) + ")";
}

std::vector<UnseenPicture> unseenPictures(const Image& picture, const std::vector<DrawnPicture>& pictures)
{
    // Around a picture whose ground could not be read, what its view
    // stands on shows within a couple of points.
    constexpr double kAround = 2;
    std::vector<UnseenPicture> unseen;
    for (const auto& drawn : pictures) {
        if (!drawn.image)
            continue;
        auto ground = drawn.ground;
        if (!ground) {
            // The picture's own pixels fill its box, so the ground is read from the band around
            // it. The box itself is used only when there is no band, as for a picture that covers
            // the screen.
            auto around = pixelsAround(picture, drawn.rect, kAround);
            ground = dominantColour(around.empty() ? pixelsIn(picture, drawn.rect) : around);
        }
        if (!ground)
            continue;
        // An image with no visible pixel gives null, which counts as standing out here, so a blank
        // image is not reported.
        if (standsOutFrom(*drawn.image, *ground).value_or(true))
            continue;
        unseen.push_back({ drawn.image->name.empty() ? drawn.image->describe() : drawn.image->name, drawn.rect, inkOf(*drawn.image), *ground });
    }
    return unseen;
}

std::string OverlappingText::describe() const
{
    auto place = [](const CGRect& rect) {
        return "(" + rounded(rect.origin.x) + "," + rounded(rect.origin.y) + "," + rounded(rect.width()) + "," + rounded(rect.height()) + ")";
    };
    return "\"" + text + "\" " + place(rect) + " over \"" + under + "\" " + place(underRect);
}

// drawnOver is an index into this same list, so the list must arrive whole and in its painted
// order; filtering or sorting it first would name the wrong text. An index past the end is
// ignored.
std::vector<OverlappingText> overlappingTexts(const std::vector<DrawnText>& texts)
{
    std::vector<OverlappingText> found;
    for (const auto& drawn : texts)
        if (drawn.drawnOver && *drawn.drawnOver < texts.size())
            found.push_back({ drawn.text, drawn.ink, texts[*drawn.drawnOver].text, texts[*drawn.drawnOver].ink });
    return found;
}

UnreadableScreen unreadableOnScreen(double minimumContrast)
{
    const ScreenPictureTexts painted = pictureOfScreenWithTexts();
    // Without a bitmap there is nothing to measure, and all the lists come back empty.
    if (!painted.picture || !painted.picture->bitmap)
        return {};
    return { unreadableTexts(*painted.picture->bitmap, painted.texts, minimumContrast), unseenPictures(*painted.picture->bitmap, painted.pictures),
        overlappingTexts(painted.texts) };
}

}
