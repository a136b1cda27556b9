#pragma once

// What the school set-up screen tests share: a parent (or a principal)
// signed in against the fake back end, the deterministic dispatch mode on a
// virtual clock, a key window with an application delegate, the area's
// screens registered once, and helpers to read what a person sees and what
// went on the wire.

#include "app/features/school_setup/scenes.h"

#include "app/support/screen_test.h"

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

class SchoolSetupScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/v1/relation/syncdata", ScriptedReply::json(nlohmann::json::object()));
        auto& defaults = platform::UserDefaults::standard();
        for (const char* key : { "kLocation_CityCode", "kLocation_Latitude", "kLocation_Longitude" })
            defaults.removeObjectForKey(key);
        platform::LocationServices::shared().reset();
        platform::LocationServices::shared().setAuthorizationStatus(platform::AuthorizationStatus::Authorized);
        static std::once_flag registered;
        std::call_once(registered, [] { registerSchoolSetupScenes(); });
        signInAs(kSetupMe, kSetupSession);
        settle();
    }

    // Stores a signed-in account with the session key and holds it: a
    // parent, or a principal (a teacher) when asked.
    void signInAs(int64_t userId, const std::string& sessionKey, bool principal = false)
    {
        ScreenTest::signInAs({ .userId = userId, .userType = principal ? 2 : 1, .displayName = "我", .classes = {}, .sessionKey = sessionKey });
    }

    // Moves the virtual clock on without settling afterwards.
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    // Puts the screen at the root of a navigation stack in the window.
    std::shared_ptr<platform::UINavigationController> showInStack(const std::shared_ptr<platform::UIViewController>& screen)
    {
        return showInNavigation(screen);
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
    // How many HUDs with the text were shown since the test began.
    static long hudShown(const std::string& text)
    {
        auto texts = hudTexts();
        return std::count(texts.begin(), texts.end(), text);
    }
};

}
