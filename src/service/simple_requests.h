#pragma once

// Building blocks of the plainest requests: a GET whose reply becomes a
// record or a list, and the asynchronous twin of a request that reports its
// failure through an error out-parameter.

#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_pattern.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace sprout {

// The reply of a GET to the complete address, or nullopt when its status was
// outside 200 to 299; *error (when given) as CloudManager::requestSucceeded
// sets it, with the reply's "moreInfo".
inline std::optional<HttpResult> getReply(const std::string& url, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(url, {}, nullptr, &status);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return std::nullopt;
    return reply;
}

// The record of a GET's reply dictionary; null on failure or for any other reply.
template <typename T>
std::shared_ptr<T> getRecord(const std::string& url, CMErrorPtr* error)
{
    auto reply = getReply(url, error);
    return reply ? recordFromReply<T>(*reply) : nullptr;
}

// The records of a GET's reply list; nullopt on failure or for any other reply.
template <typename T>
OptionalRecordList<T> getRecords(const std::string& url, CMErrorPtr* error)
{
    auto reply = getReply(url, error);
    return reply ? recordsFromReply<T>(*reply) : std::nullopt;
}

// Runs call(&error) on the global queue and hands (result, error) to the
// completion on the main queue as handBack says; an empty completion is not
// called, the request runs anyway.
template <typename Call, typename... Args>
void runTwinWithError(HandBack handBack, Call call, std::function<void(Args...)> completion)
{
    CloudManager::runAsync(
        handBack,
        [call = std::move(call)]() mutable {
            CMErrorPtr error;
            auto result = call(&error);
            return std::make_tuple(std::move(result), std::move(error));
        },
        std::move(completion));
}

}
