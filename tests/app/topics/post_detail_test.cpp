// The topic post: a gone post, the fresh replies' cursor and filters,
// replies to the post, a reply and a nested reply and where they land, a
// failed reply, likes, favourites, deleting replies, the menu and sharing;
// and the frames of the header and of reply rows.
#include "topics_test_support.h"

#include "app/features/topics/topic_post_view_controller.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/driver.h"
#include "platform/ui/refresh_control.h"

namespace sprout {
namespace {

// The same 77 is written out in the addresses below, in the paths the tests build and in the text
// shown for a gone post, so a new value has to be carried into each of them.
constexpr int64_t kPost = 77;
const std::string kDetail = std::string(kTopicsBase) + "/post/77/detail";
const std::string kReplies = std::string(kTopicsBase) + "/77/reply/list";
const std::string kCreate = std::string(kTopicsBase) + "/reply/create/77";

// The like count starts at 1, which the like test sees go up to 2. Nested replies travel under
// replySimples, and without any the field is an empty array, not null.
nlohmann::json reply(int64_t id, int64_t sender, const std::string& content, nlohmann::json nested = nlohmann::json::array())
{
    return { { "id", id }, { "senderId", sender }, { "senderName", "用户" + std::to_string(sender) }, { "content", content },
        { "likeCount", 1 }, { "replySimples", nested } };
}

// The default sender 1001 stands for another user; a test about one's own post passes kTopicsMe
// instead. The counts do not follow the lists: freshReplyCount is 30 while scriptPost lists two
// fresh replies, so a test can tell that the screen moves the count by one (to 31 or 29) and does
// not take it from the length of its list.
nlohmann::json detail(int64_t sender = 1001)
{
    return { { "id", kPost }, { "title", "标题" }, { "content", "正文" }, { "senderId", sender }, { "senderName", "王丽" },
        { "menuId", 11 }, { "menuName", "育儿交流" }, { "likeCount", 5 }, { "fans", true }, { "readCount", 12345 },
        { "wonderfulReplys", nlohmann::json::array({ reply(40, 1002, "精彩") }) }, { "wonderfulReplyCount", 1 }, { "freshReplyCount", 30 },
        { "imageTextList", nlohmann::json::array() } };
}

class PostDetailTest : public TopicsScreenTest {
protected:
    // The screen is made by its registered name, with the post id as its one parameter. Tests read
    // the loaded lists straight after this call, so the backend has to be scripted before it.
    std::shared_ptr<TopicPostViewController> openPost()
    {
        auto screen = std::dynamic_pointer_cast<TopicPostViewController>(
            ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", kPost } }));
        show(screen);
        return screen;
    }

    // The fresh replies come highest id first, 52 then 50, which makes 50 the cursor of the next
    // page. Reply 50 holds the nested reply 90 written by kTopicsMe, which the delete test
    // removes. Reply 52 starts without nested replies, so an answer attached to it shows as a size
    // of 1.
    void scriptPost(nlohmann::json post = detail())
    {
        backend.on("GET", kDetail, ScriptedReply::json(post));
        backend.on("GET", kReplies, ScriptedReply::json({ reply(52, 1003, "新一"), reply(50, 1003, "新二", nlohmann::json::array({ { { "id", 90 }, { "senderId", kTopicsMe }, { "senderName", "张伟" }, { "content", "我的回复" }, { "replyToUserId", 1003 }, { "replyToUserName", "用户1003" } } })) }));
    }

    // The fields of a reply are JSON inside one named part of the request, next to an optional
    // picture part. Text that does not parse gives a discarded value instead of an exception. A
    // missing part gives null, and indexing that yields null members, so the expectations fail
    // without a crash.
    static nlohmann::json sentBody(const RecordedRequest& request)
    {
        for (const auto& part : request.parts)
            if (part.name == "topicPostReply")
                return nlohmann::json::parse(part.content, nullptr, false);
        return nullptr;
    }

    // Keeps the order of the rows, so comparing with a list of ids checks where a reply landed as
    // well as that it is there.
    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<TopicDetailCommentFrame>>& list)
    {
        std::vector<int64_t> out;
        for (const auto& frame : list)
            out.push_back(frame->topicPostReplyV40Response()->topicReplyId);
        return out;
    }

