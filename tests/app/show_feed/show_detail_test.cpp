/*
 * Tests the show detail pager with its pages, header and reply cells, and then the list of people
 * who liked a show. Replies are scripted at the fake back end first, a screen is made by class
 * name through the registry and put on a navigation stack, and settle() lets its loads finish
 * before anything is read. Actions are called on the page, header or cell, or done as taps and
 * swipes; the checks compare requests sent, the held records, HUD texts and frames. Scripts must
 * stand before the screen opens, and the account must be set before an action that needs it.
 */
#include "show_feed_test_support.h"

#include "app/features/show_feed/baby_show_detail_controller.h"
#include "app/features/show_feed/baby_show_detail_header_view.h"
#include "app/features/show_feed/baby_show_detail_view.h"
#include "app/features/show_feed/baby_show_like_controller.h"
#include "app/features/show_feed/show_feed_support.h"
#include "app/features/show_feed/baby_show_detail_cell.h"

#include "app/common/app_image.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/delete_or_report_menu.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "service/cloud_manager_delegate.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/driver.h"
#include "platform/ui/drawing.h"
#include "platform/ui/holed_overlay_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view_snapshot.h"

#include <cmath>
#include <set>
#include <tuple>

namespace sprout {
namespace {

using nlohmann::json;

// Ends in a slash, so the tests append an id or a route to it directly.
const std::string kShows = "/api/rest/lumo/show/v40/";

// A top reply as the server sends it. The sender's name is made from the id, so sender 6 reads
// 用户6, and nested replies go under "replySimples".
json reply(int64_t id, int64_t sender, const std::string& content, json nested = json::array())
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "用户" + std::to_string(sender) }, { "content", content },
        { "createTime", 0 }, { "likeCount", 0 }, { "liked", false }, { "senderPicture", "" }, { "replySimples", nested } };
}

// An addressee of 0 gives an empty name. "replyToId" is 0 here, so a test that needs the top reply
// a nested one belongs to sets tempSid itself.
json nestedReply(int64_t id, int64_t sender, int64_t toUser, const std::string& content)
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "用户" + std::to_string(sender) }, { "content", content },
        { "replyToUserId", toUser }, { "replyToUserName", toUser ? "用户" + std::to_string(toUser) : "" }, { "replyToId", 0 } };
}

// A show whose text names its id: show 2 reads 第2条, which tells the pages apart. It starts with 3
// likes, one picture and no replies. The sender defaults to user 5, and purview 1 is the public
// state, for which the menu offers to make the show private.
json detail(int64_t id, int64_t sender = 5, bool editable = false, int purview = 1)
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "张伟" }, { "senderPicture", "" }, { "childName", "张小明" },
        { "childInfo", "" }, { "content", "第" + std::to_string(id) + "条" }, { "label", "" }, { "channelName", "" }, { "channelId", 0 },
        { "pictures", json::array({ "/files/" + std::to_string(id) + ".jpg" }) }, { "likeCount", 3 }, { "freshReplyCount", 0 },
        { "readCount", 0 }, { "wonderfulReplys", json::array() }, { "favourite", false }, { "liked", false }, { "createTime", 0 },
        { "fans", false }, { "wonderfulReplyCount", 0 }, { "editable", editable }, { "purview", purview } };
}

// Notes the manager's events in the order they arrive. A test adds it as a delegate and takes it
// out again by its raw pointer.
class EventRecorder : public CloudManagerDelegate {
public:
    void didRemoveChildRecord(int64_t recordId) override { removed.push_back(recordId); }
    void didChangeRecordStatus(const std::string& status, int64_t recordId) override { changed.emplace_back(status, recordId); }
    std::vector<int64_t> removed;
    std::vector<std::pair<std::string, int64_t>> changed;
};

class ShowDetailTest : public ShowFeedScreenTest {
protected:
    // Sets the guide's flag as seen, so the guide does not lie over the pager, and scripts shows 1
    // to 5 because a pager also loads the pages beside the one on screen.
    void SetUp() override
    {
        ShowFeedScreenTest::SetUp();
        platform::UserDefaults::standard().setBool(BabyShowDetailController::kGuideKey, true);
        for (int64_t id = 1; id <= 5; ++id)
            scriptShow(id, detail(id));
    }

    // Scripts the three requests a page makes: the detail, the likers and the fresh replies. The
    // reply list answers with the given replies first and with an empty page after that. Tests
    // call this again for ids that SetUp() has already scripted and rely on the newer answers.
    void scriptShow(int64_t id, const json& body, const json& fresh = json::array())
    {
        answer("GET", kShows + std::to_string(id) + "/detail", { ScriptedReply::json(body) });
        answer("GET", kShows + std::to_string(id) + "/liked", { ScriptedReply::json(json::array()) });
        answer("GET", kShows + "reply/" + std::to_string(id) + "/list", { ScriptedReply::json(fresh), ScriptedReply::json(json::array()) });
    }

    // Opens the pager as another screen would, by class name with ids and a position. It is pushed
    // on top of a plain root so that popping it has somewhere to go. EXPECT is used because ASSERT
    // cannot leave a function that returns a value.
    std::shared_ptr<BabyShowDetailController> openPager(std::vector<int64_t> ids, int64_t index)
    {
        json list = json::array();
        for (auto id : ids)
            list.push_back(id);
        auto screen = ScreenRegistry::shared().instantiate("BabyShowDetailController", { { "oldData", list }, { "index", index } });
        auto pager = std::dynamic_pointer_cast<BabyShowDetailController>(screen);
        EXPECT_TRUE(pager);
        auto root = std::make_shared<platform::UIViewController>();
        showInStack(root);
        navigation->pushViewController(pager, false);
        settle();
        return pager;
    }

    // Opens a pager with a single show and returns its page. A page is just a view, so the pager
    // is kept in m_pager for as long as the test works with the page; a second call replaces it.
    std::shared_ptr<BabyShowDetailView> openPage(int64_t id)
    {
        auto pager = openPager({ id }, 0);
        m_pager = pager;
        auto page = pager->currentPage();
        EXPECT_TRUE(page);
        return page;
    }

    // Reads the top alert's buttons in order; no alert gives an empty list rather than a crash.
    std::vector<std::string> sheetTitles()
    {
        auto sheet = platform::AlertCenter::shared().topAlert();
        return sheet ? sheet->buttonTitles() : std::vector<std::string> {};
    }

    // Holds the pager behind the page that openPage() returned last.
    std::shared_ptr<BabyShowDetailController> m_pager;
};

