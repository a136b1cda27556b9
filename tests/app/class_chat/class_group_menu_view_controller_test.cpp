// The class-group menu: its rows as the store holds them, what each row
// shows, the service events that reload it, and what a tap on each opens.
#include "class_chat_test_support.h"

#include "app/features/class_chat/cells/class_group_menu_cell.h"
#include "app/features/class_chat/class_group_menu_view_controller.h"
#include "app/common/crop/navigation_title_view.h"
#include "app/common/share/loop_view.h"
#include "app/common/web/my_web_view_controller.h"

#include "core/helpers/date_helper.h"

#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/vendor/usage_analytics.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace sprout {
namespace {

class ClassGroupMenuScreenTest : public ClassChatScreenTest {
protected:
    std::shared_ptr<ClassGroupMenuViewController> menuScreen() const
    {
        return navigation ? std::dynamic_pointer_cast<ClassGroupMenuViewController>(navigation->viewControllers().front()) : nullptr;
    }

    std::vector<int64_t> shownMenuIds() const
    {
        std::vector<int64_t> ids;
        for (const auto& row : menuScreen()->dataSource())
            ids.push_back(row->menuId);
        return ids;
    }

    std::optional<int64_t> rowOfMenu(int64_t menuId) const
    {
        const auto& rows = menuScreen()->dataSource();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->menuId == menuId)
                return static_cast<int64_t>(i);
        return std::nullopt;
    }

    std::shared_ptr<ClassGroupMenuCell> cellOfRow(int64_t row) const
    {
        return std::dynamic_pointer_cast<ClassGroupMenuCell>(
            menuScreen()->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
    }

    // Shows the menu as the class tab does: its stack in a tab of the tab bar.
    void showMenuInTab()
    {
        navigation = platform::UINavigationController::make(
            platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateInitialViewController());
        auto tabs = std::make_shared<platform::UITabBarController>();
        tabs->setViewControllers({ navigation });
        window->setRootViewController(tabs);
        settle();
    }

    void storeActivity(const char* picture, const char* location)
    {
        SchoolActivity activity;
        activity.schoolId = kChatSchool;
        activity.title = "亲子运动会";
        activity.picture = picture;
        activity.location = location;
        EXPECT_TRUE(db.saveData(activity));
    }

    // The activity footer as the table shows it; null while none is shown.
    std::shared_ptr<ClassGroupActivityFooterView> shownFooter() const
    {
        for (const auto& view : menuScreen()->tableView()->subviews())
            if (auto footer = std::dynamic_pointer_cast<ClassGroupActivityFooterView>(view))
                return footer;
        return nullptr;
    }

    void closeFeature(const char* keyword)
    {
        VipPermission permission;
        permission.keyword = keyword;
        permission.schoolId = kChatSchool;
        permission.open = 0;
        EXPECT_TRUE(db.saveData(permission));
    }
};

TEST_F(ClassGroupMenuScreenTest, ShowsTheClassRowsNewestFirstEachSixtyOnePointsHigh)
{
    manager.createClassGroupMenu(kChatClass);
    setRow(2, kChatClass, "明天春游", 2'000'000, 3);
    setRow(1, kChatClass, "王老师: 大家好", 2'000'000, 150);
    setRow(6, kChatClass, "新照片", 3'000'000, 0);
    setRow(9, kChatOtherClass, "别的班", 9'000'000, 4);

    // The icons are the package's pictures named by menu number.
    for (const char* icon : { "group_menu_6@2x", "group_menu_1@2x", "group_menu_2@2x", "group_menu_3@2x" })
        platform::UIImage::registerNamedImage(icon, { 45, 45 });

    navigation = showMenu();
    platform::UIImage::unregisterNamedImages();
    ASSERT_NE(menuScreen(), nullptr);
    // The tab's page views are counted as the class circle's.
    ASSERT_FALSE(UsageAnalytics::shared().pageViews().empty());
    EXPECT_EQ(UsageAnalytics::shared().pageViews().back().name, "班级圈");
    // The class's name is the bar's title view, in the accent colour.
    auto titleView = std::dynamic_pointer_cast<NavigationTitleView>(menuScreen()->navigationItem().titleView);
    ASSERT_NE(titleView, nullptr);
    EXPECT_EQ(titleView->title(), "大一班");
    EXPECT_EQ(titleView->titleLabel()->text(), "大一班");
    // Newest first, equal times by menu number, then the rows without news
    // in menu-number order; the other class's rows are not listed.
    EXPECT_EQ(shownMenuIds(), (std::vector<int64_t> { 6, 1, 2, 3, 4, 5, 8, 9, 10, 12 }));

    auto table = menuScreen()->tableView();
    for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row)
        EXPECT_EQ(table->rectForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)).size.height, 61) << row;
    EXPECT_EQ(table->rectForFooterInSection(0).size.height, 0) << "no activity, no footer";

    struct Case {
        int64_t row;
        const char* title;
        const char* content;
        std::optional<int64_t> time;
        std::optional<std::string> count;
    };
    const std::vector<Case> cases {
        { 0, "班级相册", "新照片", 3'000'000, std::nullopt },
        { 1, "班级群", "王老师: 大家好", 2'000'000, "150" },
        { 2, "班级公告", "明天春游", 2'000'000, "3" },
        { 3, "周联系册", "", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        auto cell = cellOfRow(c.row);
        ASSERT_NE(cell, nullptr) << c.title;
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        EXPECT_EQ(cell->contentLabel()->text(), c.content) << c.title;
        EXPECT_EQ(!cell->timeLabel()->isHidden(), c.time.has_value()) << c.title;
        if (c.time) {
            EXPECT_EQ(cell->timeLabel()->text(), DateHelper::formaterTime(static_cast<double>(*c.time))) << c.title;
        }
        EXPECT_EQ(!cell->countLabel()->isHidden(), c.count.has_value()) << c.title;
        if (c.count) {
            EXPECT_EQ(cell->countLabel()->text(), *c.count) << c.title;
        }
        ASSERT_NE(cell->menuIcon()->image(), nullptr) << c.title;
    }
}

