/*
 * Opens the album detail screen against a scripted backend, acts on it as a person would, and
 * compares the views, the model and the recorded requests with what is expected. A test first
 * scripts its replies and then opens the screen; what is checked before the next settle() is the
 * screen's immediate answer, and what is checked after it is the state once the replies have come
 * in. Several replies for one path are used up in the order they were scripted, so a failure
 * followed by a success plays out as two attempts. The last test calls the height functions
 * directly, without a screen.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/album_collection_view_cell.h"
#include "app/features/notices_albums/album_detail_view_controller.h"
#include "app/features/notices_albums/album_footer_reusable_view.h"
#include "app/features/notices_albums/album_header_reusable_view.h"
#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/class_notice_detail_cell.h"

#include "app/common/class_moment/class_moment_list.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/share/general_share_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/image.h"
#include "platform/ui/text_range.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace sprout {

namespace {

// The paths below spell this id out as 77, so a changed id has to be changed in them too, or the
// scripted replies no longer match the requests.
constexpr int64_t kAlbumId = 77;
const std::string kAlbumDetailPath = "/api/rest/class/album/351/77/detail";
const std::string kAlbumReplyPath = "/api/rest/v3/school/class/moment/5/reply/77";
const std::string kAlbumSharePath = "/api/rest/v1/share/class_moment/77";

// Built from a comment with empty text and then turned into a like by its type; the same 1 is
// expected in the body the screen sends when the user likes an album.
nlohmann::json albumLikeJson(int64_t id, int64_t senderId, const std::string& name)
{
    auto like = replyJson(id, senderId, name, "");
    like["type"] = 1;
    return like;
}

// Cover and video are filled in for every kind of album, so what a test sees depends on albumType
// and not on absent fields. Replies start empty, and tests that need some overwrite momentReplys
// before opening.
nlohmann::json albumDetailJson(int pictures, int32_t albumType = kPictureAlbum, const std::string& content = "秋游")
{
    nlohmann::json json { { "id", kAlbumId }, { "content", content }, { "senderId", 700 }, { "senderName", "王老师" }, { "updateTime", 1000 },
        { "albumType", albumType }, { "cover", "/files/cover.jpg" }, { "video", "/files/clip.mp4" }, { "momentPictures", nlohmann::json::array() },
        { "momentReplys", nlohmann::json::array() } };
    // Ids count up from 500 and the picture's index goes into its address, so 3 pictures get ids
    // 500, 501 and 502 and the addresses end in 0.png, 1.png and 2.png.
    for (int i = 0; i < pictures; ++i)
        json["momentPictures"].push_back({ { "id", 500 + i }, { "picture", "http://pictures.test/10x10/" + std::to_string(i) + ".png" } });
    return json;
}

class AlbumDetailTest : public NoticesScreenTest {
protected:
    // Scripts the album, creates the screen through the registry with its parameters and pushes it
    // on top of an empty root. It returns after settle(), so callers get a screen whose load has
    // already been answered.
    std::shared_ptr<AlbumDetailViewController> openDetail(const nlohmann::json& album, bool archives = false, bool fromMessage = false)
    {
        backend.on("GET", kAlbumDetailPath, ScriptedReply::json(album));
        auto detail = std::dynamic_pointer_cast<AlbumDetailViewController>(ScreenRegistry::shared().instantiate("AlbumDetailViewController",
            { { "momentId", kAlbumId }, { "isFromSchoolArchives", archives }, { "isFromMsgNotVC", fromMessage } }));
        // An EXPECT, because the fatal ASSERT macros of GoogleTest need a function returning void
        // and this one returns the screen.
        EXPECT_TRUE(detail) << "opened by class name";
        showInStack(std::make_shared<platform::UIViewController>());
        navigation->pushViewController(detail, false);
        settle();
        return detail;
    }

    // Gives null when there is no footer of this type. Tests ask again after a reload instead of
    // relying on a footer they fetched earlier.
    static std::shared_ptr<AlbumFooterReusableView> footerOf(const AlbumDetailViewController& detail)
    {
        // The footer is at the end of the grid: look there, as a person
        // scrolls down to it.
        auto grid = detail.collectionView();
        // The content height read in the next step has to be current, so layout comes first; the
        // second layout pass then brings in the views for the new offset.
        grid->layoutIfNeeded();
        // The lower bound keeps short albums at the top: a content height of 300 in a grid 504
        // high would otherwise give an offset of -204.
        grid->setContentOffset(platform::CGPoint(0, std::max(0.0, grid->contentSize().height - grid->bounds().height())), false);
        grid->layoutIfNeeded();
        return std::dynamic_pointer_cast<AlbumFooterReusableView>(
            detail.collectionView()->supplementaryViewForElementKind(platform::UICollectionElementKindSectionFooter, platform::NSIndexPath { 0, 0 }));
    }

    // Reads the loaded model, not the cells, and keeps its order, so it shows where a comment was
    // inserted. Replies of other types, such as likes, are skipped.
    static std::vector<std::string> commentTexts(const AlbumDetailViewController& detail)
    {
        std::vector<std::string> texts;
        for (const auto& reply : detail.classAlbumDetailResponse()->momentReplys)
            if (reply->type == kMomentReplyComment)
                texts.push_back(reply->content);
        return texts;
    }

    // Compares whole texts; a note that merely contains the wanted words does not count.
    static bool noteShown(const std::string& text)
    {
        auto notes = hudTexts();
        return std::find(notes.begin(), notes.end(), text) != notes.end();
    }
};

// The cases sit on both sides of the limit: 16 pictures fill the folded grid exactly and need no
// button, while 17 show 16 cells and the button.
TEST_F(AlbumDetailTest, GridFoldsAtSixteenUntilShowAllAndTheViewerPagesEveryPicture)
{
    struct Case {
        int pictures;
        int64_t items;
        bool showAll;
    };
    // Declared outside the loop because the steps after it go on with the last screen opened, the
    // folded album of 17.
    std::shared_ptr<AlbumDetailViewController> detail;
    for (const Case& c : { Case { 3, 3, false }, Case { 16, 16, false }, Case { 17, 16, true } }) {
        backend.clearScript();
        detail = openDetail(albumDetailJson(c.pictures));
        EXPECT_EQ(detail->collectionView()->numberOfItemsInSection(0), c.items) << c.pictures;
        auto footer = footerOf(*detail);
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->showAllImageBtn()->isHidden(), !c.showAll) << c.pictures;
        // The sum counts the pictures of the album, not the visible cells: the folded album of 17
        // still reads 17.
        EXPECT_EQ(footer->sumLabel()->text(), "共" + std::to_string(c.pictures) + "张照片");
    }
    ASSERT_TRUE(footerOf(*detail)->showAllImageBtn()->tap());
    settle();
    EXPECT_EQ(detail->collectionView()->numberOfItemsInSection(0), 17);
    EXPECT_TRUE(footerOf(*detail)->showAllImageBtn()->isHidden()) << "unfolds once";

    // Item 4 counts from zero, and the viewer has to open on the same index with all 17 pictures
    // to page through, not just the one tapped.
    ASSERT_TRUE(platform::tapItem(0, 4));
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->numberOfPhotos(), 17u);
    EXPECT_EQ(viewer->currentIndex(), 4u);
    EXPECT_TRUE(viewer->displaySaveRecordButton());
    // Without grid and arrows the action button stands at the right of the
    // navigation bar and there is no toolbar to page with.
    EXPECT_FALSE(viewer->displayNavArrows());
    EXPECT_EQ(viewer->navigationItem().rightBarButtonItem(), viewer->actionButton());
    EXPECT_FALSE(viewer->toolbar()->superview());
}

// The cover is 30 narrower than the screen and has a 16:9 shape: on a screen 375 wide it measures
// 345 by 194.0625.
TEST_F(AlbumDetailTest, VideoAlbumIsOneCoverWithOneMarkThatPlaysFromOurHostsOnly)
{
    auto detail = openDetail(albumDetailJson(0, kVideoAlbum));
    ASSERT_EQ(detail->collectionView()->numberOfItemsInSection(0), 1);
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    auto attributes = detail->collectionView()->layoutAttributesForItemAtIndexPath(platform::NSIndexPath { 0, 0 });
    ASSERT_TRUE(attributes);
    EXPECT_DOUBLE_EQ(attributes->frame.width(), width - 30);
    EXPECT_DOUBLE_EQ(attributes->frame.height(), (width - 30) * 9 / 16);
    EXPECT_EQ(footerOf(*detail)->sumLabel()->text(), "共1个视频");

    // The comment changes the album after its first layout. Should the cover be configured again
    // because of it, a play mark added on each pass would turn up as a second image view in the
    // count below.
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(replyJson(90, kNoticesMe, "我自己", "好看")));
    detail->sendMsg("好看");
    settle();
    auto cell = std::dynamic_pointer_cast<AlbumCollectionViewCell>(detail->collectionView()->cellForItemAtIndexPath(platform::NSIndexPath { 0, 0 }));
    ASSERT_TRUE(cell);
    // Searches the cell's whole view tree by image name, so a mark is found at whatever depth it
    // was added.
    auto marks = platform::findViews(cell, [](const platform::UIView& view) {
        auto image = dynamic_cast<const platform::UIImageView*>(&view);
        return image && image->image() && image->image()->name == "ic_video_play";
    });
    EXPECT_EQ(marks.size(), 1u) << "one mark however often the cell is configured";

    ASSERT_TRUE(platform::tapItem(0, 0));
    settle();
    auto presented = navigation->presentedViewController();
    ASSERT_TRUE(presented);
    auto player = std::dynamic_pointer_cast<platform::UINavigationController>(presented)->topViewController();
    // The album carries a bare path, while the player must get the full address that MyHelper
    // builds from it.
    EXPECT_EQ(player->valueForKey("videoURL"), nlohmann::json(*MyHelper::createFileUrl("/files/clip.mp4")));
    // The first player has to be gone before the second half, which ends by checking that nothing
    // is presented.
    navigation->dismissViewControllerAnimated(false);
    settle();

    backend.clearScript();
    auto elsewhere = albumDetailJson(0, kVideoAlbum);
    elsewhere["video"] = "file:///etc/passwd";
    auto other = openDetail(elsewhere);
    ASSERT_TRUE(platform::tapItem(0, 0));
    settle();
    EXPECT_FALSE(navigation->presentedViewController()) << "a server value naming a local file is not played";
    // Shows that the second album did load; without this, a failed load would also leave nothing
    // presented and the check above would pass for the wrong reason.
    EXPECT_TRUE(other->classAlbumDetailResponse());
}

TEST_F(AlbumDetailTest, OtherAlbumKindsShowHeaderAndFooterOnly)
{
    // Type 7 is neither a picture nor a video album. The three pictures are in the data all the
    // same, so the empty grid comes from the type and not from a lack of pictures.
    auto detail = openDetail(albumDetailJson(3, 7));
    EXPECT_EQ(detail->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(footerOf(*detail));
}

// The same 404 is read in two ways, depending on how the screen was reached. In both cases the
// grid, the comment bar and the bar button must be gone, which leaves nothing to act on.
TEST_F(AlbumDetailTest, FailedLoadReadsAsDeletedOnlyWhenOpenedFromAMessage)
{
    for (bool fromMessage : { false, true }) {
        backend.clearScript();
        backend.on("GET", kAlbumDetailPath, ScriptedReply::error(404, 1, "gone"));
        // Built by hand, since openDetail would script a successful reply for the same path.
        auto detail = std::make_shared<AlbumDetailViewController>();
        detail->setMomentId(kAlbumId);
        detail->setIsFromMsgNotVC(fromMessage);
        showInStack(detail);
        settle();
        const char* text = fromMessage ? AlbumDetailViewController::kDeletedAlbum : AlbumDetailViewController::kLoadFailed;
        EXPECT_TRUE(platform::findViewWithText(detail->view(), text)) << text;
        EXPECT_FALSE(detail->collectionView()->superview());
        EXPECT_FALSE(detail->toolView()->superview());
        EXPECT_FALSE(detail->navigationItem().rightBarButtonItem());
    }
}

// Both comments are sent before either reply is in. The first is stored and the second fails, so
// each completion has to find its own entry; one that simply took the top entry would hit the
// second comment when the first is answered.
TEST_F(AlbumDetailTest, CommentsShowAtOnceAndEachCompletionTakesItsOwnPlace)
{
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(replyJson(21, kNoticesMe, "我自己", "第一条")));
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::error(500, 1, "down"));
    auto album = albumDetailJson(2);
    album["momentReplys"] = { albumLikeJson(10, 601, "刘妈妈"), replyJson(11, 601, "刘妈妈", "真棒") };
    auto detail = openDetail(album);
    detail->sendMsg("第一条");
    detail->sendMsg("第二条");
    EXPECT_EQ(commentTexts(*detail), (std::vector<std::string> { "第二条", "第一条", "真棒" })) << "shown at once, on top";
    // The album now holds four replies, and the footer lists three: the two new comments and the
    // old one, without the like.
    EXPECT_EQ(footerOf(*detail)->replyArray().size(), 3u);
    settle();
    EXPECT_EQ(commentTexts(*detail), (std::vector<std::string> { "第一条", "真棒" })) << "the stored one stays, the failed one leaves";
    // The entry shown at once has taken over the id from the server's reply.
    EXPECT_EQ(detail->classAlbumDetailResponse()->momentReplys.front()->momentReplyId, 21);
    // With exceptions switched off, a malformed body gives a discarded value, so the checks below
    // fail instead of the parse throwing.
    auto body = nlohmann::json::parse(requestsTo("PUT", kAlbumReplyPath).front().body, nullptr, false);
    EXPECT_EQ(body["type"], 2);
    EXPECT_EQ(body["content"], "第一条");
}

// The width is fixed at 375 because where a long name has to end depends on the room in the line.
// The long name appears once as the writer and once as the person answered, so both kinds of first
// line are measured.
TEST_F(AlbumDetailTest, ACommentsLongNameEndsBeforeTheTime)
{
    platform::UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    auto album = albumDetailJson(2);
    album["momentReplys"] = { replyJson(11, 602, kFortyLetterName, "真棒"), replyJson(12, 601, "刘妈妈", "谢谢", 11, kFortyLetterName) };
    auto detail = openDetail(album);
    auto footer = footerOf(*detail);
    ASSERT_TRUE(footer);
    // Cells exist only after layout; asking for a row before it could give null.
    footer->tableView()->layoutIfNeeded();
    for (int64_t row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<ClassNoticeDetailCell>(
            footer->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(cell) << row;
        expectFirstLineEndsBeforeTheTime(*cell);
    }
}

// Covers both sides of the limit: 201 characters are refused with a note and no request, 200 go
// out as one request.
TEST_F(AlbumDetailTest, TwoHundredUnitsGoAndMoreAreRefused)
{
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(replyJson(30, kNoticesMe, "我自己", "x")));
    auto detail = openDetail(albumDetailJson(1));
    std::string tooLong;
    for (int i = 0; i < 201; ++i)
        tooLong += "好";
    detail->sendMsg(tooLong);
    settle();
    EXPECT_TRUE(requestsTo("PUT", kAlbumReplyPath).empty());
    EXPECT_TRUE(noteShown(AlbumDetailViewController::kReplyTooLong));
    // substr counts bytes, and this character takes three in UTF-8, so exactly one character is
    // dropped: 201 become 200. Another count could cut a character in half.
    detail->sendMsg(tooLong.substr(3));
    settle();
    EXPECT_EQ(requestsTo("PUT", kAlbumReplyPath).size(), 1u);
}

// Tapping another member's comment makes later comments answers to that member. Sending does not
// end this; starting to drag the grid does, and the placeholder goes back to naming the album.
TEST_F(AlbumDetailTest, AnsweringAMemberLastsUntilTheGridIsDragged)
{
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(replyJson(31, kNoticesMe, "我自己", "x", 601, "刘妈妈")));
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(replyJson(32, kNoticesMe, "我自己", "y", 601, "刘妈妈")));
    auto album = albumDetailJson(2);
    album["momentReplys"] = { replyJson(11, 601, "刘妈妈", "真棒") };
    auto detail = openDetail(album);
    ASSERT_TRUE(platform::tapRowWithText("真棒"));
    settle();
    // This is the id of the member who wrote the comment (601), not of the comment (11). For the
    // user's own comment the same field holds the comment's id, as the delete test shows.
    EXPECT_EQ(detail->replyId(), 601);
    EXPECT_EQ(detail->toolView()->GrowingTextView()->placeholder(), std::optional<std::string>("回复 刘妈妈:"));
    detail->sendMsg("几点集合");
    settle();
    detail->sendMsg("好的");
    settle();
    auto replies = requestsTo("PUT", kAlbumReplyPath);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(replies[1].body, nullptr, false)["replyId"], 601) << "the second comment answers the same member";

    // The keyboard is announced first, so the drag arrives in the state it would have while an
    // answer is being typed.
    detail->keyboardWillShow({});
    detail->scrollViewWillBeginDragging(*detail->collectionView());
    EXPECT_EQ(detail->replyId(), 0);
    EXPECT_EQ(detail->toolView()->GrowingTextView()->placeholder(), std::optional<std::string>("回复 相册:"));
}

// Both scripted answers are plain texts that differ in their words alone, so the text decides
// whether the comment goes.
TEST_F(AlbumDetailTest, OwnCommentIsDeletedOnlyWhenTheServerSaysOk)
{
    backend.on("DELETE", "/api/rest/v3/school/class/moment/delete/reply/12", ScriptedReply::text("no"));
    backend.on("DELETE", "/api/rest/v3/school/class/moment/delete/reply/12", ScriptedReply::text("ok"));
    auto album = albumDetailJson(1);
    album["momentReplys"] = { replyJson(11, 601, "刘妈妈", "真棒"), replyJson(12, kNoticesMe, "我自己", "谢谢") };
    auto detail = openDetail(album);

    ASSERT_TRUE(platform::tapRowWithText("谢谢"));
    settle();
    // For a comment of one's own the field holds the comment's id (12), which is also the last
    // part of the delete path.
    EXPECT_EQ(detail->replyId(), 12);
    ASSERT_TRUE(platform::answerAlert("Cancel"));
    settle();
    EXPECT_EQ(detail->replyId(), 0) << "cancel forgets the comment";

    // The first pass gets "no" and the second "ok". The second tap can find the row only because
    // the refusal left the comment in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(platform::tapRowWithText("谢谢"));
        settle();
        ASSERT_TRUE(platform::answerAlert("Delete"));
        settle();
    }
    EXPECT_TRUE(noteShown(AlbumDetailViewController::kDeleteFailed));
    EXPECT_EQ(commentTexts(*detail), (std::vector<std::string> { "真棒" })) << "kept after the refusal, gone after the ok";
    EXPECT_EQ(detail->replyId(), 0);
}

// The first like fails and the second is stored. Before the first reply is in, the name must
// already be shown and the button hidden; the failure has to undo both and show a note.
TEST_F(AlbumDetailTest, LikeShowsAtOnceFirstAndRollsBackOnFailure)
{
    signInAs(1);
    // The name shown before the server answers comes from the signed-in account, so it is set
    // before the screen opens.
    auto account = CloudManager::sharedInstance().currentAccount();
    account->userProfile->displayName = "张爸爸";
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::error(500, 1, "down"));
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::json(albumLikeJson(40, kNoticesMe, "张爸爸")));
    auto album = albumDetailJson(1);
    album["momentReplys"] = { albumLikeJson(10, 601, "刘妈妈"), albumLikeJson(11, 602, "陈爸爸"), replyJson(12, 601, "刘妈妈", "真棒") };
    auto detail = openDetail(album);
    auto footer = footerOf(*detail);
    EXPECT_EQ(footer->likeLabel()->text(), "刘妈妈,陈爸爸");
    EXPECT_EQ(footer->replyArray().size(), 1u) << "likes are no comments";

    ASSERT_TRUE(platform::visibleViewWithText(AlbumFooterReusableView::kLikeTitle)->tap());
    EXPECT_EQ(footer->likeLabel()->text(), "张爸爸,刘妈妈,陈爸爸") << "at once, own name first";
    EXPECT_TRUE(footer->likeBtn()->isHidden());
    settle();
    EXPECT_EQ(footer->likeLabel()->text(), "刘妈妈,陈爸爸");
    EXPECT_FALSE(footer->likeBtn()->isHidden());
    EXPECT_TRUE(noteShown(AlbumFooterReusableView::kLikeFailed));

    footer->likeAlbum();
    settle();
    // Two likes have been sent by now; back() picks the later one.
    auto body = nlohmann::json::parse(requestsTo("PUT", kAlbumReplyPath).back().body, nullptr, false);
    EXPECT_EQ(body["type"], 1);
    EXPECT_EQ(body["momentId"], kAlbumId);
    // The reload fills the footer from the album's replies again. The stored like stands last
    // there, so the own name moves from the front to the end.
    detail->collectionView()->reloadData();
    EXPECT_EQ(footerOf(*detail)->likeLabel()->text(), "刘妈妈,陈爸爸,张爸爸") << "after a reload in the server's order";
    EXPECT_TRUE(footerOf(*detail)->likeBtn()->isHidden()) << "who has liked sees no button";
}

// Here no other names are left after the rollback, so the row itself has to disappear and its text
// be emptied, unlike in the test above, where the two earlier names stay.
TEST_F(AlbumDetailTest, FirstLikeFailingHidesTheNamesAgain)
{
    backend.on("PUT", kAlbumReplyPath, ScriptedReply::error(500, 1, "down"));
    auto detail = openDetail(albumDetailJson(1));
    auto footer = footerOf(*detail);
    EXPECT_TRUE(footer->likeView()->isHidden());
    footer->likeAlbum();
    EXPECT_FALSE(footer->likeView()->isHidden());
    settle();
    EXPECT_TRUE(footer->likeView()->isHidden());
    EXPECT_TRUE(footer->likeLabel()->isHidden());
    EXPECT_EQ(footer->likeLabel()->text(), "");
}

TEST_F(AlbumDetailTest, SchoolArchivesHaveNoBarNoLikeAndShareAtOnce)
{
    // Type 2 gets the action sheet on an ordinary album, so its absence below is due to the
    // archives flag and not to the user.
    signInAs(2);
    backend.on("PUT", kAlbumSharePath, ScriptedReply::text("KEY"));
    auto detail = openDetail(albumDetailJson(2), true);
    // The bar is not created at all here, whereas after a failed load it exists but is in no view.
    EXPECT_FALSE(detail->toolView());
    // Made as the screen less the bars (504), which is the whole view once
    // placed below them: no bar under it.
    EXPECT_DOUBLE_EQ(detail->collectionView()->frame().height(), 504);
    EXPECT_DOUBLE_EQ(detail->view()->bounds().height(), 504);
    EXPECT_TRUE(footerOf(*detail)->likeBtn()->isHidden());
    detail->rightItemClick();
    settle();
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::UIActionSheet>(topAlert())) << "even a teacher shares at once";
    EXPECT_EQ(platform::findViewsOfType<GeneralShareView>(window).size(), 1u);
}

// Type 1 shares at once, with a single request for the key; types 2 and 3 get the sheet, from
// which the delete entry leads to the delete screen.
TEST_F(AlbumDetailTest, MenuForTeachersSharesEditsAndDeletesAndParentsShareAtOnce)
{
    for (int64_t userType : { 1, 2, 3 }) {
        signInAs(userType);
        backend.clearScript();
        // The request count below is per user type, so requests from an earlier pass must not be
        // left in the record.
        backend.clearRequests();
        backend.on("PUT", kAlbumSharePath, ScriptedReply::text("KEY"));
        auto detail = openDetail(albumDetailJson(2));
        detail->rightItemClick();
        settle();
        auto sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(topAlert());
        if (userType == 1) {
            EXPECT_FALSE(sheet);
            EXPECT_EQ(requestsTo("PUT", kAlbumSharePath).size(), 1u);
            // Without a sheet there is nothing to answer, so the rest of the pass is skipped.
            continue;
        }
        ASSERT_TRUE(sheet) << userType;
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "分享相册", "编辑相册", "删除相册", "取消" }));
        ASSERT_TRUE(platform::answerAlert("删除相册"));
        settle();
        auto remove = std::dynamic_pointer_cast<ClassNoticeDeleteViewController>(navigation->topViewController());
        ASSERT_TRUE(remove) << "the delete screen for a class album";
        EXPECT_EQ(remove->momentType(), kDeleteClassAlbum);
        // The delete screen has to be handed the id of this album, not just the kind of thing to
        // delete.
        EXPECT_EQ(remove->momentProfile()->classMomentId, kAlbumId);
    }
}

// The panel waits for the key: the first attempt fails and leaves a note without a panel, and the
// second gets its key and opens one.
TEST_F(AlbumDetailTest, ClassCircleCardCarriesTheAlbumAndNoKeyMeansNoPanel)
{
    backend.on("PUT", kAlbumSharePath, ScriptedReply::error(500, 1, "no key"));
    backend.on("PUT", kAlbumSharePath, ScriptedReply::text("KEY77"));
    std::string longText;
    for (int i = 0; i < 250; ++i)
        longText += "字";
    // With no pictures in the album, the card's image can come only from the cover. The 250
    // characters exceed what the card takes and must arrive cut to 200 UTF-16 units.
    auto detail = openDetail(albumDetailJson(0, kVideoAlbum, longText));
    detail->showShareAlbum();
    settle();
    EXPECT_TRUE(platform::findViewsOfType<GeneralShareView>(window).empty());
    EXPECT_TRUE(noteShown(AlbumDetailViewController::kShareFailed));

    detail->showShareAlbum();
    settle();
    auto panels = platform::findViewsOfType<GeneralShareView>(window);
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_TRUE(panels.front()->entryButtons().front()->tap());
    settle();
    auto forward = std::dynamic_pointer_cast<InsideForwardSelectViewController>(navigation->topViewController());
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->shareCardFromType(), 3);
    ASSERT_TRUE(forward->shareCardInfo());
    EXPECT_EQ(forward->shareCardInfo()->title, std::optional<std::string>("班级相册"));
    EXPECT_EQ(forward->shareCardInfo()->imageUrl, std::optional<std::string>("/files/cover.jpg"));
    // An absent text counts as length 0 here, so it fails the check instead of throwing.
    EXPECT_EQ(platform::utf16Length(forward->shareCardInfo()->content.value_or("")), 200u);
}

// An album without text or replies gives the base heights, 60 for the header and 86 for the
// footer; the steps after that add one thing at a time.
TEST_F(AlbumDetailTest, HeaderAndFooterHeights)
{
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    ClassAlbumDetailResponse album;
    EXPECT_DOUBLE_EQ(AlbumHeaderReusableView::heightForHeaderWithModel(&album), 60);
    EXPECT_DOUBLE_EQ(AlbumFooterReusableView::heightForFooterWithModel(&album), 86);
    album.content = "一行字";
    const double text = MyHelper::textFrameWithString(album.content, static_cast<float>(width - 70), 14).height;
    // The header is 40 plus the text, but at least 60, so a text up to 20 high changes nothing: 17
    // would give 57 and is raised to 60.
    EXPECT_DOUBLE_EQ(AlbumHeaderReusableView::heightForHeaderWithModel(&album), std::max(60.0, 40 + text));
    // Long enough to wrap over many lines, so the minimum no longer applies and the text height
    // counts in full.
    album.content = std::string(400, 'a');
    const double tall = MyHelper::textFrameWithString(album.content, static_cast<float>(width - 70), 14).height;
    EXPECT_DOUBLE_EQ(AlbumHeaderReusableView::heightForHeaderWithModel(&album), 40 + tall);

    auto like = std::make_shared<ClassMomentReply>();
    like->type = kMomentReplyLike;
    like->senderName = "刘妈妈";
    auto comment = std::make_shared<ClassMomentReply>();
    comment->type = kMomentReplyComment;
    comment->content = "真棒";
    auto other = std::make_shared<ClassMomentReply>();
    // Neither a like nor a comment, so it must add nothing to the footer's height although it has
    // text.
    other->type = 9;
    other->content = "?";
    album.momentReplys = { like, comment, other };
    // The names are measured with the comma after the last one, at 13 points and 30 less than the
    // screen width, and count for at least 15. The footer is then 86 plus this row plus the height
    // of the one comment.
    const double names = std::max(15.0, MyHelper::textFrameWithString("刘妈妈,", static_cast<float>(width - 30), 13).height);
    EXPECT_DOUBLE_EQ(AlbumFooterReusableView::heightForFooterWithModel(&album), 86 + names + ClassNoticeDetailCell::heightForCellWithModel(*comment));
}

}

}
