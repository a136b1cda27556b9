#include "app/common/web/alipay_manager.h"

#include "app/common/web/web_address.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace sprout {

namespace {

constexpr const char* kAlipayScheme = "corvil";
constexpr int kAlipaySuccessStatus = 9000;

// The key as PEM: taken as it is when it already has its marker lines,
// else the Base64 body wrapped in them.
std::string alipayKeyPem(std::string_view key)
{
    if (key.find("-----BEGIN") != std::string_view::npos)
        return std::string(key);
    std::string body;
    for (char c : key)
        if (c != '\n' && c != '\r' && c != ' ')
            body += c;
    std::string pem = "-----BEGIN PRIVATE KEY-----\n";
    for (std::size_t i = 0; i < body.size(); i += 64)
        pem += body.substr(i, 64) + "\n";
    return pem + "-----END PRIVATE KEY-----\n";
}

}

AlixPayOrder AlixPayOrder::fromContent(const nlohmann::json& content)
{
    AlixPayOrder order;
    if (!content.is_object())
        return order;
    order.tradeNO = paymentContentText(content, "tradeNumber");
    order.productName = paymentContentText(content, "subject");
    order.productDescription = paymentContentText(content, "body");
    order.amount = paymentContentText(content, "price");
    order.notifyURL = paymentContentText(content, "notifyUrl");
    order.returnUrl = paymentContentText(content, "returnUrl");
    order.rsaDate = paymentContentText(content, "rsaDate");
    order.appID = paymentContentText(content, "appID");
    return order;
}

std::string AlixPayOrder::description() const
{
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        { "partner", &partner },
        { "seller_id", &seller },
        { "out_trade_no", &tradeNO },
        { "subject", &productName },
        { "body", &productDescription },
        { "total_fee", &amount },
        { "notify_url", &notifyURL },
        { "service", &service },
        { "payment_type", &paymentType },
        { "_input_charset", &inputCharset },
        { "it_b_pay", &itBPay },
        { "show_url", &showUrl },
        { "sign_date", &rsaDate },
        { "app_id", &appID },
    };
    std::string text;
    auto add = [&text](std::string_view name, std::string_view value) {
        if (!text.empty())
            text += "&";
        text.append(name).append("=\"").append(value).append("\"");
    };
    for (const auto& [name, value] : fields)
        if (*value)
            add(name, **value);
    for (const auto& [name, value] : extraParams)
        add(name, value);
    return text;
}

bool AlixPayOrder::hasPlainValues() const
{
    auto plain = [](std::string_view value) { return value.find_first_of("\"&") == std::string_view::npos; };
    for (const auto* value : { &partner, &seller, &tradeNO, &productName, &productDescription, &amount, &notifyURL, &service,
             &paymentType, &inputCharset, &itBPay, &showUrl, &returnUrl, &rsaDate, &appID })
        if (*value && !plain(**value))
            return false;
    for (const auto& [name, value] : extraParams)
        if (!plain(name) || !plain(value) || name.find('=') != std::string::npos)
            return false;
    return true;
}

std::optional<std::string> signAlipayOrderString(std::string_view orderString, std::string_view privateKey)
{
    if (privateKey.empty()) {
        platform::NSLog("Alipay: no merchant private key is configured (setting \"alipayPrivateKey\"); payment not signed");
        return std::nullopt;
    }
    std::string pem = alipayKeyPem(privateKey);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) {
        platform::NSLog("rsa_private read error : private key is NULL");
        return std::nullopt;
    }
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        platform::NSLog("Alipay: the merchant private key is not an RSA key; payment not signed");
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    if (!check || EVP_PKEY_check(check.get()) != 1) {
        platform::NSLog("Alipay: the merchant private key fails its check; payment not signed");
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length,
               reinterpret_cast<const unsigned char*>(orderString.data()), orderString.size())
            != 1) {
        platform::NSLog("Alipay: signing the order failed");
        return std::nullopt;
    }
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(orderString.data()),
            orderString.size())
        != 1) {
        platform::NSLog("Alipay: signing the order failed");
        return std::nullopt;
    }
    signature.resize(length);
    return platform::urlEncode(platform::base64Encode(signature));
}

AlipayManager& AlipayManager::sharedManager()
{
    static AlipayManager* s_instance = new AlipayManager();
    return *s_instance;
}