TEST_F(ClassGroupMenuScreenTest, ServiceEventsReloadTheRows)
{
    navigation = showMenu();
    ASSERT_NE(menuScreen(), nullptr);
    ASSERT_EQ(shownMenuIds().front(), 1) << "the screen made the class's rows when it loaded";
    auto titleView = std::dynamic_pointer_cast<NavigationTitleView>(menuScreen()->navigationItem().titleView);
    ASSERT_NE(titleView, nullptr);

    // News in a row moves it to the top at the next reload.
    setRow(10, kChatClass, "今日已到园", 5'000'000, 1);
    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateClassGroupMenu);
    settle();
    EXPECT_EQ(shownMenuIds().front(), 10);

    // A closed notice switch hides that row; the private chats stay even
    // with their switch closed.
    closeFeature("CLASS_NOTICE");
    closeFeature("PEER_CHAT");
    manager.getDelegate().invoke(&CloudManagerDelegate::didSyncVipPermission);
    settle();
    EXPECT_FALSE(rowOfMenu(2).has_value());
    EXPECT_TRUE(rowOfMenu(8).has_value());

    // A class switch shows the new class's name and rows.
    manager.createClassGroupMenu(kChatOtherClass);
    setRow(3, kChatOtherClass, "小二班的周报", 6'000'000, 2);
    manager.changeCurrentClass(kChatOtherClass);
    settle();
    EXPECT_EQ(menuScreen()->navigationItem().titleView, titleView) << "one title view for the screen's life";
    EXPECT_EQ(titleView->title(), "小二班");
    EXPECT_EQ(shownMenuIds().front(), 3);
    EXPECT_EQ(cellOfRow(0)->contentLabel()->text(), "小二班的周报");
}

