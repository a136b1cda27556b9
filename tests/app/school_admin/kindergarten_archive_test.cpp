/*
 * Checks the archive cells on their own, then the screens for managing and adding archive posts
 * against scripted replies. The screen tests start on the kindergarten page and reach the manager
 * through the button in its title row, so that page stays below in the navigation stack. A change
 * is then judged by three things: the request sent, the posts left in the list, and whether the
 * page below fetched its profile again. Requests are cleared just before the action under test, so
 * the counts leave out what opening the screens sent.
 */
#include "kindergarten_test_support.h"

#include "app/features/school_admin/school_archive_cells.h"
#include "app/features/school_admin/school_archive_manager.h"

#include "core/model/archive_records.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// Answers the add screen's list; the manager's own list comes from kKgArchivePath.
constexpr const char* kMomentsPath = "/api/rest/v3/school/moment";

// The teacher is signed in before the page opens, because the page has to show the manage button
// that openManager taps.
class KindergartenArchiveTest : public KindergartenScreenTest {
protected:
    void SetUp() override
    {
        KindergartenScreenTest::SetUp();
        signInTeacher(true);
        openPage();
    }
    // Goes through the real button instead of pushing a controller, so the manager is wired to the
    // page below as in use. The result is null if the tap did not bring the manager to the top.
    std::shared_ptr<ManagerSchoolArchivesViewController> openManager()
    {
        auto title = std::dynamic_pointer_cast<TitleCell>(page->tableView()->cellForRowAtIndexPath({ 0, 0 }));
        EXPECT_TRUE(title && title->manageButton());
        title->manageButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
        return std::dynamic_pointer_cast<ManagerSchoolArchivesViewController>(navigation->topViewController());
    }
};

TEST(SchoolArchiveCells, HeightsFollowTheCoverTheTextAndTheMode)
{
    const double width = UIScreen::mainScreen().bounds().width();
    const std::string longText(200, 'x');
    // The expected text height is measured with the text helper at size 12 over the width less 20,
    // then capped at 40, so the 200 letters cannot stretch the row without limit.
    const double longHeight = std::min(40.0, MyHelper::textFrameWithString(longText, static_cast<float>(width - 20), 12).height);
    struct Case {
        std::string cover;
        std::string content;
        bool add;
        double height;
    };
    // A cover takes 0.44 of the width less 20, and the add mode brings 45 more, as 40 against 85
    // shows. On a 320 wide screen the cover is 300 * 0.44 = 132, so a cover alone gives 132 + 45 =
    // 177. Cover, text at its cap of 40 and button together give 132 + 35 + 40 + 10 + 45 + 10 =
    // 272.
    const std::vector<Case> cases {
        { "", "", false, 40 },
        { "", "", true, 85 },
        { "/c.png", "", false, (width - 20) * 0.44 + 45 },
        { "", longText, false, 30 + longHeight + 10 + 10 },
        { "/c.png", longText, true, (width - 20) * 0.44 + 35 + longHeight + 10 + 45 + 10 },
    };
    for (const auto& c : cases) {
        SchoolArchivesModel post;
        post.cover = c.cover;
        post.content = c.content;
        EXPECT_DOUBLE_EQ(ClassAnnouncementCell::cellHeightWithSchoolArchivesModel(post, c.add), c.height) << c.cover << c.add;
    }
    EXPECT_LE(longHeight, 40);
    // The album row has a fixed height that depends on the mode alone: the button costs 40.
    EXPECT_DOUBLE_EQ(RecordGeneralCell::cellHeightWithSureSchoolArchives(false), 130);
    EXPECT_DOUBLE_EQ(RecordGeneralCell::cellHeightWithSureSchoolArchives(true), 170);
}

TEST(SchoolArchiveCells, AReusedNoticeRowDropsItsCoverAndAnAlbumWithoutOneShowsThePlaceholder)
{
    ClassAnnouncementCell notice(UITableViewCellStyle::Default, ClassAnnouncementCell::kReadingIdentifier, false);
    SchoolArchivesModel post;
    post.title = "通知";
    post.cover = "/c.png";
    post.content = "文字";
    notice.configCellWithSchoolArchivesModel(post, false);
    EXPECT_FALSE(notice.titleImgV()->isHidden());
    post.cover.clear();
    // The same cell is configured a second time, as a table does when it reuses a row. Only the
    // cover differs, so anything left of the first picture would show here.
    notice.configCellWithSchoolArchivesModel(post, false);
    EXPECT_TRUE(notice.titleImgV()->isHidden());
    EXPECT_FALSE(notice.titleImgV()->image());
    // Without a cover the text starts at 30, which agrees with the 30 that opens the height of the
    // text-only case above.
    EXPECT_DOUBLE_EQ(notice.contentLabel()->frame().origin.y, 30);
    EXPECT_FALSE(notice.archivesBtn());

    RecordGeneralCell album(UITableViewCellStyle::Default, RecordGeneralCell::kArchiveIdentifier, true);
    SchoolArchivesModel empty;
    album.configCellWithSchoolArchivesModel(empty, true);
    ASSERT_TRUE(album.headerImgV()->image());
    EXPECT_EQ(album.headerImgV()->image()->name, "family_record_placeholder");
    ASSERT_TRUE(album.archivesBtn());
    EXPECT_EQ(album.archivesBtn()->currentTitle().value_or(""), "设为园区档案");

    // The last argument decides about the manage button; without it the title is as wide as the
    // screen less 110.
    TitleCell reader(UITableViewCellStyle::Default, TitleCell::kReuseIdentifier, false);
    EXPECT_FALSE(reader.manageButton());
    EXPECT_DOUBLE_EQ(reader.titleLabel()->frame().width(), UIScreen::mainScreen().bounds().width() - 110);
}

