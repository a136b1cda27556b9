// The Discover tab: the circle list and its failure view, the pager's pages
// per circle kind, circles joined elsewhere, the rebuild after the channel
// editor; and a circle column's header, paging, likes and joining.
#include "topics_test_support.h"

#include "app/features/topics/discover_view_controller.h"
#include "app/features/topics/topic_cicle_cloumn_view_controller.h"

#include "app/common/topic_cards/topic_cloumn_cell.h"

#include "core/helpers/screen_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {
namespace {

// The tab loads its circles from here. The pages' own requests go to paths under /menu/, without
// the s, so the two are scripted apart.
const std::string kMenus = std::string(kTopicsBase) + "/menus";

class DiscoverTest : public TopicsScreenTest {
protected:
    // Makes the tab from its storyboard, as a cast of the initial screen. The tests look at the
    // pager or the failure view right after this returns, so the menus reply has to be scripted
    // before the call.
    std::shared_ptr<DiscoverViewController> openHome()
    {
        auto home = std::dynamic_pointer_cast<DiscoverViewController>(
            platform::UIStoryboard::storyboardWithName("Discover").instantiateInitialViewController());
        show(home);
        return home;
    }

    // Joins class name and title into one string per page, so a single comparison checks the kind,
    // the title and the order. A page without a title ends in the colon.
    static std::vector<std::string> pageClasses(DiscoverCloumnRootViewController& pager)
    {
        std::vector<std::string> classes;
        for (const auto& page : pager.pages())
            classes.push_back(page->className() + ":" + page->title().value_or(""));
        return classes;
    }

    // Sends the notification a column posts after a successful join, so the pager can be tested
    // without opening one. The values are strings, as they are in the column's own message.
    static void postJoin(const platform::UserInfo& info)
    {
        platform::NotificationCenter::defaultCenter().postNotificationName(kAddTopicCiccleMenuNotification, {}, info);
    }
};

// Four circles give three pages, as 未加入 is not joined. Type 3 gives the web page, while type 1 and
// the helper's default type give the native column. Pages and title labels keep the order of the
// server's list.
TEST_F(DiscoverTest, OnePagePerJoinedCircleAndAWebPageForShowTypeThree)
{
    backend.on("GET", kMenus,
        ScriptedReply::json({ circle(1, "未加入", false), circle(2, "育儿", true, 1), circle(3, "主页", true, 3), circle(4, "手工", true) }));
    // The wildcard answers what the native pages ask for under their own circles, so their loads
    // need no script of their own.
    backend.on("GET", std::string(kTopicsBase) + "/menu/*", ScriptedReply::json(nlohmann::json::array()));
    auto home = openHome();
    ASSERT_TRUE(home->pager());
    EXPECT_EQ(pageClasses(*home->pager()),
        (std::vector<std::string> { "TopicCicleCloumnViewController:育儿", "TopicCircleCloumnWebViewController:主页",
            "TopicCicleCloumnViewController:手工" }));
    EXPECT_EQ(home->pager()->titleLabels(), (std::vector<std::string> { "育儿", "主页", "手工" }));
    EXPECT_FALSE(home->loadFaildView());
}

// The failure view and the pager exclude each other: the failed load builds no pager, and the good
// one takes the failure view off the screen.
TEST_F(DiscoverTest, AFailedLoadShowsTheRetryViewAndATapLoadsAgain)
{
    backend.on("GET", kMenus, ScriptedReply::error(500, 500, "坏了"));
    auto home = openHome();
    ASSERT_TRUE(home->loadFaildView());
    EXPECT_TRUE(home->loadFaildView()->superview());
    EXPECT_FALSE(home->pager());
    // The text is searched for among the view's direct subviews, so the test does not depend on
    // their order.
    bool found = false;
    for (const auto& view : home->loadFaildView()->subviews())
        if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view))
            found = found || label->text() == DiscoverViewController::kFailText;
    EXPECT_TRUE(found);

    // The error must be cleared before the tap, or the second load could be answered by it again.
    // Clearing the script keeps the record of requests, which is why both loads are counted at the
    // end.
    backend.clearScript();
    backend.on("GET", kMenus, ScriptedReply::json(nlohmann::json::array()));
    home->loadFaildView()->tap();
    settle();
    // The view object still exists after the retry; what has gone is its place in the view tree.
    EXPECT_FALSE(home->loadFaildView()->superview());
    ASSERT_TRUE(home->pager());
    // An empty list builds a pager without pages.
    EXPECT_TRUE(home->pager()->pages().empty());
    EXPECT_EQ(requestCount("GET", kMenus), 2);
}

