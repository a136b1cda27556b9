/*
 * Checks how the contacts screen turns the server's contact list into table sections, a counting
 * title and profile cards. Each test scripts the GET reply first and then calls open(), which
 * shows the screen and settles, so the reply has been handled by the time the assertions read the
 * sections, title and cells.
 */
#include "app/features/class_chat/contacts_view_controller.h"

#include "class_chat_test_support.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"

namespace sprout {
namespace {

constexpr const char* kContactsPath = "/api/rest/v1/relation/chat/peer_contacts";

// The description is derived from the name, so "C" yields "C的家长". The picture defaults to empty,
// which makes the cell show its placeholder image.
nlohmann::json contactJson(int64_t id, const char* name, const char* group, const char* picture = "")
{
    return { { "userId", id }, { "userType", 1 }, { "userName", name }, { "userPicture", picture }, { "desp", std::string(name) + "的家长" },
        { "groupName", group } };
}

class ContactsTest : public ClassChatScreenTest {
protected:
    void SetUp() override
    {
        ClassChatScreenTest::SetUp();
        // An empty reply shows the stored contacts; start with none.
        (void)db.cleanTableData<ChatContactsUserModel>();
    }
    std::shared_ptr<PeerChatContactViewController> open()
    {
        auto screen = std::dynamic_pointer_cast<PeerChatContactViewController>(
            ScreenRegistry::shared().instantiate("PeerChatContactViewController"));
        // EXPECT is needed here because a fatal ASSERT only compiles in functions that return
        // void.
        EXPECT_TRUE(screen) << "registered with the area's scenes";
        window->setRootViewController(platform::UINavigationController::make(screen));
        settle();
        return screen;
    }
    // Relies on the text label being the header's first subview; another view added ahead of it
    // would make the cast yield null.
    static std::string headerText(PeerChatContactViewController& screen, int64_t section)
    {
        auto header = screen.tableViewViewForHeaderInSection(*screen.tableView(), section);
        auto label = std::dynamic_pointer_cast<platform::UILabel>(header->subviews().at(0));
        return label->text();
    }
};

}

TEST_F(ContactsTest, ContactsFallIntoGroupsInTheOrderTheyFirstOccur)
{
    backend.on("GET", kContactsPath, ScriptedReply::json(nlohmann::json::array(
        { contactJson(601, "A", "X"), contactJson(602, "B", "Y"), contactJson(603, "C", "X") })));
    auto screen = open();
    EXPECT_EQ(screen->sectionArray(), (std::vector<std::string> { "X", "Y" }));
    EXPECT_EQ(screen->title(), "通讯录 (3人)");
    auto table = screen->tableView();
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(headerText(*screen, 0), "X (2人)");
    EXPECT_EQ(headerText(*screen, 1), "Y (1人)");
    // Row 1 of section 0 is C, because group X gathers A and C although B arrived between them.
    auto second = std::dynamic_pointer_cast<ContactCell>(table->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->nameLabel()->text(), "C");
    EXPECT_EQ(second->despLabel()->text(), "C的家长");
    EXPECT_EQ(second->pictureView()->image()->name, ContactCell::kPlaceholder) << "no picture shows the placeholder";

    ASSERT_TRUE(platform::tapRowWithText("B"));
    settle();
    auto card = screen->navigationController()->topViewController();
    EXPECT_EQ(card->storyboardIdentifier(), "ProfileCardHomeViewController");
    // A missing key becomes JSON null through value_or, so it fails the comparison instead of
    // throwing.
    EXPECT_EQ(card->valueForKey("userId").value_or(nullptr), nlohmann::json(602));
    EXPECT_TRUE(card->hidesBottomBarWhenPushed());
}

TEST_F(ContactsTest, AnEmptyListCountsNobodyAndAFailureKeepsThePlainTitle)
{
    backend.on("GET", kContactsPath, ScriptedReply::json(nlohmann::json::array()));
    auto screen = open();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_EQ(screen->title(), "通讯录 (0人)");

    // Drops the empty-array reply so that the error is what the second screen gets. The title
    // tells the two apart: "(0人)" after an empty success, no count after a failure.
    backend.clearScript();
    backend.on("GET", kContactsPath, ScriptedReply::error(500, 1, "down"));
    screen = open();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
    EXPECT_EQ(screen->title(), "通讯录");
}

TEST_F(ContactsTest, AContactWithoutAGroupIsListedUnderOthers)
{
    backend.on("GET", kContactsPath, ScriptedReply::json(nlohmann::json::array({ contactJson(601, "A", ""), contactJson(602, "B", "X") })));
    auto screen = open();
    // The group for contacts without one keeps its place by first occurrence: A comes first, so it
    // stands ahead of "X" and is not moved to the end.
    EXPECT_EQ(screen->sectionArray(), (std::vector<std::string> { PeerChatContactViewController::kUngroupedName, "X" }));
}

}
