/*
 * Launches the application against a scripted back end and checks the tab bar that accounts and
 * guests get: its tabs, pictures, badges and dots, and where pushes, syncs and signing out lead. A
 * test stores the account or settings, launches, then drives the dashboard through its callbacks,
 * taps or notifications, and reads the result from tab items, navigation stacks and the window.
 * Settings, database, cloud manager and audio player are reached through shared instances, so they
 * are prepared before the launch, and startOver separates several launches in one test.
 */
#include "app/shell/shell_test_support.h"

#include "app/common/media/audio_book_player.h"

#include "core/model/informations.h"
#include "core/model/topic_records.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

using namespace sprout;
using namespace sprout::platform;

namespace {

// A tab without a selected image adds an empty string, so the names after it keep their places in
// the comparison. The rendering mode is checked here too, with EXPECT, so one bad tab does not
// hide the others.
std::vector<std::string> selectedImageNames(const UITabBarController& tabs)
{
    std::vector<std::string> names;
    for (const auto& tab : tabs.viewControllers()) {
        const auto& image = tab->tabBarItem().selectedImage;
        names.push_back(image ? image->name : "");
        EXPECT_TRUE(image && image->renderingMode == UIImageRenderingMode::AlwaysOriginal);
    }
    return names;
}

// An index past the last tab throws from at(), and a tab that is no navigation stack gives null.
// Callers dereference the result at once, so they pass the index of a tab they know exists.
std::shared_ptr<UINavigationController> stackAt(const DashBoardViewController& dashboard, int index)
{
    return std::dynamic_pointer_cast<UINavigationController>(dashboard.viewControllers().at(static_cast<size_t>(index)));
}

}

class DashboardTest : public ShellTest { };

