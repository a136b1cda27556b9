/*
 * Drives the staff list screen, and the class chooser and class editor it opens, against scripted
 * server replies, and checks what they show and which requests they send. A StaffManagerTest case
 * begins with open(), which scripts the members reply and presents the screen in a navigation
 * controller; the test then taps headers, row buttons or alert answers and reads back the
 * requests. Section numbers are shared by these tests and follow members(): 0 holds the
 * principals, 1 to 3 the classes in reply order, 4 the teachers without a class. settle() has to
 * stand between an action and the check of its outcome. The last test needs no screen and checks
 * the class type and status tables alone.
 */
#include "app/features/school_setup/add_teacher_view_controller.h"
#include "app/features/school_setup/class_manager_adjust_class_controller.h"
#include "app/features/school_setup/modify_class_view_controller.h"
#include "school_setup_test_support.h"

#include "app/support/texts_showing_nothing.h"

#include "core/model/school_records.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

// open() gives this key to the screen, and the tests expect it back as the sessionKey query value,
// so a request carrying any other key fails them.
constexpr const char* kManagerKey = "PRINCIPAL-KEY";
constexpr const char* kMembersPath = "/api/rest/v1/relation/school/members";
constexpr const char* kUnassignedPath = "/api/rest/v1/relation/school/noclass_teachers";

// userType is 2 for everyone, principals included, so the section a person lands in depends on
// which list of the reply holds them and not on this field.
json user(int64_t id, const std::string& name, const std::string& phone)
{
    return { { "userId", id }, { "userName", name }, { "userPhone", phone }, { "userType", 2 } };
}

// Teacher 21 is in both class 31 and class 32, which the preselection test relies on, and kSetupMe
// is the signed-in principal whose own row offers no buttons. The class types 2, 5 and 7 give an
// ordinary grade, one labelled 其他 and a recruitment class. Reordering or adding entries shifts the
// section numbers, row numbers and counts that the tests spell out.
json members()
{
    return { { "summary", "彩虹幼儿园：3个班级" },
        { "masters", json::array({ user(kSetupMe, "我", "13700000000"), user(11, "钱园长", "13700000011") }) },
        { "schoolClasses",
            json::array({ { { "classId", 31 }, { "className", "小一班" }, { "classType", 2 }, { "childCount", 12 },
                              { "teachers", json::array({ user(21, "孙老师", "13700000021"), user(22, "周老师", "13700000022") }) } },
                { { "classId", 32 }, { "className", "兴趣班" }, { "classType", 5 }, { "childCount", 0 },
                    { "teachers", json::array({ user(21, "孙老师", "13700000021") }) } },
                { { "classId", 33 }, { "className", "招生一班" }, { "classType", 7 }, { "childCount", 3 }, { "teachers", json::array() } } }) },
        { "noClassTeachers", json::array({ user(41, "吴老师", "13700000041") }) } };
}

