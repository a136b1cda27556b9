#pragma once

// What the show, kindergarten and topic requests of the facade share: the
// two session keys, one-request helpers for each reply form and the shapes
// of the asynchronous twins. Used only by those source files.

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_body.h"
#include "service/request_pattern.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace sprout::posts {

// The held account's session key, whatever its sign-in state, encoded for
// the query; empty when no account is held. Most of these requests send it.
inline std::string heldSessionKey(const CloudManager& manager)
{
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    return enc(account && account->loginInfo ? account->loginInfo->sessionKey : std::string());
}

// The signed-in account's session key, encoded; empty when none is signed in.
inline std::string signedInSessionKey(const CloudManager& manager)
{
    return enc(manager.getSessionKey());
}

inline std::string idText(int64_t id)
{
    return std::to_string(id);
}

// Booleans in a query, as the service spells them.
inline const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// A raw body of bytes, sent unchanged.
inline nlohmann::json rawBody(std::string_view bytes)
{
    return nlohmann::json { { kRawDataPostBody, nlohmann::json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end())) } };
}

// One request without body (or with `parameter`); the status goes to *status.
inline HttpResult send(std::string_view method, const std::string& url, int32_t* status,
                       const nlohmann::json& parameter = nullptr)
{
    return HttpUtil::http(url, method, {}, parameter, status);
}

// True for a 2xx status.
inline bool succeededRequest(std::string_view method, const std::string& url)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status);
    return CloudManager::requestSucceeded(status, reply, nullptr);
}

// True only for a 2xx status whose reply is the text "ok".
inline bool okRequest(std::string_view method, const std::string& url)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status);
    return CloudManager::requestSucceeded(status, reply, nullptr) && flagFromOkReply(reply);
}

// The text a 2xx reply carries; nullopt on failure or for a JSON reply.
inline std::optional<std::string> textRequest(std::string_view method, const std::string& url,
                                              CMErrorPtr* error = nullptr, CMErrorText text = CMErrorText::MoreInfo)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return std::nullopt;
    return reply.responseString();
}

// The records of a 2xx array reply; nullopt on failure or for another reply.
template <typename T>
OptionalRecordList<T> listRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
                                  CMErrorText text = CMErrorText::Empty, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return std::nullopt;
    return recordsFromReply<T>(reply);
}

template <typename T>
OptionalRecordList<T> getList(const std::string& url, CMErrorPtr* error = nullptr)
{
    return listRequest<T>("GET", url, error);
}

// The record of a 2xx dictionary reply; null otherwise.
template <typename T>
std::shared_ptr<T> recordRequest(std::string_view method, const std::string& url, CMErrorPtr* error = nullptr,
                                 CMErrorText text = CMErrorText::Empty, const nlohmann::json& parameter = nullptr)
{
    int32_t status = 0;
    HttpResult reply = send(method, url, &status, parameter);
    if (!CloudManager::requestSucceeded(status, reply, error, text))
        return nullptr;
    return recordFromReply<T>(reply);
}

// A completion run while the background task waits for it.
template <typename Work, typename... Args>
void waitTwin(Work work, std::function<void(Args...)> completion)
{
    CloudManager::runAsync(HandBack::Wait, std::move(work), std::move(completion));
}

// A completion posted to the main queue without waiting.
template <typename Work, typename... Args>
void postTwin(Work work, std::function<void(Args...)> completion)
{
    CloudManager::runAsync(HandBack::Post, std::move(work), std::move(completion));
}

}
