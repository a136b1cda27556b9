#pragma once

#include "app/common/app_delegate_base.h"

#include "core/helpers/network_status.h"

#include "platform/vendor/push_client.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace sprout {

class VisitorDashBoardController;

// The application delegate: the launch and the first screen, the reaction
// to reachability and to the application's transitions, system pushes and
// the device token, the push client's callbacks and the URLs other
// applications hand back. Main thread, except the push client's callbacks,
// which hand their work to the main queue.
class AppDelegate : public AppDelegateBase,
                    public NetworkStatusObserver,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    struct LaunchOptions {
        // The system push the application was launched from.
        std::optional<nlohmann::json> remoteNotification;
    };
    enum class BackgroundFetchResult { NewData, NoData, Failed };
    using FetchCompletion = std::function<void(BackgroundFetchResult)>;

    // The launch, in its fixed order; true in every case.
    bool didFinishLaunchingWithOptions(const LaunchOptions& options);

    // The first-screen choice: restores a stored session, then installs the
    // dashboard (signed in) or the guest dashboard.
    void setRootViewController();
    void operationsAfterJudgeLogin(bool signedIn);
    // Lays the launch advert over the dashboard unless this run showed the
    // welcome pages.
    void loadLaunchImageView();
    // The running build's version becomes the current version of the store.
    void versionMaintain();
    // The log goes to "corvil.log" in the caches; the previous run's log is
    // kept as "corvil.log.1".
    void redirectNSlogToDocumentFolder();
    void jumpToLoginController();
    // A signed-in dashboard presented after a sign-in becomes the window's
    // root; what it was presented over (the guest dashboard or the sign-in
    // stack, with everything they presented) goes away.
    void takeSignedInDashboard(const std::shared_ptr<platform::UIViewController>& dashboard);
    void jumpToRegisterController();

    void updateNetworkStatus(std::uint32_t status) override;

    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();

    // System pushes and the device token.
    void registerRemoteNotification();
    void didRegisterForRemoteNotificationsWithDeviceToken(std::span<const std::uint8_t> token);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& description);
    void registerDeviceToken(const std::string& token);
    void didReceiveRemoteNotification(const nlohmann::json& payload);
    void didReceiveRemoteNotification(const nlohmann::json& payload, const FetchCompletion& completion);
    void performFetchWithCompletionHandler(const FetchCompletion& completion);

    // The push client.
    void startPushClient();
    void pushClientDidRegisterClient(const std::string& clientId);
    void pushClientDidReceivePayload(const platform::PushClient::Payload& payload);
    void pushClientDidOccurError(const std::string& description);

    // URLs handed back by WeChat, Weibo, Alipay and QQ; false when none of
    // them claims it.
    bool openURL(const std::string& url);
    bool handleOpenURL(const std::string& url);

    // What the other applications report back.
    enum class WechatResponseKind { Payment, MessageSend, Other };
    void onWechatRequest(const std::string& description);
    void onWechatResponse(WechatResponseKind kind, int errorCode, const nlohmann::json& response = {});
    void onQQRequest(const std::string& description);
    void onQQResponse(const std::string& resultText);
    enum class WeiboResponseKind { MessageSend, Authorize, Other };
    void onWeiboRequest(const std::string& description);
    void onWeiboResponse(WeiboResponseKind kind, int statusCode);

    // The payload of the system push the application was launched with.
    const std::optional<nlohmann::json>& remoteNotificationUserInfo() const { return m_remoteNotificationUserInfo; }
    // The first non-empty device token of this run.
    const std::optional<std::string>& deviceToken() const { return m_deviceToken; }
    // True when this run showed the welcome pages (no launch advert then).
    bool showedWelcomePages() const { return m_isUpgradeOrInstaillationNotShowLaunchImageView; }
    const std::shared_ptr<VisitorDashBoardController>& visitorMainTabVC() const { return m_visitorMainTabVC; }

    // The device token text: every byte as two lower-case hex digits.
    static std::string deviceTokenText(std::span<const std::uint8_t> token);

private:
    std::optional<nlohmann::json> m_remoteNotificationUserInfo;
    std::optional<std::string> m_deviceToken;
    bool m_isUpgradeOrInstaillationNotShowLaunchImageView { false };
    std::shared_ptr<VisitorDashBoardController> m_visitorMainTabVC;
};

}
