#pragma once

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class Image;
struct DrawnText;
struct PixelColor;

// How far apart a text's colour and its ground must lie to be read: the
// ratio of their relative luminances (lighter + 0.05 over darker + 0.05),
// from 1 (the same) to 21 (black on white). White on the accent orange
// reads at about 3, a grey hint on white at about 2; white on white, or the
// system blue on the accent orange, falls below.
inline constexpr double kReadableContrast = 1.5;

double contrastRatio(const UIColor& one, const UIColor& other);

// The colour most of the pixels show, gathered in steps of 8 so that the
// soft edges of glyphs do not split a ground into many colours; null for no
// pixels.
std::optional<UIColor> dominantColour(const std::vector<PixelColor>& pixels);

// A text drawn in a colour too close to what lies behind it.
struct UnreadableText {
    std::string text;
    CGRect rect;   // where it lies in the screen's picture, in points
    UIColor ink;   // as laid over the ground (a see-through ink mixed in)
    UIColor ground;
    double contrast { 1 };
    // "\"忘记密码?\" #FFFFFF on #FFFFFF (170,326,55,18)"
    std::string describe() const;
};

// The texts of the picture whose colour does not stand out from the ground
// they lie on: the colour most pixels in the text's box showed when it was
// drawn, so a text covered by what is drawn later (the keyboard) is still
// judged against its own ground. A text drawn where that could not be read
// (inside a see-through view) is judged against the finished picture.
std::vector<UnreadableText> unreadableTexts(const Image& picture, const std::vector<DrawnText>& texts,
    double minimumContrast = kReadableContrast);

// The same for the key window as pictureOfScreen() draws it: every text and
// title of the screen, its bars, alerts and keyboard.
std::vector<UnreadableText> unreadableTextsOnScreen(double minimumContrast = kReadableContrast);

}
