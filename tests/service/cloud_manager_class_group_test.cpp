// The class-group menu: rows per class, tip counts with their cap and the
// database's creation time, previews and the tab badge.
#include "class_group_test_support.h"

#include "core/model/member_records.h"
#include "core/model/user_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sprout {
namespace {

std::vector<int64_t> menuIds(const RecordList<ClassGroupMenu>& rows)
{
    std::vector<int64_t> ids;
    for (const auto& row : rows)
        ids.push_back(row->menuId);
    return ids;
}

class ClassGroupMenuTest : public ClassGroupTest {
protected:
    std::shared_ptr<ClassGroupMenu> stored(int64_t menuId, int64_t classId)
    {
        auto rows = db.loadTableData<ClassGroupMenu>({ " where menuId = ? and classId = ?", { menuId, classId } });
        EXPECT_LE(rows.size(), 1u);
        return rows.empty() ? nullptr : rows.front();
    }

    void setCount(int64_t menuId, int64_t classId, int64_t count)
    {
        auto row = manager._loadClassGroupMenu(menuId, classId);
        row->notificationCount = count;
        EXPECT_TRUE(db.saveData(*row));
    }

    void switchOff(const char* keyword)
    {
        VipPermission permission;
        permission.keyword = keyword;
        permission.schoolId = kSchool;
        permission.open = 0;
        EXPECT_TRUE(db.saveData(permission));
    }
};

TEST_F(ClassGroupMenuTest, CreatesEachClassRowOnceInDisplayOrderAndSharesThePrivateChats)
{
    EXPECT_FALSE(manager.createClassGroupMenu(0).has_value());
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>(), 0);

    auto first = manager.createClassGroupMenu(5);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(menuIds(*first), (std::vector<int64_t> { 12, 10, 1, 2, 9, 3, 4, 5, 6, 8 }));
    EXPECT_EQ(first->back()->classId, 0);
    EXPECT_EQ((*first)[2]->title, "班级群");
    EXPECT_EQ((*first)[0]->title, "绘本阅读");
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>(), 10);

    ASSERT_TRUE(manager.createClassGroupMenu(7).has_value());
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>(), 19) << "entry 8 is shared, not made again";
    ASSERT_TRUE(manager.createClassGroupMenu(5).has_value());
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>(), 19);
}

TEST_F(ClassGroupMenuTest, FindOrCreateKeepsTheFirstOfDuplicateRows)
{
    for (const char* content : { "first", "second", "third" }) {
        ClassGroupMenu row;
        row.menuId = 2;
        row.classId = 5;
        row.content = content;
        EXPECT_TRUE(db.saveData(row));
    }

    auto kept = manager._loadClassGroupMenu(2, 5);
    EXPECT_EQ(kept->content, "first");
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>({ "menuId = ? and classId = ?", { 2, 5 } }), 1);

    kept->notificationCount = 4;
    EXPECT_TRUE(db.saveData(*kept));
    EXPECT_EQ(stored(2, 5)->notificationCount, 4) << "a found row is saved over itself";
}

TEST_F(ClassGroupMenuTest, GeneratedRowsCarryTheirTitleExceptTheTeachersGroup)
{
    EXPECT_EQ(CloudManager::generateMenu(8)->title, "私聊空间");
    EXPECT_EQ(CloudManager::generateMenu(5)->title, "营养食谱");
    EXPECT_EQ(CloudManager::generateMenu(11)->title, "");
    EXPECT_EQ(CloudManager::generateMenu(7)->title, "");
    EXPECT_EQ(CloudManager::generateMenu(12)->classId, 0);
}

