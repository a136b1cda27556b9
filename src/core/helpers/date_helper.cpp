/*
 * Formats, parses and calculates dates in the device's current time zone. Times come in as
 * milliseconds since 1970 or as Date, pass through the clamping conversion dateOfMs, and are split
 * into fields by a fresh ICU calendar. Text is written straight from those fields where the
 * pattern is purely numeric, and by a cached ICU formatter otherwise; parsing goes through that
 * formatter too. Everything relative to the present asks currentTime, whose clock can be replaced.
 * Calendars and formatters are kept per thread, so the replaceable clock is the one state shared
 * between threads, behind its mutex.
 */
#include "core/helpers/date_helper.h"

#include "platform/foundation/format.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sprout {

namespace {

constexpr double kSecondsPerDay = 86'400;
constexpr double kSecondsPerWeek = 604'800;
// Monday comes first at index 0, whereas the calendar's weekday numbers begin with Sunday as 1.
constexpr std::array<const char*, 7> kDayNames = { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };

std::mutex s_nowMutex;
// guarded by s_nowMutex
DateHelper::NowFunction s_now;

// The system clock's nanoseconds reach about 292 years either side of 1970;
// times beyond are clamped instead of overflowing.
constexpr double kLimitMs = 9.2e15;

Date dateOfMs(double ms)
{
    // This has to come before the clamping: fmin would turn a NaN into the upper limit, while here
    // it becomes 1970.
    if (!std::isfinite(ms))
        ms = 0;
    ms = std::fmax(-kLimitMs, std::fmin(kLimitMs, ms));
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double, std::milli>(ms)));
}

double msOfDate(Date date)
{
    return std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
}

// Adds elapsed time rather than calendar days, and the sum is clamped again by dateOfMs. Steps
// whose length varies, such as months, go through addMonths.
Date addSeconds(Date date, double seconds)
{
    return dateOfMs(msOfDate(date) + seconds * 1000);
}

// A Gregorian calendar in the local time zone, weeks from Sunday.
std::unique_ptr<icu::Calendar> localCalendar(Date date)
{
    // The settings are made once per thread and cloned for each call, so a caller may change its
    // copy, as localMidnight does, without touching the next one.
    thread_local std::unique_ptr<icu::Calendar> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(icu::Locale("zh_CN"), status);
        calendar->setFirstDayOfWeek(UCAL_SUNDAY);
        calendar->setMinimalDaysInFirstWeek(1);
        return calendar;
    }();
    std::unique_ptr<icu::Calendar> calendar(prototype->clone());
    // Set on the clone and not on the prototype, so that a changed default zone takes effect at
    // the next call. The calendar takes ownership of the zone.
    calendar->adoptTimeZone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(msOfDate(date), status);
    return calendar;
}

// Returns the calendar's own numbering, in which January is 0 and Sunday is 1; a failed lookup
// gives 0. Callers that want the usual month number add 1.
std::int64_t field(Date date, UCalendarDateFields which)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = localCalendar(date)->get(which, status);
    return U_SUCCESS(status) ? value : 0;
}

struct Day {
    std::int64_t year;
    std::int64_t month;
    std::int64_t day;
};

// Reads all three fields from one calendar, with the month already moved to 1 to 12, so callers
// must not add 1 again.
Day dayOf(Date date)
{
    auto calendar = localCalendar(date);
    UErrorCode status = U_ZERO_ERROR;
    return { calendar->get(UCAL_YEAR, status), calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_DATE, status) };
}

// One formatter per pattern and thread: building one loads locale data,
// and a formatter must not be shared between threads.
icu::SimpleDateFormat* formatterFor(const char* pattern)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    auto& formatter = formatters[pattern];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(pattern), icu::Locale("zh_CN"), status);
        if (U_FAILURE(status)) {
            // The map entry stays but holds null, so the next call with this pattern tries to
            // build it again.
            formatter.reset();
            return nullptr;
        }
        // Makes parsing refuse an impossible date such as 30 February instead of rolling it over
        // into March.
        formatter->setLenient(false);
    }
    // The default zone is read each time so that setting it takes effect.
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    return formatter.get();
}

