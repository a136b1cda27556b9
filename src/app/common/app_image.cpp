#include "app/common/app_image.h"

#include <memory>
#include <string>

namespace sprout {

platform::UIImagePtr appImageNamed(std::string_view name, platform::UIImageRenderingMode mode)
{
    auto found = platform::UIImage::imageNamed(name);
    auto image = found ? std::make_shared<platform::UIImage>(*found) : std::make_shared<platform::UIImage>();
    image->name = std::string(name);
    image->renderingMode = mode;
    return image;
}

}