TEST_F(ShowDetailTest, OpensAListAtTheTappedShowAndOneShowByItsId)
{
    // The index is a position, not an id: position 1 of { 1, 2, 3 } is show 2.
    auto pager = openPager({ 1, 2, 3 }, 1);
    ASSERT_EQ(pager->dataSource().size(), 3u);
    ASSERT_TRUE(pager->currentDTO());
    EXPECT_EQ(pager->currentDTO()->recordId, 2);
    auto page = pager->currentPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->headerView()->contentLabel()->text(), "第2条");
    // Every page made loads its show, so the cache holds each detail once.
    EXPECT_EQ(pager->cacheData().size(), 3u);

    // A single show is asked for by "showId", given as text. Setting it is enough to fill oldData
    // with one record, before any view is loaded.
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
    // After a delete the next show takes the place: deleting 1 shows 2, deleting 2 shows 3. The
    // last one has no next, so deleting 3 falls back to 2.
    for (const auto& c : { Case { 0, 1, 2 }, Case { 1, 2, 3 }, Case { 2, 3, 2 } }) {
        SCOPED_TRACE(c.deleted);
        for (int64_t id = 1; id <= 3; ++id)
            scriptShow(id, detail(id, kShowMe, true));
        answer("DELETE", kShows + "delete/" + std::to_string(c.deleted), { ScriptedReply::text("1") });
        // A new recorder for each round, so its lists hold the events of that round's delete
        // alone.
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
        // deleteRecord() just asks; the request goes out when the question is answered with 是.
        ASSERT_TRUE(platform::AlertCenter::shared().answer("是"));
        settle();
        EXPECT_EQ(order, std::vector<std::string> { "handler " + std::to_string(c.deleted) + " listeners 0" });
        EXPECT_EQ(recorder->removed, std::vector<int64_t> { c.deleted });
        ASSERT_EQ(pager->dataSource().size(), 2u);
        ASSERT_TRUE(pager->currentDTO());
        EXPECT_EQ(pager->currentDTO()->recordId, c.nowShown);
        EXPECT_EQ(navigation->topViewController(), pager);
        // Taken out before the next round, whose manager calls should reach that round's recorder
        // and no older one.
        manager.removeDelegate(recorder.get());
    }
}

TEST_F(ShowDetailTest, DeletingTheOnlyShowPopsAndAFailedDeleteKeepsIt)
{
    signInAs(Who::Parent);
    scriptShow(7, detail(7, kShowMe, true));
    // The first delete that reaches the server fails and the second succeeds. The refusal in
    // between sends nothing and so uses up no answer.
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
    // Still one request, the failed one: answering 否 ended the matter in the app.
    EXPECT_EQ(requestsTo("DELETE", kShows + "delete/7").size(), 1u);
    pager->deleteRecord();
    settle();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("是"));
    settle();
    // With its only show gone the pager has nothing to page to and leaves the stack.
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
    // The guest gets the short menu even though the show is editable, so being signed in comes
    // first. For a parent, editable adds two entries, and the purview decides the wording of the
    // first: 1 offers 设为私密, 0 offers 设为公开.
    for (const auto& c : { Case { Who::Guest, true, 1, { "分享", "取消" } }, Case { Who::Parent, false, 1, { "分享", "取消" } },
             Case { Who::Parent, true, 1, { "分享", "设为私密", "删除", "取消" } }, Case { Who::Parent, true, 0, { "分享", "设为公开", "删除", "取消" } } }) {
        signInAs(c.who);
        scriptShow(1, detail(1, kShowMe, c.editable, c.purview));
        auto pager = openPager({ 1 }, 0);
        pager->rightBarAction();
        settle();
        EXPECT_EQ(sheetTitles(), c.titles);
        // Closes the sheet so that the next case reads its own.
        platform::AlertCenter::shared().answer("取消");
        settle();
    }
}

TEST_F(ShowDetailTest, PurviewChangeTellsListenersAndTheMenuFollows)
{
    signInAs(Who::Parent);
    scriptShow(1, detail(1, kShowMe, true, 1));
    // The body is the new purview. It goes to the listeners as the text "0" together with the
    // show's id, and the HUD and the menu follow it.
    answer("POST", kShows + "edit/purview/1", { ScriptedReply::text("0") });
    auto recorder = std::make_shared<EventRecorder>();
    manager.addDelegate(recorder);
    auto pager = openPager({ 1 }, 0);
    pager->changePurview();
    settle();
    EXPECT_EQ(recorder->changed, (std::vector<std::pair<std::string, int64_t>> { { "0", 1 } }));
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "不公开"), texts.end());
    // Entry 0 is 分享, so the purview entry is at index 1; it now offers the way back to public.
    EXPECT_EQ(pager->menuTitles()[1], "设为公开");
    manager.removeDelegate(recorder.get());
}

TEST_F(ShowDetailTest, ShareTitlesAndShareIsRefusedWithoutTheShowsDetailOrKey)
{
    // The child's name is preferred and goes with 的成长记. When it is empty the sender's name is
    // used, with another ending, 的相册.
    GenLuMoShowDetailResponse named;
    named.childName = "张小明";
    named.senderName = "张伟";
    EXPECT_EQ(BabyShowDetailController::shareTitle(named), "张小明的成长记");
    named.childName = "";
    EXPECT_EQ(BabyShowDetailController::shareTitle(named), "张伟的相册");

    signInAs(Who::Parent);
    answer("GET", kShows + "9/detail", { ScriptedReply::error(404, 404, "该数据不存在或已删除!") });
    answer("GET", kShows + "9/liked", { ScriptedReply::json(json::array()) });
    // Show 1 is in the same pager and has its detail loaded, while show 9, the one on screen, has
    // none.
    auto pager = openPager({ 1, 9 }, 1);
    pager->shareAction();
    settle();
    // No detail of show 9: never show 1's title with show 9's key.
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v1/share/baby_show/9/0").empty());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "分享失败"), texts.end());

    // The first refusal left the same text on a HUD, which would satisfy the last check without
    // the second share having failed.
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
    // Undoes what SetUp() set, as this test needs the state of a first opening.
    platform::UserDefaults::standard().setBool(BabyShowDetailController::kGuideKey, false);
    // Counts the overlays directly on the window that have not been dismissed. The cast picks them
    // out from the window's other subviews.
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
    // At most one, because the overlay of the first opening may still be there; the second opening
    // must not add its own.
    EXPECT_LE(countOverlays(), 1u);
}

TEST_F(ShowDetailTest, SectionsTitlesAndTheEmptyFooter)
{
    // One best reply, but a count of 2 fresh ones. Together with the lists below this separates
    // the count the server names from the replies really loaded.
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
    // A section appears when its list has replies, and its title shows the server's count. With a
    // count of 2 and no loaded fresh reply there is no fresh section; with one loaded the title
    // still reads 新鲜评论(2).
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
        // Without sections the header height is a tiny 0.0001 and not 0, so the value is compared
        // exactly; with sections a title takes 40.
        EXPECT_EQ(page->tableViewHeightForHeaderInSection(table, 0), empty ? 0.0001 : 40);
        ASSERT_TRUE(footer);
        // The footer is there in all cases and takes up room just when there are no replies to
        // show.
        EXPECT_EQ(footer->frame().height() > 0, empty);
    }
}

TEST_F(ShowDetailTest, AShowThatIsGoneShowsTheEmptyStateWithoutTheBar)
{
    // The detail is answered with 404. The page then asks for no replies, hides the reply bar and
    // puts a view of its own in the place of the normal header.
    answer("GET", kShows + "9/detail", { ScriptedReply::error(404, 404, "该数据不存在或已删除!") });
    answer("GET", kShows + "9/liked", { ScriptedReply::json(json::array()) });
    auto page = openPage(9);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->toolView()->isHidden());
    EXPECT_TRUE(requestsTo("GET", kShows + "reply/9/list").empty());
    ASSERT_TRUE(page->tableView()->tableHeaderView());
    EXPECT_NE(page->tableView()->tableHeaderView(), page->headerView());
}

