// Push routing: which screen each payload opens, what is set on it, the class
// switch it asks for and the dashboard tab it lands on.
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"

#include "../store/store_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// The tests start on class 60; 57 is the account's second class and also the class of child 5. Ids
// such as 999 and 404 that appear below belong to neither the account's classes nor its children.
constexpr int64_t kRoutingUserId = 42;
constexpr int64_t kCurrentClass = 60;
constexpr int64_t kOtherOwnClass = 57;
constexpr int64_t kChildInOtherClass = 5;

// Fills in only the ids. The school is fixed at 1 because the tests here tell classes apart by
// classId alone.
std::shared_ptr<SimpleClassModel> simpleClass(int64_t classId)
{
    auto model = std::make_shared<SimpleClassModel>();
    model->classId = classId;
    model->schoolId = 1;
    return model;
}

// Fixture that stands in for the app shell. SetUp signs in an account with two classes and one
// child, builds a dashboard of real navigation stacks and installs hooks that point back into the
// fixture. The tests then send payloads through MyHelper and read the outcome from `switches`, the
// stored class id and the stacks.
struct RoutingTest : ::testing::Test {
    // Class ids in the order the switchClass hook received them, so a test can check both that a
    // switch was asked for and that it happened once.
    std::vector<int64_t> switches;
    std::shared_ptr<UITabBarController> dashboard = std::make_shared<UITabBarController>();
    // Moves the Discover and Setting tabs to the right. The tabIndex hook reads it at each call,
    // so a test may change it after SetUp.
    size_t tabOffset = 0;

    void SetUp() override
    {
        testing::signIn(kRoutingUserId);
        auto account = std::make_shared<AccountInfo>();
        account->userProfile = std::make_shared<UserProfile>();
        account->userProfile->userId = kRoutingUserId;
        account->classes = { simpleClass(kCurrentClass), simpleClass(kOtherOwnClass) };
        auto child = std::make_shared<ClassChildModel>();
        child->childId = kChildInOtherClass;
        child->classId = kOtherOwnClass;
        account->children = { child };
        // The lambda holds its own shared_ptr, which keeps the account alive after SetUp returns
        // and until the provider is replaced.
        AccountInfo::setCurrentAccountProvider([account] { return account; });
        // Class 60 has to be stored as the current one before a payload is routed: screens that
        // take a currentClassId fall back to this value, and isCurrentClass compares with it.
        DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, kCurrentClass);

        // Each tab is a navigation controller with one root screen, so a stack size of 1 means
        // nothing was pushed. Four tabs are needed because Setting sits at index 2 + 1 = 3 when
        // tabOffset is 1.
        std::vector<UIViewControllerPtr> tabs;
        for (int i = 0; i < 4; ++i)
            tabs.push_back(UINavigationController::make(std::make_shared<UIViewController>()));
        dashboard->setViewControllers(tabs);

        MyHelperHooks hooks;
        // Records the request and also stores the new class. A value read after the switch is
        // therefore the new class: attendance for child 5 expects both a switch to 57 and
        // currentClassId 57.
        hooks.switchClass = [this](int64_t classId) {
            switches.push_back(classId);
            DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, classId);
        };
        hooks.dashboard = [this] { return dashboard; };
        // The return type is spelled out because the branches return different types, an index in
        // some and nullopt at the end, and the lambda could not deduce one optional from them.
        hooks.tabIndex = [this](PushTab tab) -> std::optional<size_t> {
            switch (tab) {
            case PushTab::ClassGroup:
                return 0;
            case PushTab::Discover:
                return 1 + tabOffset;
            case PushTab::Setting:
                return 2 + tabOffset;
            }
            return std::nullopt;
        };
        MyHelper::setHooks(std::move(hooks));
    }

    void TearDown() override
    {
        // The hooks capture `this` and are held by MyHelper beyond the test, so they must be
        // dropped before the fixture is destroyed. The account provider is static too and is
        // cleared for the same reason of not leaking into the next test.
        MyHelper::setHooks({});
        AccountInfo::setCurrentAccountProvider(nullptr);
    }

    // Gives null if the tab at that index is not a navigation controller. The index is not
    // checked, so it must be below the four tabs made in SetUp.
    std::shared_ptr<UINavigationController> tab(size_t index) const
    {
        return std::dynamic_pointer_cast<UINavigationController>(dashboard->viewControllers()[index]);
    }

    // Wraps a payload as the notification that the notification-level entry points take;
    // pushRouteWithPayload takes the bare payload instead.
    static Notification remote(json payload) { return { "RemoteNotification", std::move(payload), {} }; }
};

