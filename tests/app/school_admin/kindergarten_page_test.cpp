/*
 * Checks the school page from the viewer's side: what the menu, the manage button and the join bar
 * offer to whom, how tiles and archive posts open, how the archive pages, and how sharing, leaving
 * and joining run. A test scripts the replies and signs in before it opens the page, since the
 * page loads for the account of that moment. After each action settle() lets requests and screen
 * changes finish. Results are read from the recorded requests, the alerts and HUD texts, and the
 * navigation stack, where a depth of two means root and page.
 */
#include "kindergarten_test_support.h"

#include "app/features/school_admin/description_editor_view_controller.h"
#include "app/features/school_admin/description_page_view_controller.h"
#include "app/features/school_admin/school_archive_cells.h"
#include "app/features/school_admin/school_archive_manager.h"

#include "app/common/share/general_share_view.h"

#include "core/model/archive_records.h"

#include "platform/ui/alert.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// Adds readers for the parts of the page that depend on the viewer. They look at the current page
// member, so after a second openPage they describe the new page.
class KindergartenPageTest : public KindergartenScreenTest {
protected:
    // Collects button titles in subview order and skips other views; without a bar the list is
    // empty. A bar that is not on screen still gives its titles, so joinBarShown has to be asked
    // as well.
    std::vector<std::string> joinBarTitles() const
    {
        std::vector<std::string> titles;
        if (auto bar = page->toolView())
            for (const auto& view : bar->subviews())
                if (auto button = std::dynamic_pointer_cast<UIButton>(view))
                    titles.push_back(button->currentTitle().value_or(""));
        return titles;
    }
    // The bar is the stack's toolbar content: shown while that toolbar is.
    bool joinBarShown() const
    {
        auto bar = page->toolView();
        // Two levels are needed: the bar may still sit in its toolbar while that toolbar has been
        // taken out of the stack's view.
        return bar && bar->superview() && bar->superview()->superview();
    }
    bool hasManageButton() const
    {
        // Row 0 of the table is the title row, and the manage button lives in its cell. A cell of
        // another kind counts as no button.
        auto title = std::dynamic_pointer_cast<TitleCell>(page->tableView()->cellForRowAtIndexPath({ 0, 0 }));
        return title && title->manageButton();
    }
    void openMenu()
    {
        page->rightList();
        settle();
    }
};

// One viewer and what that viewer should see. A userType of 2 signs in a teacher, any other value
// a parent; principal matters for teachers only. childClasses has one class id per child, with 0
// for a child without a class.
struct ViewerCase {
    const char* name;
    int64_t userType;
    bool principal;
    int64_t accountSchool;
    std::vector<int64_t> childClasses;
    int64_t recruitClassId;
    bool manage;
    std::vector<std::string> menu;
    std::vector<std::string> joinBar;
};