TEST_F(DashboardTest, TabsFollowTheAccountsRole)
{
    // The expected indexes follow from the layout: the audio tab takes place 2, which moves
    // discover from 2 to 3 and setting from 3 to 4. Without a class there is no class tab, so
    // discover moves up to 1, and 100 is the answer for a tab the layout lacks.
    struct Case {
        const char* name;
        bool inClass;
        bool audio;
        std::vector<std::string> images;
        int classGroup, discover, setting;
    };
    const Case cases[] = {
        { "in a class with the audio tab", true, true,
          { "底部导航_成长记_选中", "底部导航_班级圈_选中", "beauty_play_btn_n@2x", "底部导航_探索_选中", "底部导航_我_选中" }, 1, 3, 4 },
        { "in a class", true, false, { "底部导航_成长记_选中", "底部导航_班级圈_选中", "底部导航_探索_选中", "底部导航_我_选中" }, 1, 2, 3 },
        { "in no class", false, false, { "底部导航_成长记_选中", "底部导航_探索_选中", "底部导航_我_选中" }, 100, 1, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is written before the launch, so the dashboard the launch brings up finds it
        // already there.
        if (c.audio)
            Settings::shared().set("audioBookAccount", "13800000000");
        launchSignedIn(c.inClass);
        auto tabs = dashboard();
        EXPECT_EQ(selectedImageNames(*tabs), c.images);
        EXPECT_EQ(tabs->tabIndexForClassGroup(), c.classGroup);
        EXPECT_EQ(tabs->tabIndexForDiscover(), c.discover);
        EXPECT_EQ(tabs->tabIndexForSetting(), c.setting);
        EXPECT_EQ(tabs->tabIndexForName("TAB_HOME_PAGE"), 0);
        EXPECT_EQ(tabs->tabIndexForName("TAB_UNKNOWN"), 100);
        // Comparing the presence of the button with the case's flag checks both directions: it is
        // there with the audio tab and absent without it.
        EXPECT_EQ(tabs->tabBar()->viewWithTag(kTabBarAudioButtonTag) != nullptr, c.audio);
        EXPECT_EQ(tabs->tabBar()->tintColor(), UIColor::rgb(250, 115, 101));
        // Tabs that do not exist yet open as placeholders of their scenes.
        EXPECT_EQ(stackAt(*tabs, 0)->topViewController()->storyboardIdentifier(), "BabyShowParent");
        startOver();
    }
}

// Each dashboard's tab shows a picture in both states: the unselected one
// (and the title) its scene brings, drawn as a template in the bar's grey,
// and the selected one the dashboard sets, drawn as it is. The audio
// layout's blank middle tab shows only the play button, while selected.
TEST_F(DashboardTest, EveryTabBringsItsTitleAndUnselectedPictureFromItsScene)
{
    // What a tab should show while unselected. An empty image name marks the blank tab, for which
    // a missing picture is the right result.
    struct Tab {
        std::string title;
        std::string image;
    };
    const Tab growth { "成长记", "底部导航_成长记" }, classGroup { "班级圈", "底部导航_班级圈" },
        discover { "探索", "底部导航_探索" }, me { "我", "底部导航_我" }, blank { "", "" };
    struct Case {
        const char* name;
        bool signedIn, inClass, audio;
        std::vector<Tab> tabs;
    };
    const Case cases[] = {
        { "guest", false, false, false, { growth, discover, me } },
        { "in no class", true, false, false, { growth, discover, me } },
        { "in a class", true, true, false, { growth, classGroup, discover, me } },
        { "in a class with the audio tab", true, true, true, { growth, classGroup, blank, discover, me } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.audio)
            Settings::shared().set("audioBookAccount", "13800000000");
        // A guest is launched with no account stored, so this branch sets the last version itself
        // and calls launch directly.
        if (c.signedIn) {
            launchSignedIn(c.inClass);
        } else {
            setLastVersion(kShellTestVersion);
            launch();
        }
        // The cast goes to the common base class, because a guest's root is a different controller
        // from the signed-in dashboard.
        auto tabs = std::dynamic_pointer_cast<UITabBarController>(root());
        ASSERT_NE(tabs, nullptr);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(tabs->viewControllers().size(), c.tabs.size());
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& item = tabs->viewControllers()[i]->tabBarItem();
            ASSERT_NE(item.selectedImage, nullptr);
            EXPECT_EQ(item.selectedImage->renderingMode, UIImageRenderingMode::AlwaysOriginal);
            // The blank tab has no unselected image, so the checks below, which dereference it,
            // have to be skipped.
            if (c.tabs[i].image.empty()) {
                EXPECT_EQ(item.image, nullptr);
                continue;
            }
            // The title is optional; a tab with none reads as an empty string and fails against
            // the expected title instead of throwing.
            EXPECT_EQ(item.title.value_or(""), c.tabs[i].title);
            ASSERT_NE(item.image, nullptr);
            EXPECT_EQ(item.image->name, c.tabs[i].image);
            EXPECT_NE(item.image->renderingMode, UIImageRenderingMode::AlwaysOriginal);
        }
        startOver();
    }
}

// The account with the audio tab opens the player with its list from the
// tab bar's button; the dashboard coming on screen again fades it out, and
// the book goes on.
TEST_F(DashboardTest, TheAudioButtonOpensThePlayerAndTheDashboardFadesIt)
{
    // One book is served, and the player's title further down carries that count as its 1.
    backend.on("GET", "/api/rest/v4/book/list",
               ScriptedReply::json(nlohmann::json::array({ { { "bookId", 1 }, { "title", "绘本1" }, { "audio", true } } })));
    Settings::shared().set("audioBookAccount", "13800000000");
    // The one player of the process, as a start makes it (earlier tests may
    // have made one against their own back end).
    LumoAudioBookListView::resetForTesting();
    launchSignedIn(true);
    auto tabs = dashboard();
    auto button = std::dynamic_pointer_cast<LumoAudioButton>(tabs->tabBar()->viewWithTag(kTabBarAudioButtonTag));
    ASSERT_TRUE(button);
    // Sending the control event stands for the tap; settle then lets the book list arrive before
    // the player is inspected.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto window = UIApplication::sharedApplication().keyWindow();
    // The player is looked up in the window and not among the dashboard's views, by the tag it
    // carries.
    auto player = std::dynamic_pointer_cast<LumoAudioBookListView>(window->viewWithTag(LumoAudioBookListView::kPlayerTag));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->audioListViewType(), LumoAudioBookListView::kTypeTogether);
    EXPECT_EQ(player->alpha(), 1);
    EXPECT_EQ(player->listView()->titleLabel()->text(), "有声绘本（1)");

    // Presenting and dismissing without animation makes the dashboard appear again at once. The
    // second that follows gives the fade time to reach 0.
    tabs->presentViewController(std::make_shared<UIViewController>(), false);
    tabs->dismissViewControllerAnimated(false);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(player->alpha(), 0);
    // The faded player is still the same view in the window: it is made invisible, not removed.
    EXPECT_EQ(window->viewWithTag(LumoAudioBookListView::kPlayerTag), player);
    // The player and the setting outlive this test, so both are put back for the tests that
    // follow.
    LumoAudioBookListView::resetForTesting();
    Settings::shared().clear("audioBookAccount");
}

