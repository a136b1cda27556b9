#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace sprout::platform {

// The outside SDKs the application registers with at launch and that hand
// URLs back to it: the WeChat, Weibo and QQ clients, Alipay, the
// usage-analytics client's configuration and the e-commerce host. This
// stand-in keeps every call in its log ("registerWeChat:wx…",
// "handleOpenURL:weibo:wb…://response") and answers URL hand-backs with
// whatever the test set. Thread-safe.
class SdkRegistrations {
public:
    enum class Client { WeChat, Weibo, QQ, Alipay };

    static SdkRegistrations& shared();
    SdkRegistrations(const SdkRegistrations&) = delete;
    SdkRegistrations& operator=(const SdkRegistrations&) = delete;

    void registerWeChat(const std::string& appId);
    void registerWeibo(const std::string& appKey, bool debugMode);
    void registerQQ(const std::string& appId);
    // Analytics: automatic exception capture, report strategy, session
    // time-out in seconds, then the start with the app key.
    void configureAnalytics(bool captureExceptions, int reportPolicy, int sessionTimeoutSeconds);
    void startAnalytics(const std::string& appKey);
    // Starts the e-commerce host; the completion runs on the main queue with
    // nothing on success or the failure's description.
    void startECommerceHost(std::function<void(const std::optional<std::string>& error)> completion);
    void setECommerceHostFailure(std::optional<std::string> error);

    // A URL handed back by the client: recorded; the answer is the client's.
    bool handleOpenURL(Client client, const std::string& url);
    void setHandlesURLs(bool handles);

    VendorCallLog& callLog() { return m_log; }
    void reset();

private:
    SdkRegistrations() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    bool m_handlesURLs { true };
    std::optional<std::string> m_eCommerceFailure;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::SdkRegistrations;
}
