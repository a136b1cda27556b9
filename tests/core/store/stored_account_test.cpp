/*
 * Checks how a signed-in account survives being stored and loaded again. The fixture turns a
 * sign-in reply into an account, saves it and makes the store forget its prepared user file, so
 * the tests work from what was written. The login row holds the profile and children as JSON text,
 * while the current child's id is an item in the user's own file. Edits to children or profile
 * have to rewrite the one login row, and the account provider hook links the loaded account to the
 * static calls.
 */
#include "core/store/db_manager.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

using nlohmann::json;

// Keeps the order of the list, so the comparisons below check the order of the children as well as
// their ids.
std::vector<int64_t> childIds(const std::vector<std::shared_ptr<ClassChildModel>>& children)
{
    std::vector<int64_t> ids;
    for (const auto& child : children)
        ids.push_back(child->childId);
    return ids;
}

class StoredAccount : public ::testing::Test {
protected:
    // Signs in as user 42 from a reply with two children and two classes of
    // one school, and stores the account as sign-in does.
    void SetUp() override
    {
        // Child 5 is in class 10 of school 100, and child 6 has classId 0, which means no class.
        // Class 12 of school 200 has no child in it. schoolMaster and userType arrive as strings,
        // so the mapper has to convert them.
        json reply = json::parse(R"({
            "loginType": "USER_LOGIN",
            "invitedLoginResult": {"inviterId": 3, "inviteMessage": "hi"},
            "userLoginResult": {
                "account": "ann", "sessionKey": "sk", "updateTime": 55,
                "userProfile": {"id": 42, "displayName": "Ann's", "schoolMaster": "true", "userType": "1"},
                "children": [{"id": 5, "classId": 10, "displayName": "it's"}, {"id": 6, "classId": 0}],
                "classes": [{"classId": 10, "schoolId": 100}, {"classId": 11, "schoolId": 100}, {"classId": 12, "schoolId": 200}]
            }})");
        auto response = objectWithKeyValues<LoginResponse>(reply);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the account without checking it again.
        ASSERT_TRUE(response);
        account = AccountInfo::getAccountInfoWithLoginResponse(*response);
        ASSERT_TRUE(account->loginInfo);
        ASSERT_TRUE(account->inviteLoginResult);
        db.saveAccountInfo(*account);
        db.enterLogoffState();
    }

    DBManager& db = DBManager::sharedInstance();
    // The account as built from the reply; the tests load their own copy from the store to
    // compare.
    std::shared_ptr<AccountInfo> account;
};

// gtest does not allow TEST and TEST_F in one suite, so this case without the fixture needs a
// suite name of its own.
TEST(StoredAccountEmpty, NoRowGivesAnEmptyAccount)
{
    auto account = DBManager::sharedInstance().loadAccountInfo();
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->loginInfo);
    EXPECT_FALSE(account->userProfile);
    EXPECT_TRUE(account->children.empty());
    EXPECT_FALSE(account->childModel());
    EXPECT_FALSE(DBManager::sharedInstance().loadCurrentUserProfile());
    DBManager::sharedInstance().saveSyncDataLoginResultInfoWithUserLoginReslut(nullptr);
    EXPECT_FALSE(DBManager::sharedInstance().loadLoginInfo());
}

