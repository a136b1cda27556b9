// The private-chat list: rows from the store newest first, opening a chat,
// deleting a conversation on this device, and the menu row on leaving.
#include "class_chat_test_support.h"

#include "app/features/class_chat/cells/class_group_menu_cell.h"
#include "app/features/class_chat/peer_chat_menu_view_controller.h"

#include "core/helpers/date_helper.h"
#include "core/model/member_records.h"

#include "platform/ui/driver.h"
#include "platform/ui/localized.h"
#include "platform/ui/string_table.h"

#include <algorithm>

namespace sprout {
namespace {

constexpr int64_t kPeerMom = 600;
constexpr int64_t kPeerDad = 601;
// Has a conversation but neither a stored user nor any message, which covers rows with no name,
// preview, time or count.
constexpr int64_t kPeerStranger = 602;

// Seeds three conversations whose times put them in a known order: 张爸爸 at row 0, 李妈妈 at row 1 and
// the stranger at row 2. Tests address rows by these positions, so a changed time in SetUp moves
// the rows they swipe.
class PeerChatMenuScreenTest : public ClassChatScreenTest {
protected:
    void SetUp() override
    {
        ClassChatScreenTest::SetUp();
        (void)db.cleanTableData<PeerChatMenu>();
        (void)db.cleanTableData<ChatMsg>();
        for (auto [id, name] : { std::pair { kPeerMom, "李妈妈" }, std::pair { kPeerDad, "张爸爸" } }) {
            SimpleUserModel user;
            user.userId = id;
            user.userName = name;
            user.userType = 1;
            EXPECT_TRUE(db.saveData(user));
        }
        // The preview is stored complete with the speaker's prefix, and the list shows it as it
        // stands.
        storeConversation(kPeerMom, "李妈妈: 明天见", 3'000'000, 2);
        storeConversation(kPeerDad, "我: 好的", 5'000'000, 0);
        storeConversation(kPeerStranger, "", 0, 0);
        // One private message from each known person to the signed-in user, with ids 6000 and
        // 6010. After deleting one person's messages exactly one must remain, which is how a test
        // sees that the other's were left alone.
        for (int64_t id : { kPeerMom, kPeerDad }) {
            ChatMsg message;
            message.msgId = id * 10;
            message.receiverType = 3;
            message.receiverId = kChatMe;
            message.senderId = id;
            message.contentType = 1;
            message.content = "消息";
            message.sendTime = id;
            EXPECT_TRUE(db.saveData(message));
        }
    }

    void TearDown() override
    {
        // A test that sets the string table leaves the empty one it found.
        platform::setLocalizedStrings({});
        ClassChatScreenTest::TearDown();
    }

    // Writes straight to the store. A test whose list is already open has to announce the new row
    // through didUpdatePeerChatMenu.
    void storeConversation(int64_t chatId, const std::string& content, int64_t time, int64_t count)
    {
        PeerChatMenu row;
        row.chatId = chatId;
        row.content = content;
        row.time = time;
        row.notificationCount = count;
        EXPECT_TRUE(db.saveData(row));
    }