    // Looks only at direct subviews and takes the first label. A missing view or label gives an
    // empty string, so a test fails on the comparison and not on a null pointer.
    static std::string noDataText(const std::shared_ptr<platform::UIView>& view)
    {
        if (!view)
            return {};
        for (const auto& sub : view->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::UILabel>(sub))
                return label->text();
        return {};
    }
};

TEST_F(PostDetailTest, AGonePostSaysSoAndShowsNothingElse)
{
    // A post reported as deleted and a plain server failure lead to the same text, so the screen
    // must not depend on the status code here.
    for (auto gone : { ScriptedReply::error(404, 1001, "已删除"), ScriptedReply::error(500, 500, "坏了") }) {
        // Drops the answer of the round before, so that each round is served its own error.
        backend.clearScript();
        backend.on("GET", kDetail, gone);
        auto screen = openPost();
        EXPECT_EQ(noDataText(screen->tableView()->tableHeaderView()), "来晚了, 该条记录(77)已删除...");
        EXPECT_TRUE(screen->navigationItem().rightBarButtonItems.empty());
        EXPECT_FALSE(screen->toolView()->superview());
        // The replies are asked for only once the detail has arrived; a failed detail must end the
        // loading there.
        EXPECT_EQ(requestCount("GET", kReplies), 0);
    }
}

TEST_F(PostDetailTest, FreshRepliesPageFromTheSmallestIdAndFiltersStartAgain)
{
    scriptPost();
    auto screen = openPost();
    EXPECT_EQ(ids(screen->wonderfulReplys()), (std::vector<int64_t> { 40 }));
    EXPECT_EQ(ids(screen->freshReplys()), (std::vector<int64_t> { 52, 50 }));
    // The cursor is the smallest id on the page, min(52, 50) = 50, and goes out as minDataId with
    // the next pull.
    EXPECT_EQ(screen->freshCursor(), 50);
    screen->tableView()->refreshFooter()->beginRefreshing();
    settle();
    auto pages = requestsOf("GET", kReplies);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].queryValue("minDataId"), "0");
    EXPECT_EQ(pages[1].queryValue("minDataId"), "50");

    screen->setFilters(true, false);
    settle();
    // Each change of a filter sends a request of its own: two pages so far plus two calls make the
    // four expected below.
    screen->setFilters(true, true);
    settle();
    pages = requestsOf("GET", kReplies);
    ASSERT_EQ(pages.size(), 4u);
    // The filtered list is a different list, so the cursor 50 of the unfiltered one must not carry
    // over; with it, matching replies above 50 would be skipped.
    EXPECT_EQ(pages[3].queryValue("minDataId"), "0");
    EXPECT_EQ(pages[3].queryValue("isSender"), "true");
    EXPECT_EQ(pages[3].queryValue("isPicture"), "true");
    // Filters act on the fresh replies alone; the featured ones came with the detail and stay as
    // they were.
    EXPECT_EQ(ids(screen->wonderfulReplys()), (std::vector<int64_t> { 40 }));
}

