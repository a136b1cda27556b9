/*
 * Drives the screens that list a user's comments, favourites and topic posts against a scripted
 * backend, then checks the rows, requests and notices that follow. A screen sends its first
 * request when it opens, so a test registers the replies before opening it. Replies registered for
 * the same method and path are handed out in order, which is how a refusal followed by a success
 * scripts a retry. The user id in the profile decides whether a list counts as the person's own,
 * and with it whether rows can be deleted. The JSON builders give rows and their targets different
 * ids, so a mix-up between the two makes a check fail.
 */
#include "app/features/profiles_inbox/favourites_view_controller.h"
#include "app/features/profiles_inbox/user_comments_view_controller.h"
#include "app/features/profiles_inbox/user_topics_view_controller.h"
#include "inbox_test_support.h"

#include "app/common/topic_cards/topic_cloumn_cell.h"
#include "app/common/topics/topic_post_hand_back.h"
#include "app/support/fake_topic_post.h"

#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"
#include "core/model/user_profile.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sprout;
using namespace sprout::platform;

namespace {

// Must differ from kInboxUser, which the request checks below show to be 500; the difference is
// what makes a list someone else's.
constexpr int64_t kOtherUser = 777;
constexpr const char* kShowDeletePrefix = "/api/rest/v2/child/show/reply/";
// Like the other prefixes ending in a slash, this takes an id straight after it, so deleting reply
// 8 goes to the prefix followed by 8.
constexpr const char* kTopicReplyDeletePrefix = "/api/rest/topic/v40/reply/delete/";
constexpr const char* kFavouritesPrefix = "/api/rest/v40/user/favorite/list/";
constexpr const char* kFavouriteDeletePrefix = "/api/rest/v40/user/favorite/delete/";
// Has no trailing slash: the sender and the offset travel in the query, and queryValues matches
// this path exactly.
constexpr const char* kPostsPath = "/api/rest/topic/v40/post/list/bysender";

// The list name is the last path segment: "recordreply" feeds the first comments page and
// "postreply" the second.
std::string housePath(int64_t userId, const char* list)
{
    return "/api/rest/v4/user/house/" + std::to_string(userId) + "/" + list;
}

// Builds rows in descending id order, as a newest-first page would have them: comments(30, 10)
// holds 30 down to 21. The target is id + 100, so comment 7 belongs to post 107. Odd ids carry an
// empty picture and even ones a path.
nlohmann::json comments(int64_t from, int64_t count)
{
    nlohmann::json page = nlohmann::json::array();
    for (int64_t id = from; id > from - count; --id)
        page.push_back({ { "id", id }, { "content", "评论" + std::to_string(id) }, { "dataTitle", "标题" }, { "dataId", id + 100 },
                         { "picture", id % 2 ? "" : "/files/p.png" }, { "createTime", 1700000000000 } });
    return page;
}

// Rows descend from the first id, and favouriteId is id + 500. favourites(5, 3) gives rows 5, 4, 3
// for targets 505, 504, 503; paging and deletion go by the row id, while opening and cancelling go
// by the target.
nlohmann::json favourites(int64_t from, int64_t count, const char* type = "TOPIC_POST")
{
    nlohmann::json page = nlohmann::json::array();
    for (int64_t id = from; id > from - count; --id)
        page.push_back({ { "id", id }, { "favouriteId", id + 500 }, { "type", type }, { "typeName", "育儿话题" },
                         { "title", "收藏" + std::to_string(id) }, { "content", "内容" }, { "favouriteUserName", "张伟" },
                         { "updateTime", 1000 } });
    return page;
}

// Rows ascend here: posts(1, 3) gives 1, 2, 3. Every post starts with three likes and not liked,
// so one accepted like must read 4.
nlohmann::json posts(int64_t first, int64_t count)
{
    nlohmann::json page = nlohmann::json::array();
    for (int64_t id = first; id < first + count; ++id)
        page.push_back({ { "id", id }, { "title", "帖子" + std::to_string(id) }, { "content", "内容" }, { "menuId", 9 },
                         { "menuName", "育儿" }, { "likeCount", 3 }, { "liked", false }, { "pictureList", nlohmann::json::array() } });
    return page;
}

// The screens take their profile as JSON, so the typed profile is converted here. The user id is
// the part that matters for ownership and requests.
nlohmann::json profileOf(int64_t userId)
{
    UserProfile profile;
    profile.userId = userId;
    profile.displayName = "王丽";
    return keyValues(profile);
}

// Returns the text of the first label directly inside the header. No header and a header without a
// label both give an empty string, so a comparison with an empty-state text fails cleanly in
// either case.
std::string tableHeaderText(UITableView& table)
{
    auto header = table.tableHeaderView();
    if (!header)
        return {};
    for (const auto& view : header->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view))
            return label->text();
    return {};
}