    // Reaches the list through the menu's segue, so the navigation stack is the menu and then the
    // list, and popping the list returns to the menu. The result is null if another screen came
    // up, so callers assert on it first.
    std::shared_ptr<PeerChatMenuViewController> openList()
    {
        manager.createClassGroupMenu(kChatClass);
        navigation = showMenu();
        auto menu = navigation->viewControllers().front();
        EXPECT_TRUE(menu->performSegueWithIdentifier("PeerChatMenuSegue"));
        settle();
        return std::dynamic_pointer_cast<PeerChatMenuViewController>(navigation->topViewController());
    }
};

TEST_F(PeerChatMenuScreenTest, ListsConversationsNewestFirstWithTheirPeople)
{
    auto list = openList();
    ASSERT_NE(list, nullptr);
    // An empty time or count means that its label must be hidden. For the time only presence is
    // compared; the number is not checked against the label's text.
    struct Case {
        const char* name;
        const char* content;
        std::optional<int64_t> time;
        std::optional<std::string> count;
    };
    const std::vector<Case> cases {
        { "张爸爸", "我: 好的", 5'000'000, std::nullopt },
        { "李妈妈", "李妈妈: 明天见", 3'000'000, "2" },
        { "", "", std::nullopt, std::nullopt }, // nobody stored for this user
    };
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int64_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto cell = std::dynamic_pointer_cast<PeerChatMenuCell>(
            list->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(static_cast<int64_t>(i), 0)));
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->titleLabel()->text(), c.name) << i;
        EXPECT_EQ(cell->contentLabel()->text(), c.content) << i;
        // A stored time of 0 hides the time label, just as a count of 0 hides the count.
        EXPECT_EQ(!cell->timeLabel()->isHidden(), c.time.has_value()) << i;
        EXPECT_EQ(!cell->countLabel()->isHidden(), c.count.has_value()) << i;
        if (c.count) {
            EXPECT_EQ(cell->countLabel()->text(), *c.count) << i;
        }
    }

    // A tap opens the chat with that person.
    ASSERT_TRUE(platform::tapRowWithText("李妈妈"));
    settle();
    auto chat = navigation->topViewController();
    EXPECT_EQ(chat->storyboardIdentifier(), "Chat");
    // The chat is opened with the same receiver type, 3, that the seeded private messages carry,
    // and the conversation's chatId becomes the receiver id.
    EXPECT_EQ(chat->valueForKey("receiverType"), 3);
    EXPECT_EQ(chat->valueForKey("receiverId"), kPeerMom);
}

TEST_F(PeerChatMenuScreenTest, SwipeDeletesTheConversationHereAndLeavingUpdatesTheMenu)
{
    auto list = openList();
    ASSERT_NE(list, nullptr);
    // Row 1 is the conversation with two unread messages, so removing it must also bring the
    // menu's unread count down to 0.
    ASSERT_TRUE(platform::swipeToDelete(0, 1)); // 李妈妈
    settle();
    ASSERT_EQ(list->dataSource().size(), 2u);
    EXPECT_EQ(list->dataSource()[0]->chatId, kPeerDad);
    EXPECT_EQ(db.getTableDataCount<PeerChatMenu>({ "chatId = ?", { kPeerMom } }), 0);
    EXPECT_EQ(db.getTableDataCount<ChatMsg>({ "senderId = ?", { kPeerMom } }), 0) << "her messages are gone from the device";
    // The message left is 张爸爸's: the delete is limited to one sender.
    EXPECT_EQ(db.getTableDataCount<ChatMsg>(), 1);
    // Other requests are allowed; only a path containing "/chat/delete" fails the check.
    EXPECT_TRUE(backend.requests().empty() || std::none_of(backend.requests().begin(), backend.requests().end(),
        [](const auto& request) { return request.path.find("/chat/delete") != std::string::npos; }))
        << "nothing is deleted on the server";

    // The menu row is checked only after the list has been left, since leaving is what brings it
    // up to date.
    navigation->popViewControllerAnimated(false);
    settle();
    auto menu = manager._loadClassGroupMenu(8, 0);
    EXPECT_EQ(menu->notificationCount, 0) << "the remaining conversations have nothing unread";
    EXPECT_FALSE(menu->content.empty()) << "the newest remaining private message is the preview";
}

