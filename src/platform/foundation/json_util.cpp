/*
 * Parses, bounds and prints JSON text; jsonShapeWithin() only scans characters and does not check
 * that the text is valid JSON.
 */
#include "platform/foundation/json_util.h"

#include <nlohmann/json.hpp>

namespace sprout::platform {

std::optional<nlohmann::json> parseJsonContainer(std::string_view text)
{
    // With exceptions off, malformed text comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_structured())
        return std::nullopt;
    return value;
}

bool jsonShapeWithin(std::string_view text, int maxDepth, size_t maxValues)
{
    // Each value is opened by "[" or "{", or follows a "," or ":", except
    // the first; counting those bounds the number of values from above.
    int depth = 0;
    // The count can exceed the true one: {"a":1} holds two values but counts three (start, brace,
    // colon).
    size_t values = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets inside
            // strings stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            [[fallthrough]];
        case ',':
        case ':':
            if (++values > maxValues)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

std::string prettyJson(const nlohmann::json& value)
{
    // Invalid UTF-8 becomes the replacement character; the strict handler would throw.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}
