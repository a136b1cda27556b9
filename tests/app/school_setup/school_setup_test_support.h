#pragma once

// What the school set-up screen tests share: a parent (or a principal)
// signed in against the fake back end, the deterministic dispatch mode on a
// virtual clock, a key window with an application delegate, the area's
// screens registered once, and helpers to read what a person sees and what
// went on the wire.

#include "app/features/school_setup/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kSetupMe = 600;
inline constexpr const char* kSetupSession = "SETUP-SESSION";

class SchoolSetupTestDelegate : public AppDelegateBase { };

class SchoolSetupScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/v1/relation/syncdata", ScriptedReply::json(nlohmann::json::object()));
        auto& defaults = platform::UserDefaults::standard();
        for (const char* key : { "kLocation_CityCode", "kLocation_Latitude", "kLocation_Longitude" })
            defaults.removeObjectForKey(key);
        platform::LocationServices::shared().reset();
        platform::LocationServices::shared().setAuthorizationStatus(platform::AuthorizationStatus::Authorized);
        platform::AlertCenter::shared().clearHistory();
        platform::ProgressHUD::clearShownHUDs();
        static std::once_flag registered;
        std::call_once(registered, [] { registerSchoolSetupScenes(); });
        signInAs(kSetupMe, kSetupSession);
        delegate = std::make_shared<SchoolSetupTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        settle();
        while (platform::AlertCenter::shared().topAlert())
            platform::AlertCenter::shared().answer(0);
        window->setRootViewController(nullptr);
        settle();
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Stores a signed-in account with the session key and holds it.
    void signInAs(int64_t userId, const std::string& sessionKey, bool principal = false)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = sessionKey;
        account->loginInfo->userId = userId;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = userId;
        profile.displayName = "我";
        profile.userType = principal ? 2 : 1;
        account->loginInfo->userProfileJson = JSONString(profile);
        DBManager::sharedInstance().saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        CloudManager::sharedInstance().setCurrentAccount(account);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    // Puts the screen at the root of a navigation stack in the window.
    std::shared_ptr<platform::UINavigationController> showInStack(const std::shared_ptr<platform::UIViewController>& screen)
    {
        auto navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return navigation;
    }

    // Every alert shown since the test began, as "title|message".
    static std::vector<std::string> alertsShown()
    {
        std::vector<std::string> shown;
        for (const auto& alert : platform::AlertCenter::shared().history()) {
            std::string message;
            if (auto view = std::dynamic_pointer_cast<platform::UIAlertView>(alert))
                message = view->message().value_or("");
            else if (auto custom = std::dynamic_pointer_cast<platform::CustomAlertView>(alert))
                message = custom->message().value_or("");
            shown.push_back(alert->title().value_or("") + "|" + message);
        }
        return shown;
    }
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }
    // How many HUDs with the text were shown since the test began.
    static long hudShown(const std::string& text)
    {
        auto texts = hudTexts();
        return std::count(texts.begin(), texts.end(), text);
    }
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    FakeBackend backend;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<SchoolSetupTestDelegate> delegate;
};

}
