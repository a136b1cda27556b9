/*
 * Looks up a bundled image by name and returns a new stretchable image whose caps are fractions of
 * its size; a name that finds nothing gives null.
 */
#include "kit/image_resized.h"

#include "platform/media/image_resources.h"

#include <memory>

namespace sprout {

platform::ImagePtr UIImageResized::resizedImageWithName(std::string_view name, double left, double top)
{
    const platform::ImagePtr image = platform::imageNamed(name);
    if (!image)
        return nullptr;
    const platform::ImageSize size = image->size();
    // With 0.6 for both, a 42 by 32 image gets caps of 25 and 19.
    return std::make_shared<const platform::Image>(
        image->stretchable(static_cast<int>(size.width * left), static_cast<int>(size.height * top)));
}

platform::ImagePtr UIImageResized::resizedImageWithName(std::string_view name)
{
    return resizedImageWithName(name, 0.6, 0.6);
}

}