TEST_F(RoutingTest, EachPayloadTypeOpensItsScreenWithItsSettings)
{
    // One payload with everything its route should carry. `values` is the full set of keyed values
    // and `switches` the full list of class requests, so an empty one states that nothing is set
    // or asked for.
    struct Case {
        json payload;
        std::string storyboard; // "" for screens made in code
        std::string screen;     // scene identifier or class name
        std::map<std::string, json> values;
        std::optional<std::string> title;
        bool hidesBar;
        PushTab tab;
        std::vector<int64_t> switches;
    };
    const int64_t own = kOtherOwnClass;
    // dataId may come as text or as a number, yet ids reach the screen as numbers: "123" becomes
    // postId 123, while receiverType stays the text "1" or "2". What dataId names depends on the
    // type. For PARENT_ATTENDANCE it is a child: 5 leads to class 57 and a switch, while the
    // unknown 404 keeps class 60 without one. The teacher group 9 is no class of the account, but
    // opens without a switch.
    const Case cases[] = {
        { { { "type", "TOPIC_POST" }, { "dataId", "123" } }, "", "TopicPostViewController", { { "postId", 123 } }, {}, true,
            PushTab::Discover, {} },
        { { { "type", "BOOK_DETAIL" }, { "dataId", 88 } }, "", "BookDetailNewViewController", { { "bookId", 88 } },
            "绘本详情", true, PushTab::ClassGroup, {} },
        { { { "type", "PICTURE_BOOK" }, { "dataId", "7" } }, "PictureBooks", "PictrueBooksParents", { { "childId", 7 } }, {},
            true, PushTab::ClassGroup, {} },
        { { { "type", "CHAT_MSG_GROUP" }, { "dataId", "57" } }, "ClassGroup", "Chat",
            { { "receiverType", "1" }, { "receiverId", 57 } }, {}, false, PushTab::ClassGroup, { own } },
        { { { "type", "CHAT_MSG_TEACHER_GROUP" }, { "dataId", "9" } }, "ClassGroup", "Chat",
            { { "receiverType", "2" }, { "receiverId", 9 } }, {}, false, PushTab::ClassGroup, {} },
        { { { "type", "SCHOOL_FOOD" } }, "ClassGroup", "SchoolFood", {}, {}, false, PushTab::ClassGroup, {} },
        { { { "type", "PARENT_WEEK_SUMMARY" }, { "dataId", "3" } }, "ClassGroup", "WeekSummaryLiveStatus",
            { { "currentClassId", kCurrentClass }, { "isShowHistoryBtn", true } }, {}, true, PushTab::ClassGroup, {} },
        { { { "type", "SCHOOL_NOTICE" }, { "dataId", own } }, "ClassGroup", "ClassNotice", {}, {}, false, PushTab::ClassGroup,
            { own } },
        { { { "type", "PARENT_CLASS_NOTICE" }, { "dataId", "57" } }, "ClassGroup", "ClassNotice", {}, {}, false,
            PushTab::ClassGroup, { own } },
        { { { "type", "PARENT_ALBUM_NEW" }, { "dataId", "57" } }, "ClassGroup", "ClassAlbum", {}, {}, false,
            PushTab::ClassGroup, { own } },
        { { { "type", "PARENT_CLASS_COURSE" }, { "dataId", "57" } }, "", "BabyScheduleViewController", {}, {}, true,
            PushTab::ClassGroup, { own } },
        { { { "type", "CHAT_MSG_PEER" }, { "dataId", "1" } }, "ClassGroup", "PeerChat", {}, {}, false, PushTab::ClassGroup, {} },
        { { { "type", "USER_BONUS_STATUS_UPDATE" } }, "Setting", "RecommendSchool", {}, {}, false, PushTab::Setting, {} },
        { { { "type", "PARENT_ATTENDANCE" }, { "dataId", "5" } }, "", "ParentAttendanceTableViewController",
            { { "currentClassId", own } }, {}, true, PushTab::ClassGroup, { own } },
        { { { "type", "PARENT_ATTENDANCE" }, { "dataId", "404" } }, "", "ParentAttendanceTableViewController",
            { { "currentClassId", kCurrentClass } }, {}, true, PushTab::ClassGroup, {} },
        { { { "type", "BOOK_SHOW" }, { "dataId", "31" } }, "", "BabyShowDetailController", { { "showId", 31 } }, {}, true,
            PushTab::ClassGroup, {} },
        { { { "type", "WEB_URL" }, { "dataId", "http://www.corvil.com/a?b=1" } }, "", "MyWebViewController",
            { { "address", "http://www.corvil.com/a?b=1" } }, {}, true, PushTab::ClassGroup, {} },
        // An absent dataId counts as 0: nothing to switch to.
        { { { "type", "PARENT_CLASS_NOTICE" } }, "ClassGroup", "ClassNotice", {}, {}, false, PushTab::ClassGroup, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.dump());
        switches.clear();
        // An earlier row may have switched to 57 through the hook. Without this reset the week
        // summary row, which follows the CHAT_MSG_GROUP row, would see 57 instead of the 60 it
        // expects.
        DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, kCurrentClass);

        // Building the route already asks for the class switch but shows nothing; the selected tab
        // and the stacks change only when the route is shown.
        auto route = MyHelper::pushRouteWithPayload(c.payload);
        // ASSERT rather than EXPECT, since the lines below dereference the route and its screen.
        ASSERT_TRUE(route);
        ASSERT_TRUE(route->screen);
        // No builder is registered for these screens in this test, so a placeholder takes their
        // place. It keeps the requested storyboard, identifier and values, which is what the
        // checks below read.
        EXPECT_EQ(route->screen->className(), "PlaceholderViewController");
        EXPECT_EQ(route->screen->storyboardName(), c.storyboard);
        EXPECT_EQ(route->screen->storyboardIdentifier(), c.screen);
        // Compares the whole map, so a surplus key fails the row just as a missing one does.
        EXPECT_EQ(route->screen->keyedValues(), c.values);
        EXPECT_EQ(route->screen->title(), c.title);
        EXPECT_EQ(route->screen->hidesBottomBarWhenPushed(), c.hidesBar);
        EXPECT_EQ(route->tab, c.tab);
        EXPECT_EQ(switches, c.switches);
    }
}

