// The people picker opened by class name takes the caller's settings from
// the arguments, and leaves at their defaults the ones of the wrong type.
#include "app/common/contacts/phone_contacts_view_controller.h"

#include "core/helpers/screen_registry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace sprout;

// Takes the way of a screen opened by name: the class is registered, the registry builds it from a
// name and JSON arguments, and the cast shows that it is the right class. The fields are then
// compared case by case.
TEST(PhoneContactsScreen, ArgumentsByClassNameSetWhatACallerSets)
{
    PhoneContactsViewController::registerScreen();
    struct Case {
        const char* arguments;
        int64_t classId;
        bool isMaster;
        bool fromAddressBook;
        bool isInvitedParent;
        const char* title;
        // How many members must come through. The third case offers three entries and keeps 1: one
        // has no phone number and the last is the number 7 instead of an object.
        size_t members;
    };
    const Case cases[] = {
        { R"({"classId": 101, "fromAddressBook": false, "title": "添加老师"})", 101, false, false, false, "添加老师", 0 },
        { R"({"classId": 0, "isMaster": true})", 0, true, false, false, "", 0 },
        { R"({"classId": 102, "isInvitedParent": true, "fromAddressBook": true,
              "existArray": [{"userName": "刘芳", "userPhone": "13900000002"}, {"userName": "缺号码"}, 7]})",
          102, false, true, true, "", 1 },
        // Numbers as text and flags as numbers are not what a caller sets.
        { R"({"classId": "101", "isMaster": 1, "fromAddressBook": "true", "title": 5, "existArray": {}})", 0, false, false, false, "", 0 },
    };
    for (const auto& c : cases) {
        auto screen = std::dynamic_pointer_cast<PhoneContactsViewController>(
            ScreenRegistry::shared().instantiate("PhoneContactsViewController", nlohmann::json::parse(c.arguments)));
        ASSERT_TRUE(screen) << c.arguments;
        EXPECT_EQ(screen->classId, c.classId) << c.arguments;
        EXPECT_EQ(screen->isMaster, c.isMaster) << c.arguments;
        EXPECT_EQ(screen->fromAddressBook, c.fromAddressBook) << c.arguments;
        EXPECT_EQ(screen->isInvitedParent, c.isInvitedParent) << c.arguments;
        // An unset title and an empty one both compare as an empty string here.
        EXPECT_EQ(screen->title().value_or(""), c.title) << c.arguments;
        EXPECT_EQ(screen->existArray.size(), c.members) << c.arguments;
        EXPECT_FALSE(screen->finishSelectBlock) << "no outcome hook by name";
        EXPECT_FALSE(screen->sessionKey) << "the held session key";
    }
    // The registry is shared by the whole process, so the name is taken out again for the tests
    // that follow.
    ScreenRegistry::shared().unregisterScreen("PhoneContactsViewController");
}