// The fresh replies have no end state: at their end each pull asks the
// next page once on the wire, with the same cursor, however many frames
// the content bounces while the footer rests in view.
TEST_F(PostDetailTest, AtTheEndOfTheFreshRepliesEachPullAsksOnceWithTheSameCursor)
{
    backend.on("GET", kDetail, ScriptedReply::json(detail()));
    nlohmann::json fresh = nlohmann::json::array();
    // Ten replies, 69 down to 60, each with a text meant to fill two lines, give the table enough
    // height for scrolling to its end to be a real pull. The smallest id, 60, is the cursor
    // expected on every later request.
    for (int64_t id = 69; id >= 60; --id)
        fresh.push_back(reply(id, 1003, "第" + std::to_string(id) + "条回复，写得长一些好让每一行都占两行的高度"));
    backend.on("GET", kReplies, ScriptedReply::json(fresh));
    // Answers for the same address are used in the order they were scripted: the ten replies
    // first, then the empty page that marks the end.
    backend.on("GET", kReplies, ScriptedReply::json(nlohmann::json::array()));
    auto screen = openPost();
    settle();
    ASSERT_EQ(screen->freshReplys().size(), 10u);
    const auto footer = screen->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    // Counting from here leaves out what opening the screen asked for, so the loop measures the
    // pulls alone.
    const int before = requestCount("GET", kReplies);
    for (int pull = 1; pull <= 3; ++pull) {
        ASSERT_TRUE(platform::scrollToEnd()) << "pull " << pull;
        settle();
        auto pages = requestsOf("GET", kReplies);
        ASSERT_EQ(static_cast<int>(pages.size()), before + pull) << "pull " << pull;
        // An empty page has no smallest id, so the cursor has to stay at 60. Falling back to 0
        // would load the first page again and list its replies twice.
        EXPECT_EQ(pages.back().queryValue("minDataId"), "60");
        EXPECT_EQ(footer->state(), platform::RefreshState::Idle) << "the footer stays ready for the next pull";
    }
    // Lets time pass without touching the table: only a new pull may send a request, not the
    // footer's presence on the screen.
    advance(3);
    EXPECT_EQ(requestCount("GET", kReplies), before + 3) << "a footer at rest in view asks nothing more";
    EXPECT_EQ(screen->freshReplys().size(), 10u);
}

