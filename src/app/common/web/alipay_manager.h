#pragma once

#include "app/common/web/payment_result.h"

#include "platform/vendor/payment_clients.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

// An Alipay order; description() is the order string the provider signs.
struct AlixPayOrder {
    std::optional<std::string> partner;
    std::optional<std::string> seller;
    std::optional<std::string> tradeNO;
    std::optional<std::string> productName;
    std::optional<std::string> productDescription;
    std::optional<std::string> amount;
    std::optional<std::string> notifyURL;
    std::optional<std::string> service;
    std::optional<std::string> paymentType;
    std::optional<std::string> inputCharset;
    std::optional<std::string> itBPay;
    std::optional<std::string> showUrl;
    std::optional<std::string> returnUrl;
    std::optional<std::string> rsaDate;
    std::optional<std::string> appID;
    std::vector<std::pair<std::string, std::string>> extraParams;

    // Reads an order content object: "tradeNumber", "subject", "body",
    // "price", "notifyUrl", "returnUrl", "rsaDate", "appID"; a number
    // becomes its decimal text, anything else but a text is absent.
    static AlixPayOrder fromContent(const nlohmann::json& content);

    // name="value" fields joined by "&", in the provider's order; a field
    // without value is left out.
    std::string description() const;
    // False when a value holds '"' or '&', which would let a page add or
    // change fields of the signed string.
    bool hasPlainValues() const;
};

// The provider's signature of an order string: RSA PKCS#1 v1.5 over SHA-1
// with the merchant's PKCS#8 private key (PEM, or its Base64 body on one
// line), read from memory; Base64, then percent-escaped. Nullopt, with a
// log line, when the key is missing, unreadable, not RSA or fails its check.
std::optional<std::string> signAlipayOrderString(std::string_view orderString, std::string_view privateKey);

// Pays orders of the service's pages through Alipay and hands the browser
// the service's result page when each payment ends. Main thread only.
//
// The merchant's private key is the secret setting "alipayPrivateKey";
// the partner and seller are the settings "alipayPartner" and
// "alipaySeller". One payment at a time: a second one started before the
// first one's result is refused.
class AlipayManager {
public:
    static AlipayManager& sharedManager();
    AlipayManager(const AlipayManager&) = delete;
    AlipayManager& operator=(const AlipayManager&) = delete;

    // `info` is a native-call object whose "content" is the order.
    static PaymentStart paymentWithInfo(const nlohmann::json& info, PaymentResultBlock result);
    // The Alipay application's return through the URL callback (host
    // "safepay"). Always true.
    static bool handleOpenURL(const std::string& url);

    PaymentStart pay(const nlohmann::json& info, PaymentResultBlock result);
    bool handleURL(const std::string& url);
    // The result page request for the current order; nullopt when there is
    // no usable order.
    std::optional<platform::NSURLRequest> requestFromResultDic(const platform::AlipayPayResult& result) const;

    bool isPaying() const { return m_paying; }
    const std::optional<AlixPayOrder>& currentOrder() const { return m_order; }
    // Tests: forget the payment under way.
    void reset();

private:
    AlipayManager() = default;
    void finish(const platform::AlipayPayResult& result);
    // Ends a payment that never reached the provider with its failed page.
    PaymentStart endUnpaid(const AlixPayOrder& order, PaymentResultBlock& result, PaymentStart start);

    std::optional<AlixPayOrder> m_order;
    PaymentResultBlock m_result;
    bool m_paying { false };
    // Counts payments, so a late answer to an ended one is dropped.
    std::uint64_t m_generation { 0 };
};

}
