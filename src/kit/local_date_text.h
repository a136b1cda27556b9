#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Dates as the kit's pickers read and write them: ICU patterns in the
// device's time zone with a Gregorian calendar and the locale zh_CN. Any
// thread.
struct LocalDateText {
    using Date = std::chrono::system_clock::time_point;

    static std::string format(Date date, std::string_view pattern);
    // Strict: the whole text must match, and a local time the zone skips
    // (a daylight-saving jump) does not parse.
    static std::optional<Date> parse(std::string_view text, std::string_view pattern);
};

}
