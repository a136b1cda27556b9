/*
 * Two payment clients that record each request in a call log and answer from state set beforehand.
 * The first hands its completion a scripted result, or an unavailable status when none is set,
 * through the main queue; the second reports only whether its app is marked as installed.
 * Resetting either one clears both its state and its log.
 */
#include "platform/vendor/payment_clients.h"

#include "platform/foundation/dispatch.h"

namespace sprout::platform {

AlipayClient& AlipayClient::defaultService()
{
    static AlipayClient* s_instance = new AlipayClient();
    return *s_instance;
}

bool AlipayClient::isAvailable() const
{
    std::lock_guard lock(m_mutex);
    // Available means a result is scripted, even one set up never to answer.
    return m_scripted.has_value();
}

void AlipayClient::payOrder(const std::string& orderString, const std::string& scheme, Completion completion)
{
    m_log.add("payOrder:" + scheme + ":" + orderString);
    answer(std::move(completion));
}

void AlipayClient::processOrderWithPaymentResult(const std::string& url, Completion completion)
{
    m_log.add("processOrderWithPaymentResult:" + url);
    answer(std::move(completion));
}

void AlipayClient::answer(Completion completion)
{
    AlipayPayResult result { kUnavailableStatus, {}, kUnavailableMemo };
    {
        std::lock_guard lock(m_mutex);
        if (m_scripted) {
            // A scripted result with answers off drops the completion, so the caller hears nothing
            // back.
            if (!m_answers)
                return;
            result = *m_scripted;
        }
    }
    // The result is captured by value, so a later script or reset leaves this answer unchanged; an
    // empty completion queues nothing.
    if (completion)
        dispatchAsyncMain([completion = std::move(completion), result] { completion(result); });
}

void AlipayClient::setScriptedResult(std::optional<AlipayPayResult> result, bool answers)
{
    std::lock_guard lock(m_mutex);
    m_scripted = std::move(result);
    m_answers = answers;
}

void AlipayClient::reset()
{
    setScriptedResult(std::nullopt);
    m_log.clear();
}

WechatPayClient& WechatPayClient::defaultService()
{
    static WechatPayClient* s_instance = new WechatPayClient();
    return *s_instance;
}

bool WechatPayClient::isWXAppInstalled() const
{
    std::lock_guard lock(m_mutex);
    return m_installed;
}

bool WechatPayClient::sendReq(const WechatPayRequest& request)
{
    // Logged before the installed check, so refused requests are recorded as well.
    m_log.add("sendPayReq:appid=" + request.appId + ",partnerid=" + request.partnerId + ",prepayid=" + request.prepayId
              + ",noncestr=" + request.nonceStr + ",timestamp=" + std::to_string(request.timeStamp)
              + ",package=" + request.package + ",sign=" + request.sign);
    return isWXAppInstalled();
}

void WechatPayClient::setInstalled(bool installed)
{
    std::lock_guard lock(m_mutex);
    m_installed = installed;
}

void WechatPayClient::reset()
{
    setInstalled(false);
    m_log.clear();
}

}
