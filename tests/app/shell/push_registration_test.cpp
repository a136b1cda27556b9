/*
 * Checks how the app delegate deals with the system and the vendor SDKs: device tokens, system
 * pushes, the push client's id and errors, callback URLs and share results. The fixture launches
 * the app with nobody signed in, and a test then calls the delegate or the push client as the
 * system would. Effects are read from shared objects, namely the push client, the user defaults,
 * the notification center, the SDK call log and the shown HUDs. As these are shared, a test clears
 * the log it reads and removes the observers it adds.
 */
#include "app/shell/shell_test_support.h"

#include "app/shell/vendor_credentials.h"

#include "platform/foundation/notification_center.h"
#include "platform/vendor/usage_analytics.h"

#include <array>

using namespace sprout;
using namespace sprout::platform;

class PushRegistrationTest : public ShellTest {
protected:
    // The base has to reset the shared objects before the launch uses them. The last version is
    // set first, so the start does not stop at the welcome pages.
    void SetUp() override
    {
        ShellTest::SetUp();
        setLastVersion(kShellTestVersion);
        launch();
    }

    // Keeps the URL hand-overs from the registration log, dropping whatever else was logged there.
    std::vector<std::string> sdkCalls() const
    {
        std::vector<std::string> calls;
        for (const auto& line : SdkRegistrations::shared().callLog().lines())
            if (line.starts_with("handleOpenURL:"))
                calls.push_back(line);
        return calls;
    }
};

TEST_F(PushRegistrationTest, DeviceTokenIsHexOfEveryByteAndTheFirstOneStays)
{
    // The bytes cover what a hex conversion can lose: 0x00 and 0x10 need their zeros, and 0xff
    // must not be taken as a signed value. Together they read "00ab10ff".
    const std::array<std::uint8_t, 4> shortToken { 0x00, 0xab, 0x10, 0xff };
    std::vector<std::uint8_t> longToken(32, 0x5c);

    delegate->didRegisterForRemoteNotificationsWithDeviceToken(shortToken);
    // The second token goes to the user defaults and to the push client, while deviceToken() of
    // the delegate keeps the first.
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(longToken);

    EXPECT_EQ(delegate->deviceToken(), "00ab10ff");
    std::string longText;
    for (int i = 0; i < 32; ++i)
        longText += "5c";
    EXPECT_EQ(UserDefaults::standard().stringForKey("device_token"), longText);
    EXPECT_EQ(PushClient::shared().deviceToken(), AppDelegate::deviceTokenText(longToken));

    // A later failure hands the client an empty token and keeps ours.
    delegate->didFailToRegisterForRemoteNotificationsWithError("no aps environment");
    EXPECT_EQ(delegate->deviceToken(), "00ab10ff");
    EXPECT_EQ(PushClient::shared().deviceToken(), "");
    EXPECT_EQ(visibleAlertTexts(), std::vector<std::string> { "UIAlertView \"错误\" [OK (cancel)] message=\"no aps environment\"" });
}

TEST_F(PushRegistrationTest, TappedSystemPushIsPostedOnlyWhenTheAppWasInactive)
{
    std::vector<nlohmann::json> posted;
    // The cast throws if the notification carries anything but a JSON object, so the type of the
    // payload is checked along with its content.
    NotificationCenter::defaultCenter().addObserver(this, "RemoteNotification", [&](const Notification& notification) {
        posted.push_back(std::any_cast<nlohmann::json>(notification.object));
    });
    nlohmann::json payload = { { "type", "TOPIC_POST" }, { "dataId", 5 } };
    auto& application = UIApplication::sharedApplication();
    std::vector<AppDelegate::BackgroundFetchResult> results;
    // The completion handler has to be called in all three states, hence three results, while just
    // the inactive one posts the payload.
    for (auto state : { UIApplicationState::Active, UIApplicationState::Background, UIApplicationState::Inactive }) {
        application.setApplicationState(state);
        delegate->didReceiveRemoteNotification(payload, [&](AppDelegate::BackgroundFetchResult result) { results.push_back(result); });
    }
    EXPECT_EQ(posted, std::vector<nlohmann::json> { payload });
    EXPECT_EQ(results.size(), 3u);
    // The center outlives the test and the block refers to a local vector, so it must be gone
    // before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(PushRegistrationTest, ClientIdRegistersTheTokenAndRunsTheOnlineRoutine)
{
    // The token is handed over before the client has an id, and must be with the client once the
    // id has arrived.
    delegate->registerDeviceToken("beef");
    // Forgets the requests of the launch, so a version check found below was caused by the client
    // id.
    backend.clearRequests();
    PushClient::shared().reportClientId("CID-1");
    settle();
    EXPECT_EQ(CloudManager::sharedInstance().getGeTuiClientId(), "CID-1");
    EXPECT_EQ(PushClient::shared().deviceToken(), "beef");
    // Any request whose path contains "version" is taken as the sign that the online routine ran.
    bool checkedVersion = false;
    for (const auto& request : backend.requests())
        checkedVersion = checkedVersion || request.path.find("version") != std::string::npos;
    EXPECT_TRUE(checkedVersion);
}

TEST_F(PushRegistrationTest, ClientErrorIsReportedWithoutPersonalData)
{
    storeSignedInAccount(shellParentData(true));
    // The report takes its user from the current account, so storing the account is not enough; it
    // is also loaded into the manager.
    CloudManager::sharedInstance().setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());
    UsageAnalytics::shared().clearEvents();
    PushClient::shared().reportError("timed out");
    auto events = UsageAnalytics::shared().events();
    ASSERT_EQ(events.size(), 1u);
    // Searching the dumped arguments covers all fields at once: the user id 42 and the error text
    // must be there, the account's phone number in none of them.
    auto text = events[0].arguments.dump();
    EXPECT_NE(text.find("userId:42"), std::string::npos);
    EXPECT_NE(text.find("timed out"), std::string::npos);
    EXPECT_EQ(text.find("13800000000"), std::string::npos);
}