class ListsTest : public InboxScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so nothing it does to the shared backend can undo the
        // setting made after it.
        InboxScreenTest::SetUp();
        backend.setRejectUnsigned(false);
    }
    std::shared_ptr<CommentMeViewController> openComments(int64_t userId)
    {
        return open<CommentMeViewController>("CommentMeViewController", { { "profile", profileOf(userId) } });
    }
    // Index 0 is the show comments page and index 1 the topic comments page. A page of another
    // type comes back null, and an index out of range throws from at().
    template <typename Page>
    std::shared_ptr<Page> page(CommentMeViewController& pager, size_t index)
    {
        return std::dynamic_pointer_cast<Page>(pager.pages().at(index));
    }
    // Lists one value per matching request, in the order sent, so a check covers both the number
    // of requests and their sequence. A request lacking the key adds an empty string; a null key
    // collects what follows the path instead.
    std::vector<std::string> queryValues(const std::string& method, const std::string& path, const char* key) const
    {
        std::vector<std::string> values;
        // A path matches as a prefix only if it ends in a slash. Otherwise it must be equal, so a
        // longer path that merely begins the same is not counted.
        for (const auto& request : backend.requests())
            if (request.method == method && (request.path == path || (path.ends_with("/") && request.path.starts_with(path))))
                values.push_back(key ? request.queryValue(key).value_or("") : request.path.substr(path.size()));
        return values;
    }
};

// --- A user's comments -------------------------------------------------------

TEST_F(ListsTest, OwnCommentsPageByTheLastIdAndAreDeletable)
{
    // The full first page runs from 30 down to 21, which makes 21 the id the next request has to
    // carry.
    backend.on("GET", housePath(kInboxUser, "recordreply"), ScriptedReply::json(comments(30, 10)));
    backend.on("GET", housePath(kInboxUser, "postreply"), ScriptedReply::json(nlohmann::json::array()));
    auto pager = openComments(kInboxUser);
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->title(), "评论");
    EXPECT_TRUE(pager->disableSlide());
    auto shows = page<ChildShowCommentViewController>(*pager, 0);
    auto topics = page<TopicMeCommentViewController>(*pager, 1);
    ASSERT_TRUE(shows && topics);
    // Brings the second page forward before its header and footer are read.
    ASSERT_TRUE(tapSegment("话题"));
    settle();
    EXPECT_EQ(shows->rows().size(), 10u);
    EXPECT_TRUE(shows->isOwnList());
    EXPECT_TRUE(shows->tableViewCanEditRowAtIndexPath(*shows->tableView(), NSIndexPath::indexPathForRow(0, 0)));
    // An empty first page shows the text in the table header and leaves the list without a footer
    // to pull.
    EXPECT_EQ(tableHeaderText(*topics->tableView()), TopicMeCommentViewController::kEmptyText);
    EXPECT_FALSE(topics->footer());

    // Registered once the first page has been served, so this empty reply answers the second
    // request.
    backend.on("GET", housePath(kInboxUser, "recordreply"), ScriptedReply::json(nlohmann::json::array()));
    shows->asyncLoadData();
    settle();
    // The first load sends 0, and the second sends 21, the smallest id already shown.
    EXPECT_EQ(queryValues("GET", housePath(kInboxUser, "recordreply"), "minDataId"), (std::vector<std::string> { "0", "21" }));
    EXPECT_EQ(shows->footer()->displayedText(), "没有更多数据了");
}