TEST_F(DashboardTest, BadgesDotsAndTheIconBadge)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    auto& application = UIApplication::sharedApplication();

    tabs->didTabBadgeTextUpdate("3", "TAB_CLASS_GROUP");
    tabs->didTabBadgeTextUpdate("5", "TAB_SETTING");
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem().badgeValue, "3");
    // The icon shows 1, neither the 3 nor the 5 of the tabs nor their sum of 8.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 1);

    // A text badge wins over the dot; removing it brings the dot back.
    tabs->didTabBadgePointUpdate(true, "TAB_SETTING");
    auto dot = tabs->redDotForTabIndex(3);
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isHidden());
    // Four tabs share 320 points, 80 each. Half a tab plus 10 is 50, and three tabs to the left
    // add 240, so the dot starts at x = 290, 5 from the top, and is 8 by 8.
    EXPECT_EQ(dot->frame(), (CGRect { 320.0 / 4 * 0.5 + 10 + 3 * 320.0 / 4, 5, 8, 8 }));
    // The text "0" counts as no badge, just as the empty string does for the class tab below.
    tabs->didTabBadgeTextUpdate("0", "TAB_SETTING");
    EXPECT_FALSE(dot->isHidden());
    tabs->didTabBadgeTextUpdate("", "TAB_CLASS_GROUP");
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);

    // Names and indexes that are no tab change nothing.
    tabs->didTabBadgeTextUpdate("9", "TAB_UNKNOWN");
    tabs->addBadge("9", -1);
    tabs->addBadgeLabelForTabIndex(7);
    // No tab may hold a badge now: the two set earlier were removed, and the three calls above
    // named no tab.
    for (const auto& tab : tabs->viewControllers())
        EXPECT_FALSE(tab->tabBarItem().badgeValue.has_value());
    EXPECT_EQ(tabs->redDotForTabIndex(7), nullptr);

    // Switching the point off takes the dot away altogether, so the lookup gives null, whereas a
    // text badge merely hid it.
    tabs->didTabBadgePointUpdate(false, "TAB_SETTING");
    EXPECT_EQ(tabs->redDotForTabIndex(3), nullptr);
}

TEST_F(DashboardTest, SelectingDiscoverClearsItsDotAndIsRemembered)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    // With a class and no audio tab, discover stands at index 2; the finished sync puts a dot
    // there for the tap to clear.
    tabs->didSyncDiscoverData();
    ASSERT_NE(tabs->redDotForTabIndex(2), nullptr);
    ASSERT_TRUE(tabs->tapTab(2));
    EXPECT_EQ(tabs->redDotForTabIndex(2), nullptr);
    // The remembered index is read from the class, not from this dashboard; signing out sets it
    // back to 0, as a later test checks.
    EXPECT_EQ(DashBoardViewController::rememberedTabIndex(), 2);
}