TEST_F(KindergartenPageTest, WhatEachViewerIsOffered)
{
    // Each menu ends with the cancel button, which the loop uses to close the sheet again.
    const std::vector<std::string> two { "分享", "幼儿园资料", "取消" };
    const std::vector<std::string> three { "分享", "幼儿园资料", "退出幼儿园", "取消" };
    const std::vector<std::string> principal { "分享", "幼儿园资料", "老师和班级管理", "取消" };
    const std::vector<ViewerCase> cases {
        { "teacher", 2, false, kKgSchool, {}, 0, false, two, {} },
        { "principal of this school", 2, true, kKgSchool, {}, 0, true, principal, {} },
        // The saves name no school: another school's page offers nothing.
        { "principal of another school", 2, true, 99, {}, 0, false, two, {} },
        { "parent of a child here", 1, false, kKgSchool, { 101 }, 0, false, three, {} },
        { "parent of a child elsewhere", 1, false, 99, { 101 }, 0, false, two, {} },
        { "parent placing a child, no recruitment class", 1, false, kKgSchool, { 0 }, 0, false, two, { "加入幼儿园" } },
        { "parent placing a child, recruitment class", 1, false, kKgSchool, { 0 }, 900, false, two, { "加入幼儿园", "加入招生班" } },
    };
    for (const auto& viewer : cases) {
        SCOPED_TRACE(viewer.name);
        // Must come before openPage, which loads the profile. It also drops the replies of the
        // previous viewer, so a recruitment class does not carry over.
        scriptPage(kgProfile(viewer.recruitClassId));
        if (viewer.userType == 2)
            signInTeacher(viewer.principal, viewer.accountSchool);
        else
            signInParent(viewer.childClasses, viewer.accountSchool);
        const int64_t child = viewer.childClasses.empty() ? 0 : 70;
        // The child counts as being in a class when its first class id is not 0: {101} gives true,
        // {0} gives false. The test for an empty list comes first because front() on an empty
        // vector is undefined.
        openPage(kKgSchool, child, !viewer.childClasses.empty() && viewer.childClasses.front() != 0);
        EXPECT_EQ(page->title().value_or(""), "阳光幼儿园");
        EXPECT_EQ(page->pageName().value_or(""), "园区档案");
        EXPECT_EQ(hasManageButton(), viewer.manage);
        openMenu();
        EXPECT_EQ(sheetButtons(), viewer.menu);
        // An open sheet would stay on top and be the one read for the next viewer.
        AlertCenter::shared().answer("取消");
        settle();
        EXPECT_EQ(joinBarTitles(), viewer.joinBar);
        EXPECT_EQ(joinBarShown(), !viewer.joinBar.empty());
        navigation->popViewControllerAnimated(false);
        settle();
        // The bar stands only under the page it belongs to.
        EXPECT_FALSE(joinBarShown());
    }
}

TEST_F(KindergartenPageTest, TilesShowTheThreePagesAndAShortListReadsNothingPastIt)
{
    signInTeacher(false);
    openPage();
    auto header = page->headerView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->label(0)->text(), "园区实景");
    EXPECT_EQ(header->label(1)->text(), "幼师风采");
    EXPECT_EQ(header->label(2)->text(), "招生简章");
    // The tiles at index 0 to 2 carry the tags 101 to 103, and tapAction takes the tag, not the
    // index.
    EXPECT_EQ(header->tile(2)->tag(), 103);

    json shortProfile = kgProfile();
    // The higher index goes first. After erase(1) the array would have two entries, and erase(2)
    // would throw.
    shortProfile["schoolDescriptions"].erase(2);
    shortProfile["schoolDescriptions"].erase(1);
    scriptPage(shortProfile);
    // The same page loads again, now from a profile with a single description, so the tiles are
    // rebuilt from a list shorter than their number.
    page->refreshData();
    settle();
    EXPECT_EQ(page->headerView()->label(2)->text(), "招生简章");
    page->headerView()->tapAction(103);
    settle();
    // A tile with no description behind it does nothing when tapped: no alert, no new screen.
    EXPECT_TRUE(alertsShown().empty());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(KindergartenPageTest, UnwrittenPageIsOfferedToThePrincipalAndToldToOthers)
{
    signInTeacher(false);
    openPage();
    // The third description of the scripted profile has moment id 0 and no title, unlike the other
    // two. That is the page nobody has written yet.
    page->headerView()->tapAction(103);
    settle();
    EXPECT_EQ(alertsShown().back(), "|园长还没有创建招生简章!");
    AlertCenter::shared().answer("确定");
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    signInTeacher(true);
    openPage();
    page->headerView()->tapAction(103);
    settle();
    EXPECT_EQ(alertsShown().back(), "|您还没有创建招生简章,是否现在去创建!");
    // Declining must leave the stack alone and the tile usable, so the same tile is tapped again
    // right after.
    AlertCenter::shared().answer("取消");
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    page->headerView()->tapAction(103);
    settle();
    AlertCenter::shared().answer("确定");
    settle();
    auto editor = std::dynamic_pointer_cast<PubKinderRealViewViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // The editor starts a new page, not a change to an old one, and takes the type from the
    // scripted description that was tapped.
    EXPECT_FALSE(editor->isEdit());
    EXPECT_EQ(editor->descriptionModel()->type, "SCHOOL_STUDENT");
}

