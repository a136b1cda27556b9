/*
 * Runs the teacher album screen against scripted replies and checks what it loads, groups, shows
 * and drops. SetUp scripts the album's header, and a test scripts the list pages before it opens
 * the screen, because the first page is asked for as the screen appears. After that a test drives
 * the footer, the rows or the detail pager, lets pending work settle, and compares the row lists
 * and sections with the record ids it expects. The requests are read back too, since the paging
 * cursor shows only there.
 */
#include "show_feed_test_support.h"

#include "app/features/show_feed/baby_show_detail_controller.h"
#include "app/features/show_feed/teacher_album_list_view_controller.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

namespace sprout {
namespace {

using nlohmann::json;

const std::string kAlbum = "/api/rest/lumo/show/v41/";
constexpr int64_t kTeacher = 55;
constexpr int64_t kDay = 86400000;
// Noon of a day, so a few hours either way stay on it.
constexpr int64_t kNoon = 1765022400000;

// An empty content is replaced by a text made from the id, so record 3 reads "第3条" and rows can be
// told apart. Passing an empty picture list makes a show that has text only.
json record(int64_t id, int64_t recordTime, std::vector<std::string> pictures = { "/p/a.jpg" }, const std::string& content = "")
{
    json list = json::array();
    for (const auto& picture : pictures)
        list.push_back({ { "id", 0 }, { "childId", 1 }, { "childRecordId", id }, { "picture", picture } });
    return { { "id", id }, { "childId", 1 }, { "content", content.empty() ? "第" + std::to_string(id) + "条" : content }, { "recorderType", 2 },
        { "recorderId", kTeacher }, { "recordTime", recordTime }, { "purview", 1 }, { "flowers", 0 }, { "label", "" },
        { "recorderName", "王老师" }, { "childRecordPictures", list } };
}

class TeacherAlbumTest : public ShowFeedScreenTest {
protected:
    void SetUp() override
    {
        ShowFeedScreenTest::SetUp();
        answer("GET", kAlbum + "showTeacherHouse",
            { ScriptedReply::json({ { "userId", kTeacher }, { "userName", "王老师" }, { "userPicture", "/p/me.jpg" }, { "coverPicture", "" } }) });
    }

    // The replies are handed out in order, one for a request, so the first is the page loaded on
    // opening. The path holds the user id, so a test that opens another album has to pass the id
    // the screen will really ask for.
    void pages(std::vector<json> replies, int64_t userId = kTeacher)
    {
        std::vector<ScriptedReply> scripted;
        for (const auto& reply : replies)
            scripted.push_back(ScriptedReply::json(reply));
        answer("GET", kAlbum + "teacherList/" + std::to_string(userId), scripted);
    }

    // Goes through the registry, so the class name and the "userId" argument are tested along with
    // the screen. The check is an EXPECT because a fatal assertion cannot be used in a function
    // that returns a value.
    std::shared_ptr<TeacherAlbumListViewController> openAlbum(int64_t userId = kTeacher)
    {
        auto screen = ScreenRegistry::shared().instantiate(TeacherAlbumListViewController::kClassName, { { "userId", userId } });
        auto album = std::dynamic_pointer_cast<TeacherAlbumListViewController>(screen);
        EXPECT_TRUE(album);
        showInStack(album);
        return album;
    }

    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<ChildRecordModel>>& rows)
    {
        std::vector<int64_t> found;
        for (const auto& row : rows)
            found.push_back(row->recordId);
        return found;
    }

