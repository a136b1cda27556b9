#include "kit/image_resized.h"

#include "platform/ui/image.h"

#include <memory>

namespace sprout {

platform::UIImagePtr UIImageResized::resizedImageWithName(std::string_view name, double left, double top)
{
    const platform::UIImagePtr image = platform::UIImage::imageNamed(name);
    if (!image || !image->bitmap)
        return image;
    auto stretchable = std::make_shared<platform::UIImage>(*image);
    stretchable->bitmap = std::make_shared<const platform::Image>(image->bitmap->stretchable(
        static_cast<int>(image->size.width * left), static_cast<int>(image->size.height * top)));
    return stretchable;
}

platform::UIImagePtr UIImageResized::resizedImageWithName(std::string_view name)
{
    return resizedImageWithName(name, 0.6, 0.6);
}

}
