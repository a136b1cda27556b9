#pragma once

// Dates in the tests' pinned local time zone and a pinned "now".

#include "core/helpers/date_helper.h"

#include <ctime>

namespace sprout::helpers_test {

inline Date localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

inline double localMs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateHelper::changeTime(localDate(year, month, day, hour, minute, second));
}

// Pins DateHelper's clock for the life of the object.
class PinnedNow {
public:
    explicit PinnedNow(Date now) { pin(now); }
    ~PinnedNow() { DateHelper::setNowFunction({}); }
    PinnedNow(const PinnedNow&) = delete;
    PinnedNow& operator=(const PinnedNow&) = delete;

    void pin(Date now)
    {
        DateHelper::setNowFunction([now] { return now; });
    }
};

}
