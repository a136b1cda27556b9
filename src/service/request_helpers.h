#pragma once

// The small pieces every area of the facade builds its requests from: ids
// and session keys in addresses, raw bodies, one request, and the
// asynchronous twin of a request with an error out-parameter. Internal to
// the service layer.

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_pattern.h"
#include "service/service_address.h"

#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sprout {

class DBManager;

// The store the facade's operations read and write. What they write is a
// copy of what the service holds, or state derived from it (menus, counts,
// previews): a write the store refuses (it logs why) is made again by the
// next sync, so these writes leave the store's answer aside with (void).
DBManager& db();

// The user type of a parent's account.
inline constexpr int64_t kParentUserType = 1;
// The class-group menu row of the picture-book lending.
inline constexpr int64_t kPictureBookMenuId = 12;

inline std::string idText(int64_t id)
{
    return std::to_string(id);
}

// Whether a text the service answered can stand as an id in a later
// address: one or more ASCII digits and nothing else.
inline bool isDecimalId(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

inline bool isSuccessStatus(int32_t status)
{
    return status >= 200 && status <= 299;
}

// The parameter dictionary that sends bytes as the body unchanged.
inline nlohmann::json rawBody(std::string_view bytes)
{
    return nlohmann::json { { kRawDataPostBody,
        nlohmann::json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end())) } };
}

// A dictionary sent as a raw pretty-printed JSON body (its bytes pass
// through unchanged, key order included).
inline nlohmann::json rawJsonBody(const nlohmann::json& value)
{
    return rawBody(platform::prettyJson(value));
}

// One request without body (or with `parameter`); the status goes to *status.
inline HttpResult send(
    std::string_view method, const std::string& url, int32_t* status, const nlohmann::json& parameter = nullptr)
{
    return HttpUtil::http(url, method, {}, parameter, status);
}

// The request forms below fill *error (when given) as
// CloudManager::requestSucceeded does, with the chosen text.

// True for every status from 200 to 299, whatever the body says.
inline bool flagRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
    CMErrorText text = CMErrorText::MoreInfo, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    return CloudManager::requestSucceeded(status, reply, error, text);
}

// True only for a 2xx status whose reply is the text "ok".
inline bool okRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
    CMErrorText text = CMErrorText::MoreInfo, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    return CloudManager::requestSucceeded(status, reply, error, text) && flagFromOkReply(reply);
}

// The text a 2xx reply carries; nullopt on failure or for a JSON reply.
inline std::optional<std::string> textRequest(std::string_view method, const std::string& url,
    CMErrorPtr* error = nullptr, CMErrorText text = CMErrorText::MoreInfo, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return std::nullopt;
    return reply.responseString();
}

// The records of a 2xx array reply; nullopt on failure or for another reply.
template <typename T>
OptionalRecordList<T> listRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
    CMErrorText text = CMErrorText::MoreInfo, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return std::nullopt;
    return recordsFromReply<T>(reply);
}

// The record of a 2xx dictionary reply; null otherwise.
template <typename T>
std::shared_ptr<T> recordRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
    CMErrorText text = CMErrorText::MoreInfo, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return nullptr;
    return recordFromReply<T>(reply);
}

// The work of an asynchronous twin: the synchronous call with its error
// out-parameter, as the (result, error) tuple its completion takes.
template <typename Call> auto withError(Call call)
{
    return [call = std::move(call)]() mutable {
        CMErrorPtr error;
        auto result = call(&error);
        return std::make_tuple(std::move(result), std::move(error));
    };
}

// Runs call(&error) on the global queue and hands (result, error) to the
// completion on the main queue as handBack says; an empty completion is not
// called, the request runs anyway.
template <typename Call, typename... Args>
void runTwinWithError(HandBack handBack, Call call, std::function<void(Args...)> completion)
{
    CloudManager::runAsync(handBack, withError(std::move(call)), std::move(completion));
}

}
