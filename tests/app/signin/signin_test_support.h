#pragma once

// What the sign-in screen tests share: the fake back end the settings point
// at, the deterministic dispatch mode on a virtual clock, an application
// delegate with a key window, the area's scenes, and helpers to pump the
// main loop and read what a person sees.

#include "app/features/signin/scenes.h"

#include "app/support/screen_test.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

inline constexpr const char* kLoginPath = "/api/rest/v4/login";
inline constexpr const char* kRelationPath = "/api/rest/v1/relation/syncdata";

// The user part of a sign-in reply for the account, with that many children
// (each in no class).
inline nlohmann::json userLoginResult(const std::string& account, const std::string& sessionKey, int children)
{
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < children; ++i)
        list.push_back({ { "id", 70 + i }, { "displayName", "宝宝" + std::to_string(i + 1) } });
    return { { "account", account }, { "sessionKey", sessionKey }, { "updateTime", 5 },
        { "userProfile", { { "id", 42 }, { "userType", 1 }, { "account", account }, { "cellphone", account } } },
        { "children", list }, { "classes", nlohmann::json::array() } };
}

class SigninScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The online routine every sign-in starts finds nothing new.
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/version", ScriptedReply::json({ { "version", "1.0" } }));
        auto& defaults = platform::UserDefaults::standard();
        for (const char* key : { "INVITEDPARENT", "INVITEDPARENTACCOUNT", "ISFROMLOGIN", "LATESTUSERIDENTIFIER" })
            defaults.removeObjectForKey(key);
        registerSigninScenes();
    }

    // Shows a scene of "Login" as the window's root.
    std::shared_ptr<platform::UIViewController> showScene(const std::string& identifier)
    {
        auto scene = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier(identifier);
        window->setRootViewController(scene);
        settle();
        return scene;
    }

    // The reply of a password sign-in; the synchronisation after it finds
    // nothing new.
    void scriptSignIn(ScriptedReply reply)
    {
        backend.on("PUT", kLoginPath, std::move(reply));
        backend.on("GET", kRelationPath, ScriptedReply::json(nlohmann::json::object()));
    }
    // The reply of a sign-in by session key (the relation data), then an
    // empty synchronisation.
    void scriptSessionKeySignIn(const nlohmann::json& relation)
    {
        backend.on("GET", kRelationPath, ScriptedReply::json(relation));
        backend.on("GET", kRelationPath, ScriptedReply::json(nlohmann::json::object()));
    }
};

}
