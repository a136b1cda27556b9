/*
 * Starts the application on a prepared store and checks the first screen, the registration of
 * outside clients, and what adverts, alerts, the log and network changes do from then on. The last
 * version, the sign-in and any files are put in place before launch(), because the start decides
 * by them. Setting the last version to kShellTestVersion keeps the welcome pages away, so that a
 * test reaches the dashboard or the guest screen directly. Tests that launch more than once call
 * startOver() at the end of each pass, so that one case does not colour the next.
 */
#include "app/shell/shell_test_support.h"

#include "app/shell/introductory_view_controller.h"
#include "app/shell/launch_image_view.h"
#include "app/shell/visitor_dashboard_controller.h"

#include "core/model/login_result_info.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace sprout;
using namespace sprout::platform;

namespace {

// What a start can find in the store and the defaults.
enum class StoredSignIn { None, Current, CurrentSignedOut, OldWithKey, OldWithoutKey };

// Writes the state through the same DBManager that the start reads, so it has to run before
// launch().
void storeSignIn(StoredSignIn kind)
{
    auto& db = DBManager::sharedInstance();
    switch (kind) {
    case StoredSignIn::None:
        break;
    case StoredSignIn::Current:
        storeSignedInAccount(shellParentData(true));
        break;
    case StoredSignIn::CurrentSignedOut: {
        storeSignedInAccount(shellParentData(true));
        // Signing out keeps the account's row and changes two fields in it, so the start meets a
        // known user with isLogined 0 and no key, which is a different state from an empty store.
        auto row = db.loadLoginInfo();
        row->isLogined = 0;
        row->sessionKey.clear();
        EXPECT_TRUE(db.saveData(*row));
        break;
    }
    case StoredSignIn::OldWithKey:
    case StoredSignIn::OldWithoutKey: {
        // Only an installation of the old format has this table.
        ASSERT_EQ(db.getSystemDB().exec(describeModel<LoginInfo>().getCreateTableSQL()), 0);
        // Both old kinds say isLogined 1 and differ in the key alone, so the flag by itself must
        // not count as a sign-in.
        LoginInfo old;
        old.userId = 42;
        old.isLogined = 1;
        old.sessionKey = kind == StoredSignIn::OldWithKey ? "OLD-SESSION" : "";
        ASSERT_TRUE(db.saveData(old));
        break;
    }
    }
}

// Puts the advert straight into the store, where loadLaunchImageView() finds it without a server
// reply.
void storeLaunchAdvert(const std::string& url)
{
    LaunchAdResponse advert;
    advert.launchADId = 5;
    advert.opened = true;
    advert.url = url;
    EXPECT_TRUE(DBManager::sharedInstance().saveData(advert));
}

}

class StartUpTest : public ShellTest { };