TEST_F(DashboardTest, LeavingTheClassRebuildsTheTabs)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    tabs->didTabBadgeTextUpdate("4", "TAB_CLASS_GROUP");
    // The new account goes into the database and the cloud manager before the dashboard is told,
    // because didUpdateAccountInfo takes no argument and finds the account in that shared state.
    storeSignedInAccount(shellParentData(false));
    CloudManager::sharedInstance().setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());

    tabs->didUpdateAccountInfo();

    EXPECT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(tabs->tabIndexForClassGroup(), 100);
    // The class name no longer leads to a tab, so this badge must land nowhere. The loop also
    // shows that the earlier badge did not pass to the tab now standing in the class tab's place.
    tabs->didTabBadgeTextUpdate("4", "TAB_CLASS_GROUP");
    for (const auto& tab : tabs->viewControllers())
        EXPECT_FALSE(tab->tabBarItem().badgeValue.has_value());
}

// The inbox's new-message fetch of a sign-in runs beside the dashboard's
// creation and may end before the dashboard listens, or before a rebuild of
// the tabs; the Me tab shows the count in every order.
TEST_F(DashboardTest, TheMeTabShowsTheInboxCountWhicheverComesFirst)
{
    // One new general message arrives: the fetch stores the count 1 and
    // sends it to whoever listens then.
    auto countArrives = [this] {
        backend.on("GET", "/api/rest/v4/user/message/list/sync/new/*",
            ScriptedReply::json({ { "userMessages",
                                    { { { "id", 900 }, { "type", "LIKE_CHILD_RECORD" }, { "category", "USER_MESSAGE" },
                                        { "createTime", 4102444800000 }, { "content", "赞了我" } } } },
                { "syncTime", 1 } }));
        CloudManager::sharedInstance().asyncRequestGetNewMessage();
        settle();
    };
    // Stored messages and the unread count are wiped first, so a badge of 1 can come from nothing
    // but countArrives. The account is made current last, loaded from what was just stored.
    auto signedInWithNothingUnread = [](bool inClass) {
        storeSignedInAccount(shellParentData(inClass));
        auto& db = DBManager::sharedInstance();
        (void)db.cleanTableData<UserMessage>();
        db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
        CloudManager::sharedInstance().setCurrentAccount(db.loadAccountInfo());
    };
    // The index is asked for afresh on each call, because a rebuild moves the Me tab, here from 2
    // to 3. With no dashboard the text in brackets fails the comparison readably instead of
    // dereferencing null.
    auto meTabBadge = [this] {
        auto tabs = dashboard();
        return tabs ? tabs->viewControllers().at(static_cast<size_t>(tabs->tabIndexForSetting()))->tabBarItem().badgeValue
                    : std::optional<std::string>("(no dashboard)");
    };

    {
        SCOPED_TRACE("the count before the dashboard listens");
        setLastVersion(kShellTestVersion);
        signedInWithNothingUnread(true);
        // No dashboard exists yet to hear the count, so it can reach the badge only through what
        // the fetch stored.
        countArrives();
        launch();
        EXPECT_EQ(meTabBadge(), std::optional<std::string>("1"));
    }
    startOver();
    {
        SCOPED_TRACE("the count before the tabs are rebuilt for a class");
        setLastVersion(kShellTestVersion);
        signedInWithNothingUnread(false);
        launch();
        countArrives();
        ASSERT_EQ(meTabBadge(), std::optional<std::string>("1"));
        storeSignedInAccount(shellParentData(true));
        CloudManager::sharedInstance().setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());
        // The rebuild replaces three tabs by four, and the new Me tab must take the count over
        // without another fetch.
        dashboard()->didUpdateAccountInfo();
        EXPECT_EQ(dashboard()->viewControllers().size(), 4u);
        EXPECT_EQ(meTabBadge(), std::optional<std::string>("1"));
    }
    startOver();
    {
        SCOPED_TRACE("the count after the dashboard");
        setLastVersion(kShellTestVersion);
        signedInWithNothingUnread(true);
        launch();
        // A stored count of "0" shows as no badge at all, not as a zero.
        EXPECT_EQ(meTabBadge(), std::nullopt);
        countArrives();
        EXPECT_EQ(meTabBadge(), std::optional<std::string>("1"));
    }
}

