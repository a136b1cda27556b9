#pragma once

#include "platform/media/image.h"

#include <string_view>

namespace sprout {

// Stretchable pictures from the bundled resources. Any thread.
class UIImageResized {
public:
    UIImageResized() = delete;

    // The named picture (platform::imageNamed) made stretchable: the left cap
    // is its width in points x left and the top cap its height x top, each
    // cut to a whole number toward zero. Null when there is no such picture.
    static platform::ImagePtr resizedImageWithName(std::string_view name, double left, double top);
    // The same with left 0.6 and top 0.6 (chat bubbles).
    static platform::ImagePtr resizedImageWithName(std::string_view name);
};

}