TEST_F(ListsTest, AnotherUsersCommentsCanBeSwipedBetweenButNotDeleted)
{
    backend.on("GET", housePath(kOtherUser, "recordreply"), ScriptedReply::json(comments(5, 2)));
    backend.on("GET", housePath(kOtherUser, "postreply"), ScriptedReply::json(nlohmann::json::array()));
    auto pager = openComments(kOtherUser);
    // Swiping sideways between the pages is off for one's own comments, where a row swipe deletes,
    // and on for another user's.
    EXPECT_FALSE(pager->disableSlide());
    auto shows = page<ChildShowCommentViewController>(*pager, 0);
    EXPECT_EQ(shows->rows().size(), 2u);
    EXPECT_FALSE(shows->tableViewCanEditRowAtIndexPath(*shows->tableView(), NSIndexPath::indexPathForRow(0, 0)));
    // Calls the commit directly, past the editing check above, to show that the commit itself also
    // refuses. Row 0 is comment 5, hence the path looked for below.
    shows->tableViewCommitEditingStyle(*shows->tableView(), UITableViewCellEditingStyle::Delete, NSIndexPath::indexPathForRow(0, 0));
    settle();
    EXPECT_TRUE(requestsTo("DELETE", std::string(kShowDeletePrefix) + "5").empty());
}

