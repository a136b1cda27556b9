#pragma once

#include "platform/ui/drawing.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_picture.h"

#include "platform/media/image.h"

#include <cmath>
#include <string>
#include <vector>

namespace sprout::platform {

// The texts the picture of the screen draws for views of the class (or for
// the room the picture names, "the screen", "the title's room"), in
// drawing order.
inline std::vector<DrawnText> textsDrawnFor(const std::string& owner)
{
    std::vector<DrawnText> found;
    for (const auto& text : pictureOfScreenWithTexts().texts)
        if (text.owner == owner)
            found.push_back(text);
    return found;
}

// Pixels of the picture within a rectangle in points that pass the test.
template<typename Test>
int countMarkPixels(const Image& picture, const CGRect& rect, Test test)
{
    const double scale = double(picture.width()) / UIScreen::mainScreen().bounds().width();
    int count = 0;
    for (int y = int(rect.minY() * scale); y < int(std::ceil(rect.maxY() * scale)) && y < picture.height(); ++y)
        for (int x = int(rect.minX() * scale); x < int(std::ceil(rect.maxX() * scale)) && x < picture.width(); ++x)
            if (x >= 0 && y >= 0 && test(picture.pixel(x, y)))
                ++count;
    return count;
}

}
