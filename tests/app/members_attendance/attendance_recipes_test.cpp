/*
 * Checks the parents' attendance screen and the weekly recipes screen, both the rules they rest on
 * and what they display for scripted replies. Rule tests call the free functions directly with
 * fixed dates and texts. Screen tests script the reply first, open the screen, which loads at
 * once, and then compare labels, rows and the query sent. Moving to another month, child or
 * weekday must keep the rest of the screen's state in step, so several tests make such a move and
 * look again.
 */
#include "app/features/members_attendance/parent_attendance_view_controller.h"
#include "app/features/members_attendance/recipes_view_controller.h"

#include "members_attendance_test_support.h"
#include "app/support/source_resources.h"

#include "core/helpers/screen_registry.h"

#include "platform/media/image.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/screen_picture.h"

#include <nlohmann/json.hpp>


namespace sprout {
namespace {

// The path carries the child's id, so a test that switches to child 302 has to script a second
// path.
constexpr const char* kChecksPath = "/api/rest/v2/child/check/query/child/301";
constexpr const char* kRecipesPath = "/api/rest/v3/school/class/moment/12/0/list";

// The type is sent as text, "true" or "false", not as a JSON boolean. Content left out becomes
// JSON null, which the screen shows as an absence without a stated reason.
nlohmann::json checkJson(int64_t child, const char* type, int64_t time, nlohmann::json content = nullptr)
{
    return { { "id", time % 1000 }, { "childId", child }, { "classId", 101 }, { "type", type }, { "checkTime", time }, { "content", content } };
}

class AttendanceTest : public MembersScreenTest {
protected:
    std::shared_ptr<ParentAttendanceTableViewController> open()
    {
        return push<ParentAttendanceTableViewController>(
            ScreenRegistry::shared().instantiate("ParentAttendanceTableViewController", { { "currentClassId", kMembersClass } }));
    }
};

// Builds the menu as text, because the reply carries the whole week as a string inside its
// "content" field. Monday to Friday have one lunch each, Sunday is always empty, and the flag
// decides whether Saturday has a dish.
std::string weekJson(bool weekendMeals)
{
    nlohmann::json week = nlohmann::json::array();
    const char* days[] = { "星期一", "星期二", "星期三", "星期四", "星期五" };
    for (const char* day : days)
        week.push_back({ { "Week", day }, { "recipes", { { { "Type", "午餐" }, { "Content", std::string(day) + "的米饭" } } } } });
    week.push_back({ { "Week", "星期六" }, { "recipes", weekendMeals ? nlohmann::json { { { "Type", "加餐" }, { "Content", "牛奶" } } }
                                                                   : nlohmann::json::array() } });
    week.push_back({ { "Week", "星期日" }, { "recipes", nlohmann::json::array() } });
    return week.dump();
}

class RecipesTest : public MembersScreenTest {
protected:
    std::shared_ptr<RecipesViewController> open(const std::string& content)
    {
        // The reply must be in place before the push, since the screen loads its menu on opening.
        // The content goes in as raw text, so a test can also pass a malformed week.
        backend.on("GET", kRecipesPath, ScriptedReply::json(nlohmann::json::array({ { { "id", 5 }, { "type", "SCHOOL_FOOD" }, { "content", content } } })));
        return push<RecipesViewController>(platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("SchoolFood"));
    }
    static std::vector<std::string> segments(const RecipesViewController& screen)
    {
        std::vector<std::string> titles;
        for (int64_t i = 0; i < screen.segMentControl()->numberOfSegments(); ++i)
            titles.push_back(screen.segMentControl()->titleForSegmentAtIndex(i));
        return titles;
    }
};

}

// Leading spaces, a sign and zeros are skipped, and the next character decides: a digit from 1 to
// 9, or a y or t in either case, means true. "  +007" gets to the 7 and is true, while "000" runs
// out of characters and is false.
TEST(AttendanceRulesTest, TheTypeReadsTrueAsTheServiceWritesIt)
{
    const std::vector<std::pair<const char*, bool>> cases {
        { "true", true }, { "TRUE", true }, { "yes", true }, { "Y", true }, { "1", true }, { "  +007", true }, { "-1", true },
        { "false", false }, { "no", false }, { "0", false }, { "000", false }, { "", false }, { "  ", false }, { "N", false },
        { "abc", false },
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(attendanceTypeIsTrue(type), expected) << "\"" << type << "\"";
    // The flag says whether there were any records, so a month without records and a month without
    // absences get different verdicts although both counts are 0.
    EXPECT_EQ(attendanceVerdict(false, 0), "本月没有考勤记录");
    EXPECT_EQ(attendanceVerdict(true, 0), "本月全勤");
    EXPECT_EQ(attendanceVerdict(true, 3), "共缺勤3次");
}

TEST(AttendanceRulesTest, DatesAndMonthWindowsAcrossYears)
{
    const Date today = membersLocalDate(2026, 12, 15);
    // The date label depends on the current year: with now fixed in 2026, a 2026 absence shows
    // month and day only, and one from 2025 shows its year too. The override is global, so the
    // last line of the test clears it.
    DateHelper::setNowFunction([today] { return today; });
    auto record = [](Date when, const char* content) {
        auto check = std::make_shared<ChildCheck>();
        check->type = "false";
        check->checkTime = membersMs(when);
        check->content = content;
        return check;
    };
    auto absences = attendanceAbsences({ record(membersLocalDate(2026, 3, 5), "发烧"), record(membersLocalDate(2025, 12, 31), "") });
    ASSERT_EQ(absences.size(), 2u);
    EXPECT_EQ(absences[0]->checkTime, "3月5日 : ");
    EXPECT_EQ(absences[0]->content, "发烧");
    EXPECT_EQ(absences[1]->checkTime, "2025年12月31日 : ");
    EXPECT_EQ(absences[1]->content, "未填写");

    const auto window = attendanceMonthWindow(membersLocalDate(2016, 2, 14));
    EXPECT_EQ(window.first, membersMs(membersLocalDate(2016, 2, 1, 0)));
    // 2016 is a leap year, so February runs to the 29th.
    EXPECT_EQ(window.second, membersMs(membersLocalDate(2016, 2, 29, 0)));
    // Step 1 goes a month back and step 2 a month forward. Both cases cross a year end, and the
    // first starts on the 31st, where the day must not upset the month.
    auto back = DateHelper::getMonthOfDate(1, membersLocalDate(2016, 1, 31));
    EXPECT_EQ(back.month, "2015年12月");
    auto forward = DateHelper::getMonthOfDate(2, membersLocalDate(2026, 12, 15));
    EXPECT_EQ(forward.month, "2027年1月");
    DateHelper::setNowFunction({});
}

TEST_F(AttendanceTest, TheMonthShowsItsAbsencesInReplyOrderAndItsVerdict)
{
    nlohmann::json checks = nlohmann::json::array();
    for (int day = 1; day <= 10; ++day) {
        // Three absences among ten records. Only day 5 has a reason, so the second row shows it
        // and the third, day 9, shows the text for a missing one.
        const bool absent = day == 2 || day == 5 || day == 9;
        checks.push_back(checkJson(301, absent ? "false" : "true", membersMs(membersLocalDate(2026, 12, day, 9)),
            day == 5 ? nlohmann::json("感冒") : nlohmann::json(nullptr)));
    }
    backend.on("GET", kChecksPath, ScriptedReply::json(checks));
    auto screen = open();
    ASSERT_TRUE(screen);
    auto request = requestsTo("GET", kChecksPath);
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request.front().queryValue("startTime"), std::to_string(membersMs(membersLocalDate(2026, 12, 1, 0))));
    EXPECT_EQ(request.front().queryValue("endTime"), std::to_string(membersMs(membersLocalDate(2026, 12, 31, 0))));
    // A missing verdict becomes empty text here, so it fails the comparison instead of throwing.
    EXPECT_EQ(screen->verdict().value_or(""), "共缺勤3次");
    ASSERT_EQ(screen->dataSource().size(), 3u);
    EXPECT_EQ(screen->dataSource()[0]->checkTime, "12月2日 : ");
    EXPECT_EQ(screen->dataSource()[1]->content, "感冒");
    EXPECT_EQ(screen->dataSource()[2]->content, "未填写");
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(0, 0)), 45);
    EXPECT_EQ(screen->datelabel()->text(), "2026年12月");

    // Over the year end and back; the window follows the month.
    backend.clearScript();
    // The record's time, 1 ms after the epoch, is far outside the month shown. It still counts as
    // a record, so the screen relies on the query window and does not filter the reply by date.
    backend.on("GET", kChecksPath, ScriptedReply::json(nlohmann::json::array({ checkJson(301, "true", 1) })));
    screen->refreshList(2);
    settle();
    EXPECT_EQ(screen->datelabel()->text(), "2027年1月");
    EXPECT_EQ(requestsTo("GET", kChecksPath).back().queryValue("startTime"), std::to_string(membersMs(membersLocalDate(2027, 1, 1, 0))));
    EXPECT_EQ(screen->verdict().value_or(""), "本月全勤");
    EXPECT_TRUE(screen->dataSource().empty());
}