// The patterns of this file's own texts, which name numeric fields only
// (year, month, day, hour, minute, second, each padded to its letter count
// as the date formatter pads it), written from the calendar's fields: the
// first date formatter of a process loads the locale's names and number
// formats, milliseconds a screen's first date would wait for. Nullopt for
// any other pattern, which the formatter then writes.
std::optional<std::string> formatNumericFields(Date date, std::string_view pattern)
{
    std::string out;
    std::unique_ptr<icu::Calendar> calendar;
    for (size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        // Quoted text follows the formatter's own escaping rules, so the whole pattern is left to
        // it.
        if (letter == '\'')
            return std::nullopt;
        // Everything except ASCII letters is copied byte by byte. The bytes of a UTF-8 character
        // such as 年 all lie outside the letter ranges, so they come through unchanged.
        if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) {
            out += letter;
            ++i;
            continue;
        }
        // The length of the run is the minimum width: "M" writes May as 5 and "MM" writes it as
        // 05.
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == letter)
            ++count;
        i += count;
        UCalendarDateFields field;
        switch (letter) {
        case 'y': field = UCAL_YEAR; break;
        case 'M': field = UCAL_MONTH; break;
        case 'd': field = UCAL_DATE; break;
        case 'H': field = UCAL_HOUR_OF_DAY; break;
        case 'm': field = UCAL_MINUTE; break;
        case 's': field = UCAL_SECOND; break;
        default: return std::nullopt;
        }
        // Three or more M's name the month in words.
        if (letter == 'M' && count > 2)
            return std::nullopt;
        // One calendar serves all the fields of the pattern, so they describe the same instant in
        // the same zone.
        if (!calendar)
            calendar = localCalendar(date);
        UErrorCode status = U_ZERO_ERROR;
        std::int64_t value = calendar->get(field, status) + (letter == 'M' ? 1 : 0);
        if (U_FAILURE(status))
            return std::nullopt;
        // Two y's are the year's last two digits.
        if (letter == 'y' && count == 2)
            value %= 100;
        // Padding comes after the year has been shortened: 2005 under "yy" becomes 5, then "05". A
        // value longer than its run is written in full.
        std::string digits = std::to_string(value);
        if (digits.size() < count)
            out.append(count - digits.size(), '0');
        out += digits;
    }
    return out;
}