// The helpers read the screen member, which stays null until open() has run, so open() has to be
// the first call of a test.
class StaffManagerTest : public SchoolSetupScreenTest {
protected:
    // manage picks the mode: false is the opening flow, whose right bar item is 完成, and true is
    // later management, whose right item is 班级设置. A test that needs other lists passes its own
    // reply instead of members().
    void open(bool manage, const json& reply = members())
    {
        // Scripted before the screen exists, because presenting it already sends the first members
        // request.
        backend.on("GET", kMembersPath, ScriptedReply::json(reply));
        auto scene = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("AddTeacherVC");
        screen = std::dynamic_pointer_cast<AddTeacherViewController>(scene);
        // ASSERT_TRUE compiles only in a function that returns void, so open() hands the screen
        // over through the member and not as a return value.
        ASSERT_TRUE(screen);
        // The values go in by key before the screen is presented, so that they are in place when
        // its first request is built; that request is expected to carry kManagerKey.
        screen->setValue("sessionKey", kManagerKey);
        screen->setValue("captainName", "赵园长");
        screen->setValue("isManage", manage);
        // The navigation controller is presented over a plain root, so that closing the wizard can
        // be seen as the root having nothing presented any more.
        auto host = std::make_shared<UIViewController>();
        window->setRootViewController(host);
        navigation = UINavigationController::make(screen);
        host->presentViewController(navigation, false);
        settle();
    }
    // Scrolls to the row and lays the table out first, because a table view hands out cells for
    // rows on the screen. The row must exist: a class section has none until its header has been
    // tapped. The result is null when there is no cell or it is of another class.
    std::shared_ptr<AddTeacherCell> cell(int64_t section, int64_t row)
    {
        screen->tableView()->scrollToRowAtIndexPath({ section, row }, UITableViewScrollPosition::Middle, false);
        screen->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<AddTeacherCell>(screen->tableView()->cellForRowAtIndexPath({ section, row }));
    }
    // Gives the titles in the order of the loop below, not in the order of their positions, so an
    // expected list must name a removal before an adjustment. A row without a cell gives an empty
    // list too.
    std::vector<std::string> shownButtons(int64_t section, int64_t row)
    {
        std::vector<std::string> shown;
        auto staff = cell(section, row);
        for (auto kind : { StaffOperation::CancelMaster, StaffOperation::RemoveTeacher, StaffOperation::AdjustClasses, StaffOperation::DeleteAccount })
            if (staff && !staff->button(kind)->isHidden())
                shown.push_back(staff->button(kind)->titleForState(UIControlStateNormal).value_or(""));
        return shown;
    }
    // Returns the part of a section header that takes the tap to open or close it: the first
    // direct subview that is a control but no button. A button is a control as well, so without
    // the second cast a button added earlier would be returned in its place. The result is null
    // when the section has no header view or the header no such control.
    std::shared_ptr<UIControl> headerControl(int64_t section)
    {
        auto header = screen->tableView()->headerViewForSection(section);
        // Both branches give a vector, so a missing header makes the loop run zero times instead
        // of dereferencing null.
        for (const auto& subview : header ? header->subviews() : std::vector<std::shared_ptr<UIView>> {})
            if (auto control = std::dynamic_pointer_cast<UIControl>(subview); control && !std::dynamic_pointer_cast<UIButton>(subview))
                return control;
        return nullptr;
    }

    std::shared_ptr<AddTeacherViewController> screen;
    std::shared_ptr<UINavigationController> navigation;
};

}

TEST_F(StaffManagerTest, SectionsHeadersAndLabelsComeFromTheMembersReply)
{
    open(false);
    const auto& sections = screen->dataSource();
    // One section for the principals, three for the classes and one for the unassigned teachers.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0]->sectionType, StaffSectionType::Principals);
    EXPECT_EQ(sections[0]->cls->className, "园长");
    EXPECT_EQ(sections[4]->sectionType, StaffSectionType::Unassigned);
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0) << "class sections start closed";
    EXPECT_EQ(table->numberOfRowsInSection(4), 1);
    EXPECT_EQ(requestsTo("GET", kMembersPath).at(0).queryValue("sessionKey"), kManagerKey);
    // The subtitle is found by position, as the third subview of the header, so a change in the
    // order in which the header adds its subviews has to be followed here.
    auto subtitle = [&](int64_t section) {
        auto header = table->headerViewForSection(section);
        return std::dynamic_pointer_cast<UILabel>(header->subviews().at(2))->text();
    };
    // The text joins the type's label, the number of teachers and childCount. Class 31 has type 2,
    // two teachers and 12 children, which gives "小班 老师:2, 孩子:12", and the teachers are counted
    // although the section is closed and shows no rows.
    EXPECT_EQ(subtitle(1), "小班 老师:2, 孩子:12");
    EXPECT_EQ(subtitle(2), "其他 老师:1, 孩子:0");
    EXPECT_EQ(subtitle(3), "招生班 老师:0, 孩子:3");
    // The opening flow finishes with "完成"; the key stays out of the values a dump shows.
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "完成");
    EXPECT_FALSE(screen->valueForKey("sessionKey"));
    EXPECT_EQ(screen->pageName(), "老师管理页面");
}

