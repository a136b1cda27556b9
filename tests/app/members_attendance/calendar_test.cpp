/*
 * Checks how attendance records become a month grid and how the calendar view steps between
 * months. The first two tests pass dates straight to the grid functions; the last runs the view in
 * the fixture's window with today pinned to 15 December 2026. A cell's type is 0 for a blank, 1
 * for CHECKED, 2 for NOTCOMMIT, 3 for LATE and 4 for an unmarked day.
 */
#include "app/features/members_attendance/calendar_view.h"

#include "members_attendance_test_support.h"

namespace sprout {
namespace {

std::shared_ptr<GenTeacherCheck> check(Date day, const char* type)
{
    auto record = std::make_shared<GenTeacherCheck>();
    record->checkDate = membersMs(day);
    record->checkType = type;
    return record;
}

}

TEST(CalendarGridTest, MonthsStartingOnEachWeekdayFillWholeWeeks)
{
    struct Case {
        int year;
        int month;
        int64_t blanks;
        size_t cells;
    };
    // Weeks start on Sunday, so the blanks equal the weekday of day 1, and the cell count is
    // blanks plus days rounded up to a multiple of seven: May 2026 gives 5 + 31 = 36, hence 42,
    // while January gives exactly 4 + 31 = 35.
    const std::vector<Case> cases {
        { 2015, 2, 0, 28 },  // a February starting on a Sunday
        { 2026, 6, 1, 35 },  // Monday
        { 2026, 9, 2, 35 },  // Tuesday
        { 2026, 4, 3, 35 },  // Wednesday
        { 2026, 1, 4, 35 },  // Thursday
        { 2026, 5, 5, 42 },  // Friday, 31 days
        { 2026, 8, 6, 42 },  // Saturday
    };
    for (const auto& c : cases) {
        const Date date = membersLocalDate(c.year, c.month, 15);
        EXPECT_EQ(CalendarDateHelper::firstWeekdayInThisMonth(date), c.blanks) << c.year << "-" << c.month;
        auto grid = calendarGridForMonth(date, {});
        EXPECT_EQ(grid.cells.size(), c.cells) << c.year << "-" << c.month;
        for (int64_t i = 0; i < c.blanks; ++i)
            EXPECT_EQ(grid.cells[static_cast<size_t>(i)].type, 0);
        EXPECT_EQ(grid.cells[static_cast<size_t>(c.blanks)].type, 4);
    }
}

TEST(CalendarGridTest, TheFirstRecordOfADayMarksItAndIsCounted)
{
    const Date month = membersLocalDate(2026, 12, 15); // starts on a Tuesday: 2 blanks
    auto grid = calendarGridForMonth(month, {
        check(membersLocalDate(2026, 12, 1), "CHECKED"),
        check(membersLocalDate(2026, 12, 1), "LATE"),
        check(membersLocalDate(2026, 12, 2), "LATE"),
        check(membersLocalDate(2026, 12, 3), "NOTCOMMIT"),
        check(membersLocalDate(2026, 12, 4), "HOLIDAY"),
        check(membersLocalDate(2026, 11, 5), "CHECKED"), // another month's day 5 marks day 5
    });
    // Day d sits at index blanks + d - 1, so day 1 is cell 2. There CHECKED beats the LATE that
    // follows it, and HOLIDAY leaves day 4 unmarked.
    EXPECT_EQ(grid.cells[2].type, 1);
    EXPECT_EQ(grid.cells[3].type, 3);
    EXPECT_EQ(grid.cells[4].type, 2);
    EXPECT_EQ(grid.cells[5].type, 4);
    EXPECT_EQ(grid.cells[6].type, 1);
    EXPECT_EQ(grid.attendanceDayCount, 2);
    EXPECT_EQ(grid.lateDayCount, 1);
    EXPECT_EQ(grid.notCommitDayCount, 1);
    EXPECT_EQ(grid.monthDayCount(), 4);
    EXPECT_EQ(calendarCountsText(grid), "本月应出勤天数: 4天, 正常出勤: 2天, 迟到: 1天, 缺勤: 1天 (如您查看本月考勤,数据截至到今天)");
}

TEST_F(MembersScreenTest, TheCalendarStopsAtTheCurrentMonthAndClearsMarksOnAMonthChange)
{
    auto calendar = CalendarView::showInView(window, platform::CGRect(0, 0, 320, 568));
    settle();
    EXPECT_EQ(calendar->monthTitleLabel()->text(), "2026年 12月");
    EXPECT_FALSE(calendar->nextBtn()->isEnabled());
    calendar->reLoadDataWithTeacherCheck({ check(membersLocalDate(2026, 12, 1), "CHECKED") });
    settle();
    EXPECT_EQ(calendar->grid().attendanceDayCount, 1);

    std::vector<Date> told;
    calendar->changeMonthHandler = [&told](Date date) { told.push_back(date); };
    // Button 2 steps back a month and button 1 steps forward. The handler was set after the view
    // had opened, so told counts just the changes made from here on.
    calendar->btnAction(2);
    // The owner answers at once; its records must not be lost to the
    // record-less build of the change.
    calendar->reLoadDataWithTeacherCheck({ check(membersLocalDate(2026, 11, 2), "NOTCOMMIT") });
    settle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(calendar->monthTitleLabel()->text(), "2026年 11月");
    EXPECT_TRUE(calendar->nextBtn()->isEnabled());
    EXPECT_EQ(calendar->grid().notCommitDayCount, 1);
    EXPECT_EQ(calendar->grid().attendanceDayCount, 0);

    calendar->btnAction(1);
    settle();
    EXPECT_EQ(calendar->grid().monthDayCount(), 0) << "no marks until the owner gives the month's records";
    calendar->btnAction(1);
    settle();
    EXPECT_EQ(told.size(), 2u) << "the current month is the last";
}

}
