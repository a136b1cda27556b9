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

void removeNulls(nlohmann::json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                it = value.erase(it);
            } else {
                removeNulls(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        auto& array = value.get_ref<nlohmann::json::array_t&>();
        std::erase_if(array, [](const nlohmann::json& element) { return element.is_null(); });
        for (auto& element : array)
            removeNulls(element);
    }
}

std::string prettyJson(const nlohmann::json& value)
{
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}
