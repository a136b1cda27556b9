#pragma once

// What the sign-in screen tests share: the fake back end the settings point
// at, the deterministic dispatch mode on a virtual clock, an application
// delegate with a key window, the area's scenes, and helpers to pump the
// main loop and read what a person sees.

#include "app/features/signin/scenes.h"

#include "app/common/app_delegate_base.h"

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

class SigninTestDelegate : public AppDelegateBase { };

class SigninScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        // The online routine every sign-in starts finds nothing new.
        backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(nlohmann::json::object()));
        backend.on("GET", "/api/rest/version", ScriptedReply::json({ { "version", "1.0" } }));
        auto& defaults = platform::UserDefaults::standard();
        for (const char* key : { "INVITEDPARENT", "INVITEDPARENTACCOUNT", "ISFROMLOGIN", "LATESTUSERIDENTIFIER" })
            defaults.removeObjectForKey(key);
        platform::AlertCenter::shared().clearHistory();
        platform::ProgressHUD::clearShownHUDs();
        registerSigninScenes();
        delegate = std::make_shared<SigninTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        settle();
        while (platform::AlertCenter::shared().topAlert())
            platform::AlertCenter::shared().answer(0);
        window->setRootViewController(nullptr);
        settle();
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Lets every request and every event posted to the main queue run.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    // Shows a scene of "Login" as the window's root.
    std::shared_ptr<platform::UIViewController> showScene(const std::string& identifier)
    {
        auto scene = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier(identifier);
        window->setRootViewController(scene);
        settle();
        return scene;
    }

    // Every alert shown since the test began, as "title|message".
    static std::vector<std::string> alertsShown()
    {
        std::vector<std::string> shown;
        for (const auto& alert : platform::AlertCenter::shared().history()) {
            auto view = std::dynamic_pointer_cast<platform::UIAlertView>(alert);
            shown.push_back(alert->title().value_or("") + "|" + (view ? view->message().value_or("") : ""));
        }
        return shown;
    }
    // The labels of every HUD shown since the test began.
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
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
    std::shared_ptr<SigninTestDelegate> delegate;
};

}
