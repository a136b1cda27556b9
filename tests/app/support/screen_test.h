#pragma once

// What every screen test shares: the fake back end as the API host, the
// deterministic dispatch mode on a virtual clock, a key window under an
// application delegate, a stored signed-in account when a test asks for one,
// and helpers to pump the main loop and read what a person saw. An area's
// fixture derives from ScreenTest and registers its own scenes.

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout {

// Who a test signs in as: a parent (userType 1) or a teacher (2), with the
// classes (id, name) of one school and, for a parent, children in them.
struct TestAccount {
    int64_t userId { 500 };
    int64_t userType { 1 };
    std::string displayName { "我自己" };
    int64_t schoolId { 900 };
    std::vector<std::pair<int64_t, std::string>> classes { { 5, "大一班" } };
    // One child per entry, in the class of that id (ids 70, 71, ...).
    std::vector<int64_t> childClasses {};
    std::string sessionKey { "SCREEN-SESSION" };
    // The profile's gender as the server sends it (0: not given).
    int64_t gender { 0 };
    // Children named and born as given, after those of childClasses.
    struct Child {
        int64_t childId { 0 };
        std::string name;
        int64_t birthday { 0 };
        int64_t classId { 0 };
    };
    std::vector<Child> children {};
};

class ScreenTestDelegate : public AppDelegateBase { };

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::AlertCenter::shared().clearHistory();
        platform::ProgressHUD::clearShownHUDs();
        delegate = std::make_shared<ScreenTestDelegate>();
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
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Lets every request and every event posted to the main queue run.
    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    // Moves the virtual clock on, running what falls due, then settles.
    void advance(double seconds)
    {
        clock->advance(platform::secondsToDuration(seconds));
        settle();
    }

    // Stores the account as signed in, holds it as the current one and makes
    // its first class the current class.
    std::shared_ptr<AccountInfo> signInAs(const TestAccount& who = {})
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = who.sessionKey;
        account->loginInfo->userId = who.userId;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = who.userId;
        profile.userType = who.userType;
        profile.displayName = who.displayName;
        profile.gender = who.gender;
        account->loginInfo->userProfileJson = JSONString(profile);
        (void)DBManager::sharedInstance().saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        for (const auto& [classId, name] : who.classes) {
            auto cls = std::make_shared<SimpleClassModel>();
            cls->classId = classId;
            cls->schoolId = who.schoolId;
            cls->className = name;
            account->classes.push_back(cls);
        }
        int64_t childId = 70;
        for (int64_t classId : who.childClasses) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = childId;
            child->displayName = "宝宝" + std::to_string(childId);
            child->classId = classId;
            account->children.push_back(child);
            ++childId;
        }
        for (const auto& named : who.children) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = named.childId;
            child->displayName = named.name;
            child->birthday = named.birthday;
            child->classId = named.classId;
            account->children.push_back(child);
        }
        auto& manager = CloudManager::sharedInstance();
        manager.setCurrentAccount(account);
        if (!who.classes.empty())
            manager.changeCurrentClass(who.classes.front().first);
        return account;
    }

    // Shows the screen in a navigation stack as the window's root.
    std::shared_ptr<platform::UINavigationController> showInNavigation(const std::shared_ptr<platform::UIViewController>& screen)
    {
        auto navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return navigation;
    }
    // A storyboard scene, shown in a navigation stack.
    std::shared_ptr<platform::UIViewController> showScene(const std::string& storyboard, const std::string& identifier)
    {
        auto scene = platform::UIStoryboard::storyboardWithName(storyboard).instantiateViewControllerWithIdentifier(identifier);
        showInNavigation(scene);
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
    // The requests that reached the path (before "?") with the method.
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }
    // The content of a multipart request's part of that name, if it has one.
    static std::optional<std::string> partNamed(const RecordedRequest& request, std::string_view name)
    {
        for (const auto& part : request.parts)
            if (part.name == name)
                return part.content;
        return std::nullopt;
    }

    FakeBackend backend;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<ScreenTestDelegate> delegate;
};

}
