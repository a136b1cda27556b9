// The class-side lookups of the domain records against a store holding a
// signed-in account.
#include "core/model/account_info.h"
#include "core/model/chat_records.h"
#include "core/model/discover_records.h"
#include "core/model/informations.h"
#include "core/model/member_records.h"
#include "core/model/sync_records.h"
#include "core/store/db_manager.h"

#include "../store/store_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sprout {
namespace {

constexpr int64_t kLookupUserId = 42;

// A schoolId of 0 stands for a class without a school, which the school lookups below depend on.
std::shared_ptr<SimpleClassModel> simpleClass(int64_t classId, int64_t schoolId)
{
    auto model = std::make_shared<SimpleClassModel>();
    model->classId = classId;
    model->schoolId = schoolId;
    model->className = "class " + std::to_string(classId);
    return model;
}

std::shared_ptr<ClassChildModel> child(int64_t childId, int64_t classId)
{
    auto model = std::make_shared<ClassChildModel>();
    model->childId = childId;
    model->classId = classId;
    return model;
}

// Signs in a user and installs an account with three classes, two of them in schools, and three
// children, two of them in class 20. The lookups read classes, children and the own profile from
// this account, and menus, other users' cards, activities and messages from the store. Several
// tests count rows, so they need signIn to leave the tables empty.
class SignedIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::signIn(kLookupUserId);
        m_account = std::make_shared<AccountInfo>();
        m_account->userProfile = std::make_shared<UserProfile>();
        m_account->userProfile->userId = kLookupUserId;
        m_account->userProfile->displayName = "我";
        m_account->userProfile->picture = "me.jpg";
        m_account->userProfile->cellphone = "13800000000";
        m_account->userProfile->userType = 2;
        m_account->userProfile->gender = 1;
        m_account->userProfile->updateTime = 77;
        m_account->classes = { simpleClass(10, 0), simpleClass(20, 200), simpleClass(30, 300) };
        m_account->children = { child(1, 20), child(2, 0), child(3, 20) };
        // The provider captures its own shared pointer to the same object. Changes made through
        // m_account are seen by the next lookup, but pointing m_account at another object would
        // not be.
        auto account = m_account;
        AccountInfo::setCurrentAccountProvider([account] { return account; });
    }

    // The provider is process-wide: left in place, it would keep this account alive and let the
    // test without an account find it.
    void TearDown() override { AccountInfo::setCurrentAccountProvider(nullptr); }

    static void saveMenu(int64_t menuId, int64_t classId, int64_t time, int64_t count)
    {
        ClassGroupMenu row;
        row.menuId = menuId;
        row.classId = classId;
        row.time = time;
        row.notificationCount = count;
        // A failed assertion here returns from this helper only; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(DBManager::sharedInstance().saveData(row));
    }

    static std::vector<std::pair<int64_t, int64_t>> menuOf(int64_t classId)
    {
        // Keeps the order of the lookup, so the expectations check sorting as well as selection.
        // The class is included because the same menuId can occur under several classes.
        std::vector<std::pair<int64_t, int64_t>> rows; // (menuId, classId)
        for (const auto& row : ClassGroupMenu::loadClassGroupMenuWithClassId(classId))
            rows.emplace_back(row->menuId, row->classId);
        return rows;
    }

    std::shared_ptr<AccountInfo> m_account;
};

