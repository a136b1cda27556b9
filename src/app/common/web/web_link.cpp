/*
 * Accepts link text that has no scheme, is a host with a port, or is http or https, and returns it
 * unchanged; empty text and other schemes give nullopt.
 */
#include "app/common/web/web_link.h"

#include <algorithm>
#include <cctype>

namespace sprout {

std::optional<std::string> webLinkAddress(std::string_view link)
{
    if (link.empty())
        return std::nullopt;
    const auto colon = link.find(':');
    const auto pathStart = link.find_first_of("/?#");
    // No scheme before the path ("www.example.com/a"), or a host with its
    // port ("www.example.com:8080/a").
    if (colon == std::string_view::npos || (pathStart != std::string_view::npos && pathStart < colon))
        return std::string(link);
    const auto portEnd = std::min(pathStart, link.size());
    if (link.substr(0, colon).find('.') != std::string_view::npos && portEnd > colon + 1
        && std::all_of(link.begin() + static_cast<std::ptrdiff_t>(colon) + 1, link.begin() + static_cast<std::ptrdiff_t>(portEnd),
            [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(link);
    std::string scheme(link.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((scheme == "http" || scheme == "https") && link.substr(colon).starts_with("://"))
        return std::string(link);
    return std::nullopt;
}

}
