#include "show_feed_test_support.h"

#include "app/features/show_feed/baby_show_detail_controller.h"
#include "app/features/show_feed/baby_show_detail_header_view.h"
#include "app/features/show_feed/baby_show_detail_view.h"
#include "app/features/show_feed/baby_show_like_controller.h"
#include "app/features/show_feed/show_feed_support.h"
#include "app/features/show_feed/show_reply_cell.h"

#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/delete_or_report_menu.h"

#include "core/helpers/screen_registry.h"

#include "service/cloud_manager_delegate.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/driver.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/refresh_control.h"

namespace sprout {
namespace {

using nlohmann::json;

const std::string kShows = "/api/rest/lumo/show/v40/";

json reply(int64_t id, int64_t sender, const std::string& content, json nested = json::array())
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "用户" + std::to_string(sender) }, { "content", content },
        { "createTime", 0 }, { "likeCount", 0 }, { "liked", false }, { "senderPicture", "" }, { "replySimples", nested } };
}

json nestedReply(int64_t id, int64_t sender, int64_t toUser, const std::string& content)
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "用户" + std::to_string(sender) }, { "content", content },
        { "replyToUserId", toUser }, { "replyToUserName", toUser ? "用户" + std::to_string(toUser) : "" }, { "replyToId", 0 } };
}

json detail(int64_t id, int64_t sender = 5, bool editable = false, int purview = 1)
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "张伟" }, { "senderPicture", "" }, { "childName", "张小明" },
        { "childInfo", "" }, { "content", "第" + std::to_string(id) + "条" }, { "label", "" }, { "channelName", "" }, { "channelId", 0 },
        { "pictures", json::array({ "/files/" + std::to_string(id) + ".jpg" }) }, { "likeCount", 3 }, { "freshReplyCount", 0 },
        { "readCount", 0 }, { "wonderfulReplys", json::array() }, { "favourite", false }, { "liked", false }, { "createTime", 0 },
        { "fans", false }, { "wonderfulReplyCount", 0 }, { "editable", editable }, { "purview", purview } };
}

class EventRecorder : public CloudManagerDelegate {
public:
    void didRemoveChildRecord(int64_t recordId) override { removed.push_back(recordId); }
    void didChangeRecordStatus(const std::string& status, int64_t recordId) override { changed.emplace_back(status, recordId); }
    std::vector<int64_t> removed;
    std::vector<std::pair<std::string, int64_t>> changed;
};

class ShowDetailTest : public ShowFeedScreenTest {
protected:
    void SetUp() override
    {
        ShowFeedScreenTest::SetUp();
        platform::UserDefaults::standard().setBool(BabyShowDetailController::kGuideKey, true);
        for (int64_t id = 1; id <= 5; ++id)
            scriptShow(id, detail(id));
    }

    void scriptShow(int64_t id, const json& body, const json& fresh = json::array())
    {
        answer("GET", kShows + std::to_string(id) + "/detail", { ScriptedReply::json(body) });
        answer("GET", kShows + std::to_string(id) + "/liked", { ScriptedReply::json(json::array()) });
        answer("GET", kShows + "reply/" + std::to_string(id) + "/list", { ScriptedReply::json(fresh), ScriptedReply::json(json::array()) });
    }

    std::shared_ptr<BabyShowDetailController> openPager(std::vector<int64_t> ids, int64_t index)
    {
        json list = json::array();
        for (auto id : ids)
            list.push_back(id);
        auto screen = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "recordIds", list }, { "index", index } });
        auto pager = std::dynamic_pointer_cast<BabyShowDetailController>(screen);
        EXPECT_TRUE(pager);
        auto root = std::make_shared<platform::UIViewController>();
        showInStack(root);
        navigation->pushViewController(pager, false);
        settle();
        return pager;
    }

    std::shared_ptr<BabyShowDetailView> openPage(int64_t id)
    {
        auto pager = openPager({ id }, 0);
        m_pager = pager;
        auto page = pager->currentPage();
        EXPECT_TRUE(page);
        return page;
    }

    std::vector<std::string> sheetTitles()
    {
        auto sheet = platform::AlertCenter::shared().topAlert();
        return sheet ? sheet->buttonTitles() : std::vector<std::string> {};
    }

    std::shared_ptr<BabyShowDetailController> m_pager;
};

