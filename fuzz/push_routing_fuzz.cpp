// Arbitrary JSON as a push payload: routing must never crash, hang or leak,
// whatever the "type", "dataId" and class fields hold, and must never open a
// screen for a payload that is not an object.
#include "core/helpers/my_helper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded())
        return 0;
    std::optional<sprout::PushRoute> route = sprout::MyHelper::pushRouteWithPayload(payload);
    if (route && !payload.is_object())
        std::abort();
    (void)sprout::MyHelper::isCurrentClass(payload.is_object() ? payload.value("classId", nlohmann::json()) : payload);
    return 0;
}
