#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// Parses text as JSON only when it is an object or an array; a bare number,
// text or literal is not JSON here, so plain replies such as "ok" stay text.
std::optional<nlohmann::json> parseJsonContainer(std::string_view text);

// Whether text read as JSON would nest no deeper than `maxDepth` and hold no
// more than `maxValues` values, found by a scan before anything is built:
// every reader walks JSON recursively, and each value costs far more memory
// parsed than its few bytes of text.
bool jsonShapeWithin(std::string_view text, int maxDepth, size_t maxValues);

// The pretty-printed form (indented, line breaks) used for request bodies.
std::string prettyJson(const nlohmann::json& value);

}
