/*
 * Looks up a named image and converts it only when its rendering mode differs; null passes
 * through.
 */
#include "app/common/app_image.h"

namespace sprout {

platform::UIImagePtr appImageNamed(std::string_view name, platform::UIImageRenderingMode mode)
{
    auto image = platform::UIImage::imageNamed(name);
    return image && mode != image->renderingMode ? image->imageWithRenderingMode(mode) : image;
}

}