PaymentStart AlipayManager::paymentWithInfo(const nlohmann::json& info, PaymentResultBlock result)
{
    return sharedManager().pay(info, std::move(result));
}

bool AlipayManager::handleOpenURL(const std::string& url) { return sharedManager().handleURL(url); }

PaymentStart AlipayManager::pay(const nlohmann::json& info, PaymentResultBlock result)
{
    if (m_paying) {
        platform::NSLog("Alipay: a payment is still waiting for its result; the new one is refused");
        return PaymentStart::Busy;
    }
    auto content = info.is_object() ? info.find("content") : info.end();
    if (!info.is_object() || content == info.end() || !content->is_object()) {
        platform::NSLog("Alipay: the payment holds no order");
        return PaymentStart::Refused;
    }
    AlixPayOrder order = AlixPayOrder::fromContent(*content);
    auto& settings = platform::Settings::shared();
    order.partner = settings.value("alipayPartner", "2088000000000000");
    order.seller = settings.value("alipaySeller", "pay@corvil.com");
    auto notify = webHostAddressWithPath(order.notifyURL.value_or(""));
    bool returnUsable = webHostAddressWithPath(order.returnUrl.value_or("")).has_value();
    order.notifyURL = notify.value_or("");
    order.service = "mobile.securitypay.pay";
    order.paymentType = "1";
    order.inputCharset = "utf-8";
    order.itBPay = "30m";
    order.showUrl = "m.alipay.com";
    if (!notify || !returnUsable || !order.hasPlainValues()) {
        platform::NSLog("Alipay: the order holds a field that cannot go into the order string; nothing signed");
        return PaymentStart::Refused;
    }

    if (!platform::AlipayClient::defaultService().isAvailable()) {
        platform::NSLog("Alipay: payment is not available in this build");
        return endUnpaid(order, result, PaymentStart::Unavailable);
    }
    std::string orderString = order.description();
    auto signature = signAlipayOrderString(orderString, settings.value("alipayPrivateKey", ""));
    if (!signature)
        return endUnpaid(order, result, PaymentStart::Failed);

    m_order = order;
    m_result = std::move(result);
    m_paying = true;
    std::uint64_t generation = ++m_generation;
    std::string signedOrder = orderString + "&sign=\"" + *signature + "\"&sign_type=\"RSA\"";
    platform::AlipayClient::defaultService().payOrder(signedOrder, kAlipayScheme,
        [this, generation](const platform::AlipayPayResult& payResult) {
            if (generation == m_generation)
                finish(payResult);
        });
    return PaymentStart::Started;
}

PaymentStart AlipayManager::endUnpaid(const AlixPayOrder& order, PaymentResultBlock& result, PaymentStart start)
{
    auto address = paymentResultAddress(order.returnUrl.value_or(""), false, order.tradeNO.value_or(""), currentWebSessionKey());
    if (address && result)
        result(platform::NSURLRequest::requestWithURL(*address));
    return start;
}

bool AlipayManager::handleURL(const std::string& url)
{
    std::uint64_t generation = m_generation;
    platform::AlipayClient::defaultService().processOrderWithPaymentResult(url,
        [this, generation](const platform::AlipayPayResult& payResult) {
            if (generation == m_generation)
                finish(payResult);
        });
    return true;
}

void AlipayManager::finish(const platform::AlipayPayResult& result)
{
    // One result per payment: the SDK's completion and the URL callback
    // may both report the same payment.
    if (!m_paying)
        return;
    auto request = requestFromResultDic(result);
    auto block = std::move(m_result);
    m_result = nullptr;
    m_paying = false;
    if (request && block)
        block(*request);
}

std::optional<platform::NSURLRequest> AlipayManager::requestFromResultDic(const platform::AlipayPayResult& result) const
{
    if (!m_order)
        return std::nullopt;
    auto address = paymentResultAddress(m_order->returnUrl.value_or(""), result.resultStatus == kAlipaySuccessStatus,
        m_order->tradeNO.value_or(""), currentWebSessionKey());
    if (!address)
        return std::nullopt;
    return platform::NSURLRequest::requestWithURL(*address);
}

void AlipayManager::reset()
{
    m_order.reset();
    m_result = nullptr;
    m_paying = false;
    ++m_generation;
}

}