TEST_F(ClassGroupMenuTest, TipCountRisesOnlyForNewsAfterTheDatabaseWasCreated)
{
    struct Case {
        const char* name;
        int64_t sendTime;
        int64_t notifCount;
        bool increase;
        int64_t expected;
    };
    const std::vector<Case> cases {
        { "newer, added", kCreatedAt + 1, 3, true, 10 + 3 },
        { "newer, set", kCreatedAt + 1, 3, false, 3 },
        { "sent at creation", kCreatedAt, 3, true, 10 },
        { "older", kCreatedAt - 500, 3, false, 10 },
        { "sum stays uncapped", kCreatedAt + 9, 140, true, 150 },
    };
    for (const auto& c : cases) {
        setCount(2, 5, 10);
        manager.updateClassGroupMenuTipCount(2, 5, c.name, c.sendTime, c.notifCount, c.increase);
        auto row = stored(2, 5);
        EXPECT_EQ(row->notificationCount, c.expected) << c.name;
        EXPECT_EQ(row->content, c.name) << "the preview changes whatever the time";
        EXPECT_EQ(row->time, c.sendTime) << c.name;
        EXPECT_EQ(row->updateTime, c.sendTime) << c.name;
    }
    settle();
    EXPECT_TRUE(events->events().empty()) << "the caller sends the events";
}

TEST_F(ClassGroupMenuTest, BadgeSumsTheClassesCappedAndCountsTheCurrentClassSharedRows)
{
    manager.createClassGroupMenu(5);
    manager.createClassGroupMenu(7);
    settle();

    struct Case {
        const char* name;
        int64_t currentChat, privateChats, otherNotice;
        const char* badge;
        int64_t others;
    };
    const std::vector<Case> cases {
        { "nothing unread", 0, 0, 0, "0", 0 },
        { "small", 2, 3, 4, "9", 4 },
        { "capped at 99", 60, 50, 30, "99", 30 },
        { "other classes capped too", 0, 0, 120, "99", 99 },
    };
    for (const auto& c : cases) {
        setCount(1, 5, c.currentChat);
        setCount(8, 0, c.privateChats);
        setCount(2, 7, c.otherNotice);
        events->clear();
        manager.loadClassGroupTabBadge();
        settle();
        EXPECT_EQ(events->events(), (std::vector<std::string> { std::string("badge ") + c.badge + " TAB_CLASS_GROUP",
                                                                "others " + std::to_string(c.others) }))
            << c.name;
        EXPECT_EQ(db.getInformationItem(KEY_TAB_CLASS_GROUP_BADGE, ""), c.badge) << c.name;
        EXPECT_EQ(db.getInformationItem(KEY_TAB_CLASS_GROUP_EXCEPT_CURRENT_BADGE, ""), std::to_string(c.others)) << c.name;
    }
}

TEST_F(ClassGroupMenuTest, PrivateChatsAreAlwaysListedButCountOnlyWhenSwitchedOn)
{
    manager.createClassGroupMenu(5);
    setCount(8, 0, 4);
    setCount(6, 5, 2);
    switchOff("PEER_CHAT");
    switchOff("CLASS_ALBUM");

    auto listed = menuIds(manager.loadClassGroupMenu(5));
    EXPECT_NE(std::find(listed.begin(), listed.end(), 8), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), 6), listed.end()) << "a switched-off feature is not listed";
    EXPECT_EQ(listed.size(), 9u);
    EXPECT_EQ(manager.loadClassGroupMenuNotiCount(5, false), 0);

    settle();
    events->clear();
    manager.loadClassGroupTabBadge();
    settle();
    EXPECT_EQ(events->events().front(), "badge 0 TAB_CLASS_GROUP");
}

TEST_F(ClassGroupMenuTest, ReadingAConversationResetsItsEntryAndPreview)
{
    for (auto [chatId, count] : { std::pair { 41, 1 }, std::pair { 42, 2 }, std::pair { 43, 5 } }) {
        auto peer = manager._loadPeerChatMenu(chatId);
        peer->notificationCount = count;
        EXPECT_TRUE(db.saveData(*peer));
    }
    setCount(8, 0, 30);
    auto last = message(9, 3, 42, kMe, kCreatedAt + 77, 1, "晚安");
    manager.resetClassGroupMenuTipCountLastMsg(8, last);
    auto privateEntry = stored(8, 0);
    EXPECT_EQ(privateEntry->notificationCount, 8) << "the unread private chats keep the entry red";
    EXPECT_EQ(privateEntry->content, "我: 晚安");
    EXPECT_EQ(privateEntry->time, kCreatedAt + 77);

    manager.resetClassGroupMenuTipCountLastMsg(8, nullptr);
    EXPECT_EQ(stored(8, 0)->content, "");
    EXPECT_EQ(stored(8, 0)->time, kCreatedAt + 77) << "without a message the time stays";

    auto notice = manager._loadClassGroupMenu(2, 5);
    notice->content = "通知";
    notice->notificationCount = 3;
    EXPECT_TRUE(db.saveData(*notice));
    manager.resetClassGroupMenuTipCountLastMsg(2, last);
    EXPECT_EQ(stored(2, 5)->notificationCount, 0);
    EXPECT_EQ(stored(2, 5)->content, "通知") << "only chat entries take a preview";

    manager.resetClassGroupMenuTipCountClearContent(2, true);
    EXPECT_EQ(stored(2, 5)->content, "");

    manager.resetPeerChatMenuTipCount(43, last);
    auto peer = BaseModel::loadDataById<PeerChatMenu>(43);
    EXPECT_EQ(peer->notificationCount, 0);
    EXPECT_EQ(peer->content, "我: 晚安");
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "menu", "menu", "menu", "menu", "peer" }));
}