TEST_F(ShowDetailTest, OpensAListAtTheTappedShowAndOneShowByItsId)
{
    auto pager = openPager({ 1, 2, 3 }, 1);
    ASSERT_EQ(pager->dataSource().size(), 3u);
    ASSERT_TRUE(pager->currentDTO());
    EXPECT_EQ(pager->currentDTO()->recordId, 2);
    auto page = pager->currentPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->headerView()->contentLabel()->text(), "第2条");
    // Every page made loads its show, so the cache holds each detail once.
    EXPECT_EQ(pager->cacheData().size(), 3u);

    auto single = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "showId", "4" } });
    auto one = std::dynamic_pointer_cast<BabyShowDetailController>(single);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->oldData.size(), 1u);
    EXPECT_EQ(one->oldData[0]->recordId, 4);
}

TEST_F(ShowDetailTest, DeletingTheFirstAMiddleAndTheLastShowTellsTheOpenerThenMovesOn)
{
    signInAs(Who::Parent);
    struct Case {
        int64_t index;
        int64_t deleted;
        int64_t nowShown;
    };
    for (const auto& c : { Case { 0, 1, 2 }, Case { 1, 2, 3 }, Case { 2, 3, 2 } }) {
        SCOPED_TRACE(c.deleted);
        for (int64_t id = 1; id <= 3; ++id)
            scriptShow(id, detail(id, kShowMe, true));
        answer("DELETE", kShows + "delete/" + std::to_string(c.deleted), { ScriptedReply::text("1") });
        auto recorder = std::make_shared<EventRecorder>();
        manager.addDelegate(recorder);
        auto pager = openPager({ 1, 2, 3 }, c.index);
        std::vector<std::string> order;
        pager->setDeleteRecordHandler([&order, recorder](int64_t id) {
            // The opener hears first, before any listener.
            order.push_back("handler " + std::to_string(id) + " listeners " + std::to_string(recorder->removed.size()));
        });
        pager->deleteRecord();
        settle();
        ASSERT_TRUE(platform::AlertCenter::shared().answer("是"));
        settle();
        EXPECT_EQ(order, std::vector<std::string> { "handler " + std::to_string(c.deleted) + " listeners 0" });
        EXPECT_EQ(recorder->removed, std::vector<int64_t> { c.deleted });
        ASSERT_EQ(pager->dataSource().size(), 2u);
        ASSERT_TRUE(pager->currentDTO());
        EXPECT_EQ(pager->currentDTO()->recordId, c.nowShown);
        EXPECT_EQ(navigation->topViewController(), pager);
        manager.removeDelegate(recorder.get());
    }
}

TEST_F(ShowDetailTest, DeletingTheOnlyShowPopsAndAFailedDeleteKeepsIt)
{
    signInAs(Who::Parent);
    scriptShow(7, detail(7, kShowMe, true));
    answer("DELETE", kShows + "delete/7", { ScriptedReply::error(500, 500, "失败"), ScriptedReply::text("1") });
    auto pager = openPager({ 7 }, 0);
    pager->deleteRecord();
    settle();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("是"));
    settle();
    EXPECT_EQ(pager->dataSource().size(), 1u);
    EXPECT_EQ(navigation->topViewController(), pager);
    pager->deleteRecord();
    settle();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("否"));
    settle();
    EXPECT_EQ(requestsTo("DELETE", kShows + "delete/7").size(), 1u);
    pager->deleteRecord();
    settle();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("是"));
    settle();
    EXPECT_NE(navigation->topViewController(), pager);
}

