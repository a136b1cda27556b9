#pragma once

// What the class chat screen tests share: a parent signed in with two
// classes of one school on the screen-test base (fake back end, virtual
// clock, key window), the area's scenes, and helpers to read what a person
// sees.

#include "app/features/class_chat/cells/chat_msg_cell.h"
#include "app/features/class_chat/chat_view_controller.h"
#include "app/features/class_chat/scenes.h"

#include "app/support/screen_test.h"

#include "service/cloud_manager.h"
#include "support/failing_vfs.h"
#include "support/fake_backend.h"

#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/class_child_model.h"
#include "core/model/informations.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kChatMe = 500;
inline constexpr int64_t kChatSchool = 900;
inline constexpr int64_t kChatClass = 5;
inline constexpr int64_t kChatOtherClass = 7;
inline constexpr int64_t kChatDbCreatedAt = 1'000'000;

class ClassChatScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        backend.setRejectUnsigned(false);
        signInAs({ .userId = kChatMe, .userType = 0, .displayName = "我自己", .schoolId = kChatSchool,
            .classes = { { kChatClass, "大一班" }, { kChatOtherClass, "小二班" } }, .sessionKey = "CHAT-SESSION" });
        db.saveInformationItem(KEY_DB_CREATE_TIMESTAMP, std::to_string(kChatDbCreatedAt));
        (void)db.cleanTableData<ClassGroupMenu>();
        (void)db.cleanTableData<VipPermission>();

        registerClassChatScenes();
        settle();
    }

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
        return showInNavigation(platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateInitialViewController());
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

    CloudManager& manager = CloudManager::sharedInstance();
    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<platform::UINavigationController> navigation;
};

}