TEST_F(SignedIn, ClassMenuHoldsItsOwnRowsAndTheSharedOnesNewestFirst)
{
    saveMenu(1, 20, 500, 2);
    saveMenu(2, 20, 0, 1);
    saveMenu(4, 20, 0, 0);
    // Shares menuId 1 with the first row but belongs to another class. Both must be kept, so
    // menuId alone can't identify a stored row.
    saveMenu(1, 30, 900, 7);
    saveMenu(8, 0, 700, 3);
    saveMenu(11, 0, 0, 4);
    saveMenu(5, 0, 100, 5);
    saveMenu(6, 0, 800, 6); // only 8, 11 and 5 are shared

    // Own and shared rows are merged by falling time: 700, 500, 100, then the rows with time 0,
    // which come out as 2, 4, 11. Menu 6 is left out although its time of 800 is the newest,
    // because it lies under class 0 without being one of the shared menus.
    EXPECT_EQ(menuOf(20), (std::vector<std::pair<int64_t, int64_t>> { { 8, 0 }, { 1, 20 }, { 5, 0 }, { 2, 20 }, { 4, 20 }, { 11, 0 } }));
    EXPECT_EQ(menuOf(30), (std::vector<std::pair<int64_t, int64_t>> { { 1, 30 }, { 8, 0 }, { 5, 0 }, { 11, 0 } }));
    // Class 0 is every row stored under class 0.
    EXPECT_EQ(menuOf(0), (std::vector<std::pair<int64_t, int64_t>> { { 6, 0 }, { 8, 0 }, { 5, 0 }, { 11, 0 } }));
    // A class without rows of its own still gets the three shared ones.
    EXPECT_TRUE(menuOf(99).size() == 3u);

    // The total covers the same rows as the class menu: 3 from its own rows and 12 from the shared
    // ones make 15. The 6 of menu 6 isn't counted.
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(20), 2 + 1 + 0 + 3 + 4 + 5);
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(30), 7 + 3 + 4 + 5);
}

TEST_F(SignedIn, ClassMenuOfAnEmptyTableIsEmpty)
{
    EXPECT_TRUE(ClassGroupMenu::loadClassGroupMenuWithClassId(20).empty());
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(20), 0);
}

TEST_F(SignedIn, AClassMenuRowSavedBackKeepsItsPlace)
{
    saveMenu(3, 20, 0, 0);
    auto row = ClassGroupMenu::loadClassGroupMenuWithClassId(20).at(0);
    // The loaded row carries whatever identifies it in the table, so saving it must update that
    // row. An insert would raise the row count to 2.
    row->notificationCount = 9;
    row->title = "周联系册";
    ASSERT_TRUE(DBManager::sharedInstance().saveData(*row));
    EXPECT_EQ(DBManager::sharedInstance().getTableDataCount<ClassGroupMenu>(), 1);
    EXPECT_EQ(ClassGroupMenu::getNotificationCountWithClassId(20), 9);
}

TEST_F(SignedIn, OwnUserCardComesFromTheLiveProfileAndIsNotStored)
{
    auto& db = DBManager::sharedInstance();
    // A stored card under the user's own id acts as bait: the lookup has to pass over it and build
    // the card from the signed-in profile.
    SimpleUserModel stale;
    stale.userId = kLookupUserId;
    stale.userName = "old name";
    ASSERT_TRUE(db.saveData(stale));

    auto card = SimpleUserModel::getSimpleUserModel(kLookupUserId);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userName, "我");
    EXPECT_EQ(card->userPicture, "me.jpg");
    EXPECT_EQ(card->userPhone, "13800000000");
    EXPECT_EQ(card->userType, 2);
    EXPECT_EQ(card->gender, 1);
    EXPECT_EQ(card->updateTime, 77);

    // Changing the profile alone changes the next card, so a card can't be cached between calls.
    // The row count then shows that building cards wrote nothing to the table.
    m_account->userProfile->displayName = "新名字";
    EXPECT_EQ(SimpleUserModel::getSimpleUserModel(kLookupUserId)->userName, "新名字");
    EXPECT_EQ(db.getTableDataCount<SimpleUserModel>(), 1);
}

TEST_F(SignedIn, OtherUsersCardsComeFromTheTableOrNowhere)
{
    SimpleUserModel other;
    other.userId = 7;
    // The apostrophe checks that a name containing a quote character survives saving and loading
    // intact.
    other.userName = "O'Brien";
    ASSERT_TRUE(DBManager::sharedInstance().saveData(other));

    auto card = SimpleUserModel::getSimpleUserModel(7);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userName, "O'Brien");
    // No stored card and no stored profile.
    EXPECT_FALSE(SimpleUserModel::getSimpleUserModel(8));
}

