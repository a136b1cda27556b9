/*
 * Checks the notice list and the card that draws each of its rows. The list tests queue page
 * replies, open the screen and compare the rows, the cursors sent, the empty or failed state and
 * the pull-down and footer controls after each load. The next cursor comes from the rows already
 * held, so the order in which replies are scripted decides what each later load asks for. The card
 * tests need no list: they size a cell with its class's height function, configure and lay it out,
 * then compare frames with the same measurements worked out by hand.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/class_notice_cell.h"
#include "app/features/notices_albums/class_notice_detail_controller.h"
#include "app/features/notices_albums/class_notice_view_controller.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"

#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

namespace sprout {

namespace {

// The paths differ in the segment before "list", which is the class: 5 for the class notices and 0
// for the school's.
const std::string kClassList = "/api/rest/v4/school/class/notice/900/5/list";
const std::string kSchoolList = "/api/rest/v4/school/class/notice/900/0/list";

// Builds rows in the order of the times given, each with an id of its time plus its position: 500,
// 300, 400 become ids 501, 302, 403. Ids thus differ from times, and mixing them up shows. Times
// falling by exactly one would share an id, as 500 and 499 both give 501, so keep them further
// apart.
nlohmann::json page(std::initializer_list<int64_t> times)
{
    nlohmann::json rows = nlohmann::json::array();
    int64_t id = 1;
    for (int64_t time : times)
        rows.push_back(noticeJson(id++ + time, time, "通知" + std::to_string(time)));
    return rows;
}

class ClassNoticeListTest : public NoticesScreenTest {
protected:
    std::shared_ptr<ClassNoticeViewController> openList()
    {
        // Created from the storyboard, as in the app, so that its outlets and title come from the
        // scene.
        auto scene = platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("ClassNoticeViewController");
        auto list = std::dynamic_pointer_cast<ClassNoticeViewController>(scene);
        // An expectation and not an assertion, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(list) << "the menu's segue destination is the notice list";
        showInStack(scene);
        return list;
    }

    std::vector<std::string> cursorsAsked() const
    {
        std::vector<std::string> cursors;
        // Lists the cursor of each class list request in the order sent. A request without the
        // parameter shows as "?", which keeps it apart from a real cursor of "0".
        for (const auto& request : backend.requests())
            if (request.path == kClassList)
                cursors.push_back(request.queryValue("minUpdateTime").value_or("?"));
        return cursors;
    }

    static std::vector<std::string> titles(const ClassNoticeViewController& list)
    {
        std::vector<std::string> result;
        for (const auto& row : list.dataSource())
            result.push_back(row->title);
        return result;
    }
};

TEST_F(ClassNoticeListTest, FirstPageInstallsPullDownAndFooterAndPagesByTheOldestUpdateTime)
{
    // The first load sends cursor 0 and holds 500, 300 and 400; the second sends the smallest of
    // them, 300, and adds 200; the third sends 200 and gets an empty page, which ends the list.
    backend.on("GET", kClassList, ScriptedReply::json(page({ 500, 300, 400 })));
    backend.on("GET", kClassList, ScriptedReply::json(page({ 200 })));
    backend.on("GET", kClassList, ScriptedReply::json(nlohmann::json::array()));
    auto list = openList();

    EXPECT_EQ(list->title(), "Class Notice");
    EXPECT_FALSE(list->firstIn());
    ASSERT_TRUE(list->tableView()->refreshHeader());
    ASSERT_TRUE(list->tableView()->refreshFooter());
    EXPECT_EQ(list->nextCursor(), 300) << "the smallest update time held, whatever the order";
    EXPECT_EQ(backend.lastRequest().queryValue("type"), "CLASS_NOTICE");

    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知500", "通知300", "通知400", "通知200" }));
    // Short content pulls the next page by itself; reaching the end again
    // asks for nothing more.
    platform::scrollToEnd();
    settle();
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string> { "0", "300", "200" }));
    EXPECT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    EXPECT_EQ(list->dataSource().size(), 4u);
}

TEST_F(ClassNoticeListTest, EmptyFirstPageShowsTheEmptyStateWithoutPullDownOrFooter)
{
    backend.on("GET", kClassList, ScriptedReply::json(nlohmann::json::array()));
    auto list = openList();

    // An empty first page leaves the list in its first-load state, whereas a page with rows clears
    // this flag.
    EXPECT_TRUE(list->firstIn());
    EXPECT_FALSE(list->tableView()->refreshHeader());
    EXPECT_FALSE(list->tableView()->refreshFooter());
    ASSERT_TRUE(list->tableView()->tableHeaderView());
    EXPECT_TRUE(platform::findViewWithText(list->tableView()->tableHeaderView(), ClassNoticeViewController::kEmptyText));
}

TEST_F(ClassNoticeListTest, FailedFirstLoadSaysSoAndThePullDownLoadsAgain)
{
    // The failure is used up by the opening load, so the pull-down gets the page of rows.
    backend.on("GET", kClassList, ScriptedReply::error(500, 1, "down"));
    backend.on("GET", kClassList, ScriptedReply::json(page({ 900, 800 })));
    auto list = openList();

    EXPECT_TRUE(platform::findViewWithText(list->tableView()->tableHeaderView(), ClassNoticeViewController::kFailedText));
    ASSERT_TRUE(list->tableView()->refreshHeader()) << "a failure can be pulled again";
    EXPECT_FALSE(list->tableView()->refreshFooter());

    ASSERT_TRUE(platform::pullToRefresh());
    settle();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知900", "通知800" }));
    EXPECT_FALSE(list->tableView()->tableHeaderView()) << "the failure text leaves with the rows";
    EXPECT_TRUE(list->tableView()->refreshFooter());
    // The pull-down starts again from 0, as nothing was held from which a cursor could be taken.
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string> { "0", "0" }));
}

TEST_F(ClassNoticeListTest, PullDownReplacesRowsAndReopensTheEndedFooter)
{
    backend.on("GET", kClassList, ScriptedReply::json(page({ 500, 400 })));
    backend.on("GET", kClassList, ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", kClassList, ScriptedReply::json(page({ 700 })));
    auto list = openList();
    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    // The footer must really have ended here, or the check after the pull-down would pass without
    // anything having been reopened.
    ASSERT_EQ(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);

    ASSERT_TRUE(platform::pullToRefresh());
    settle();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知700" }));
    EXPECT_NE(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData)
        << "new rows may have older pages behind them";
    EXPECT_FALSE(list->isHeaderRefresh());
}

TEST_F(ClassNoticeListTest, EmptyPullDownKeepsRowsAndTheNextLoadAsksFromTheStart)
{
    backend.on("GET", kClassList, ScriptedReply::json(page({ 500, 400 })));
    backend.on("GET", kClassList, ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", kClassList, ScriptedReply::json(page({ 600 })));
    auto list = openList();
    list->headerRefresh();
    settle();
    EXPECT_EQ(list->dataSource().size(), 2u);
    // The flag stays set after an empty refresh. That makes the following load ask from 0 instead
    // of 400 and replace the two rows instead of adding to them.
    EXPECT_TRUE(list->isHeaderRefresh());

    list->loadData();
    settle();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知600" }));
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string> { "0", "0", "0" }));
}

TEST_F(ClassNoticeListTest, FailedLaterPageDoesNotEndTheList)
{
    backend.on("GET", kClassList, ScriptedReply::json(page({ 500 })));
    // An error is not an empty page: it says nothing about whether older rows exist, so the footer
    // must stay able to load again.
    backend.on("GET", kClassList, ScriptedReply::error(500, 1, "down"));
    auto list = openList();
    ASSERT_TRUE(platform::scrollToEnd());
    settle();
    EXPECT_NE(list->tableView()->refreshFooter()->state(), platform::RefreshState::NoMoreData);
    EXPECT_EQ(list->dataSource().size(), 1u);
}

TEST_F(ClassNoticeListTest, SchoolNoticesAskUnderClassZeroAndGivenClassesByTheirOwnPath)
{
    backend.on("GET", kSchoolList, ScriptedReply::json(page({ 100 })));
    auto school = std::make_shared<ClassNoticeViewController>();
    // Kind 4 selects the school's notices, which changes both the title and the class segment of
    // the path.
    school->setValue("momentType", 4);
    showInStack(school);
    EXPECT_EQ(school->title(), "园区公告");
    EXPECT_EQ(requestsTo("GET", kSchoolList).size(), 1u);

    backend.on("GET", "/api/rest/v4/school/class/notice/0/77/list", ScriptedReply::json(page({ 100 })));
    auto other = std::make_shared<ClassNoticeViewController>();
    // The class is given as text, as a screen opened with plain values would get it. The segment
    // before it then becomes 0 instead of 900.
    other->setValue("classId", "77");
    showInStack(other);
    EXPECT_EQ(other->momentType(), 2) << "anything but 4 lists class notices";
    EXPECT_EQ(requestsTo("GET", "/api/rest/v4/school/class/notice/0/77/list").size(), 1u);
}

TEST_F(ClassNoticeListTest, OpeningClearsTheMenuBadge)
{
    auto menu = manager._loadClassGroupMenu(ClassNoticeViewController::kClassNoticeMenuId, kNoticesClass);
    // Starts from a count above zero, since a menu that was at zero already would prove nothing.
    menu->notificationCount = 3;
    EXPECT_TRUE(db.saveData(*menu));
    backend.on("GET", kClassList, ScriptedReply::json(nlohmann::json::array()));
    openList();
    // Loaded again through the manager after the screen has opened, instead of trusting the object
    // the test changed itself.
    EXPECT_EQ(manager._loadClassGroupMenu(ClassNoticeViewController::kClassNoticeMenuId, kNoticesClass)->notificationCount, 0);
}

TEST_F(ClassNoticeListTest, TapOpensTheDetailAndDeleteDropsThatRowWhileEditReloads)
{
    backend.on("GET", kClassList, ScriptedReply::json(page({ 500, 400, 300 })));
    backend.on("GET", kClassList, ScriptedReply::json(page({ 999 })));
    auto list = openList();
    // Section 0, row 1 is the notice titled 通知400. The list has to remember this row, because the
    // deletion reported later names none.
    ASSERT_TRUE(platform::tapRow(0, 1));
    settle();
    auto detail = std::dynamic_pointer_cast<ClassNoticeDetailController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->momentId(), list->dataSource()[1]->classMomentId);
    EXPECT_EQ(detail->momentType(), 2);

    // Both notice kinds, class and school, return to this list after a deletion, while the album
    // kind 1 must look for another one.
    EXPECT_TRUE(list->listsDeleteKind(2));
    EXPECT_TRUE(list->listsDeleteKind(3));
    EXPECT_FALSE(list->listsDeleteKind(1));
    // Called directly in place of the delete screen, which makes this call on the list it finds
    // below it.
    list->deleteSuccessReloadData();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知500", "通知300" }));
    EXPECT_EQ(requestsTo("GET", kClassList).size(), 1u) << "no reload for a delete";

    // An edit may change a row's content or order, so the list is fetched afresh and the second
    // scripted page replaces what was left.
    list->editSuccessReloadData();
    settle();
    EXPECT_EQ(titles(*list), (std::vector<std::string> { "通知999" }));
}

// --- The card ---------------------------------------------------------------------

struct CardCase {
    // The name becomes part of the generated test's name; the two flags choose which optional
    // parts the notice has.
    const char* name;
    bool cover;
    bool text;
};

class ClassNoticeCardTest : public NoticesScreenTest, public ::testing::WithParamInterface<CardCase> { };

TEST_P(ClassNoticeCardTest, LineAndHeightFollowWhichOfCoverAndTextShow)
{
    const auto& c = GetParam();
    auto notice = BaseModel::createModelFromDic<ClassMomentProfile>(
        noticeJson(1, 1000, "标题", c.text ? "正文" : "", c.cover ? "http://pictures.test/16x9/c.png" : ""));
    auto cell = LMTableViewCell::create<ClassNoticeCell>(platform::UITableViewCellStyle::Default, ClassNoticeCell::kReuseIdentifier);
    const double height = ClassNoticeCell::heightForCellWithModel(*notice);
    // The cell gets exactly the height the class computed, so a mismatch between measuring and
    // laying out shows in the frames below.
    cell->setFrame(platform::CGRect(0, 0, 320, height));
    cell->configureModel(notice);
    cell->layoutIfNeeded();

    const double W = 320;
    // A title counts for at least 20 points, however short it is. The 30 taken from the width
    // leaves 290 for text and cover.
    const double title = std::max(MyHelper::textFrameWithString("标题", static_cast<float>(W - 30), 15).height, 20.0);
    // The cover keeps a 16 to 9 shape: 290 * 9 / 16 = 163.125 points.
    const double coverHeight = (W - 30) * 9 / 16;
    const double textHeight = MyHelper::textFrameWithString("正文", static_cast<float>(W - 30), 14).height;
    // Each part that shows adds its own height and a gap of 10. With a 20-point title a card with
    // neither is 110 high, and one with just a cover is 110 + 173.125 = 283.125.
    EXPECT_DOUBLE_EQ(height, title + 90 + (c.cover ? coverHeight + 10 : 0) + (c.text ? textHeight + 10 : 0));
    EXPECT_EQ(cell->picView()->isHidden(), !c.cover);
    EXPECT_EQ(cell->contentLabel()->isHidden(), !c.text);
    const double timeBottom = cell->timeLabel()->frame().maxY();
    if (c.text) {
        EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().minY(), (c.cover ? cell->picView()->frame().maxY() : timeBottom) + 10);
    }
    // The line hangs from the lowest part that shows: the text, else the cover, else the time. A
    // hidden part must leave no gap behind.
    const double above = c.text ? cell->contentLabel()->frame().maxY() : (c.cover ? cell->picView()->frame().maxY() : timeBottom);
    EXPECT_DOUBLE_EQ(cell->lineView()->frame().minY(), above + 10);
    EXPECT_EQ(cell->commentCountLabel()->text(), "评论 : 2");
    EXPECT_TRUE(cell->schoolNoticeTag()->isHidden()) << "a class notice has no school tag";
}

// The last argument names the cases. GoogleTest accepts only unique names of letters, digits and
// underscores, so a new case needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Cards, ClassNoticeCardTest,
    ::testing::Values(CardCase { "Neither", false, false }, CardCase { "TextOnly", false, true }, CardCase { "CoverOnly", true, false },
        CardCase { "Both", true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticesScreenTest, CardOfASchoolNoticeCarriesTheTagAndCutsLongTextAtOneHundred)
{
    std::string longText;
    // Sixty times seven characters makes 420, far more than 100 points can hold, so the limit is
    // certain to apply.
    for (int i = 0; i < 60; ++i)
        longText += "很长的公告内容";
    // The final 0 is the class id, and it is what makes this a school notice and brings up the
    // tag.
    auto notice = BaseModel::createModelFromDic<ClassMomentProfile>(noticeJson(1, 1000, "园区", longText, "", 0));
    auto cell = LMTableViewCell::create<ClassNoticeCell>(platform::UITableViewCellStyle::Default, ClassNoticeCell::kReuseIdentifier);
    const double height = ClassNoticeCell::heightForCellWithModel(*notice);
    cell->setFrame(platform::CGRect(0, 0, 320, height));
    cell->configureModel(notice);
    cell->layoutIfNeeded();

    EXPECT_FALSE(cell->schoolNoticeTag()->isHidden());
    // The tag is a 40-point square in the top right corner of the card's background, so its left
    // edge follows the background's width.
    EXPECT_EQ(cell->schoolNoticeTag()->frame(), platform::CGRect(cell->bgView()->bounds().width() - 40, 0, 40, 40));
    EXPECT_DOUBLE_EQ(cell->contentLabel()->frame().height(), 100);
    const double title = std::max(MyHelper::textFrameWithString("园区", 290, 15).height, 20.0);
    // The row must use the limited height as well: 100 for the text and 10 for its gap, not the
    // full height of 420 characters.
    EXPECT_DOUBLE_EQ(height, title + 90 + 100 + 10);
}

TEST_F(NoticesScreenTest, CardSetsLatinWordsWholeAndItsTitleInTheBoldFace)
{
    // Four words of about 200.8 points at 14: one a line in the card's 290.
    std::string words;
    // The separating spaces are the only places to break. Two words need over 400 points, so each
    // of the four gets a line of its own.
    for (int i = 0; i < 4; ++i)
        words += std::string(i ? " " : "") + "Supercalifragilisticexpialidocious";
    // Fifty characters: about 267 points in the regular face, one line;
    // about 298 in the bold one, which the title is drawn in, two.
    const std::string title = "Little Lily will visit the tall hill with her kite";
    auto notice = BaseModel::createModelFromDic<ClassMomentProfile>(noticeJson(1, 1000, title, words, ""));
    auto cell = LMTableViewCell::create<ClassNoticeCell>(platform::UITableViewCellStyle::Default, ClassNoticeCell::kReuseIdentifier);
    const double height = ClassNoticeCell::heightForCellWithModel(*notice);
    cell->setFrame(platform::CGRect(0, 0, 320, height));
    cell->configureModel(notice);
    cell->layoutIfNeeded();

    // The title counts at its minimum of 20, and the text as four lines of 17, which gives 188 in
    // all.
    EXPECT_DOUBLE_EQ(height, 20 + 90 + 68 + 10) << "the row measures the title regular, one line";
    EXPECT_EQ(cell->contentLabel()->frame(), platform::CGRect(10, 76, 290, 68)) << "below a two-line title";
    EXPECT_EQ(cell->contentLabel()->displayedLineCount(), 4);
    // Two lines of 18 points, although the row's height allowed for one.
    EXPECT_DOUBLE_EQ(cell->titleLabel()->frame().height(), 36);
    EXPECT_EQ(cell->titleLabel()->displayedLineCount(), 2);
}

}

}
