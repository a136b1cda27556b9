#pragma once

#include "core/helpers/date_helper.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Application-wide class helper: image, file and web-page addresses, the
// mobile-number check, lunar-calendar and zodiac texts, the stored server
// address. Keeps no state of its own beyond the screen seam below; every
// method may be called from any thread. An address or key that is absent, a
// JSON null or empty arrives as the empty text and counts as missing.
//
// The servers come from the settings (platform::Settings), with compiled-in
// defaults: "imageHostBase" and "fileHostBase" (scheme and host, no trailing
// slash) and "webHost" (host name only; always port 80).
class MyHelper {
public:
    // The main screen's width in points and its scale.
    struct Screen {
        double width { 320 };
        double scale { 2 };
    };

    MyHelper() = delete;

    static Screen mainScreen();
    static void setMainScreen(Screen screen);

    // The screen width in pixels reduced to 320, 480, 640, 720 or 1280.
    static std::int32_t getDeviceResolution();
    // The image server's scale rule for index 0..7, "" for any other index.
    static std::string getImageScaleRuleName(std::int32_t index);

    // A full address ("file:", "http:", "https:") unchanged; a server path
    // as image host + path + "@!"; none when missing.
    static std::optional<std::string> createImageBaseUrl(std::string_view path);
    // A server path as createImageBaseUrl + rule name + width bucket
    // ("...@!scale-square-quarter-640"); a full address unchanged.
    static std::optional<std::string> createImageUrl(std::string_view path, std::int32_t andScaleRuleDefine);
    // Only paths beginning "/files/" are decorated as createImageUrl does;
    // any other text comes back unchanged.
    static std::optional<std::string> createWebImageUrl(std::string_view address, std::int32_t scaleRuleDefine);
    // A full address unchanged, else file host + path.
    static std::optional<std::string> createFileUrl(std::string_view path);
    // "http://<web host>:80/shared_record.shtml?public_key=<key>", the key
    // percent-encoded; none for a missing key.
    static std::optional<std::string> createSharedUrl(std::string_view key);
    // "http://<web host>:80", the base of the web pages the app builds.
    static std::string webBaseUrl();

    static bool stringContainsEmoji(std::string_view text);
    // Eleven digits: 13x, 14x, 17x, 18x, or 15x with x not 4.
    static bool validateMobile(std::string_view text);
    // True only for 10 September of the current year.
    static bool isTeachersDay(Date date);

    // "猴(丙申)年 正月 初一" for a date from 8 February 1921 to 11 February
    // 2021 (lunar years 1921..2020, local time zone); "" outside that span.
    static std::string LunarForSolar(Date date);
    // The zodiac sign ("魔羯", "水瓶", ...), or "错误日期格式!" (month or day
    // out of range), "错误日期格式!!" (30 or 31 February), "错误日期格式!!!"
    // (31st of a 30-day month).
    static std::string getAstroWithMonth(std::int32_t month, std::int32_t day);
    // The zodiac animal of a year after 1803, "未知" before.
    static std::string getAmimalWithYear(std::int32_t year);

    // The server address kept in the user defaults ("kServerAddress"). An
    // empty text changes nothing.
    static void saveServerAddress(std::string_view address);
    static void removeServerAddress();
    static std::optional<std::string> getServerAddress();
};

}