TEST_F(StoredAccount, RebuiltFromItsRow)
{
    auto row = db.loadLoginInfo();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userId, 42);
    EXPECT_EQ(row->isLogined, 1);
    EXPECT_EQ(row->sessionKey, "sk");
    // Each child is kept as its own JSON text, its id under "id".
    auto children = json::parse(row->childrenJson);
    ASSERT_TRUE(children.is_array());
    ASSERT_TRUE(children[0].is_string());
    EXPECT_EQ(json::parse(children[0].get<std::string>())["id"], 5);
    EXPECT_EQ(json::parse(row->userProfileJson)["id"], 42);

    auto loaded = db.loadAccountInfo();
    ASSERT_TRUE(loaded->userProfile);
    EXPECT_EQ(loaded->userProfile->userId, 42);
    EXPECT_EQ(loaded->userProfile->displayName, "Ann's");
    EXPECT_TRUE(loaded->userProfile->schoolMaster);
    EXPECT_EQ(childIds(loaded->children), (std::vector<int64_t> { 5, 6 }));
    EXPECT_EQ(loaded->children[0]->displayName, "it's");
    ASSERT_EQ(loaded->classes.size(), 3u);
    // The reply did carry an invitation, as SetUp asserts, but it is not part of what the row
    // brings back.
    EXPECT_FALSE(loaded->inviteLoginResult);
    ASSERT_TRUE(loaded->childModel());
    // No child has been picked yet, so the first of the list is the current one, both in the
    // account and in the store.
    EXPECT_EQ(loaded->childModel()->childId, 5);
    EXPECT_EQ(db.getCurrentChildId(), 5);

    auto result = UserLoginResult::getCurrentDBMUserLoinResult();
    EXPECT_EQ(result->sessionKey, "sk");
    EXPECT_EQ(result->account, "ann");
    EXPECT_EQ(childIds(result->children), (std::vector<int64_t> { 5, 6 }));
}

TEST_F(StoredAccount, CurrentChildFallsBackToTheFirstAndIsRewritten)
{
    db.changeCurrentChild(6);
    EXPECT_EQ(db.loadAccountInfo()->childModel()->childId, 6);
    // No child has the id 99. The account does not stay with 6 but falls back to the first child,
    // and the stored id becomes 5 so that the unknown one does not linger.
    db.changeCurrentChild(99);
    EXPECT_EQ(db.loadAccountInfo()->childModel()->childId, 5);
    EXPECT_EQ(db.getInformationItem(KEY_CURRENT_CHILD_ID), "5");
}

TEST_F(StoredAccount, ChildChangesRewriteTheOneRow)
{
    auto changed = std::make_shared<ClassChildModel>();
    changed->childId = 5;
    changed->displayName = "renamed";
    // Children are matched by childId: 5 is replaced at its place in the list, while the unknown 7
    // is added at the end.
    db.updateLoginResultInfoWithClassChildModel(changed);
    auto added = std::make_shared<ClassChildModel>();
    added->childId = 7;
    db.updateLoginResultInfoWithClassChildModel(added);

    auto loaded = db.loadAccountInfo();
    EXPECT_EQ(childIds(loaded->children), (std::vector<int64_t> { 5, 6, 7 }));
    EXPECT_EQ(loaded->children[0]->displayName, "renamed");
    EXPECT_EQ(db.getTableDataCount<LoginResultInfo>(), 1);

    // Removing an id that is not in the list changes nothing.
    db.deleteBabyUpdateLoginResultInfoWithChildId(99);
    EXPECT_EQ(childIds(db.loadAccountInfo()->children), (std::vector<int64_t> { 5, 6, 7 }));
    db.deleteBabyUpdateLoginResultInfoWithChildId(6);
    EXPECT_EQ(childIds(db.loadAccountInfo()->children), (std::vector<int64_t> { 5, 7 }));

    UserProfile profile;
    profile.userId = 42;
    profile.displayName = "new";
    // Only the profile part of the row is replaced; the session key checked below has to survive
    // the rewrite.
    db.updateLoginResultInfoWithUserProfile(profile);
    EXPECT_EQ(db.loadCurrentUserProfile()->displayName, "new");
    EXPECT_EQ(db.getTableDataCount<LoginResultInfo>(), 1);
    EXPECT_EQ(db.loadLoginInfo()->sessionKey, "sk");
}

