#pragma once

// Request shapes shared by the school administration areas of the facade
// (archives, rewards, class changes). Internal to the service layer.

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_pattern.h"

#include "platform/foundation/url.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace sprout::admin {

// The held account's session key as a query value, read at the time of the
// call.
inline std::string sessionKey()
{
    return platform::urlEncode(CloudManager::sharedInstance().getSessionKey());
}

inline std::string idText(int64_t id)
{
    return std::to_string(id);
}

// Whether a text the service answered can stand as an id in a later
// address: one or more decimal digits and nothing else.
inline bool isDecimalId(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

inline HttpResult send(const char* method, const std::string& url, int32_t* status,
                       const nlohmann::json& parameter = nullptr)
{
    return HttpUtil::http(url, method, {}, parameter, status);
}

// A list request: null unless the status succeeded and the reply is an
// array; the error (when asked for) carries the reply's moreInfo.
template <typename T>
OptionalRecordList<T> listRequest(const std::string& url, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = send("GET", url, &status);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return std::nullopt;
    return recordsFromReply<T>(reply);
}

template <typename T>
std::shared_ptr<T> recordRequest(const char* method, const std::string& url, CMErrorPtr* error,
                                 const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return nullptr;
    return recordFromReply<T>(reply);
}

// True for every status from 200 to 299, whatever the body says.
inline bool flagRequest(const char* method, const std::string& url, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status);
    return CloudManager::requestSucceeded(status, reply, error);
}

// The asynchronous twin of a method with an error out-parameter: runs it on
// the global queue and hands (result, error) to the completion.
template <typename Call, typename... Args>
void twin(HandBack how, Call call, std::function<void(Args...)> completion)
{
    CloudManager::runAsync(
        how,
        [call = std::move(call)]() mutable {
            CMErrorPtr error;
            auto result = call(&error);
            return std::make_tuple(std::move(result), std::move(error));
        },
        std::move(completion));
}

}
