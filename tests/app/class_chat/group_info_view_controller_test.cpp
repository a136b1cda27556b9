/*
 * Checks the chat information screen for a class group (type 1) and the teachers' group (type 2):
 * its member grid, counting title, mute switch, clearing of the history and links to other
 * screens. Each test scripts the member reply and then calls open(), which settles, so the members
 * and the mute state are in place on return. What the screen reports back to its owner goes
 * through two callbacks, which the fixture records in cleared and muteValues. The last test
 * measures the title view alone, without a screen.
 */
#include "app/features/class_chat/group_info_view_controller.h"

#include "class_chat_test_support.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/alert.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace sprout {
namespace {

// A screen of type 1 loads its members from the first path and one of type 2 from the second; a
// mute change is posted to the third for both.
constexpr const char* kGroupMembersPath = "/api/rest/v1/relation/chat/members/5";
constexpr const char* kTeacherMembersPath = "/api/rest/v1/relation/chat/teachers";
constexpr const char* kMuteSetPath = "/api/rest/v2/permission/create/config";

// Ids count up from 600 and names from 0, so member i is user 600 + i, named "家长i". The mute state
// travels as the text "TRUE" or "FALSE", not as a JSON boolean. The keyword is CLASS_GROUP even
// when the reply is scripted for the teachers' path.
nlohmann::json groupInfoMembers(int count, const char* muted)
{
    nlohmann::json members = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        members.push_back({ { "userId", 600 + i }, { "userType", 1 }, { "userName", "家长" + std::to_string(i) },
            { "userPicture", "/files/p" + std::to_string(i) + ".png" } });
    return { { "members", members }, { "config", { { "keyword", "CLASS_GROUP" }, { "value", muted } } } };
}

class GroupInfoTest : public ClassChatScreenTest {
protected:
    std::shared_ptr<GroupMemberListViewController> open(int64_t type)
    {
        registerGroupMemberListScreen();
        auto screen = std::dynamic_pointer_cast<GroupMemberListViewController>(
            ScreenRegistry::shared().instantiate("GroupMemberListViewController", { { "type", type } }));
        EXPECT_TRUE(screen);
        // Both callbacks are set before the screen is shown, so a report made while it loads would
        // be recorded too.
        screen->deleteChatHistory = [this](int64_t kind) { cleared.push_back(kind); };
        screen->switchMuteValue = [this](bool muted) { muteValues.push_back(muted); };
        window->setRootViewController(platform::UINavigationController::make(screen));
        settle();
        return screen;
    }
    std::vector<int64_t> cleared;
    std::vector<bool> muteValues;
};

}

TEST_F(GroupInfoTest, MembersFillAGridOfFourUnderACountingTitle)
{
    const double u = platform::UIScreen::mainScreen().bounds().width() / 4;
    struct Case {
        int members;
        double headerHeight;
    };
    // The header height is rows * (u + 5) + 25, with four members to a row. No members give 25,
    // four give one row and u + 30, and the fifth starts a second row, giving 2 * (u + 5) + 25.
    for (const Case c : { Case { 0, 25 }, Case { 4, u + 30 }, Case { 5, 2 * (u + 5) + 25 } }) {
        backend.on("GET", kGroupMembersPath, ScriptedReply::json(groupInfoMembers(c.members, "FALSE")));
        auto screen = open(1);
        EXPECT_EQ(screen->titleView()->title(), "聊天信息(" + std::to_string(c.members) + "人)");
        EXPECT_EQ(screen->navigationItem().titleView, screen->titleView());
        auto header = screen->tableView()->tableHeaderView();
        ASSERT_TRUE(header) << c.members;
        EXPECT_DOUBLE_EQ(header->frame().height(), c.headerHeight) << c.members;
        if (c.members == 5) {
            // The fifth member has index 4, hence id 604 and the name "家长4".
            auto fifth = platform::findViewWithIdentifier(header, "member604");
            ASSERT_TRUE(fifth);
            // First cell of the second row: one row height of u + 5 down plus an inset of 15, and
            // 20 in from the left.
            EXPECT_EQ(fifth->frame(), platform::CGRect(20, u + 5 + 15, u - 25, u - 25));
            EXPECT_TRUE(platform::findViewWithText(header, "家长4"));
        }
    }
    EXPECT_FALSE(platform::ProgressHUD::shownHUDs().empty() && platform::ProgressHUD::shownHUDs().back()->superview());
}