TEST_F(PostDetailTest, RepliesGoToThePostAReplyOrANestedReply)
{
    scriptPost();
    auto answer = reply(99, kTopicsMe, "新回复");
    backend.on("POST", kCreate, ScriptedReply::json(answer));
    // The server answers with the whole outer reply, its nested ones included, not with the new
    // nested reply alone. The screen can therefore refresh the row it already has from the answer,
    // found by the id 52.
    backend.on("POST", kCreate, ScriptedReply::json(reply(52, 1003, "新一", nlohmann::json::array({ { { "id", 100 }, { "senderId", kTopicsMe }, { "content", "答" } } }))));
    backend.on("POST", kCreate, ScriptedReply::json(reply(40, 1002, "精彩", nlohmann::json::array({ { { "id", 101 }, { "senderId", kTopicsMe }, { "content", "再答" } } }))));
    auto screen = openPost();

    screen->sendMsg("新回复", nullptr);
    settle();
    auto sent = requestsOf("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    auto body = sentBody(sent[0]);
    EXPECT_EQ(body["content"], "新回复");
    // Zero in both fields marks an answer to the post itself, as no reply has been chosen yet.
    EXPECT_EQ(body["replyToUserId"], 0);
    EXPECT_EQ(body["replyToId"], 0);
    // An answer to the post leads the fresh replies and raises the count.
    EXPECT_EQ(ids(screen->freshReplys()), (std::vector<int64_t> { 99, 52, 50 }));
    EXPECT_EQ(screen->topicPostDetailResponse()->freshReplyCount, 31);
    EXPECT_TRUE(contains(hudTexts(), "回复成功"));

    // Row 1 is reply 52 now, because the new reply 99 has pushed it down from row 0.
    screen->chooseReply(screen->freshReplys()[1]);
    EXPECT_EQ(screen->currentReply().replyId, 52);
    screen->sendMsg("答", nullptr);
    settle();
    body = sentBody(requestsOf("POST", kCreate)[1]);
    EXPECT_EQ(body["replyToUserId"], 1003);
    EXPECT_EQ(body["replyToUserName"], "用户1003");
    EXPECT_EQ(body["replyToId"], 52);
    // Answering a reply refreshes its row in place: 52 neither moves to the front nor appears a
    // second time.
    EXPECT_EQ(ids(screen->freshReplys()), (std::vector<int64_t> { 99, 52, 50 }));
    EXPECT_EQ(screen->freshReplys()[1]->topicPostReplyV40Response()->replySimples.size(), 1u);
    // A successful send forgets the chosen reply. Otherwise the next message, meant for the post,
    // would go to reply 52 again.
    EXPECT_EQ(screen->currentReply().replyId, 0);

    // A nested reply's answer goes to its sender, attached to the outer reply.
    auto nested = std::make_shared<TopicPostReplySimpleV40DTO>();
    nested->topicReplyId = 88;
    nested->senderId = 1005;
    nested->senderName = "赵六";
    // Two ids are in play: the nested reply gives the person (1005), while the outer reply 40
    // gives the place to attach to. The nested reply's own id, 88, is not what goes out as
    // replyToId.
    screen->chooseNestedReply(screen->wonderfulReplys()[0], nested, 40);
    screen->sendMsg("再答", nullptr);
    settle();
    body = sentBody(requestsOf("POST", kCreate)[2]);
    EXPECT_EQ(body["replyToUserId"], 1005);
    EXPECT_EQ(body["replyToId"], 40);
    // The same answer shows in two places: the featured row takes on the nested reply, and reply
    // 40 also enters the fresh list below.
    EXPECT_EQ(screen->wonderfulReplys()[0]->topicPostReplyV40Response()->replySimples.size(), 1u);
    // The reply to a featured reply not listed as fresh leads the fresh list.
    EXPECT_EQ(ids(screen->freshReplys()).front(), 40);
}

TEST_F(PostDetailTest, APictureGoesAlongAndMayStandWithoutText)
{
    scriptPost();
    backend.on("POST", kCreate, ScriptedReply::json(reply(98, kTopicsMe, "")));
    auto screen = openPost();
    auto picture = platform::UIImage::imageWithImage(platform::Image::filled(2000, 1000, platform::PixelFormat::Rgb8, {}));
    // Empty text is accepted here because a picture comes with it. The picture goes in its own
    // part, and content is still sent, as an empty string.
    screen->sendMsg("", picture);
    settle();
    auto sent = requestsOf("POST", kCreate);
    ASSERT_EQ(sent.size(), 1u);
    bool hasPicture = false;
    for (const auto& part : sent[0].parts)
        hasPicture = hasPicture || (part.name == "picture" && !part.content.empty());
    EXPECT_TRUE(hasPicture);
    EXPECT_EQ(sentBody(sent[0])["content"], "");
    EXPECT_EQ(ids(screen->freshReplys()).front(), 98);
}

TEST_F(PostDetailTest, ThePreviewOfTheBarsPictureCanTakeItOffAndPutItBack)
{
    scriptPost();
    auto screen = openPost();
    auto picture = platform::UIImage::imageWithImage(platform::Image::filled(20, 10, platform::PixelFormat::Rgb8, {}));
    screen->toolView()->setImg(picture);
    ASSERT_TRUE(screen->toolView()->holdsPicture());
    // Opens the browser on top of the navigation stack with the screen as its source of photos,
    // which is why the test takes the last controller and then calls the screen's browser methods
    // directly.
    screen->toolView()->showPictureCallBack(picture);
    settle();
    auto browser = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->viewControllers().back());
    ASSERT_TRUE(browser);
    EXPECT_EQ(screen->numberOfPhotosInPhotoBrowser(*browser), 1u);
    // There is one photo, so index 0 is the only valid one; an index past the end gives null.
    EXPECT_FALSE(screen->photoBrowserPhotoAtIndex(*browser, 1));
    // Deselecting empties the bar while the browser is still open. The picture has to be held
    // somewhere besides the bar until then, or selecting it again could not put it back.
    screen->photoBrowserPhotoAtIndexSelectedChanged(*browser, 0, false);
    EXPECT_FALSE(screen->toolView()->holdsPicture());
    screen->photoBrowserPhotoAtIndexSelectedChanged(*browser, 0, true);
    EXPECT_TRUE(screen->toolView()->holdsPicture());
}

TEST_F(PostDetailTest, AFailedReplyKeepsWhatWasWrittenAndWhomItAnswers)
{
    scriptPost();
    backend.on("POST", kCreate, ScriptedReply::error(500, 500, ""));
    auto screen = openPost();
    screen->chooseReply(screen->freshReplys()[0]);
    screen->sendMsg("答复", nullptr);
    settle();
    EXPECT_TRUE(contains(hudTexts(), "回复失败,请检查您的网络"));
    // Unlike a successful send, a failed one leaves the chosen reply in place, so sending again
    // still answers 52. The list stays untouched too, as nothing is added ahead of the server's
    // answer.
    EXPECT_EQ(screen->currentReply().replyId, 52);
    EXPECT_EQ(ids(screen->freshReplys()), (std::vector<int64_t> { 52, 50 }));
}