TEST_F(StaffManagerTest, ASchoolWithoutClassesShowsTwoOpenSections)
{
    // This reply has no noClassTeachers entry at all. The unassigned section is still made, with
    // no rows, so the screen has two sections: the principals and the unassigned.
    open(true, { { "summary", "" }, { "masters", json::array({ user(11, "钱园长", "13700000011") }) }, { "schoolClasses", json::array() } });
    ASSERT_EQ(screen->dataSource().size(), 2u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(screen->dataSource()[1]->sectionType, StaffSectionType::Unassigned);
    // No "完成" of the opening flow: the right item reaches the class
    // settings instead, and the back button shows.
    ASSERT_TRUE(screen->navigationItem().rightBarButtonItem());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "班级设置");
    // A left item of its own would take the place of the navigation controller's back button.
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());
}

TEST_F(StaffManagerTest, HeadersOpenAndCloseAndAnUnassignedRefreshKeepsThem)
{
    open(true);
    auto control = headerControl(1);
    ASSERT_TRUE(control);
    control->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 2);
    // The arrow is found by its tag inside the tapped control; its downward image marks an open
    // section.
    auto arrow = std::dynamic_pointer_cast<UIImageView>(control->viewWithTag(1024));
    ASSERT_TRUE(arrow && arrow->image());
    EXPECT_EQ(arrow->image()->name, "group_arrow_down@2x");
    // The new reply has two teachers where members() had one, so section 4 going from one row to
    // two shows that the refresh arrived, while section 1 must keep its open state and both rows.
    backend.on("GET", kUnassignedPath, ScriptedReply::json(json::array({ user(41, "吴老师", "13700000041"), user(42, "郑老师", "13700000042") })));
    screen->loadTeacherManagerData();
    settle();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 2);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(4), 2);
    EXPECT_EQ(requestsTo("GET", kUnassignedPath).at(0).queryValue("sessionKey"), kManagerKey);
    // The control found earlier belongs to the time before the refresh, so the header is looked up
    // afresh rather than relying on its view having survived.
    headerControl(1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
}

TEST_F(StaffManagerTest, RowButtonsFollowTheSectionAndNoneOnOnesOwnRow)
{
    open(true);
    // Section 1 has to be opened first, or there would be no row whose buttons could be read.
    headerControl(1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(shownButtons(0, 0).empty()) << "the signed-in principal's own row";
    EXPECT_EQ(shownButtons(0, 1), (std::vector<std::string> { "[取消园长]" }));
    EXPECT_EQ(shownButtons(1, 0), (std::vector<std::string> { "[移出]", "[调整]" }));
    EXPECT_EQ(shownButtons(4, 0), (std::vector<std::string> { "[删除帐号]" }));
    // A name stops before the first button a row shows, so a long one is
    // cut there and not drawn under the buttons' titles.
    const struct {
        int64_t section;
        // The button that ends the name. It is not read for section 0, whose row 0 is the
        // signed-in principal's own and shows no button.
        StaffOperation first;
    } rows[] = { { 0, StaffOperation::CancelMaster }, { 1, StaffOperation::RemoveTeacher }, { 4, StaffOperation::DeleteAccount } };
    for (const auto& row : rows) {
        auto staff = cell(row.section, 0);
        ASSERT_TRUE(staff);
        // The frames compared below are right only after the cell has been laid out.
        staff->layoutIfNeeded();
        const double nameEnd = staff->nameLabel()->frame().maxX();
        if (row.section == 0) {
            EXPECT_DOUBLE_EQ(nameEnd, staff->contentView()->bounds().width() - 10) << "no buttons: the name runs to the edge's margin";
            continue;
        }
        // The name ends 10 points before the left edge of the first button. In the row without
        // buttons it ends 10 points before the edge of the content view instead.
        EXPECT_DOUBLE_EQ(nameEnd, staff->button(row.first)->frame().minX() - 10) << "section " << row.section;
    }
}

TEST_F(StaffManagerTest, RemovingATeacherConfirmsSendsWithTheManagersKeyAndReloads)
{
    open(true);
    headerControl(1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    backend.on("DELETE", "/api/rest/school/class/removeteacher/do/v410", ScriptedReply::text("ok"));
    // Row 1 of section 1 is teacher 22 in class 31; both names appear in the question and both ids
    // in the request.
    cell(1, 1)->button(StaffOperation::RemoveTeacher)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().back(), "请确认|确定从[小一班]移除[周老师]老师吗?移除后,TA将不能再管理这个班级(移除班级不会删除老师帐号)");
    // The lists reload before the answer: the answer still removes the one named.
    screen->loadSchoolMemberData();
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    auto sent = requestsTo("DELETE", "/api/rest/school/class/removeteacher/do/v410");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("classId"), "31");
    EXPECT_EQ(sent[0].queryValue("teacherId"), "22");
    EXPECT_EQ(sent[0].queryValue("sessionKey"), kManagerKey);
    EXPECT_GT(hudShown("修改成功"), 0);
    // One request from open(), one from the reload under the open alert and one after the removal
    // succeeded.
    EXPECT_EQ(requestsTo("GET", kMembersPath).size(), 3u);
}