// A reply typed on one show, the pager swiped on: the page built while the
// keyboard was up keeps its bar at rest when the keyboard goes, and the
// page left keeps its grown bar on the page's foot.
TEST_F(ShowDetailTest, EveryBarComesBackToItsPlaceWhenTheKeyboardGoesOnASwipe)
{
    signInAs(Who::Parent);
    auto pager = openPager({ 1, 2, 3 }, 0);
    auto first = pager->currentPage();
    ASSERT_TRUE(first);
    const CGRect resting = first->toolView()->frame();
    // At rest the bar is 44 high and ends at 504. The later frames are derived from this bottom
    // edge.
    EXPECT_EQ(resting, CGRect(0, 460, 320, 44));
    std::string longReply;
    for (int i = 0; i < 30; ++i)
        longReply += "长";
    // Typing into the bar's text view brings up the keyboard; thirty wide characters make the text
    // wrap, so the bar grows as well as rises.
    ASSERT_TRUE(platform::typeInto("GrowingTextView", longReply));
    settle();
    ASSERT_TRUE(platform::UIKeyboard::isVisible());
    const CGRect lifted = first->toolView()->frame();
    // The lifted bar stands on the keyboard: its bottom is the page's height less the keyboard's.
    EXPECT_DOUBLE_EQ(lifted.maxY(), first->bounds().height() - platform::UIKeyboard::frame().height());
    EXPECT_GT(lifted.height(), resting.height()) << "the reply wraps";

    // The page beside it was built with the first; the one after it is
    // built during the swipe, while the keyboard is still up.
    ASSERT_TRUE(platform::swipeList(platform::UISwipeGestureRecognizerDirectionLeft));
    settle();
    EXPECT_FALSE(platform::UIKeyboard::isVisible());
    // The bar goes back to the same bottom edge but keeps its grown height, as the text is still
    // in it. A bar grown to 60, for example, would start at 444.
    EXPECT_EQ(first->toolView()->frame(), CGRect(0, resting.maxY() - lifted.height(), 320, lifted.height()));
    EXPECT_EQ(first->toolView()->GrowingTextView()->text(), longReply) << "paging only puts the keyboard away";
    // Round 1 is show 2 and swipes on to show 3; round 2 is show 3, the last, and so swipes back.
    for (int64_t shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        auto page = pager->currentPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->toolView()->frame(), resting);
        // Its bar takes a reply over the keyboard, and the next swipe (back
        // from the last show) puts the keyboard away again.
        ASSERT_TRUE(platform::typeInto("GrowingTextView", "好"));
        settle();
        EXPECT_DOUBLE_EQ(page->toolView()->frame().maxY(), page->bounds().height() - platform::UIKeyboard::frame().height());
        ASSERT_TRUE(platform::swipeList(shown == 1 ? platform::UISwipeGestureRecognizerDirectionLeft : platform::UISwipeGestureRecognizerDirectionRight));
        settle();
        // One character does not wrap, so this bar returns to exactly the resting frame, height
        // included.
        EXPECT_EQ(page->toolView()->frame(), resting);
    }
}

TEST_F(ShowDetailTest, ReplyBodiesNameTheAddresseeAndFileNestedRepliesUnderTheirTopReply)
{
    signInAs(Who::Parent);
    // Reply 21 is by user 6 and holds nested reply 31, by user 7 to user 6. The three ids and two
    // users differ, so a mixed-up field shows in the sent body.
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
    // The nested record does not know its top reply, so tempSid carries that id along; it becomes
    // replyToId when the reply is sent.
    nested->tempSid = top->sid;
    size_t sent = 0;
    // With nothing chosen both ids are 0. Choosing the top reply gives 21 and user 6. Choosing the
    // nested one gives 21 again, not 31, but user 7, so the answer is filed under the top reply
    // and addressed to the nested one's sender. Neither is the viewer's own, for which a delete
    // sheet would open instead.
    for (const auto& c : { Case { [] { }, 0, 0 }, Case { [&] { page->chooseReply(top); }, 21, 6 }, Case { [&] { page->chooseNestedReply(nested); }, 21, 7 } }) {
        c.choose();
        page->sendReply("你好");
        settle();
        auto requests = requestsTo("POST", kShows + "1/reply/create");
        // The counter goes up inside the check, so each round must add exactly one request.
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
    // One unit over the limit: it is refused in the app with a note, and nothing is sent.
    page->sendReply(std::string(201, 'a'));
    settle();
    EXPECT_TRUE(requestsTo("POST", kShows + "1/reply/create").empty());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "字数超过200限制"), texts.end());
    // Each 长 takes three bytes in UTF-8, so this text is 600 bytes long but 200 units. It has to
    // pass, which shows that the limit does not count bytes.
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
    // The first answer is a new top reply, id 40. The second is reply 21 again, now with a nested
    // reply in it, as the server answers with the whole top reply.
    answer("POST", kShows + "1/reply/create", { ScriptedReply::json(reply(40, kShowMe, "新的")),
                                                   ScriptedReply::json(reply(21, 6, "a", json::array({ nestedReply(41, kShowMe, 6, "回") }))) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->sendReply("新的");
    settle();
    ASSERT_EQ(page->refreshReplys().size(), 2u);
    // An unknown id goes to the front of the fresh replies and raises the count from 1 to 2.
    EXPECT_EQ(page->refreshReplys()[0]->sid, 40);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 2);
    page->sendReply("回");
    settle();
    // A known id replaces the record where it stands: still two replies, 21 still at index 1 and
    // now with one nested reply. The count stays 2, because nested replies are not counted.
    ASSERT_EQ(page->refreshReplys().size(), 2u);
    EXPECT_EQ(page->refreshReplys()[1]->replySimples.size(), 1u);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 2);
}

TEST_F(ShowDetailTest, DeletingRepliesOfBothKinds)
{
    signInAs(Who::Parent);
    auto body = detail(1);
    // Replies 21 and 23 are in the best list and in the fresh list at once, as separate records
    // with the same ids. A delete therefore has to go by id through both lists.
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
    // Two records went, one from each list, but they are one reply, so 2 becomes 1.
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 1);

    auto nested = ExpShowReplySimpleDTO::getExpShowReplySimpleDTOWithModel(*page->refreshReplys()[0]->replySimples[0]);
    // Names the top reply that holds the nested one, as the page would when a cell's line is
    // tapped.
    nested->tempSid = 23;
    // The nested reply is the viewer's own, so choosing it opens a sheet to delete it rather than
    // addressing an answer to its sender.
    page->chooseNestedReply(nested);
    settle();
    EXPECT_EQ(sheetTitles(), (std::vector<std::string> { "删除", "取消" }));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("删除"));
    settle();
    EXPECT_TRUE(page->wonderfulReplys()[0]->replySimples.empty());
    EXPECT_TRUE(page->refreshReplys()[0]->replySimples.empty());
    // Deleting a nested reply removes it from both copies of its top reply and leaves the count at
    // 1.
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 1);
}

