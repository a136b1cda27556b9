/*
 * Finds texts whose ink leaves the frame of their view. Both entry points end in one check per
 * text, which passes over texts without an owner's frame.
 */
#include "platform/ui/text_placement.h"

#include "platform/ui/drawing.h"
#include "platform/ui/screen_picture.h"

#include <algorithm>

namespace sprout::platform {

namespace {

constexpr double kAcrossTolerance = 1;

// Judged by the ink: a space hanging past the edge of a wrapped line draws
// nothing there.
bool liesInside(const DrawnText& drawn, const CGRect& frame)
{
    const CGRect& box = drawn.ink;
    // Text without ink, such as spaces alone, has nothing that could stick out.
    if (box.width() <= 0)
        return true;
    double lines = 1;
    for (size_t i = 0; i < drawn.text.size(); ++i)
        if (const size_t length = lineBreakLength(drawn.text, i)) {
            lines += 1;
            i += length - 1;
        }
    const double down = std::max(kAcrossTolerance, box.height() / lines / 4);
    return box.minX() >= frame.minX() - kAcrossTolerance && box.maxX() <= frame.maxX() + kAcrossTolerance
        && box.minY() >= frame.minY() - down && box.maxY() <= frame.maxY() + down;
}

}

std::string StrayText::describe() const
{
    return "\"" + text + "\" " + describeRect(rect) + " past " + owner + " " + describeRect(frame);
}

std::vector<StrayText> strayTexts(const std::vector<DrawnText>& texts)
{
    std::vector<StrayText> stray;
    for (const auto& drawn : texts)
        if (drawn.ownerFrame && !liesInside(drawn, *drawn.ownerFrame))
            stray.push_back({ drawn.text, drawn.owner, drawn.ink, *drawn.ownerFrame });
    return stray;
}

std::vector<StrayText> strayTextsOnScreen()
{
    return strayTexts(pictureOfScreenWithTexts(DrawnOverlaps::NotLookedFor).texts);
}

}