TEST_F(StoredAccount, LookupsOverChildrenAndClasses)
{
    auto loaded = db.loadAccountInfo();
    // Child 5 leads through class 10 to school 100, and child 6 has no class to follow. School 200
    // is left out because no child is in class 12. The overload that takes a child id gives a
    // number instead, 0 when there is no such child.
    EXPECT_EQ(loaded->getChildSchoolId(), (std::vector<std::string> { "100" }));
    EXPECT_EQ(loaded->getChildSchoolId(5), 100);
    EXPECT_EQ(loaded->getChildSchoolId(99), 0);
    EXPECT_EQ(loaded->getCurrentChildSchoolId(), 100);
    EXPECT_TRUE(loaded->isInClass());
    EXPECT_TRUE(loaded->isInClass(5));
    EXPECT_FALSE(loaded->isInClass(6));
    EXPECT_FALSE(loaded->isInClass(99));
    EXPECT_TRUE(loaded->isMyChild(6));
    EXPECT_FALSE(loaded->isMyChild(99));
    // A teacher's sign-in lists the class's children: in class, none her own.
    ASSERT_TRUE(loaded->userProfile);
    // Changes the loaded copy only, not the stored row. From here on isMyChild says no even for a
    // child in the list, while isInClass() still says yes.
    loaded->userProfile->userType = 2;
    EXPECT_TRUE(loaded->isInClass());
    EXPECT_FALSE(loaded->isMyChild(5));
    EXPECT_EQ(childIds(loaded->getNotInClassChild()), (std::vector<int64_t> { 6 }));
    // Classes 10 and 11 belong to school 100.
    EXPECT_EQ(loaded->getSimpleClassModelWithSchoolId(100).size(), 2u);
    EXPECT_EQ(loaded->getSchoolIdWithClassId(12), 200);
    EXPECT_EQ(loaded->getSchoolIdWithClassId(13), 0);
}

TEST_F(StoredAccount, CurrentAccountHookServesTheUserIdAndTheFileDeletion)
{
    // The id comes from the provider, not from the object it is called on: this account is user
    // 42's, yet the answer is 0 until a provider is set. Without a current user there is also no
    // file to delete.
    EXPECT_EQ(account->getCurrentUserId(), 0);
    EXPECT_FALSE(db.deleteCurrentUserDB());

    auto current = db.loadAccountInfo();
    // The lambda holds its own shared pointer, so the static call below changes the same object
    // this test looks at.
    AccountInfo::setCurrentAccountProvider([current] { return current; });
    EXPECT_EQ(account->getCurrentUserId(), 42);

    // One call has to update both the account in memory and the id in the user's file.
    AccountInfo::changeCurrentChildWithChildId(6);
    EXPECT_EQ(current->childModel()->childId, 6);
    EXPECT_EQ(db.getCurrentChildId(), 6);

    auto file = DBManager::userDBPathFor(kUserDBName, 42);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(db.deleteCurrentUserDB());
    EXPECT_FALSE(std::filesystem::exists(file));
    // A log left behind would be replayed into the next file of that name.
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    // The next user-file operation prepares the file again.
    db.saveInformationItem("again", "1");
    EXPECT_TRUE(std::filesystem::exists(file));
    // The file is a new one: the current child 6 saved before the deletion is gone.
    EXPECT_FALSE(db.getInformationItem(KEY_CURRENT_CHILD_ID));
    // The provider is static and would outlast this test, while the first checks above need it
    // unset.
    AccountInfo::setCurrentAccountProvider(nullptr);
}

TEST_F(StoredAccount, SignOutKeepsTheRow)
{
    auto row = db.loadLoginInfo();
    // Signing out blanks the key and the flag in a loaded copy, then swaps it for the stored row.
    // The copy has to be read before the table is cleaned.
    row->sessionKey.clear();
    row->isLogined = 0;
    (void)db.cleanTableData<LoginResultInfo>();
    ASSERT_TRUE(db.saveData(*row));
    db.enterLogoffState();
    EXPECT_EQ(db.getTableDataCount<LoginResultInfo>(), 1);
    // Unlike with an empty table, loginInfo is present after signing out, and only its flag tells
    // that nobody is signed in.
    EXPECT_EQ(db.loadAccountInfo()->loginInfo->isLogined, 0);
}

}
}