// Tries the direct route first and loads a formatter only for the patterns it declines. The result
// is empty when no formatter can be made.
std::string format(Date date, const char* pattern)
{
    if (auto numeric = formatNumericFields(date, pattern))
        return *numeric;
    icu::SimpleDateFormat* formatter = formatterFor(pattern);
    if (!formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(msOfDate(date), text);
    std::string out;
    return text.toUTF8String(out);
}

std::optional<Date> parse(std::string_view text, const char* pattern)
{
    icu::SimpleDateFormat* formatter = formatterFor(pattern);
    if (!formatter)
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    // A failed parse returns 0, which is also a valid instant, so the position and not the value
    // tells whether it worked. A text with a time after the date fails a date-only pattern,
    // because the position stops short of the end.
    UDate parsed = formatter->parse(input, position);
    // The whole text must be the date, as a strict formatter demands.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return dateOfMs(parsed);
}

// The day's local midnight; the date itself on a day whose midnight does
// not exist (a zone that moves its clocks at midnight). Worked out on the
// calendar rather than by printing the day and reading it back: a date
// formatter loads the locale's names and patterns, which a first screen
// showing ages would pay for nothing.
Date localMidnight(Date date)
{
    auto calendar = localCalendar(date);
    // A strict calendar reports an error for a wall-clock time that does not exist, which is how a
    // missing midnight is noticed below; a lenient one would silently choose another hour.
    calendar->setLenient(false);
    for (UCalendarDateFields field : { UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND })
        calendar->set(field, 0);
    UErrorCode status = U_ZERO_ERROR;
    UDate midnight = calendar->getTime(status);
    return U_SUCCESS(status) ? dateOfMs(midnight) : date;
}

bool isSameYear(Date date, Date other)
{
    return dayOf(date).year == dayOf(other).year;
}

bool isSameDayAs(Date date, Date other)
{
    Day a = dayOf(date);
    Day b = dayOf(other);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Keeps the time of day, so a caller that wants the start of the week passes a midnight. Sunday
// belongs to the week it ends: it goes back 6 days, while Wednesday, number 4, goes back 2.
Date mondayOfWeek(Date date)
{
    std::int64_t weekday = field(date, UCAL_DAY_OF_WEEK);
    double days = weekday == UCAL_SUNDAY ? -6 : double(UCAL_MONDAY - weekday);
    return addSeconds(date, days * kSecondsPerDay);
}

// The calendar shortens the day where the target month lacks it: 31 January plus one month is the
// last day of February.
Date addMonths(Date date, int months)
{
    auto calendar = localCalendar(date);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_MONTH, months, status);
    UDate moved = calendar->getTime(status);
    return U_SUCCESS(status) ? dateOfMs(moved) : date;
}

std::string weekRange(Date monday, const char* pattern)
{
    return format(monday, pattern) + "—" + format(addSeconds(monday, 6 * kSecondsPerDay), pattern);
}

std::map<std::string, std::string> weekDayEntry(bool includeWeekend)
{
    // Platform weekday numbers: 1 Sunday, 2 Monday .. 7 Saturday.
    std::int64_t weekday = field(DateHelper::currentTime(), UCAL_DAY_OF_WEEK);
    // Renumbers to Monday 1 through Sunday 7, so Wednesday goes from 4 to 3. This number is the
    // map's key, and the name sits one lower in kDayNames.
    std::int64_t index = weekday == UCAL_SUNDAY ? 7 : weekday - 1;
    // Without weekends, Saturday and Sunday are answered with Monday's entry.
    if (index > 5 && !includeWeekend)
        index = 1;
    return { { std::to_string(index), kDayNames[index - 1] } };
}

}

// An empty function brings the system clock back, since currentTime tests for it.
void DateHelper::setNowFunction(NowFunction now)
{
    std::lock_guard lock(s_nowMutex);
    s_now = std::move(now);
}

Date DateHelper::currentTime()
{
    // The function is copied under the lock and called after its release. The mutex is not
    // recursive, so a replacement clock that called back into currentTime or setNowFunction would
    // otherwise deadlock.
    NowFunction now;
    {
        std::lock_guard lock(s_nowMutex);
        now = s_now;
    }
    return now ? now() : std::chrono::system_clock::now();
}

double DateHelper::now()
{
    return changeTime(currentTime());
}

// A missing date becomes 0, the value the two-argument formaterAge treats as no birthday.
double DateHelper::changeTime(std::optional<Date> date)
{
    return date ? msOfDate(*date) : 0;
}

Date DateHelper::dateWithMilliseconds(double ms)
{
    return dateOfMs(ms);
}

// The year is left out when it is the current one, except in types 6, 7 and the default, which
// write it regardless. Types 4 and 5 switch to a relative text for today and otherwise match types
// 2 and 0. Type 3 has no case of its own and falls to the default.
std::string DateHelper::formaterDate(double ms, std::int64_t andType)
{
    Date date = dateOfMs(ms);
    Date current = currentTime();
    bool sameYear = isSameYear(date, current);
    switch (andType) {
    case 0:
        return format(date, sameYear ? "M月d日" : "yyyy年M月d日");
    case 1:
        return format(date, "HH:mm");
    case 2:
        return format(date, sameYear ? "M月d日 HH:mm" : "yyyy年M月d日 HH:mm");
    case 4:
        if (isSameDayAs(date, current))
            return stringTimesAgo(date);
        return format(date, sameYear ? "M月d日 HH:mm" : "yyyy年M月d日 HH:mm");
    case 5:
        if (isSameDayAs(date, current))
            return stringTimesAgo(date);
        return format(date, sameYear ? "M月d日" : "yyyy年M月d日");
    case 6:
        return format(date, "yyyy年M月d日  HH:mm");
    case 7:
        return format(date, "yyyy-M-d");
    default:
        return format(date, "yyyy年M月d日");
    }
}