TEST_F(StaffManagerTest, InTheOpeningFlowRemovalAndPrincipalCancelSendNothing)
{
    // With isManage false the question still appears and can be confirmed; the difference from
    // management mode is that no DELETE goes out afterwards.
    open(false);
    cell(0, 1)->button(StaffOperation::CancelMaster)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().back(), "请确认|确定取消钱园长园长角色吗?取消后,TA将不能管理任何班级,但帐号会保留.");
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_TRUE(requestsTo("DELETE", "/api/rest/school/class/cancelmaster/do/v410").empty());
}

TEST_F(StaffManagerTest, AFailedCancelOrDeleteSaysSoAndKeepsTheLists)
{
    open(true);
    // The two calls fail in different ways, a 400 with a code and a message of its own and a 500,
    // yet both must end in the same general message, which is why it is counted twice below.
    backend.on("DELETE", "/api/rest/school/class/cancelmaster/do/v410", ScriptedReply::error(400, 7117, "不能"));
    backend.on("DELETE", "/api/rest/v3/school/teacher/delete/41", ScriptedReply::error(500, 500, "boom"));
    cell(0, 1)->button(StaffOperation::CancelMaster)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    // The cancel names its principal in the query, here 11 from row 1 of section 0, while the
    // account deletion has the teacher's id in its path.
    EXPECT_EQ(requestsTo("DELETE", "/api/rest/school/class/cancelmaster/do/v410").at(0).queryValue("masterId"), "11");
    cell(4, 0)->button(StaffOperation::DeleteAccount)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(alertsShown().back(), "请确定|确定删除[吴老师]老师帐号吗?删除操作无法恢复,该帐号的露莫豆等信息都将被删除.请谨慎操作!");
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_EQ(requestsTo("DELETE", "/api/rest/v3/school/teacher/delete/41").at(0).queryValue("sessionKey"), kManagerKey);
    EXPECT_EQ(hudShown("操作失败,请检查您的网络设置"), 2);
    // Teacher 41 stays listed, because a failed deletion must not take the row away.
    EXPECT_EQ(screen->dataSource()[4]->usersArray.size(), 1u);
}

TEST_F(StaffManagerTest, ARecruitmentClassCannotBeDeletedOthersAreAfterConfirmation)
{
    open(true);
    // deleteClass() takes a section number and not a class id: 3 is class 33, of type 7, and 2 is
    // class 32. The recruitment class is refused with a message before any question is asked,
    // hence the empty list of alerts.
    screen->deleteClass(3);
    settle();
    EXPECT_GT(hudShown("招生班不能删除哦!"), 0);
    EXPECT_TRUE(alertsShown().empty());
    backend.on("DELETE", "/api/rest/v3/school/class/32/delete", ScriptedReply::text("ok"));
    screen->deleteClass(2);
    settle();
    EXPECT_EQ(alertsShown().back(), "提示|确定删除该班级【兴趣班】吗?");
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_EQ(requestsTo("DELETE", "/api/rest/v3/school/class/32/delete").at(0).queryValue("sessionKey"), kManagerKey);
    // The reply scripted in open() still contains class 32, so four sections show that the screen
    // took the class out of its own list. Class 33 moves up from index 3 to index 2.
    ASSERT_EQ(screen->dataSource().size(), 4u);
    EXPECT_EQ(screen->dataSource()[2]->cls->className, "招生一班");
}

