#include "kit/image_expand.h"

#include "platform/foundation/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sprout {

using platform::Image;
using platform::ImageOrientation;
using platform::ImagePtr;

namespace {

// The picture as shown, redrawn into a context of the given size in points
// at scale 1. The stored pixels are resized before they are turned, so the
// turning works on the smaller picture.
ImagePtr redrawUpright(const Image& image, double width, double height)
{
    const bool swap = platform::swapsSides(image.orientation());
    const int shownWidth = platform::contextPixels(width);
    const int shownHeight = platform::contextPixels(height);
    const Image resized = swap ? image.resized(shownHeight, shownWidth) : image.resized(shownWidth, shownHeight);
    if (resized.isEmpty())
        return nullptr;
    return std::make_shared<const Image>(resized.upright().withScale(1.0, ImageOrientation::Up));
}

// Pulls the stored bytes range by range, so the decoder never needs a copy
// of the whole file.
platform::ImageReadFunction assetReader(const platform::ALAssetRepresentation& representation)
{
    return [&representation, offset = std::int64_t { 0 }](std::span<std::uint8_t> into) mutable
               -> std::optional<std::size_t> {
        const std::int64_t size = representation.size();
        if (offset >= size)
            return 0;
        std::string error;
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(into.size(), size - offset));
        const std::size_t got = representation.getBytes(into.data(), offset, wanted, &error);
        if (got == 0)
            return std::nullopt;
        offset += static_cast<std::int64_t>(got);
        return got;
    };
}

std::shared_ptr<platform::ALAssetRepresentation> representationOf(const std::shared_ptr<platform::ALAsset>& asset)
{
    return asset ? asset->defaultRepresentation() : nullptr;
}

ImagePtr decodeAsset(const platform::ALAssetRepresentation& representation, platform::DecodeOptions options)
{
    auto decoded = platform::decodeImageFromReader(assetReader(representation), options);
    if (!decoded) {
        platform::NSLog("cannot read the asset's picture: %s", decoded.error().message.c_str());
        return nullptr;
    }
    return std::make_shared<const Image>(decoded.value().withScale(1.0, representation.orientation()));
}

}

ImagePtr UIImageExpand::scaleImage(const ImagePtr& image, std::int32_t lessThanSize)
{
    if (!image)
        return nullptr;
    const platform::ImageSize size = image->size();
    const double limit = lessThanSize;
    if (size.width <= limit && size.height <= limit)
        return image;
    if (size.width > size.height)
        return redrawUpright(*image, limit, limit * size.height / size.width);
    return redrawUpright(*image, limit * size.width / size.height, limit);
}

std::optional<platform::ImageBytes> UIImageExpand::imageToData(const ImagePtr& image)
{
    if (!image)
        return std::nullopt;
    auto bytes = platform::encodeJpegOrPng(*image);
    if (!bytes) {
        platform::NSLog("cannot encode the picture: %s", bytes.error().message.c_str());
        return std::nullopt;
    }
    return std::move(bytes).value();
}

std::optional<platform::ImageBytes> UIImageExpand::scaleImageToData(const ImagePtr& image, std::int32_t lessThanSize)
{
    return imageToData(scaleImage(image, lessThanSize));
}

ImagePtr UIImageExpand::thumbnailForAsset(const std::shared_ptr<platform::ALAsset>& asset)
{
    const auto representation = representationOf(asset);
    return representation ? decodeAsset(*representation, {}) : nullptr;
}

ImagePtr UIImageExpand::imageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset)
{
    return thumbnailForAsset(asset);
}

ImagePtr UIImageExpand::scaleImageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset, std::int32_t lessThanSize)
{
    const auto representation = representationOf(asset);
    if (!representation)
        return nullptr;
    // A picture that needs shrinking is shrunk while it is decoded: the
    // longer side is the same whichever way the picture is turned, so this
    // gives scaleImage's size, and only the upright drawing is left to do.
    auto info = platform::readImageInfoFromReader(assetReader(*representation));
    const bool needsShrinking = info && lessThanSize > 0
        && std::max(info.value().width, info.value().height) > lessThanSize;
    if (!needsShrinking)
        return scaleImage(decodeAsset(*representation, {}), lessThanSize);
    const ImagePtr image = decodeAsset(*representation, { .fitWithin = lessThanSize });
    if (!image || image->orientation() == ImageOrientation::Up)
        return image;
    return std::make_shared<const Image>(image->upright());
}

ImagePtr UIImageExpand::fixOrientation(const ImagePtr& image)
{
    if (!image || image->orientation() == ImageOrientation::Up)
        return image;
    const platform::ImageSize size = image->size();
    return redrawUpright(*image, size.width, size.height);
}

}