std::string DateHelper::formaterTime(double ms)
{
    return formaterTime(ms, false);
}

std::string DateHelper::formaterChatTime(double ms)
{
    return formaterTime(ms, true);
}

// The text gets coarser with distance: today gives the clock time in a chat or a relative text
// elsewhere, this year gives day and time, and earlier years give the day alone, so 5 March 2021
// seen in 2024 is "21-3-5".
std::string DateHelper::formaterTime(double ms, bool isChat)
{
    Date date = dateOfMs(ms);
    Date current = currentTime();
    if (isSameDayAs(date, current))
        return isChat ? format(date, "HH:mm") : stringTimesAgo(date);
    if (isSameYear(date, current))
        return format(date, "M-d HH:mm");
    return format(date, "yy-M-d");
}

std::string DateHelper::stringTimesAgo(Date date)
{
    // Whole seconds, truncated toward zero like a calendar decomposition.
    auto seconds = static_cast<std::int64_t>((msOfDate(currentTime()) - msOfDate(date)) / 1000);
    // Only the largest unit that applies is shown: 3725 seconds give 1 hour, 125 give 2 minutes,
    // and 16 are still counted while 15 read as just now. A time in the future makes all three
    // values zero or negative and also ends as just now.
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = seconds % 3600 / 60;
    std::int64_t rest = seconds % 60;
    if (hours >= 1)
        return platform::stringWithFormat("%ld小时前", long(hours));
    if (minutes >= 1)
        return platform::stringWithFormat("%ld分钟前", long(minutes));
    if (rest >= 16)
        return platform::stringWithFormat("%ld秒前", long(rest));
    return "刚刚";
}

// A birthday of 0 means none is set and gives an empty text. This check exists only here; the
// overload with a reference time takes 0 as a real date in 1970.
std::string DateHelper::formaterAge(double birthday, std::int64_t andType)
{
    if (birthday == 0)
        return {};
    return formaterAge(now(), birthday, andType);
}

std::string DateHelper::formaterAge(double reference, double birthday, std::int64_t andType)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::Locale("zh_Hans"), status);
    calendar.setFirstDayOfWeek(UCAL_MONDAY);
    // Both ends are cut to whole days, so the hour of birth does not count. Someone born on 20
    // January at 15:00 turns one on the next 20 January even at 09:00.
    calendar.setTime(msOfDate(getDateOnlyDate(dateOfMs(birthday))), status);
    UDate until = msOfDate(getDateOnlyDate(dateOfMs(reference)));
    // Each difference advances the calendar, so months and days are what
    // remains after the whole years, then after the whole months.
    std::int64_t years = calendar.fieldDifference(until, UCAL_YEAR, status);
    // The order of these calls matters. From 20 January 2020 to 25 March 2022 they give 2 years,
    // then 2 months, then 5 days; asking for days first would use up the whole span.
    std::int64_t months = calendar.fieldDifference(until, UCAL_MONTH, status);
    std::int64_t days = calendar.fieldDifference(until, UCAL_DATE, status);
    if (U_FAILURE(status))
        return {};

    std::string text;
    bool largestOnly = andType == 0;
    struct Part {
        std::int64_t value;
        const char* format;
    };
    // Parts below 1 are skipped, so one year and three days reads "1岁3天". Type 0 stops at the
    // first part it writes.
    for (Part part : { Part { years, "%ld岁" }, Part { months, "%ld个月" }, Part { days, "%ld天" } }) {
        if (part.value < 1)
            continue;
        text += platform::stringWithFormat(part.format, long(part.value));
        if (largestOnly)
            return text;
    }
    // Reached with both at zero on a yearly birthday, giving "1岁生日", and on the day of birth,
    // giving "生日" alone. Type 0 has already returned in the first case.
    if (months == 0 && days == 0)
        text += "生日";
    return text;
}

