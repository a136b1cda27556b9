#pragma once

// What the class members, contact book, attendance and recipe tests share:
// a signed-in account with classes and children, the deterministic dispatch
// mode on a virtual clock against the fake back end, a key window with a
// navigation stack, the area's scenes, a pinned date, and readers of what a
// person sees and what went on the wire.

#include "app/features/members_attendance/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/fake_backend.h"

#include "core/helpers/date_helper.h"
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
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kMembersMe = 600;
inline constexpr int64_t kMembersSchool = 12;
inline constexpr int64_t kMembersClass = 101;
inline constexpr int64_t kMembersOtherClass = 102;

class MembersTestDelegate : public AppDelegateBase { };

// A local date and time (the tests run in Asia/Shanghai).
inline Date membersLocalDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    std::tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

inline int64_t membersMs(Date date)
{
    return static_cast<int64_t>(DateHelper::changeTime(date));
}

class MembersScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(backend.port(), 0) << "the fake back end could not listen";
        backend.useAsApiHost();
        backend.setRejectUnsigned(false);
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        // Tuesday 15 December 2026, noon.
        setToday(membersLocalDate(2026, 12, 15));
        signInAs(1);
        registerMembersAttendanceScenes();
        delegate = std::make_shared<MembersTestDelegate>();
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
        DateHelper::setNowFunction({});
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    static void setToday(Date today)
    {
        DateHelper::setNowFunction([today] { return today; });
    }

    // userType 1 parent, 2 teacher; children 301 and 302 in the class.
    void signInAs(int64_t userType, int childCount = 2)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "MEMBERS-SESSION";
        account->loginInfo->userId = kMembersMe;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kMembersMe;
        profile.userType = userType;
        profile.displayName = userType == 2 ? "王老师" : "张爸爸";
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        for (auto [classId, name] : { std::pair { kMembersClass, "小一班" }, std::pair { kMembersOtherClass, "中二班" } }) {
            auto cls = std::make_shared<SimpleClassModel>();
            cls->classId = classId;
            cls->schoolId = kMembersSchool;
            cls->className = name;
            account->classes.push_back(cls);
        }
        const char* names[] = { "张小明", "张小红", "张小刚", "张小丽", "张小东", "张小西" };
        for (int i = 0; i < childCount; ++i) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = 301 + i;
            child->displayName = names[i % 6];
            child->classId = kMembersClass;
            account->children.push_back(child);
        }
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(kMembersClass);
    }

    // Puts the screen in a navigation stack as the window's root, over a
    // plain first screen, so it can go back.
    template<typename Screen = platform::UIViewController>
    std::shared_ptr<Screen> push(const std::shared_ptr<platform::UIViewController>& screen)
    {
        navigation = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
        window->setRootViewController(navigation);
        settle();
        navigation->pushViewController(screen, false);
        settle();
        return std::dynamic_pointer_cast<Screen>(screen);
    }

    std::shared_ptr<platform::UIViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }

    // Requests to the path (before "?") with the method.
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    // The texts of every HUD on screen now.
    std::vector<std::string> hudTexts() const
    {
        std::vector<std::string> texts;
        std::function<void(const std::shared_ptr<platform::UIView>&)> walk = [&](const std::shared_ptr<platform::UIView>& view) {
            if (!view)
                return;
            if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view); hud && !hud->labelText().empty())
                texts.push_back(hud->labelText());
            for (const auto& child : view->subviews())
                walk(child);
        };
        walk(window);
        return texts;
    }

    static std::shared_ptr<platform::AlertBase> topAlert() { return platform::AlertCenter::shared().topAlert(); }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<MembersTestDelegate> delegate;
};

}
