#pragma once

// What the Me tab's screen tests share: a signed-in account (teacher or
// parent, with children as a test asks), the fake back end the settings
// point at, the deterministic dispatch mode on a virtual clock, a key
// window, the area's scenes, and helpers to read what a person sees.

#include "app/features/me_settings/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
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

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kMeUser = 4200;
inline constexpr int64_t kMeSchool = 13900;
inline constexpr int64_t kMeClass = 13901;
inline constexpr const char* kMeConfigPath = "/api/rest/v4/app/config";

class MeSettingsTestDelegate : public AppDelegateBase { };

class MeSettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        backend.on("GET", kMeConfigPath, ScriptedReply::json(nlohmann::json::object()));
        platform::AlertCenter::shared().clearHistory();
        platform::ProgressHUD::clearShownHUDs();
        db.cleanTableData<UserDataSum>();
        db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
        platform::UserDefaults::standard().removeObjectForKey("USERECOMMENDSCHOOL");
        signIn(2);
        registerMeSettingsScenes();
        delegate = std::make_shared<MeSettingsTestDelegate>();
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
        manager.setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // A signed-in account of the user type, in one class of one school.
    void signIn(int64_t userType)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "ME-SESSION";
        account->loginInfo->userId = kMeUser;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kMeUser;
        profile.userType = userType;
        profile.account = "13812345678";
        profile.cellphone = "13812345678";
        profile.displayName = "王老师";
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = kMeClass;
        cls->schoolId = kMeSchool;
        cls->className = "大一班";
        account->classes.push_back(cls);
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(kMeClass);
    }

    // Gives the account children in these classes (0: in no class), ids 80, 81, ...
    void setChildren(const std::vector<int64_t>& classIds)
    {
        auto account = manager.currentAccount();
        account->children.clear();
        int64_t id = 80;
        for (int64_t classId : classIds) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = id;
            child->displayName = "宝宝" + std::to_string(id);
            child->classId = classId;
            account->children.push_back(child);
            ++id;
        }
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    // The scene in a navigation stack as the window's root.
    std::shared_ptr<platform::UIViewController> showScene(const std::string& identifier)
    {
        auto scene = platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier(identifier);
        navigation = platform::UINavigationController::make(scene);
        window->setRootViewController(navigation);
        settle();
        return scene;
    }
    std::shared_ptr<platform::UIViewController> topScreen() const
    {
        return navigation ? navigation->topViewController() : nullptr;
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
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<MeSettingsTestDelegate> delegate;
};

}
