#pragma once

// What the Me tab's screen tests share beyond ScreenTest: a signed-in
// account whose profile has an account and a phone number (teacher or
// parent, with children as a test asks), an empty user-data store, the
// area's scenes, and alerts read with the custom alert view's message too.

#include "app/features/me_settings/scenes.h"

#include "app/support/screen_test.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kMeUser = 4200;
inline constexpr int64_t kMeSchool = 13900;
inline constexpr int64_t kMeClass = 13901;
inline constexpr const char* kMeConfigPath = "/api/rest/v4/app/config";

class MeSettingsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.setRejectUnsigned(false);
        backend.on("GET", kMeConfigPath, ScriptedReply::json(nlohmann::json::object()));
        (void)db.cleanTableData<UserDataSum>();
        db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
        platform::UserDefaults::standard().removeObjectForKey("USERECOMMENDSCHOOL");
        signIn(2);
        // Registries refuse a second registration: once per test process.
        static const bool registered = [] {
            registerMeSettingsScenes();
            return true;
        }();
        (void)registered;
        settle();
    }

    // A signed-in account of the user type, in one class of one school.
    void signIn(int64_t userType)
    {
        TestAccount who;
        who.userId = kMeUser;
        who.userType = userType;
        who.displayName = "王老师";
        who.schoolId = kMeSchool;
        who.classes = { { kMeClass, "大一班" } };
        who.sessionKey = "ME-SESSION";
        auto account = signInAs(who);
        account->userProfile->account = "13812345678";
        account->userProfile->cellphone = "13812345678";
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

    // The scene of "Setting" in a navigation stack as the window's root.
    std::shared_ptr<platform::UIViewController> showScene(const std::string& identifier)
    {
        auto scene = platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier(identifier);
        navigation = showInNavigation(scene);
        return scene;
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

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<platform::UINavigationController> navigation;
};

}