TEST_F(PostDetailTest, LikesCountOnlyWithAnAnswer)
{
    scriptPost();
    const std::string like = std::string(kTopicsBase) + "/like/77";
    // Three answers for three taps in turn: an error leaves the count at 5, the text 6 brings it
    // to 6, and -1 says the user has liked the post before.
    backend.on("PUT", like, ScriptedReply::error(500, 500, ""));
    backend.on("PUT", like, ScriptedReply::text("6"));
    backend.on("PUT", like, ScriptedReply::text("-1"));
    backend.on("PUT", std::string(kTopicsBase) + "/reply/like/52", ScriptedReply::text("ok"));
    auto screen = openPost();
    screen->addLikeTopicPost(kPost);
    settle();
    EXPECT_EQ(screen->topicPostDetailResponse()->likeCount, 5);
    screen->addLikeTopicPost(kPost);
    settle();
    EXPECT_EQ(screen->topicPostDetailResponse()->likeCount, 6);
    EXPECT_TRUE(screen->topicPostDetailResponse()->liked);
    EXPECT_EQ(screen->topicCloumnDetailHeader()->likeBtn()->currentTitle(), "6");
    screen->addLikeTopicPost(kPost);
    settle();
    // The -1 is a signal and not a count, so it must not reach likeCount or the button.
    EXPECT_EQ(screen->topicPostDetailResponse()->likeCount, 6);
    EXPECT_TRUE(contains(hudTexts(), "已经支持过啦~"));
    screen->addLikeReply(52);
    settle();
    // A liked reply is answered with ok and no number, so the screen adds one itself: 1 becomes 2.
    EXPECT_EQ(screen->freshReplys()[0]->topicPostReplyV40Response()->likeCount, 2);
    EXPECT_TRUE(screen->freshReplys()[0]->topicPostReplyV40Response()->liked);
}

TEST_F(PostDetailTest, FavouritesSayWhatHappenedAndTellTheFavouritesList)
{
    scriptPost();
    // One method serves both directions: a post that is not a favourite is added with POST, a
    // favourite is removed with DELETE. The three calls below meet these answers in order: added,
    // removal refused, removed.
    backend.on("POST", std::string(kTopicsBase) + "/set_favourite/77", ScriptedReply::text("ok"));
    backend.on("DELETE", std::string(kTopicsBase) + "/remove_favourite/77", ScriptedReply::text("no"));
    backend.on("DELETE", std::string(kTopicsBase) + "/remove_favourite/77", ScriptedReply::text("ok"));
    auto screen = openPost();
    std::vector<int64_t> dropped;
    // Handed in as a favourites list made elsewhere does, by the interface.
    auto handBack = std::dynamic_pointer_cast<TopicPostHandBack>(std::static_pointer_cast<platform::UIViewController>(screen));
    ASSERT_TRUE(handBack);
    handBack->setCancelCollectBock([&](int64_t id) { dropped.push_back(id); });
    screen->addCollectTopicPost(kPost);
    settle();
    EXPECT_TRUE(screen->topicPostDetailResponse()->favourite);
    EXPECT_TRUE(contains(hudTexts(), "收藏成功"));
    EXPECT_EQ(screen->topicCloumnDetailHeader()->addFavBtn()->currentTitle(), "已收藏");
    screen->addCollectTopicPost(kPost);
    settle();
    // A refused removal arrives as a normal response with the text no, so the text has to be read,
    // not just the status. The flag stays set and the list is not told.
    EXPECT_TRUE(screen->topicPostDetailResponse()->favourite);
    EXPECT_TRUE(contains(hudTexts(), "操作失败"));
    EXPECT_TRUE(dropped.empty());
    screen->addCollectTopicPost(kPost);
    settle();
    EXPECT_FALSE(screen->topicPostDetailResponse()->favourite);
    EXPECT_TRUE(contains(hudTexts(), "取消收藏"));
    // The favourites list hears of the post once, after the removal that succeeded; adding it and
    // the refused removal told it nothing.
    EXPECT_EQ(dropped, (std::vector<int64_t> { kPost }));
}