TEST_F(ListsTest, AShowCommentDeletionTakesOnlyTheOutcomeItAskedFor)
{
    backend.on("GET", housePath(kInboxUser, "recordreply"), ScriptedReply::json(comments(5, 3)));
    backend.on("GET", housePath(kInboxUser, "postreply"), ScriptedReply::json(nlohmann::json::array()));
    // Comment 4 is row 1 of 5, 4, 3. The first attempt gets the error and the second the success.
    backend.on("DELETE", std::string(kShowDeletePrefix) + "4", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("DELETE", std::string(kShowDeletePrefix) + "4", ScriptedReply::text("ok"));
    auto pager = openComments(kInboxUser);
    auto shows = page<ChildShowCommentViewController>(*pager, 0);
    ASSERT_EQ(shows->rows().size(), 3u);

    // Another screen's deletion reports through the same event.
    shows->didDeleteChildRecordReply(true);
    // No deletion was started from this list, so a reported success must not remove a row.
    EXPECT_EQ(shows->rows().size(), 3u);

    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    EXPECT_EQ(shows->rows().size(), 3u);
    EXPECT_EQ(hudTexts().back(), kCommentDeleteFailed);
    // The pending item has to be cleared after a failure too; left set, a later success reported
    // by another screen would remove this row.
    EXPECT_FALSE(shows->deleCurrentItem());

    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    ASSERT_EQ(shows->rows().size(), 2u);
    // With 4 gone the list is 5, 3, so row 1 is now 3. Checking the id as well as the count proves
    // that the right row went.
    EXPECT_EQ(shows->rows()[1]->rid, 3);
    EXPECT_EQ(hudTexts().back(), kCommentDeleted);
}

TEST_F(ListsTest, ATopicCommentIsDeletedInTheBackgroundAndOpensItsPost)
{
    backend.on("GET", housePath(kInboxUser, "recordreply"), ScriptedReply::json(nlohmann::json::array()));
    // Rows 8 and 7: deleting row 0 leaves comment 7, whose target is 7 + 100 = 107, the post id
    // expected at the end.
    backend.on("GET", housePath(kInboxUser, "postreply"), ScriptedReply::json(comments(8, 2)));
    backend.on("DELETE", std::string(kTopicReplyDeletePrefix) + "8", ScriptedReply::text("ok"));
    auto pager = openComments(kInboxUser);
    auto shows = page<ChildShowCommentViewController>(*pager, 0);
    EXPECT_EQ(tableHeaderText(*shows->tableView()), ChildShowCommentViewController::kEmptyText);
    auto topics = page<TopicMeCommentViewController>(*pager, 1);
    ASSERT_TRUE(tapSegment("话题"));
    settle();
    ASSERT_EQ(topics->rows().size(), 2u);
    topics->tableViewCommitEditingStyle(*topics->tableView(), UITableViewCellEditingStyle::Delete, NSIndexPath::indexPathForRow(0, 0));
    settle();
    ASSERT_EQ(topics->rows().size(), 1u);
    EXPECT_EQ(hudTexts().back(), kCommentDeleted);
    topics->tableViewDidSelectRowAtIndexPath(*topics->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle();
    EXPECT_EQ(top()->storyboardIdentifier(), "TopicPostViewController");
    // value_or(nullptr) turns a missing input into JSON null, so the comparison fails instead of
    // reading an empty optional.
    EXPECT_EQ(top()->valueForKey("postId").value_or(nullptr), 107);
}

TEST_F(ListsTest, ACommentRowShowsItsTimeAndBoxWithOrWithoutAPicture)
{
    UITableView table;
    auto cell = CommentMeViewCell::cellWithTableView(table);
    auto reply = std::make_shared<UserReply>();
    reply->content = "评论";
    reply->dataTitle = "帖子";
    // Milliseconds since 1970, falling in mid-July, so the year reads 2017 in whatever time zone
    // the test runs.
    reply->createTime = 1500000000000; // 2017
    cell->setFrame(CGRect(0, 0, 320, 150));
    cell->setCommentItem(reply);
    // Frames are worked out during layout, so it has to run after the item is set and before a
    // position is read.
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->pictureView()->isHidden());
    EXPECT_EQ(cell->commentLabel()->frame().minX(), 5);
    EXPECT_TRUE(cell->timeLabel()->text().starts_with("2017年"));
    // The same cell is filled again, as in reuse: the picture must reappear and the comment's left
    // edge move from 5 to 40.
    reply->picture = "/files/p.png";
    cell->setCommentItem(reply);
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->pictureView()->isHidden());
    EXPECT_EQ(cell->commentLabel()->frame().minX(), 40);
}

// --- Favourites --------------------------------------------------------------

TEST_F(ListsTest, FavouritesPageBelowTheSmallestIdAndAFailedPageCanBeAskedAgain)
{
    // Here the cursor is the last path segment, not a query value. The page holds 20 down to 11,
    // so the next request ends in 11.
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(20, 10)));
    backend.on("GET", std::string(kFavouritesPrefix) + "11", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("GET", std::string(kFavouritesPrefix) + "11", ScriptedReply::json(nlohmann::json::array()));
    auto screen = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "收藏");
    ASSERT_EQ(screen->dataSource().size(), 10u);
    EXPECT_EQ(screen->cursor(), 11);
    EXPECT_EQ(queryValues("GET", kFavouritesPrefix + std::string("0"), "userId"), (std::vector<std::string> { "500" }));

    // The failed page ends the footer's loading and leaves it ready, still
    // in sight at the end: the next pull asks again, once.
    ASSERT_TRUE(scrollToEnd());
    settle();
    EXPECT_EQ(screen->dataSource().size(), 10u);
    // Exactly one request: the footer stays in sight after the failure, and that alone must not
    // trigger another load.
    EXPECT_EQ(requestsTo("GET", std::string(kFavouritesPrefix) + "11").size(), 1u);
    EXPECT_EQ(screen->footer()->displayedText(), "上拉加载更多");
    ASSERT_TRUE(scrollToEnd());
    settle();
    // The retry ends in 11 again, since the failed page left the cursor where it was.
    EXPECT_EQ(requestsTo("GET", std::string(kFavouritesPrefix) + "11").size(), 2u);
    EXPECT_EQ(screen->footer()->displayedText(), "没有更多数据了");
}