TEST_F(ShowDetailTest, MenuEntriesFollowTheAccountAndTheShowOnScreen)
{
    struct Case {
        Who who;
        bool editable;
        int purview;
        std::vector<std::string> titles;
    };
    for (const auto& c : { Case { Who::Guest, true, 1, { "分享", "取消" } }, Case { Who::Parent, false, 1, { "分享", "取消" } },
             Case { Who::Parent, true, 1, { "分享", "设为私密", "删除", "取消" } }, Case { Who::Parent, true, 0, { "分享", "设为公开", "删除", "取消" } } }) {
        signInAs(c.who);
        scriptShow(1, detail(1, kShowMe, c.editable, c.purview));
        auto pager = openPager({ 1 }, 0);
        pager->rightBarAction();
        settle();
        EXPECT_EQ(sheetTitles(), c.titles);
        platform::AlertCenter::shared().answer("取消");
        settle();
    }
}

TEST_F(ShowDetailTest, PurviewChangeTellsListenersAndTheMenuFollows)
{
    signInAs(Who::Parent);
    scriptShow(1, detail(1, kShowMe, true, 1));
    answer("POST", kShows + "edit/purview/1", { ScriptedReply::text("0") });
    auto recorder = std::make_shared<EventRecorder>();
    manager.addDelegate(recorder);
    auto pager = openPager({ 1 }, 0);
    pager->changePurview();
    settle();
    EXPECT_EQ(recorder->changed, (std::vector<std::pair<std::string, int64_t>> { { "0", 1 } }));
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "不公开"), texts.end());
    EXPECT_EQ(pager->menuTitles()[1], "设为公开");
    manager.removeDelegate(recorder.get());
}

TEST_F(ShowDetailTest, ShareTitlesAndShareIsRefusedWithoutTheShowsDetailOrKey)
{
    GenLuMoShowDetailResponse named;
    named.childName = "张小明";
    named.senderName = "张伟";
    EXPECT_EQ(BabyShowDetailController::shareTitle(named), "张小明的成长记");
    named.childName = "";
    EXPECT_EQ(BabyShowDetailController::shareTitle(named), "张伟的相册");

    signInAs(Who::Parent);
    answer("GET", kShows + "9/detail", { ScriptedReply::error(404, 404, "该数据不存在或已删除!") });
    answer("GET", kShows + "9/liked", { ScriptedReply::json(json::array()) });
    auto pager = openPager({ 1, 9 }, 1);
    pager->shareAction();
    settle();
    // No detail of show 9: never show 1's title with show 9's key.
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v1/share/baby_show/9/0").empty());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "分享失败"), texts.end());

    platform::ProgressHUD::clearShownHUDs();
    answer("PUT", "/api/rest/v1/share/baby_show/1/0", { ScriptedReply::error(500, 500, "失败") });
    auto first = openPager({ 1 }, 0);
    first->shareAction();
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v1/share/baby_show/1/0").size(), 1u);
    texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "分享失败"), texts.end());
}

TEST_F(ShowDetailTest, TheGuideShowsOnTheFirstOpeningOnly)
{
    platform::UserDefaults::standard().setBool(BabyShowDetailController::kGuideKey, false);
    auto countOverlays = [this] {
        size_t count = 0;
        for (const auto& view : window->subviews())
            if (auto overlay = std::dynamic_pointer_cast<platform::HoledOverlayView>(view); overlay && !overlay->isDismissed())
                ++count;
        return count;
    };
    openPager({ 1 }, 0);
    EXPECT_EQ(countOverlays(), 1u);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(BabyShowDetailController::kGuideKey));
    openPager({ 2 }, 0);
    EXPECT_LE(countOverlays(), 1u);
}