TEST_F(PostDetailTest, DeletingOwnRepliesAdjustsListsAndCounts)
{
    scriptPost();
    backend.on("DELETE", std::string(kTopicsBase) + "/reply/delete/90", ScriptedReply::text("ok"));
    backend.on("DELETE", std::string(kTopicsBase) + "/reply/delete/52", ScriptedReply::text("no"));
    backend.on("DELETE", std::string(kTopicsBase) + "/reply/delete/50", ScriptedReply::text("ok"));
    auto screen = openPost();
    // Taken before the deletion, to show that the row is measured again once its nested reply is
    // gone and does not keep its old height.
    const double before = screen->freshReplys()[1]->cellHeight();
    // Handing in the row means that 90 is a reply nested in it; the calls below pass null and
    // delete a reply that is a row itself.
    screen->deleteSelectMineTopicReply(screen->freshReplys()[1], 90);
    settle();
    EXPECT_TRUE(screen->freshReplys()[1]->topicPostReplyV40Response()->replySimples.empty());
    EXPECT_LT(screen->freshReplys()[1]->cellHeight(), before);
    // Nested replies are not part of the fresh count, so it stays at 30. Deleting the row 50
    // further down takes it to 29.
    EXPECT_EQ(screen->topicPostDetailResponse()->freshReplyCount, 30);

    screen->deleteSelectMineTopicReply(nullptr, 52);
    settle();
    EXPECT_TRUE(contains(hudTexts(), "删除失败,请检查您的网络"));
    EXPECT_EQ(screen->freshReplys().size(), 2u);

    screen->deleteSelectMineTopicReply(nullptr, 50);
    settle();
    EXPECT_EQ(ids(screen->freshReplys()), (std::vector<int64_t> { 52 }));
    EXPECT_EQ(screen->topicPostDetailResponse()->freshReplyCount, 29);
    // Reply 50 is not among the featured ones, so their count must not drop with the fresh one.
    EXPECT_EQ(screen->topicPostDetailResponse()->wonderfulReplyCount, 1);
}

