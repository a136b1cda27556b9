/*
 * Records registrations with outside SDKs as log lines and gives back answers set beforehand. Most
 * calls do nothing beyond writing their line. Two depend on state under the mutex: the URL
 * hand-back returns one shared flag, and the e-commerce start reports a stored failure through the
 * main queue.
 */
#include "platform/vendor/sdk_registrations.h"

#include "platform/foundation/dispatch.h"

namespace sprout::platform {

namespace {

const char* sdkClientName(SdkRegistrations::Client client)
{
    switch (client) {
    case SdkRegistrations::Client::WeChat:
        return "wechat";
    case SdkRegistrations::Client::Weibo:
        return "weibo";
    case SdkRegistrations::Client::QQ:
        return "qq";
    case SdkRegistrations::Client::Alipay:
        return "alipay";
    }
    // Reached only for a value outside the four enumerators; a new enumerator needs its own case,
    // or its log lines read "?".
    return "?";
}

}

SdkRegistrations& SdkRegistrations::shared()
{
    static SdkRegistrations* s_instance = new SdkRegistrations();
    return *s_instance;
}

void SdkRegistrations::registerWeChat(const std::string& appId) { m_log.add("registerWeChat:" + appId); }

void SdkRegistrations::registerWeibo(const std::string& appKey, bool debugMode)
{
    m_log.add("registerWeibo:" + appKey + (debugMode ? ",debug" : ""));
}

void SdkRegistrations::registerQQ(const std::string& appId) { m_log.add("registerQQ:" + appId); }

void SdkRegistrations::configureAnalytics(bool captureExceptions, int reportPolicy, int sessionTimeoutSeconds)
{
    // The values follow in parameter order, the flag as 1 or 0: (true, 2, 30) gives
    // "configureAnalytics:1,2,30".
    m_log.add("configureAnalytics:" + std::string(captureExceptions ? "1" : "0") + "," + std::to_string(reportPolicy) + ","
              + std::to_string(sessionTimeoutSeconds));
}

void SdkRegistrations::startAnalytics(const std::string& appKey) { m_log.add("startAnalytics:" + appKey); }

void SdkRegistrations::startECommerceHost(std::function<void(const std::optional<std::string>&)> completion)
{
    m_log.add("startECommerceHost");
    std::optional<std::string> failure;
    {
        // The outcome is copied at the time of the call, so changing the failure afterwards does
        // not alter a completion already queued.
        std::lock_guard lock(m_mutex);
        failure = m_eCommerceFailure;
    }
    // The completion is queued even when the outcome is known, so it does not run inside this
    // call. An empty one is skipped.
    if (completion)
        dispatchAsyncMain([completion = std::move(completion), failure] { completion(failure); });
}

void SdkRegistrations::setECommerceHostFailure(std::optional<std::string> error)
{
    std::lock_guard lock(m_mutex);
    m_eCommerceFailure = std::move(error);
}

bool SdkRegistrations::handleOpenURL(Client client, const std::string& url)
{
    m_log.add(std::string("handleOpenURL:") + sdkClientName(client) + ":" + url);
    std::lock_guard lock(m_mutex);
    // The same flag answers for each client and URL; the client only changes the log line.
    return m_handlesURLs;
}

void SdkRegistrations::setHandlesURLs(bool handles)
{
    std::lock_guard lock(m_mutex);
    m_handlesURLs = handles;
}

void SdkRegistrations::reset()
{
    m_log.clear();
    std::lock_guard lock(m_mutex);
    m_handlesURLs = true;
    m_eCommerceFailure.reset();
}

}