TEST_F(ShowDetailTest, FreshRepliesPageByOffset)
{
    scriptShow(1, detail(1), json::array({ reply(21, 6, "a"), reply(22, 6, "b") }));
    // Scripts the list again, with a second page that holds one more reply where scriptShow()
    // gives an empty one.
    answer("GET", kShows + "reply/1/list", { ScriptedReply::json(json::array({ reply(21, 6, "a"), reply(22, 6, "b") })),
                                                  ScriptedReply::json(json::array({ reply(23, 6, "c") })) });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    page->loadMoreReplies();
    settle();
    auto requests = requestsTo("GET", kShows + "reply/1/list");
    ASSERT_EQ(requests.size(), 2u);
    // The offset is the number of fresh replies already held: 0 on opening and 2 after the first
    // page. The third reply is then added to the two.
    EXPECT_EQ(requests[0].queryValue("offset"), "0");
    EXPECT_EQ(requests[1].queryValue("offset"), "2");
    EXPECT_EQ(page->refreshReplys().size(), 3u);
}

// The fresh replies have no end state: an empty page leaves the footer
// ready, in view at the list's end. Each pull there asks the next page once
// on the wire, with the same offset, however many frames the content
// bounces while the footer rests in view.
TEST_F(ShowDetailTest, AtTheEndOfTheFreshRepliesEachPullAsksOnce)
{
    json fresh = json::array();
    // Ten replies, each long enough to wrap, make the list longer than the page, so that the
    // footer is reached by scrolling and not in view from the start.
    for (int64_t id = 21; id < 31; ++id)
        fresh.push_back(reply(id, 6, "第" + std::to_string(id) + "条评论，写得长一些好让每一行都占两行的高度"));
    scriptShow(1, detail(1), fresh);
    auto page = openPage(1);
    ASSERT_TRUE(page);
    const auto footer = page->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    for (size_t pull = 1; pull <= 3; ++pull) {
        ASSERT_TRUE(platform::scrollToEnd()) << "pull " << pull;
        settle();
        auto requests = requestsTo("GET", kShows + "reply/1/list");
        // One request comes from opening the page and one from each pull, so pull 2 makes three.
        // The empty answers add no replies, which keeps the offset at 10.
        ASSERT_EQ(requests.size(), 1 + pull) << "pull " << pull;
        EXPECT_EQ(requests.back().queryValue("offset"), "10");
        EXPECT_EQ(footer->state(), platform::RefreshState::Idle) << "the footer stays ready for the next pull";
    }
    // Time passes with no finger on the list: the total must stay at 4, the opening and three
    // pulls.
    clock->advance(std::chrono::seconds(3));
    settle();
    EXPECT_EQ(requestsTo("GET", kShows + "reply/1/list").size(), 4u) << "a footer at rest in view asks nothing more";
    EXPECT_EQ(page->refreshReplys().size(), 10u);
}

TEST_F(ShowDetailTest, HeaderPictureGridAndLikersWithinTheWidth)
{
    // The picture area of a screen width W: one square W - 20 wide; two or
    // four in two columns; three, five and more in three; 5 apart, and the
    // area sized for at most three rows.
    struct Case {
        size_t count;
        double screen;
        double side;
        size_t firstRow;
        size_t rows;
        double area;
    };
    // At width 320 the area is 300 wide. Two columns give (300 - 5) / 2 = 147.5 and three give
    // (300 - 10) / 3 = 96.67. Five pictures need two rows, 2 * 96.67 + 5 = 198.33. Ten get frames
    // in four rows, but the area stays at the 300 of three rows.
    for (const auto& c : { Case { 1, 320, 300, 1, 1, 300 }, Case { 2, 320, 147.5, 2, 1, 147.5 }, Case { 3, 320, 96.67, 3, 1, 96.67 },
             Case { 4, 320, 147.5, 2, 2, 300 }, Case { 5, 320, 96.67, 3, 2, 198.33 }, Case { 7, 320, 96.67, 3, 3, 300 },
             Case { 9, 375, 115, 3, 3, 355 }, Case { 10, 320, 96.67, 3, 4, 300 } }) {
        SCOPED_TRACE(c.count);
        auto frames = BabyShowDetailHeaderView::pictureFrames(c.count, c.screen);
        ASSERT_EQ(frames.size(), c.count);
        size_t firstRow = 0;
        // Counts rows by their distinct tops. This needs the frames of one row to have exactly the
        // same minY, not merely a near one.
        std::set<double> rowTops;
        for (const auto& frame : frames) {
            EXPECT_NEAR(frame.width(), c.side, 0.01);
            EXPECT_NEAR(frame.height(), c.side, 0.01);
            EXPECT_LE(frame.maxX(), c.screen - 20 + 0.01);
            firstRow += frame.minY() == 0 ? 1 : 0;
            rowTops.insert(frame.minY());
        }
        EXPECT_EQ(firstRow, c.firstRow);
        EXPECT_EQ(rowTops.size(), c.rows);
        // A single picture has no neighbour to measure the gap to.
        if (c.count > 1) {
            EXPECT_NEAR(frames[1].minX() - frames[0].maxX(), 5, 0.01);
        }
        EXPECT_NEAR(BabyShowDetailHeaderView::pictureAreaHeight(c.count, c.screen), c.area, 0.01);
    }
    EXPECT_TRUE(BabyShowDetailHeaderView::pictureFrames(0, 320).empty());
    EXPECT_EQ(BabyShowDetailHeaderView::pictureAreaHeight(0, 320), 0);
    // A wider like count leaves less room; no picture ends beyond width - 50.
    for (double width : { 320.0, 375.0, 414.0 }) {
        // Starts at the largest value so that the first comparison holds. The count widths rise
        // within the inner loop, so the number that fits may stay or fall but not grow.
        size_t wider = SIZE_MAX;
        for (double countWidth : { 7.0, 30.0, 60.0 }) {
            SCOPED_TRACE(width + countWidth);
            const size_t fit = BabyShowDetailHeaderView::likersThatFit(width, countWidth);
            // The right edge of the liker at an index, starting 5 after the count. With a count 7
            // wide the first one starts at 42, and at a screen width of 320 the limit is 270.
            const auto right = [&](size_t index) {
                return 30 + countWidth + 5 + static_cast<double>(index) * BabyShowDetailHeaderView::kLikerStep + BabyShowDetailHeaderView::kLikerSide;
            };
            // Has to stop the test at zero: fit is unsigned, and fit - 1 below would wrap around.
            ASSERT_GT(fit, 0u);
            // Both sides of the limit are checked: the last liker that fits ends within it, and
            // one more would pass it. So the number is the largest possible, not just a careful
            // one.
            EXPECT_LE(right(fit - 1), width - 50);
            EXPECT_GT(right(fit), width - 50);
            EXPECT_LE(fit, wider);
            wider = fit;
        }
    }
}

