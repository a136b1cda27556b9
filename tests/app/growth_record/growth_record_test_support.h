#pragma once

// What the growth-record screen tests share: a parent signed in with two
// children, the deterministic dispatch mode on a virtual clock against the
// fake back end, a key window with a navigation stack, the area's scenes,
// and helpers to script the show resource and read what a person sees.

#include "app/features/growth_record/scenes.h"

#include "app/common/app_delegate_base.h"
#include "app/common/records/child_record_opener.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kRecordMe = 700;
inline constexpr int64_t kRecordChild = 81;
inline constexpr int64_t kRecordOtherChild = 82;
inline constexpr int64_t kRecordStrangerChild = 99;
inline constexpr const char* kShowApi = "/api/rest/lumo/show/v40/";

class GrowthRecordTestDelegate : public AppDelegateBase { };

class GrowthRecordScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();

        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "RECORD-SESSION";
        account->loginInfo->userId = kRecordMe;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kRecordMe;
        profile.displayName = "张爸爸";
        profile.gender = 1;
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        for (auto [id, name] : { std::pair { kRecordChild, "小明" }, std::pair { kRecordOtherChild, "小红" } }) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = id;
            child->displayName = name;
            child->birthday = 1640995200000;
            account->children.push_back(child);
        }
        manager.setCurrentAccount(account);

        // Pictures and files come from the fake too, never from outside.
        platform::Settings::shared().set("imageHostBase", backend.baseUrl());
        platform::Settings::shared().set("fileHostBase", backend.baseUrl());
        registerGrowthRecordScenes();
        delegate = std::make_shared<GrowthRecordTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        navigation = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        platform::ProgressHUD::clearShownHUDs();
        settle();
    }

    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        manager.setCurrentAccount(nullptr);
        // Other areas' tests in this process open these names as placeholders.
        platform::StoryboardRegistry::shared().unregisterScene(kChildRecordStoryboard, kChildRecordScene);
        platform::StoryboardRegistry::shared().unregisterScene(kChildRecordStoryboard, "BabyShowParent");
        ScreenRegistry::shared().unregisterScreen(kRecordPublisherClassName);
        ScreenRegistry::shared().unregisterScreen(kImagePlayerClassName);
        platform::Settings::shared().clear("imageHostBase");
        platform::Settings::shared().clear("fileHostBase");
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // A server record of the child, `daysAgo` days before now, with pictures.
    static nlohmann::json record(int64_t id, int64_t childId, double daysAgo, const std::string& content, int pictures = 0)
    {
        auto list = nlohmann::json::array();
        for (int i = 0; i < pictures; ++i)
            list.push_back({ { "picture", "/p/" + std::to_string(id) + "-" + std::to_string(i) + ".png" } });
        const double now = DateHelper::now();
        return { { "id", id }, { "childId", childId }, { "content", content }, { "recorderType", 1 }, { "recorderId", kRecordMe },
            { "recordTime", static_cast<int64_t>(now - daysAgo * 86400000.0) }, { "purview", 0 }, { "flowers", 3 },
            { "childRecordPictures", list } };
    }

    void scriptHouse(int64_t childId, const std::string& name = "小明")
    {
        backend.on("GET", "/api/rest/lumo/show/v40/showHouse",
            ScriptedReply::json({ { "childProfile", { { "displayName", name }, { "picture", "/p/avatar.png" }, { "birthday", 1640995200000 },
                                                        { "recordCover", "" } } },
                { "visitorCount", 4 }, { "flowerCount", 9 }, { "replyCount", 2 } }));
        (void)childId;
    }

    void scriptPages(int64_t childId, std::vector<nlohmann::json> pages)
    {
        for (auto& page : pages)
            backend.on("GET", std::string(kShowApi) + "fetch/" + std::to_string(childId), ScriptedReply::json(page));
    }

    // How many requests went to the path (before "?") with the method.
    int requestsTo(const std::string& method, const std::string& path) const
    {
        int count = 0;
        for (const auto& request : backend.requests())
            count += request.method == method && request.path == path;
        return count;
    }

    std::vector<RecordedRequest> requestsOf(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }

    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }

    template<typename Screen>
    std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<GrowthRecordTestDelegate> delegate;
};

}