// Beside the counting title, a teacher of a class group finds "班级成员"
// on the right, which pushes the teachers' class members; a parent's class
// group and the teachers' group have nothing there.
TEST_F(GroupInfoTest, OnlyATeachersClassGroupOffersTheClassMembers)
{
    backend.on("GET", kGroupMembersPath, ScriptedReply::json(groupInfoMembers(2, "FALSE")));
    backend.on("GET", kTeacherMembersPath, ScriptedReply::json(groupInfoMembers(2, "FALSE")));
    struct Case {
        int64_t userType;
        int64_t type;
        bool offered;
    };
    for (const Case c : { Case { 2, 1, true }, Case { 1, 1, false }, Case { 2, 2, false } }) {
        // The role is set before open() because the button on the right depends on who is signed
        // in, not only on the group's type.
        signInAs({ .userId = kChatMe, .userType = c.userType, .displayName = "我自己", .schoolId = kChatSchool,
            .classes = { { kChatClass, "大一班" } }, .sessionKey = "CHAT-SESSION" });
        auto screen = open(c.type);
        const auto& item = screen->navigationItem();
        EXPECT_EQ(item.titleView, screen->titleView()) << c.userType << "/" << c.type;
        EXPECT_TRUE(item.leftBarButtonItems.empty()) << c.userType << "/" << c.type;
        if (!c.offered) {
            EXPECT_TRUE(item.rightBarButtonItems.empty()) << c.userType << "/" << c.type;
            continue;
        }
        ASSERT_EQ(item.rightBarButtonItems.size(), 1u);
        EXPECT_EQ(item.rightBarButtonItems[0]->title(), "班级成员");
        ASSERT_TRUE(platform::tapNavigationItem(false, "班级成员"));
        settle();
        auto navigation = screen->navigationController();
        // The group screen stays underneath, so the stack holds it and the pushed class members.
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "ClassMatesViewController");
    }
}

TEST_F(GroupInfoTest, AFailedMemberRequestLeavesNoTitleAndNoMembers)
{
    backend.on("GET", kTeacherMembersPath, ScriptedReply::error(500, 1, "down"));
    auto screen = open(2);
    EXPECT_TRUE(screen->members().empty());
    // Unlike a successful reply with no members, which still shows a title with a count of 0 and a
    // header 25 high, a failure leaves both unset.
    EXPECT_FALSE(screen->navigationItem().titleView);
    EXPECT_FALSE(screen->tableView()->tableHeaderView());
}

TEST_F(GroupInfoTest, TheSwitchSendsTheGroupsKeywordAndShowsTheMutedIconAtOnce)
{
    struct Case {
        int64_t type;
        const char* path;
        const char* keyword;
    };
    // The scripted reply says CLASS_GROUP in both cases, so the TEACHER_GROUP expectation shows
    // that the posted keyword follows the screen's type and not the loaded config.
    for (const Case c : { Case { 1, kGroupMembersPath, "CLASS_GROUP" }, Case { 2, kTeacherMembersPath, "TEACHER_GROUP" } }) {
        backend.on("GET", c.path, ScriptedReply::json(groupInfoMembers(3, "FALSE")));
        backend.on("POST", kMuteSetPath, ScriptedReply::text("ok"));
        // Both cases share one fixture, so the first case's report must not count in the second.
        muteValues.clear();
        auto screen = open(c.type);
        const double plainWidth = screen->titleView()->frame().width();
        EXPECT_FALSE(screen->muteSwitch()->isOn());
        // Forgets the member request, so that the count of 1 below covers the mute change alone
        // and also shows that members are not fetched again.
        backend.clearRequests();
        ASSERT_TRUE(platform::setSwitch("muteSwitch", true));
        // Nothing has settled yet, so these checks see the state set by the tap itself. The 20
        // extra points of width make room for the muted icon.
        EXPECT_TRUE(screen->titleView()->notPush()) << "on screen before the reply";
        EXPECT_DOUBLE_EQ(screen->titleView()->frame().width(), plainWidth + 20);
        EXPECT_EQ(screen->titleView()->notPushImageView()->superview(), screen->titleView());
        settle();
        ASSERT_EQ(backend.requestCount(), 1u);
        EXPECT_EQ(nlohmann::json::parse(backend.lastRequest().body),
            (nlohmann::json { { "keyword", c.keyword }, { "value", "TRUE" } }));
        EXPECT_EQ(muteValues, std::vector<bool> { true });
        EXPECT_TRUE(screen->muteSwitch()->isOn());
    }
}

