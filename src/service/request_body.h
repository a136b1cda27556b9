#pragma once

// Shapes of request bodies the categories share.

#include "service/http_util.h"

#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sprout {

// A JSON body whose keys go out in the order they were added (the service
// reads some bodies in order), pretty-printed like every other body. Sent as
// a raw body, so its values (passwords among them) never reach the request
// log.
inline nlohmann::json orderedJsonBody(const nlohmann::ordered_json& body)
{
    return nlohmann::json { { kRawDataPostBody, body.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) } };
}

// One path segment or query value, percent-encoded where it is inserted.
inline std::string enc(std::string_view value)
{
    return platform::urlEncode(value);
}

}
