// The application delegate's side of the two push channels and of the URLs
// other applications hand back.

#include "app/shell/app_delegate.h"

#include "app/shell/dashboard_view_controller.h"
#include "app/shell/shell_support.h"
#include "app/shell/vendor_credentials.h"

#include "app/common/web/alipay_manager.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"

#include "kit/device_info.h"
#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/localized.h"
#include "platform/vendor/sdk_registrations.h"

#include <algorithm>
#include <cctype>

namespace sprout {

namespace {

// The acknowledgement the push client sends for every message received.
constexpr int kPushFeedbackReceived = 90001;
constexpr unsigned kNotificationTypesBadgeSoundAlert = 7;

struct CallbackAddress {
    std::string scheme;
    std::string host;
};

CallbackAddress callbackAddress(const std::string& url)
{
    CallbackAddress address;
    auto colon = url.find(':');
    if (colon == std::string::npos)
        return address;
    address.scheme = url.substr(0, colon);
    if (url.compare(colon, 3, "://") == 0) {
        auto start = colon + 3;
        auto end = url.find_first_of("/?#:", start);
        address.host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return address;
}

// The sizes are compared first because std::equal reads as many characters from b as a has and
// would run past a shorter b. The characters are taken as unsigned char because std::tolower is
// undefined for most negative values.
bool sameTextIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// QQ hands back under "tencent<app id>" (authorisation) or "QQ" and the app
// id as eight hexadecimal digits (shares).
bool isQQCallback(const CallbackAddress& address)
{
    auto appId = VendorCredentials::qqAppId();
    if (address.scheme == "tencent" + appId)
        return true;
    char hex[16];
    // The id is decimal text and this scheme carries it in hexadecimal, padded with zeros: an id
    // of 1000 gives "QQ000003E8". The comparison ignores case, so lower-case digits match as well.
    std::snprintf(hex, sizeof hex, "QQ%08llX", static_cast<unsigned long long>(std::strtoull(appId.c_str(), nullptr, 10)));
    return sameTextIgnoringCase(address.scheme, hex);
}

void showCallbackNote(const std::string& text) { HudHelper::showMessage(text, keyWindowView()); }

}

// --- System pushes -------------------------------------------------------------

void AppDelegate::registerRemoteNotification()
{
    auto& application = UIApplication::sharedApplication();
    application.registerUserNotificationSettings(kNotificationTypesBadgeSoundAlert);
    application.registerForRemoteNotifications();
}

// The high half of a byte is written before the low half, and 0x0A becomes "0a" with its leading
// zero kept, so the text is exactly twice as long as the token. An empty token gives an empty
// text.
std::string AppDelegate::deviceTokenText(std::span<const std::uint8_t> token)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    for (auto byte : token) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(std::span<const std::uint8_t> token)
{
    auto text = deviceTokenText(token);
    auto& defaults = UserDefaults::standard();
    defaults.setString("device_token", text);
    (void)defaults.synchronize();
    registerDeviceToken(text);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const std::string& description)
{
    // The push client is still given an empty token. Because registerDeviceToken lets a later
    // token replace an empty one, a registration that succeeds afterwards is still remembered.
    registerDeviceToken("");
    UIAlertView::make("错误", description, "OK")->show();
}

// The member keeps the first non-empty token, while the push client receives whatever each call
// brings. After "", "ab" and "cd" in turn the member holds "ab", and the client has been given all
// three.
void AppDelegate::registerDeviceToken(const std::string& token)
{
    if (!m_deviceToken || m_deviceToken->empty())
        m_deviceToken = token;
    PushClient::shared().registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload)
{
    // An application brought forward by a tapped push is still inactive when the push arrives, so
    // its payload is broadcast then. In the other states nothing is posted.
    if (UIApplication::sharedApplication().applicationState() == UIApplicationState::Inactive)
        NotificationCenter::defaultCenter().postNotificationName("RemoteNotification", payload);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload, const FetchCompletion& completion)
{
    didReceiveRemoteNotification(payload);
    if (completion)
        completion(BackgroundFetchResult::NewData);
}

void AppDelegate::performFetchWithCompletionHandler(const FetchCompletion& completion)
{
    PushClient::shared().resume();
    if (completion)
        completion(BackgroundFetchResult::NewData);
}

// --- The push client --------------------------------------------------------------

void AppDelegate::startPushClient()
{
    auto& client = PushClient::shared();
    // shared_from_this needs the delegate to be owned by a shared_ptr already, as startApplication
    // arranges. The handlers hold it weakly, so they do not keep it alive, and a callback that
    // comes after its end does nothing.
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    client.setOnClientId([weak](const std::string& clientId) {
        if (auto delegate = weak.lock())
            delegate->pushClientDidRegisterClient(clientId);
    });
    client.setOnPayload([weak](const PushClient::Payload& payload) {
        if (auto delegate = weak.lock())
            delegate->pushClientDidReceivePayload(payload);
    });
    client.setOnError([weak](const std::string& description) {
        if (auto delegate = weak.lock())
            delegate->pushClientDidOccurError(description);
    });
    // Started only after the three handlers are in place, so an event raised during the start
    // already finds its receiver.
    client.start(VendorCredentials::pushAppId(), VendorCredentials::pushAppKey(), VendorCredentials::pushAppSecret());
    client.runBackgroundEnable(false);
}

void AppDelegate::pushClientDidRegisterClient(const std::string& clientId)
{
    // The client id can arrive before the system's device token; an empty text goes out then, and
    // registerDeviceToken sends the real one when it comes.
    PushClient::shared().registerDeviceToken(m_deviceToken.value_or(""));
    auto& cloud = CloudManager::sharedInstance();
    cloud.setGeTuiClientIdReady(clientId);
    cloud.bindGeTuiAlias();
}

void AppDelegate::pushClientDidReceivePayload(const PushClient::Payload& payload)
{
    // The push client calls on a thread of its own; the dashboard and its
    // flags live on the main thread, so the message is handled there and
    // acknowledged after its handler, as always.
    dispatchAsyncMain([payload] {
        // The payload is captured by copy because this runs after the callback has returned.
        // Without a dashboard the message reaches no screen, yet it is still logged and
        // acknowledged.
        if (auto dashboard = DashBoardViewController::getInstance())
            dashboard->didReceiveData(payload.bytes);
        NSLog("taskId=%s,messageId:%s,payloadMsg:%s%s", payload.taskId.c_str(), payload.messageId.c_str(),
              payload.bytes ? payload.bytes->c_str() : "(null)", payload.offline ? "<离线消息>" : "");
        PushClient::shared().sendFeedbackMessage(kPushFeedbackReceived, payload.taskId, payload.messageId);
    });
}

void AppDelegate::pushClientDidOccurError(const std::string& description)
{
    NSLog("push client error: %s", description.c_str());
    // The report names the user by id only: no phone number goes to the
    // analytics service.
    auto account = CloudManager::sharedInstance().cachedAccount();
    // With no cached account, or one without login data, the report carries the id 0 instead of
    // being dropped.
    int64_t userId = account && account->loginInfo ? account->loginInfo->userId : 0;
    std::string report = "userId:" + std::to_string(userId) + ", error:" + description + ", " + UIDeviceInfo::deviceInfo();
    MyHelper::addZadTrackCustomEvent("GeTuiClientIdFailed", std::vector<std::string> { report });
}

// --- URL callbacks -------------------------------------------------------------

bool AppDelegate::openURL(const std::string& url)
{
    auto address = callbackAddress(url);
    auto& sdks = SdkRegistrations::shared();
    // An empty scheme is ruled out first, because it would equal an app id that is empty too and
    // send a URL without a colon to WeChat.
    if (!address.scheme.empty() && address.scheme == VendorCredentials::wechatAppId())
        return sdks.handleOpenURL(SdkRegistrations::Client::WeChat, url);
    if (!address.scheme.empty() && address.scheme == "wb" + VendorCredentials::weiboAppKey())
        return sdks.handleOpenURL(SdkRegistrations::Client::Weibo, url);
    // Alipay is recognised by the host, not the scheme, so any scheme the two tests above let
    // through can reach it. The SDK and AlipayManager are both given the URL, but only the SDK's
    // answer is returned.
    if (address.host == "safepay") {
        bool handled = sdks.handleOpenURL(SdkRegistrations::Client::Alipay, url);
        AlipayManager::handleOpenURL(url);
        return handled;
    }
    return handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(const std::string& url)
{
    if (!isQQCallback(callbackAddress(url)))
        return false;
    return SdkRegistrations::shared().handleOpenURL(SdkRegistrations::Client::QQ, url);
}

void AppDelegate::onWechatRequest(const std::string& description) { NSLog("WeChat request: %s", description.c_str()); }

void AppDelegate::onWechatResponse(WechatResponseKind kind, int errorCode, const nlohmann::json& response)
{
    // A payment's response is posted whatever its error code, leaving the outcome to the
    // observers; only a share turns the code into a note. Other kinds are ignored.
    if (kind == WechatResponseKind::Payment) {
        NotificationCenter::defaultCenter().postNotificationName("WechatResult", response);
    } else if (kind == WechatResponseKind::MessageSend) {
        showCallbackNote(errorCode == 0 ? "分享成功" : errorCode == -2 ? "取消分享" : "分享失败");
    }
}

void AppDelegate::onQQRequest(const std::string& description) { NSLog("QQ request: %s", description.c_str()); }

void AppDelegate::onQQResponse(const std::string& resultText) { showCallbackNote(resultText); }

void AppDelegate::onWeiboRequest(const std::string& description) { NSLog("Weibo request: %s", description.c_str()); }

void AppDelegate::onWeiboResponse(WeiboResponseKind kind, int statusCode)
{
    switch (kind) {
    case WeiboResponseKind::MessageSend:
        // Cancelling is -1 here but -2 in the WeChat response, so the two mappings are not
        // interchangeable.
        showCallbackNote(statusCode == 0 ? "分享成功" : statusCode == -1 ? "取消分享" : "分享失败");
        break;
    case WeiboResponseKind::Authorize:
        showCallbackNote(localizedString(statusCode == 0 ? "授权成功" : "授权失败"));
        break;
    case WeiboResponseKind::Other:
        showCallbackNote("");
        break;
    }
}

}