TEST_F(DashboardTest, TappedPushOpensOnItsTabWithBothStacksAtTheirRoots)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    ASSERT_TRUE(tabs->tapTab(0));
    // A second screen on the first tab gives the push something to clear: this stack must be back
    // at one screen afterwards, although the topic opens on another tab.
    stackAt(*tabs, 0)->pushViewController(std::make_shared<UIViewController>(), false);

    NotificationCenter::defaultCenter().postNotificationName("RemoteNotification", nlohmann::json { { "type", "TOPIC_POST" }, { "dataId", 1234 } });

    EXPECT_EQ(tabs->selectedIndex(), 2u);
    auto discover = stackAt(*tabs, 2);
    // Two screens are the tab's root and the topic; more would mean the stack was not returned to
    // its root first.
    ASSERT_EQ(discover->viewControllers().size(), 2u);
    EXPECT_EQ(discover->topViewController()->storyboardIdentifier(), "TopicPostViewController");
    EXPECT_EQ(stackAt(*tabs, 0)->viewControllers().size(), 1u);
}

// A tapped private-chat push opens the list of private conversations on the
// class tab; the scene it names is the one the class menu's row opens.
TEST_F(DashboardTest, TappedPrivateChatPushOpensTheConversationList)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    NotificationCenter::defaultCenter().postNotificationName("RemoteNotification", nlohmann::json { { "type", "CHAT_MSG_PEER" }, { "dataId", "43" } });
    ASSERT_EQ(tabs->selectedIndex(), static_cast<size_t>(tabs->tabIndexForClassGroup()));
    auto stack = stackAt(*tabs, tabs->tabIndexForClassGroup());
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(stack->topViewController()->className(), "PeerChatMenuViewController");
}

// The guest's Me tab is the Me screen in a stack of its own, not an empty
// scene; a tap on it asks the guest to sign in and stays where it was.
// A guest has no account: the guest's Me tab is a screen of its own that,
// loaded when the tab is tapped, asks for no counters (the request would go
// without a session key and be refused).
TEST_F(DashboardTest, GuestsMeTabIsTheGuestsOwnScreenAndAsksForNoCounters)
{
    setLastVersion(kShellTestVersion);
    launch();
    auto guest = std::dynamic_pointer_cast<UITabBarController>(root());
    ASSERT_EQ(rootClass(), "VisitorDashBoardController");
    ASSERT_EQ(guest->viewControllers().size(), 3u);
    auto me = std::dynamic_pointer_cast<UINavigationController>(guest->viewControllers()[2]);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->viewControllers().front()->className(), "VisitorMeViewController");
    ASSERT_TRUE(guest->tapTab(2));
    (void)me->viewControllers().front()->view();
    settle();
    for (const auto& request : backend.requests())
        EXPECT_NE(request.path, "/api/rest/v4/app/config") << request.target;
}

TEST_F(DashboardTest, ClassGroupPushWithoutAClassOpensOnTheFirstTab)
{
    launchSignedIn(false);
    auto tabs = dashboard();
    auto chat = UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
    // Without a class the index passed here is 100, which is no tab, and the dashboard falls back
    // to the first one.
    tabs->pushViewController(chat, tabs->tabIndexForClassGroup());
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(stackAt(*tabs, 0)->topViewController(), chat);

    NotificationCenter::defaultCenter().postNotificationName("peerChat", nlohmann::json { { "userId", 77 } });
    // The earlier chat has the same storyboard identifier, so the receiver's type and id are what
    // tell the new screen from it. The type is expected as text, the id as a number.
    auto peer = stackAt(*tabs, 0)->topViewController();
    EXPECT_EQ(peer->storyboardIdentifier(), "Chat");
    EXPECT_EQ(peer->valueForKey("receiverType"), nlohmann::json("3"));
    EXPECT_EQ(peer->valueForKey("receiverId"), nlohmann::json(77));
}