TEST_F(ShowDetailTest, SectionsTitlesAndTheEmptyFooter)
{
    auto best = detail(1);
    best["wonderfulReplys"] = json::array({ reply(11, 6, "好") });
    best["wonderfulReplyCount"] = 1;
    best["freshReplyCount"] = 2;
    struct Case {
        json detail;
        json fresh;
        std::vector<std::string> titles;
    };
    auto freshOnly = detail(1);
    freshOnly["freshReplyCount"] = 2;
    for (const auto& c : { Case { detail(1), json::array(), {} }, Case { freshOnly, json::array({ reply(21, 6, "a"), reply(22, 7, "b") }), { "新鲜评论(2)" } },
             Case { best, json::array(), { "精彩评论(1)" } }, Case { best, json::array({ reply(21, 6, "a") }), { "精彩评论(1)", "新鲜评论(2)" } } }) {
        scriptShow(1, c.detail, c.fresh);
        auto page = openPage(1);
        ASSERT_TRUE(page);
        auto& table = *page->tableView();
        std::vector<std::string> titles;
        for (int64_t s = 0; s < page->numberOfSectionsInTableView(table); ++s)
            titles.push_back(page->sectionTitle(s));
        EXPECT_EQ(titles, c.titles);
        auto footer = table.tableFooterView();
        const bool empty = c.titles.empty();
        EXPECT_EQ(page->tableViewHeightForHeaderInSection(table, 0), empty ? 0.0001 : 40);
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->frame().height() > 0, empty);
    }
}

TEST_F(ShowDetailTest, AShowThatIsGoneShowsTheEmptyStateWithoutTheBar)
{
    answer("GET", kShows + "9/detail", { ScriptedReply::error(404, 404, "该数据不存在或已删除!") });
    answer("GET", kShows + "9/liked", { ScriptedReply::json(json::array()) });
    auto page = openPage(9);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->toolView()->isHidden());
    EXPECT_TRUE(requestsTo("GET", kShows + "reply/9/list").empty());
    ASSERT_TRUE(page->tableView()->tableHeaderView());
    EXPECT_NE(page->tableView()->tableHeaderView(), page->headerView());
}

TEST_F(ShowDetailTest, ReplyBodiesNameTheAddresseeAndFileNestedRepliesUnderTheirTopReply)
{
    signInAs(Who::Parent);
    scriptShow(1, detail(1), json::array({ reply(21, 6, "a", json::array({ nestedReply(31, 7, 6, "b") })) }));
    answer("POST", kShows + "1/reply/create", { ScriptedReply::json(reply(21, 6, "a")) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    struct Case {
        std::function<void()> choose;
        int64_t replyToId;
        int64_t replyToUserId;
    };
    auto top = page->refreshReplys()[0];
    auto nested = ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(*top->replySimples[0]);
    nested->tempSid = top->sid;
    size_t sent = 0;
    for (const auto& c : { Case { [] { }, 0, 0 }, Case { [&] { page->chooseReply(top); }, 21, 6 }, Case { [&] { page->chooseNestedReply(nested); }, 21, 7 } }) {
        c.choose();
        page->sendReply("你好");
        settle();
        auto requests = requestsTo("POST", kShows + "1/reply/create");
        ASSERT_EQ(requests.size(), ++sent);
        auto body = json::parse(requests.back().body);
        EXPECT_EQ(body["content"], "你好");
        EXPECT_EQ(body["replyToId"], c.replyToId);
        EXPECT_EQ(body["replyToUserId"], c.replyToUserId);
        // Sent: the addressee is dropped for the next reply.
        EXPECT_EQ(page->currentReplyReq().replyToId, 0);
    }
}

TEST_F(ShowDetailTest, TheReplyLimitIs200Units)
{
    signInAs(Who::Parent);
    answer("POST", kShows + "1/reply/create", { ScriptedReply::json(reply(40, kShowMe, "x")) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->sendReply(std::string(201, 'a'));
    settle();
    EXPECT_TRUE(requestsTo("POST", kShows + "1/reply/create").empty());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "字数超过200限制"), texts.end());
    std::string twoHundred;
    for (int i = 0; i < 200; ++i)
        twoHundred += "长";
    page->sendReply(twoHundred);
    settle();
    EXPECT_EQ(requestsTo("POST", kShows + "1/reply/create").size(), 1u);
}

TEST_F(ShowDetailTest, ACreatedReplyIsMergedByIdAndCountsOnce)
{
    signInAs(Who::Parent);
    auto body = detail(1);
    body["freshReplyCount"] = 1;
    scriptShow(1, body, json::array({ reply(21, 6, "a") }));
    answer("POST", kShows + "1/reply/create", { ScriptedReply::json(reply(40, kShowMe, "新的")),
                                                   ScriptedReply::json(reply(21, 6, "a", json::array({ nestedReply(41, kShowMe, 6, "回") }))) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->sendReply("新的");
    settle();
    ASSERT_EQ(page->refreshReplys().size(), 2u);
    EXPECT_EQ(page->refreshReplys()[0]->sid, 40);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 2);
    page->sendReply("回");
    settle();
    ASSERT_EQ(page->refreshReplys().size(), 2u);
    EXPECT_EQ(page->refreshReplys()[1]->replySimples.size(), 1u);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 2);
}

TEST_F(ShowDetailTest, DeletingRepliesOfBothKinds)
{
    signInAs(Who::Parent);
    auto body = detail(1);
    body["wonderfulReplys"] = json::array({ reply(21, kShowMe, "a"), reply(23, 6, "c", json::array({ nestedReply(31, kShowMe, 6, "n") })) });
    body["wonderfulReplyCount"] = 2;
    body["freshReplyCount"] = 2;
    scriptShow(1, body, json::array({ reply(21, kShowMe, "a"), reply(23, 6, "c", json::array({ nestedReply(31, kShowMe, 6, "n") })) }));
    answer("DELETE", kShows + "reply/21/delete", { ScriptedReply::text("1") });
    answer("DELETE", kShows + "reply/31/delete", { ScriptedReply::text("1") });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->deleteReply(page->wonderfulReplys()[0]);
    settle();
    // Gone from both lists; the fresh count falls once.
    ASSERT_EQ(page->wonderfulReplys().size(), 1u);
    ASSERT_EQ(page->refreshReplys().size(), 1u);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 1);

    auto nested = ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(*page->refreshReplys()[0]->replySimples[0]);
    nested->tempSid = 23;
    page->chooseNestedReply(nested);
    settle();
    EXPECT_EQ(sheetTitles(), (std::vector<std::string> { "删除", "取消" }));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("删除"));
    settle();
    EXPECT_TRUE(page->wonderfulReplys()[0]->replySimples.empty());
    EXPECT_TRUE(page->refreshReplys()[0]->replySimples.empty());
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 1);
}