TEST_F(KindergartenPageTest, WrittenPageOpensWithItsSchoolNameAndTime)
{
    signInTeacher(false);
    openPage();
    page->headerView()->tapAction(101);
    settle();
    auto opened = std::dynamic_pointer_cast<KinderArchivesHeaderDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title().value_or(""), "阳光幼儿园");
    // This is the updateTime of the scripted description, in the same unit, handed on unchanged.
    EXPECT_EQ(opened->uptime(), 1765000000000);
    EXPECT_EQ(opened->schoolDscripModel()->momentId, 501);
    // A teacher who is not the principal gets no actions.
    EXPECT_FALSE(opened->hasPrincipalMenu());
    EXPECT_TRUE(opened->navigationItem().rightBarButtonItems.empty());
}

TEST_F(KindergartenPageTest, ArchivePagesAfterTheLastPostAndEndsOnAnEmptyPageOnly)
{
    signInTeacher(false);
    openPage();
    // The title row plus the two scripted posts.
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    auto footer = page->tableView()->refreshFooter();
    ASSERT_TRUE(footer);

    // A failed page leaves the footer ready to ask again.
    backend.on("GET", kKgArchivePath, ScriptedReply::error(500, 1, "坏了"));
    backend.clearRequests();
    footer->beginRefreshing();
    settle();
    auto asked = requestsTo("GET", kKgArchivePath);
    ASSERT_EQ(asked.size(), 1u);
    // Paging asks for what follows the last post shown. The posts are 30 and 29, so the request
    // carries 29.
    EXPECT_EQ(asked[0].queryValue("minDataId"), "29");
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);

    backend.on("GET", kKgArchivePath, ScriptedReply::json(json::array({ kgPost(12, "CLASS_NOTICE") })));
    footer->beginRefreshing();
    settle();
    // One more post makes four rows. A page with a single post does not end the list, so the
    // footer stays idle and can ask again.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(footer->state(), RefreshState::Idle);

    backend.on("GET", kKgArchivePath, ScriptedReply::json(json::array()));
    // Earlier requests are dropped so that index 0 below is the request of this pull.
    backend.clearRequests();
    footer->beginRefreshing();
    settle();
    // The marker has moved on to the post that was added last, 12.
    EXPECT_EQ(requestsTo("GET", kKgArchivePath)[0].queryValue("minDataId"), "12");
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
}

TEST_F(KindergartenPageTest, EmptyArchiveKeepsItsTitleRowAndAsksFromTheStart)
{
    scriptPage(kgProfile(), json::array());
    signInTeacher(false);
    openPage();
    // The title row is there even without posts, so the row count never equals the number of
    // posts.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    backend.clearRequests();
    page->tableView()->refreshFooter()->beginRefreshing();
    settle();
    // With no last post to name, the request starts from 0.
    EXPECT_EQ(requestsTo("GET", kKgArchivePath)[0].queryValue("minDataId"), "0");
    EXPECT_EQ(page->tableView()->refreshFooter()->state(), RefreshState::NoMoreData);
}

