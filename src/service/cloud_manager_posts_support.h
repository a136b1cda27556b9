#pragma once

// What the show, kindergarten and topic requests of the facade share beyond
// service/request_helpers.h: the held account's session key, booleans in a
// query and the shapes of the asynchronous twins without error. Used only by
// those source files.

#include "service/cloud_manager.h"
#include "service/request_body.h"
#include "service/request_helpers.h"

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

// The held account's session key, whatever its sign-in state; empty when no
// account is held. Most of these requests send it.
inline std::string heldSessionKey(const CloudManager& manager)
{
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    return account && account->loginInfo ? account->loginInfo->sessionKey : std::string();
}

// Booleans in a query, as the service spells them.
inline const char* boolText(bool value)
{
    return value ? "true" : "false";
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