TEST_F(ClassGroupMenuScreenTest, EachRowOpensItsScreenWithWhatItNeeds)
{
    setChildren({ kChatOtherClass, kChatClass });
    manager.createClassGroupMenu(kChatClass);
    setRow(11, 0, "李老师: 开会", 4'000'000, 0);
    navigation = showMenu();
    ASSERT_NE(menuScreen(), nullptr);

    struct Case {
        int64_t menuId;
        const char* storyboard;
        const char* identifier;
        nlohmann::json values;
        // Every screen the menu opens, by a segue too, leaves the tab bar
        // off the screen (it would cover the chat's input bar).
        bool hidesTabBar;
    };
    const std::vector<Case> cases {
        { 1, "ClassGroup", "Chat", { { "receiverType", 1 }, { "receiverId", kChatClass } }, true },
        { 2, "ClassGroup", "ClassNoticeViewController", nlohmann::json::object(), true },
        { 3, "ClassGroup", "WeekSummaryLiveStatus", { { "currentClassId", kChatClass }, { "isShowHistoryBtn", true } }, true },
        { 4, "", "BabyScheduleViewController", nlohmann::json::object(), true },
        { 5, "ClassGroup", "SchoolFood", nlohmann::json::object(), true },
        { 6, "ClassGroup", "ClassAlbumViewController", nlohmann::json::object(), true },
        { 8, "ClassGroup", "PeerChat", nlohmann::json::object(), true },
        { 9, "", "ClassMatesParentViewController", nlohmann::json::object(), true },
        { 10, "", "ParentAttendanceTableViewController", { { "currentClassId", kChatClass } }, true },
        { 11, "ClassGroup", "Chat", { { "receiverType", 2 }, { "receiverId", kChatSchool } }, true },
        // The only child of the account in this class is the second one.
        { 12, "PictureBooks", "PictrueBooksParents", { { "childId", 71 } }, true },
    };
    for (const auto& c : cases) {
        auto row = rowOfMenu(c.menuId);
        ASSERT_TRUE(row.has_value()) << c.menuId;
        ASSERT_TRUE(platform::tapRow(0, *row)) << c.menuId;
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.menuId;
        auto opened = navigation->topViewController();
        EXPECT_EQ(opened->storyboardName(), c.storyboard) << c.menuId;
        EXPECT_EQ(opened->storyboardIdentifier(), c.identifier) << c.menuId;
        for (const auto& [key, value] : c.values.items())
            EXPECT_EQ(opened->valueForKey(key), value) << c.menuId << " " << key;
        EXPECT_EQ(opened->hidesBottomBarWhenPushed(), c.hidesTabBar) << c.menuId;
        EXPECT_FALSE(menuScreen()->tableView()->indexPathForSelectedRow().has_value()) << "the tap deselects its row";
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Screens opened from the menu lead back to the class by its name, save the
// schedule, which says a plain "返回" until the title is next refreshed.
TEST_F(ClassGroupMenuScreenTest, ScreensOpenedHereLeadBackByTheClassName)
{
    manager.createClassGroupMenu(kChatClass);
    navigation = showMenu();
    ASSERT_NE(menuScreen(), nullptr);
    auto backItem = [this] { return menuScreen()->navigationItem().backBarButtonItem; };
    auto open = [this](int64_t menuId) {
        auto row = rowOfMenu(menuId);
        ASSERT_TRUE(row.has_value()) << menuId;
        ASSERT_TRUE(platform::tapRow(0, *row)) << menuId;
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << menuId;
    };
    auto back = [this] {
        navigation->popToRootViewControllerAnimated(false);
        settle();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int64_t opens;
        const char* title;
        platform::UIBarButtonItemStyle style;
    };
    const std::vector<Step> steps {
        { "loaded", [] {}, 2, "大一班", platform::UIBarButtonItemStyle::Bordered },
        { "the schedule", [] {}, 4, "返回", platform::UIBarButtonItemStyle::Done },
        { "the schedule's stays until the title is refreshed", [] {}, 2, "返回", platform::UIBarButtonItemStyle::Done },
        { "refreshed by the connection's news",
            [this] {
                manager.getDelegate().invoke(&CloudManagerDelegate::didWebSocketStatusUpdate);
                settle();
            },
            1, "大一班", platform::UIBarButtonItemStyle::Bordered },
        { "another class",
            [this] {
                manager.createClassGroupMenu(kChatOtherClass);
                manager.changeCurrentClass(kChatOtherClass);
                settle();
            },
            8, "小二班", platform::UIBarButtonItemStyle::Bordered },
    };
    for (const auto& step : steps) {
        step.act();
        open(step.opens);
        ASSERT_NE(backItem(), nullptr) << step.what;
        EXPECT_EQ(backItem()->title(), step.title) << step.what;
        EXPECT_EQ(backItem()->style(), step.style) << step.what;
        EXPECT_EQ(navigation->backButtonTitle(), step.title) << step.what << ": the opened screen's bar";
        back();
    }
}

// The school's activity banner ends the list, under the last row: the list
// carries it up with the rows and brings it into sight above the tab bar, and
// a tap on a picture opens that activity's page.
TEST_F(ClassGroupMenuScreenTest, TheActivityBannerEndsTheListAndComesUpAboveTheTabBar)
{
    MyWebViewController::registerScreen();
    storeActivity("/activity/1.png", "http://example.com/sports");
    storeActivity("", "http://example.com/no-picture");
    storeActivity("/activity/3.png", "http://example.com/books");
    manager.createClassGroupMenu(kChatClass);
    showMenuInTab();
    auto table = menuScreen()->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 10);
    EXPECT_EQ(table->rectForFooterInSection(0).size.height, 60);

    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    auto footer = shownFooter();
    ASSERT_NE(footer, nullptr);
    auto lastRow = table->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(9, 0));
    ASSERT_NE(lastRow, nullptr);
    EXPECT_EQ(platform::whereOutOfSight(*lastRow), std::nullopt);
    EXPECT_DOUBLE_EQ(footer->frameInWindow().minY(), lastRow->frameInWindow().maxY()) << "right under the last row";
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto banner = std::dynamic_pointer_cast<LoopView>(footer->subviews().front());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(platform::whereOutOfSight(*banner), std::nullopt);
    // The list runs on to the screen's foot, under the see-through tab bar:
    // the banner stops at the bar's top.
    const double bannerFoot = table->rectForFooterInSection(0).maxY() - table->contentOffset().y;
    EXPECT_DOUBLE_EQ(bannerFoot, table->bounds().size.height - platform::UITabBarController::kBarHeight);

    // Only the activities with a picture are in the banner, in stored order.
    struct Case {
        double offset; // the banner page shown, in banner widths
        const char* opens;
    };
    for (const Case& c : { Case { 1, "http://example.com/sports" }, Case { 2, "http://example.com/books" } }) {
        const double width = banner->bounds().size.width;
        banner->scrollView()->setContentOffset({ c.offset * width, 0 });
        banner->pages().at(static_cast<size_t>(c.offset))->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.opens;
        EXPECT_EQ(navigation->topViewController()->valueForKey("address"), c.opens);
        EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Activities synchronised while the menu is shown give it its footer at
// once; without a picture among them the footer keeps its room but shows no
// banner.
TEST_F(ClassGroupMenuScreenTest, ActivitiesWithoutPicturesLeaveAnEmptyFooter)
{
    navigation = showMenu();
    auto table = menuScreen()->tableView();
    EXPECT_EQ(table->rectForFooterInSection(0).size.height, 0);

    storeActivity("", "http://example.com/no-picture");
    manager.getDelegate().invoke(&CloudManagerDelegate::didSyncSchoolActivity);
    settle();
    EXPECT_EQ(table->rectForFooterInSection(0).size.height, 60);
    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    auto footer = shownFooter();
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->activityPictures().empty());
    EXPECT_TRUE(footer->subviews().empty()) << "no banner";
}

TEST_F(ClassGroupMenuScreenTest, PictureBooksOpenNothingWithoutAChildInTheClass)
{
    setChildren({ kChatOtherClass });
    navigation = showMenu();
    auto row = rowOfMenu(12);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(platform::tapRow(0, *row));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(menuScreen()->childrenInCurrentClass().empty());
}

}
}