TEST_F(KindergartenPageTest, RowsUseTheirKindsCellAndHeight)
{
    // Three posts that differ in what sets the height: a notice without a cover, an album, and a
    // notice with a cover. Both notices have empty content, so the cover alone makes the
    // difference between them.
    scriptPage(kgProfile(), json::array({ kgPost(30, "CLASS_NOTICE", "", ""), kgPost(29, "CLASS_ALBUM"), kgPost(28, "CLASS_NOTICE", "/c.png", "") }));
    signInTeacher(false);
    openPage();
    auto& table = *page->tableView();
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(table, { 0, 0 }), 60);
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(table, { 0, 1 }), 40);
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(table, { 0, 2 }), 130);
    // 300 * 0.44 + 45 is 132 + 45, so 177 for the notice with a cover against 40 for the one
    // without.
    EXPECT_DOUBLE_EQ(page->tableViewHeightForRowAtIndexPath(table, { 0, 3 }), 300 * 0.44 + 45);
    EXPECT_TRUE(std::dynamic_pointer_cast<ClassAnnouncementCell>(table.cellForRowAtIndexPath({ 0, 1 })));
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordGeneralCell>(table.cellForRowAtIndexPath({ 0, 2 })));
}

TEST_F(KindergartenPageTest, TappedPostsOpenReadOnlyByKind)
{
    signInTeacher(false);
    openPage();
    // Row 2 is the second post, because the title row takes row 0. That is the album with id 29.
    page->tableViewDidSelectRowAtIndexPath(*page->tableView(), { 0, 2 });
    settle();
    auto album = navigation->topViewController();
    EXPECT_EQ(album->storyboardIdentifier(), "AlbumDetailViewController");
    // The values are read by key as JSON, so the test needs only the storyboard identifier and not
    // the screen's type.
    EXPECT_EQ(album->valueForKey("momentId"), json(29));
    EXPECT_EQ(album->valueForKey("isFromSchoolArchives"), json(true));
    navigation->popViewControllerAnimated(false);
    // The title row is no post, so a tap on it must leave the page on top.
    page->tableViewDidSelectRowAtIndexPath(*page->tableView(), { 0, 0 });
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(KindergartenPageTest, ShareOpensThePanelWithTheKeyAndNothingWithout)
{
    signInTeacher(false);
    openPage();
    // The 12 in the path is the school's id. The reply is replaced further down by a second call
    // for the same path.
    backend.on("PUT", "/api/rest/v1/share/school_archived/12", ScriptedReply::error(500, 1, ""));
    page->share();
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v1/share/school_archived/12").size(), 1u);
    EXPECT_TRUE(findViewsOfType<GeneralShareView>(window).empty());
    EXPECT_EQ(hudTexts().back(), "分享失败,请稍后再试");

    // The answer is the bare key as text, not JSON, and the panel opens once it has arrived.
    backend.on("PUT", "/api/rest/v1/share/school_archived/12", ScriptedReply::text("KEY123"));
    page->share();
    settle();
    EXPECT_EQ(findViewsOfType<GeneralShareView>(window).size(), 1u);
}

TEST_F(KindergartenPageTest, LeavingAsksFirstThenResetsTheClassCallsTheOpenerAndCloses)
{
    // The path names class 101 and then child 70. Leaving uses the same path as joining; the
    // action in the query tells them apart.
    backend.on("PUT", "/api/rest/v2/class/join/101/70", ScriptedReply::json({ { "id", 70 }, { "displayName", "宝宝70" } }));
    backend.on("POST", "/api/rest/v4/checkdata", ScriptedReply::json(json::object()));
    backend.on("GET", "/api/rest/v1/relation/syncdata", ScriptedReply::json(json::object()));
    signInParent({ 101 });
    openPage(kKgSchool, 70, true);
    int called = 0;
    // The opener has to be told while the page is still on top. If the page closed first, the
    // check inside the block would fail.
    page->quitClassRefreshVCBlock = [&] {
        EXPECT_EQ(navigation->topViewController(), page);
        ++called;
    };
    page->leaveClass();
    settle();
    EXPECT_EQ(alertsShown().back(), "提示|您确定要退出该班级吗?");
    AlertCenter::shared().answer("点错了");
    // The first round answers no and must send nothing; the second round then shows that asking
    // again still works.
    settle();
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v2/class/join/101/70").empty());
    page->leaveClass();
    settle();
    AlertCenter::shared().answer("我确定");
    settle();
    auto sent = requestsTo("PUT", "/api/rest/v2/class/join/101/70");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("action"), "quit");
    EXPECT_EQ(called, 1);
    // Only the root is left.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(KindergartenPageTest, ARefusedLeaveKeepsThePageAndAChildWithoutClassIsTold)
{
    backend.on("PUT", "/api/rest/v2/class/join/101/70", ScriptedReply::error(400, 7016, "孩子不在这个班级"));
    signInParent({ 101 });
    // The account has a class, but the page is told that the child is in none. The page's own flag
    // decides, so the request is not even offered.
    openPage(kKgSchool, 70, false);
    page->leaveClass();
    settle();
    EXPECT_EQ(alertsShown().back(), "|您的孩子目前没有加入班级!");
    AlertCenter::shared().answer("确定");
    openPage(kKgSchool, 70, true);
    page->leaveClass();
    settle();
    AlertCenter::shared().answer("我确定");
    settle();
    // The back end refuses the request, and the page has to stay so that the parent can try again.
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(KindergartenPageTest, JoiningTheRecruitmentClassAsksThenLeavesToTheRoot)
{
    // The profile's recruitment class id, 900, is what the join request carries in its path. With
    // 0, the default, the page offers no such button.
    scriptPage(kgProfile(900));
    backend.on("PUT", "/api/rest/v3/school/class/900/join/70/recruit", ScriptedReply::json({ { "id", 70 } }));
    signInParent({ 0 });
    openPage(kKgSchool, 70, false);
    page->findStudentClass();
    settle();
    EXPECT_EQ(alertsShown().back(), "|确定加入【招生班】");
    AlertCenter::shared().answer("取消");
    settle();
    // Nothing may be sent before the parent confirms. The same request is counted again after the
    // second, confirmed try.
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v3/school/class/900/join/70/recruit").empty());
    page->findStudentClass();
    settle();
    AlertCenter::shared().answer("确定");
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v3/school/class/900/join/70/recruit").size(), 1u);
    EXPECT_EQ(hudTexts().back(), "成功加入招生班");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // Leaving the page takes the bar with it; otherwise it would stay on the stack's toolbar above
    // the root.
    EXPECT_FALSE(joinBarShown());
}

TEST_F(KindergartenPageTest, AFailedJoinKeepsTheBarAndAChildInAClassIsStopped)
{
    scriptPage(kgProfile(900));
    backend.on("PUT", "/api/rest/v3/school/class/900/join/70/recruit", ScriptedReply::error(400, 7001, "孩子已经加入班级"));
    signInParent({ 0 });
    openPage(kKgSchool, 70, false);
    page->findStudentClass();
    settle();
    AlertCenter::shared().answer("确定");
    settle();
    // The join did not happen, so the offer must remain.
    EXPECT_TRUE(joinBarShown());
    EXPECT_EQ(navigation->topViewController(), page);

    // Opened again with the child marked as in a class: applying for one now ends in an alert.
    openPage(kKgSchool, 70, true);
    page->bundleClass();
    settle();
    EXPECT_EQ(alertsShown().back(), "|您的孩子已在班级");
}

TEST_F(KindergartenPageTest, ApplyingForAClassOpensTheBindingWithTheChildAndSchool)
{
    signInParent({ 0 });
    openPage(kKgSchool, 70, false);
    page->bundleClass();
    settle();
    auto bind = navigation->topViewController();
    EXPECT_EQ(bind->storyboardIdentifier(), "BindClassViewController");
    EXPECT_EQ(bind->valueForKey("childId"), json(70));
    EXPECT_EQ(bind->valueForKey("schoolId"), json(kKgSchool));
    // The name comes from the loaded profile, while child and school ids were given to the page
    // when it was opened. The profile must therefore have arrived before the tap, which openPage
    // ensures by settling.
    EXPECT_EQ(bind->valueForKey("fullName"), json("阳光幼儿园"));
}

}
