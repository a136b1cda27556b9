#include "platform/foundation/json_util.h"

#include <nlohmann/json.hpp>

namespace sprout::platform {

std::optional<nlohmann::json> parseJsonContainer(std::string_view text)
{
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_structured())
        return std::nullopt;
    return value;
}

std::string prettyJson(const nlohmann::json& value)
{
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}
