// The shared screen fixture signs in the account a test describes: stored,
// held as current, its first class current, its children in their classes.
#include "app/support/screen_test.h"

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ScreenFixtureTest : public ScreenTest { };

TEST_F(ScreenFixtureTest, SignsInTheDescribedAccount)
{
    // The child is placed in the second class, 8, while the current class must be the first, 7, so
    // the two cannot be confused.
    auto account = signInAs({ .userId = 42, .userType = 2, .classes = { { 7, "小二班" }, { 8, "大三班" } }, .childClasses = { 8 } });
    auto& manager = CloudManager::sharedInstance();
    ASSERT_EQ(manager.currentAccount(), account);
    EXPECT_EQ(account->userProfile->userType, 2);
    EXPECT_EQ(manager.getCurrentClassId(), 7);
    ASSERT_EQ(account->children.size(), 1u);
    EXPECT_EQ(account->children[0]->classId, 8);
    // Read back from the store, because the current account alone would not show that it was
    // saved.
    auto stored = DBManager::sharedInstance().loadAccountInfo();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->loginInfo->userId, 42);
}

TEST_F(ScreenFixtureTest, NamedChildrenFollowThoseOfTheClassesAndTheProfileKeepsItsGender)
{
    // No classes are listed, yet a child is placed in class 5: it comes first, with id 70, and the
    // named children 81 and 82 follow.
    auto account = signInAs({ .classes = {}, .childClasses = { 5 }, .gender = 1,
        .children = { { 81, "小明", 1640995200000 }, { 82, "小红", 0, 5 } } });
    ASSERT_EQ(account->children.size(), 3u);
    EXPECT_EQ(account->children[0]->childId, 70);
    EXPECT_EQ(account->children[1]->childId, 81);
    EXPECT_EQ(account->children[1]->displayName, "小明");
    EXPECT_EQ(account->children[1]->birthday, 1640995200000);
    EXPECT_EQ(account->children[2]->classId, 5);
    EXPECT_EQ(account->userProfile->gender, 1);
    auto stored = DBManager::sharedInstance().loadAccountInfo();
    ASSERT_NE(stored, nullptr);
    // value() falls back to 0 when the key is missing, so a lost gender fails against the expected
    // 1.
    EXPECT_EQ(nlohmann::json::parse(stored->loginInfo->userProfileJson).value("gender", 0), 1) << stored->loginInfo->userProfileJson;
}

}
}
