#pragma once

// What the notices screen tests share: a signed-in account in one class of
// a school, the deterministic dispatch mode on a virtual clock against the
// fake back end, a key window in a navigation stack, pictures made up by
// address (no network), and readers of what a person sees.

#include "app/features/notices_albums/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"
#include "core/model/simple_class_model.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kNoticesMe = 600;
inline constexpr int64_t kNoticesSchool = 900;
inline constexpr int64_t kNoticesClass = 5;

class NoticesTestDelegate : public AppDelegateBase { };

// A notice as the server lists it.
inline nlohmann::json noticeJson(int64_t id, int64_t updateTime, const std::string& title, const std::string& content = "",
    const std::string& cover = "", int64_t classId = kNoticesClass)
{
    return { { "id", id }, { "classId", classId }, { "title", title }, { "content", content }, { "cover", cover },
        { "updateTime", updateTime }, { "replyCount", 2 }, { "senderId", 700 }, { "senderName", "王老师" } };
}

inline nlohmann::json replyJson(int64_t id, int64_t senderId, const std::string& senderName, const std::string& content,
    int64_t replyId = 0, const std::string& replyName = "")
{
    return { { "id", id }, { "senderId", senderId }, { "senderName", senderName }, { "content", content }, { "type", 2 },
        { "replyId", replyId }, { "replyName", replyName }, { "userType", senderId == 700 ? 2 : 1 }, { "updateTime", 1'000 } };
}

class NoticesScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::UIScreen::mainScreen().reset();
        platform::ImageLoader::shared().clearMemory();
        // "http://pictures.test/WxH/..." is a W x H picture; anything else
        // cannot be fetched.
        platform::ImageLoader::shared().setFetch([](const std::string& url) -> std::optional<platform::ImageBytes> {
            int width = 0;
            int height = 0;
            if (std::sscanf(url.c_str(), "http://pictures.test/%dx%d/", &width, &height) != 2)
                return std::nullopt;
            auto bytes = platform::encodePng(platform::Image::filled(width, height, platform::PixelFormat::Rgb8,
                platform::PixelColor::fromComponents(0.5, 0.5, 0.5)));
            if (!bytes)
                return std::nullopt;
            return std::move(bytes).value();
        });
        signInAs(1);
        registerNoticesAlbumsScenes();
        delegate = std::make_shared<NoticesTestDelegate>();
        delegate->setWindow(window);
        platform::UIApplication::sharedApplication().setDelegate(delegate);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        manager.setCurrentAccount(nullptr);
        platform::ImageLoader::shared().setFetch(platform::ImageLoader::fetchWithCurl);
        platform::ImageLoader::shared().clearMemory();
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    // Signs in as a parent (1), a teacher (2) or the principal (2, master).
    void signInAs(int64_t userType, bool schoolMaster = false)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "NOTICE-SESSION";
        account->loginInfo->userId = kNoticesMe;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kNoticesMe;
        profile.userType = userType;
        profile.schoolMaster = schoolMaster;
        profile.schoolId = kNoticesSchool;
        profile.displayName = "我自己";
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        auto cls = std::make_shared<SimpleClassModel>();
        cls->classId = kNoticesClass;
        cls->schoolId = kNoticesSchool;
        cls->className = "大一班";
        account->classes.push_back(cls);
        auto child = std::make_shared<ClassChildModel>();
        child->childId = 70;
        child->displayName = "宝宝";
        child->classId = kNoticesClass;
        account->children.push_back(child);
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(kNoticesClass);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    // Shows the screen at the bottom of a navigation stack.
    std::shared_ptr<platform::UINavigationController> showInStack(const platform::UIViewControllerPtr& screen)
    {
        navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return navigation;
    }

    // Requests with the method to the path (before "?").
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    // The texts of the one-second notes shown so far.
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }

    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<NoticesTestDelegate> delegate;
};

}