TEST_F(ShowDetailTest, FreshRepliesPageByOffset)
{
    scriptShow(1, detail(1), json::array({ reply(21, 6, "a"), reply(22, 6, "b") }));
    answer("GET", kShows + "reply/1/list", { ScriptedReply::json(json::array({ reply(21, 6, "a"), reply(22, 6, "b") })),
                                                  ScriptedReply::json(json::array({ reply(23, 6, "c") })) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->loadMoreReplies();
    settle();
    auto requests = requestsTo("GET", kShows + "reply/1/list");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("offset"), "0");
    EXPECT_EQ(requests[1].queryValue("offset"), "2");
    EXPECT_EQ(page->refreshReplys().size(), 3u);
}

TEST_F(ShowDetailTest, HeaderPictureGridAndLikersWithinTheWidth)
{
    struct Case {
        size_t count;
        double width;
        double height;
        size_t firstRow;
    };
    for (const auto& c : { Case { 1, 300, 225, 1 }, Case { 2, 300, 147.5, 2 }, Case { 3, 300, 96.67, 3 }, Case { 4, 300, 300, 2 }, Case { 9, 300, 300, 3 } }) {
        SCOPED_TRACE(c.count);
        auto frames = BabyShowDetailHeaderView::pictureFrames(c.count, c.width);
        ASSERT_EQ(frames.size(), c.count);
        double bottom = 0;
        size_t firstRow = 0;
        for (const auto& frame : frames) {
            EXPECT_LE(frame.maxX(), c.width + 0.01);
            bottom = std::max(bottom, frame.maxY());
            firstRow += frame.minY() == 0 ? 1 : 0;
        }
        EXPECT_NEAR(bottom, c.height, 0.01);
        EXPECT_EQ(firstRow, c.firstRow);
    }
    // A wider like count leaves less room; no picture ends beyond width - 50.
    for (double width : { 320.0, 375.0, 414.0 }) {
        size_t wider = SIZE_MAX;
        for (double countWidth : { 7.0, 30.0, 60.0 }) {
            SCOPED_TRACE(width + countWidth);
            const size_t fit = BabyShowDetailHeaderView::likersThatFit(width, countWidth);
            const auto right = [&](size_t index) {
                return 30 + countWidth + 5 + static_cast<double>(index) * BabyShowDetailHeaderView::kLikerStep + BabyShowDetailHeaderView::kLikerSide;
            };
            ASSERT_GT(fit, 0u);
            EXPECT_LE(right(fit - 1), width - 50);
            EXPECT_GT(right(fit), width - 50);
            EXPECT_LE(fit, wider);
            wider = fit;
        }
    }
}

TEST_F(ShowDetailTest, HeaderCountsAndTheReportOfOthersShows)
{
    struct Case {
        int64_t reads;
        int64_t likes;
        const char* readText;
        const char* likeText;
    };
    for (const auto& c : { Case { 0, 3, "浏览0次", "3" }, Case { 9999, 9999, "浏览9999次", "9999" }, Case { 10000, 12345, "浏览1.0万次", "1.2万" },
             Case { 123456, 10000, "浏览12.3万次", "1.0万" } }) {
        SCOPED_TRACE(c.readText);
        auto header = BabyShowDetailHeaderView::initWithCompletion({});
        auto show = std::make_shared<GenLuMoShowDetailResponse>();
        show->readCount = static_cast<int32_t>(c.reads);
        show->likeCount = static_cast<int32_t>(c.likes);
        header->refreshHeaderWithModel(show);
        EXPECT_EQ(header->readCountLabel()->text(), c.readText);
        EXPECT_EQ(header->likeCountLabel()->text(), c.likeText);
    }

    // Likers that arrive before the show move beside the count it brings.
    auto early = BabyShowDetailHeaderView::initWithCompletion({});
    early->refreshLikeViewWithArray({ std::make_shared<GenLuMoShowLikeDto>(), std::make_shared<GenLuMoShowLikeDto>() });
    auto liked = std::make_shared<GenLuMoShowDetailResponse>();
    liked->likeCount = 12345;
    early->refreshHeaderWithModel(liked);
    ASSERT_EQ(early->likerViews().size(), 2u);
    EXPECT_NEAR(early->likerViews()[0]->frame().minX(), early->likeCountLabel()->frame().maxX() + 5, 0.01);

    // The own (editable) show offers no report; another's offers "举报",
    // which reports it.
    scriptShow(2, detail(2, 5, true));
    auto own = openPage(2);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->headerView()->reportView()->isHidden());
    auto other = openPage(1);
    ASSERT_TRUE(other);
    auto more = other->headerView()->reportView();
    EXPECT_FALSE(more->isHidden());
    signInAs(Who::Parent);
    answer("PUT", "/api/rest/v4/report/BABYSHOW/1", { ScriptedReply::text("ok") });
    ASSERT_TRUE(more->tap());
    settle();
    ASSERT_TRUE(platform::tapRowWithText("举报"));
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v4/report/BABYSHOW/1").size(), 1u);
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "举报成功"), texts.end());
}

