#pragma once

// What the two payment managers share: how a payment start ends, the
// block that receives the result page, and the result page address.

#include "platform/ui/web_engine.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// How a payment start went. Only Started leaves a result to come; the
// others have already ended (with a failed result page when the order
// named one).
enum class PaymentStart {
    Started,
    Refused,     // the order did not hold usable fields; nothing signed or sent
    Busy,        // another payment is waiting for its result
    Unavailable, // the payment client cannot take the payment
    Failed,      // the order could not be signed or handed over
};

// Receives the request for the service's result page once per payment.
using PaymentResultBlock = std::function<void(const platform::NSURLRequest& request)>;

// The note a person sees for a payment that did not start; "" for Started.
std::string paymentStartNote(PaymentStart start);

// A text field of an order content object: a text as it is, a number as
// its decimal text; nullopt for anything else or when absent.
std::optional<std::string> paymentContentText(const nlohmann::json& content, const char* key);

// The result page: the web host's base address, the order's return path
// (which must begin with one "/"), and the query result=succeed|failed,
// orderNumber and sessionKey, each value percent-encoded once. Nullopt when
// the return path is not usable.
std::optional<std::string> paymentResultAddress(std::string_view returnPath, bool succeeded,
    std::string_view orderNumber, std::string_view sessionKey);

}