// Of the five messages only the first adds a page. The pager compares ids to drop a repeat, and a
// message without an id cannot add a circle.
TEST_F(DiscoverTest, CirclesJoinedElsewhereGetOneNativePageEach)
{
    // The list is built with array() because braces around a single json value can be taken as
    // that value itself and not as a list of one.
    backend.on("GET", kMenus, ScriptedReply::json(nlohmann::json::array({ circle(2, "育儿", true) })));
    backend.on("GET", std::string(kTopicsBase) + "/menu/*", ScriptedReply::json(nlohmann::json::array()));
    auto home = openHome();
    auto pager = home->pager();
    ASSERT_TRUE(pager);
    // A web circle arriving this way becomes a native column.
    postJoin({ { "topicMenuId", "9" }, { "name", "主页" }, { "showType", "3" }, { "joined", "YES" } });
    // The same circle again, one without an id and an empty one add nothing.
    postJoin({ { "topicMenuId", "9" }, { "name", "主页" }, { "showType", "3" }, { "joined", "YES" } });
    postJoin({ { "name", "无编号" } });
    postJoin({});
    settle();
    // Circle 9 has type 3 and would be a web page if it came from the menus request. Arriving by
    // notification it gets the native class.
    EXPECT_EQ(pageClasses(*pager),
        (std::vector<std::string> { "TopicCicleCloumnViewController:育儿", "TopicCicleCloumnViewController:主页" }));
    EXPECT_EQ(pager->cloumnArray().size(), 2u);
    // The new page goes in at the end and the selection stays on the first one.
    EXPECT_EQ(pager->pageControl()->selectedSegmentIndex(), 0);
}

// The saved list sets both which pages exist and their order: 生活 now comes before 育儿, and 手工 is
// dropped because it is marked as not joined.
TEST_F(DiscoverTest, TheEditorsListRebuildsThePagesOnPageZero)
{
    backend.on("GET", kMenus, ScriptedReply::json({ circle(2, "育儿", true), circle(3, "手工", true), circle(4, "生活", true) }));
    backend.on("GET", std::string(kTopicsBase) + "/menu/*", ScriptedReply::json(nlohmann::json::array()));
    auto home = openHome();
    auto pager = home->pager();
    // The pager is moved off page 0 first, so that finding 0 selected afterwards proves a reset.
    pager->setSelectedPageIndex(2, false);
    // Holding the old page keeps it alive through the rebuild, so a new page cannot be given the
    // same address and pass for the old one.
    auto before = pager->pages()[0];
    std::vector<std::shared_ptr<TopicCircleMenu>> saved;
    for (const auto& [id, name, joined] : { std::tuple { 4, "生活", true }, std::tuple { 2, "育儿", true }, std::tuple { 3, "手工", false } }) {
        auto menu = std::make_shared<TopicCircleMenu>();
        menu->topicMenuId = id;
        menu->name = name;
        menu->joined = joined;
        saved.push_back(menu);
    }
    pager->updatePagesWithMenus(&saved);
    settle();
    EXPECT_EQ(pager->titleLabels(), (std::vector<std::string> { "生活", "育儿" }));
    EXPECT_EQ(pager->pageControl()->selectedSegmentIndex(), 0);
    EXPECT_NE(pager->pages()[0], before);
    // Removing a circle's page removes every page of it.
    pager->removeCurrentPages(saved[0]);
    EXPECT_EQ(pager->titleLabels(), (std::vector<std::string> { "育儿" }));
}

