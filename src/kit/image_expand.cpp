#include "kit/image_expand.h"

#include "platform/foundation/log.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sprout {

namespace {

// The image as shown, redrawn into a context of the given size in points at
// scale 1: the picture is turned upright and stretched into it.
UIImagePtr redrawUpright(const UIImage& image, double width, double height)
{
    if (!image.bitmap) {
        // Known by name only: there are no pixels to draw, only the size.
        auto sized = std::make_shared<UIImage>(image);
        sized->size = { width, height };
        sized->scale = 1;
        return sized;
    }
    const int pixelWidth = platform::contextPixels(width);
    const int pixelHeight = platform::contextPixels(height);
    if (pixelWidth == 0 || pixelHeight == 0)
        return nullptr;
    // A picture without alpha covers the whole context, so an opaque one
    // gives the same pixels and keeps the picture's format.
    auto context = platform::CGBitmapContextCreate(pixelWidth, pixelHeight, 1.0, !image.bitmap->hasAlpha());
    if (!context->pixels())
        return nullptr;
    context->drawImage(std::make_shared<const UIImage>(image), platform::CGRect(0, 0, width, height));
    return platform::CGBitmapContextCreateImage(*context);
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

std::optional<Image> decodeAsset(const platform::ALAssetRepresentation& representation, platform::DecodeOptions options)
{
    auto decoded = platform::decodeImageFromReader(assetReader(representation), options);
    if (!decoded) {
        platform::NSLog("cannot read the asset's picture: %s", decoded.error().message.c_str());
        return std::nullopt;
    }
    return decoded.value().withScale(1.0, representation.orientation());
}

}

UIImagePtr UIImageExpand::scaleImage(const UIImagePtr& image, std::int32_t lessThanSize)
{
    if (!image)
        return nullptr;
    const platform::CGSize size = image->size;
    const double limit = lessThanSize;
    if (size.width <= limit && size.height <= limit)
        return image;
    if (size.width > size.height)
        return redrawUpright(*image, limit, limit * size.height / size.width);
    return redrawUpright(*image, limit * size.width / size.height, limit);
}

std::optional<platform::ImageBytes> UIImageExpand::imageToData(const UIImagePtr& image)
{
    if (!image || !image->bitmap)
        return std::nullopt;
    auto bytes = platform::encodeJpegOrPng(*image->bitmap);
    if (!bytes) {
        platform::NSLog("cannot encode the picture: %s", bytes.error().message.c_str());
        return std::nullopt;
    }
    return std::move(bytes).value();
}

std::optional<platform::ImageBytes> UIImageExpand::scaleImageToData(const UIImagePtr& image, std::int32_t lessThanSize)
{
    return imageToData(scaleImage(image, lessThanSize));
}

UIImagePtr UIImageExpand::thumbnailForAsset(const std::shared_ptr<platform::ALAsset>& asset)
{
    const auto representation = representationOf(asset);
    if (!representation)
        return nullptr;
    auto picture = decodeAsset(*representation, {});
    return picture ? UIImage::imageWithImage(std::move(*picture)) : nullptr;
}

UIImagePtr UIImageExpand::imageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset)
{
    return thumbnailForAsset(asset);
}

UIImagePtr UIImageExpand::scaleImageFromALAsset(const std::shared_ptr<platform::ALAsset>& asset, std::int32_t lessThanSize)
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
        return scaleImage(thumbnailForAsset(asset), lessThanSize);
    auto picture = decodeAsset(*representation, { .fitWithin = lessThanSize });
    if (!picture)
        return nullptr;
    return UIImage::imageWithImage(picture->orientation() == ImageOrientation::Up ? std::move(*picture) : picture->upright());
}

UIImagePtr UIImageExpand::fixOrientation(const UIImagePtr& image)
{
    if (!image || !image->bitmap || image->bitmap->orientation() == ImageOrientation::Up)
        return image;
    return redrawUpright(*image, image->size.width, image->size.height);
}

}