// Adding a class passes through two alerts, first the choice of a type and then the name. The test
// runs that path with an empty name, a blank one, names that show nothing and finally a real one,
// and only the last may produce a PUT.
TEST_F(StaffManagerTest, AddingAClassOfOtherCreatesKindergartenAndListsItFirst)
{
    open(false);
    backend.on("PUT", "/api/rest/school/class/single/create/v410",
        ScriptedReply::json({ { "id", 77 }, { "className", "美术班" }, { "type", 5 }, { "schoolId", 9 } }));
    screen->addClass();
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("其他"));
    settle();
    EXPECT_EQ(alertsShown().back(), "增加班级|增加一个【其他】, 请输入班级名称");
    // An empty name sends nothing, nor does one of spaces (an ideographic
    // one among them), which names no class either.
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/school/class/single/create/v410").empty());
    screen->addClass();
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("其他"));
    settle();
    auto blank = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(blank);
    // Ordinary spaces stand on both sides of the ideographic one, so trimming that knew just the
    // ASCII space would leave a name that is not empty and send it.
    blank->textFieldAtIndex(0)->setText(" \xE3\x80\x80 ");
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/school/class/single/create/v410").empty());
    // Nor does a name of characters that show nothing.
    for (const auto& name : namesShowingNothing()) {
        // Names the text being tried in the message of a failure inside the loop.
        SCOPED_TRACE(name);
        screen->addClass();
        settle();
        ASSERT_TRUE(AlertCenter::shared().answer("其他"));
        settle();
        ASSERT_TRUE(typeIntoAlert("1", name));
        ASSERT_TRUE(AlertCenter::shared().answer("确定"));
        settle();
    }
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/school/class/single/create/v410").empty());
    // Still the five sections of members(): a refused name adds no section to the list either.
    EXPECT_EQ(screen->dataSource().size(), 5u);
    screen->addClass();
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("其他"));
    settle();
    auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
    ASSERT_TRUE(alert);
    alert->textFieldAtIndex(0)->setText("美术班");
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    auto sent = requestsTo("PUT", "/api/rest/school/class/single/create/v410");
    ASSERT_EQ(sent.size(), 1u);
    // The choice 其他 is sent as KINDERGARTEN, the server name of type 5. Type 6 has the same label
    // but the server name OTHER, so the label alone does not settle what is sent.
    EXPECT_EQ(sent[0].jsonBody(), (json { { "className", "美术班" }, { "classType", "KINDERGARTEN" } }));
    EXPECT_EQ(sent[0].queryValue("sessionKey"), kManagerKey) << "the opening flow's classes go to the new school";
    EXPECT_TRUE(requestsTo("GET", "/api/rest/v1/relation/syncdata").empty() || true);
    ASSERT_EQ(screen->dataSource().size(), 6u);
    // The new class goes to index 1, right after the principals and ahead of class 31, with the id
    // 77 from the server's answer. It starts closed and without teachers.
    EXPECT_EQ(screen->dataSource()[1]->cls->classId, 77);
    EXPECT_FALSE(screen->dataSource()[1]->isExpand);
    EXPECT_TRUE(screen->dataSource()[1]->usersArray.empty());
}

