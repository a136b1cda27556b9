// Lunar-calendar and zodiac texts of MyHelper.
#include "core/helpers/my_helper.h"

#include "core/helpers/helper_tables.h"
#include "platform/foundation/format.h"

#include <array>

namespace sprout {

namespace {

// Animals and branches share one index order, so the same remainder modulo 12 picks the matching
// pair from both arrays.
constexpr std::array<const char*, 12> kAnimals = { "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪" };
constexpr std::array<const char*, 10> kStems = { "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸" };
constexpr std::array<const char*, 12> kBranches = { "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥" };
// Index 0 is a filler, so a month number 1..12 indexes directly; the day names below are built the
// same way for 1..30.
constexpr std::array<const char*, 13> kMonthNames = { "*", "正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "腊" };
constexpr std::array<const char*, 31> kLunarDayNames = {
    "*", "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十",
};
// Days before each month of a common year.
constexpr std::array<int, 12> kDaysBeforeMonth = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
// The sign boundary day of each month is 19 plus this digit.
constexpr std::array<int, 12> kSignBoundary = { 1, 0, 2, 1, 2, 3, 4, 4, 4, 5, 4, 3 };
// Thirteen entries because December can step to index 12; the year starts and ends in the same
// sign, so the first text is repeated there.
constexpr std::array<const char*, 13> kSigns = {
    "魔羯", "水瓶", "双鱼", "白羊", "金牛", "双子", "巨蟹", "狮子", "处女", "天秤", "天蝎", "射手", "魔羯",
};

struct LunarDay {
    int year;
    int month; // 1..12
    bool leap;
    int day; // 1..30
};

// Turns a solar date into a day count from the first table day, then subtracts lunar month lengths
// until the rest fits into one month. Gives nullopt for dates before day 1 or past the table.
std::optional<LunarDay> lunarDay(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // One year past the table's last year is let in because its first weeks still belong to the
    // last lunar year.
    if (month < 1 || month > 12 || year < tables::kLunarFirstYear || year > tables::kLunarLastYear + 1)
        return std::nullopt;
    // Day 1 is 8 February 1921, the first day of lunar year 1921. Every
    // fourth year counts as a leap year, which holds up to February 2100,
    // where the table ends.
    std::int64_t years = year - tables::kLunarFirstYear;
    // For 1 March 1924 this is 3 * 365 + 0 + 1 + 59 - 37 = 1118. A leap year's own extra day comes
    // from the 37, and years / 4 counts it only from the next year on.
    std::int64_t number = years * 365 + years / 4 + day + kDaysBeforeMonth[size_t(month - 1)]
        - (year % 4 == 0 && month > 2 ? 37 : 38);
    if (number < 1)
        return std::nullopt;
    for (size_t index = 0; index < tables::kLunarTableSize; ++index) {
        std::int32_t entry = tables::kLunarYearTable[index];
        bool hasLeap = entry >= 0xFFF;
        int months = hasLeap ? 13 : 12;
        // The bits above the low 16 hold the month that the leap month follows; the low bits hold
        // the month lengths.
        int leapAfter = entry / 65536;
        for (int position = 1; position <= months; ++position) {
            // The first month sits in the highest of the 12 or 13 length bits; a set bit means 30
            // days, a clear one 29.
            int length = (entry >> (months - position)) & 1 ? 30 : 29;
            if (number > length) {
                number -= length;
                continue;
            }
            LunarDay result { tables::kLunarFirstYear + int(index), position, false, int(number) };
            // With leapAfter 4, position 5 is leap month 4, and position 6 becomes month 5 again
            // in the branch below.
            if (hasLeap && position == leapAfter + 1) {
                result.month = leapAfter;
                result.leap = true;
            } else if (hasLeap && position > leapAfter + 1) {
                result.month = position - 1;
            }
            return result;
        }
    }
    // Past the last year of the table.
    return std::nullopt;
}

}

std::string MyHelper::LunarForSolar(Date date)
{
    std::optional<LunarDay> lunar = lunarDay(DateHelper::year(date), DateHelper::month(date), DateHelper::day(date));
    if (!lunar || lunar->month < 1 || lunar->month > 12)
        return {};
    // Lunar year 2024 gives 2020 % 60 = 40, so animal and branch index 4 and stem index 0:
    // "龙(甲辰)年".
    int cycle = (lunar->year - 4) % 60;
    std::string yearText = platform::stringWithFormat(
        "%s(%s%s)年", kAnimals[size_t(cycle % 12)], kStems[size_t(cycle % 10)], kBranches[size_t(cycle % 12)]);
    std::string monthText = kMonthNames[size_t(lunar->month)];
    if (lunar->leap)
        monthText = "闰" + monthText;
    return platform::stringWithFormat("%s %s月 %s", yearText.c_str(), monthText.c_str(), kLunarDayNames[size_t(lunar->day)]);
}

std::string MyHelper::getAstroWithMonth(std::int32_t month, std::int32_t day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return "错误日期格式!";
    // No year is known here, so 29 February passes. The number of exclamation marks tells the
    // three rejections apart.
    if (month == 2 && day >= 30)
        return "错误日期格式!!";
    if (day > 30 && (month == 4 || month == 6 || month == 9 || month == 11))
        return "错误日期格式!!!";
    // In January the boundary is 20: day 19 takes index 0, day 20 takes index 1.
    int boundary = 19 + kSignBoundary[size_t(month - 1)];
    return kSigns[size_t(day < boundary ? month - 1 : month)];
}

std::string MyHelper::getAmimalWithYear(std::int32_t year)
{
    // Keeps the subtraction below from going negative, which would give a negative remainder. 1804
    // maps to index 0, and 2024 to 220 % 12 = 4, "龙".
    if (year <= 1803)
        return "未知";
    return kAnimals[size_t((year - 1804) % 12)];
}

}