TEST_F(ShowDetailTest, TheHeaderStacksTextChannelAndPicturesAndIsAsHighAsItsParts)
{
    const double width = platform::UIScreen::mainScreen().bounds().width();
    int completions = 0;
    double reported = -1;
    // The callback runs whenever the header has laid itself out, already during construction, so
    // the variables it captures must exist before this call.
    auto header = BabyShowDetailHeaderView::initWithCompletion([&](BabyShowDetailHeaderView& laidOut) {
        ++completions;
        reported = laidOut.frame().height();
    });
    // Empty, the header is laid out for a line of text, a channel and one
    // picture.
    EXPECT_EQ(completions, 1);
    // The fixed parts take 164, the single picture W - 20, and the text line and channel 40
    // together: 164 + 40 + W - 20 = W + 184, or 504 at width 320.
    EXPECT_EQ(reported, width + 184);
    EXPECT_EQ(header->headerBtn()->frame(), CGRect(10, 10, 35, 35));
    EXPECT_EQ(header->headerBtn()->layer().cornerRadius, 3);
    // The button's centre is at 15.5 + 12 = 27.5, the same as the picture's at 10 + 17.5, and it
    // ends 10 before the right edge.
    EXPECT_EQ(header->focusButton()->frame(), CGRect(width - 60, 15.5, 50, 24));
    EXPECT_EQ(header->nameLabel()->frame().origin, CGPoint(55, 12));
    EXPECT_EQ(header->childLabel()->frame().minY(), header->nameLabel()->frame().maxY() + 3);
    EXPECT_EQ(header->nameLabel()->frame().maxX(), header->focusButton()->frame().minX() - 5);

    // The text's height is measured within W - 30 plus 2, or 1 when there is
    // no text; the channel is 20 high, or 1 without one.
    const double oneLine = platform::lineHeightForFontSize(15) + 2;
    struct Case {
        const char* content;
        const char* label;
        const char* channel;
        size_t pictures;
        const char* text;
        double textHeight;
        double channelHeight;
    };
    // The label is put before the text between two # signs, so 成长日记 and 公园 read #成长日记#公园. The last
    // case is long enough for two lines and checks that the measured height grows with the text.
    for (const auto& c : { Case { "今天", "", "", 0, "今天", oneLine, 1 }, Case { "", "成长日记", "亲子手工", 1, "#成长日记#", oneLine, 20 },
             Case { "公园", "成长日记", "", 2, "#成长日记#公园", oneLine, 1 }, Case { "", "", "户外探索", 4, "", 1, 20 },
             Case { "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长", "", "", 9, "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长",
                 2 * platform::lineHeightForFontSize(15) + 2, 1 } }) {
        SCOPED_TRACE(c.text);
        auto show = std::make_shared<GenLuMoShowDetailResponse>();
        show->content = c.content;
        show->label = c.label;
        show->channelName = c.channel;
        for (size_t i = 0; i < c.pictures; ++i)
            show->pictures.push_back("/files/" + std::to_string(i) + ".jpg");
        const int before = completions;
        header->refreshHeaderWithModel(show);
        // One layout for each refresh. The owner sizes itself from this callback, so the height it
        // reports must be the final one.
        EXPECT_EQ(completions, before + 1);
        const double pictures = BabyShowDetailHeaderView::pictureAreaHeight(c.pictures, width);
        // With 成长日记, 亲子手工 and one picture at width 320 this is 164 + oneLine + 20 + 300. Hidden
        // parts still take 1 each, which is why the cases give 1 and not 0.
        EXPECT_NEAR(header->frame().height(), 164 + c.textHeight + c.channelHeight + pictures, 0.01);
        EXPECT_EQ(reported, header->frame().height());

        auto text = header->contentLabel();
        EXPECT_EQ(text->isHidden(), std::string(c.text).empty());
        EXPECT_EQ(text->autoLinkText(), c.text);
        EXPECT_EQ(text->frame(), CGRect(10, 60, width - 25, c.textHeight));
        auto channel = header->channelButton();
        EXPECT_EQ(channel->isHidden(), std::string(c.channel).empty());
        // The gap of 10 is kept even when the text or the channel is hidden, so the parts below
        // follow from the frames above without special cases.
        EXPECT_EQ(channel->frame().minY(), text->frame().maxY() + 10);
        EXPECT_EQ(channel->frame().height(), c.channelHeight);
        if (!channel->isHidden()) {
            // The button is as wide as its text at size 12 plus 26.
            EXPECT_EQ(channel->frame().width(), platform::measureText(c.channel, 12).width + 26);
        }
        auto area = header->pictureArea();
        EXPECT_EQ(area->frame(), CGRect(10, channel->frame().maxY() + 10, width - 20, pictures));
        EXPECT_EQ(header->pictureViews().size(), c.pictures);
        EXPECT_EQ(header->readCountLabel()->frame().minY(), area->frame().maxY() + 10);
        EXPECT_EQ(header->reportView()->frame().center().y, header->readCountLabel()->frame().center().y + 3);
        EXPECT_EQ(header->favouriteButton()->frame().center().y, header->readCountLabel()->frame().center().y);
        EXPECT_EQ(header->likeStrip()->frame().minY(), header->reportView()->frame().maxY() + 10);
    }

    // Without a show the header takes no room.
    header->refreshHeaderWithModel(nullptr);
    EXPECT_EQ(header->frame().height(), 0);
    EXPECT_EQ(reported, 0);
}

TEST_F(ShowDetailTest, HeaderCountsAndTheReportOfOthersShows)
{
    struct Case {
        int64_t reads;
        int64_t likes;
        const char* readText;
        const char* likeText;
    };
    // Up to 9999 the number is written out; from 10000 on it is given in 万 with one decimal, which
    // is kept even when it is zero. So 12345 reads 1.2万 and 123456 reads 12.3万.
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
    // The likers come from a request of their own and may arrive first, when the header does not
    // yet know how wide the count will be.
    early->refreshLikeViewWithArray({ std::make_shared<GenLuMoShowLikeDto>(), std::make_shared<GenLuMoShowLikeDto>() });
    auto liked = std::make_shared<GenLuMoShowDetailResponse>();
    liked->likeCount = 12345;
    early->refreshHeaderWithModel(liked);
    ASSERT_EQ(early->likerViews().size(), 2u);
    // The count 1.2万 is wider than the one the likers were first placed beside, so they have to be
    // moved when it arrives.
    EXPECT_NEAR(early->likerViews()[0]->frame().minX(), early->likeCountLabel()->frame().maxX() + 5, 0.01);

    // The own (editable) show offers no report; another's offers "举报",
    // which reports it.
    scriptShow(2, detail(2, 5, true));
    // The sender is user 5 as in show 1, so it is the editable flag that hides the report button
    // here, not the sender's id.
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
    // The server answers a like with the new total, and with -1 when this user has liked the show
    // before.
    answer("POST", kShows + "1/liked", { ScriptedReply::text("4"), ScriptedReply::text("-1") });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    // Reads the button anew at each call, because the image is replaced when the like succeeds.
    const auto likedImage = [&] { return page->headerView()->likeButton()->currentImage()->name; };
    EXPECT_EQ(likedImage(), "favorite_heart_topicClumn_normal");
    page->headerView()->likeAction();
    settle();
    // The total comes from the answer, 4 after the 3 of the detail; the viewer is added to the
    // likers beside it.
    EXPECT_EQ(page->headerView()->likeCountLabel()->text(), "4");
    EXPECT_EQ(likedImage(), "favorite_heart_topicClumn_highlight");
    EXPECT_EQ(page->headerView()->likerViews().size(), 1u);
    page->headerView()->likeAction();
    settle();
    // The -1 must not be shown as a count: total and likers stay as they were, and a note tells
    // the user.
    EXPECT_EQ(page->headerView()->likeCountLabel()->text(), "4");
    EXPECT_EQ(page->headerView()->likerViews().size(), 1u);
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "已经支持过啦~"), texts.end());
}