TEST_F(RoutingTest, PayloadsThatOpenNothing)
{
    // Covers a known-looking type without a screen, an unknown type, a type in the wrong case, a
    // missing type, a type that is not text, and payloads that are not objects at all. All of them
    // must give an empty result instead of throwing.
    const json payloads[] = {
        { { "type", "TEACHER_WEEK_SUMMARY_REPLY" }, { "dataId", "3" } },
        { { "type", "SOMETHING_NEW" }, { "dataId", "3" } },
        { { "type", "topic_post" }, { "dataId", "3" } },
        { { "dataId", "3" } },
        { { "type", 7 } },
        json::array({ "TOPIC_POST" }),
        nullptr,
    };
    for (const auto& payload : payloads) {
        EXPECT_FALSE(MyHelper::pushRouteWithPayload(payload)) << payload.dump();
        // The same payload goes through the full path as well, so that the checks after the loop
        // can prove no tab or stack was touched.
        EXPECT_FALSE(MyHelper::openViewControllerWithNotification(remote(payload))) << payload.dump();
    }
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(dashboard->selectedIndex(), 0u);
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);
}

TEST_F(RoutingTest, PushNamingAClassOfAnotherAccountSwitchesNothingAndOpensNothing)
{
    // 999 is in neither of the account's two classes, given both as text and as a number. The
    // route is refused as a whole; falling back to class 60 would show the user the wrong class's
    // chat or notices.
    const json payloads[] = {
        { { "type", "CHAT_MSG_GROUP" }, { "dataId", "999" } },
        { { "type", "SCHOOL_NOTICE" }, { "dataId", 999 } },
        { { "type", "PARENT_CLASS_COURSE" }, { "dataId", "999" } },
    };
    for (const auto& payload : payloads) {
        EXPECT_FALSE(MyHelper::pushRouteWithPayload(payload)) << payload.dump();
        EXPECT_FALSE(MyHelper::openViewControllerWithNotification(remote(payload))) << payload.dump();
    }
    EXPECT_TRUE(switches.empty());
    // The hook would have stored 999 here, so an unchanged 60 confirms that no switch slipped
    // through.
    EXPECT_EQ(DBManager::sharedInstance().getLongInformationItem(KEY_CURRENT_CLASS_ID), kCurrentClass);
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);
}