TEST_F(ClassGroupMenuTest, PreviewNamesTheSenderAndTheKindOfContent)
{
    SimpleUserModel card;
    card.userId = 77;
    card.userName = "李妈妈";
    EXPECT_TRUE(db.saveData(card));

    struct Case {
        int64_t senderId;
        int64_t contentType;
        const char* content;
        const char* expected;
    };
    const std::vector<Case> cases {
        { 123456, 3, "/voice.amr", "[语音]" },
        { kMe, 1, "明天见", "我: 明天见" },
        { 0, 2, "/p.jpg", "[照片]" },
        { -1, 1, "系统", "系统" },
        { 77, 4, "/v.mp4", "李妈妈: [视频]" },
        { 77, 5, "{\"title\":\"x\"}", "李妈妈: [分享]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager._getMenuContent(*message(1, 1, 5, c.senderId, 1, c.contentType, c.content)), c.expected) << c.expected;
}

TEST_F(ClassGroupMenuTest, PictureBookCountGoesToTheCurrentClassAndPreviewToEveryClass)
{
    auto other = manager._loadClassGroupMenu(12, 7);
    other->notificationCount = 2;
    EXPECT_TRUE(db.saveData(*other));
    db.saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "6");

    manager.resetClassGroupBookMenuTipCount(12, "新绘本", 6);
    auto current = manager._loadClassGroupMenu(12, 5);
    EXPECT_EQ(current->notificationCount, 0) << "made during the call, so this call leaves it alone";
    EXPECT_EQ(current->content, "");
    EXPECT_EQ(manager._loadClassGroupMenu(12, 7)->content, "新绘本");
    EXPECT_EQ(manager._loadClassGroupMenu(12, 7)->notificationCount, 2);

    current->notificationCount = 95;
    EXPECT_TRUE(db.saveData(*current));
    manager.resetClassGroupBookMenuTipCount(12, "又一本", 6);
    EXPECT_EQ(manager._loadClassGroupMenu(12, 5)->notificationCount, 99);
    EXPECT_EQ(manager._loadClassGroupMenu(12, 5)->content, "又一本");

    manager.clearClassGroupBookMenuTipCount(12);
    EXPECT_EQ(manager._loadClassGroupMenu(12, 5)->notificationCount, 0);
    EXPECT_EQ(manager._loadClassGroupMenu(12, 7)->notificationCount, 0);
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, ""), "0");

    manager.resetClassGroupHeaderBookBadge();
    settle();
    EXPECT_EQ(events->events(), (std::vector<std::string> { "menu", "menu", "menu", "book closed" }));
}

TEST_F(ClassGroupMenuTest, CleaningZeroesEveryClassAndTheSharedRows)
{
    manager.createClassGroupMenu(5);
    manager.createClassGroupMenu(7);
    setCount(1, 5, 3);
    setCount(2, 7, 4);
    setCount(8, 0, 5);
    db.saveInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, "9");

    manager.cleanClassGroupMenu();
    EXPECT_EQ(db.getTableDataCount<ClassGroupMenu>({ "notificationCount != 0", {} }), 0);
    EXPECT_EQ(db.getInformationItem(KEY_DB_PICTUREBOOKMSG_UNREAD_COUNT, ""), "0");
}

}
}