TEST_F(ShowDetailTest, TheHeaderOffersToFollowTheSenderOnceAndOnlyWhileTheViewerMay)
{
    // User 5 is the sender that detail() gives by default.
    const std::string follow = "/api/rest/v4/user/attention/join/5";
    auto followable = detail(1);
    // The flag decides whether the viewer may follow the sender; without it the button stays
    // hidden.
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
    // The same header is used after signing in, so the action has to look at the account at the
    // time of the tap and not when the page was opened.
    header->followAction();
    settle();
    EXPECT_FALSE(header->focusButton()->isHidden());
    header->followAction();
    settle();
    EXPECT_EQ(requestsTo("PUT", follow).size(), 2u);
    EXPECT_TRUE(header->focusButton()->isHidden());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "关注成功"), texts.end());
    // A copy of the header's own record plays the detail arriving again. The button must stay
    // away, and a further follow must send nothing, so the requests remain at 2.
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

// A reply record as the page holds it, with nested replies (sender,
// addressee, text).
std::shared_ptr<GenLuMoShowReplyDTO> replyRecord(int64_t id, int64_t sender, const std::string& content,
    std::vector<std::tuple<int64_t, int64_t, std::string>> nested = {})
{
    // Builds the record directly, without the server, for tests that need a cell but no page.
    // Nested ids start at ten times the reply's id plus one, so reply 21 holds 211 and 212. A
    // sender or addressee of 0 gets an empty name.
    auto record = std::make_shared<GenLuMoShowReplyDTO>();
    record->sid = id;
    record->senderId = sender;
    record->senderName = "用户" + std::to_string(sender);
    record->content = content;
    int64_t nestedId = id * 10;
    for (const auto& [from, to, text] : nested) {
        auto simple = std::make_shared<GenLuMoShowReplySimpleDTO>();
        simple->sid = ++nestedId;
        simple->senderId = from;
        simple->senderName = from ? "用户" + std::to_string(from) : "";
        simple->replyToUserId = to;
        simple->replyToUserName = to ? "用户" + std::to_string(to) : "";
        simple->replyToId = id;
        simple->content = text;
        record->replySimples.push_back(simple);
    }
    return record;
}

// Gives a cell that is filled but in no table. The index path matters just to tests that look at
// what the handlers are given.
std::shared_ptr<BabyShowDetailCell> configuredCell(const std::shared_ptr<GenLuMoShowReplyDTO>& record, platform::NSIndexPath at = { 0, 0 })
{
    auto cell = std::make_shared<BabyShowDetailCell>(platform::UITableViewCellStyle::Default, BabyShowDetailCell::kReuseIdentifier);
    cell->configCellWithModel(record, at);
    return cell;
}

// The height of a text at size 13 in a row's text column, which is the screen width less 70. The
// expected frames and row heights are built on it.
double replyLines(const std::string& text)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(show_feed::screenWidth() - 70), 13).height;
}

TEST_F(ShowDetailTest, AReplyRowLaysOutItsPictureNameTextLikesAndMoreButton)
{
    const double w = show_feed::screenWidth();
    auto cell = configuredCell(replyRecord(21, 6, "你好"));
    EXPECT_EQ(cell->headerBtn()->frame(), CGRect(10, 10, 35, 35));
    EXPECT_EQ(cell->headerBtn()->layer().cornerRadius, 3);
    EXPECT_TRUE(cell->headerBtn()->layer().masksToBounds);
    ASSERT_TRUE(cell->headerBtn()->currentImage());
    EXPECT_EQ(cell->headerBtn()->currentImage()->name, appImageNamed("parent_default_header")->name);
    EXPECT_EQ(cell->reportBtn()->frame(), CGRect(w - 60, 15, 50, 25));
    // The like area ends on the more button, its centre 3 above the more
    // button's; the count ends on its right edge, the heart 4 before.
    EXPECT_EQ(cell->likeBtn()->frame(), CGRect(w - 120, 9.5, 60, 30));
    EXPECT_EQ(cell->likeL()->frame().maxX(), w - 60);
    EXPECT_EQ(cell->likeL()->frame().center().y, cell->likeBtn()->frame().center().y);
    EXPECT_EQ(cell->likeImgV()->frame().size, CGSize(20, 20));
    EXPECT_EQ(cell->likeImgV()->frame().maxX(), cell->likeL()->frame().minX() - 4);
    EXPECT_EQ(cell->likeL()->font(), platform::UIFont::systemFontOfSize(11));

    EXPECT_EQ(cell->nameL()->text(), "用户6");
    EXPECT_EQ(cell->nameL()->font(), platform::UIFont::boldSystemFontOfSize(13));
    EXPECT_EQ(cell->nameL()->textColor(), show_feed::kText);
    EXPECT_EQ(cell->nameL()->frame().minX(), 55);
    EXPECT_EQ(cell->nameL()->frame().minY(), 12);
    // The name ends 5 before the like area, which starts at w - 120, so a long name cannot run
    // under it.
    EXPECT_EQ(cell->nameL()->frame().maxX(), w - 125);
    EXPECT_EQ(cell->timeL()->frame().minY(), cell->nameL()->frame().maxY() + 3);
    EXPECT_EQ(cell->timeL()->font(), platform::UIFont::systemFontOfSize(11));
    EXPECT_EQ(cell->contentL()->font(), platform::UIFont::systemFontOfSize(13));
    EXPECT_EQ(cell->contentL()->textColor(), show_feed::kText);
    EXPECT_EQ(cell->contentL()->frame(), CGRect(55, cell->timeL()->frame().maxY() + 7, w - 70, replyLines("你好")));
    // Without nested replies the row is its text and 62.
    EXPECT_EQ(BabyShowDetailCell::heightCellWithModel(replyRecord(21, 6, "你好")), replyLines("你好") + 62);
    // The row height is worked out without a cell. This check ties it to the real layout: the text
    // starts at 52 and 10 are left below, which makes the 62. A change to one side has to be made
    // in the other too.
    EXPECT_EQ(cell->contentL()->frame().maxY() + 10, BabyShowDetailCell::heightCellWithModel(replyRecord(21, 6, "你好")));
}

