/*
 * Drives the weekly schedule screen through its loads, its switches between last week and this
 * week, and the ways out of it to a task, the course editor and the publisher. Replies scripted
 * for the week path are used up in the order the requests go out, so each test lists them as
 * opening load, first switch, next load. After a tap, settle() lets the answers arrive; leaving it
 * out between two taps is how the tests make requests overlap. Heights, headers and cells are
 * asked from the screen directly, while texts are looked up among the visible views. The row
 * height test needs no screen at all.
 */
#include "app/features/course_tasks/baby_schedule_cell.h"
#include "app/features/course_tasks/baby_schedule_view_controller.h"
#include "app/features/course_tasks/course_edit_controller.h"
#include "app/features/course_tasks/task_detail_view_controller.h"

#include "course_tasks_test_support.h"

#include "restapi/gen/models_class_moments.h"
#include "restapi/model_mapping.h"

#include "core/helpers/screen_registry.h"

#include "platform/ui/driver.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/text_measure.h"

namespace sprout {
namespace {

class ScheduleScreenTest : public CourseScreenTest {
protected:
    std::shared_ptr<BabyScheduleViewController> openSchedule()
    {
        // A function-local static runs its initializer once per process, so the scenes are
        // registered a single time however many tests open the screen.
        static const bool registered = [] {
            registerCourseTasksScenes();
            return true;
        }();
        (void)registered;
        return push<BabyScheduleViewController>(ScreenRegistry::shared().instantiate("BabyScheduleViewController"));
    }

    // Null when the screen supplies no header, which is what a past week without tasks is expected
    // to do.
    static std::shared_ptr<BabyScheduleSectionView> sectionHeader(BabyScheduleViewController& screen)
    {
        return std::dynamic_pointer_cast<BabyScheduleSectionView>(screen.tableViewViewForHeaderInSection(*screen.tableView(), 0));
    }
    static double sectionHeight(BabyScheduleViewController& screen) { return screen.tableViewHeightForHeaderInSection(*screen.tableView(), 0); }
    static double footerHeight(BabyScheduleViewController& screen) { return screen.tableViewHeightForFooterInSection(*screen.tableView(), 0); }
    std::vector<int64_t> askedWeeks() const
    {
        std::vector<int64_t> weeks;
        // A request without weekTime counts as 0, so it shows up as a wrong week in the comparison
        // instead of throwing.
        for (const auto& request : requestsTo("GET", kWeekPath))
            weeks.push_back(std::stoll(request.queryValue("weekTime").value_or("0")));
        return weeks;
    }
};

}

TEST_F(ScheduleScreenTest, TheMenuOpensTheCurrentWeekAndItsEmptyTaskListInvitesFamilies)
{
    // Replaces the teacher from SetUp. It has to come before openSchedule, because the screen is
    // built for whoever is signed in then.
    signIn(1);
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    ASSERT_TRUE(screen);
    // The request carries the current moment, Tuesday noon, and not the Monday the week starts on.
    EXPECT_EQ(askedWeeks(), (std::vector<int64_t> { courseMs(courseLocalDate(2026, 12, 15)) }));
    // Segment 0 is last week and segment 1 this week.
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(screen->scheduleHeaderView()->timeLabel()->text(), "12月14日—12月20日");
    EXPECT_DOUBLE_EQ(screen->tableView()->tableHeaderView()->frame().height(), 430) << "seven empty day rows";
    EXPECT_DOUBLE_EQ(sectionHeight(*screen), 40);
    auto header = sectionHeader(*screen);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), "本周亲子任务");
    EXPECT_TRUE(header->addScheduleBtn()->isHidden()) << "a parent publishes nothing";
    // The hint takes its 80 points only when the week is the current one and has no tasks; the
    // tests below take away one condition at a time.
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 80);
    EXPECT_TRUE(platform::visibleViewWithText(BabyScheduleViewController::kFooterHint));
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItem()) << "no edit menu for a parent";
}

