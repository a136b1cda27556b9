#pragma once

// What the show feed's screen tests share: the deterministic dispatch mode
// on a virtual clock against the fake back end, a key window, the area's
// scenes, accounts of each kind (guest, parent with or without a school,
// teacher), and readers of what a person sees and what went on the wire.

#include "app/features/show_feed/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kShowMe = 700;
inline constexpr int64_t kShowSchool = 90;
inline constexpr int64_t kShowClass = 9;

class ShowFeedTestDelegate : public AppDelegateBase { };

class ShowFeedScreenTest : public ::testing::Test {
protected:
    enum class Who { Guest, Parent, ParentInSchool, Teacher };

    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        AccountInfo::setCurrentAccountProvider([] { return CloudManager::sharedInstance().currentAccount(); });
        platform::ProgressHUD::clearShownHUDs();
        signInAs(Who::Guest);
        // The registries refuse a second registration: once per process.
        static const bool registered = (registerShowFeedScenes(), true);
        (void)registered;
        delegate = std::make_shared<ShowFeedTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
        // Every list answers empty unless a test says otherwise.
        for (const char* path : { "/api/rest/lumo/show/v40/recommend", "/api/rest/lumo/show/v40/rank", "/api/rest/lumo/show/v40/specialtopic" })
            m_replies.push_back({ "GET", path, { ScriptedReply::json(nlohmann::json::array()) } });
        m_replies.push_back({ "POST", "/api/rest/lumo/show/v40/viewShow", { ScriptedReply::json(nlohmann::json::array()) } });
        nlohmann::json index;
        index["childPictures"] = nlohmann::json::array();
        index["loopPictures"] = nlohmann::json::array();
        m_replies.push_back({ "GET", "/api/rest/lumo/show/v40/index", { ScriptedReply::json(index) } });
        rescript();
    }

    // Answers requests to the path with these replies in order (the last
    // one keeps answering), in place of what was scripted for it before.
    void answer(const std::string& method, const std::string& path, std::vector<ScriptedReply> replies)
    {
        std::erase_if(m_replies, [&](const auto& entry) { return entry.method == method && entry.path == path; });
        m_replies.push_back({ method, path, std::move(replies) });
        rescript();
    }

    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        manager.setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::UIScreen::mainScreen().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // Signs in an account of that kind (a guest: none), with children ids 71, 72, ...
    void signInAs(Who who, int children = 1)
    {
        if (who == Who::Guest) {
            // Signed out: an account whose sign-in flag is off (none at all
            // would bring back the one stored by an earlier test).
            auto guest = std::make_shared<AccountInfo>();
            guest->loginInfo = std::make_shared<LoginResultInfo>();
            manager.setCurrentAccount(guest);
            return;
        }
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "SHOW-SESSION";
        account->loginInfo->userId = kShowMe;
        account->loginInfo->isLogined = 1;
        account->userProfile = std::make_shared<UserProfile>();
        account->userProfile->userId = kShowMe;
        account->userProfile->userType = who == Who::Teacher ? 2 : 1;
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = kShowClass;
        cls->schoolId = who == Who::Parent ? 0 : kShowSchool;
        cls->className = "大一班";
        account->classes.push_back(cls);
        for (int i = 0; i < children && who != Who::Teacher; ++i) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = 71 + i;
            child->displayName = "宝宝" + std::to_string(71 + i);
            child->classId = kShowClass;
            account->children.push_back(child);
        }
        DBManager::sharedInstance().saveAccountInfo(*account);
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(kShowClass);
        DBManager::sharedInstance().saveInformationItem(KEY_CURRENT_CLASS_ID, std::to_string(kShowClass));
    }

    // Puts a screen at the root of a navigation stack in the window.
    std::shared_ptr<platform::UINavigationController> showInStack(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return navigation;
    }

    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            if (!hud->labelText().empty())
                texts.push_back(hud->labelText());
        return texts;
    }

    struct Scripted {
        std::string method;
        std::string path;
        std::vector<ScriptedReply> replies;
    };
    void rescript()
    {
        backend.clearScript();
        for (const auto& entry : m_replies)
            for (const auto& reply : entry.replies)
                backend.on(entry.method, entry.path, reply);
    }
    std::vector<Scripted> m_replies;

    CloudManager& manager = CloudManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<ShowFeedTestDelegate> delegate;
};

}