TEST_F(RoutingTest, WithoutAnAccountNoClassIsOurs)
{
    // Class 57 is accepted in the other tests only because the account lists it. With no account
    // there is no list to find it in, so the same payload is refused.
    AccountInfo::setCurrentAccountProvider(nullptr);
    EXPECT_FALSE(MyHelper::pushRouteWithPayload({ { "type", "CHAT_MSG_GROUP" }, { "dataId", "57" } }));
    EXPECT_TRUE(switches.empty());
}

TEST_F(RoutingTest, RegisteredScreensAreBuiltByTheirOwners)
{
    // A screen with a typed field. It takes postId itself and hands other keys to the base class,
    // which keeps them as keyed values.
    struct TopicPost : UIViewController {
        int64_t postId = 0;
        std::string className() const override { return "TopicPostViewController"; }
        void setValue(const std::string& key, const json& value) override
        {
            if (key == "postId")
                postId = value.get<int64_t>();
            else
                UIViewController::setValue(key, value);
        }
    };
    // Captured by reference in the builder below, so the builder must be unregistered before this
    // function returns.
    json webArguments;
    ScreenRegistry::shared().registerScreen("TopicPostViewController", [](const json&) { return std::make_shared<TopicPost>(); });
    ScreenRegistry::shared().registerScreen("MyWebViewController", [&webArguments](const json& arguments) {
        webArguments = arguments;
        return std::make_shared<UIViewController>();
    });
    // Scene builders take no arguments, unlike screen builders, so a storyboard screen gets its
    // values only after it has been made.
    StoryboardRegistry::shared().registerScene("ClassGroup", "Chat", [] { return std::make_shared<UIViewController>(); });

    auto post = MyHelper::viewControllerWithNotification(remote({ { "type", "TOPIC_POST" }, { "dataId", 12 } }));
    auto typed = std::dynamic_pointer_cast<TopicPost>(post);
    ASSERT_TRUE(typed);
    // The number can only have arrived through the overridden setValue, which shows that values
    // are set on the registered screen and not on a placeholder.
    EXPECT_EQ(typed->postId, 12);

    MyHelper::viewControllerWithNotification(remote({ { "type", "WEB_URL" }, { "dataId", "http://x/y" } }));
    // The web screen's address is already in the arguments passed to its builder, so a screen can
    // use it while being constructed.
    EXPECT_EQ(webArguments, (json { { "address", "http://x/y" } }));

    auto chat = MyHelper::viewControllerWithNotification(remote({ { "type", "CHAT_MSG_TEACHER_GROUP" }, { "dataId", 9 } }));
    ASSERT_TRUE(chat);
    // The plain class name shows that the registered scene was used instead of a placeholder; the
    // identifier and receiverType are still applied to it.
    EXPECT_EQ(chat->className(), "UIViewController");
    EXPECT_EQ(chat->storyboardIdentifier(), "Chat");
    EXPECT_EQ(chat->valueForKey("receiverType"), json("2"));

    // Both registries are shared by the whole process and TearDown does not touch them. A builder
    // left here would break the table test above, which expects placeholders.
    ScreenRegistry::shared().unregisterScreen("TopicPostViewController");
    ScreenRegistry::shared().unregisterScreen("MyWebViewController");
    StoryboardRegistry::shared().unregisterScene("ClassGroup", "Chat");
}