TEST_F(StartUpTest, FirstScreenFollowsTheVersionAndTheStoredSignIn)
{
    struct Case {
        const char* name;
        std::optional<std::string> lastVersion;
        StoredSignIn signIn;
        const char* expectedRoot;
        bool newInstallation;
    };
    // The version is weighed before the sign-in: the first two cases have a signed-in account and
    // still begin with the welcome pages. From the third case on the version matches, and the
    // stored sign-in picks between the dashboard and the guest dashboard.
    const Case cases[] = {
        { "new installation", std::nullopt, StoredSignIn::Current, "IntroductoryViewController", true },
        { "upgrade", "2.4.16", StoredSignIn::Current, "IntroductoryViewController", false },
        { "same version, signed in", kShellTestVersion, StoredSignIn::Current, "DashBoardViewController", false },
        { "same version, nobody stored", kShellTestVersion, StoredSignIn::None, "VisitorDashBoardController", false },
        { "same version, signed out", kShellTestVersion, StoredSignIn::CurrentSignedOut, "VisitorDashBoardController", false },
        { "old record with a session", kShellTestVersion, StoredSignIn::OldWithKey, "DashBoardViewController", false },
        // Nothing can be restored without a key, so nobody is signed in.
        { "old record without a session", kShellTestVersion, StoredSignIn::OldWithoutKey, "VisitorDashBoardController", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new installation is recognised by the missing value, so the key is removed and not set
        // to an empty text.
        if (c.lastVersion)
            setLastVersion(*c.lastVersion);
        else
            UserDefaults::standard().removeObjectForKey("lastVersion");
        storeSignIn(c.signIn);

        launch();

        EXPECT_EQ(rootClass(), c.expectedRoot);
        // For the cases that begin elsewhere the cast gives null and these checks are passed over;
        // the root's class has already been compared above.
        if (auto welcome = std::dynamic_pointer_cast<IntroductoryViewController>(root())) {
            EXPECT_EQ(welcome->isNewInstallation, c.newInstallation);
            EXPECT_EQ(welcome->pages().size(), c.newInstallation ? 3u : 2u);
        }
        // The welcome pages are shown once per version.
        EXPECT_EQ(UserDefaults::standard().stringForKey("lastVersion"), kShellTestVersion);
        EXPECT_EQ(DBManager::sharedInstance().getCurrentVersion(), kShellTestVersion);
        // An old record is always emptied once read.
        EXPECT_EQ(DBManager::sharedInstance().loadOldLoginInfo(), nullptr);

        startOver();
    }
}

TEST_F(StartUpTest, ComposingLeavesNoHookUnset)
{
    setLastVersion(kShellTestVersion);
    launch();
    // Compared with an empty list, so that a failure prints the names of the hooks left unset.
    EXPECT_EQ(unsetApplicationHooks(), std::vector<std::string> {});
}

TEST_F(StartUpTest, LaunchRegistersTheOutsideClientsInOrder)
{
    setLastVersion(kShellTestVersion);
    launch();
    auto sdk = SdkRegistrations::shared().callLog().lines();
    // Stops the test before the indexing below could run past the end. Further lines may follow
    // the first six without failing it.
    ASSERT_GE(sdk.size(), 6u);
    // Where an entry ends in an id or a key, its beginning alone is compared, so the test pins the
    // order of the calls and not those values.
    EXPECT_TRUE(sdk[0].starts_with("registerWeChat:wx"));
    EXPECT_TRUE(sdk[1].starts_with("registerWeibo:"));
    EXPECT_TRUE(sdk[2].starts_with("registerQQ:"));
    EXPECT_EQ(sdk[3], "configureAnalytics:0,2,30");
    EXPECT_TRUE(sdk[4].starts_with("startAnalytics:"));
    EXPECT_EQ(sdk[5], "startECommerceHost");
    // The push client keeps a log of its own, so its order relative to the calls above is not
    // checked.
    auto push = PushClient::shared().callLog().lines();
    ASSERT_GE(push.size(), 2u);
    EXPECT_TRUE(push[0].starts_with("start:"));
    EXPECT_EQ(push[1], "runBackgroundEnable:0");
    auto& application = UIApplication::sharedApplication();
    EXPECT_EQ(application.registeredNotificationTypes(), 7u);
    EXPECT_TRUE(application.isRegisteredForRemoteNotifications());
}

TEST_F(StartUpTest, SignedInStartShowsTheStoredAdvertOverTheDashboardForThreeSeconds)
{
    setLastVersion(kShellTestVersion);
    storeSignIn(StoredSignIn::Current);
    launch();
    // Stored after launch(), so that the view comes from the explicit call below and the three
    // seconds count from there.
    storeLaunchAdvert("http://example.com/ad");
    delegate->loadLaunchImageView();

    auto window = UIApplication::sharedApplication().keyWindow();
    ASSERT_NE(window->viewWithTag(kLaunchImageViewTag), nullptr);
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
    // The two steps close in on the limit from both sides: at 2900 ms the advert is still there,
    // at 3100 ms it is gone and the status bar is back.
    advance(std::chrono::milliseconds(2900));
    EXPECT_NE(window->viewWithTag(kLaunchImageViewTag), nullptr);
    advance(std::chrono::milliseconds(200));
    EXPECT_EQ(window->viewWithTag(kLaunchImageViewTag), nullptr);
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
}

TEST_F(StartUpTest, WelcomePagesLeadToTheChoiceAndSuppressTheAdvert)
{
    // A last version other than the current one brings up the welcome pages, although an account
    // is signed in.
    setLastVersion("2.4.16");
    storeSignIn(StoredSignIn::Current);
    storeLaunchAdvert("http://example.com/ad");
    nlohmann::json payload = { { "type", "CLASS_NOTICE" }, { "dataId", 3 } };
    std::vector<nlohmann::json> posted;
    // Registered before launch(), so that a push handed on too early would land in posted and fail
    // the check made while the pages still show.
    NotificationCenter::defaultCenter().addObserver(this, "RemoteNotification", [&](const Notification& notification) {
        posted.push_back(std::any_cast<nlohmann::json>(notification.object));
    });
    launch({ payload });
    auto welcome = std::dynamic_pointer_cast<IntroductoryViewController>(root());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(welcome->enterButton()->currentTitle(), "进 入");

    ASSERT_TRUE(welcome->enterButton()->tap());
    settle();

    // Leaving the pages goes to the dashboard because of the stored account. The advert was in the
    // store from the beginning and still must not appear.
    EXPECT_EQ(rootClass(), "DashBoardViewController");
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow()->viewWithTag(kLaunchImageViewTag), nullptr);
    // The launch push is handed on only by a choice made after the pages.
    EXPECT_EQ(posted, std::vector<nlohmann::json> { payload });
    // The observer writes to a local of this test through a reference, so it has to be removed
    // before the test returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(StartUpTest, PreviousLogIsKeptOneGeneration)
{
    auto log = cachesDirectory() / "corvil.log";
    // Opening a file for writing does not create missing directories, so they are made first.
    std::filesystem::create_directories(cachesDirectory());
    // The stream is a temporary and closes at the end of the statement, so the text is in the file
    // before launch() moves it aside.
    std::ofstream(log) << "CRASH: last run\n";
    setLastVersion(kShellTestVersion);
    launch();
    std::ifstream previous(cachesDirectory() / "corvil.log.1");
    std::string line;
    std::getline(previous, line);
    EXPECT_EQ(line, "CRASH: last run");
    // A log under the usual name exists as well, beside the kept one.
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST_F(StartUpTest, AStoreFileFoundDamagedIsToldOnceOnTheScreenAndInTheLog)
{
    setLastVersion(kShellTestVersion);
    storeSignedInAccount(shellParentData(true));
    // The path of a user's file depends on the id, which is read from the sign-in record while
    // that can still be done simply.
    const int64_t userId = DBManager::sharedInstance().loadLoginInfo()->userId;
    // The signed-in user's file is no database any more: it is set aside
    // when start-up first reads it, before the log is opened.
    std::ofstream(DBManager::userDBPathFor(kUserDBName, userId), std::ios::binary) << std::string(8192, 'x');
    // Counts by a part of the message, so that other alerts on the screen neither add to the
    // number nor hide this one.
    auto damageAlerts = [this] {
        auto texts = visibleAlertTexts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& text) { return text.find("本机保存的数据已损坏") != std::string::npos; });
    };

    launch();
    EXPECT_EQ(rootClass(), "DashBoardViewController") << "still signed in: the sign-in lives in the other file";
    ASSERT_EQ(damageAlerts(), 1);
    ASSERT_TRUE(AlertCenter::shared().answer("我知道了"));
    settle();
    EXPECT_EQ(damageAlerts(), 0) << "told once";
    // A log that cannot be read becomes an empty text, which then fails the search below instead
    // of stopping the test here.
    auto log = readFileContents(cachesDirectory() / "corvil.log").value_or("");
    EXPECT_NE(log.find("was damaged and set aside"), std::string::npos) << log;
}