TEST_F(ShowDetailTest, AHeaderLikeGivenBeforeChangesNothing)
{
    signInAs(Who::Parent);
    answer("POST", kShows + "1/liked", { ScriptedReply::text("4"), ScriptedReply::text("-1") });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    const auto likedImage = [&] { return page->headerView()->likeButton()->currentImage()->name; };
    EXPECT_EQ(likedImage(), "favorite_heart_topicClumn_normal");
    page->headerView()->likeAction();
    settle();
    EXPECT_EQ(page->headerView()->likeCountLabel()->text(), "4");
    EXPECT_EQ(likedImage(), "favorite_heart_topicClumn_highlight");
    EXPECT_EQ(page->headerView()->likerViews().size(), 1u);
    page->headerView()->likeAction();
    settle();
    EXPECT_EQ(page->headerView()->likeCountLabel()->text(), "4");
    EXPECT_EQ(page->headerView()->likerViews().size(), 1u);
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "已经支持过啦~"), texts.end());
}

TEST_F(ShowDetailTest, TheHeaderOffersToFollowTheSenderOnceAndOnlyWhileTheViewerMay)
{
    const std::string follow = "/api/rest/v4/user/attention/join/5";
    auto followable = detail(1);
    followable["fans"] = true;
    // A guest sees the button but is sent to sign in; nothing goes out.
    scriptShow(1, followable);
    auto page = openPage(1);
    ASSERT_TRUE(page);
    auto header = page->headerView();
    EXPECT_FALSE(header->focusButton()->isHidden());
    EXPECT_EQ(header->focusButton()->currentTitle(), "+ 关注");
    header->followAction();
    settle();
    EXPECT_TRUE(requestsTo("PUT", follow).empty());

    // A failed follow leaves the button; one that went through removes it
    // for good, also when the show's detail is drawn again.
    signInAs(Who::Parent);
    answer("PUT", follow, { ScriptedReply::error(500, 500, "失败"), ScriptedReply::noContent() });
    header->followAction();
    settle();
    EXPECT_FALSE(header->focusButton()->isHidden());
    header->followAction();
    settle();
    EXPECT_EQ(requestsTo("PUT", follow).size(), 2u);
    EXPECT_TRUE(header->focusButton()->isHidden());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "关注成功"), texts.end());
    header->refreshHeaderWithModel(std::make_shared<GenLuMoShowDetailResponse>(*header->model()));
    EXPECT_TRUE(header->focusButton()->isHidden());
    header->followAction();
    settle();
    EXPECT_EQ(requestsTo("PUT", follow).size(), 2u);

    // Without "fans" (the own show, or a sender followed already) there is no button.
    scriptShow(2, detail(2));
    auto other = openPage(2);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->headerView()->focusButton()->isHidden());
}

