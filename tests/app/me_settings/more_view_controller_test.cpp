/*
 * Drives the Me tab's main screen: which rows it shows, where they lead, and how its counters,
 * bell and "new" mark follow stored data. A test prepares the account, the store or a server reply
 * first and then calls openMe(), because much of the screen is filled while it loads. Taps push
 * onto `navigation`, whose top screen is then checked by storyboard identifier and by the values
 * handed to it. Several tests pop back or cover the screen, since parts of it refresh at that
 * moment.
 */
#include "app/features/me_settings/more_view_controller.h"
#include "me_settings_test_support.h"

#include "app/common/popover/popover_list_view.h"
#include "app/common/web/my_web_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/settings.h"
#include "platform/ui/driver.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;

namespace {

class MoreViewControllerTest : public MeSettingsScreenTest {
protected:
    // Shows the initial scene of "Setting" in a new navigation stack, so calling it again in a
    // loop starts from a clean stack.
    std::shared_ptr<MoreViewController> openMe()
    {
        auto scene = showScene(UIStoryboard::kInitialSceneIdentifier);
        auto me = std::dynamic_pointer_cast<MoreViewController>(scene);
        EXPECT_TRUE(me);
        return me;
    }
    // Empties the table before writing, so this row is the one that loadTableFirstData() finds.
    // The last three arguments are the news counts that decide the badges.
    void storeSum(int64_t follows, int64_t fans, int64_t level, int64_t newMoments, int64_t newFans, int64_t newLevel)
    {
        UserDataSum sum;
        sum.myAttentionCount = follows;
        sum.myFansCount = fans;
        sum.levelCount = level;
        sum.attentionMoment = newMoments;
        sum.myFansAddCount = newFans;
        sum.levelAddCount = newLevel;
        (void)db.cleanTableData<UserDataSum>();
        (void)db.replaceData<UserDataSum>({}, sum);
    }
    // Turns the header buttons into one text each, with a star for a badge: "36*" is the number 36
    // with its badge shown.
    static std::vector<std::string> counters(const MoreViewController& me)
    {
        std::vector<std::string> shown;
        for (const auto& button : me.meHeaderInfoView()->bannerTabButtons())
            shown.push_back(button->numberLable()->text() + (button->isBadgeShown() ? "*" : ""));
        return shown;
    }
};

TEST_F(MoreViewControllerTest, RowsAndSectionHeadersFollowTheUserType)
{
    struct Case {
        int64_t userType;
        std::vector<int64_t> rows;
        double schoolHeader;
        double recommendHeader;
    };
    // A section without rows keeps its place with a header of 0.1, so section numbers stay the
    // same for all user types. Type 1 has no row in section 3 and type 3 none in section 0; type 2
    // has both.
    for (const auto& [userType, rows, schoolHeader, recommendHeader] : std::vector<Case> {
             { 1, { 1, 1, 1, 0, 1 }, 12, 0.1 },
             { 2, { 1, 1, 1, 1, 1 }, 12, 10 },
             { 3, { 0, 1, 1, 1, 1 }, 0.1, 10 },
         }) {
        SCOPED_TRACE(userType);
        // The account must be changed before openMe(), which builds the screen for whoever is
        // signed in.
        signIn(userType);
        auto me = openMe();
        auto& table = *me->tableView();
        std::vector<int64_t> shown;
        for (int64_t section = 0; section < me->numberOfSectionsInTableView(table); ++section)
            shown.push_back(me->tableViewNumberOfRowsInSection(table, section));
        EXPECT_EQ(shown, rows);
        EXPECT_DOUBLE_EQ(me->tableViewHeightForHeaderInSection(table, MoreViewController::MySchool), schoolHeader);
        EXPECT_DOUBLE_EQ(me->tableViewHeightForHeaderInSection(table, MoreViewController::Recommend), recommendHeader);
        EXPECT_DOUBLE_EQ(me->tableViewHeightForFooterInSection(table, 2), 0.01);
    }
}

TEST_F(MoreViewControllerTest, MySchoolGoesWhereTheAccountsChildrenAre)
{
    // Class 0 in childClasses means a child in no class. Children get the ids 80, 81 and so on in
    // list order, which is where the expected 80 comes from.
    struct Case {
        const char* name;
        int64_t userType;
        std::vector<int64_t> childClasses;
        const char* screen;  // class name of the pushed screen, "" for none
        nlohmann::json values;
        double listHeight;   // the chooser's height, 0 when none
        bool asksToCreate;
    };
    // One child is enough to go straight on: to the school if it is in a class, to the search if
    // not. Several children bring up the chooser. Its height is 210 for three, but 300 for six and
    // not the doubled 420, so it does not grow in step with the children.
    const std::vector<Case> cases {
        { "teacher", 2, {}, "KindergartenDetailViewController", { { "schoolId", kMeSchool }, { "tempChildId", 0 }, { "isInClass", false } }, 0, false },
        { "one child in a class", 1, { kMeClass }, "KindergartenDetailViewController",
          { { "schoolId", kMeSchool }, { "tempChildId", 80 }, { "isInClass", true } }, 0, false },
        { "one child in no class", 1, { 0 }, "SearchKindergartenViewController", { { "childId", 80 } }, 0, false },
        { "three children", 1, { kMeClass, 0, kMeClass }, "", nullptr, 210, false },
        { "six children", 1, { 0, 0, 0, 0, 0, 0 }, "", nullptr, 300, false },
        { "no child", 1, {}, "", nullptr, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The alerts are counted per case further down, so those of the previous case must be
        // forgotten.
        platform::AlertCenter::shared().clearHistory();
        signIn(c.userType);
        setChildren(c.childClasses);
        auto me = openMe();
        ASSERT_TRUE(tapRowWithText("我的学校"));
        settle();
        // Looks at the first character: an empty string starts with its terminator, which counts
        // as false, so "" means no screen is expected.
        if (*c.screen) {
            ASSERT_EQ(navigation->viewControllers().size(), 2u);
            auto pushed = navigation->topViewController();
            EXPECT_EQ(pushed->storyboardIdentifier(), c.screen);
            EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
            for (const auto& [key, value] : c.values.items())
                EXPECT_EQ(pushed->valueForKey(key), value) << key;
        } else {
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        if (c.listHeight > 0) {
            ASSERT_TRUE(me->listView());
            EXPECT_DOUBLE_EQ(me->listView()->frame().height(), c.listHeight);
            EXPECT_DOUBLE_EQ(me->listView()->frame().width(), UIScreen::mainScreen().bounds().width() * 3 / 5);
            // Closed before the next case, and given time to go, so that the chooser does not lie
            // over the next screen.
            me->listView()->dismiss();
            advance(1);
            settle();
        }
        EXPECT_EQ(alertsShown().size(), c.asksToCreate ? 1u : 0u);
        if (c.asksToCreate) {
            EXPECT_EQ(alertsShown().front(), std::string("|") + MoreViewController::kNoChildMessage);
            ASSERT_TRUE(answerAlert("确定"));
            settle();
            auto create = navigation->topViewController();
            EXPECT_EQ(create->storyboardName(), "Login");
            EXPECT_EQ(create->storyboardIdentifier(), "CreatebabyDetail");
            // The sign-in area's form keeps a handed key out of its keyed values.
            if (create->className() == "PlaceholderViewController") {
                // Checked on the placeholder scene alone, as the real form does not give the key
                // back through valueForKey().
                EXPECT_EQ(create->valueForKey("sessionKey"), nlohmann::json("ME-SESSION"));
            }
        }
    }
}

TEST_F(MoreViewControllerTest, ChoosingAChildOpensItsSchool)
{
    signIn(1);
    setChildren({ 0, kMeClass });
    auto me = openMe();
    ASSERT_TRUE(tapRowWithText("我的学校"));
    settle();
    ASSERT_TRUE(me->listView());
    auto list = me->listView();
    // Calls the chooser's delegate method directly instead of tapping. Row 1 is the second child,
    // id 81, the one that is in a class; row 0 would lead to the search.
    me->popoverListViewDidSelectRowAtIndexPath(*list, NSIndexPath::indexPathForRow(1, 0));
    settle();
    EXPECT_FALSE(me->listView());
    auto pushed = navigation->topViewController();
    EXPECT_EQ(pushed->storyboardIdentifier(), "KindergartenDetailViewController");
    EXPECT_EQ(pushed->valueForKey("tempChildId"), nlohmann::json(81));
}

TEST_F(MoreViewControllerTest, PullingTheTableStretchesTheBanner)
{
    auto me = openMe();
    auto header = me->meHeaderInfoView();
    const double width = UIScreen::mainScreen().bounds().width();
    // Pulling down by 40 moves the banner up by 40 and widens it by 20 on both sides, so it stays
    // centred. The image is centred in the height: 210 / 2 = 105.
    header->setOffsetY(-40);
    EXPECT_EQ(header->bannerView()->frame(), CGRect(-20, -40, width + 40, 210));
    EXPECT_DOUBLE_EQ(header->bannerImageView()->center().y, 105);
    // A positive offset must be ignored. The frame keeps the stretch of the last pull and does not
    // return to its resting size here.
    header->setOffsetY(30);
    EXPECT_EQ(header->bannerView()->frame(), CGRect(-20, -40, width + 40, 210)) << "scrolling up changes nothing";
}

TEST_F(MoreViewControllerTest, CountersAndBadgesComeFromTheStoreAndTheSync)
{
    auto me = openMe();
    // SetUp emptied the table, so the screen has no row to read and must fall back to zeros.
    EXPECT_EQ(counters(*me), (std::vector<std::string> { "0", "0", "0" })) << "no stored sums: 0 and no badges";
    backend.on("GET", kMeConfigPath, ScriptedReply::json({ { "attentionSyncTime", 9 },
        { "userDataSum", { { "myAttentionCount", 12 }, { "myFansCount", 36 }, { "levelCount", 5 }, { "attentionMoment", 0 },
                             { "myFansAddCount", 3 }, { "levelAddCount", 1 }, { "updateTime", 9 } } } }));
    // This notification makes the screen read the sums again and show them, so the reply has to be
    // scripted before it is posted.
    NotificationCenter::defaultCenter().postNotificationName("kUserDataSumRefreshed");
    settle();
    // The badge follows the news count and not the number itself: 12 follows with attentionMoment
    // 0 have none, while 3 new fans and 1 new level mark the other two.
    EXPECT_EQ(counters(*me), (std::vector<std::string> { "12", "36*", "5*" }));
    auto sent = requestsTo("GET", kMeConfigPath);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().queryValue("action"), "userData");
}

TEST_F(MoreViewControllerTest, TheExperienceCounterClearsItsNewsWhenTheLevelPageOpens)
{
    // The web host answers on a port of its own, not 80.
    struct WebHostSetting {
        // Set in a constructor and cleared in the destructor, so the shared settings are restored
        // even when an ASSERT leaves the test early.
        WebHostSetting()
        {
            Settings::shared().set("webHost", "web.sprout.test");
            Settings::shared().set("webPort", "8081");
        }
        ~WebHostSetting()
        {
            Settings::shared().clear("webHost");
            Settings::shared().clear("webPort");
        }
    } webHost;
    // The 4 new levels are what puts the star on the third counter; the zeros leave the other two
    // without one.
    storeSum(1, 2, 3, 0, 0, 4);
    auto me = openMe();
    EXPECT_EQ(counters(*me), (std::vector<std::string> { "1", "2", "3*" }));
    ASSERT_TRUE(me->meHeaderInfoView()->bannerTabButtons()[2]->tap());
    settle();
    // Opening the page clears the news in the store too, so the badge does not come back with the
    // next load.
    EXPECT_EQ(db.loadTableFirstData<UserDataSum>()->levelAddCount, 0);
    auto web = std::dynamic_pointer_cast<MyWebViewController>(navigation->topViewController());
    ASSERT_TRUE(web);
    ASSERT_TRUE(web->request());
    // The port must appear in the address because it is not the default for http.
    EXPECT_EQ(web->request()->URL, "http://web.sprout.test:8081/xieyi/level.html");
    EXPECT_EQ(counters(*me), (std::vector<std::string> { "1", "2", "3" })) << "refreshed when the Me screen went under the page";
    EXPECT_FALSE(me->canUpdateHeaderTab());
}

TEST_F(MoreViewControllerTest, FollowsAndFansOpenTheFollowListOnTheirPage)
{
    auto me = openMe();
    // Button 1 is the fans counter, and the follow list is to open with the same index selected.
    ASSERT_TRUE(me->meHeaderInfoView()->bannerTabButtons()[1]->tap());
    settle();
    auto focus = navigation->topViewController();
    EXPECT_EQ(focus->storyboardName(), "Friend");
    EXPECT_EQ(focus->storyboardIdentifier(), "FocusFriend");
    EXPECT_EQ(focus->valueForKey("selectedIndex"), nlohmann::json(1));
    // Without a profile, value_or() supplies a JSON null whose "displayName" is null again, so the
    // check fails instead of throwing.
    EXPECT_EQ(focus->valueForKey("profile").value_or(nlohmann::json())["displayName"], "王老师");
}

TEST_F(MoreViewControllerTest, TheBellShowsTheUnreadCountAndClearsItWhenTapped)
{
    // Stored before the screen opens, because the bell takes its first count from the store.
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "7");
    auto me = openMe();
    EXPECT_EQ(me->bellButton()->countLabel()->text(), "7");
    // Counts above 99 are shown as 99. The title of the bar item follows, which is why the tap
    // below looks for "消息(99)".
    me->updateMessageTip("120");
    EXPECT_EQ(me->bellButton()->countLabel()->text(), "99");
    EXPECT_TRUE(me->bellButton()->isShaking());

    // Records the badge text together with its tab, so one comparison shows which tab was updated,
    // with what, and how often.
    struct BadgeWatcher : CloudManagerDelegate {
        std::vector<std::string> texts;
        void didTabBadgeTextUpdate(const std::string& text, const std::string& tab) override { texts.push_back(text + "/" + tab); }
    };
    auto watcher = std::make_shared<BadgeWatcher>();
    manager.addDelegate(watcher);
    ASSERT_TRUE(tapNavigationItem(true, "消息(99)"));
    settle();
    // The manager is shared and outlives the test, so the watcher is taken off again as soon as
    // the tap has been handled.
    manager.removeDelegate(watcher.get());
    EXPECT_TRUE(me->bellButton()->countLabel()->isHidden());
    EXPECT_FALSE(me->bellButton()->isShaking());
    EXPECT_EQ(watcher->texts, (std::vector<std::string> { "0/TAB_SETTING" }));
    EXPECT_EQ(db.getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, ""), "0");
    auto inbox = navigation->topViewController();
    EXPECT_EQ(inbox->storyboardIdentifier(), "MessageNotificationViewController");
    EXPECT_EQ(inbox->valueForKey("isBookNotification"), nlohmann::json(false));
}