TEST_F(ListsTest, NoFavouritesShowTheEmptyStateAndNewsDoesNotOpen)
{
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(nlohmann::json::array()));
    auto empty = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kInboxUser) } });
    EXPECT_EQ(tableHeaderText(*empty->tableView()), CollectionMeTViewController::kEmptyText);
    EXPECT_FALSE(empty->footer());

    // Three rows of different types with ids 3, 2, 1 and therefore targets 503, 502, 501. Row 0 is
    // the news item, which opens nothing.
    auto mixed = favourites(3, 1, "TEACHER_NEWS");
    mixed.push_back(favourites(2, 1, "CHILD_RECORD").front());
    mixed.push_back(favourites(1, 1).front());
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(mixed));
    auto screen = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_TRUE(tapRow(0, 0));
    settle();
    EXPECT_EQ(top(), screen);
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    EXPECT_EQ(top()->storyboardIdentifier(), "BabyShowDetailController");
    // The show is opened by the favourite's target, 502, and not by its row id, 2.
    EXPECT_EQ(top()->valueForKey("showId").value_or(nullptr), 502);
    // The list has to be on top again before the next row can be tapped.
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(tapRow(0, 2));
    settle();
    EXPECT_EQ(top()->valueForKey("postId").value_or(nullptr), 501);
    navigation->popViewControllerAnimated(false);
    settle();
    // Takes the target id, 501, not the row id 1, and drops that row from the three.
    screen->cancelCollect(501);
    EXPECT_EQ(screen->dataSource().size(), 2u);
}

TEST_F(ListsTest, DeletingAFavouriteRemovesExactlyItsRowAndOnlyTheOwnerMay)
{
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(5, 3)));
    // Deletion goes by the row id: row 1 of 5, 4, 3 is 4, although its target is 504.
    backend.on("DELETE", std::string(kFavouriteDeletePrefix) + "4", ScriptedReply::error(500, 500, "服务器忙"));
    backend.on("DELETE", std::string(kFavouriteDeletePrefix) + "4", ScriptedReply::text("ok"));
    auto screen = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    EXPECT_EQ(screen->dataSource().size(), 3u);
    EXPECT_EQ(hudTexts().back(), CollectionMeTViewController::kDeleteFailed);
    ASSERT_TRUE(swipeToDelete(0, 1));
    settle();
    ASSERT_EQ(screen->dataSource().size(), 2u);
    EXPECT_EQ(screen->dataSource()[1]->sid, 3);
    EXPECT_EQ(hudTexts().back(), CollectionMeTViewController::kDeleted);

    // The list now belongs to user 777 while the signed-in user is still 500, so its rows cannot
    // be edited.
    auto other = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kOtherUser) } });
    EXPECT_FALSE(other->tableViewCanEditRowAtIndexPath(*other->tableView(), NSIndexPath::indexPathForRow(0, 0)));
}

// --- A user's topic posts ----------------------------------------------------