// Opens a single circle's column, either as a page of the pager or as a screen of its own. The
// scripts are written for circle 11, which is also the default id of openColumn.
class ColumnTest : public TopicsScreenTest {
protected:
    // Makes the column by class name through the registry, with its properties given as json. With
    // fromMenu true it has a header with the join controls and two bar buttons, and with false it
    // has neither.
    std::shared_ptr<TopicCicleCloumnViewController> openColumn(bool fromMenu, int64_t circleId = 11)
    {
        auto column = std::dynamic_pointer_cast<TopicCicleCloumnViewController>(ScreenRegistry::shared().instantiate(
            "TopicCicleCloumnViewController", { { "isFromMenuBtn", fromMenu }, { "topicCircleMenu", { { "topicMenuId", circleId }, { "name", "育儿交流" } } } }));
        show(column);
        return column;
    }

    // The two counts show both sides of the short form: 12000 is written as 1.2万 and 9999 stays in
    // full. With banners the reply carries one picture, which is enough to give the header its
    // banner.
    void scriptIndex(bool joined, bool banners)
    {
        nlohmann::json loop = nlohmann::json::array();
        if (banners)
            loop.push_back({ { "imageUrl", "/b.png" }, { "location", "" } });
        backend.on("GET", std::string(kTopicsBase) + "/menu/11/index",
            ScriptedReply::json({ { "id", 11 }, { "name", "育儿交流" }, { "showType", 1 }, { "memberCount", 12000 }, { "topicCount", 9999 },
                { "joined", joined }, { "loopPictures", loop } }));
    }

    std::string postsPath() const { return std::string(kTopicsBase) + "/menu/11/posts"; }
};

// The banner takes 3/8 of the screen's width. At a width of 320 that is 120, so the four heights
// would be 10, 130, 90 and 220. With both parts the header is 10 higher than 120 + 90, so the
// cases cannot be had by adding two of them up.
TEST_F(ColumnTest, HeaderHeightsForAPagerPageAndAPushedColumn)
{
    const double width = platform::UIScreen::mainScreen().bounds().width();
    struct Case {
        bool fromMenu;
        bool banners;
        double height;
    };
    for (const auto& c : { Case { false, false, 10 }, Case { false, true, width * 3 / 8 + 10 }, Case { true, false, 90 },
             Case { true, true, width * 3 / 8 + 100 } }) {
        // Each round scripts the same paths anew. Replies left from the round before would come
        // first and give the column the wrong banners.
        backend.clearScript();
        scriptIndex(false, c.banners);
        backend.on("GET", postsPath(), ScriptedReply::json(nlohmann::json::array()));
        auto column = openColumn(c.fromMenu);
        ASSERT_TRUE(column->tableView()->tableHeaderView());
        EXPECT_NEAR(column->tableView()->tableHeaderView()->frame().height(), c.height, 0.001) << c.fromMenu << c.banners;
        EXPECT_EQ(column->navigationItem().rightBarButtonItems.size(), c.fromMenu ? 2u : 0u);
        EXPECT_EQ(column->topicClumnHeader() != nullptr, c.fromMenu);
    }
}