TEST_F(MoreViewControllerTest, AStoredZeroLeavesTheBellAsItIs)
{
    auto me = openMe();
    // Puts 3 on the bell while the store is set to 0 on the next line, so the two disagree on
    // purpose.
    me->updateMessageTip("3");
    db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
    // Opening the settings and coming back makes the screen appear again, the moment at which it
    // could take over the stored count.
    ASSERT_TRUE(tapNavigationItem(false, "设置"));
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(me->bellButton()->countLabel()->text(), "3");
}

TEST_F(MoreViewControllerTest, TheNewMarkStaysUntilTheRewardsScreenWasSeen)
{
    // The rewards row is shown to this user type; type 1 has no row in that section and could not
    // tap it.
    signIn(2);
    auto me = openMe();
    // SetUp removed the key, so the mark starts out visible.
    EXPECT_FALSE(me->hasNewFuncLabel()->isHidden());
    // The test writes the key itself, so it does not depend on the rewards screen doing so. The
    // mark is checked once the Me screen is back on top.
    UserDefaults::standard().setObject("USERECOMMENDSCHOOL", true);
    ASSERT_TRUE(tapRowWithText("推荐奖励"));
    settle();
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "RecommendSchool");
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(me->hasNewFuncLabel()->isHidden());
}

TEST_F(MoreViewControllerTest, TheOtherRowsOpenTheirScreens)
{
    struct Case {
        const char* row;
        const char* screen;
    };
    // The identifiers are compared letter by letter with those of the scenes, so the unusual
    // spelling in the first one has to stay as it is.
    for (const auto& [row, screen] : std::vector<Case> {
             { "我的话题", "PubulishMeViewController" },
             { "我的收藏", "MyCollectedViewController" },
             { "帮助与反馈", "OnlineHelpViewController" },
         }) {
        SCOPED_TRACE(row);
        // Opened anew for each row: the tap pushes a screen, and the next row has to be looked up
        // on the Me screen again.
        auto me = openMe();
        ASSERT_TRUE(tapRowWithText(row));
        settle();
        EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), screen);
        EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
    }
}

}
