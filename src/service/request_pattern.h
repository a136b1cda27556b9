#pragma once

// The result forms a request maps its successful reply into.

#include "service/cloud_manager_delegate.h"
#include "service/http_result.h"

#include "core/model/json_mapper.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// A record built from the reply dictionary; null when the reply is not one.
template <typename T>
std::shared_ptr<T> recordFromReply(const HttpResult& reply)
{
    return objectWithKeyValues<T>(reply.json());
}

// As recordFromReply, but an empty dictionary means nothing.
template <typename T>
std::shared_ptr<T> recordOrNothingFromReply(const HttpResult& reply)
{
    if (reply.isDictionary() && reply.json().empty())
        return nullptr;
    return recordFromReply<T>(reply);
}

// The records of a reply array; nullopt when the reply is not an array.
template <typename T>
OptionalRecordList<T> recordsFromReply(const HttpResult& reply)
{
    if (!reply.isArray())
        return std::nullopt;
    return objectArrayWithKeyValuesArray<T>(reply.json());
}

// True only when the service answered the plain text "ok".
inline bool flagFromOkReply(const HttpResult& reply)
{
    return reply.responseString() == "ok";
}

// The plain text the service answered (a new id, a share key); "" when it
// answered something else.
inline std::string textFromReply(const HttpResult& reply)
{
    return reply.responseString().value_or(std::string());
}

}
