/*
 * Checks the rules beneath the course screens: which week a date belongs to, how a list of days
 * becomes a full week, what a save sends, and how the schedule header lays itself out. The first
 * three are plain functions tested on tables or small records. The header reports itself through a
 * callback, and the fixture records the height at that moment, so tests can follow the height
 * through refreshes and form changes. Expected heights are built from the platform's line height
 * rather than fixed, because they depend on the font.
 */
#include "app/features/course_tasks/baby_schedule_view_controller.h"
#include "app/features/course_tasks/course_edit_controller.h"
#include "app/features/course_tasks/course_table_header_view.h"

#include "course_tasks_test_support.h"

#include "restapi/gen/models_classes.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/image.h"
#include "platform/ui/text_measure.h"

#include <nlohmann/json.hpp>

namespace sprout {
namespace {

std::shared_ptr<GenClassCourseDTO> day(const std::string& name, CourseItemList morning = {}, CourseItemList afternoon = {})
{
    auto record = std::make_shared<GenClassCourseDTO>();
    record->dayOfWeek = name;
    record->morning = std::move(morning);
    record->afternoon = std::move(afternoon);
    return record;
}

// Skips subviews that are not labels, so an add mark in the column does not count as a course.
std::vector<std::string> labelsIn(const platform::UIView& column)
{
    std::vector<std::string> texts;
    for (const auto& view : column.subviews())
        if (auto label = std::dynamic_pointer_cast<platform::UILabel>(view))
            texts.push_back(label->text());
    return texts;
}

class CourseHeaderTest : public CourseScreenTest {
protected:
    // The callback already runs while the header is being built, so handedOver is 1 before a test
    // does anything. It runs again on later refreshes, and lastHeight holds the height from the
    // latest call.
    std::shared_ptr<BabyScheduleNewHeaderView> header(bool editing, int64_t form)
    {
        return BabyScheduleNewHeaderView::initIsEditingStatus(editing, form, [this](const std::shared_ptr<BabyScheduleNewHeaderView>& view) {
            ++handedOver;
            lastHeight = view->frame().height();
        });
    }
    int handedOver { 0 };
    double lastHeight { 0 };
};

}

TEST(CourseWeekRulesTest, AWeekRunsFromMondayMidnightAndSundayBelongsToTheWeekBefore)
{
    struct Case {
        const char* what;
        Date weekTime;
        Date now;
        bool current;
        bool currentOrLater;
    };
    // 14 December 2026 is a Monday and the 20th a Sunday. Treating Sunday as the first day of a
    // week would break the two cases opened on the 20th. In the midnight case one second separates
    // the dates, but the new week has begun, so the old one is neither current nor later. The last
    // case lies in the week from 28 December to 3 January, so comparing years or week numbers
    // alone would not do.
    const std::vector<Case> cases {
        { "the same moment", courseLocalDate(2026, 12, 15), courseLocalDate(2026, 12, 15), true, true },
        { "Monday midnight of this week", courseLocalDate(2026, 12, 14, 0, 0, 0), courseLocalDate(2026, 12, 15), true, true },
        { "the Sunday before it", courseLocalDate(2026, 12, 13, 23, 59, 59), courseLocalDate(2026, 12, 15), false, false },
        { "opened on a Sunday: its Monday", courseLocalDate(2026, 12, 14, 8), courseLocalDate(2026, 12, 20, 22), true, true },
        { "opened on a Sunday: a week back", courseLocalDate(2026, 12, 13, 22), courseLocalDate(2026, 12, 20, 22), false, false },
        { "the next week", courseLocalDate(2026, 12, 22), courseLocalDate(2026, 12, 15), false, true },
        { "left open across Sunday midnight", courseLocalDate(2026, 12, 20, 23, 59, 59), courseLocalDate(2026, 12, 21, 0, 0, 0), false, false },
        { "across the year end", courseLocalDate(2026, 12, 31), courseLocalDate(2027, 1, 3), true, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(courseIsCurrentWeek(c.weekTime, c.now), c.current) << c.what;
        EXPECT_EQ(courseIsCurrentOrLaterWeek(c.weekTime, c.now), c.currentOrLater) << c.what;
    }
}

TEST(CourseDayListTest, EditorsAlwaysWorkOnSevenDaysMondayFirst)
{
    auto tuesday = day("星期二", { testCourse("数学") });
    auto firstMonday = day("星期一", { testCourse("语言") });
    auto secondMonday = day("星期一", { testCourse("美术") });
    struct Case {
        const char* what;
        CourseDayList input;
    };
    // The third list mixes a repeated Monday, a name that is no weekday and a null entry; the
    // result must still be seven named days.
    const std::vector<Case> cases {
        { "none", {} },
        { "shorter and out of order", { tuesday, firstMonday } },
        { "a duplicate day and an unknown name", { firstMonday, day("周八"), secondMonday, tuesday, nullptr } },
    };
    const std::vector<std::string> names { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
    for (const auto& c : cases) {
        const auto week = normalizedCourseDays(c.input);
        ASSERT_EQ(week.size(), 7u) << c.what;
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(week[i]->dayOfWeek, names[i]) << c.what;
    }
    const auto week = normalizedCourseDays({ tuesday, firstMonday, secondMonday });
    // The same records are kept, the first of a day wins, missing days start empty.
    EXPECT_EQ(week[0], firstMonday);
    // Compares pointers, not contents: the week shares its records with the list passed in, so
    // editing a normalised day also changes the caller's record.
    EXPECT_EQ(week[1], tuesday);
    EXPECT_TRUE(week[2]->morning.empty() && week[2]->afternoon.empty());
}

TEST(CourseSaveEntityTest, TheTextTableSendsItsDaysAndThePictureTableOnlyItsPicture)
{
    auto monday = day("星期一", { testCourse("8:30-9:00 早操", 22009, 2), testCourse("语言", 22001) }, { testCourse("美术", 22003) });
    const auto text = courseSaveEntity(101, kCourseTableText, normalizedCourseDays({ monday }), nullptr);
    ASSERT_EQ(text.count("classCourseRequest"), 1u);
    EXPECT_EQ(text.count("picture"), 0u);
    const auto json = nlohmann::json::parse(text.at("classCourseRequest"));
    EXPECT_EQ(json["classId"], 101);
    EXPECT_EQ(json["classCourseTableType"], 1);
    // One day went in, but normalizedCourseDays filled the week, so seven are sent.
    ASSERT_EQ(json["classWeekCourse"].size(), 7u);
    const auto& first = json["classWeekCourse"][0];
    EXPECT_EQ(first["dayOfWeek"], "星期一");
    ASSERT_EQ(first["morning"].size(), 2u);
    EXPECT_EQ(first["morning"][0], (nlohmann::json { { "id", 22009 }, { "type", 2 }, { "content", "8:30-9:00 早操" } }));
    EXPECT_EQ(first["afternoon"][0]["content"], "美术");
    // Pretty-printed, as the service sends a request's key-value form.
    EXPECT_NE(text.at("classCourseRequest").find("\n  "), std::string::npos);

    auto picture = platform::UIImage::imageWithColor(platform::UIColor::redColor(), { 64, 48 }, 1);
    // The same Monday is passed along with the picture. The exact comparison below shows that a
    // picture table leaves the days out of its request.
    const auto pictured = courseSaveEntity(101, kCourseTablePicture, normalizedCourseDays({ monday }), picture);
    const auto pictureJson = nlohmann::json::parse(pictured.at("classCourseRequest"));
    EXPECT_EQ(pictureJson, (nlohmann::json { { "classId", 101 }, { "classCourseTableType", 2 } }));
    ASSERT_EQ(pictured.count("picture"), 1u);
    EXPECT_TRUE(pictured.at("picture").starts_with("\xFF\xD8\xFF")) << "JPEG at full size";
}

TEST_F(CourseHeaderTest, TheTextTableIs430HighAndGrowsWithItsLongestHalfDay)
{
    auto view = header(false, kCourseTableText);
    EXPECT_EQ(handedOver, 1);
    EXPECT_DOUBLE_EQ(view->frame().height(), BabyScheduleNewHeaderView::kTextTableHeight);
    ASSERT_EQ(view->dayViews().size(), 7u);
    EXPECT_EQ(view->dayViews()[6]->timeLabel()->text(), "周日");

    view->refreshUIWithClassCourse({});
    EXPECT_DOUBLE_EQ(lastHeight, 430);
    for (const auto& row : view->dayViews())
        EXPECT_TRUE(row->morningView()->subviews().empty()) << "viewing mode shows no add mark";

    // 52-point courses at font 13 on a 130-point column: two fit a line
    // (10 + 52 + 10 + 52 + 5 = 129), the third starts a new one.
    const double line = platform::lineHeightForFontSize(13) + 1;
    // Wednesday's morning needs two lines and its afternoon one; the row takes the height of the
    // taller half.
    view->refreshUIWithClassCourse({ day("星期三", { testCourse("绘本阅读"), testCourse("绘本阅读"), testCourse("绘本阅读") }, { testCourse("体育") }) });
    const double grown = 10 + line + 10 + line + 10;
    EXPECT_DOUBLE_EQ(view->dayViews()[2]->frame().height(), grown);
    // The rows below must move down by the same amount, or they would overlap the grown one.
    EXPECT_DOUBLE_EQ(view->dayViews()[3]->frame().minY(), view->dayViews()[2]->frame().maxY());
    // The 430 already contains 50 for this row, so only the excess is added. With a line of 17,
    // the row would be 10 + 17 + 10 + 17 + 10 = 64 and the table 444.
    EXPECT_DOUBLE_EQ(lastHeight, 430 + grown - 50);
    EXPECT_EQ(labelsIn(*view->dayViews()[2]->morningView()), (std::vector<std::string> { "绘本阅读", "绘本阅读", "绘本阅读" }));

    // One line at font 13 keeps a row at 50; an empty refresh brings the
    // table back to 430.
    view->refreshUIWithClassCourse({ day("星期一", { testCourse("语言") }) });
    EXPECT_DOUBLE_EQ(lastHeight, 430);
    view->refreshUIWithClassCourse({});
    EXPECT_DOUBLE_EQ(lastHeight, 430);
}

TEST_F(CourseHeaderTest, HyphensAreMeasuredAsZerosAndShownAsTyped)
{
    auto view = header(false, kCourseTableText);
    view->refreshUIWithClassCourse({ day("星期一", { testCourse("8:30-9:00 早操") }) });
    auto column = view->dayViews()[0]->morningView();
    ASSERT_EQ(column->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<platform::UILabel>(column->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "8:30-9:00 早操");
    // The hyphen in 8:30-9:00 is replaced by 0 for measuring only, so the frame must fit 8:3009:00
    // while the label keeps the hyphen.
    const auto measured = MyHelper::textFrameWithString("8:3009:00 早操", 115, 13);
    EXPECT_DOUBLE_EQ(label->frame().width(), measured.width);
    EXPECT_DOUBLE_EQ(label->frame().height(), measured.height + 1);
}

TEST_F(CourseHeaderTest, UnknownAndRepeatedDaysDoNotGrowTheTableTwice)
{
    auto view = header(false, kCourseTableText);
    auto busy = day("星期五", { testCourse("绘本阅读"), testCourse("绘本阅读"), testCourse("绘本阅读") });
    // The same Friday comes twice, with an unknown day between. Its excess over 50 may be added
    // once only, and 周八 must add nothing.
    view->refreshUIWithClassCourse({ busy, day("周八", { testCourse("语言") }), busy });
    const double line = platform::lineHeightForFontSize(13) + 1;
    EXPECT_DOUBLE_EQ(lastHeight, 430 + (10 + line + 10 + line + 10) - 50);
}

TEST_F(CourseHeaderTest, InEditingModeEveryHalfDayOffersItsAddMarkAndReportsTaps)
{
    auto view = header(true, kCourseTableText);
    std::vector<std::pair<int64_t, int64_t>> taps;
    view->addCourseTapHandler = [&taps](int64_t code, int64_t dayIndex) { taps.emplace_back(code, dayIndex); };
    // With no courses each half day still gets its add mark. It starts at 10 and is 25 high, which
    // fits in a row of 50, so the table stays at 430.
    view->refreshUIWithClassCourse({});
    EXPECT_DOUBLE_EQ(lastHeight, 430);
    for (const auto& row : view->dayViews()) {
        ASSERT_EQ(row->afternoonView()->subviews().size(), 1u);
        EXPECT_EQ(row->afternoonView()->subviews()[0]->frame(), platform::CGRect(10, 10, 50, 25));
    }
    // A course that leaves no room for the add mark pushes it to a line of its own.
    view->refreshUIWithClassCourse({ day("星期二", { testCourse("绘本阅读"), testCourse("绘本阅读") }) });
    const double line = platform::lineHeightForFontSize(13) + 1;
    // Two 52-point courses use up 129 of the 130 points, so the add mark goes below them. The row
    // becomes 55 plus one line, which is always more than the usual 50.
    EXPECT_DOUBLE_EQ(view->dayViews()[1]->frame().height(), 10 + line + 10 + 10 + 25);
    view->dayViews()[1]->tapTimeTypeHandler(kCourseAfternoon);
    view->dayViews()[6]->tapTimeTypeHandler(kCourseMorning);
    // Each tap arrives as the half day's code, 10 for morning or 11 for afternoon, with the index
    // of the row, so Tuesday afternoon is 11, 1.
    EXPECT_EQ(taps, (std::vector<std::pair<int64_t, int64_t>> { { 11, 1 }, { 10, 6 } }));

    auto viewing = header(false, kCourseTableText);
    viewing->addCourseTapHandler = [&taps](int64_t code, int64_t dayIndex) { taps.emplace_back(code, dayIndex); };
    // The list is shared with the editing header above, so it must still hold just those two taps.
    viewing->dayViews()[0]->tapTimeTypeHandler(kCourseMorning);
    EXPECT_EQ(taps.size(), 2u) << "viewing mode ignores taps";
}

TEST_F(CourseHeaderTest, ThePictureFormIsTheLabelPlusFiveEighthsOfTheWidth)
{
    // A double, so the division keeps fractions at other widths. Here the picture is 320 * 5 / 8 =
    // 200 high, and the whole header is 230 plus one label line, at font 13 for viewing and 15 for
    // editing.
    const double width = 320;
    auto viewing = header(false, kCourseTablePicture);
    EXPECT_DOUBLE_EQ(viewing->frame().height(), platform::lineHeightForFontSize(13) + 20 + width * 5 / 8 + 10);
    auto editing = header(true, kCourseTablePicture);
    EXPECT_DOUBLE_EQ(editing->frame().height(), platform::lineHeightForFontSize(15) + 20 + width * 5 / 8 + 10);

    editing->refreshHeaderTime(courseLocalDate(2026, 12, 15));
    EXPECT_EQ(editing->timeLabel()->text(), "本周(12月14日—12月20日)");
    // 31 December 2025 is a Wednesday, so its week ends in the next year and both ends show their
    // year.
    viewing->refreshHeaderTime(courseLocalDate(2025, 12, 31));
    EXPECT_EQ(viewing->timeLabel()->text(), "2025年12月29日—2026年01月04日");

    // An empty path keeps the banner.
    auto banner = viewing->courseImgV()->image();
    viewing->refreshHeaderWithUrl("");
    EXPECT_EQ(viewing->courseImgV()->image(), banner);
    viewing->refreshHeaderWithImage(nullptr);
    EXPECT_EQ(viewing->courseImgV()->image(), banner);
}

TEST_F(CourseHeaderTest, SwitchingTheFormRebuildsEmptyAndTheSameFormChangesNothing)
{
    auto view = header(false, kCourseTableText);
    view->refreshHeaderTime(courseLocalDate(2026, 12, 15));
    // Asking for the form already shown must not rebuild: the callback count stays at 1 and the
    // week text survives.
    view->refreshHeaderUIWithType(kCourseTableText);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(view->timeLabel()->text(), "12月14日—12月20日");
    view->refreshHeaderUIWithType(kCourseTablePicture);
    EXPECT_EQ(handedOver, 2);
    EXPECT_TRUE(view->dayViews().empty());
    ASSERT_TRUE(view->courseImgV());
    // A rebuild clears the week text, so whoever switches the form has to call refreshHeaderTime
    // again.
    EXPECT_EQ(view->timeLabel()->text(), " ");
    // The callback runs for an unknown form too, with a height of 0, so the owner does not keep
    // the old height.
    view->refreshHeaderUIWithType(3);
    EXPECT_DOUBLE_EQ(lastHeight, 0) << "an unknown form builds nothing";
}

}
