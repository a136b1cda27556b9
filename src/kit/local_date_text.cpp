/*
 * Converts between points in time and text through an ICU formatter built afresh for each call, so
 * calls share no formatter state. Both directions use the same setup; a pattern that ICU refuses
 * gives an empty string when formatting and no value when parsing.
 */
#include "kit/local_date_text.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace sprout {

namespace {

std::unique_ptr<icu::SimpleDateFormat> localDateFormatter(std::string_view pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))), icu::Locale("zh_CN"), status);
    if (U_FAILURE(status))
        return nullptr;
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(), icu::Locale("zh_CN"), status);
    if (U_FAILURE(status))
        return nullptr;
    // A strict calendar refuses wall times that do not exist.
    calendar->setLenient(false);
    // The formatter takes ownership of the calendar, hence release().
    formatter->adoptCalendar(calendar.release());
    // Follows the adoption because it acts on the calendar the formatter holds at that moment.
    formatter->setLenient(false);
    return formatter;
}

}

std::string LocalDateText::format(Date date, std::string_view pattern)
{
    auto formatter = localDateFormatter(pattern);
    if (!formatter)
        return {};
    // ICU counts milliseconds since 1970, so finer parts of the time are dropped.
    double ms = double(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    icu::UnicodeString text;
    formatter->format(ms, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<LocalDateText::Date> LocalDateText::parse(std::string_view text, std::string_view pattern)
{
    auto formatter = localDateFormatter(pattern);
    if (!formatter)
        return std::nullopt;
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    UDate parsed = formatter->parse(input, position);
    // The error index stays at -1 on success. With yyyy-MM-dd, "2024-01-05x" is read up to index
    // 10 of 11 and refused for the leftover character.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return Date(std::chrono::milliseconds(int64_t(parsed)));
}

}