TEST_F(StartUpTest, ForegroundRemindsOfDisabledNotificationsUntilToldNotTo)
{
    // The choice is kept among the signed-in user's items.
    launchSignedIn(true);
    // Counts the refresh notices, which are posted on each return to the foreground whether or not
    // the reminder shows.
    int refreshed = 0;
    NotificationCenter::defaultCenter().addObserver(this, "kUserDataSumRefreshed", [&](const Notification&) { ++refreshed; });
    Permissions::shared().setEnabledNotificationTypes(UserNotificationTypeNone);

    delegate->applicationWillEnterForeground();
    ASSERT_EQ(visibleAlertTexts().size(), 1u);
    EXPECT_NE(visibleAlertTexts()[0].find("你现在无法收到新消息通知"), std::string::npos);
    EXPECT_EQ(AlertCenter::shared().topAlert()->className(), "CustomAlertView") << "the application's own alert";
    EXPECT_EQ(AlertCenter::shared().topAlert()->buttonTitles(), (std::vector<std::string> { "不再提示", "我知道了" }));
    ASSERT_TRUE(AlertCenter::shared().answer("不再提示"));

    // Notifications are still off here, so the empty screen is owed to the answer 不再提示.
    delegate->applicationWillEnterForeground();
    EXPECT_TRUE(visibleAlertTexts().empty());

    // Allowed again: the reminder is armed for the next time they are off.
    Permissions::shared().setEnabledNotificationTypes(UserNotificationTypeAlert);
    // This return happens while notifications are allowed and is what drops the earlier answer;
    // the next one, with them off again, shows the reminder once more.
    delegate->applicationWillEnterForeground();
    Permissions::shared().setEnabledNotificationTypes(UserNotificationTypeNone);
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(visibleAlertTexts().size(), 1u);
    // Four returns to the foreground, four notices: the silenced one and the one with
    // notifications allowed count too.
    EXPECT_EQ(refreshed, 4);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(StartUpTest, EveryChangeToAReachableNetworkRunsTheOnlineRoutine)
{
    launchSignedIn(true);
    auto reachability = Reachability::reachabilityForInternetConnection();
    // The version request stands for the whole online routine, so counting it tells how often the
    // routine ran.
    auto versionChecks = [&] {
        int count = 0;
        for (const auto& request : backend.requests())
            count += request.path == "/api/rest/version" ? 1 : 0;
        return count;
    };
    // Each step starts from the status the one before it left, so their order matters: the second
    // is a change from Wi-Fi to the mobile network and not a first connection.
    struct Step {
        NetworkStatus status;
        int checks;
    };
    // Wi-Fi to the mobile network counts as a change too; losing the
    // network only logs.
    const Step steps[] = { { ReachableViaWiFi, 1 }, { ReachableViaWWAN, 1 }, { NotReachable, 0 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.status));
        // Drops the requests of the launch and of the step before, so that the count belongs to
        // this change alone.
        backend.clearRequests();
        reachability->setStatusForTesting(step.status);
        settle();
        EXPECT_EQ(versionChecks(), step.checks);
    }
}
// A sign-in presents the dashboard over the screen it began on; the dashboard
// then takes the window's root, and what it was presented over goes away.
TEST_F(StartUpTest, ADashboardPresentedBySignInBecomesTheRootAndTheGuestDashboardGoes)
{
    // The two places a sign-in can stand: presented over the guest dashboard, which remains the
    // root, or as the root itself after replacing it.
    enum class SignInOver { GuestDashboard, SignInAsRoot };
    for (auto over : { SignInOver::GuestDashboard, SignInOver::SignInAsRoot }) {
        SCOPED_TRACE(over == SignInOver::GuestDashboard ? "sign-in presented by the guest dashboard" : "sign-in as the root");
        setLastVersion(kShellTestVersion);
        launch();
        ASSERT_EQ(rootClass(), "VisitorDashBoardController");
        // Held weakly, so that the test does not itself keep the guest dashboard alive and spoil
        // the check at the end.
        std::weak_ptr<UIViewController> guest = root();

        auto signIn = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login");
        if (over == SignInOver::GuestDashboard)
            root()->presentViewController(signIn, false);
        else
            UIApplication::sharedApplication().keyWindow()->setRootViewController(signIn);
        settle();
        storeSignedInAccount(shellParentData(true));
        auto signedIn = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("DashBoard");
        signIn->presentViewController(signedIn, true);
        settle();

        // The dashboard was presented by the sign-in and must end up as the root, with no
        // presenting or presented controller left on it.
        EXPECT_EQ(root(), signedIn);
        EXPECT_EQ(signedIn->presentingViewController(), nullptr);
        EXPECT_EQ(signedIn->presentedViewController(), nullptr);
        EXPECT_EQ(signIn->presentingViewController(), nullptr) << "the sign-in is gone from the screen";
        EXPECT_EQ(delegate->visitorMainTabVC(), nullptr);
        // The test's own hold on the sign-in is let go first, so that it cannot be what keeps the
        // guest dashboard. signedIn is still held, so the check also shows that the new root does
        // not keep it.
        signIn.reset();
        EXPECT_TRUE(guest.expired()) << "nothing keeps the guest dashboard";

        startOver();
    }
}
