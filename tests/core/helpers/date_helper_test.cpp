/*
 * Checks DateHelper's text formats, age texts, week and month arithmetic, parsing and day
 * comparison against tables of local calendar times. Inputs come from localDate as clock values or
 * from localMs as milliseconds, and localMs itself goes through DateHelper::changeTime, so the
 * last test checks that conversion against a literal number. Where a result depends on the
 * present, a PinnedNow in the test replaces DateHelper's clock and must stay alive until the last
 * call, because its destructor takes the replacement away again. The expected values also need the
 * process to run in a zone eight hours ahead of UTC.
 */
#include "core/helpers/date_helper.h"

#include "core/helpers/local_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sprout {
namespace {

using helpers_test::localDate;
using helpers_test::localMs;
using helpers_test::PinnedNow;

// A Wednesday afternoon; tables below are relative to it.
Date wednesday() { return localDate(2016, 6, 15, 14, 30, 0); }

// A row shared by the date format table and the week range table. The type is handed unchanged to
// the method under test, and the name only labels a failure.
struct TextCase {
    const char* name;
    double ms;
    std::int64_t type;
    std::string expected;
};

// Types 4 and 5 give a relative text only on the same calendar day: 14:29:40 against 14:30:00 is
// 20 seconds, and 12:00 is cut from two and a half hours to 2. Yesterday at 21:00 is less than a
// day ago but already shows a date, which type 5 prints without the time. The unknown type 42 ends
// up with the same form as type 3.
TEST(DateHelper, FormatsEachDateTypeRelativeToNow)
{
    PinnedNow now(wednesday());
    const std::vector<TextCase> cases = {
        { "type 0 this year", localMs(2016, 3, 5, 8, 7), 0, "3月5日" },
        { "type 0 last year", localMs(2015, 12, 31, 23, 59), 0, "2015年12月31日" },
        { "type 1", localMs(2015, 3, 5, 8, 7), 1, "08:07" },
        { "type 2 this year", localMs(2016, 3, 5, 8, 7), 2, "3月5日 08:07" },
        { "type 2 last year", localMs(2015, 12, 31, 23, 59), 2, "2015年12月31日 23:59" },
        { "type 3", localMs(2016, 3, 5, 8, 7), 3, "2016年3月5日" },
        { "type 4 today", localMs(2016, 6, 15, 14, 29, 40), 4, "20秒前" },
        { "type 4 yesterday evening", localMs(2016, 6, 14, 21, 0), 4, "6月14日 21:00" },
        { "type 4 last year", localMs(2015, 6, 14, 21, 0), 4, "2015年6月14日 21:00" },
        { "type 5 today", localMs(2016, 6, 15, 12, 0), 5, "2小时前" },
        { "type 5 yesterday", localMs(2016, 6, 14, 21, 0), 5, "6月14日" },
        { "type 5 last year", localMs(2015, 6, 14, 21, 0), 5, "2015年6月14日" },
        { "type 6", localMs(2016, 3, 5, 8, 7), 6, "2016年3月5日  08:07" },
        { "type 7", localMs(2016, 3, 5, 8, 7), 7, "2016-3-5" },
        { "unknown type", localMs(2016, 3, 5, 8, 7), 42, "2016年3月5日" },
        // 23:59 local is already the next day in UTC terms of some zones and
        // the same day in others: the local calendar decides.
        { "local midnight edge", localMs(2016, 6, 14, 23, 59, 59), 4, "6月14日 23:59" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DateHelper::formaterDate(c.ms, c.type), c.expected) << c.name;
}

// Up to and including 15 seconds counts as just now, and 16 is the first value shown as a number.
// Larger units are cut, not rounded: 330 seconds give 5 minutes, and 2 hours 59 minutes stay 2
// hours.
TEST(DateHelper, TimeAgoUsesTheLargestWholeUnit)
{
    PinnedNow now(wednesday());
    struct Case {
        int secondsAgo;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { 0, "刚刚" },
        { 10, "刚刚" },
        { 15, "刚刚" },
        { 16, "16秒前" },
        { 20, "20秒前" },
        { 59, "59秒前" },
        { 60, "1分钟前" },
        { 5 * 60 + 30, "5分钟前" },
        { 59 * 60 + 59, "59分钟前" },
        { 2 * 3600 + 59 * 60, "2小时前" },
        { -3 * 60, "刚刚" },
    };
    for (const Case& c : cases) {
        // Counting back from the same instant that is pinned makes the distance exact. The
        // negative row puts the time three minutes into the future, which must also read as just
        // now.
        Date then = wednesday() - std::chrono::seconds(c.secondsAgo);
        EXPECT_EQ(DateHelper::stringTimesAgo(then), c.expected) << c.secondsAgo << " s ago";
    }
}

TEST(DateHelper, MessageListAndChatTimes)
{
    // Ten seconds past midnight separates elapsed time from the calendar. 23:59:59 is only 11
    // seconds ago, inside the just-now window, yet it gets a date because it lies on the previous
    // day. Midnight itself is 10 seconds ago, so the list says just now while the chat shows
    // 00:00.
    PinnedNow now(localDate(2016, 6, 15, 0, 0, 10));
    struct Case {
        double ms;
        std::string list;
        std::string chat;
    };
    const std::vector<Case> cases = {
        { localMs(2016, 6, 15, 0, 0, 0), "刚刚", "00:00" },
        { localMs(2016, 6, 14, 23, 59, 59), "6-14 23:59", "6-14 23:59" },
        { localMs(2016, 1, 2, 3, 4), "1-2 03:04", "1-2 03:04" },
        { localMs(2015, 11, 5, 3, 4), "15-11-5", "15-11-5" },
        // Two-digit years keep their leading zero.
        { localMs(2005, 3, 5, 3, 4), "05-3-5", "05-3-5" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateHelper::formaterTime(c.ms), c.list);
        EXPECT_EQ(DateHelper::formaterChatTime(c.ms), c.chat);
    }
}

// Ages are counted in calendar units: from 11 March 2014, two years lead to 11 March 2016, three
// months to 11 June and four days to the 15th. The hour of birth must not matter, or the 23:30 row
// would lose a day. Units that are zero are left out, and an exact number of years gets the
// birthday wording in the full text only.
TEST(DateHelper, AgeTexts)
{
    PinnedNow now(wednesday());
    struct Case {
        const char* name;
        double birthday;
        std::string largestUnit;
        std::string allUnits;
    };
    const std::vector<Case> cases = {
        { "2 years 3 months 4 days", localMs(2014, 3, 11), "2岁", "2岁3个月4天" },
        { "born late in the day", localMs(2014, 3, 11, 23, 30), "2岁", "2岁3个月4天" },
        { "exactly 3 years", localMs(2013, 6, 15, 9, 0), "3岁", "3岁生日" },
        { "born today", localMs(2016, 6, 15, 8, 0), "生日", "生日" },
        { "one month", localMs(2016, 5, 15), "1个月", "1个月" },
        { "ten days", localMs(2016, 6, 5), "10天", "10天" },
        { "years and days", localMs(2014, 6, 10), "2岁", "2岁5天" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateHelper::formaterAge(c.birthday, 0), c.largestUnit) << c.name;
        EXPECT_EQ(DateHelper::formaterAge(c.birthday, 1), c.allUnits) << c.name;
        // formatAge takes the present as an argument. Fed with the pinned now, it has to agree
        // with type 1 of formaterAge.
        EXPECT_EQ(DateHelper::formatAge(DateHelper::now(), c.birthday), c.allUnits) << c.name;
    }
    // A birthday of 0 stands for no birthday and gives an empty text, not an age counted from
    // 1970.
    EXPECT_EQ(DateHelper::formaterAge(0, 1), "");
}

// Type 1 picks the form by year: short for a date in the pinned year, long for any other. The long
// form pads month and day to two digits, the short one does not, so the same Sunday reads 01月03日
// or 1月3日. Sunday the 19th closes the week that began on the 13th.
TEST(DateHelper, WeekRangesRunMondayToSunday)
{
    PinnedNow now(wednesday());
    const std::vector<TextCase> cases = {
        { "Sunday belongs to the week before", localMs(2016, 6, 19, 20, 0), 1, "6月13日—6月19日" },
        { "Monday starts its week", localMs(2016, 6, 13, 0, 0), 1, "6月13日—6月19日" },
        { "another year, across New Year", localMs(2015, 12, 30, 12, 0), 1, "2015年12月28日—2016年01月03日" },
        { "type 0 always short", localMs(2015, 12, 30, 12, 0), 0, "12月28日—1月3日" },
        { "type 2 always long", localMs(2016, 6, 19, 20, 0), 2, "2016年06月13日—2016年06月19日" },
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DateHelper::getWeekPeriodOfDate(c.ms, c.type), c.expected) << c.name;
    // Without a type, the result matches what type 1 gives for the same days.
    EXPECT_EQ(DateHelper::getWeekOfDate(localMs(2016, 6, 19, 20, 0)), "6月13日—6月19日");
    EXPECT_EQ(DateHelper::getWeekOfDate(localMs(2015, 12, 30)), "2015年12月28日—2016年01月03日");
    EXPECT_EQ(DateHelper::getIndexWeekOfMonth(localMs(2016, 6, 15)), "6月 第3周");
    EXPECT_EQ(DateHelper::getIndexWeekOfMonth(localMs(2016, 6, 4)), "6月 第1周");
}

// Selector 0 is the Monday of the date's own week, 1 the Monday before and 2 the one after;
// another selector yields 0. Starting from a Sunday shows a slip at the week's edge: the next
// Monday is just one day away, while its own Monday lies six days back.
TEST(DateHelper, MondaysOfNeighbouringWeeks)
{
    PinnedNow now(wednesday());
    Date sundayEvening = localDate(2016, 6, 19, 20, 0);
    EXPECT_EQ(DateHelper::dayForWeek(0, sundayEvening), localMs(2016, 6, 13));
    EXPECT_EQ(DateHelper::dayForWeek(1, sundayEvening), localMs(2016, 6, 6));
    EXPECT_EQ(DateHelper::dayForWeek(2, sundayEvening), localMs(2016, 6, 20));
    EXPECT_EQ(DateHelper::dayForWeek(3, sundayEvening), 0);
    // With the date left out, the pinned now is used: Wednesday the 15th leads back to the 13th.
    EXPECT_EQ(DateHelper::dayForWeek(0), localMs(2016, 6, 13));
}

// On Saturday and Sunday the workday variant falls back to Monday with key 1, while the weekend
// variant keeps keys 6 and 7.
TEST(DateHelper, WeekDayKeysForEachDayOfTheWeek)
{
    struct Case {
        int day; // of June 2016; the 13th is a Monday
        std::map<std::string, std::string> workdays;
        std::map<std::string, std::string> withWeekend;
    };
    const std::vector<Case> cases = {
        { 13, { { "1", "星期一" } }, { { "1", "星期一" } } },
        { 14, { { "2", "星期二" } }, { { "2", "星期二" } } },
        { 15, { { "3", "星期三" } }, { { "3", "星期三" } } },
        { 16, { { "4", "星期四" } }, { { "4", "星期四" } } },
        { 17, { { "5", "星期五" } }, { { "5", "星期五" } } },
        { 18, { { "1", "星期一" } }, { { "6", "星期六" } } },
        { 19, { { "1", "星期一" } }, { { "7", "星期日" } } },
    };
    PinnedNow now(wednesday());
    for (const Case& c : cases) {
        // Pinning again replaces the earlier time, so one object serves all rows and resets the
        // clock once at the end.
        now.pin(localDate(2016, 6, c.day, 23, 30));
        EXPECT_EQ(DateHelper::getCurrentWeekDay(), c.workdays) << c.day;
        EXPECT_EQ(DateHelper::getCurrentWeekDayIncludeWeekend(), c.withWeekend) << c.day;
    }
    // Segments count from 0, unlike the map keys above that start at 1, so Sunday is segment 6 but
    // key 7. Indexes outside 0 to 6 have no value.
    EXPECT_EQ(DateHelper::getWeekDayKeyInSegment(0), "星期一");
    EXPECT_EQ(DateHelper::getWeekDayKeyInSegment(6), "星期日");
    EXPECT_EQ(DateHelper::getWeekDayKeyInSegment(7), std::nullopt);
    EXPECT_EQ(DateHelper::getWeekDayKeyInSegment(-1), std::nullopt);
}

// Type 1 moves one month back and type 2 one forward; 0 and the unknown 5 leave the date alone. A
// day the target month lacks is clamped to its last day: 31 March becomes 29 February in the leap
// year 2016, with the hour kept.
TEST(DateHelper, MonthArithmetic)
{
    struct Case {
        std::int64_t type;
        Date from;
        std::string month;
        Date moved;
    };
    const std::vector<Case> cases = {
        { 0, localDate(2016, 12, 15, 9), "2016年12月", localDate(2016, 12, 15, 9) },
        { 1, localDate(2016, 3, 31, 9), "2016年2月", localDate(2016, 2, 29, 9) },
        { 2, localDate(2016, 12, 15, 9), "2017年1月", localDate(2017, 1, 15, 9) },
        { 5, localDate(2016, 12, 15, 9), "2016年12月", localDate(2016, 12, 15, 9) },
    };
    for (const Case& c : cases) {
        DateHelper::MonthOfDate result = DateHelper::getMonthOfDate(c.type, c.from);
        EXPECT_EQ(result.month, c.month) << c.type;
        EXPECT_EQ(result.currentDate, c.moved) << c.type;
    }
    for (int day : { 1, 17, 29 }) {
        EXPECT_EQ(DateHelper::beginOfMonth(localDate(2016, 2, day, 15)), localDate(2016, 2, 1)) << day;
        // The end of a month is midnight at the start of its last day, not its last instant. A
        // range that uses it as an upper bound would miss that day's hours.
        EXPECT_EQ(DateHelper::endOfMonth(localDate(2016, 2, day, 15)), localDate(2016, 2, 29)) << day;
    }
    EXPECT_EQ(DateHelper::endOfMonth(localDate(2015, 12, 3)), localDate(2015, 12, 31));
    EXPECT_EQ(DateHelper::nextMonth(localDate(2016, 1, 31, 8)), localDate(2016, 2, 29, 8));
    EXPECT_EQ(DateHelper::lastMonth(localDate(2016, 1, 31, 8)), localDate(2015, 12, 31, 8));

    Date date = localDate(2016, 3, 5, 23, 30);
    EXPECT_EQ(DateHelper::year(date), 2016);
    EXPECT_EQ(DateHelper::month(date), 3);
    EXPECT_EQ(DateHelper::day(date), 5);
    EXPECT_EQ(DateHelper::currentDay(localMs(2016, 3, 5, 23, 30)), 5);
    EXPECT_EQ(DateHelper::getYearAndMonthWithDate(date), "2016年03月");
    // The month is padded here but the day is not, so this text does not have the padded form that
    // the parsing test feeds in.
    EXPECT_EQ(DateHelper::getYearAndMonthAndDayWithDate(date), "2016年03月5日");
}

// The type selects one format, 0 for a date and 2 for a date with time, and no other is tried. The
// text must match to its end, so trailing words fail, as do a missing time, month 13 and the empty
// text.
TEST(DateHelper, ParsesOnlyItsTwoFormats)
{
    struct Case {
        std::string text;
        std::int64_t type;
        std::optional<Date> expected;
    };
    const std::vector<Case> cases = {
        { "2016年03月05日", 0, localDate(2016, 3, 5) },
        { "2016年03月05日 08:07", 2, localDate(2016, 3, 5, 8, 7) },
        { "2016年03月05日", 2, std::nullopt },
        { "2016-03-05", 0, std::nullopt },
        { "2016年13月05日", 0, std::nullopt },
        { "2016年03月05日 trailing", 0, std::nullopt },
        { "", 0, std::nullopt },
        { "2016年03月05日", 1, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateHelper::getDateFromString(c.text, c.type), c.expected) << c.text << " type " << c.type;
}

TEST(DateHelper, DayTextsAndDayComparison)
{
    PinnedNow now(wednesday());
    EXPECT_EQ(DateHelper::currentDate(), "6月15日 14:30");
    EXPECT_EQ(DateHelper::formatDateWithoutTime(localDate(2016, 3, 5, 8)), "2016年03月05日");
    // The comparison works on the short text without a year and without padding. A text that is
    // neither today's nor yesterday's comes back unchanged.
    EXPECT_EQ(DateHelper::dateCompare("6月15日"), "今天");
    EXPECT_EQ(DateHelper::dateCompare("6月14日"), "昨天");
    EXPECT_EQ(DateHelper::dateCompare("6月13日"), "6月13日");

    // These two are almost 24 hours apart but share a day; the pair below is 2 seconds apart and
    // does not.
    EXPECT_TRUE(DateHelper::isSameDay(localMs(2016, 6, 15, 0, 0, 1), localMs(2016, 6, 15, 23, 59, 59)));
    EXPECT_FALSE(DateHelper::isSameDay(localMs(2016, 6, 14, 23, 59, 59), localMs(2016, 6, 15, 0, 0, 1)));
}

TEST(DateHelper, DayReductionLandsOnMidnightUtcOfTheLocalDay)
{
    // Half past midnight local is still the previous day in UTC.
    Date date = localDate(2016, 6, 15, 0, 30);
    Date utcMidnight = std::chrono::system_clock::from_time_t(1465948800); // 2016-06-15T00:00:00Z
    EXPECT_EQ(DateHelper::getDateOnlyDate(date), utcMidnight);
    // The result is the instant moved by the distance between the local zone and the named one,
    // here 8 hours, not the same instant relabelled.
    EXPECT_EQ(DateHelper::getNowDateFromatAnDate(date, "UTC"), date + std::chrono::hours(8));
}

TEST(DateHelper, MillisecondsRoundTripAndBadValuesStayInRange)
{
    // The odd 123 milliseconds would be lost if the conversion passed through whole seconds.
    EXPECT_EQ(DateHelper::changeTime(DateHelper::dateWithMilliseconds(1465972200123.0)), 1465972200123.0);
    EXPECT_EQ(DateHelper::changeTime(std::nullopt), 0);
    PinnedNow now(wednesday());
    EXPECT_EQ(DateHelper::now(), DateHelper::changeTime(wednesday()));
    // Far-off or broken times from a server must not overflow the clock.
    EXPECT_FALSE(DateHelper::formaterDate(1e300, 3).empty());
    // NaN compares false with every bound, so a range check made only of less-than and
    // greater-than tests would let it through. Only a non-empty text is required, not a particular
    // one.
    EXPECT_FALSE(DateHelper::formaterDate(std::nan(""), 3).empty());
}

}
}
