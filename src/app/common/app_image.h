#pragma once

#include "platform/ui/image.h"

#include <string_view>

namespace sprout {

// UIImage::imageNamed in the rendering mode: a named stand-in when the
// resources hold no such file, so a screen always shows what it asked for
// and tests can read the name.
platform::UIImagePtr appImageNamed(std::string_view name,
    platform::UIImageRenderingMode mode = platform::UIImageRenderingMode::Automatic);

}