// A list longer than the screen scrolls to its oldest conversation, which
// stays in sight above the screen's foot and can be swiped away there; news
// from the service then lists its conversation at the top again.
TEST_F(PeerChatMenuScreenTest, ALongListReachesItsOldestConversationAndDeletesItThere)
{
    // Times from 1,000,000 to 1,000,011 fall between the stranger's 0 and 李妈妈's 3,000,000, so
    // these twelve fill rows 2 to 13, newest first, and the stranger stays last at row 14.
    for (int64_t i = 0; i < 12; ++i)
        storeConversation(700 + i, "第" + std::to_string(i) + "条", 1'000'000 + i, 0);
    auto list = openList();
    ASSERT_NE(list, nullptr);
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 15);
    // Without this the scrolling checks would pass on a list that never needs to scroll.
    ASSERT_GT(table->contentSize().height, table->frame().size.height) << "the list is longer than the screen";

    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    const auto last = platform::NSIndexPath::indexPathForRow(14, 0);
    auto oldest = std::dynamic_pointer_cast<PeerChatMenuCell>(table->cellForRowAtIndexPath(last));
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(platform::whereOutOfSight(*oldest), std::nullopt);
    EXPECT_DOUBLE_EQ(oldest->frameInWindow().maxY(), table->frameInWindow().maxY()) << "the list ends at the foot of the screen";
    EXPECT_EQ(list->dataSource().back()->chatId, kPeerStranger);

    ASSERT_TRUE(platform::swipeToDelete(0, 14));
    settle();
    EXPECT_EQ(table->numberOfRowsInSection(0), 14);
    EXPECT_EQ(db.getTableDataCount<PeerChatMenu>({ "chatId = ?", { kPeerStranger } }), 0);

    // A time of 9,000,000 beats 张爸爸's 5,000,000, so the conversation just deleted from the last
    // row comes back as the first.
    storeConversation(kPeerStranger, "新消息", 9'000'000, 1);
    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdatePeerChatMenu);
    settle();
    ASSERT_EQ(table->numberOfRowsInSection(0), 15);
    EXPECT_EQ(list->dataSource().front()->chatId, kPeerStranger);
}

// A conversation whose messages the store cannot delete stays listed, its
// messages kept, and the list says the delete failed.
TEST_F(PeerChatMenuScreenTest, ADeleteTheStoreRefusesKeepsTheConversationWithANote)
{
    sprout::testing::FailingVfs& disk = failingDisk();
    auto list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->dataSource().size(), 3u);
    // Clears earlier HUDs so that the comparison at the end sees only what the delete shows.
    platform::ProgressHUD::clearShownHUDs();

    // Writes fail only during the swipe. The list is already loaded, and the disk works again
    // before settle() and the counts below, so the delete has to reach the store within the swipe
    // itself.
    disk.failFrom(sprout::testing::FailingVfs::Operation::Write);
    const bool swiped = platform::swipeToDelete(0, 1); // 李妈妈
    disk.disarm();
    // Asserted only after disarm(), because a failed ASSERT leaves the test at once and would
    // leave the disk failing.
    ASSERT_TRUE(swiped);
    settle();
    // Proves that a write was really refused; otherwise an untouched list could also mean that no
    // delete was tried.
    EXPECT_GT(disk.failures(), 0);
    EXPECT_EQ(list->dataSource().size(), 3u);
    EXPECT_EQ(db.getTableDataCount<PeerChatMenu>({ "chatId = ?", { kPeerMom } }), 1);
    EXPECT_EQ(db.getTableDataCount<ChatMsg>({ "senderId = ?", { kPeerMom } }), 1) << "her messages stay";
    EXPECT_EQ(hudTexts(), std::vector<std::string> { "删除失败，请重试" });
}

// The private-chat list and its address book give the screens they open
// the string table's word for "Back", and nothing (not the key) without it.
TEST_F(PeerChatMenuScreenTest, TheListAndTheAddressBookLeadBackWithTheLocalisedWord)
{
    struct Case {
        platform::StringTable strings;
        const char* shown;
    };
    // The second table is filled but has no "Back", so the title must come out empty and not as
    // the key itself.
    const Case cases[] = {
        { { { "Back", "返回上页" } }, "返回上页" },
        { { { "Cancel", "取消" } }, "" },
    };
    for (const auto& c : cases) {
        // Set before openList(), so both screens are created with this table in place.
        platform::setLocalizedStrings(c.strings);
        auto list = openList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(platform::tapNavigationItem(false, "通讯录"));
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        auto book = navigation->topViewController();
        // The list is cast to the base type because both elements of a braced list must have the
        // same type.
        for (const auto& screen : { std::static_pointer_cast<platform::UIViewController>(list), book }) {
            const auto& item = screen->navigationItem().backBarButtonItem;
            ASSERT_NE(item, nullptr) << screen->className();
            EXPECT_EQ(item->title(), c.shown) << screen->className();
            EXPECT_EQ(item->style(), platform::UIBarButtonItemStyle::Bordered) << screen->className();
        }
        // As in UIKit, a bar's back button takes its title from the item of the screen beneath, so
        // the address book's bar shows the list's word.
        EXPECT_EQ(navigation->backButtonTitle(), c.shown) << "the address book's bar";
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

}
}
