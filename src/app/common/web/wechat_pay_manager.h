#pragma once

#include "app/common/web/payment_result.h"

#include "platform/vendor/payment_clients.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace sprout {

// A WeChat Pay order as the service prepared and signed it.
struct WechatpayOrder {
    std::string appid;
    std::string partnerid;
    std::string prepayid;
    std::string noncestr;
    std::string package;
    std::string sign;
    std::uint32_t timestamp { 0 };
    std::string tradeNumber;
    std::string returnUrl;

    // Texts by name (a number becomes its text); "timestamp" as a number or
    // a decimal text in the unsigned 32-bit range, else 0.
    static WechatpayOrder fromContent(const nlohmann::json& content);
};

// Pays orders of the service's pages through WeChat and hands the browser
// the service's result page when WeChat returns (the notification
// "WechatResult", whose object is the response with "errCode"). Main thread
// only.
//
// The observer is registered once, for the manager's life, and delivers
// one result per payment: responses while no payment waits are dropped. A
// second payment started while one waits is refused. A request WeChat does
// not take ends at once with the failed result page.
class WechatPayManager {
public:
    static WechatPayManager& sharedManager();
    WechatPayManager(const WechatPayManager&) = delete;
    WechatPayManager& operator=(const WechatPayManager&) = delete;

    static PaymentStart wechatPaymentWithInfo(const nlohmann::json& info, PaymentResultBlock result);

    // The application's WeChat app id, which every pay request carries; the
    // composition root installs the source.
    static void setAppIdSource(std::function<std::string()> source);

    PaymentStart pay(const nlohmann::json& info, PaymentResultBlock result);
    // The result page for the current order and a response's error code.
    std::optional<platform::NSURLRequest> requestFromPayResp(int errorCode) const;

    bool isPaying() const { return m_paying; }
    // Tests: forget the payment under way.
    void reset();

private:
    WechatPayManager();
    void resultNotif(const nlohmann::json& response);

    std::optional<WechatpayOrder> m_order;
    PaymentResultBlock m_result;
    bool m_paying { false };
};

}