TEST_F(DashboardTest, SignedOutDashboardHandsOverToSignInAndStopsListening)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    // The test's own pointer keeps the old dashboard alive after it leaves the screen, so its
    // stacks can still be looked at after the last notification.
    tabs->didLogoffWithSuccess();

    auto login = root();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->storyboardIdentifier(), "login");
    // The scene is a navigation stack; its sign-in screen learns it is the root.
    auto stack = std::dynamic_pointer_cast<UINavigationController>(login);
    auto signIn = stack && stack->topViewController() ? stack->topViewController() : login;
    EXPECT_EQ(signIn->valueForKey("isSetRootVC"), nlohmann::json(true));
    // The dashboard object still exists here, so the instance was given up by the sign-out itself
    // and not by destruction.
    EXPECT_EQ(DashBoardViewController::getInstance(), nullptr);
    EXPECT_EQ(DashBoardViewController::rememberedTabIndex(), 0);

    NotificationCenter::defaultCenter().postNotificationName("RemoteNotification", nlohmann::json { { "type", "TOPIC_POST" }, { "dataId", 1 } });
    EXPECT_EQ(stackAt(*tabs, 2)->viewControllers().size(), 1u);
}

TEST_F(DashboardTest, SyncShowsItsHudAndLocksTheTabBar)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    tabs->didStartSyncData();
    ASSERT_NE(tabs->progressHUD(), nullptr);
    EXPECT_TRUE(tabs->progressHUD()->isShowing());
    EXPECT_EQ(tabs->progressHUD()->labelText(), "努力加载数据中，请稍候...");
    EXPECT_FALSE(tabs->tabBar()->isUserInteractionEnabled());
    tabs->failForSyncData();
    // The indicator object stays after the failure and only stops showing, so it can still be
    // asked.
    EXPECT_FALSE(tabs->progressHUD()->isShowing());
    EXPECT_TRUE(tabs->tabBar()->isUserInteractionEnabled());

    tabs->didPublishChildRecord(true, nullptr);
    EXPECT_EQ(tabs->statusNotification(), "发布成功!");
    // One millisecond past the three seconds a notice stays.
    advance(std::chrono::milliseconds(3001));
    EXPECT_EQ(tabs->statusNotification(), std::nullopt);
}

TEST_F(DashboardTest, StatusNoticesLieOverTheStatusBarInTheDashboardsStyleForThreeSeconds)
{
    launchSignedIn(true);
    auto tabs = dashboard();
    auto style = StatusBanner::shared().styleNamed("NotififyStyle");
    ASSERT_TRUE(style) << "registered when the dashboard loads";
    EXPECT_EQ(style->progressBarColor, (UIColor { 0.986, 0.062, 0.598, 1 }));
    EXPECT_EQ(style->animationType, StatusBannerAnimation::Move);

    // The first notice starts at 0 ms and the second at 2000 ms. At 4000 ms the first one's three
    // seconds are over but the second must still show; at 5001 ms it is gone too.
    tabs->showStatusNotifcation("签到完成奖励5豆");
    advance(std::chrono::milliseconds(2000));
    tabs->showStatusNotifcation("发布成功!");
    std::string screen = dumpScreen();
    EXPECT_NE(screen.find("StatusBanner (0,0,320,20) bg=#000000CC style=NotififyStyle\n"
                          "      UILabel (0,0,320,20) no-touch \"发布成功!\" font=System-Bold 13 color=#44FF02 centred\n"),
        std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("签到完成奖励5豆"), std::string::npos) << "the newer notice replaces the older";
    advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(tabs->statusNotification(), "发布成功!") << "the older notice's time is not the newer one's";
    advance(std::chrono::milliseconds(1001));
    EXPECT_EQ(tabs->statusNotification(), std::nullopt);
    EXPECT_EQ(dumpScreen().find("StatusBanner"), std::string::npos);
}
