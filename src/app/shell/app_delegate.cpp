/*
 * Starts the application and decides what the window shows. Launch prepares resources, vendor SDKs
 * and the window, then either shows the introduction, when the stored version differs, or goes
 * straight to setRootViewController; the introduction's dismiss block joins the same path. That
 * method restores a stored login and hands the outcome to operationsAfterJudgeLogin, which
 * installs the dashboard or the visitor's tabs. The window and the launch picture flag are shared
 * by these steps, so both are set before the first root is chosen.
 */
#include "app/shell/app_delegate.h"

#include "app/common/app_resources.h"
#include "app/common/location/lumo_location_manager.h"

#include "app/shell/dashboard_view_controller.h"
#include "app/shell/introductory_view_controller.h"
#include "app/shell/launch_image_view.h"
#include "app/shell/shell_support.h"
#include "app/shell/vendor_credentials.h"
#include "app/shell/visitor_dashboard_controller.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"
#include "platform/vendor/crash_reporter.h"
#include "platform/vendor/sdk_registrations.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace sprout {

namespace {

constexpr const char* kNotificationEnableTip = "KEY_NOTIFICATION_ENABLE_TIP";
// The language the application speaks (its texts are Chinese).
constexpr const char* kApplicationLanguage = "zh-Hans";

// Logs what ends the process: the exception's text, then the stack as far
// as it is known.
[[noreturn]] void uncaughtExceptionHandler()
{
    std::string what = "unknown";
    // Inside a terminate handler this yields the exception nobody caught. It is null when
    // terminate was called for another reason; then, as with a thrown value not derived from
    // std::exception, the text stays "unknown".
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
        }
    }
    NSLog("CRASH: %s", what.c_str());
    NSLog("Stack Trace: %s", "(not available)");
    // A terminate handler must not return, so the process ends here once the lines are logged.
    std::abort();
}

// A store file found damaged was set aside and a fresh one started. The log
// hears of each (a file set aside at start-up was noted before the log was
// opened), and the person is told on the screen, once while that notice is
// up: whatever was lost comes back with the next synchronisation.
void tellOfSetAsideStoreFiles()
{
    DBManager::sharedInstance().setSetAsideObserver([](const DBManager::SetAsideFile& file) {
        NSLog("The database %s was damaged and set aside as %s; a new one took its place.", file.original.filename().c_str(),
              file.aside ? file.aside->filename().c_str() : "(nothing: it could not be moved)");
        // The alert belongs to the main thread, and the plain static flag is tested and set there
        // too. Two damaged files reported in a row give two log lines but one alert, as the second
        // finds showing already true.
        platform::dispatchAsyncMain([] {
            static bool showing = false;
            if (showing)
                return;
            showing = true;
            auto alert = UIAlertView::make("提示", "本机保存的数据已损坏，已重新建立。内容会在下次同步时从服务器取回。", "我知道了");
            alert->setDidDismissBlock([](UIAlertView&, long) { showing = false; });
            alert->show();
        });
    });
}

}

bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options)
{
    auto& application = UIApplication::sharedApplication();
    auto& sdks = SdkRegistrations::shared();

    // Resources are found wherever the binary was started, by the platform's
    // lookups too; buttons and titles looked up by key speak the
    // application's language.
    platform::setResourceLocator(appResourcePath);
    (void)platform::loadLocalizedStrings(kApplicationLanguage);
    // Must run before getCurrentVersion below, which reads back the bundle version stored here;
    // otherwise an upgrade would be compared by the previous run's value.
    versionMaintain();

    sdks.registerWeChat(VendorCredentials::wechatAppId());
    sdks.registerWeibo(VendorCredentials::weiboAppKey(), false);
    sdks.registerQQ(VendorCredentials::qqAppId());

    LumoLocationManager::sharedManager()->getCityCodeInfo();

    application.setApplicationIconBadgeNumber(0);
    application.cancelAllLocalNotifications();

    setWindow(std::make_shared<UIWindow>(UIScreen::mainScreen().bounds()));

    // Reset before any root is chosen, because setRootViewController can reach
    // loadLaunchImageView, which reads it, within the same call.
    m_isUpgradeOrInstaillationNotShowLaunchImageView = false;
    auto& defaults = UserDefaults::standard();
    auto lastVersion = defaults.stringForKey("lastVersion");
    auto currentVersion = DBManager::sharedInstance().getCurrentVersion().value_or("");
    // With "2.0" remembered and "2.1" current, the introduction opens with isNewInstallation
    // false; with nothing remembered it opens with true; with "2.1" on both sides it is skipped.
    if (lastVersion && *lastVersion == currentVersion) {
        setRootViewController();
    } else {
        // Written before the introduction is dismissed, so quitting halfway does not bring it
        // back. The local lastVersion still holds the earlier value, which isNewInstallation needs
        // below.
        defaults.setString("lastVersion", currentVersion);
        (void)defaults.synchronize();
        m_isUpgradeOrInstaillationNotShowLaunchImageView = true;
        auto welcome = std::make_shared<IntroductoryViewController>();
        welcome->isNewInstallation = !lastVersion.has_value();
        // The window holds the introduction, which holds this block, so a strong pointer to the
        // delegate, the window's owner, would close an ownership cycle.
        std::weak_ptr<AppDelegate> weak = shared_from_this();
        welcome->dismissBlock = [weak](bool) {
            if (auto delegate = weak.lock())
                delegate->setRootViewController();
        };
        window()->setRootViewController(welcome);
    }
    // Every first screen is shown, not only the one the advert lies over.
    window()->makeKeyAndVisible();

    NetworkStatusMonitor::getInstance().addNetworkStatusObserver(shared_from_this());

    sdks.configureAnalytics(false, 2, 30);
    sdks.startAnalytics(VendorCredentials::analyticsAppKey());
    CrashReporter::shared().start(VendorCredentials::crashReportAppId());

    m_remoteNotificationUserInfo = options.remoteNotification;
    registerRemoteNotification();
    startPushClient();
    if (options.remoteNotification) {
        // The JSON library's value() throws on anything but an object, so other payloads are
        // logged as null.
        auto payload = options.remoteNotification->is_object() ? options.remoteNotification->value("payload", nlohmann::json()) : nlohmann::json();
        NSLog("Start get payload: %s", ("[APN]" + std::to_string(shellWallSeconds()) + ", " + payload.dump()).c_str());
    }

    std::set_terminate(uncaughtExceptionHandler);
    redirectNSlogToDocumentFolder();
    // Follows the redirection so that what the observer logs goes to the file.
    tellOfSetAsideStoreFiles();

    sdks.startECommerceHost([](const std::optional<std::string>& error) {
        if (error)
            NSLog("e-commerce host failed to start: %s", error->c_str());
    });
    return true;
}

void AppDelegate::versionMaintain() { DBManager::sharedInstance().saveCurrentVersion(VendorCredentials::bundleVersion()); }

void AppDelegate::redirectNSlogToDocumentFolder()
{
    auto path = cachesDirectory() / "corvil.log";
    // The previous run's log is kept one generation, so the lines of a run
    // that ended in a crash survive the next start.
    std::error_code ec;
    // Has to happen before the log is opened below. The rename replaces an older corvil.log.1, so
    // at most two generations exist, and the error_code overloads let launch go on if the move
    // fails.
    if (std::filesystem::exists(path, ec))
        std::filesystem::rename(path, cachesDirectory() / "corvil.log.1", ec);
    if (!redirectLogToFile(path))
        NSLog("the log stays on standard error: %s cannot be opened", path.string().c_str());
}

void AppDelegate::setRootViewController()
{
    auto& store = DBManager::sharedInstance();
    auto& cloud = CloudManager::sharedInstance();
    bool signedIn = false;
    // An old record wins even when it is signed out: loadLoginInfo is then not asked, and the
    // visitor's tabs appear. The LoginInfo table is emptied in either case.
    if (auto old = store.loadOldLoginInfo()) {
        // An old record marked signed in without a session key cannot be
        // restored, so it counts as signed out.
        signedIn = old->isLogined != 0 && !old->sessionKey.empty();
        if (signedIn) {
            auto account = store.loadAccountInfo();
            account->loginInfo = std::make_shared<LoginResultInfo>();
            account->loginInfo->sessionKey = old->sessionKey;
            (void)cloud.loginWithPrevAccount(account, nullptr);
            cloud.asyncUserLoginWithSessionKey(old->sessionKey);
        }
        (void)store.cleanTableData<LoginInfo>();
    } else if (auto login = store.loadLoginInfo(); login && login->isLogined != 0) {
        auto account = store.loadAccountInfo();
        auto& defaults = UserDefaults::standard();
        // An account without a profile stores an empty identifier, which replaces the one left by
        // an earlier user.
        defaults.setString("LATESTUSERIDENTIFIER", account->userProfile ? account->userProfile->account : std::string());
        (void)defaults.synchronize();
        cloud.asyncLoginWithPrevAccount(account);
        // Set without waiting for the login call's result, so the dashboard opens on the strength
        // of the stored record alone.
        signedIn = true;
    }
    operationsAfterJudgeLogin(signedIn);
}