TEST_F(AttendanceTest, AFailedLoadShowsNoVerdictAndOtherRequestsAreNotTaken)
{
    backend.on("GET", kChecksPath, ScriptedReply::json(nlohmann::json::array()));
    auto screen = open();
    EXPECT_EQ(screen->verdict().value_or(""), "本月没有考勤记录");

    // An event this screen did not ask for changes nothing.
    OptionalRecordList<ChildCheck> other { { std::make_shared<ChildCheck>() } };
    other->front()->childId = 301;
    other->front()->type = "false";
    // The event is for the child on display and holds an absence, so it would add a row if taken.
    // Only the fact that no request of this screen is waiting keeps it out.
    screen->didGetAttendanceState(other);
    EXPECT_TRUE(screen->dataSource().empty());

    backend.clearScript();
    backend.on("GET", kChecksPath, ScriptedReply::error(500, 1, "down"));
    screen->refreshList(1);
    settle();
    EXPECT_FALSE(screen->verdict().has_value()) << "a failed month is not a month without records";
    // The label has moved to November although the load failed: the month changes with the step,
    // not with the reply.
    EXPECT_EQ(screen->datelabel()->text(), "2026年11月");
}

TEST_F(AttendanceTest, SwitchingTheChildKeepsTheMonth)
{
    backend.on("GET", kChecksPath, ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", "/api/rest/v2/child/check/query/child/302", ScriptedReply::json(nlohmann::json::array({ checkJson(302, "true", 1) })));
    auto screen = open();
    // Moving off the opening month first makes the test meaningful: a switch that fell back to the
    // current month would show December again.
    screen->refreshList(1);
    settle();
    auto switcher = screen->childSwitcher();
    switcher->titleShowPopover(window);
    // Two children at 44 each give 88.
    ASSERT_EQ(switcher->titleTableView()->frame().height(), 88);
    ASSERT_TRUE(platform::tapRowWithText("张小红"));
    settle();
    EXPECT_EQ(screen->currentChildProfile()->childId, 302);
    EXPECT_EQ(screen->datelabel()->text(), "2026年11月");
    auto requests = requestsTo("GET", "/api/rest/v2/child/check/query/child/302");
    ASSERT_EQ(requests.size(), 1u);
    // The new child's first request already asks for November, so the month is kept in the query
    // and not just in the label.
    EXPECT_EQ(requests.front().queryValue("startTime"), std::to_string(membersMs(membersLocalDate(2026, 11, 1, 0))));
    EXPECT_EQ(screen->verdict().value_or(""), "本月全勤");
}

// With two children the title is the child's name with the drop-down mark
// after it: for a short name, for a long one cut with "…" to the title
// button, and again after a switch to the other child. Only the picture
// shows where the mark stands: its ink lies right of the name's.
TEST_F(AttendanceTest, TheDropDownMarkStandsRightOfTheChildsName)
{
    // The application's own pictures, not stand-ins for names not found.
    const SourceResources resources;
    backend.on("GET", kChecksPath, ScriptedReply::json(nlohmann::json::array()));
    backend.on("GET", "/api/rest/v2/child/check/query/child/302", ScriptedReply::json(nlohmann::json::array()));
    // Where the name's ink and the mark land in the picture.
    auto drawn = [](const std::string& nameStart) {
        const platform::ScreenPictureTexts painted = platform::pictureOfScreenWithTexts();
        std::optional<platform::CGRect> name;
        std::optional<platform::CGRect> mark;
        // Matches on the start of the text, because a long name is drawn cut off and would never
        // equal the full one. If the name or the mark is not painted, its optional stays empty and
        // the caller's ASSERT reports it.
        for (const auto& text : painted.texts)
            if (text.text.starts_with(nameStart))
                name = text.ink;
        for (const auto& picture : painted.pictures)
            if (picture.image && picture.image->name.find("下拉菜单三角") != std::string::npos)
                mark = picture.rect;
        return std::pair { name, mark };
    };
    const struct {
        const char* what;
        std::string name;
        std::string shown;  // how the title begins as drawn
    } cases[] = {
        { "a short Chinese name", "张小明", "张小明" },
        { "a long Latin and Chinese name", "Alexander Maximilian 张小明 🌻", "Alexander" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is changed in the class's child model before the screen opens, so the title is
        // built from it.
        ClassChildModel::getChildrenWithClassId(kMembersClass).front()->displayName = c.name;
        auto screen = open();
        auto button = screen->childSwitcher()->titleBtn();
        ASSERT_TRUE(button->currentImage() && button->currentImage()->isPicture()) << "the mark is drawn from its file";
        // The bar lays the title button out in the picture.
        const platform::CGRect title = platform::navigationBarLayout(*navigation, window->bounds().width()).titleFrame;
        ASSERT_EQ(title.width(), 150);
        // The first pass checks the name the screen opened with, the second the title after
        // switching to the other child. The break skips a further switch once that second title
        // has been checked.
        for (const std::string& shown : { c.shown, std::string("张小红") }) {
            SCOPED_TRACE(shown);
            const auto [name, mark] = drawn(shown);
            ASSERT_TRUE(name && mark);
            // Half a point of slack absorbs rounding in the picture. Together with the next check,
            // the mark must start between 0.5 before and 4 after the end of the name's ink.
            EXPECT_GE(mark->minX(), name->maxX() - 0.5) << "the mark stands right of the name";
            EXPECT_LE(mark->minX() - name->maxX(), 4) << "and right after it";
            EXPECT_GE(name->minX(), title.minX() - 0.5);
            EXPECT_LE(mark->maxX(), title.maxX() + 0.5) << "both inside the title button";
            if (shown == "张小红")
                break;
            screen->childSwitcher()->titleShowPopover(window);
            ASSERT_TRUE(platform::tapRowWithText("张小红"));
            settle();
        }
    }
}

TEST(RecipeRulesTest, AWeekIsReadFromItsTextAndItsWeekendChecked)
{
    EXPECT_TRUE(recipeWeekFromText("not json").empty());
    // A week has to be a JSON array, so a single day object on its own gives nothing.
    EXPECT_TRUE(recipeWeekFromText(R"({"Week":"星期一"})").empty());
    // The number 1 is not a day and is skipped without losing the valid entry after it.
    EXPECT_EQ(recipeWeekFromText(R"([1, {"Week":"星期一","recipes":[]}])").size(), 1u);
    EXPECT_TRUE(recipeWeekHasWeekendDishes(recipeWeekFromText(weekJson(true))));
    EXPECT_FALSE(recipeWeekHasWeekendDishes(recipeWeekFromText(weekJson(false))));
    auto recipe = std::make_shared<Recipe>();
    recipe->Content = std::string(200, 'x');
    // 200 characters need more than one line, so the cell has to grow beyond 45 + 14 = 59.
    EXPECT_GT(RecipesTableViewCell::heightForCellWithModel(recipe), 45 + 14);
}

TEST_F(RecipesTest, WeekendMealsAddTwoSegmentsAndSwipesWrapRound)
{
    // Sunday with weekend meals: the seventh segment.
    setToday(membersLocalDate(2026, 12, 20));
    auto screen = open(weekJson(true));
    // Saturday's dish alone brings in both weekend segments, even though Sunday is empty.
    EXPECT_EQ(segments(*screen), (std::vector<std::string> { "周一", "周二", "周三", "周四", "周五", "周六", "周日" }));
    EXPECT_EQ(screen->segMentControl()->selectedSegmentIndex(), 6);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0) << "Sunday has no meals";
    // A left swipe goes forward and a right swipe back. Past the seventh segment it wraps from 6
    // to 0, and the second swipe wraps from 0 to 6 again.
    ASSERT_TRUE(platform::swipe(screen->tableView(), platform::UISwipeGestureRecognizerDirectionLeft));
    EXPECT_EQ(screen->segMentControl()->selectedSegmentIndex(), 0);
    EXPECT_EQ(screen->currentModel()->Week, "星期一");
    ASSERT_TRUE(platform::swipe(screen->tableView(), platform::UISwipeGestureRecognizerDirectionRight));
    EXPECT_EQ(screen->segMentControl()->selectedSegmentIndex(), 6);
}

TEST_F(RecipesTest, WithoutWeekendMealsASundayOpensOnMonday)
{
    setToday(membersLocalDate(2026, 12, 20));
    auto screen = open(weekJson(false));
    EXPECT_EQ(segments(*screen).size(), 5u);
    // Sunday would be index 6, but there are only five segments, so the selection falls back to
    // Monday. Wrapping follows the shorter row too: a right swipe from 0 lands on 4, Friday.
    EXPECT_EQ(screen->segMentControl()->selectedSegmentIndex(), 0);
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(platform::swipe(screen->tableView(), platform::UISwipeGestureRecognizerDirectionRight));
    EXPECT_EQ(screen->segMentControl()->selectedSegmentIndex(), 4);
    EXPECT_EQ(screen->currentModel()->Week, "星期五");
}

TEST_F(RecipesTest, NoMenuSaysSoAndAMalformedMenuIsAnEmptyWeek)
{
    // An empty list means that no menu was published. The screen says so, keeps its five weekday
    // segments and takes no swipes.
    backend.on("GET", kRecipesPath, ScriptedReply::json(nlohmann::json::array()));
    auto screen = push<RecipesViewController>(
        platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("SchoolFood"));
    EXPECT_TRUE(hudShown(RecipesViewController::kEmptyText));
    EXPECT_EQ(segments(*screen).size(), 5u);
    EXPECT_FALSE(platform::swipe(screen->tableView(), platform::UISwipeGestureRecognizerDirectionLeft)) << "no swiping";

    backend.clearScript();
    // The reply itself is valid JSON and only the week text inside it is broken, so this exercises
    // the second parsing step. The result is an empty week with no rows.
    screen = open("[{\"Week\": 5}, oops");
    EXPECT_TRUE(screen->dataSource().empty());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

}
