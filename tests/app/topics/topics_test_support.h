#pragma once

// What the topic-circle screen tests share: a parent signed in, the
// deterministic dispatch mode on a virtual clock against the fake back end,
// a key window, the area's scenes, pictures that never load, and helpers to
// script the circle requests.

#include "app/features/topics/scenes.h"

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
#include "platform/foundation/run_loop.h"
#include "platform/media/image_loader.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kTopicsMe = 2001;
inline constexpr const char* kTopicsBase = "/api/rest/topic/v40";

class TopicsTestDelegate : public AppDelegateBase { };

class TopicsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::ImageLoader::shared().clearMemory();
        platform::ImageLoader::shared().setFetch([](const std::string&) -> std::optional<platform::ImageBytes> { return std::nullopt; });
        platform::ProgressHUD::clearShownHUDs();
        platform::AlertCenter::shared().clearHistory();
        signIn();
        static bool registered = false;
        if (!registered) {
            registerTopicsScenes();
            registered = true;
        }
        delegate = std::make_shared<TopicsTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        settle();
        while (auto alert = platform::AlertCenter::shared().topAlert())
            if (!platform::AlertCenter::shared().answer(0))
                break;
        window->setRootViewController(nullptr);
        settle();
        manager.setCurrentAccount(nullptr);
        platform::UIApplication::sharedApplication().reset();
        platform::ImageLoader::shared().setFetch(platform::ImageLoader::fetchWithCurl);
        platform::ImageLoader::shared().clearMemory();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    void signIn()
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "TOPICS-SESSION";
        account->loginInfo->userId = kTopicsMe;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kTopicsMe;
        profile.userType = 1;
        profile.displayName = "张伟";
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        manager.setCurrentAccount(account);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // Shows the screen at the root of a navigation stack, as a tab does.
    std::shared_ptr<platform::UINavigationController> show(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return navigation;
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

    // The texts of every HUD shown since the test began, oldest first.
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }

    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static nlohmann::json circle(int64_t id, const std::string& name, bool joined, int showType = 0, bool editable = true)
    {
        return { { "id", id }, { "name", name }, { "joined", joined }, { "showType", showType }, { "editable", editable },
            { "editeable", editable }, { "website", showType == 3 ? "http://127.0.0.1:9/page" : "" } };
    }

    static nlohmann::json post(int64_t id, const std::string& title, int pictures = 0, int64_t menuId = 11, bool liked = false)
    {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < pictures; ++i)
            list.push_back("/p/" + std::to_string(id) + "_" + std::to_string(i) + ".png");
        return { { "id", id }, { "title", title }, { "content", "内容" }, { "senderId", 1001 }, { "senderName", "王丽" },
            { "menuId", menuId }, { "menuName", "育儿交流" }, { "liked", liked }, { "likeCount", 3 }, { "commentCount", 1 },
            { "pictureList", list } };
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<TopicsTestDelegate> delegate;
};

}