TEST_F(KindergartenArchiveTest, WithdrawingAPostRemovesItAndReloadsThePageBelow)
{
    backend.on("POST", "/api/rest/v3/school/cancel/29/archived", ScriptedReply::json(json::object()));
    auto manager = openManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->pageName().value_or(""), "园区档案管理");
    // The two posts are 30 and then 29, so row 1 is the one whose id stands in the scripted path.
    ASSERT_EQ(manager->dataSource().size(), 2u);
    EXPECT_EQ(manager->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*manager->tableView(), { 0, 1 }), "取消档案");

    backend.clearRequests();
    manager->tableViewCommitEditingStyle(*manager->tableView(), UITableViewCellEditingStyle::Delete, { 0, 1 });
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v3/school/cancel/29/archived").size(), 1u);
    ASSERT_EQ(manager->dataSource().size(), 1u);
    EXPECT_EQ(manager->dataSource()[0]->momentId, 30);
    // The kindergarten page below fetched its profile and archive again.
    EXPECT_EQ(requestsTo("GET", kKgProfilePath).size(), 1u);
}

TEST_F(KindergartenArchiveTest, ARefusedWithdrawalKeepsThePost)
{
    // The refusal must leave both sides alone: the post stays in the list, and the page below is
    // not told to reload.
    backend.on("POST", "/api/rest/v3/school/cancel/29/archived", ScriptedReply::error(403, 7010, "只有园长可以修改园区档案"));
    auto manager = openManager();
    backend.clearRequests();
    manager->tableViewCommitEditingStyle(*manager->tableView(), UITableViewCellEditingStyle::Delete, { 0, 1 });
    settle();
    EXPECT_EQ(manager->dataSource().size(), 2u);
    EXPECT_TRUE(requestsTo("GET", kKgProfilePath).empty());
}

TEST_F(KindergartenArchiveTest, TheManagerLoadsOneFurtherPageEachTimeItComesIntoView)
{
    auto manager = openManager();
    auto footer = manager->tableView()->refreshFooter();
    ASSERT_TRUE(footer);
    backend.clearRequests();
    footer->beginRefreshing();
    settle();
    // The further page is asked for with the id of the last post held, 29 after 30 and 29.
    EXPECT_EQ(requestsTo("GET", kKgArchivePath)[0].queryValue("minDataId"), "29");
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    // Opening the add screen and popping it makes the manager appear again. That has to bring the
    // footer back from NoMoreData to Idle, or no further page could be pulled.
    manager->openAddScreen();
    settle();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(manager->tableView()->refreshFooter()->state(), RefreshState::Idle);
}

TEST_F(KindergartenArchiveTest, AddingAPostTellsItRemovesItAndReloadsThePageBelow)
{
    // One post of each kind, so both row types appear: the album at row 0 and the notice at row 1.
    backend.on("GET", kMomentsPath, ScriptedReply::json(json::array({ kgPost(41, "CLASS_ALBUM"), kgPost(40, "CLASS_NOTICE") })));
    backend.on("POST", "/api/rest/v3/school/set/40/archived", ScriptedReply::json(json::object()));
    auto manager = openManager();
    manager->openAddScreen();
    settle();
    auto add = std::dynamic_pointer_cast<AddSchoolArchivesViewController>(navigation->topViewController());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->pageName().value_or(""), "添加园区档案");
    ASSERT_EQ(add->dataSource().size(), 2u);
    // 170 is the album height with its button, so the add screen uses the taller mode.
    EXPECT_DOUBLE_EQ(add->tableViewHeightForRowAtIndexPath(*add->tableView(), { 0, 0 }), 170);

    // The cast also proves that a CLASS_NOTICE post is shown by the announcement cell.
    auto cell = std::dynamic_pointer_cast<ClassAnnouncementCell>(add->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(cell && cell->archivesBtn());
    backend.clearRequests();
    cell->archivesBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v3/school/set/40/archived").size(), 1u);
    EXPECT_EQ(hudTexts().back(), "设置成功!");
    // The added post leaves this list at once, without the list being fetched again.
    ASSERT_EQ(add->dataSource().size(), 1u);
    EXPECT_EQ(requestsTo("GET", kKgProfilePath).size(), 1u);

    // An empty add list asks from the start again.
    backend.on("GET", kMomentsPath, ScriptedReply::json(json::array()));
    backend.clearRequests();
    add->tableView()->refreshFooter()->beginRefreshing();
    settle();
    // Post 40 is gone and 41 is the one left, so 41 is the id sent. The empty reply then puts the
    // footer in NoMoreData.
    EXPECT_EQ(requestsTo("GET", kMomentsPath)[0].queryValue("minDataId"), "41");
    EXPECT_EQ(add->tableView()->refreshFooter()->state(), RefreshState::NoMoreData);
}

}