TEST_F(PostDetailTest, TheMenuOffersEditAndDeleteOnlyOnOnesOwnPost)
{
    scriptPost(detail(kTopicsMe));
    backend.on("DELETE", std::string(kTopicsBase) + "/delete/77", ScriptedReply::text("no"));
    backend.on("DELETE", std::string(kTopicsBase) + "/delete/77", ScriptedReply::text("ok"));
    // A screen below the post gives it something to return to; the test ends with this one alone
    // on the stack.
    auto root = std::make_shared<platform::UIViewController>();
    show(root);
    auto screen = std::dynamic_pointer_cast<TopicPostViewController>(
        ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", kPost } }));
    std::vector<int64_t> deleted;
    auto handBack = std::dynamic_pointer_cast<TopicPostHandBack>(std::static_pointer_cast<platform::UIViewController>(screen));
    ASSERT_TRUE(handBack);
    // Set before the screen is pushed, the way a list that opens the post would do it. The id is
    // recorded only when the server confirms the deletion.
    handBack->setDeleteTopicPostBlock([&](int64_t id) { deleted.push_back(id); });
    navigation->pushViewController(screen, false);
    settle();
    // The more button of one's own post is hidden.
    EXPECT_TRUE(screen->topicCloumnDetailHeader()->replayView()->isHidden());
    screen->shareTopic();
    auto sheet = platform::AlertCenter::shared().topAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "编辑", "删除", "更多", "取消" }));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("删除"));
    settle();
    auto confirm = platform::AlertCenter::shared().topAlert();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title(), "提示");
    // The first DELETE is answered with no: the post stays open with a message, and the callback
    // is not run.
    ASSERT_TRUE(platform::AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_TRUE(contains(hudTexts(), "删除失败"));
    EXPECT_EQ(navigation->viewControllers().back(), screen);

    // Goes straight to the confirming question without the menu. This time the answer is ok, so
    // the id is handed back and the screen leaves the stack.
    screen->confirmDeletePost();
    ASSERT_TRUE(platform::AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_EQ(deleted, (std::vector<int64_t> { kPost }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(PostDetailTest, AnotherUsersPostOpensTheShareSheetAtOnce)
{
    scriptPost();
    backend.on("PUT", "/api/rest/v1/share/topic_post/77", ScriptedReply::error(500, 500, ""));
    auto screen = openPost();
    // Alerts shown earlier would count against the check below, which wants none at all from
    // shareTopic: the choice between edit and delete is skipped for another user's post.
    platform::AlertCenter::shared().clearHistory();
    screen->shareTopic();
    settle();
    EXPECT_TRUE(platform::AlertCenter::shared().history().empty());
    bool sheetShown = false;
    // The sheet is a plain view laid over the navigation's view, not an alert, so it is looked for
    // by class name among the subviews.
    for (const auto& view : navigation->view()->subviews())
        sheetShown = sheetShown || view->className() == "ActionSheetView";
    EXPECT_TRUE(sheetShown);
    // Without a key nothing is shared.
    screen->sharedSelected(0);
    settle();
    EXPECT_TRUE(contains(hudTexts(), "分享失败"));
}

TEST(TopicDetailFramesTest, PicturesRestackInAnyOrderAndFailedOnesCollapse)
{
    auto post = std::make_shared<TopicPostDetailResponse>();
    post->title = "标题";
    post->content = "正文";
    for (int i = 0; i < 3; ++i) {
        auto picture = std::make_shared<TopicPostPicture>();
        picture->picture = "/p.png";
        // The middle picture has no description, so the stacking is also tried with a description
        // of little or no height.
        picture->picDesc = i == 1 ? "" : "说明";
        post->imageTextList.push_back(picture);
    }
    TopicCloumnDetailHeaderFrame frame;
    int updates = 0;
    // Set before the post is, yet three updates are expected after three picture heights: setting
    // the post does not report a change, only a new picture height does.
    frame.updateTopicHeaderFrame = [&] { ++updates; };
    frame.setTopicPost(post, false);
    auto& content = frame.topicDetailContentFrame();
    const double top = content.contentsF().maxY() + 5;
    ASSERT_EQ(content.imagesF().size(), 3u);
    EXPECT_NEAR(content.imagesF()[0].y(), top, 0.01);
    // Until its size is known a picture takes 300, and its description starts right at that edge.
    // Once a height is applied, the description moves to 5 below the picture.
    EXPECT_NEAR(content.imagesDespF()[0].y(), top + 300, 0.01);
    EXPECT_NEAR(frame.headerHeight(), 60 + content.contentHeight() + 55, 0.01);

    // Heights arrive in the order the downloads finish, here 2, 0, 1. Each call has to stack the
    // rows again from the top, since a change in picture 0 moves everything under it.
    content.applyPictureHeight(2, 100);
    content.applyPictureHeight(0, 200);
    // The tiny height is what pictureHeight gives for a missing image, so this plays the part of a
    // failed download.
    content.applyPictureHeight(1, 0.000001);
    EXPECT_EQ(updates, 3);
    EXPECT_NEAR(content.imagesF()[0].height(), 200, 0.01);
    EXPECT_NEAR(content.imagesDespF()[0].y(), top + 205, 0.01);
    const double second = top + 200 + 5 + content.imagesDespF()[0].height() + 5;
    EXPECT_NEAR(content.imagesF()[1].y(), second, 0.01);
    // The failed picture collapses: its description sits right under it.
    EXPECT_NEAR(content.imagesDespF()[1].y(), second + 5, 0.01);
    EXPECT_NEAR(content.contentHeight(), content.imagesDespF()[2].rect().maxY() + 5, 0.01);
    EXPECT_NEAR(frame.headerHeight(), 60 + content.contentHeight() + 55, 0.01);
    // A picture of 600 by 400 is shown at the content width with its ratio.
    auto image = std::make_shared<platform::Image>(platform::Image::filled(600, 400, platform::PixelFormat::Rgb8, {}));
    // The width comes down from 600 to 300, so the height is 400 * 300 / 600 = 200.
    EXPECT_NEAR(TopicDetailContentFrame::pictureHeight(image), 200, 0.01);
    EXPECT_NEAR(TopicDetailContentFrame::pictureHeight(nullptr), 0.000001, 1e-9);
    // A post without pictures.
    auto plain = std::make_shared<TopicPostDetailResponse>(*post);
    plain->imageTextList.clear();
    TopicCloumnDetailHeaderFrame bare;
    bare.setTopicPost(plain, false);
    EXPECT_NEAR(bare.headerHeight(), 60 + bare.topicDetailContentFrame().contentsF().maxY() + 5 + 5 + 50, 0.01);
}

TEST(TopicDetailFramesTest, ReplyRowsMeasureShieldedTextPicturesAndNestedRuns)
{
    const double width = 320;
    auto plain = std::make_shared<TopicPostReplyV40Response>();
    plain->content = "一句话";
    TopicDetailCommentFrame frame;
    frame.setTopicPostReplyV40Response(plain);
    // The text runs over 320 - 75 = 245 points at size 13. The row then adds 75 to the measured
    // height: 15 within the content and the 60 checked at the end of this test.
    const double text = MyHelper::textFrameWithString("一句话", static_cast<float>(width - 75), 13).height;
    EXPECT_NEAR(frame.cellHeight(), text + 75, 0.01);

    auto shielded = std::make_shared<TopicPostReplyV40Response>();
    shielded->content = "广告";
    shielded->shielded = true;
    shielded->picture = "/p.png";
    TopicDetailCommentFrame hidden;
    hidden.setTopicPostReplyV40Response(shielded);
    // The replacement text is written into the response itself, so whoever shares the object sees
    // it too. The picture of a shielded reply keeps its full slot of 150.
    EXPECT_EQ(shielded->content, "内容已屏蔽");
    EXPECT_NEAR(hidden.topicReplyContentFrame().topicReplyImageF().height(), 150, 0.01);

    auto nestedOne = std::make_shared<TopicPostReplySimpleV40DTO>();
    nestedOne->senderName = "王丽";
    nestedOne->senderRole = "老师";
    nestedOne->content = "好";
    auto nestedTwo = std::make_shared<TopicPostReplySimpleV40DTO>();
    nestedTwo->shielded = true;
    nestedTwo->picture = "/q.png";
    // No addressee is set on this reply; the line still carries 回复, with two spaces left before
    // the colon.
    EXPECT_EQ(TopicReplyContentFrame::nestedLineText(*nestedOne), "王丽 老师  回复  :好");

    auto withOne = std::make_shared<TopicPostReplyV40Response>(*plain);
    withOne->replySimples = { nestedOne };
    TopicDetailCommentFrame one;
    one.setTopicPostReplyV40Response(withOne);
    const auto& c1 = one.topicReplyContentFrame();
    ASSERT_EQ(c1.topicReplyOtherF().size(), 1u);
    // One nested reply: the body ends 8 below its picture slot.
    EXPECT_NEAR(c1.contentHeight(), c1.topicReplyOtherImageF()[0].rect().maxY() + 8, 0.01);

    auto withTwo = std::make_shared<TopicPostReplyV40Response>(*plain);
    withTwo->replySimples = { nestedOne, nestedTwo };
    TopicDetailCommentFrame two;
    two.setTopicPostReplyV40Response(withTwo);
    const auto& c2 = two.topicReplyContentFrame();
    EXPECT_EQ(nestedTwo->content, "内容已屏蔽");
    // A shielded nested reply loses its picture although one is set, while a shielded outer reply
    // keeps its slot. The height is tiny instead of zero, and the slot still serves as the lower
    // edge for the line below.
    EXPECT_NEAR(c2.topicReplyOtherImageF()[1].height(), 0.00001, 1e-6);
    // With two nested replies the body ends 13 below the last slot, against 8 with one.
    EXPECT_NEAR(c2.contentHeight(), c2.topicReplyOtherImageF()[1].rect().maxY() + 13, 0.01);
    EXPECT_NEAR(two.cellHeight(), c2.contentHeight() + 60, 0.01);
}

}
}