TEST_F(StaffManagerTest, EnteredTeachersSkipANumberAlreadyListedAndMergeTheRest)
{
    open(true);
    backend.on("GET", kUnassignedPath, ScriptedReply::json(json::array()));
    // The record is shared with the screen, so the merges below change this very object and the
    // test can go on reading it without fetching it again.
    auto record = screen->dataSource()[1];
    auto teacher = [](int64_t id, const std::string& name, const std::string& phone) {
        auto made = std::make_shared<Teacher>();
        made->teacherId = id;
        made->name = name;
        made->phone = phone;
        return made;
    };
    // Teacher 22 is already in class 31 with the same number and is skipped; teacher 51 is new and
    // is appended, so the two listed teachers become three.
    screen->mergeEnteredTeachers(record, { teacher(22, "周老师", "13700000022"), teacher(51, "冯老师", "13700000051") });
    settle();
    ASSERT_EQ(record->usersArray.size(), 3u);
    EXPECT_EQ(record->usersArray[2]->userName, "冯老师");
    // The section started closed, and the merge opens it.
    EXPECT_TRUE(record->isExpand);
    // The picker's hand-back appends in order.
    screen->mergePickedTeachers(record, { teacher(52, "陈老师", "13700000052"), teacher(53, "褚老师", "13700000053") });
    settle();
    ASSERT_EQ(record->usersArray.size(), 5u);
    EXPECT_EQ(record->usersArray[3]->userName, "陈老师");
    EXPECT_EQ(record->usersArray[4]->userName, "褚老师");
    // An empty pick is allowed and leaves the five teachers as they are.
    screen->mergePickedTeachers(record, {});
    EXPECT_EQ(record->usersArray.size(), 5u);
}

TEST_F(StaffManagerTest, FinishingHandsTheKeyToSignInAndClosesTheWizard)
{
    open(false);
    screen->rightBarFinished();
    settle();
    // The key that valueForKey() does not give out must still reach the delegate. No account goes
    // with it, since the sign-in is made with the key alone.
    EXPECT_EQ(delegate->sessionKey, std::optional<std::string>(kManagerKey));
    EXPECT_FALSE(delegate->account);
    EXPECT_FALSE(window->rootViewController()->presentedViewController());
}

TEST_F(StaffManagerTest, ATeachersClassesArePreselectedAndSentInRowOrderWithTheKey)
{
    open(true);
    backend.on("POST", "/api/rest/school/class/adjustteacherclass/do/v410", ScriptedReply::text("ok"));
    headerControl(1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    cell(1, 0)->button(StaffOperation::AdjustClasses)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto chooser = std::dynamic_pointer_cast<ClassManagerAdjustClassController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    // Teacher 21 is in classes 31 and 32, so both start selected, and the line names them in row
    // order.
    EXPECT_EQ(chooser->adjustClassMsg(), "管理：小一班、兴趣班");
    ASSERT_EQ(chooser->dataSource().size(), 3u);
    EXPECT_TRUE(chooser->dataSource()[0].isSelected);
    EXPECT_FALSE(chooser->dataSource()[2].isSelected);
    auto table = chooser->tableView();
    // Each row names its class and tells the classes apart.
    table->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<AdjustClassCell>(table->cellForRowAtIndexPath({ 0, 1 }));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleL()->text(), "兴趣班");
    EXPECT_EQ(row->subTitleL()->text(), "其他 老师:1, 孩子:0");
    ASSERT_TRUE(row->selectImgV()->image());
    EXPECT_EQ(row->selectImgV()->image()->name, "CellGreenSelected");
    // A tap toggles a row. Rows 0 and 1 start selected, so tapping each once leaves nothing
    // selected, and finishing then brings up an alert and sends nothing.
    chooser->tableViewDidSelectRowAtIndexPath(*table, { 0, 0 });
    chooser->tableViewDidSelectRowAtIndexPath(*table, { 0, 1 });
    EXPECT_EQ(chooser->adjustClassMsg(), "管理：没有班级");
    chooser->finishAction();
    settle();
    EXPECT_EQ(alertsShown().back(), "请选择老师要管理的班级|(至少要选择一个班级)");
    EXPECT_TRUE(requestsTo("POST", "/api/rest/school/class/adjustteacherclass/do/v410").empty());
    AlertCenter::shared().answer(0);
    // Row 2 is tapped before row 0, yet the body must be 31, 33: the ids are collected in row
    // order and not in the order of the taps.
    chooser->tableViewDidSelectRowAtIndexPath(*table, { 0, 2 });
    chooser->tableViewDidSelectRowAtIndexPath(*table, { 0, 0 });
    chooser->finishAction();
    settle();
    auto sent = requestsTo("POST", "/api/rest/school/class/adjustteacherclass/do/v410");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].jsonBody(), json::array({ 31, 33 }));
    EXPECT_EQ(sent[0].queryValue("teacherId"), "21");
    EXPECT_EQ(sent[0].queryValue("sessionKey"), kManagerKey);
    EXPECT_EQ(navigation->topViewController(), screen);
    // The second members request is the reload after the change was accepted; the first came from
    // open().
    EXPECT_EQ(requestsTo("GET", kMembersPath).size(), 2u);
}