TEST_F(SignedIn, ChatContactIsFoundByUser)
{
    ChatContactsUserModel contact;
    contact.userId = 5;
    contact.groupName = "W";
    ASSERT_TRUE(DBManager::sharedInstance().saveData(contact));
    auto found = ChatContactsUserModel::getChatContactsUserModel(5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->groupName, "W");
    EXPECT_FALSE(ChatContactsUserModel::getChatContactsUserModel(6));
}

TEST_F(SignedIn, CurrentClassFollowsTheStoredItem)
{
    auto& db = DBManager::sharedInstance();
    // True before any current class is stored: one class with a school is enough, whichever class
    // is chosen.
    EXPECT_TRUE(SimpleClassModel::isInSchool());

    struct Case {
        int64_t currentClassId;
        int64_t expectedClassId; // 0: none
        int64_t expectedSchoolId;
    };
    const std::vector<Case> cases {
        { 0, 0, 0 },   // no class chosen
        { 20, 20, 200 },
        { 10, 10, 0 },  // a class without a school
        { 99, 0, 0 },  // a class the account no longer has
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentClassId);
        // The lookup goes from this stored id to the account's class list, and from the class
        // found there to its school. An id of 0 or one missing from the list ends in no class and
        // school 0, while class 10 is found but also gives school 0.
        db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, c.currentClassId);
        auto current = SimpleClassModel::getCurrentSimpleClass();
        EXPECT_EQ(current ? current->classId : 0, c.expectedClassId);
        EXPECT_EQ(SimpleClassModel::getCurrentSchoolId(), c.expectedSchoolId);
    }

    m_account->classes = { simpleClass(10, 0) };
    EXPECT_FALSE(SimpleClassModel::isInSchool());
    m_account->classes.clear();
    EXPECT_FALSE(SimpleClassModel::isInSchool());
}

TEST_F(SignedIn, ChildrenAreFoundByIdAndByClass)
{
    // Compares pointers, so the lookup must return the account's own object and not a copy.
    EXPECT_EQ(ClassChildModel::getClassChildModelWithChildId(3), m_account->children[2]);
    EXPECT_FALSE(ClassChildModel::getClassChildModelWithChildId(4));
    // Children 1 and 3 come back in the order of the account's list, and child 2, whose class is
    // 0, is left out.
    auto inClass = ClassChildModel::getChildrenWithClassId(20);
    ASSERT_EQ(inClass.size(), 2u);
    EXPECT_EQ(inClass[0]->childId, 1);
    EXPECT_EQ(inClass[1]->childId, 3);
    EXPECT_TRUE(ClassChildModel::getChildrenWithClassId(30).empty());
    EXPECT_FALSE(m_account->children[1]->isInClass());

    ChildDetailModel detail;
    // Set before the copy to show that copying takes over the ids but leaves the detail's own
    // status alone. With classId 20 and a waiting status the child doesn't count as in class; only
    // the changed status makes it so.
    detail.classChildStatus = kClassChildWaitingApproval;
    detail.getChildDetailModelWithClassChildModel(*m_account->children[0]);
    EXPECT_EQ(detail.childId, 1);
    EXPECT_EQ(detail.classId, 20);
    EXPECT_FALSE(detail.isInClass());
    detail.classChildStatus = kClassChildInClass;
    EXPECT_TRUE(detail.isInClass());
}

