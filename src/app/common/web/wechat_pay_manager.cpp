/*
 * Takes one WeChat payment at a time from a page's JSON to the result page the browser loads next.
 * pay() reads the order, checks its return path, keeps it in m_order and sends the request. The
 * answer comes later as a notification, and resultNotif turns its error code into a page request
 * for the stored block. m_paying is set once WeChat has taken the request and marks the time
 * between the two. The app id source must be installed first, or requests carry an empty app id.
 */
#include "app/common/web/wechat_pay_manager.h"

#include "app/common/web/web_address.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/open_hooks.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <mutex>

namespace sprout {

namespace {

std::mutex s_wechatAppIdMutex;
// guarded by s_wechatAppIdMutex
std::function<std::string()> s_wechatAppIdSource;

// Runs at static initialisation, after the mutex and the function object above it, which the
// lambda reads.
[[maybe_unused]] const bool kWechatAppIdSourceDeclared = platform::OpenHooks::shared().declare("pay.wechatAppIdSource", [] {
    std::lock_guard lock(s_wechatAppIdMutex);
    return bool(s_wechatAppIdSource);
});

std::uint32_t wechatTimestamp(const nlohmann::json& content)
{
    auto found = content.find("timestamp");
    if (found == content.end())
        return 0;
    std::int64_t value = 0;
    if (found->is_number_unsigned() || found->is_number_integer())
        value = found->get<std::int64_t>();
    else if (found->is_string())
        value = webIdentifierFromText(found->get_ref<const std::string&>());
    // Checked before the narrowing cast, which would wrap: 4294967297 would become 1 instead of 0.
    // An unsigned number too large for int64 arrives here negative and gives 0 as well.
    if (value < 0 || value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return std::uint32_t(value);
}

}

WechatpayOrder WechatpayOrder::fromContent(const nlohmann::json& content)
{
    WechatpayOrder order;
    if (!content.is_object())
        return order;
    order.appid = paymentContentText(content, "appid").value_or("");
    order.partnerid = paymentContentText(content, "partnerid").value_or("");
    order.prepayid = paymentContentText(content, "prepayid").value_or("");
    order.noncestr = paymentContentText(content, "noncestr").value_or("");
    order.package = paymentContentText(content, "package").value_or("");
    order.sign = paymentContentText(content, "sign").value_or("");
    order.timestamp = wechatTimestamp(content);
    order.tradeNumber = paymentContentText(content, "tradeNumber").value_or("");
    order.returnUrl = paymentContentText(content, "returnUrl").value_or("");
    return order;
}

WechatPayManager& WechatPayManager::sharedManager()
{
    // Never deleted, because the observer added in the constructor captures this and stays
    // registered.
    static WechatPayManager* s_instance = new WechatPayManager();
    return *s_instance;
}

WechatPayManager::WechatPayManager()
{
    platform::NotificationCenter::defaultCenter().addObserver(this, "WechatResult", [this](const platform::Notification& note) {
        // The pointer form of any_cast gives null for another type instead of throwing; the empty
        // JSON value then counts as a failed payment.
        const auto* response = std::any_cast<nlohmann::json>(&note.object);
        resultNotif(response ? *response : nlohmann::json());
    });
}

void WechatPayManager::setAppIdSource(std::function<std::string()> source)
{
    std::lock_guard lock(s_wechatAppIdMutex);
    s_wechatAppIdSource = std::move(source);
}

PaymentStart WechatPayManager::wechatPaymentWithInfo(const nlohmann::json& info, PaymentResultBlock result)
{
    return sharedManager().pay(info, std::move(result));
}

PaymentStart WechatPayManager::pay(const nlohmann::json& info, PaymentResultBlock result)
{
    if (m_paying) {
        platform::NSLog("WeChat Pay: a payment is still waiting for its result; the new one is refused");
        return PaymentStart::Busy;
    }
    auto content = info.is_object() ? info.find("content") : info.end();
    if (!info.is_object() || content == info.end() || !content->is_object()) {
        platform::NSLog("WeChat Pay: the payment holds no order");
        return PaymentStart::Refused;
    }
    WechatpayOrder order = WechatpayOrder::fromContent(*content);
    // Checked before sending, since without a usable return path no result page could be shown
    // after the user has paid.
    if (!webHostAddressWithPath(order.returnUrl)) {
        platform::NSLog("WeChat Pay: the order's return path is not a page of the web host; nothing sent");
        return PaymentStart::Refused;
    }
    // Set before sending, as requestFromPayResp also reads it when WeChat does not take the
    // request.
    m_order = order;

    platform::WechatPayRequest request;
    {
        std::lock_guard lock(s_wechatAppIdMutex);
        // The source runs with the lock held, so it must not call setAppIdSource, which takes the
        // same non-recursive mutex.
        request.appId = s_wechatAppIdSource ? s_wechatAppIdSource() : std::string();
    }
    request.partnerId = order.partnerid;
    request.prepayId = order.prepayid;
    request.nonceStr = order.noncestr;
    request.timeStamp = order.timestamp;
    request.package = order.package;
    request.sign = order.sign;
    if (!platform::WechatPayClient::defaultService().sendReq(request)) {
        // No response will ever come for a request WeChat did not take.
        platform::NSLog("WeChat Pay: WeChat did not take the pay request");
        auto page = requestFromPayResp(-1);
        if (page && result)
            result(*page);
        return PaymentStart::Unavailable;
    }
    m_result = std::move(result);
    m_paying = true;
    return PaymentStart::Started;
}

void WechatPayManager::resultNotif(const nlohmann::json& response)
{
    if (!m_paying) {
        platform::NSLog("WeChat Pay: a result came while no payment waits; dropped");
        return;
    }
    // -1 stands until an integer errCode replaces it, and only 0 counts as paid, so a malformed
    // response leads to the failed page.
    int errorCode = -1;
    if (auto code = response.is_object() ? response.find("errCode") : response.end();
        code != response.end() && code->is_number_integer())
        errorCode = code->get<int>();
    auto page = requestFromPayResp(errorCode);
    // The block is moved out and the state cleared before the call, so the block may itself start
    // the next payment.
    auto block = std::move(m_result);
    m_result = nullptr;
    m_paying = false;
    if (page && block)
        block(*page);
}

std::optional<platform::NSURLRequest> WechatPayManager::requestFromPayResp(int errorCode) const
{
    if (!m_order)
        return std::nullopt;
    auto address = paymentResultAddress(m_order->returnUrl, errorCode == 0, m_order->tradeNumber, currentWebSessionKey());
    if (!address)
        return std::nullopt;
    return platform::NSURLRequest::requestWithURL(*address);
}

void WechatPayManager::reset()
{
    m_order.reset();
    m_result = nullptr;
    m_paying = false;
}

}