std::string DateHelper::formatAge(double reference, double birthday)
{
    return formaterAge(reference, birthday, 1);
}

// Gives midnight UTC of the local calendar day. At UTC+8, local midnight of 2 May is 16:00 UTC on
// 1 May, and the shift of 8 hours makes it 00:00 UTC on 2 May.
Date DateHelper::getDateOnlyDate(Date date)
{
    return getNowDateFromatAnDate(localMidnight(date), "UTC");
}

// Moves the instant by the difference between the local and the named zone's offsets, daylight
// saving included, so the result shows in the named zone the clock reading the input had locally.
Date DateHelper::getNowDateFromatAnDate(Date date, std::string_view andAbbreviation)
{
    UErrorCode status = U_ZERO_ERROR;
    UDate at = msOfDate(date);
    std::unique_ptr<icu::TimeZone> local(icu::TimeZone::createDefault());
    std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(andAbbreviation.data(), int32_t(andAbbreviation.size())))));
    // The false says that the instant is in UTC and not in local wall time. Both offsets are taken
    // at the same original instant.
    int32_t localRaw = 0, localDst = 0, namedRaw = 0, namedDst = 0;
    local->getOffset(at, false, localRaw, localDst, status);
    named->getOffset(at, false, namedRaw, namedDst, status);
    if (U_FAILURE(status))
        return date;
    return dateOfMs(at + double(localRaw + localDst) - double(namedRaw + namedDst));
}

// Compares calendar days in the local zone, so 23:59 and 00:01 two minutes later are different
// days.
bool DateHelper::isSameDay(double ms, double with)
{
    return format(dateOfMs(ms), "yyyy-MM-dd") == format(dateOfMs(with), "yyyy-MM-dd");
}

// Types 0 and 2 have the meaning they have in formaterDate, but the year is required: the short
// form written for the current year is refused. Any other type gives nullopt.
std::optional<Date> DateHelper::getDateFromString(std::string_view text, std::int64_t andType)
{
    if (andType == 0)
        return parse(text, "yyyy年MM月dd日");
    if (andType == 2)
        return parse(text, "yyyy年MM月dd日 HH:mm");
    return std::nullopt;
}

std::string DateHelper::currentDate()
{
    return format(currentTime(), "M月d日 HH:mm");
}

std::string DateHelper::formatDateWithoutTime(Date date)
{
    return format(date, "yyyy年MM月dd日");
}

// The argument has to be written as formaterDate type 2 writes its day. On 3 May, "5月3日" is today
// and "5月2日" yesterday; on 1 January yesterday carries its year, as it belongs to the previous
// one.
std::string DateHelper::dateCompare(std::string_view dayText)
{
    auto dayPart = [](double ms) {
        std::string text = formaterDate(ms, 2);
        return text.substr(0, text.find(' '));
    };
    double current = now();
    if (dayText == dayPart(current))
        return "今天";
    if (dayText == dayPart(current - kSecondsPerDay * 1000))
        return "昨天";
    return std::string(dayText);
}

std::string DateHelper::getWeekOfDate(double ms)
{
    return getWeekPeriodOfDate(ms, 1);
}

std::string DateHelper::getWeekPeriodOfDate(double ms, std::int64_t weekPeriodType)
{
    Date date = dateOfMs(ms);
    // The year is judged by the given date and not by the ends of its week. Type 0 omits it
    // regardless, giving for example "4月29日—5月5日", and types other than 0 and 1 write it
    // regardless.
    bool shortForm = weekPeriodType == 0 || (weekPeriodType == 1 && isSameYear(date, currentTime()));
    return weekRange(mondayOfWeek(date), shortForm ? "M月d日" : "yyyy年MM月dd日");
}