TEST_F(ScheduleScreenTest, LastWeekShowsItsTasksUnderItsOwnTitleAndNothingWhenItHasNone)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "本周任务", 0) })));
    // The {} given for the days is JSON null and not an empty array, so the screen has to accept a
    // null course list here.
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(2, { courseTaskJson(2, "上周任务", 2, 120) }, {}, "/demo/pictures/p.png")));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 0) << "a week with tasks needs no hint";
    ASSERT_TRUE(platform::tapSegment("上周"));
    settle();
    const auto weeks = askedWeeks();
    ASSERT_EQ(weeks.size(), 2u);
    // Seven days in milliseconds: 7 * 24 * 3600 * 1000. December has no clock change in the way
    // here, so the step is exact.
    EXPECT_EQ(weeks[0] - weeks[1], 604'800'000);
    EXPECT_EQ(screen->editType(), kCourseTablePicture);
    EXPECT_EQ(screen->scheduleHeaderView()->timeLabel()->text(), "12月7日—12月13日");
    EXPECT_EQ(sectionHeader(*screen)->titleLabel()->text(), "上周亲子任务");
    EXPECT_TRUE(platform::visibleViewWithText("回复(120)"));
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 0);

    // The pull reloads last week, not this one. The third reply has form 1 and no tasks, so the
    // picture table has to turn back into text and the header has to go.
    platform::pullToRefresh();
    settle();
    EXPECT_EQ(screen->editType(), kCourseTableText);
    EXPECT_DOUBLE_EQ(sectionHeight(*screen), 0) << "last week without tasks: no header";
    EXPECT_FALSE(sectionHeader(*screen));
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 0);
    EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
}

TEST_F(ScheduleScreenTest, OnlyForm2IsAPictureTable)
{
    for (const auto& [form, picture] : std::vector<std::pair<nlohmann::json, bool>> { { 0, false }, { 1, false }, { 2, true }, { 3, false },
             { nullptr, false } }) {
        // Drops the reply of the round before, so that each form is answered by its own script.
        backend.clearScript();
        auto reply = courseWeekJson(1);
        // Overwrites the int from courseWeekJson, which could not carry the null of the last case.
        reply["classCourseTableType"] = form;
        backend.on("GET", kWeekPath, ScriptedReply::json(reply));
        auto screen = openSchedule();
        EXPECT_EQ(screen->editType(), picture ? kCourseTablePicture : kCourseTableText) << form.dump();
        EXPECT_EQ(screen->scheduleHeaderView()->courseImgV() != nullptr, picture) << form.dump();
    }
}

TEST_F(ScheduleScreenTest, AFailedSwitchPutsTheSegmentAndTheWeekBackAndEndsThePull)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "本周任务", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::error(500, 500, "坏了"));
    auto screen = openSchedule();
    // Kept to show that the failed switch restores the exact moment and not just some time in the
    // same week.
    const Date opened = screen->weekTime();
    ASSERT_TRUE(platform::tapSegment("上周"));
    settle();
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(screen->weekTime(), opened);
    EXPECT_EQ(screen->scheduleHeaderView()->timeLabel()->text(), "12月14日—12月20日");
    EXPECT_TRUE(platform::visibleViewWithText("本周任务"));

    platform::pullToRefresh();
    settle();
    EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing()) << "a failed load ends the pull too";
    // The next switch goes one week back from the week shown.
    backend.clearScript();
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    ASSERT_TRUE(platform::tapSegment("上周"));
    settle();
    // One week before the week shown. Had the failed switch left its own date behind, this request
    // would lie 14 days before the opening one.
    EXPECT_EQ(askedWeeks().back(), courseMs(opened) - 604'800'000);
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 0);
}

TEST_F(ScheduleScreenTest, QuickSwitchingShowsTheWeekLastAskedFor)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "本周任务", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(2, "上周任务", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(3, "又是本周", 0) })));
    auto screen = openSchedule();
    // No settle between the taps, so both requests are on their way when the answers come. The
    // opening load has already used the first reply, which leaves the second for last week and the
    // third for this week.
    ASSERT_TRUE(platform::tapSegment("上周"));
    ASSERT_TRUE(platform::tapSegment("本周"));
    settle();
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
    ASSERT_EQ(screen->weekTasks().size(), 1u);
    // The title differs from the one of the opening load, so this proves that the newest answer is
    // shown and not the old tasks left in place.
    EXPECT_EQ(screen->weekTasks()[0]->title, "又是本周");
    EXPECT_EQ(sectionHeader(*screen)->titleLabel()->text(), "本周亲子任务");
}