TEST_F(ListsTest, TopicPostsPageByOffsetAndALikeCountsOnce)
{
    backend.on("GET", kPostsPath, ScriptedReply::json(posts(1, 2)));
    // The service accepts the first like of post 1 and answers "-1" to the second, which the
    // screen reports as already liked. Post 2 gets an error.
    backend.on("PUT", "/api/rest/topic/v40/like/1", ScriptedReply::text("ok"));
    backend.on("PUT", "/api/rest/topic/v40/like/1", ScriptedReply::text("-1"));
    backend.on("PUT", "/api/rest/topic/v40/like/2", ScriptedReply::error(500, 500, "服务器忙"));
    auto screen = open<PubulishMeViewController>("PubulishMeViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "话题");
    ASSERT_EQ(screen->dataSource().size(), 2u);

    backend.on("GET", kPostsPath, ScriptedReply::json(nlohmann::json::array()));
    ASSERT_TRUE(scrollToEnd());
    settle();
    // The offset is the number of posts already loaded: 0 at first, then 2.
    EXPECT_EQ(queryValues("GET", kPostsPath, "offset"), (std::vector<std::string> { "0", "2" }));
    EXPECT_EQ(queryValues("GET", kPostsPath, "senderId"), (std::vector<std::string> { "500", "500" }));
    EXPECT_EQ(screen->footer()->displayedText(), "没有更多数据了");

    screen->likePost(1);
    settle();
    // Holds on to the post object, so the later checks see changes made to it in place: 3 likes
    // become 4 and stay at 4 after the repeated like.
    auto first = screen->dataSource()[0]->topicPostList();
    EXPECT_EQ(first->likeCount, 4);
    EXPECT_TRUE(first->liked);
    screen->likePost(1);
    settle();
    EXPECT_EQ(first->likeCount, 4);
    EXPECT_EQ(hudTexts().back(), PubulishMeViewController::kAlreadyLiked);
    screen->likePost(2);
    settle();
    // A refused like must leave both the count and the mark as they were.
    EXPECT_EQ(screen->dataSource()[1]->topicPostList()->likeCount, 3);
    EXPECT_FALSE(screen->dataSource()[1]->topicPostList()->liked);

    // The argument is a post id, not a row index, and the row goes at once, so there is nothing to
    // settle.
    screen->deletePost(1);
    ASSERT_EQ(screen->dataSource().size(), 1u);
    EXPECT_EQ(screen->dataSource()[0]->topicPostList()->topicPostId, 2);
}

TEST_F(ListsTest, NoTopicPostsShowTheEmptyStateAndAShareNeedsAKey)
{
    backend.on("GET", kPostsPath, ScriptedReply::json(nlohmann::json::array()));
    // Opened with a bare user id in place of a profile; the request must still name 777 as sender.
    auto empty = open<PubulishMeViewController>("PubulishMeViewController", { { "userId", kOtherUser } });
    EXPECT_EQ(tableHeaderText(*empty->tableView()), PubulishMeViewController::kEmptyText);
    EXPECT_EQ(queryValues("GET", kPostsPath, "senderId"), (std::vector<std::string> { "777" }));

    backend.on("GET", kPostsPath, ScriptedReply::json(posts(1, 1)));
    // A share needs a key from the service before the panel can appear: the first request fails,
    // and the second returns KEY1.
    backend.on("PUT", "/api/rest/v1/share/topic_post/1", ScriptedReply::error(500, 500, "没有"));
    backend.on("PUT", "/api/rest/v1/share/topic_post/1", ScriptedReply::text("KEY1"));
    auto screen = open<PubulishMeViewController>("PubulishMeViewController", { { "profile", profileOf(kInboxUser) } });
    auto post = screen->dataSource()[0]->topicPostList();
    // Looks the panel up on the window by class name and counts afresh on each call, so a second
    // panel would show as 2.
    auto panels = [this] {
        return std::count_if(window->subviews().begin(), window->subviews().end(),
            [](const auto& view) { return view->className() == "GeneralShareView"; });
    };
    screen->shareAcition(post);
    settle();
    EXPECT_EQ(hudTexts().back(), PubulishMeViewController::kShareFailed);
    EXPECT_EQ(panels(), 0);

    screen->shareAcition(post);
    settle();
    EXPECT_EQ(panels(), 1);
    // This choice needs a class, which the signed-in user lacks here, so it ends in an alert and
    // no screen is opened.
    ASSERT_TRUE(tapText("班级圈"));
    settle();
    // The custom alert view, the text as its title.
    auto alert = std::dynamic_pointer_cast<CustomAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>(PubulishMeViewController::kNotInClass));
    EXPECT_FALSE(alert->message());
    EXPECT_EQ(top()->className(), "PubulishMeViewController") << "nothing opens";
}