// The three replies to the posts path are used in order: five posts, one post, none. The offset of
// each request is the number of posts held so far, hence 0, 5 and 6.
TEST_F(ColumnTest, PagesByOffsetAndTheFooterSaysWhenNothingIsLeft)
{
    scriptIndex(true, false);
    nlohmann::json first = nlohmann::json::array();
    for (int i = 1; i <= 5; ++i)
        first.push_back(post(i, "帖子" + std::to_string(i), i % 3));
    backend.on("GET", postsPath(), ScriptedReply::json(first));
    backend.on("GET", postsPath(), ScriptedReply::json(nlohmann::json::array({ post(6, "帖子6") })));
    backend.on("GET", postsPath(), ScriptedReply::json(nlohmann::json::array()));
    auto column = openColumn(false);
    // The first page is loaded under a HUD without text.
    ASSERT_FALSE(hudTexts().empty());
    EXPECT_EQ(hudTexts().front(), "");
    EXPECT_EQ(column->topicFrameDataSourse().size(), 5u);
    auto footer = column->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    ASSERT_TRUE(column->tableView()->refreshHeader());
    // A first page with posts in it leaves the footer ready for another load.
    EXPECT_EQ(footer->state(), platform::RefreshState::Idle);

    footer->beginRefreshing();
    settle();
    EXPECT_EQ(column->topicFrameDataSourse().size(), 6u);
    footer->beginRefreshing();
    settle();
    // It is the empty third page that ends the paging. The second held only one post, and the
    // footer could still load after it.
    EXPECT_EQ(footer->state(), platform::RefreshState::NoMoreData);
    auto pages = requestsOf("GET", postsPath());
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].queryValue("offset"), "0");
    EXPECT_EQ(pages[1].queryValue("offset"), "5");
    EXPECT_EQ(pages[2].queryValue("offset"), "6");
    EXPECT_EQ(pages[2].queryValue("postType"), "1");

    // A pull starts again from offset 0 and replaces the list.
    column->tableView()->refreshHeader()->beginRefreshing();
    settle();
    // This is the fourth request. Its offset is 0 although six posts were held, and the list ends
    // up empty, which it could not be if the reply were appended.
    EXPECT_EQ(requestsOf("GET", postsPath()).back().queryValue("offset"), "0");
    EXPECT_TRUE(column->topicFrameDataSourse().empty());
}

// Post 1 is in the list twice, at indexes 0 and 2, so a like has to reach both rows and leave post
// 2 between them alone.
TEST_F(ColumnTest, LikesRaiseEveryCopyOnceAndMinusOneChangesNothing)
{
    scriptIndex(true, false);
    backend.on("GET", postsPath(), ScriptedReply::json({ post(1, "甲"), post(2, "乙"), post(1, "甲") }));
    // The reply's text is the new like count itself. The second reply, -1, means the post was
    // liked before and is not a count.
    backend.on("PUT", std::string(kTopicsBase) + "/like/1", ScriptedReply::text("4"));
    backend.on("PUT", std::string(kTopicsBase) + "/like/1", ScriptedReply::text("-1"));
    auto column = openColumn(false);
    column->likePost(1);
    settle();
    const auto& list = column->topicFrameDataSourse();
    EXPECT_EQ(list[0]->topicPostList()->likeCount, 4);
    EXPECT_TRUE(list[0]->topicPostList()->liked);
    EXPECT_EQ(list[2]->topicPostList()->likeCount, 4);
    // 3 is the count the helper gives a post, so 乙 is unchanged.
    EXPECT_EQ(list[1]->topicPostList()->likeCount, 3);
    column->likePost(1);
    settle();
    // The count stays at 4: writing the reply straight into the post would show -1. The user gets
    // a message instead.
    EXPECT_EQ(list[0]->topicPostList()->likeCount, 4);
    EXPECT_TRUE(contains(hudTexts(), "已经支持过啦~"));
}