TEST_F(RoutingTest, ShowingSelectsTheTabResetsBothStacksAndPushes)
{
    // The user reads something deep in the Setting tab and in the class tab.
    auto deepInClassTab = std::make_shared<UIViewController>();
    // The class tab now holds two screens, its root and this one, which makes the size check
    // further down meaningful.
    tab(0)->pushViewController(deepInClassTab, false);
    auto deepInSetting = std::make_shared<UIViewController>();
    tab(2)->pushViewController(deepInSetting, false);
    dashboard->setSelectedIndex(2);

    ASSERT_TRUE(MyHelper::openViewControllerWithNotification(remote({ { "type", "CHAT_MSG_GROUP" }, { "dataId", "57" } })));
    EXPECT_EQ(dashboard->selectedIndex(), 0u);
    // Two again: the root plus the new chat. Had the old screen not been popped first, there would
    // be three.
    ASSERT_EQ(tab(0)->viewControllers().size(), 2u);
    EXPECT_EQ(tab(0)->topViewController()->storyboardIdentifier(), "Chat");
    // The Setting tab, which was selected when the push arrived, is back at its root too, although
    // the chat opened in another tab.
    EXPECT_EQ(tab(2)->viewControllers().size(), 1u);
    EXPECT_EQ(switches, (std::vector<int64_t> { kOtherOwnClass }));
}

TEST_F(RoutingTest, TopicPostsGoToTheDiscoverTabWhereverTheShellPutsIt)
{
    // Offset 0 puts Discover at tab 1 and offset 1 at tab 2. Each round thus lands on a stack that
    // still has only its root, and the size is 2 both times.
    for (size_t offset : { 0u, 1u }) {
        tabOffset = offset;
        // Starts from the first tab again, so the selected index has to come from this round's
        // push.
        dashboard->setSelectedIndex(0);
        ASSERT_TRUE(MyHelper::openViewControllerWithNotification(remote({ { "type", "TOPIC_POST" }, { "dataId", "3" } })));
        EXPECT_EQ(dashboard->selectedIndex(), 1 + offset);
        EXPECT_EQ(tab(1 + offset)->topViewController()->storyboardIdentifier(), "TopicPostViewController");
        EXPECT_EQ(tab(1 + offset)->viewControllers().size(), 2u);
    }
}

TEST_F(RoutingTest, NothingIsShownWithoutADashboard)
{
    // SCHOOL_FOOD needs no class switch, so its route can be built without hooks. Showing it needs
    // the dashboard hook and reports false.
    MyHelper::setHooks({});
    auto route = MyHelper::pushRouteWithPayload({ { "type", "SCHOOL_FOOD" } });
    ASSERT_TRUE(route);
    EXPECT_FALSE(MyHelper::showPushRoute(*route));
}

TEST_F(RoutingTest, SwitchClassIgnoresAbsentAndNonPositiveIds)
{
    // Zero, negatives, null and text that is no number, each dropped before the hook is reached.
    for (const json& id : { json("0"), json("-3"), json(nullptr), json(-3), json("abc") })
        MyHelper::switchClass(id);
    EXPECT_TRUE(switches.empty());
    MyHelper::switchClass("57");
    // 58 is not among the account's classes, yet the hook receives it: switchClass only rejects
    // ids that are not positive. Ownership is decided earlier, when a route is built.
    MyHelper::switchClass(58);
    EXPECT_EQ(switches, (std::vector<int64_t> { 57, 58 }));
}

TEST_F(RoutingTest, CurrentClassComparesTextsAndNumbers)
{
    // Compared with the 60 stored in SetUp. Text and number forms are equal, and a null id is
    // never the current class.
    EXPECT_TRUE(MyHelper::isCurrentClass("60"));
    EXPECT_TRUE(MyHelper::isCurrentClass(60));
    EXPECT_FALSE(MyHelper::isCurrentClass("57"));
    EXPECT_FALSE(MyHelper::isCurrentClass(nullptr));
}

}
}