TEST_F(ShowDetailTest, ReplyCellRunsNameTheSignedInUserAsMe)
{
    signInAs(Who::Parent);
    GenLuMoShowReplySimpleDTO nested;
    nested.senderId = kShowMe;
    nested.senderName = "张伟";
    nested.replyToUserId = 6;
    nested.replyToUserName = "李华";
    nested.content = "谢谢";
    EXPECT_EQ(BabyShowReplyCell::nestedLine(nested), "我回复李华: 谢谢");
    nested.senderId = 6;
    nested.senderName = "李华";
    nested.replyToUserId = kShowMe;
    nested.replyToUserName = "张伟";
    EXPECT_EQ(BabyShowReplyCell::nestedLine(nested), "李华回复我: 谢谢");
    nested.replyToUserId = 0;
    nested.replyToUserName = "";
    EXPECT_EQ(BabyShowReplyCell::nestedLine(nested), "李华: 谢谢");

    auto plain = std::make_shared<GenLuMoShowReplyDTO>();
    plain->content = "短";
    auto longer = std::make_shared<GenLuMoShowReplyDTO>(*plain);
    longer->content = std::string(300, 'x');
    auto withNested = std::make_shared<GenLuMoShowReplyDTO>(*plain);
    withNested->replySimples.push_back(std::make_shared<GenLuMoShowReplySimpleDTO>(nested));
    EXPECT_GT(BabyShowReplyCell::heightCellWithModel(longer), BabyShowReplyCell::heightCellWithModel(plain));
    EXPECT_GT(BabyShowReplyCell::heightCellWithModel(withNested), BabyShowReplyCell::heightCellWithModel(plain));
}