TEST_F(ScheduleScreenTest, LeftOpenAcrossSundayMidnightTheWeekIsNoLongerCurrent)
{
    setToday(courseLocalDate(2026, 12, 20, 23, 59));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    EXPECT_EQ(screen->scheduleHeaderView()->timeLabel()->text(), "12月14日—12月20日") << "a Sunday belongs to the week before it";
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 80);
    // One minute later it is Monday and a new week. The screen has not asked the server again; it
    // must compare its week with the clock each time a height is wanted.
    setToday(courseLocalDate(2026, 12, 21, 0, 0));
    screen->tableView()->reloadData();
    EXPECT_DOUBLE_EQ(footerHeight(*screen), 0);
    // The same empty week now counts as a past one, and a past week without tasks has no header.
    EXPECT_DOUBLE_EQ(sectionHeight(*screen), 0);
}

TEST(BabyScheduleCellTest, RowHeightsFollowThePictureCount)
{
    // One line of title and one of text, each with 8 points added. The sums below add 30 between
    // or beside them and 10 at the end.
    const double title = platform::lineHeightForFontSize(14) + 8;
    const double text = platform::lineHeightForFontSize(13) + 8;
    struct Case {
        size_t pictures;
        double height;
    };
    // One picture sits beside the text and gives a flat 110 with these short texts. From two on, a
    // picture row adds 74 once: four pictures are as tall as three, since the fourth is not drawn.
    const std::vector<Case> cases {
        { 0, title + 30 + text + 10 },
        { 1, 100 + 10 },
        { 2, title + 30 + text + 74 + 10 },
        { 3, title + 30 + text + 74 + 10 },
        { 4, title + 30 + text + 74 + 10 },
    };
    for (const auto& c : cases) {
        auto task = modelFromJson<GenClassMomentProfile>(courseTaskJson(1, "寻找圆形", c.pictures));
        EXPECT_DOUBLE_EQ(BabyScheduleCell::heightWithClassMomentProfile(*task), c.height) << c.pictures;
    }
    // A title of five lines counts three.
    auto tall = modelFromJson<GenClassMomentProfile>(courseTaskJson(1, std::string(5 * 20, 'a') + "我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我我", 0));
    // Just the title is capped in this sum: three lines of it plus 8, then the 30, the one-line
    // text and the 10 as in the case without pictures.
    EXPECT_DOUBLE_EQ(BabyScheduleCell::heightWithClassMomentProfile(*tall), 3 * platform::lineHeightForFontSize(14) + 8 + 30 + text + 10);
}

TEST_F(ScheduleScreenTest, FourPicturesShowTheFirstThreeAndOneSitsBesideTheText)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "四张", 4), courseTaskJson(2, "一张", 1) })));
    auto screen = openSchedule();
    auto four = std::dynamic_pointer_cast<BabyScheduleCell>(
        screen->tableViewCellForRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(four);
    for (const auto& image : four->imageViews())
        EXPECT_FALSE(image->isHidden());
    auto one = std::dynamic_pointer_cast<BabyScheduleCell>(
        screen->tableViewCellForRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->imageViews()[0]->isHidden());
    EXPECT_TRUE(one->imageViews()[1]->isHidden());
    // The picture spans 220 to 300 on a screen 320 wide, which leaves a margin of 20 on the right.
    EXPECT_EQ(one->imageViews()[0]->frame(), platform::CGRect(320 - 100, 40, 80, 60)) << "short texts: 10 below the reply line";
    // The title ends at 215, 5 points short of the picture's left edge at 220, so the two do not
    // overlap.
    EXPECT_EQ(one->titleL()->frame().maxX(), 320 - 105);
}

TEST_F(ScheduleScreenTest, ATaskRowOpensItsDetail)
{
    // The id has to be 77, because kTaskPath names that task and the last check counts requests to
    // it.
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(77, "寻找圆形", 0) })));
    auto screen = openSchedule();
    ASSERT_TRUE(platform::tapRowWithText("寻找圆形"));
    settle();
    auto detail = std::dynamic_pointer_cast<BabyScheduleTaskViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->momentId(), 77);
    EXPECT_EQ(requestsTo("GET", kTaskPath).size(), 1u);
}

