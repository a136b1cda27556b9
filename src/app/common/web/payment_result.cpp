/*
 * Turns the outcome of a payment start into a note, reads order fields as text, and builds the
 * address of the result page.
 */
#include "app/common/web/payment_result.h"

#include "app/common/web/web_address.h"

#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

namespace sprout {

std::string paymentStartNote(PaymentStart start)
{
    switch (start) {
    case PaymentStart::Started:
        return {};
    case PaymentStart::Refused:
        return "订单信息有误，无法支付";
    case PaymentStart::Busy:
        return "上一笔支付尚未完成";
    case PaymentStart::Unavailable:
        return "此版本不提供支付功能";
    case PaymentStart::Failed:
        return "支付失败";
    }
    return {};
}

std::optional<std::string> paymentContentText(const nlohmann::json& content, const char* key)
{
    if (!content.is_object())
        return std::nullopt;
    auto found = content.find(key);
    if (found == content.end())
        return std::nullopt;
    if (found->is_string())
        return found->get<std::string>();
    // dump() writes the number as JSON text, so an order number sent as 1024 and one sent as
    // "1024" both give 1024.
    if (found->is_number())
        return found->dump();
    return std::nullopt;
}

std::optional<std::string> paymentResultAddress(std::string_view returnPath, bool succeeded,
    std::string_view orderNumber, std::string_view sessionKey)
{
    auto page = webHostAddressWithPath(returnPath);
    if (!page)
        return std::nullopt;
    // The query can start with "?" unconditionally because webHostAddressWithPath refuses a path
    // that holds "?", "#" or "&".
    return *page + "?result=" + (succeeded ? "succeed" : "failed") + "&orderNumber=" + platform::urlEncode(orderNumber)
        + "&sessionKey=" + platform::urlEncode(sessionKey);
}

}
