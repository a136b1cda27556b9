#pragma once

// What the class chat screen tests share: a parent signed in with two
// classes of one school, the deterministic dispatch mode on a virtual clock
// against the fake back end, a key window, the area's scenes, and helpers
// to read what a person sees.

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_view_controller.h"
#include "app/features/class_chat/scenes.h"

#include "app/common/app_delegate_base.h"

#include "service/cloud_manager.h"
#include "support/failing_vfs.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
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
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kChatMe = 500;
inline constexpr int64_t kChatSchool = 900;
inline constexpr int64_t kChatClass = 5;
inline constexpr int64_t kChatOtherClass = 7;
inline constexpr int64_t kChatDbCreatedAt = 1'000'000;

class ClassChatTestDelegate : public AppDelegateBase { };

class ClassChatScreenTest : public ::testing::Test {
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
        account->loginInfo->sessionKey = "CHAT-SESSION";
        account->loginInfo->userId = kChatMe;
        account->loginInfo->isLogined = 1;
        UserProfile profile;
        profile.userId = kChatMe;
        profile.displayName = "我自己";
        account->loginInfo->userProfileJson = JSONString(profile);
        db.saveAccountInfo(*account);
        account->userProfile = std::make_shared<UserProfile>(profile);
        for (auto [classId, name] : { std::pair { kChatClass, "大一班" }, std::pair { kChatOtherClass, "小二班" } }) {
            auto cls = std::make_shared<SimpleClassModel>();
            cls->classId = classId;
            cls->schoolId = kChatSchool;
            cls->className = name;
            account->classes.push_back(cls);
        }
        manager.setCurrentAccount(account);
        manager.changeCurrentClass(kChatClass);
        db.saveInformationItem(KEY_DB_CREATE_TIMESTAMP, std::to_string(kChatDbCreatedAt));
        (void)db.cleanTableData<ClassGroupMenu>();
        (void)db.cleanTableData<VipPermission>();

        registerClassChatScenes();
        delegate = std::make_shared<ClassChatTestDelegate>();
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
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }

    // Gives the account children in these classes (ids 70, 71, ...).
    void setChildren(const std::vector<int64_t>& classIds)
    {
        auto account = manager.currentAccount();
        account->children.clear();
        int64_t id = 70;
        for (int64_t classId : classIds) {
            auto child = std::make_shared<ClassChildModel>();
            child->childId = id;
            child->displayName = "宝宝" + std::to_string(id);
            child->classId = classId;
            account->children.push_back(child);
            ++id;
        }
    }

    // Sets what a stored menu row shows.
    void setRow(int64_t menuId, int64_t classId, const std::string& content, int64_t time, int64_t count)
    {
        auto row = manager._loadClassGroupMenu(menuId, classId);
        row->content = content;
        row->time = time;
        row->notificationCount = count;
        EXPECT_TRUE(db.saveData(*row));
    }

    // Shows the storyboard's first scene in a navigation stack, as the tab does.
    std::shared_ptr<platform::UINavigationController> showMenu()
    {
        auto scene = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateInitialViewController();
        auto navigation = platform::UINavigationController::make(scene);
        window->setRootViewController(navigation);
        settle();
        return navigation;
    }

    // Opens the class group chat over the menu, as the menu's segue does.
    std::shared_ptr<ChatViewController> openChat()
    {
        manager.createClassGroupMenu(kChatClass);
        navigation = showMenu();
        auto chat = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
        chat->setValue("receiverType", "1");
        chat->setValue("receiverId", kChatClass);
        navigation->pushViewController(chat, false);
        settle();
        return std::dynamic_pointer_cast<ChatViewController>(chat);
    }

    // A stored teacher's card, so chat rows show the sender's name.
    void storeTeacher(int64_t userId, const std::string& name)
    {
        SimpleUserModel teacher;
        teacher.userId = userId;
        teacher.userName = name;
        teacher.userType = 2;
        EXPECT_TRUE(db.saveData(teacher));
    }

    // The chat's cell of that row while it is on screen; null otherwise.
    static std::shared_ptr<ChatMsgCell> visibleCell(const ChatViewController& chat, int64_t row)
    {
        return std::dynamic_pointer_cast<ChatMsgCell>(chat.tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
    }

    // The test disk that fails when told to, with the user file opened again
    // on it (a file already open keeps the disk it was opened on).
    sprout::testing::FailingVfs& failingDisk()
    {
        sprout::testing::FailingVfs& disk = sprout::testing::FailingVfs::install();
        db.enterLogoffState();
        return disk;
    }

    // The labels of the HUDs shown since the test cleared them.
    static std::vector<std::string> hudTexts()
    {
        std::vector<std::string> texts;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            texts.push_back(hud->labelText());
        return texts;
    }

    // How many requests went to the path (before "?") with the method.
    int requestsTo(const std::string& method, const std::string& path) const
    {
        int count = 0;
        for (const auto& request : backend.requests())
            count += request.method == method && request.path == path;
        return count;
    }

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    FakeBackend backend;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window = std::make_shared<platform::UIWindow>();
    std::shared_ptr<ClassChatTestDelegate> delegate;
};

}
