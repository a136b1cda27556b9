#pragma once

// Request helpers shared by the growth-record, upload and family sources of
// CloudManagerChildRecord; nothing outside them includes this.

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_pattern.h"
#include "service/simple_requests.h"

#include "platform/foundation/json_util.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout::child_record_requests {

inline HttpResult send(std::string_view method, const std::string& url, const nlohmann::json& parameter,
                       int32_t* status)
{
    return HttpUtil::http(url, method, {}, parameter, status);
}

// The parameter dictionary that sends bytes as the body unchanged.
inline nlohmann::json rawBody(const std::string& bytes)
{
    return nlohmann::json { { kRawDataPostBody, nlohmann::json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end())) } };
}

// A dictionary sent as a raw pretty-printed JSON body (its bytes pass
// through unchanged, key order included).
inline nlohmann::json rawJsonBody(const nlohmann::json& value)
{
    return rawBody(platform::prettyJson(value));
}

// True for 200-299; *error as CloudManager::requestSucceeded.
inline bool flagRequest(std::string_view method, const std::string& url, const nlohmann::json& parameter,
                        CMErrorPtr* error = nullptr, CMErrorText text = CMErrorText::MoreInfo)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, parameter, &status);
    return CloudManager::requestSucceeded(status, reply, error, text);
}

// The plain-text reply of a successful request; nullopt otherwise.
inline std::optional<std::string> textRequest(std::string_view method, const std::string& url,
                                              const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, parameter, &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr))
        return std::nullopt;
    return reply.responseString();
}

// The twin of a request with an error out-parameter: (result, error) posted
// to the main queue.
template <typename Call, typename... Args>
void postTwin(Call call, std::function<void(Args...)> completion)
{
    runTwinWithError(HandBack::Post, std::move(call), std::move(completion));
}

inline std::string idText(int64_t id)
{
    return std::to_string(id);
}

}