TEST_F(SignedIn, SchoolActivitiesOfTheCurrentClassesSchool)
{
    auto& db = DBManager::sharedInstance();
    // No id is set, so the store has to keep the two activities of school 200 as separate rows.
    for (int64_t school : { 200, 300, 200 }) {
        SchoolActivity activity;
        activity.schoolId = school;
        activity.title = "activity of " + std::to_string(school);
        ASSERT_TRUE(db.saveData(activity));
    }
    // The school is reached through the current class: class 20 leads to school 200 with two rows,
    // and class 30 further down to school 300 with one.
    db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, 20);
    auto activities = SchoolActivity::getCurrentSchoolActivity();
    ASSERT_EQ(activities.size(), 2u);
    EXPECT_EQ(activities[0]->schoolId, 200);
    EXPECT_EQ(activities[1]->schoolId, 200);

    db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, 30);
    EXPECT_EQ(SchoolActivity::getCurrentSchoolActivity().size(), 1u);
    db.saveLongInformationItem(KEY_CURRENT_CLASS_ID, 10); // a school never synchronised
    EXPECT_TRUE(SchoolActivity::getCurrentSchoolActivity().empty());
}

TEST_F(SignedIn, PlayingAVoiceMessageRewritesOnlyItsPlayState)
{
    auto& db = DBManager::sharedInstance();
    std::vector<std::shared_ptr<ChatMsg>> messages;
    // The second message is the one played; the first is there to show that the update touches no
    // other row.
    for (int64_t id : { 1, 2 }) {
        auto message = std::make_shared<ChatMsg>();
        message->msgId = id;
        message->contentType = static_cast<int64_t>(ChatContentType::Voice);
        message->content = "voice-" + std::to_string(id) + ".amr";
        message->audioIsRead = kAudioNotPlayed;
        message->sendTime = 1000 + id;
        messages.push_back(message);
    }
    ASSERT_TRUE(db.saveData(messages));

    EXPECT_TRUE(ChatMsg::setAudioPlayed(2));
    auto played = BaseModel::loadDataById<ChatMsg>(2);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->audioIsRead, kAudioPlayed);
    // Content and time are read back from the store to make sure that changing the play state
    // didn't overwrite the rest of the row.
    EXPECT_EQ(played->content, "voice-2.amr");
    EXPECT_EQ(played->sendTime, 1002);
    EXPECT_EQ(BaseModel::loadDataById<ChatMsg>(1)->audioIsRead, kAudioNotPlayed);
}

TEST_F(SignedIn, DiscoverCacheKeepsOneRow)
{
    auto& db = DBManager::sharedInstance();
    EXPECT_FALSE(db.loadTableFirstData<DiscoverCache>());
    DiscoverCache fresh;
    fresh.dictCache = "{}";
    ASSERT_TRUE(db.saveData(fresh));
    // Loaded again to get the row together with the cacheId the store gave it. Saving that object
    // replaces the row, which is why the table still counts one after the second save.
    auto stored = db.loadTableFirstData<DiscoverCache>();
    ASSERT_TRUE(stored);
    EXPECT_GT(stored->cacheId, 0);
    EXPECT_FALSE(stored->readed);

    stored->readed = true;
    stored->dictCache = "{\n    \"updateTime\": 5\n}";
    ASSERT_TRUE(db.saveData(*stored));
    EXPECT_EQ(db.getTableDataCount<DiscoverCache>(), 1);
    EXPECT_TRUE(db.loadTableFirstData<DiscoverCache>()->readed);
}

// Uses no fixture, so no account provider is installed here and it relies on earlier tests having
// cleared theirs. Without an account each lookup must give null, zero, false or an empty list
// instead of failing.
TEST(NoAccount, LookupsFindNothing)
{
    EXPECT_FALSE(SimpleClassModel::isInSchool());
    EXPECT_FALSE(SimpleClassModel::getCurrentSimpleClass());
    EXPECT_EQ(SimpleClassModel::getCurrentSchoolId(), 0);
    EXPECT_FALSE(ClassChildModel::getClassChildModelWithChildId(1));
    EXPECT_TRUE(ClassChildModel::getChildrenWithClassId(1).empty());
    EXPECT_TRUE(ClassGroupMenu::loadClassGroupMenuWithClassId(1).empty());
    EXPECT_FALSE(SimpleUserModel::getSimpleUserModel(1));
}

}
}
