#include "app/features/notices_albums/album_address.h"

#include "core/helpers/my_helper.h"

#include <algorithm>
#include <array>

namespace sprout {

namespace {

bool albumHasUnsafeCharacters(std::string_view value)
{
    return std::any_of(value.begin(), value.end(),
        [](char c) { return c == '\\' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

// "http://host[:port]/" of the file and image hosts: an address starting
// with one of them names exactly that host (user information would have
// to come before the host, and the prefix leaves no room for it).
std::array<std::string, 2> albumOwnHostPrefixes()
{
    std::string file = MyHelper::createFileUrl("/").value_or("");
    std::string image = MyHelper::createImageBaseUrl("/").value_or("");
    if (image.ends_with("@!"))
        image.resize(image.size() - 2);
    return { file, image };
}

}

std::optional<std::string> albumServerFileAddress(std::string_view value)
{
    if (value.empty() || albumHasUnsafeCharacters(value))
        return std::nullopt;
    if (value.starts_with("/") && !value.starts_with("//"))
        return MyHelper::createFileUrl(value);
    for (const auto& prefix : albumOwnHostPrefixes())
        if (prefix.size() > 1 && value.starts_with(prefix) && (prefix.starts_with("http://") || prefix.starts_with("https://")))
            return std::string(value);
    return std::nullopt;
}

bool albumIsLocalFile(std::string_view address)
{
    return albumLocalPath(address).has_value();
}

std::optional<std::string> albumLocalPath(std::string_view address)
{
    constexpr std::string_view kScheme = "file://";
    if (!address.starts_with(kScheme))
        return std::nullopt;
    std::string_view path = address.substr(kScheme.size());
    if (!path.starts_with("/") || path.find("/../") != std::string_view::npos || path.ends_with("/..") || albumHasUnsafeCharacters(path))
        return std::nullopt;
    return std::string(path);
}

}