// The first tap fails and the second succeeds, which shows that a failed join leaves the button
// usable.
TEST_F(ColumnTest, JoiningPostsTheCircleAndHidesTheJoinControls)
{
    scriptIndex(false, false);
    backend.on("GET", postsPath(), ScriptedReply::json(nlohmann::json::array()));
    backend.on("POST", std::string(kTopicsBase) + "/join/11", ScriptedReply::error(500, 500, ""));
    backend.on("POST", std::string(kTopicsBase) + "/join/11", ScriptedReply::text("ok"));
    // The observer writes into these two locals by reference, so it has to be removed before the
    // test returns. That is done right after the second tap has settled.
    platform::UserInfo posted;
    int notes = 0;
    platform::NotificationCenter::defaultCenter().addObserver(this, kAddTopicCiccleMenuNotification, [&](const platform::Notification& note) {
        posted = note.userInfo;
        ++notes;
    });
    // The column is opened with true because only then does it have a header with a join button.
    auto column = openColumn(true);
    auto header = column->topicClumnHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->topicMemberCountLabel()->text(), "成员: 1.2万");
    EXPECT_EQ(header->topicPostCountLabel()->text(), "话题: 9999");
    EXPECT_FALSE(header->addBtn()->isHidden());

    header->addBtn()->tap();
    settle();
    EXPECT_TRUE(contains(hudTexts(), "操作失败,请检查您的网络"));
    EXPECT_FALSE(header->addBtn()->isHidden());
    // Other screens are told of the join only after the server has accepted it; at this point the
    // user has seen just the failure message.
    EXPECT_EQ(notes, 0);

    header->addBtn()->tap();
    settle();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(notes, 1);
    // Id and type are sent as text and the joined flag as YES, the form in which the pager's test
    // sends them too.
    EXPECT_EQ(posted["topicMenuId"], "11");
    EXPECT_EQ(posted["name"], "育儿交流");
    EXPECT_EQ(posted["showType"], "1");
    EXPECT_EQ(posted["joined"], "YES");
    EXPECT_TRUE(header->addBtn()->isHidden());
    EXPECT_TRUE(header->addLabel()->isHidden());
    EXPECT_TRUE(contains(hudTexts(), "已加入"));
}

// The share key is asked for with a PUT before any panel opens. When that fails, the message is
// shown and the window has no share view among its direct subviews.
TEST_F(ColumnTest, SharingWithoutAKeyOpensNoPanel)
{
    scriptIndex(true, false);
    backend.on("GET", postsPath(), ScriptedReply::json(nlohmann::json::array({ post(1, "甲") })));
    backend.on("PUT", "/api/rest/v1/share/topic_post/1", ScriptedReply::error(500, 500, "没有"));
    auto column = openColumn(false);
    column->shareAcition(column->topicFrameDataSourse()[0]->topicPostList());
    settle();
    EXPECT_TRUE(contains(hudTexts(), "分享失败"));
    for (const auto& view : window->subviews())
        EXPECT_EQ(view->className() == "GeneralShareView", false);
}

// This screen is made with an empty set of properties and without any scripted reply.
TEST_F(ColumnTest, TheBareColumnTableIsAGroupedTableOfNoRowsMadeOnFirstUse)
{
    auto screen = std::dynamic_pointer_cast<TopicCicleCloumnDetailViewController>(
        ScreenRegistry::shared().instantiate("TopicCicleCloumnDetailViewController", nlohmann::json::object()));
    ASSERT_TRUE(screen);
    show(screen);
    // Loading the screen puts nothing on its view.
    EXPECT_TRUE(screen->view()->subviews().empty());
    auto table = screen->tableView();
    ASSERT_TRUE(table);
    // The first call makes the table and later calls return the same one, so a caller's settings
    // on it are kept.
    EXPECT_EQ(screen->tableView(), table);
    EXPECT_EQ(table->style(), platform::UITableViewStyle::Grouped);
    EXPECT_EQ(table->separatorStyle(), platform::UITableViewCellSeparatorStyle::None);
    // The table spans the screen's width and is 108 shorter than the screen's view: at a view
    // height of 568 it would be 460 high.
    EXPECT_EQ(table->frame(), platform::CGRect(0, 0, platform::UIScreen::mainScreen().bounds().width(), screen->view()->bounds().height() - 108));
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

}
}
