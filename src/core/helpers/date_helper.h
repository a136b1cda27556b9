#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// A point in time. Times from the server travel as milliseconds since
// 1970-01-01 UTC (doubles here); DateHelper converts between the two.
using Date = std::chrono::system_clock::time_point;

// Chinese texts for times (message times, "刚刚", ages, week ranges, month
// titles) and the date arithmetic of week and month views. Calendar fields
// are taken in the process's local time zone with a Gregorian calendar whose
// weeks start on Sunday. Every method may be called from any thread.
class DateHelper {
public:
    using NowFunction = std::function<Date()>;

    struct MonthOfDate {
        std::string month; // "%ld年%ld月"
        Date currentDate;
    };

    DateHelper() = delete;

    // The clock that "now" reads; an empty function restores the system
    // clock. Tests pin the time with it.
    static void setNowFunction(NowFunction now);
    static Date currentTime();

    static double now();
    // 0 for no date.
    static double changeTime(std::optional<Date> date);
    static Date dateWithMilliseconds(double ms);

    // Types 0..7 as below; any other type formats like type 3.
    //   0 "M月d日" this year, else "yyyy年M月d日"    1 "HH:mm"
    //   2 "M月d日 HH:mm" this year, else "yyyy年M月d日 HH:mm"
    //   3 "yyyy年M月d日"   4 today: stringTimesAgo, else as 2
    //   5 today: stringTimesAgo, else as 0   6 "yyyy年M月d日  HH:mm"   7 "yyyy-M-d"
    static std::string formaterDate(double ms, std::int64_t andType);
    static std::string formaterTime(double ms);
    static std::string formaterChatTime(double ms);
    // Today: the time-ago text (lists) or "HH:mm" (chat); this year
    // "M-d HH:mm"; other years "yy-M-d".
    static std::string formaterTime(double ms, bool isChat);
    // "%ld小时前", "%ld分钟前", "%ld秒前" (16 s and more) or "刚刚" (also for
    // a date in the future).
    static std::string stringTimesAgo(Date date);

    // Age texts from years, months and days between the two days: type 0
    // gives the largest non-zero unit ("2岁"), other types every non-zero
    // unit ("2岁3个月4天"); "生日" is appended on a birthday (and on the day
    // of birth) unless type 0 already stopped. A birthday of 0 gives "".
    static std::string formaterAge(double birthday, std::int64_t andType);
    static std::string formaterAge(double reference, double birthday, std::int64_t andType);
    static std::string formatAge(double reference, double birthday);

    // The date's day as a date: local midnight moved by the local offset (as
    // the original day reduction does, which lands on midnight UTC).
    static Date getDateOnlyDate(Date date);
    // The date moved by (local offset - offset of the named zone) at that date.
    static Date getNowDateFromatAnDate(Date date, std::string_view andAbbreviation);
    static bool isSameDay(double ms, double with);
    // Type 0 "yyyy年MM月dd日", type 2 "yyyy年MM月dd日 HH:mm"; none for other
    // types and for text that does not match the format.
    static std::optional<Date> getDateFromString(std::string_view text, std::int64_t andType);
    static std::string currentDate();
    static std::string formatDateWithoutTime(Date date);
    // "今天" or "昨天" for today's or yesterday's "M月d日", else the text.
    static std::string dateCompare(std::string_view dayText);

    // Weeks run Monday to Sunday. "M月d日—M月d日" (em dash) this year, else
    // "yyyy年MM月dd日—yyyy年MM月dd日".
    static std::string getWeekOfDate(double ms);
    // Type 0 always "M月d日", 1 as getWeekOfDate, 2 always "yyyy年MM月dd日".
    static std::string getWeekPeriodOfDate(double ms, std::int64_t weekPeriodType);
    // "%ld月 第%ld周".
    static std::string getIndexWeekOfMonth(double ms);
    // Monday (local midnight) of the date's week in ms: type 0 this week, 1
    // the week before, 2 the week after; 0 for any other type.
    static double dayForWeek(std::int64_t type);
    static double dayForWeek(std::int64_t type, Date date);
    // {"1": "星期一"} .. {"5": "星期五"}; Saturday and Sunday give {"1": "星期一"}.
    static std::map<std::string, std::string> getCurrentWeekDay();
    // As getCurrentWeekDay, with {"6": "星期六"} and {"7": "星期日"}.
    static std::map<std::string, std::string> getCurrentWeekDayIncludeWeekend();
    // "星期一" for 0 .. "星期日" for 6; none otherwise.
    static std::optional<std::string> getWeekDayKeyInSegment(std::int64_t index);

    // Type 0 this month, 1 the month before, 2 the month after.
    static MonthOfDate getMonthOfDate(std::int64_t type, Date andCurrentDate);
    static Date beginOfMonth(Date date);
    // The last day of the month at local midnight.
    static Date endOfMonth(Date date);
    static Date lastMonth(Date date);
    static Date nextMonth(Date date);
    static std::int64_t day(Date date);
    static std::int64_t month(Date date);
    static std::int64_t year(Date date);
    static std::int64_t currentDay(double ms);
    // "%ld年%.2ld月".
    static std::string getYearAndMonthWithDate(Date date);
    // "%ld年%.2ld月%ld日".
    static std::string getYearAndMonthAndDayWithDate(Date date);
};

}
