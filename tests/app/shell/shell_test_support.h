#pragma once

// What the shell's tests share: a start on the virtual clock with the fake
// back end, the stored states a start can find, and what a person sees.

#include "app/shell/app_delegate.h"
#include "app/shell/composition_root.h"
#include "app/shell/dashboard_view_controller.h"

#include "service/cloud_manager.h"

#include "core/helpers/network_status.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_response.h"
#include "core/model/login_result_info.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "support/fake_backend.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/reachability.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/status_banner.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"
#include "platform/vendor/push_client.h"
#include "platform/vendor/sdk_registrations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr const char* kShellTestVersion = "2.4.17";

// The application's own code by its path under the source folder: by
// default the layers whose screens and helpers name classes and colours
// (the terminal takes its names from the person and is left out).
inline std::map<std::string, std::string> applicationSources(
    std::initializer_list<const char*> layers = { "src/app", "src/core", "src/service", "src/kit" })
{
    std::map<std::string, std::string> sources;
    for (const char* layer : layers) {
        const std::filesystem::path root = std::filesystem::path(SPROUT_SOURCE_DIR) / layer;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            if (auto text = platform::readFileContents(entry.path()))
                sources[std::filesystem::relative(entry.path(), SPROUT_SOURCE_DIR).string()] = std::move(*text);
        }
    }
    return sources;
}

// The relation data of a parent (user 42, picture set) with one child (7,
// picture set) in class 11 when inClass, else in no class.
inline nlohmann::json shellParentData(bool inClass, const std::string& sessionKey = "SESSION-KEY-1")
{
    nlohmann::json children = nlohmann::json::array({ { { "id", 7 }, { "classId", inClass ? 11 : 0 }, { "picture", "/files/child.jpg" } } });
    nlohmann::json classes = inClass ? nlohmann::json::array({ { { "classId", 11 }, { "schoolId", 12 } } }) : nlohmann::json::array();
    return {
        { "account", "13800000000" },
        { "sessionKey", sessionKey },
        { "updateTime", 0 },
        { "userProfile", { { "id", 42 }, { "userType", 1 }, { "account", "13800000000" }, { "cellphone", "13800000000" }, { "picture", "/files/me.jpg" } } },
        { "children", children },
        { "classes", classes },
    };
}

// Stores the account as the signed-in record, as a previous run left it.
inline void storeSignedInAccount(const nlohmann::json& data)
{
    auto result = objectWithKeyValues<UserLoginResult>(data);
    DBManager& db = DBManager::sharedInstance();
    db.saveSyncDataLoginResultInfoWithUserLoginReslut(result);
    db.enterLogoffState();
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace platform;
        clock = VirtualClock::install();
        setDispatchMode(DispatchMode::Deterministic);
        ASSERT_NE(backend.port(), 0);
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        Settings::shared().set("bundleVersion", kShellTestVersion);
        // The real network check would start the online routine whenever it
        // notices a link; tests decide reachability themselves.
        Reachability::reachabilityForInternetConnection()->setStatusForTesting(NotReachable);
        // The process's network monitor starts the notifier once; a test that
        // stopped it (to skip a week of polls) would leave the next one deaf.
        Reachability::reachabilityForInternetConnection()->startNotifier();
        UIApplication::sharedApplication().reset();
        PushClient::shared().reset();
        SdkRegistrations::shared().reset();
        ProgressHUD::clearShownHUDs();
        AlertCenter::shared().clearHistory();
        DashBoardViewController::resetForTesting();
        StatusBanner::shared().resetForTesting();
        // Each test starts with nobody signed in and nothing stored.
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        (void)DBManager::sharedInstance().cleanTableData<LoginResultInfo>();
        (void)DBManager::sharedInstance().cleanTableData<LaunchAdResponse>();
    }

    void TearDown() override
    {
        using namespace platform;
        while (auto alert = AlertCenter::shared().topAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        if (auto window = UIApplication::sharedApplication().keyWindow())
            window->setRootViewController(nullptr);
        // The monitor holds its observers: a delegate of an earlier test
        // must not answer this one's network changes.
        if (delegate)
            NetworkStatusMonitor::getInstance().removeNetworkStatusObserver(delegate.get());
        delegate.reset();
        UIApplication::sharedApplication().reset();
        RunLoop::main().resetForTesting();
    }

    // Between the cases of a table: forgets the run and the stored account.
    void startOver()
    {
        TearDown();
        platform::Settings::shared().clear("audioBookAccount");
        SetUp();
    }

    // A signed-in start on the dashboard with the account stored.
    void launchSignedIn(bool inClass)
    {
        setLastVersion(kShellTestVersion);
        storeSignedInAccount(shellParentData(inClass));
        launch();
        ASSERT_NE(dashboard(), nullptr);
    }

    // Marks the version the welcome pages were last shown for.
    static void setLastVersion(const std::string& version)
    {
        platform::UserDefaults::standard().setString("lastVersion", version);
    }

    // Starts the application as the binary does and lets what it started
    // settle (without moving the clock).
    void launch(AppDelegate::LaunchOptions options = {})
    {
        platform::StoryboardRegistry::shared().reset();
        ScreenRegistry::shared().reset();
        composeApplication();
        delegate = std::make_shared<AppDelegate>();
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(options));
        settle();
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    void advance(std::chrono::milliseconds duration)
    {
        platform::RunLoop::main().runFor(duration);
        settle();
    }

    std::shared_ptr<platform::UIViewController> root() const
    {
        auto window = platform::UIApplication::sharedApplication().keyWindow();
        return window ? window->rootViewController() : nullptr;
    }

    std::string rootClass() const
    {
        auto controller = root();
        return controller ? controller->className() : "(none)";
    }

    std::shared_ptr<DashBoardViewController> dashboard() const
    {
        return std::dynamic_pointer_cast<DashBoardViewController>(root());
    }

    // The visible alert's title and message.
    static std::vector<std::string> visibleAlertTexts()
    {
        std::vector<std::string> texts;
        for (const auto& alert : platform::AlertCenter::shared().visibleAlerts())
            texts.push_back(alert->describe());
        return texts;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    FakeBackend backend;
    std::shared_ptr<AppDelegate> delegate;
};

}