TEST_F(PushRegistrationTest, CallbackURLsGoToTheFirstClientThatOwnsThem)
{
    const std::string wechat = VendorCredentials::wechatAppId();
    // The schemes are put together from the credentials, so the cases follow when a key changes.
    const std::string weibo = "wb" + VendorCredentials::weiboAppKey();
    const std::string qq = "tencent" + VendorCredentials::qqAppId();
    struct Case {
        std::string url;
        std::string client; // empty: refused
    };
    const Case cases[] = {
        { wechat + "://pay/?ret=0", "wechat" },
        // The WeChat test comes first even for the payment host.
        { wechat + "://safepay/?ret=0", "wechat" },
        { weibo + "://response?id=1", "weibo" },
        { "corvil://safepay/?memo=ok", "alipay" },
        { qq + "://qzapp/mqzone/0", "qq" },
        { "QQ41DAC912://response_from_qq?error=0", "qq" },
        // Only the exact scheme counts, not a text that merely begins with it.
        { wechat + "evil://pay", "" },
        { "https://" + wechat + ".example.com/", "" },
        { "http://example.com/safepay", "" },
        { "nonsense", "" },
    };
    // The log is emptied for each URL. An accepted one must leave exactly one hand-over carrying
    // the full URL, a refused one none, so a URL offered to two clients fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        SdkRegistrations::shared().callLog().clear();
        bool handled = delegate->openURL(c.url);
        EXPECT_EQ(handled, !c.client.empty());
        std::vector<std::string> expected;
        if (!c.client.empty())
            expected.push_back("handleOpenURL:" + c.client + ":" + c.url);
        EXPECT_EQ(sdkCalls(), expected);
    }
    // The other entry knows only QQ.
    EXPECT_FALSE(delegate->handleOpenURL(wechat + "://pay/?ret=0"));
    EXPECT_TRUE(delegate->handleOpenURL(qq + "://qzapp"));
}

TEST_F(PushRegistrationTest, ShareResultsAreShownAsOneLineNotes)
{
    // A delegate call to make and the text it must put on the HUD.
    struct Case {
        std::function<void()> report;
        std::string note;
    };
    // The cancel code depends on the vendor: -2 for WeChat and -1 for Weibo. Zero is success, and
    // -3 or 3 fall to the failure text.
    const Case cases[] = {
        { [&] { delegate->onWechatResponse(AppDelegate::WechatResponseKind::MessageSend, 0); }, "分享成功" },
        { [&] { delegate->onWechatResponse(AppDelegate::WechatResponseKind::MessageSend, -2); }, "取消分享" },
        { [&] { delegate->onWechatResponse(AppDelegate::WechatResponseKind::MessageSend, -3); }, "分享失败" },
        { [&] { delegate->onWeiboResponse(AppDelegate::WeiboResponseKind::MessageSend, -1); }, "取消分享" },
        { [&] { delegate->onWeiboResponse(AppDelegate::WeiboResponseKind::Authorize, 0); }, "授权成功" },
        { [&] { delegate->onWeiboResponse(AppDelegate::WeiboResponseKind::Authorize, 3); }, "授权失败" },
        { [&] { delegate->onQQResponse("分享成功"); }, "分享成功" },
    };
    for (const auto& c : cases) {
        // Without this the last HUD could be one of an earlier case, and cases with equal texts
        // would pass by accident.
        ProgressHUD::clearShownHUDs();
        c.report();
        ASSERT_FALSE(ProgressHUD::shownHUDs().empty());
        EXPECT_EQ(ProgressHUD::shownHUDs().back()->labelText(), c.note);
    }
    std::vector<nlohmann::json> results;
    NotificationCenter::defaultCenter().addObserver(this, "WechatResult", [&](const Notification& notification) {
        results.push_back(std::any_cast<nlohmann::json>(notification.object));
    });
    // A payment result is passed on as a notification, with its fields unchanged, for the screen
    // that started the payment.
    delegate->onWechatResponse(AppDelegate::WechatResponseKind::Payment, 0, { { "errCode", 0 } });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (nlohmann::json { { "errCode", 0 } }));
    NotificationCenter::defaultCenter().removeObserver(this);
}
