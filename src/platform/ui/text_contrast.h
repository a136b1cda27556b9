#pragma once

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class Image;
struct DrawnPicture;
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

// How far, in some channel (0 to 1), one pixel of a picture laid over its
// ground must lie from the ground for the picture to be seen there at all.
// A pale grey mark on white (238 on 255) is seen; white on white, or a
// glyph nearly see-through, is not.
inline constexpr double kSeenPictureDifference = 16.0 / 255;

// A picture whose every visible pixel, laid over the ground, is the ground's
// colour: it draws nothing a person can see (a white glyph on a white bar).
struct UnseenPicture {
    std::string name;  // the image's name, or how it is described without one
    CGRect rect;       // where it lies in the screen's picture, in points
    UIColor ink;       // the colour most of its visible pixels hold
    UIColor ground;
    // "picture \"toolbar_play_h\" #FFFFFF on #FFFFFF (241,520,40,45)"
    std::string describe() const;
};

// The pictures drawn in the colour of what lies behind them: their ground is
// the colour most pixels under them showed before they were drawn, so one
// covered later (by the keyboard) is still judged against its own ground.
// One drawn where that could not be read (inside a see-through view) is
// judged against what the finished picture shows around it. A picture
// without a visible pixel (clear through) is meant to show nothing and is
// not counted.
std::vector<UnseenPicture> unseenPictures(const Image& picture, const std::vector<DrawnPicture>& pictures);

// A text drawn over another one's glyphs where both still show (titles
// laid over each other): neither reads, whatever their colours.
struct OverlappingText {
    std::string text;
    CGRect rect;  // its ink where it lies in the screen's picture, in points
    std::string under;
    CGRect underRect;
    // "\"健康饮食\" (227,75,60,18) over \"园所主页\" (200,75,60,18)"
    std::string describe() const;
};

// The texts of the picture drawn over an earlier one (DrawnText::drawnOver).
std::vector<OverlappingText> overlappingTexts(const std::vector<DrawnText>& texts);

// What of the key window's picture a person cannot make out, from one
// painting of it: its unreadable texts, its unseen pictures and its texts
// drawn over each other.
struct UnreadableScreen {
    std::vector<UnreadableText> texts;
    std::vector<UnseenPicture> pictures;
    std::vector<OverlappingText> overlapping;
};
UnreadableScreen unreadableOnScreen(double minimumContrast = kReadableContrast);

}
