#pragma once

#include "platform/media/asset.h"
#include "platform/media/image.h"
#include "platform/media/image_codec.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace sprout {

// Preparing pictures for upload and reading them from the photo library.
// Stateless; any thread (uploads call these on background queues).
class UIImageExpand {
public:
    UIImageExpand() = delete;

    // The picture shrunk so that its longer side, in points as shown, equals
    // the limit, the other side keeping the aspect ratio: drawn upright at
    // scale 1 (sides rounded to whole pixels). A picture within the limit on
    // both sides is returned as the same object. Null for null.
    static platform::ImagePtr scaleImage(const platform::ImagePtr& image, std::int32_t lessThanSize);

    // JPEG at quality 0.75, or PNG when JPEG cannot encode the picture;
    // nothing for no picture (or one neither format can hold).
    static std::optional<platform::ImageBytes> imageToData(const platform::ImagePtr& image);

    // scaleImage, then imageToData.
    static std::optional<platform::ImageBytes> scaleImageToData(const platform::ImagePtr& image,
                                                                std::int32_t lessThanSize);

    // The full-size picture of a library item (despite the name), streamed
    // from its stored bytes, at scale 1 with the orientation the library
    // records. Null when the item has no stored form or it is no picture.
    static platform::ImagePtr thumbnailForAsset(const std::shared_ptr<platform::ALAsset>& asset);
    static platform::ImagePtr imageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset);

    // thumbnailForAsset, then scaleImage; a large JPEG is shrunk while it is
    // decoded, so the full-size picture is never held.
    static platform::ImagePtr scaleImageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset,
                                                    std::int32_t lessThanSize);

    // The picture redrawn upright (orientation Up, scale 1) in a context of
    // its size in points. Null and upright pictures come back as they are.
    static platform::ImagePtr fixOrientation(const platform::ImagePtr& image);
};

}