TEST_F(ScheduleScreenTest, TheClassTeachersEditMenuOpensTheEditorOnTheCurrentWeekOnly)
{
    // The reply holds Tuesday alone. The editor is still expected to show seven days with Monday
    // first, which puts this lesson at index 1.
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, {}, { { { "dayOfWeek", "星期二" }, { "morning", { { { "id", 1 }, { "content", "数学" } } } } } })));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    ASSERT_TRUE(screen->navigationItem().rightBarButtonItem());

    ASSERT_TRUE(platform::tapNavigationItem(false, "编辑"));
    ASSERT_TRUE(platform::AlertCenter::shared().answer("编辑"));
    settle();
    // The first answer closes the edit menu and brings up a second sheet, which asks whether the
    // table is text or a picture.
    auto sheet = topAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title().value_or(""), "选择课程表方式");
    ASSERT_TRUE(platform::AlertCenter::shared().answer("文字"));
    settle();
    auto editor = std::dynamic_pointer_cast<BabyScheduleCourseEditController>(top());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->classCourseArray().size(), 7u);
    ASSERT_EQ(editor->classCourseArray()[1]->morning.size(), 1u);
    EXPECT_EQ(editor->classCourseArray()[1]->morning[0]->content, "数学");
    // The schedule must be on top again before its segment can be tapped.
    navigation->popViewControllerAnimated(false);
    settle();

    ASSERT_TRUE(platform::tapSegment("上周"));
    settle();
    // Called directly, so the refusal is tested in the action itself and does not depend on how
    // the menu looks for a past week.
    screen->rightBarEditAction();
    settle();
    EXPECT_TRUE(hudShown(BabyScheduleViewController::kOnlyThisWeek));
    EXPECT_FALSE(std::dynamic_pointer_cast<BabyScheduleCourseEditController>(top()));
}

TEST_F(ScheduleScreenTest, PublishingNeedsTheWeeksCourseTable)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    // The reply has no course days, so publishing stops with a notice.
    screen->addTask();
    settle();
    EXPECT_TRUE(hudShown(BabyScheduleViewController::kNoCourseTable));
}

}

namespace sprout {

TEST_F(ScheduleScreenTest, TheMomentDeleteScreenFindsTheScheduleForAParentChildTask)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "寻找圆形", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1)));
    auto screen = openSchedule();
    auto above = std::make_shared<platform::UIViewController>();
    navigation->pushViewController(above, false);
    settle();
    // The search starts at the screen on top and has to reach the schedule below it. It matches on
    // the kind of deletion too: the same stack yields nothing for a class notice.
    EXPECT_EQ(findClassMomentList(*above, kDeleteParentTask), screen);
    EXPECT_FALSE(findClassMomentList(*above, kDeleteClassNotice));
    // Called through the ClassMomentList interface, the way a caller without knowledge of the
    // schedule would. It must load the week again, and the second reply is empty.
    std::dynamic_pointer_cast<ClassMomentList>(screen)->deleteSuccessReloadData();
    settle();
    EXPECT_EQ(requestsTo("GET", kWeekPath).size(), 2u);
    EXPECT_TRUE(screen->weekTasks().empty());
}

}

namespace sprout {

TEST_F(ScheduleScreenTest, AReplyThatALaterRequestReplacedIsNeverShown)
{
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(1, { courseTaskJson(1, "本周任务", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::json(courseWeekJson(2, { courseTaskJson(2, "上周任务", 0) })));
    backend.on("GET", kWeekPath, ScriptedReply::error(500, 500, "坏了"));
    auto screen = openSchedule();
    // "上周" then "本周" before either answers: the first reply is stale, the
    // second fails, so the week first shown stays, with its segment.
    ASSERT_TRUE(platform::tapSegment("上周"));
    ASSERT_TRUE(platform::tapSegment("本周"));
    settle();
    // Opening, last week, this week: the replaced request was really sent, so its answer has to be
    // dropped on arrival.
    EXPECT_EQ(requestsTo("GET", kWeekPath).size(), 3u);
    EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
    ASSERT_EQ(screen->weekTasks().size(), 1u);
    EXPECT_EQ(screen->weekTasks()[0]->title, "本周任务");
    // The stale reply has form 2. Text here shows that none of it was applied, not even the table
    // form.
    EXPECT_EQ(screen->editType(), kCourseTableText);
    EXPECT_TRUE(courseIsCurrentWeek(screen->weekTime(), DateHelper::currentTime()));
}

}
