#pragma once

#include "core/helpers/date_helper.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// Application-wide class helper: image, file and web-page addresses, the
// mobile-number check, text measuring, lunar-calendar and zodiac texts, the
// empty-state view, the stored server address. Keeps no state of its own.
// Methods that read the main screen or make views belong on the main
// thread; the others may be called from any thread. An address or key that
// is absent, a JSON null or empty arrives as the empty text and counts as
// missing.
//
// The image and file servers come from the settings "imageHostBase" and
// "fileHostBase" (scheme and host, no trailing slash; compiled-in defaults),
// the web host from webHostName() (always with port 80).
class MyHelper {
public:
    MyHelper() = delete;

    // The main screen's width in pixels (points x scale, truncated) reduced
    // to 320, 480, 640, 720 or 1280.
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
    // The picture-book payment page of the current child, signed in with the
    // current account's session key (percent-encoded; empty without an
    // account).
    static std::string getNotPayBookUrl();

    // The size of the text in the system font of that size wrapped at the
    // width, by the platform's one text-measuring rule.
    static platform::CGSize textFrameWithString(std::string_view text, float width, std::int64_t fontSize);
    // The same for the whole text; an empty text measures as " ".
    static platform::CGSize textAttributedStringFrame(std::string_view text, float width, std::int64_t fontSize);
    // The height of one line: "测试" measured across the main screen.
    static double textOfAlineHeightWithFontSize(std::int64_t fontSize);

    // A new, unplaced view the screen's width wide and (height - 64) / 2
    // high: the picture "no_data_error_new" (150 x 150, centred, 35 from the
    // top) over the text in one centred line.
    static platform::UIViewPtr showNoDataWithString(std::string_view text);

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
