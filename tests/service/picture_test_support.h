#pragma once

// Pictures the upload tests hand to the facade, and what a multipart request
// carried: its parts' names and the size and format of its pictures.

#include "support/fake_backend.h"

#include "platform/media/image.h"
#include "platform/media/image_codec.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sprout {

inline platform::Image filledPicture(int width, int height)
{
    return platform::Image::filled(width, height, platform::PixelFormat::Rgb8, { 200, 120, 40, 255 });
}

inline platform::UIImagePtr picture(int width, int height)
{
    return platform::UIImage::imageWithImage(filledPicture(width, height));
}

// Size and format of encoded picture bytes; zero size when they are no
// picture.
inline platform::ImageInfo partImage(const std::string& bytes)
{
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    auto info = platform::readImageInfo(data);
    return info ? info.value() : platform::ImageInfo {};
}

inline platform::ImageInfo partImage(const RecordedPart& part)
{
    return partImage(part.content);
}

// The names of a multipart request's parts, in order.
inline std::vector<std::string> partNames(const RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const RecordedPart& part : request.parts)
        names.push_back(part.name);
    return names;
}

}