TEST_F(ShowDetailTest, AReplyIsLikedOnceByASignedInUserAndItsCountReadsInWan)
{
    EXPECT_EQ(BabyShowReplyCell::likeCountText(9999), "9999");
    EXPECT_EQ(BabyShowReplyCell::likeCountText(12345), "1.2万");

    auto reply = std::make_shared<GenLuMoShowReplyDTO>();
    reply->sid = 31;
    reply->content = "好看";
    reply->likeCount = 2;
    auto cell = std::make_shared<BabyShowReplyCell>(platform::UITableViewCellStyle::Default, BabyShowReplyCell::kReuseIdentifier);
    cell->configCellWithModel(reply, { 0, 0 });
    EXPECT_EQ(cell->likeCountLabel()->text(), "2");
    const std::string like = kShows + "reply/31/liked";
    answer("POST", like, { ScriptedReply::text("3"), ScriptedReply::text("-1") });

    // A guest is sent to sign in; nothing goes out.
    cell->likeBtnAction();
    settle();
    EXPECT_TRUE(requestsTo("POST", like).empty());

    signInAs(Who::Parent);
    cell->likeBtnAction();
    settle();
    EXPECT_EQ(reply->likeCount, 3);
    EXPECT_TRUE(reply->liked);
    EXPECT_EQ(cell->likeCountLabel()->text(), "3");
    EXPECT_EQ(cell->likeCountLabel()->textColor(), show_feed::kAccent);
    // A like given before changes nothing and says so.
    cell->likeBtnAction();
    settle();
    EXPECT_EQ(reply->likeCount, 3);
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "已经支持过啦~"), texts.end());
}

}
}

namespace sprout {
namespace {

nlohmann::json liker(int64_t userId, bool attention = false)
{
    return { { "id", userId }, { "userId", userId }, { "userName", "用户" + std::to_string(userId) }, { "recordCount", 2 }, { "topicCount", 1 },
        { "pictrue", "" }, { "attention", attention } };
}

class ShowLikersTest : public ShowFeedScreenTest {
protected:
    std::shared_ptr<BabyShowLikeController> openLikers(int64_t recordId)
    {
        auto screen = ScreenRegistry::shared().instantiate("BabyShowLikeController", { { "sId", recordId } });
        auto list = std::dynamic_pointer_cast<BabyShowLikeController>(screen);
        EXPECT_TRUE(list);
        showInStack(list);
        return list;
    }
};

TEST_F(ShowLikersTest, PagesByOffsetAndAnEmptyPageEndsTheList)
{
    answer("GET", "/api/rest/lumo/show/v40/5/liked",
        { ScriptedReply::json(nlohmann::json::array({ liker(1), liker(2, true) })), ScriptedReply::json(nlohmann::json::array()) });
    auto list = openLikers(5);
    EXPECT_EQ(list->title(), "赞过的人");
    ASSERT_EQ(list->dataSource().size(), 2u);
    auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(list->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "已关注");
    EXPECT_EQ(cell->showLabel()->text(), "露莫秀:2");
    list->footerRefresh();
    settle();
    auto requests = requestsTo("GET", "/api/rest/lumo/show/v40/5/liked");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("offset"), "0");
    EXPECT_EQ(requests[1].queryValue("offset"), "2");
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
}

TEST_F(ShowLikersTest, FollowIsOneWayAndAFailedFollowChangesNothing)
{
    signInAs(Who::Parent);
    answer("GET", "/api/rest/lumo/show/v40/5/liked", { ScriptedReply::json(nlohmann::json::array({ liker(8) })) });
    auto list = openLikers(5);
    auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(list->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "+ 关注");
    const auto before = backend.requests().size();
    backend.on("PUT", "/api/rest/v4/user/attention/join/8", ScriptedReply::error(500, 500, "失败"));
    cell->likeBtnAction();
    settle();
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "+ 关注");
    EXPECT_GT(backend.requests().size(), before);

    answer("PUT", "/api/rest/v4/user/attention/join/8", { ScriptedReply::noContent() });
    cell->likeBtnAction();
    settle();
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "已关注");
    // Followed is final: a second tap sends nothing.
    const auto sent = requestsTo("PUT", "/api/rest/v4/user/attention/join/8").size();
    cell->likeBtnAction();
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v4/user/attention/join/8").size(), sent);
}

}
}
