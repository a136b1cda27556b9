#pragma once

// Pictures for the photo folder the photo library and the pickers read.

#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace sprout::fixtures {

// A flat-colour PNG of that size written at the path (folders made), its
// file time set that many seconds back, so the library orders it by age.
// False when it could not be written.
inline bool writeAgedPhoto(const std::filesystem::path& path, int width, int height, int ageSeconds,
                           platform::PixelColor colour = { 200, 100, 50, 255 })
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto png = platform::encodePng(platform::Image::filled(width, height, platform::PixelFormat::Rgb8, colour));
    if (!png || !platform::writeFileAtomically(path, { reinterpret_cast<const char*>(png.value().data()), png.value().size() }))
        return false;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds), ec);
    return !ec;
}

}
