#pragma once

#include "platform/ui/forward.h"

#include <string_view>

namespace sprout {

// Stretchable images from the bundled resources. Any thread.
class UIImageResized {
public:
    UIImageResized() = delete;

    // The named image (UIImage::imageNamed) made stretchable: the left cap
    // is its width in points x left and the top cap its height x top, each
    // cut to a whole number toward zero. The caps are kept on the image's
    // picture (Image::leftCapWidth, topCapHeight). A named stand-in with no
    // picture comes back as it is.
    static platform::UIImagePtr resizedImageWithName(std::string_view name, double left, double top);
    // The same with left 0.6 and top 0.6 (chat bubbles).
    static platform::UIImagePtr resizedImageWithName(std::string_view name);
};

}
