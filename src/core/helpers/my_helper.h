#pragma once

#include "core/helpers/date_helper.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

struct VipPermission;

// The dashboard tab a screen opened from a push is shown on.
enum class PushTab { ClassGroup, Discover, Setting };

// The screen a tapped push opens and the tab it belongs on.
struct PushRoute {
    platform::UIViewControllerPtr screen;
    PushTab tab { PushTab::ClassGroup };
};

// What the layers above supply at start-up for MyHelper's routing.
struct MyHelperHooks {
    // Makes the class current and requests its data (the service layer).
    std::function<void(std::int64_t classId)> switchClass;
    // The dashboard's tab bar, whose tabs are navigation controllers (the
    // application shell); null while there is none.
    std::function<std::shared_ptr<platform::UITabBarController>()> dashboard;
    // The index of a tab on the dashboard, which depends on the account's
    // role and extra tabs (the application shell).
    std::function<std::optional<std::size_t>(PushTab)> tabIndex;
};

// The setting that names the account which gets the audio-book tab.
inline constexpr const char* kAudioBookAccountKey = "audioBookAccount";
// The setting of the application's bundle identifier (settings page address).
inline constexpr const char* kBundleIdentifierKey = "bundleIdentifier";
inline constexpr const char* kDefaultBundleIdentifier = "com.corvil.sprout";

// Application-wide class helper: image, file and web-page addresses, the
// mobile-number check, text measuring, lunar-calendar and zodiac texts, the
// empty-state view, the stored server address; permission checks, feature
// switches, the signed-in user and class, push routing and analytics events.
// Keeps no state of its own beyond the hooks the upper layers install.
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

    // "猴(丙申)年 正月 初一" for a date from 8 February 1921 to 8 February
    // 2100 (lunar years 1921..2099, local time zone); "" outside that span.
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

    // Permissions. A denied photo library or camera answers false after the
    // settings alert; every other status answers true.
    static bool hasPermissionForPhotoGallery();
    static bool hasPermissionForCapture();
    // Asks for the microphone. False only when the refusal is known before
    // the request returns; the settings alert is shown whenever the refusal
    // arrives.
    static bool hasRecordPermission();
    // An alert with the cancel button "我知道了" and "去设置", which opens the
    // application's page of the system settings.
    static void showAlertWithTitle(const std::optional<std::string>& title, std::string_view message);
    static bool isAllowedNotification();

    // Feature switches from the stored VipPermission rows; a feature without
    // a row is open.
    // The keyword of a class-group menu id, none for ids without one.
    static std::optional<std::string> keywordForMenuId(std::int64_t menuId);
    // The row of the menu's keyword for the current class's school decides.
    static bool isClassGroupMenuOpen(std::int64_t menuId);
    // For each row open and free: "TEACHER_RECORD" as text, a menu keyword
    // as its menu id (number); other keywords give nothing.
    static nlohmann::json getFreeMenu();
    static bool isTeacherRecordFree();
    static bool isPictrueBookFree();
    // Rows by indexNum: open with a reward, or "HELP"; never "PICTURE_BOOK".
    static std::vector<std::shared_ptr<VipPermission>> getSupportTaskMenu();
    // True for the one account named by the setting "audioBookAccount".
    static bool isShowTabBarAudioPlayBtnItem();

    // The signed-in user, class and state.
    static bool isCurrentUser(std::int64_t userId);
    // The class id as text or number.
    static bool isCurrentClass(const nlohmann::json& classId);
    // Makes the class current and requests its data through the installed
    // hook; nothing for an absent id or one not above 0.
    static void switchClass(const nlohmann::json& classId);
    // True when signed in; otherwise presents the sign-in scene modally over
    // the key window's root and answers false.
    static bool isVisitorLogined();
    // Whether the screen's navigation stack holds a sign-in screen.
    static bool isNavgationVCHaveLoginVC(const platform::UIViewControllerPtr& screen);
    static platform::UIViewControllerPtr viewControllerWithStoryboardName(const std::string& storyboardName,
        const std::string& viewControllerIdentifier);

    // Push routing. The payload ("type", "dataId") names a screen; classes
    // are switched first where the type says so, and only to a class of the
    // signed-in account: a payload naming another class opens nothing.
    static std::optional<PushRoute> pushRouteWithPayload(const nlohmann::json& payload);
    // The screen of the notification whose object is the payload (a
    // nlohmann::json object), or null.
    static platform::UIViewControllerPtr viewControllerWithNotification(const platform::Notification& notification);
    // Shows the screen on its tab of the dashboard: selects the tab, returns
    // its stack to the root, pushes the screen and returns the tab selected
    // before to its root. False without a dashboard or such a tab.
    static bool showPushRoute(const PushRoute& route);
    // Routes and shows the notification's payload; false when nothing opened.
    static bool openViewControllerWithNotification(const platform::Notification& notification);
    static void setHooks(MyHelperHooks hooks);
    // The hooks installed now.
    static MyHelperHooks hooks();

    // Reports a custom event to the usage-analytics client with a one-element
    // list holding the arguments (["arg1"] when none are given).
    static void addZadTrackCustomEvent(std::string_view eventId, const std::optional<std::vector<std::string>>& args);
};

}