namespace sprout {
namespace {

TEST_F(ClassGroupMenuScreenTest, PictureBooksOpenTheClassLendingDeskForATeacher)
{
    manager.currentAccount()->userProfile->userType = 2;
    navigation = showMenu();
    auto row = rowOfMenu(12);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(platform::tapRow(0, *row));
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto opened = navigation->topViewController();
    EXPECT_EQ(opened->storyboardName(), "PictureBooks");
    EXPECT_EQ(opened->storyboardIdentifier(), "TeacherBooksManger");
    EXPECT_EQ(opened->valueForKey("classId"), kChatClass);
    EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
}

TEST_F(ClassGroupMenuScreenTest, PictureBooksAskWhichChildWhenSeveralAreInTheClass)
{
    setChildren({ kChatClass, kChatClass });
    navigation = showMenu();
    auto row = rowOfMenu(12);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(platform::tapRow(0, *row));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_TRUE(platform::visibleViewWithText("选择孩子"));
    ASSERT_TRUE(platform::tapRowWithText("宝宝71"));
    settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "PictrueBooksParents");
    EXPECT_EQ(navigation->topViewController()->valueForKey("childId"), 71);
    // The popover fades out.
    clock->advance(platform::secondsToDuration(1));
    settle();
    EXPECT_FALSE(platform::visibleViewWithText("选择孩子"));
}

}
}