// --- What the topic post hands back ------------------------------------------

TEST_F(ListsTest, APostDeletedOnItsScreenLeavesTheUsersTopicPosts)
{
    // Has to be in place before a row is tapped and live until the test ends: with it, the post
    // screen that opens is a FakeTopicPost, whose blocks the test can call itself.
    FakeTopicPostRegistration registration;
    backend.on("GET", kPostsPath, ScriptedReply::json(posts(1, 3)));
    auto screen = open<PubulishMeViewController>("PubulishMeViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_EQ(screen->dataSource().size(), 3u);
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    auto post = std::dynamic_pointer_cast<FakeTopicPost>(top());
    ASSERT_TRUE(post);
    EXPECT_EQ(post->valueForKey("postId").value_or(nullptr), 2);
    // Stops the test here if the list handed over no block, before the call below would use it.
    ASSERT_TRUE(post->deleted);
    // The post screen deletes it and goes back: its row is gone, the others
    // stay in their order.
    post->deleted(2);
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(screen->dataSource().size(), 2u);
    EXPECT_EQ(screen->dataSource()[0]->topicPostList()->topicPostId, 1);
    EXPECT_EQ(screen->dataSource()[1]->topicPostList()->topicPostId, 3);
    // The table's own row count must agree with the data source after the removal, or later row
    // lookups would be off.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    // Opened ready to comment, the post gets the block as well; a list gone
    // meanwhile is left alone.
    auto cell = std::dynamic_pointer_cast<TopicCloumnCell>(screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(cell && cell->addReplyTopicCloumnBlock);
    // Post 3 moved up to row 1 when post 2 was removed. The cell's block opens it by post id.
    cell->addReplyTopicCloumnBlock(3);
    settle();
    post = std::dynamic_pointer_cast<FakeTopicPost>(top());
    ASSERT_TRUE(post && post->deleted);
    // Popping the stack and resetting the pointer drop the references to the list, while `post`
    // keeps the fake screen and its block alive.
    navigation->popToRootViewControllerAnimated(false);
    screen.reset();
    settle();
    // There is no expectation here: the test passes if the block can run with its list gone. A
    // block that used the list without checking for it would crash.
    post->deleted(3);
}

TEST_F(ListsTest, AFavouriteCancelledOnItsPostLeavesOnlyTheOwnersFavourites)
{
    FakeTopicPostRegistration registration;
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(5, 3)));
    auto screen = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kInboxUser) } });
    ASSERT_TRUE(tapRow(0, 1));
    settle();
    auto post = std::dynamic_pointer_cast<FakeTopicPost>(top());
    ASSERT_TRUE(post);
    // Row 1 is favourite 4, and the post opened is its target, 504.
    EXPECT_EQ(post->valueForKey("postId").value_or(nullptr), 504);
    ASSERT_TRUE(post->cancelled);
    // A favourites list hands over the cancel block alone, whereas the topic posts list hands over
    // the delete one.
    EXPECT_FALSE(post->deleted);
    post->cancelled(504);
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_EQ(screen->dataSource().size(), 2u);
    EXPECT_EQ(screen->dataSource()[0]->favouriteId, 505);
    EXPECT_EQ(screen->dataSource()[1]->favouriteId, 503);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);

    // Someone else's favourites do not change with the person's own.
    backend.on("GET", std::string(kFavouritesPrefix) + "0", ScriptedReply::json(favourites(5, 3)));
    auto other = open<CollectionMeTViewController>("CollectionMeTViewController", { { "profile", profileOf(kOtherUser) } });
    ASSERT_TRUE(tapRow(0, 0));
    settle();
    post = std::dynamic_pointer_cast<FakeTopicPost>(top());
    ASSERT_TRUE(post);
    // The post opens from another user's list as usual but gets no block, so cancelling one's own
    // favourite there cannot remove a row from this list.
    EXPECT_FALSE(post->cancelled);
}

}