// Weeks start on Sunday here, as localCalendar sets them, and a single day is enough for a first
// week. 1 June 2024 is a Saturday and falls in week 1, so Sunday 2 June is already in week 2.
std::string DateHelper::getIndexWeekOfMonth(double ms)
{
    Date date = dateOfMs(ms);
    return platform::stringWithFormat(
        "%ld月 第%ld周", long(field(date, UCAL_MONTH) + 1), long(field(date, UCAL_WEEK_OF_MONTH)));
}

double DateHelper::dayForWeek(std::int64_t type)
{
    return dayForWeek(type, currentTime());
}

double DateHelper::dayForWeek(std::int64_t type, Date date)
{
    // Midnight is taken first because mondayOfWeek keeps the time of day. Type 0 is this week's
    // Monday, 1 the one before and 2 the one after; another type gives 0.
    Date monday = mondayOfWeek(localMidnight(date));
    switch (type) {
    case 0:
        return msOfDate(monday);
    case 1:
        return msOfDate(addSeconds(monday, -kSecondsPerWeek));
    case 2:
        return msOfDate(addSeconds(monday, kSecondsPerWeek));
    default:
        return 0;
    }
}

std::map<std::string, std::string> DateHelper::getCurrentWeekDay()
{
    return weekDayEntry(false);
}

std::map<std::string, std::string> DateHelper::getCurrentWeekDayIncludeWeekend()
{
    return weekDayEntry(true);
}

// Counts from 0, unlike the keys of the weekday maps: 0 is Monday, 6 is Sunday and 7 gives
// nullopt.
std::optional<std::string> DateHelper::getWeekDayKeyInSegment(std::int64_t index)
{
    if (index < 0 || index >= std::int64_t(kDayNames.size()))
        return std::nullopt;
    return kDayNames[size_t(index)];
}

DateHelper::MonthOfDate DateHelper::getMonthOfDate(std::int64_t type, Date andCurrentDate)
{
    // Type 1 is the previous month and 2 the next; any other value keeps the month. The moved date
    // is returned with its label so that a caller can step on from it.
    int months = type == 1 ? -1 : type == 2 ? 1 : 0;
    Date moved = addMonths(andCurrentDate, months);
    return { platform::stringWithFormat("%ld年%ld月", long(year(moved)), long(month(moved))), moved };
}

Date DateHelper::beginOfMonth(Date date)
{
    Day day = dayOf(date);
    // The padding matches the pattern read back on the next line, which yields local midnight of
    // the first. If that text cannot be read, the date comes back unchanged.
    std::string first = platform::stringWithFormat("%04ld年%02ld月01日", long(day.year), long(day.month));
    return parse(first, "yyyy年MM月dd日").value_or(date);
}

Date DateHelper::endOfMonth(Date date)
{
    Date begin = beginOfMonth(date);
    UErrorCode status = U_ZERO_ERROR;
    int32_t days = localCalendar(begin)->getActualMaximum(UCAL_DATE, status);
    // Gives the start of the last day and not its final moment: June has 30 days, so 29 are added
    // to 1 June.
    return addSeconds(begin, double(days - 1) * kSecondsPerDay);
}

Date DateHelper::lastMonth(Date date)
{
    return addMonths(date, -1);
}

Date DateHelper::nextMonth(Date date)
{
    return addMonths(date, 1);
}

std::int64_t DateHelper::day(Date date)
{
    return dayOf(date).day;
}

std::int64_t DateHelper::month(Date date)
{
    return dayOf(date).month;
}

std::int64_t DateHelper::year(Date date)
{
    return dayOf(date).year;
}

std::int64_t DateHelper::currentDay(double ms)
{
    return day(dateOfMs(ms));
}

std::string DateHelper::getYearAndMonthWithDate(Date date)
{
    Day day = dayOf(date);
    return platform::stringWithFormat("%ld年%.2ld月", long(day.year), long(day.month));
}

// The month is padded to two digits but the day is not, as in "2024年05月3日".
std::string DateHelper::getYearAndMonthAndDayWithDate(Date date)
{
    Day day = dayOf(date);
    return platform::stringWithFormat("%ld年%.2ld月%ld日", long(day.year), long(day.month), long(day.day));
}

}