TEST_F(ShowDetailTest, NestedRepliesStackUnderTheTextAndTheRowGrowsByEach)
{
    signInAs(Who::Parent);
    const std::string longText(300, 'x');
    // One nested line in each direction. On screen the viewer's own name is replaced by 我, while
    // the stored record keeps 用户700.
    auto record = replyRecord(21, 6, "你好", { { kShowMe, 6, "谢谢" }, { 6, kShowMe, longText } });
    auto cell = configuredCell(record);
    const auto& labels = cell->nestedLabels();
    ASSERT_EQ(labels.size(), 2u);
    const double lineHeight = MyHelper::textOfAlineHeightWithFontSize(13);
    const double w = show_feed::screenWidth();
    // A line's height: whole lines with 4 between them and 6 more.
    const auto expected = [&](const std::string& plain) {
        // The measured height is turned into whole lines, rounding up, before the spacing is
        // added. Two lines thus take 2 * lineHeight + 4 + 6, and a single line has no spacing
        // between lines.
        const double lines = std::ceil(replyLines(plain) / lineHeight);
        return lineHeight * lines + (lines - 1) * 4 + 6;
    };
    EXPECT_EQ(labels[0]->frame(), CGRect(55, cell->contentL()->frame().maxY() + 10, w - 70, expected("我 回复 用户6:谢谢")));
    // The lines are stacked 5 apart, the first one 10 below the text.
    EXPECT_EQ(labels[1]->frame().minY(), labels[0]->frame().maxY() + 5);
    EXPECT_EQ(labels[1]->frame().height(), expected("用户6 回复 我:" + longText));
    EXPECT_GT(labels[1]->frame().height(), labels[0]->frame().height());
    EXPECT_EQ(labels[0]->numberOfLines(), 10);
    EXPECT_EQ(labels[0]->lineSpacing(), 4);
    EXPECT_EQ(labels[0]->verticalAlignment(), platform::RichTextVerticalAlignment::Top);
    EXPECT_EQ(labels[0]->backgroundColor(), UIColor::whiteColor());
    // The height is measured with the stored names, whoever reads them.
    EXPECT_EQ(BabyShowDetailCell::heightCellWithModel(record),
        replyLines("你好") + 62 + expected("用户700 回复 用户6:谢谢") + 5 + expected("用户6 回复 用户700:" + longText) + 5 + 5);

    // A reused cell shows only the next reply's nested lines.
    cell->configCellWithModel(replyRecord(22, 6, "b"), { 0, 1 });
    EXPECT_TRUE(cell->nestedLabels().empty());
    for (const auto& old : labels)
        EXPECT_FALSE(old->superview());
}

// The picture paints a nested line as its runs (bold orange names), each
// once: not its plain text as well, under them and shifted by the bold.
TEST_F(ShowDetailTest, ANestedReplyIsPaintedOnceAsItsRuns)
{
    signInAs(Who::Parent);
    auto record = replyRecord(21, 6, "你好", { { kShowMe, 6, "谢谢" } });
    auto cell = configuredCell(record);
    // The cell is in no table, so it gets the size a table would give it; then layout, display and
    // rendering run in that order, each using what the step before has set.
    cell->setFrame(CGRect(0, 0, show_feed::screenWidth(), BabyShowDetailCell::heightCellWithModel(record)));
    cell->layoutIfNeeded();
    platform::displayViewTree(*cell);
    platform::CGContext picture;
    platform::renderViewInContext(*cell, picture);
    std::vector<std::string> nested;
    // Looks for drawing operations with the nested text. Its run is drawn as ":谢谢", so a second
    // hit, or one with the names in it, means that the plain text was painted too.
    for (const auto& op : picture.operations())
        if (op.name == "text" && op.text.find("谢谢") != std::string::npos)
            nested.push_back(op.text);
    EXPECT_EQ(nested, std::vector<std::string> { ":谢谢" });
}

TEST_F(ShowDetailTest, NestedRepliesReadAsFourRunsWhoseNamesOpenProfilesAndWhoseTextAnswers)
{
    signInAs(Who::Parent);
    struct Case {
        int64_t sender;
        int64_t addressee;
        std::string text;
        std::vector<std::string> runs;
    };
    // The four runs are sender, joiner, addressee and text, the last with its colon. In the third
    // case names and text are empty and two spaces take their place, so that each run still has
    // something to show.
    for (const auto& c : { Case { kShowMe, 6, "谢谢大家的鼓励！", { "我", " 回复 ", "用户6", ":谢谢大家的鼓励！" } },
             Case { 6, kShowMe, "不客气", { "用户6", " 回复 ", "我", ":不客气" } },
             Case { 0, 0, "", { "  ", " 回复 ", "  ", ":  " } } }) {
        SCOPED_TRACE(c.runs[0] + c.runs[3]);
        auto record = replyRecord(21, 6, "a", { { c.sender, c.addressee, c.text } });
        // A path other than { 0, 0 } proves that the handler gets the path the cell was filled
        // with.
        auto cell = configuredCell(record, { 1, 3 });
        ASSERT_EQ(cell->nestedLabels().size(), 1u);
        auto label = cell->nestedLabels()[0];
        const auto& segments = label->segments();
        // The runs are used by index below, so their number is settled first.
        ASSERT_EQ(segments.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(segments[i].text, c.runs[i]);
        for (auto run : { BabyShowDetailCell::SenderRun, BabyShowDetailCell::AddresseeRun }) {
            EXPECT_EQ(segments[run].attributes.font, platform::UIFont::boldSystemFontOfSize(13));
            EXPECT_EQ(segments[run].attributes.foregroundColor, show_feed::kAccent);
            ASSERT_TRUE(segments[run].tap);
            EXPECT_EQ(segments[run].tap->highlightTextColor, UIColor::whiteColor());
        }
        EXPECT_EQ(segments[BabyShowDetailCell::JoinerRun].attributes.foregroundColor, show_feed::kText);
        EXPECT_FALSE(segments[BabyShowDetailCell::JoinerRun].tap);
        ASSERT_TRUE(segments[BabyShowDetailCell::TextRun].tap);
        EXPECT_EQ(segments[BabyShowDetailCell::TextRun].tap->highlightTextColor, UIColor::darkGrayColor());

        std::vector<int64_t> profiles;
        std::vector<std::pair<std::shared_ptr<ExpShowReplySimpleDTO>, platform::NSIndexPath>> answered;
        cell->profileCardLinkHandler = [&](int64_t userId) { profiles.push_back(userId); };
        cell->replyHandler = [&](const std::shared_ptr<ExpShowReplySimpleDTO>& nested, const platform::NSIndexPath& at) {
            answered.emplace_back(nested, at);
        };
        // The joiner is tapped between the two names: exactly two profiles in this order show that
        // it does nothing.
        label->tapSegment(BabyShowDetailCell::SenderRun);
        label->tapSegment(BabyShowDetailCell::JoinerRun);
        label->tapSegment(BabyShowDetailCell::AddresseeRun);
        EXPECT_EQ(profiles, (std::vector<int64_t> { c.sender, c.addressee }));
        EXPECT_TRUE(answered.empty());
        label->tapSegment(BabyShowDetailCell::TextRun);
        ASSERT_EQ(answered.size(), 1u);
        EXPECT_EQ(answered[0].first->sid, record->replySimples[0]->sid);
        // The answer handler gets the nested reply with the id of its top reply, 21, in tempSid,
        // which the page needs to send the answer.
        EXPECT_EQ(answered[0].first->tempSid, 21);
        EXPECT_EQ(answered[0].first->senderId, c.sender);
        EXPECT_EQ(answered[0].second, (platform::NSIndexPath { 1, 3 }));
    }
    // The sender's picture opens the sender's profile card.
    auto cell = configuredCell(replyRecord(21, 6, "a"));
    std::vector<int64_t> profiles;
    cell->profileCardLinkHandler = [&](int64_t userId) { profiles.push_back(userId); };
    ASSERT_TRUE(cell->headerBtn()->tap());
    EXPECT_EQ(profiles, (std::vector<int64_t> { 6 }));
}

TEST_F(ShowDetailTest, TheMoreButtonOffersDeleteOnOnesOwnReplyAndReportOnAnothers)
{
    signInAs(Who::Parent);
    auto body = detail(1);
    body["freshReplyCount"] = 2;
    // Row 0 is the viewer's own reply and row 1 someone else's. Both kinds of menu are thus tested
    // on the same page.
    scriptShow(1, body, json::array({ reply(21, kShowMe, "我的"), reply(22, 6, "别人的") }));
    answer("DELETE", kShows + "reply/21/delete", { ScriptedReply::text("1") });
    answer("PUT", "/api/rest/v4/report/BABYSHOWREPLY/22", { ScriptedReply::text("1") });
    auto page = openPage(1);
    ASSERT_TRUE(page);
    const auto cellAt = [&](int64_t row) {
        // The row as the page makes it, handlers and all, wherever it scrolled.
        return std::dynamic_pointer_cast<BabyShowDetailCell>(page->tableViewCellForRowAtIndexPath(*page->tableView(), { 0, row }));
    };
    // Looks for the popover one level below the window's own subviews; the result is empty when no
    // menu is open.
    const auto menuTitles = [&] {
        // The menu lies on a catcher over the whole window.
        std::vector<std::string> titles;
        for (const auto& catcher : platform::UIApplication::sharedApplication().keyWindow()->subviews())
            for (const auto& view : catcher->subviews())
                if (auto menu = std::dynamic_pointer_cast<LumoPopoverView>(view))
                    titles = menu->titleArray();
        return titles;
    };

    // The other person's reply goes first, because deleting row 0 later moves the rows up.
    auto other = cellAt(1);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->reportBtn()->tap());
    settle();
    EXPECT_EQ(menuTitles(), (std::vector<std::string> { "举报" }));
    ASSERT_TRUE(platform::tapRowWithText("举报"));
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v4/report/BABYSHOWREPLY/22").size(), 1u);
    // Reporting must leave the reply itself alone.
    EXPECT_TRUE(requestsTo("DELETE", kShows + "reply/22/delete").empty());
    auto texts = hudTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "举报成功"), texts.end());

    auto own = cellAt(0);
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->reportBtn()->tap());
    settle();
    EXPECT_EQ(menuTitles(), (std::vector<std::string> { "删除" }));
    ASSERT_TRUE(platform::tapRowWithText("删除"));
    settle();
    // Deleted at once, without a question.
    EXPECT_EQ(requestsTo("DELETE", kShows + "reply/21/delete").size(), 1u);
    ASSERT_EQ(page->refreshReplys().size(), 1u);
    EXPECT_EQ(page->refreshReplys()[0]->sid, 22);
    EXPECT_EQ(page->tempDetailResp()->freshReplyCount, 1);
}

