#pragma once

#include "platform/ui/drawing.h"
#include "platform/ui/screen_picture.h"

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

}