TEST_F(GroupInfoTest, AFailedMuteChangeTurnsTheSwitchBackWithANote)
{
    backend.on("GET", kGroupMembersPath, ScriptedReply::json(groupInfoMembers(2, "TRUE")));
    backend.on("POST", kMuteSetPath, ScriptedReply::error(500, 1, "down"));
    auto screen = open(1);
    EXPECT_TRUE(screen->muteSwitch()->isOn());
    EXPECT_TRUE(screen->titleView()->notPush());
    ASSERT_TRUE(platform::setSwitch("muteSwitch", false));
    EXPECT_FALSE(screen->titleView()->notPush());
    settle();
    EXPECT_TRUE(screen->muteSwitch()->isOn());
    EXPECT_TRUE(screen->titleView()->notPush());
    // The owner hears of both changes: false at the tap and true when the failure undoes it. The
    // "TRUE" loaded with the members is not reported, or the list would start with a third value.
    EXPECT_EQ(muteValues, (std::vector<bool> { false, true }));
    bool noted = false;
    // Looks through all HUDs that were shown, so the note may come before or after others.
    for (const auto& hud : platform::ProgressHUD::shownHUDs())
        noted |= hud->labelText() == GroupMemberListViewController::kMuteFailedText;
    EXPECT_TRUE(noted);
}

TEST_F(GroupInfoTest, ClearingAsksFirstAndOnlyYesClears)
{
    backend.on("GET", kGroupMembersPath, ScriptedReply::json(groupInfoMembers(1, "FALSE")));
    auto screen = open(1);
    ASSERT_TRUE(platform::tapRowWithText(GroupMemberListViewController::kClearTitle));
    // Answering "否" must leave the callback uncalled, so the row has to be tapped a second time to
    // bring up a new question.
    ASSERT_TRUE(platform::answerAlert("否"));
    EXPECT_TRUE(cleared.empty());
    ASSERT_TRUE(platform::tapRowWithText(GroupMemberListViewController::kClearTitle));
    auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "确定清除吗？");
    ASSERT_TRUE(platform::answerAlert("是"));
    // The callback receives the screen's type, here 1, so the owner knows which group's history to
    // clear.
    EXPECT_EQ(cleared, std::vector<int64_t> { 1 });
}

TEST_F(GroupInfoTest, AMemberTapOpensTheirProfileCard)
{
    backend.on("GET", kGroupMembersPath, ScriptedReply::json(groupInfoMembers(2, "FALSE")));
    auto screen = open(1);
    auto avatar = platform::findViewWithIdentifier(screen->tableView()->tableHeaderView(), "member601");
    ASSERT_TRUE(avatar && avatar->tap());
    settle();
    auto card = std::dynamic_pointer_cast<platform::PlaceholderViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->storyboardIdentifier(), "ProfileCardHomeViewController");
    EXPECT_EQ(card->valueForKey("userId").value_or(nullptr), nlohmann::json(601));
    EXPECT_EQ(card->valueForKey("displayName").value_or(nullptr), nlohmann::json("家长1"));
}

TEST(ChatNavTitleViewTest, LongTitlesAreMeasuredWithinTwoHundredEightyAndMutedAddsTwenty)
{
    auto view = ChatNavTitleView::make();
    view->setTitle(std::string(60, 'W'));
    // The title is measured at size 20 within a width of 280 and gets 5 points of padding, so no
    // title is wider than 285.
    EXPECT_DOUBLE_EQ(view->titleWidth(), MyHelper::textFrameWithString(std::string(60, 'W'), 280, 20).width + 5);
    EXPECT_LE(view->titleWidth(), 285);
    view->setNotPush(true);
    // The flag only takes effect on the frame at the next setTitle, so a caller that changes it
    // has to set the title again to make room for the icon.
    EXPECT_DOUBLE_EQ(view->frame().width(), view->titleWidth()) << "notPush alone changes nothing";
    view->setTitle("班级群");
    EXPECT_DOUBLE_EQ(view->frame().width(), view->titleWidth() + 20);
    // The icon sits directly after the title's width, in the 20 points added for it.
    EXPECT_EQ(view->notPushImageView()->frame(), platform::CGRect(view->titleWidth(), 12, 20, 20));
}

}