void AppDelegate::operationsAfterJudgeLogin(bool signedIn)
{
    if (signedIn) {
        m_visitorMainTabVC.reset();
        window()->setRootViewController(UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("DashBoard"));
        if (m_remoteNotificationUserInfo)
            NotificationCenter::defaultCenter().postNotificationName("RemoteNotification", *m_remoteNotificationUserInfo);
        loadLaunchImageView();
    } else {
        m_visitorMainTabVC = std::make_shared<VisitorDashBoardController>();
        window()->setRootViewController(m_visitorMainTabVC);
    }
    // In a visitor's first launch the window is not visible yet and didFinishLaunchingWithOptions
    // shows it afterwards; on later switches this makes it key again.
    if (window()->isVisible())
        window()->makeKeyAndVisible();
}

void AppDelegate::loadLaunchImageView()
{
    // The flag stays set for the whole run, so after an introduction no later sign-in shows the
    // picture either.
    if (m_isUpgradeOrInstaillationNotShowLaunchImageView)
        return;
    window()->makeKeyAndVisible();
    // Added after the root view is in place, so it lies on top. A null overlay means there is no
    // picture and the dashboard shows at once.
    if (auto overlay = LaunchImageView::create(window()->bounds()))
        window()->addSubview(overlay);
}

// Decides again from the stored login, so the result is the dashboard or the visitor's tabs,
// depending on what the store holds now.
void AppDelegate::jumpToLoginController() { setRootViewController(); }

void AppDelegate::takeSignedInDashboard(const std::shared_ptr<UIViewController>& dashboard)
{
    // Installs a dashboard the caller has already built, without reading the store or showing the
    // launch picture.
    m_visitorMainTabVC.reset();
    window()->setRootViewController(dashboard);
}

void AppDelegate::jumpToRegisterController()
{
    auto login = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login");
    auto stack = std::dynamic_pointer_cast<UINavigationController>(login);
    // The storyboard may give a bare screen; it is wrapped so that there is a stack with a first
    // screen for the steps below.
    if (!stack)
        stack = UINavigationController::make(login);
    window()->setRootViewController(stack);
    auto first = stack->viewControllers().empty() ? nullptr : stack->viewControllers().front();
    if (!first)
        return;
    // A back button takes its title from the screen beneath, so it is set on the first screen
    // before the segue leaves it.
    first->navigationItem().backBarButtonItem = UIBarButtonItem::withTitleAndStyle("注册", platform::UIBarButtonItemStyle::Plain);
    first->performSegueWithIdentifier("NewRegisterVC");
}

void AppDelegate::updateNetworkStatus(std::uint32_t status)
{
    iOS_UI_Log("UI", 3, "status changed to %d", static_cast<int>(status));
    // Runs on each reported change to a reachable state, so an alias that could not be bound
    // offline gets another try.
    if (status != NotReachable)
        CloudManager::sharedInstance().bindGeTuiAlias();
}

void AppDelegate::applicationDidEnterBackground() { UIApplication::sharedApplication().setApplicationIconBadgeNumber(0); }

void AppDelegate::applicationWillEnterForeground()
{
    UIApplication::sharedApplication().cancelAllLocalNotifications();
    auto& store = DBManager::sharedInstance();
    // Writing "NO" while notifications are allowed forgets an earlier "don't show again": if they
    // are switched off later, the tip returns.
    if (MyHelper::isAllowedNotification()) {
        store.saveInformationItem(kNotificationEnableTip, "NO");
    } else if (store.getInformationItem(kNotificationEnableTip).value_or("") != "YES") {
        CustomAlertView::make("提示", "你现在无法收到新消息通知。请到系统“设置”－“通知”－“露莫老师”中开启。", "不再提示", "我知道了",
            [](bool, long index) {
                // Index 0 is "不再提示", which silences the tip. "我知道了" stores nothing, so the next
                // return to the foreground asks again.
                if (index == 0)
                    DBManager::sharedInstance().saveInformationItem(kNotificationEnableTip, "YES");
            })->show();
    }
    NotificationCenter::defaultCenter().postNotificationName("kUserDataSumRefreshed");
}

// The platform also calls this after launch, where the push client was already started, and again
// on each return to the front.
void AppDelegate::applicationDidBecomeActive() { startPushClient(); }

}
