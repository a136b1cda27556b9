#pragma once

// What the inbox half's screen tests share beyond ScreenTest: a signed-in
// teacher, an empty message table with zeroed counters, the half's screens
// registered once, and helpers that store messages and open a screen by the
// class name its openers use.

#include "app/features/profiles_inbox/scenes.h"

#include "app/support/screen_test.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"
#include "core/model/informations.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

#include "platform/ui/navigation_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sprout {

inline constexpr int64_t kInboxUser = 500;

class InboxScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        TestAccount who;
        who.userId = kInboxUser;
        who.userType = 2;
        account = signInAs(who);
        (void)db.cleanTableData<UserMessage>();
        db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
        db.saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "0");
        static const bool registered = [] {
            registerInboxScenes();
            return true;
        }();
        (void)registered;
    }

    // A stored message of the category; ids give the order.
    std::shared_ptr<UserMessage> storeMessage(int64_t id, bool unread, const std::string& category = kUserMessageCategory,
                                              const std::string& type = "LIKE_TOPIC_POST")
    {
        auto message = std::make_shared<UserMessage>();
        message->userMessageId = id;
        message->type = type;
        message->category = category;
        message->unread = unread;
        message->content = "消息" + std::to_string(id);
        message->createTime = 1700000000000 + id;
        EXPECT_TRUE(db.saveData(*message));
        return message;
    }

    // Opens the screen made by class name as the root of a navigation stack.
    template <typename Screen>
    std::shared_ptr<Screen> open(const std::string& className, const nlohmann::json& arguments = nlohmann::json::object())
    {
        auto screen = ScreenRegistry::shared().instantiate(className, arguments);
        navigation = platform::UINavigationController::make(screen);
        window->setRootViewController(navigation);
        settle();
        return std::dynamic_pointer_cast<Screen>(screen);
    }

    // The screen on top of the stack: what a tap opened.
    std::shared_ptr<platform::UIViewController> top() const { return navigation ? navigation->topViewController() : nullptr; }

    DBManager& db = DBManager::sharedInstance();
    std::shared_ptr<AccountInfo> account;
    std::shared_ptr<platform::UINavigationController> navigation;
};

}
