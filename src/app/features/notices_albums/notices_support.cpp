/*
 * Reads an integer leniently from JSON: true counts as 1 and false as 0.
 */
#include "app/features/notices_albums/notices_support.h"

#include <charconv>
#include <string>

namespace sprout {

std::optional<int64_t> noticesIntegerValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    int64_t number = 0;
    // The parse must use up the whole text: "-12" gives -12, while "12a", "+5", " 5" and a number
    // beyond 64 bits give nullopt.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

}