    // A request without the parameter yields "?", which makes the comparison fail readably where
    // reading an empty optional would throw.
    std::vector<std::string> cursors() const
    {
        std::vector<std::string> sent;
        for (const auto& request : requestsTo("GET", kAlbum + "teacherList/" + std::to_string(kTeacher)))
            sent.push_back(request.queryValue("recordTime").value_or("?"));
        return sent;
    }
};

TEST_F(TeacherAlbumTest, PagesByRecordTimeGroupsByDayAndShowsARecordArrivingTwiceOnce)
{
    // Records 1 and 2 lie an hour apart on one day and record 3 a day earlier, which gives two
    // sections. The second page repeats record 3, as a cursor that includes its own time would,
    // and adds record 4 without pictures.
    pages({ json::array({ record(1, kNoon), record(2, kNoon - 3600000), record(3, kNoon - kDay) }),
        json::array({ record(3, kNoon - kDay), record(4, kNoon - 2 * kDay, {}) }), json::array() });
    auto album = openAlbum();
    EXPECT_EQ(album->headerView()->nameLabel()->text(), "王老师 ");
    EXPECT_EQ(ids(album->modelArray()), (std::vector<int64_t> { 1, 2, 3 }));
    ASSERT_EQ(album->sectionDataArray().size(), 2u);
    EXPECT_EQ(ids(album->sectionRows(album->sectionDataArray()[0])), (std::vector<int64_t> { 1, 2 }));

    album->footerRefresh();
    settle();
    EXPECT_EQ(ids(album->modelArray()), (std::vector<int64_t> { 1, 2, 3, 4 }));
    // A new day opens a section after the others; a show without pictures
    // is a row but not among the pictures.
    ASSERT_EQ(album->sectionDataArray().size(), 3u);
    EXPECT_EQ(ids(album->sectionRows(album->sectionDataArray()[2])), std::vector<int64_t> { 4 });
    EXPECT_EQ(ids(album->onlyPhotoArray()), (std::vector<int64_t> { 1, 2, 3 }));
    EXPECT_EQ(album->tableView()->numberOfRowsInSection(0), 2);

    album->footerRefresh();
    settle();
    // The first request sends 0, and a later one sends the record time of the last row loaded so
    // far: record 3 after the first page, record 4 after the second.
    EXPECT_EQ(cursors(), (std::vector<std::string> { "0", std::to_string(kNoon - kDay), std::to_string(kNoon - 2 * kDay) }));
    EXPECT_EQ(album->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
}

TEST_F(TeacherAlbumTest, AFailedPageEndsTheFooterSoPagingCanBeTriedAgain)
{
    pages({ json::array({ record(1, kNoon) }) });
    auto album = openAlbum();
    answer("GET", kAlbum + "teacherList/" + std::to_string(kTeacher), { ScriptedReply::error(500, 500, "忙") });
    // The footer itself is started here, not the load behind it, so it really is refreshing when
    // the error arrives and the check below shows that the failure ended it.
    album->tableView()->refreshFooter()->beginRefreshing();
    settle();
    EXPECT_FALSE(album->tableView()->refreshFooter()->isRefreshing());
    EXPECT_EQ(album->modelArray().size(), 1u);
}

TEST_F(TeacherAlbumTest, TheOwnersAlbumIsTheOneForIdZeroOrTheOwnIdAndOnlyItOffersTheCover)
{
    struct Case {
        Who who;
        int64_t opened;
        int64_t asked;
        bool mine;
    };
    // Id 0 stands for the person signed in, so the request must already carry the real id. A
    // teacher who opens the album of teacher 55 is treated like a guest there: the cover tap
    // brings up no sheet.
    for (const auto& c : { Case { Who::Teacher, 0, kShowMe, true }, Case { Who::Teacher, kShowMe, kShowMe, true },
             Case { Who::Teacher, kTeacher, kTeacher, false }, Case { Who::Guest, kTeacher, kTeacher, false } }) {
        SCOPED_TRACE(c.opened);
        signInAs(c.who);
        pages({ json::array() }, c.asked);
        auto album = openAlbum(c.opened);
        EXPECT_EQ(album->userId(), c.asked);
        EXPECT_EQ(album->isMine(), c.mine);
        EXPECT_FALSE(requestsTo("GET", kAlbum + "teacherList/" + std::to_string(c.asked)).empty());
        album->headerTapped(TeacherAlbumListViewController::kCodeCover);
        settle();
        auto sheet = platform::AlertCenter::shared().topAlert();
        EXPECT_EQ(sheet != nullptr, c.mine);
        // The open sheet is answered so that topAlert does not find it again in the next case.
        if (sheet)
            platform::AlertCenter::shared().answer(sheet->buttonTitles().back());
        settle();
    }
}

TEST_F(TeacherAlbumTest, ADeletedShowLeavesEveryListAndTheCursorKeepsItsTime)
{
    pages({ json::array({ record(1, kNoon), record(2, kNoon - kDay), record(3, kNoon - kDay - 3600000) }),
        json::array({ record(3, kNoon - kDay - 3600000), record(4, kNoon - 3 * kDay) }) });
    // Record 1 has a day of its own, and records 2 and 3 share the day before. Row 0 of section 1
    // is therefore record 2, which the pager must show at index 1 of the flat list, counting the
    // row of the section above.
    auto album = openAlbum();
    // A tap opens the detail pager over every loaded show at the tapped one.
    album->tableViewDidSelectRowAtIndexPath(*album->tableView(), platform::NSIndexPath::indexPathForRow(0, 1));
    settle();
    auto pager = std::dynamic_pointer_cast<BabyShowDetailController>(navigation->topViewController());
    ASSERT_TRUE(pager);
    ASSERT_EQ(pager->oldData.size(), 3u);
    EXPECT_EQ(pager->index, 1);

    // The first show, the only one of its day: the day goes too.
    pager->deleteRecordHandler(1);
    EXPECT_EQ(ids(album->modelArray()), (std::vector<int64_t> { 2, 3 }));
    ASSERT_EQ(album->sectionDataArray().size(), 1u);
    // The last show: the next page still starts after it, and a page that
    // still holds it does not bring it back.
    pager->deleteRecordHandler(3);
    EXPECT_EQ(ids(album->modelArray()), std::vector<int64_t> { 2 });
    EXPECT_EQ(ids(album->onlyPhotoArray()), std::vector<int64_t> { 2 });
    // Record 3 was the last row and is gone by now, yet its time is still the cursor. Taking the
    // time of record 2 instead would ask again for a stretch already loaded.
    album->footerRefresh();
    settle();
    EXPECT_EQ(cursors().back(), std::to_string(kNoon - kDay - 3600000));
    EXPECT_EQ(ids(album->modelArray()), (std::vector<int64_t> { 2, 4 }));

    navigation->popToRootViewControllerAnimated(false);
    settle();
    album->tableViewDidSelectRowAtIndexPath(*album->tableView(), platform::NSIndexPath::indexPathForRow(0, 1));
    settle();
    auto again = std::dynamic_pointer_cast<BabyShowDetailController>(navigation->topViewController());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->oldData.size(), 2u);
    EXPECT_EQ(again->oldData[1]->recordId, 4);
    EXPECT_EQ(again->index, 1);
}

TEST_F(TeacherAlbumTest, SlideshowCaptionsTheFirstTwoPicturesOfEachShowWithItsText)
{
    auto first = std::make_shared<ChildRecordModel>();
    first->content = "折纸";
    first->childRecordPictures = { "/a", "", "/b", "/c" };
    auto second = std::make_shared<ChildRecordModel>();
    second->content = "唱歌";
    second->childRecordPictures = { "/d" };
    // The empty path is skipped, so the first show gives three pictures and the second one. The
    // caption stands on two pictures of a show at most, which leaves "/c" with an empty one. The
    // second argument is the show to start from.
    auto lists = TeacherAlbumListViewController::slideshowLists({ first, second }, 0);
    EXPECT_EQ(lists.pictures.size(), 4u);
    EXPECT_EQ(lists.captions, (std::vector<std::string> { "折纸", "折纸", "", "唱歌" }));
    EXPECT_EQ(TeacherAlbumListViewController::slideshowLists({ first, second }, 1).captions, std::vector<std::string> { "唱歌" });
}

TEST_F(TeacherAlbumTest, APurviewChangeElsewhereReachesTheRowAndAMissingStatusFails)
{
    pages({ json::array({ record(1, kNoon, {}), record(2, kNoon) }) });
    auto album = openAlbum();
    // The status comes as text and the record id as a number. Record 1 turns to 0 while record 2
    // keeps its 1, and the empty status below ends in the failure note.
    album->didChangeRecordStatus("0", 1);
    EXPECT_EQ(album->modelArray()[0]->purview, 0);
    EXPECT_EQ(album->modelArray()[1]->purview, 1);
    album->didChangeRecordStatus("", 2);
    EXPECT_EQ(hudTexts().back(), "操作失败");
}

}
}