TEST_F(ShowDetailTest, AReplyIsLikedOnceByASignedInUserAndItsCountReadsInWan)
{
    EXPECT_EQ(BabyShowDetailCell::likeCountText(9999), "9999");
    EXPECT_EQ(BabyShowDetailCell::likeCountText(12345), "1.2万");

    auto reply = std::make_shared<GenLuMoShowReplyDTO>();
    reply->sid = 31;
    reply->content = "好看";
    reply->likeCount = 2;
    // The cell stands alone without a page, so the like request and the new count are its own
    // work.
    auto cell = std::make_shared<BabyShowDetailCell>(platform::UITableViewCellStyle::Default, BabyShowDetailCell::kReuseIdentifier);
    cell->configCellWithModel(reply, { 0, 0 });
    EXPECT_EQ(cell->likeL()->text(), "2");
    const std::string like = kShows + "reply/31/liked";
    // As with a show's like, the answer is the new total, or -1 for a like given before.
    answer("POST", like, { ScriptedReply::text("3"), ScriptedReply::text("-1") });

    // A guest is sent to sign in; nothing goes out.
    cell->likeBtnAction();
    settle();
    EXPECT_TRUE(requestsTo("POST", like).empty());

    signInAs(Who::Parent);
    cell->likeBtnAction();
    settle();
    // The cell writes the total and the flag into the shared record, so they are still there when
    // the row is filled again from it.
    EXPECT_EQ(reply->likeCount, 3);
    EXPECT_TRUE(reply->liked);
    EXPECT_EQ(cell->likeL()->text(), "3");
    EXPECT_EQ(cell->likeL()->textColor(), show_feed::kAccent);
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

// A person in the list of likers, with 2 shows and 1 topic. The attention flag says whether the
// viewer follows this person already.
nlohmann::json liker(int64_t userId, bool attention = false)
{
    return { { "id", userId }, { "userId", userId }, { "userName", "用户" + std::to_string(userId) }, { "recordCount", 2 }, { "topicCount", 1 },
        { "pictrue", "" }, { "attention", attention } };
}

// Opens the likers screen by itself, apart from the detail page.
class ShowLikersTest : public ShowFeedScreenTest {
protected:
    // Gives the show's id as "sId", as an opening screen would. The tests read the rows straight
    // after this call.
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
    // Row 1 is the person with the attention flag set, so the button reads 已关注 from the start.
    auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(list->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "已关注");
    EXPECT_EQ(cell->showLabel()->text(), "露莫秀:2");
    list->footerRefresh();
    settle();
    auto requests = requestsTo("GET", "/api/rest/lumo/show/v40/5/liked");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].queryValue("offset"), "0");
    // The offset is the number of people held, 2 after the first page. The empty second page ends
    // the list for good, unlike the fresh replies, whose footer stays ready.
    EXPECT_EQ(requests[1].queryValue("offset"), "2");
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
}

TEST_F(ShowLikersTest, ARowsTextsAreAsWideAsTheyReadAndStandBesideEachOther)
{
    // The second row has a long name and a large count, so that it tests the limit of the name and
    // the shift of the topics beside the wider text.
    auto many = liker(3);
    many["recordCount"] = 12345;
    many["userName"] = "一个名字很长很长很长很长很长很长的家长";
    answer("GET", "/api/rest/lumo/show/v40/5/liked", { ScriptedReply::json(nlohmann::json::array({ liker(1), many })) });
    auto list = openLikers(5);
    for (int64_t row : { 0, 1 }) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(list->tableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const CGRect name = cell->nameLabel()->frame();
        const CGRect shows = cell->showLabel()->frame();
        const CGRect topics = cell->topicLabel()->frame();
        EXPECT_EQ(name.minX(), 70);
        // The name's centre is 25, which is 10 above 35 and leaves room for the counts below it.
        EXPECT_EQ(name.center().y, 35 - 10);
        // The long name must stop 5 before the follow button instead of running under it.
        EXPECT_LE(name.maxX(), cell->likeBtn()->frame().minX() - 5);
        EXPECT_EQ(shows.minY(), name.maxY() + 5);
        // The label is sized to its text, with up to 1 allowed for rounding, and the topics start
        // 8 after it.
        EXPECT_NEAR(shows.width(), platform::measureText(cell->showLabel()->text(), 13).width, 1);
        EXPECT_EQ(topics.minX(), shows.maxX() + 8);
        EXPECT_EQ(topics.center().y, shows.center().y);
    }
}

TEST_F(ShowLikersTest, FollowIsOneWayAndAFailedFollowChangesNothing)
{
    signInAs(Who::Parent);
    answer("GET", "/api/rest/lumo/show/v40/5/liked", { ScriptedReply::json(nlohmann::json::array({ liker(8) })) });
    auto list = openLikers(5);
    auto cell = std::dynamic_pointer_cast<BabyShowLikeCell>(list->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->likeBtn()->currentTitle(), "+ 关注");
    // Counted before the failing follow, so that the check below proves a request was really tried
    // and not just that the title stayed.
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