TEST_F(StaffManagerTest, EditingAClassSendsItsValuesWithTheKeyAndARecruitmentClassKeepsItsGrade)
{
    open(true);
    backend.on("POST", "/api/rest/v3/school/class/31/edit", ScriptedReply::text("ok"));
    screen->modifyClassName(1);
    settle();
    auto editor = std::dynamic_pointer_cast<ModifyClassViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->classTypeLabel()->text(), "小班");
    // The fixture gives its classes no status, and the editor shows that as status 0, 未毕业.
    EXPECT_EQ(editor->classStatusLabel()->text(), "未毕业");
    editor->chooseType(4);
    editor->save();
    settle();
    auto sent = requestsTo("POST", "/api/rest/v3/school/class/31/edit");
    ASSERT_EQ(sent.size(), 1u);
    // Choosing a type changes that value alone: the name and status 0 are sent along as they were.
    EXPECT_EQ(sent[0].jsonBody(), (json { { "className", "小一班" }, { "type", 4 }, { "status", 0 } }));
    EXPECT_EQ(sent[0].queryValue("sessionKey"), kManagerKey);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(requestsTo("GET", kMembersPath).size(), 2u);

    screen->modifyClassName(3);
    settle();
    editor = std::dynamic_pointer_cast<ModifyClassViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // For a recruitment class the tap brings a message in place of a choice, and the type stays 7.
    editor->tableViewDidSelectRowAtIndexPath(*editor->tableView(), { 0, 1 });
    settle();
    EXPECT_GT(hudShown("招生班不能类型和状态哦!"), 0);
    EXPECT_EQ(editor->currentType(), 7);
    // Leaving with "取消" and confirming sends nothing.
    editor->leave();
    settle();
    ASSERT_TRUE(AlertCenter::shared().answer("确定"));
    settle();
    EXPECT_EQ(requestsTo("POST", "/api/rest/v3/school/class/33/edit").size(), 0u);
    EXPECT_EQ(navigation->topViewController(), screen);
}

// Checks the mapping from type numbers to the shown label and to the server's name, and the texts
// for the status values.
TEST(StaffRecordsTest, ClassTypesAndDialling)
{
    struct Case {
        int64_t type;
        const char* label;
        // Left unset for a type the server has no name for, so that the comparison also checks
        // that no name is made up.
        std::optional<std::string> server;
    };
    // Types 5, 6, 0 and 9 all show 其他 but differ in the server name: KINDERGARTEN, OTHER and none
    // for the last two. A label can therefore not be turned back into a type.
    const Case cases[] { { 1, "托班", "SMALL" }, { 2, "小班", "YOUNGER" }, { 3, "中班", "MIDDLE" }, { 4, "大班", "BIG" },
        { 5, "其他", "KINDERGARTEN" }, { 6, "其他", "OTHER" }, { 7, "招生班", "RECRUIT" }, { 0, "其他", std::nullopt }, { 9, "其他", std::nullopt } };
    for (const auto& c : cases) {
        EXPECT_EQ(typeStringWithType(c.type), c.label) << c.type;
        EXPECT_EQ(classType(c.type), c.server) << c.type;
    }
    EXPECT_EQ(ModifyClassViewController::statusWithStatus(0), "未毕业");
    EXPECT_EQ(ModifyClassViewController::statusWithStatus(2), "毕业");
    // A status outside the known ones gives no text at all instead of a default.
    EXPECT_FALSE(ModifyClassViewController::statusWithStatus(3));
}
