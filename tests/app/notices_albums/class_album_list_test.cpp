/*
 * Checks the album list, its cells and its paging against scripted server replies. A helper builds
 * album records, the fixture opens the list from the storyboard, and tests then scroll, pull, tap
 * or leave and compare rows, notices and the cursors that were requested. Replies queued for one
 * path are used up in the order they were added, so the script must be complete before the action
 * that needs it. The cell rules are tested on their own, without a list around them.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/album_table_view_cell.h"
#include "app/features/notices_albums/class_album_view_controller.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"

#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

namespace sprout {

namespace {

const std::string kAlbumList = "/api/rest/class/album/351/5/list";

// The picture total and the pictures sent are separate: an album of 9 reports pictureCount 9 but
// carries only 6 entries. Cells therefore have to take the total from the count and not from the
// array.
nlohmann::json album(int64_t id, int64_t updateTime, int pictures = 1, int32_t albumType = kPictureAlbum)
{
    nlohmann::json json { { "id", id }, { "content", "相册" + std::to_string(id) }, { "updateTime", updateTime },
        { "albumType", albumType }, { "senderName", "王老师" }, { "pictureCount", pictures }, { "momentPictures", nlohmann::json::array() } };
    for (int i = 0; i < std::min(pictures, 6); ++i)
        json["momentPictures"].push_back({ { "picture", "http://pictures.test/10x10/" + std::to_string(i) + ".png" } });
    return json;
}

class ClassAlbumListTest : public NoticesScreenTest {
protected:
    // Goes through the storyboard so the identifier and the class behind it are tested too. EXPECT
    // is used since ASSERT cannot leave a function that returns a value, so the result may be
    // null. Tests read loaded rows straight after this call, so the first load has to be finished
    // by the time showInStack returns.
    std::shared_ptr<ClassAlbumViewController> openList()
    {
        auto scene = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("ClassAlbumViewController");
        auto list = std::dynamic_pointer_cast<ClassAlbumViewController>(scene);
        EXPECT_TRUE(list) << "the menu's segue destination is the album list";
        showInStack(scene);
        return list;
    }

    // Lists the cursors in the order of the requests. A request without the parameter shows up as
    // a question mark, which keeps it apart from a real 0.
    std::vector<std::string> cursorsAsked() const
    {
        std::vector<std::string> cursors;
        for (const auto& request : requestsTo("GET", kAlbumList))
            cursors.push_back(request.queryValue("minUpdateTime").value_or("?"));
        return cursors;
    }
};

TEST_F(ClassAlbumListTest, PagesByTheSmallestUpdateTimeAndEndsOnAnEmptyPage)
{
    // The smallest time, 300, is in the middle on purpose: a cursor taken from the last row would
    // be 400 and would fetch album 3 again.
    backend.on("GET", kAlbumList, ScriptedReply::json({ album(1, 500), album(2, 300), album(3, 400) }));
    backend.on("GET", kAlbumList, ScriptedReply::json(nlohmann::json::array()));
    auto list = openList();
    EXPECT_FALSE(list->firstIn());
    ASSERT_TRUE(list->tableView()->refreshHeader());
    ASSERT_TRUE(list->tableView()->refreshFooter());
    EXPECT_EQ(list->nextCursor(), 300);
    platform::scrollToEnd();
    settle();
    // The first page is asked for with 0 and the next with the smallest time seen. The empty
    // second page then ends the paging for good.
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string> { "0", "300" }));
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
}

// The list is a table on the screen's view, filling it below the bars (504
// high), so that its last rows are not laid out past the screen.
TEST_F(ClassAlbumListTest, TheTableFillsTheViewBelowTheBars)
{
    backend.on("GET", kAlbumList, ScriptedReply::json({ album(1, 500) }));
    auto list = openList();
    // A frame is measured in the superview's coordinates, so comparing it with the view's bounds
    // below only proves a full fill when the table sits directly on that view.
    EXPECT_EQ(list->tableView()->superview(), list->view());
    EXPECT_EQ(list->view()->bounds(), platform::CGRect(0, 0, 320, 504));
    EXPECT_EQ(list->tableView()->frame(), list->view()->bounds());
}

TEST_F(ClassAlbumListTest, EmptyAndFailedFirstLoadsAreToldApart)
{
    backend.on("GET", kAlbumList, ScriptedReply::json(nlohmann::json::array()));
    auto empty = openList();
    EXPECT_TRUE(platform::findViewWithText(empty->tableView()->tableHeaderView(), ClassAlbumViewController::kEmptyText));
    EXPECT_FALSE(empty->tableView()->refreshHeader());

    // Drops what is left of the first script, so the second list meets the error first and the one
    // album on its retry.
    backend.clearScript();
    backend.on("GET", kAlbumList, ScriptedReply::error(500, 1, "down"));
    backend.on("GET", kAlbumList, ScriptedReply::json(nlohmann::json::array({ album(1, 500) })));
    auto failed = openList();
    // Unlike the empty list, a failed one keeps the pull to refresh, and a successful pull takes
    // the failure text away.
    EXPECT_TRUE(platform::findViewWithText(failed->tableView()->tableHeaderView(), ClassAlbumViewController::kFailedText));
    ASSERT_TRUE(platform::pullToRefresh());
    settle();
    EXPECT_EQ(failed->dataSource().size(), 1u);
    EXPECT_FALSE(failed->tableView()->tableHeaderView());
}

TEST_F(ClassAlbumListTest, DeletingTheOpenedAlbumLeavesTheEmptyTextWhenNoneRemain)
{
    backend.on("GET", kAlbumList, ScriptedReply::json(nlohmann::json::array({ album(1, 500) })));
    auto list = openList();
    // Opening the row is what tells the list which album is meant: deleteSuccessReloadData takes
    // no argument and removes the opened one.
    ASSERT_TRUE(platform::tapRow(0, 0));
    settle();
    auto detail = navigation->topViewController();
    ASSERT_NE(detail, list);
    EXPECT_EQ(detail->valueForKey("momentId"), nlohmann::json(1));
    EXPECT_TRUE(list->listsDeleteKind(1));
    EXPECT_FALSE(list->listsDeleteKind(2));
    list->deleteSuccessReloadData();
    EXPECT_TRUE(list->dataSource().empty());
    // After a deletion the empty text is in the table's footer, whereas an empty first load puts
    // it in the header.
    EXPECT_TRUE(platform::findViewWithText(list->tableView()->tableFooterView(), ClassAlbumViewController::kEmptyText));
}

TEST_F(ClassAlbumListTest, LeavingClearsTheAlbumMenuCount)
{
    // The count is stored before the list opens, and later checks load the menu again, so they see
    // what was saved and not this object.
    auto menu = manager._loadClassGroupMenu(ClassAlbumViewController::kClassAlbumMenuId, kNoticesClass);
    menu->notificationCount = 4;
    EXPECT_TRUE(db.saveData(*menu));
    backend.on("GET", kAlbumList, ScriptedReply::json(nlohmann::json::array()));
    openList();
    EXPECT_EQ(manager._loadClassGroupMenu(ClassAlbumViewController::kClassAlbumMenuId, kNoticesClass)->notificationCount, 4);
    // Taking the root controller away makes the list leave the screen. Opening alone must not
    // clear the count, which is why 4 is checked first.
    window->setRootViewController(nullptr);
    settle();
    EXPECT_EQ(manager._loadClassGroupMenu(ClassAlbumViewController::kClassAlbumMenuId, kNoticesClass)->notificationCount, 0);
}

TEST(AlbumCellRules, CountLineAndRowHeights)
{
    EXPECT_EQ(AlbumTableViewCell::countLine(0, 0), "");
    EXPECT_EQ(AlbumTableViewCell::countLine(0, 3), "3回复");
    EXPECT_EQ(AlbumTableViewCell::countLine(9999, 1), "9999赞 1回复");
    // From ten thousand on, likes are shown in units of 万 with one decimal: 12345 becomes 1.2万,
    // while 9999 is still written out. The space after the likes stays even when no replies
    // follow.
    EXPECT_EQ(AlbumTableViewCell::countLine(12345, 0), "1.2万赞 ");

    const double W = 320;
    const double side = 70 * W / 320;
    // The description is measured at the width left beside the margins, 320 - 80 = 240, and counts
    // for at most 60 in height.
    const double text = std::min(MyHelper::textFrameWithString("相册1", static_cast<float>(W - 80), 14).height, 60.0);
    struct Case {
        int pictures;
        int32_t kind;
        double extra;
    };
    // Up to three pictures take one row of 70. Four or more take two rows with a gap, 2 * 70 + 5 =
    // 145, and nine are no taller since only six are shown. A video takes a 16:9 box, 245 * 9 / 16
    // = 137.8125.
    for (const auto& c : { Case { 1, kPictureAlbum, side }, Case { 3, kPictureAlbum, side }, Case { 4, kPictureAlbum, 2 * side + 5 },
             Case { 9, kPictureAlbum, 2 * side + 5 }, Case { 0, kVideoAlbum, (W - 75) * 9 / 16 } }) {
        auto model = BaseModel::createModelFromDic<ClassAlbumSimple>(album(1, 1, c.pictures, c.kind));
        EXPECT_DOUBLE_EQ(AlbumTableViewCell::heightForCellWithModel(*model), text + 110 + c.extra) << c.pictures << " " << c.kind;
    }
}

TEST_F(NoticesScreenTest, AlbumCellShowsTheTotalOnlyOverSixAndHidesAnEmptyCountLineOnReuse)
{
    auto cell = LMTableViewCell::create<AlbumTableViewCell>(platform::UITableViewCellStyle::Default, AlbumTableViewCell::kReuseIdentifier);
    auto many = BaseModel::createModelFromDic<ClassAlbumSimple>(album(1, 1, 9));
    many->likeCount = 2;
    cell->configureModel(many);
    EXPECT_FALSE(cell->sumLabel()->isHidden());
    EXPECT_EQ(cell->sumLabel()->text(), "共9张照片");
    EXPECT_EQ(cell->pictureBgView()->subviews().size(), 6u);
    EXPECT_EQ(cell->commentCountLabel()->text(), "2赞 ");

    // Six is the border case: all of them fit, so no total is shown. Using the same cell again
    // proves that the label and the likes set by the first model are hidden and not left over.
    cell->configureModel(BaseModel::createModelFromDic<ClassAlbumSimple>(album(2, 1, 6)));
    EXPECT_TRUE(cell->sumLabel()->isHidden());
    EXPECT_TRUE(cell->commentCountLabel()->isHidden()) << "a reused row drops the old counts";
}

}

}
