/*
 * Answers yes-or-no questions about what the user may do and see, from three sources: system
 * permission states, VipPermission rows in the database, and the current account. Refused photo,
 * camera and microphone access leads to one shared alert that can jump to the system settings. The
 * menu checks join numeric menu ids to row keywords through one table, and the single-row checks
 * treat a missing row as permission given. The login check also acts: without a logged-in account
 * it presents the login screen.
 */
#include "core/helpers/my_helper.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "kit/alert_builders.h"

#include "platform/foundation/permissions.h"
#include "platform/foundation/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"
#include "platform/vendor/usage_analytics.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sprout {

namespace {

// Ids are not contiguous (7 has no entry), so lookups search the pairs instead of indexing by id.
constexpr std::array<std::pair<std::int64_t, const char*>, 11> kMenuKeywords { {
    { 1, "CLASS_GROUP" },
    { 2, "CLASS_NOTICE" },
    { 3, "WEEK_SUMMARY" },
    { 4, "CLASS_COURSE" },
    { 5, "SCHOOL_FOOD" },
    { 6, "CLASS_ALBUM" },
    { 8, "PEER_CHAT" },
    { 9, "CLASS_MEMBER" },
    { 10, "ATTENDANCE" },
    { 11, "TEACHER_GROUP" },
    { 12, "PICTURE_BOOK" },
} };

constexpr const char* kTeacherRecord = "TEACHER_RECORD";
constexpr const char* kPictureBook = "PICTURE_BOOK";
constexpr const char* kHelp = "HELP";

// Returns true when access is not denied. Any status other than Denied passes without an alert,
// including one where the user has not been asked yet.
bool deniedWithAlert(PermissionKind kind, std::string_view message)
{
    if (platform::Permissions::shared().authorizationStatus(kind) != AuthorizationStatus::Denied)
        return true;
    MyHelper::showAlertWithTitle(std::nullopt, message);
    return false;
}

std::shared_ptr<VipPermission> firstPermission(const Condition& condition)
{
    return DBManager::sharedInstance().loadTableFirstData<VipPermission>(condition);
}

}

bool MyHelper::hasPermissionForPhotoGallery()
{
    return deniedWithAlert(PermissionKind::PhotoLibrary, "请在系统的“设置->隐私->照片”中允许“露莫”访问您的相册。");
}

bool MyHelper::hasPermissionForCapture()
{
    return deniedWithAlert(PermissionKind::Camera, "请在系统的“设置->隐私->相机”中允许“露莫”访问您的相机。");
}

// Starts from true and turns false only if a refusal arrives before the request returns. A refusal
// that arrives later cannot change the returned value, but still shows the alert.
bool MyHelper::hasRecordPermission()
{
    // The answer may come later than the request returns; the shared flag
    // outlives this call for that case.
    auto answer = std::make_shared<bool>(true);
    platform::Permissions::shared().requestRecordPermission([answer](bool granted) {
        if (granted)
            return;
        *answer = false;
        showAlertWithTitle(std::nullopt, "请在系统的“设置->隐私->麦克风”中允许“露莫”访问您的麦克风。");
    });
    return *answer;
}

void MyHelper::showAlertWithTitle(const std::optional<std::string>& title, std::string_view message)
{
    // Only button index 1 opens the settings; any other choice just ends the alert.
    auto alert = platform::CustomAlertView::make(title, std::string(message), "我知道了", "去设置", [](bool, long index) {
        if (index != 1)
            return;
        // The settings address ends in the bundle identifier, taken from the stored settings with
        // kDefaultBundleIdentifier passed as the fallback.
        std::string bundle = platform::Settings::shared().value(kBundleIdentifierKey, kDefaultBundleIdentifier);
        platform::UIApplication::sharedApplication().openURL("prefs:root=" + bundle);
    });
    alert->show();
}

bool MyHelper::isAllowedNotification()
{
    return platform::Permissions::shared().enabledNotificationTypes() != platform::UserNotificationTypeNone;
}

std::optional<std::string> MyHelper::keywordForMenuId(std::int64_t menuId)
{
    for (const auto& [id, keyword] : kMenuKeywords) {
        if (id == menuId)
            return keyword;
    }
    return std::nullopt;
}

// Open is the default: an id without a keyword or a school without a row for it gives true, and
// only a row with open equal to 0 closes the menu.
bool MyHelper::isClassGroupMenuOpen(std::int64_t menuId)
{
    auto keyword = keywordForMenuId(menuId);
    if (!keyword)
        return true;
    std::int64_t classId = DBManager::sharedInstance().getLongInformationItem(KEY_CURRENT_CLASS_ID);
    auto account = AccountInfo::currentAccount();
    // The row is looked up per school, and the school follows from the current class; without an
    // account the query runs with school 0.
    std::int64_t schoolId = account ? account->getSchoolIdWithClassId(classId) : 0;
    auto row = firstPermission({ " where keyword = ? and schoolId = ?", { *keyword, schoolId } });
    return !row || row->open != 0;
}

// Builds a mixed array: TEACHER_RECORD goes in as its keyword text, other menus as numeric ids.
// Readers must handle both kinds. Rows whose keyword is not in kMenuKeywords are left out, and
// entries follow the order in which the rows were loaded.
nlohmann::json MyHelper::getFreeMenu()
{
    auto menus = nlohmann::json::array();
    for (const auto& row : DBManager::sharedInstance().loadTableData<VipPermission>()) {
        // Both flags are needed; a free menu that is not open is not listed.
        if (row->open == 0 || row->free == 0)
            continue;
        if (row->keyword == kTeacherRecord) {
            menus.push_back(row->keyword);
            continue;
        }
        for (const auto& [id, keyword] : kMenuKeywords) {
            if (row->keyword == keyword)
                menus.push_back(id);
        }
    }
    return menus;
}

// Asks without a school, unlike isClassGroupMenuOpen, so the first row with the keyword decides.
// No row means true.
bool MyHelper::isTeacherRecordFree()
{
    auto row = firstPermission({ " where keyword = ?", { std::string(kTeacherRecord) } });
    return !row || row->free != 0;
}

// The answer comes from the row's open flag, and true is returned when there is no row.
bool MyHelper::isPictrueBookFree()
{
    auto row = firstPermission({ " where keyword = ?", { std::string(kPictureBook) } });
    return !row || row->open != 0;
}

std::vector<std::shared_ptr<VipPermission>> MyHelper::getSupportTaskMenu()
{
    auto rows = DBManager::sharedInstance().loadTableData<VipPermission>();
    // A stable sort keeps rows with equal indexNum in load order, so the menu does not reshuffle
    // between calls on the same data.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->indexNum < b->indexNum; });
    std::vector<std::shared_ptr<VipPermission>> menu;
    for (const auto& row : rows) {
        if (row->keyword == kPictureBook)
            continue;
        // HELP is listed whatever its flags say; other rows need both open and currency set.
        if ((row->open != 0 && row->currency != 0) || row->keyword == kHelp)
            menu.push_back(row);
    }
    return menu;
}

bool MyHelper::isShowTabBarAudioPlayBtnItem()
{
    auto named = platform::Settings::shared().value(kAudioBookAccountKey);
    // An empty stored name counts as none, so it cannot match an account whose own name is empty.
    if (!named || named->empty())
        return false;
    auto account = AccountInfo::currentAccount();
    return account && account->userProfile && account->userProfile->account == *named;
}

bool MyHelper::isCurrentUser(std::int64_t userId)
{
    auto account = AccountInfo::currentAccount();
    return account && account->userProfile && account->userProfile->userId == userId;
}

// Has a side effect when it returns false: the login screen is presented over the key window's
// root controller, if there is one. Callers can simply stop on false and need not open the login
// themselves.
bool MyHelper::isVisitorLogined()
{
    auto account = AccountInfo::currentAccount();
    if (account && account->loginInfo && account->loginInfo->isLogined != 0)
        return true;

    auto login = viewControllerWithStoryboardName("Login", "login");
    // The storyboard may give a navigation controller around the login screen. The flag below
    // belongs on the screen inside, so the top controller is unwrapped first and set before
    // anything is presented.
    platform::UIViewControllerPtr top = login;
    if (auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(login)) {
        if (auto shown = navigation->topViewController())
            top = shown;
    }
    if (top)
        top->setValue("isSetRootVC", false);
    if (auto window = platform::UIApplication::sharedApplication().keyWindow()) {
        if (const auto& root = window->rootViewController())
            root->presentViewController(login, false);
    }
    return false;
}

bool MyHelper::isNavgationVCHaveLoginVC(const platform::UIViewControllerPtr& screen)
{
    if (!screen)
        return false;
    // Accepts either a navigation controller itself or a screen held by one; without any
    // navigation stack the answer is false.
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(screen);
    if (!navigation)
        navigation = screen->navigationController();
    if (!navigation)
        return false;
    const auto& stack = navigation->viewControllers();
    // The whole stack is searched, so a login screen covered by later screens is found too.
    return std::any_of(stack.begin(), stack.end(),
        [](const auto& controller) { return controller->className() == "LoginViewController"; });
}

platform::UIViewControllerPtr MyHelper::viewControllerWithStoryboardName(const std::string& storyboardName,
    const std::string& viewControllerIdentifier)
{
    return platform::UIStoryboard::storyboardWithName(storyboardName).instantiateViewControllerWithIdentifier(viewControllerIdentifier);
}

void MyHelper::addZadTrackCustomEvent(std::string_view eventId, const std::optional<std::vector<std::string>>& args)
{
    // Absent args become the placeholder list, while an empty vector stays an empty list. The list
    // is then wrapped once more, so the event receives [["arg1"]] or, for args a and b,
    // [["a","b"]].
    nlohmann::json list = args ? nlohmann::json(*args) : nlohmann::json::array({ "arg1" });
    platform::UsageAnalytics::shared().event(eventId, nlohmann::json::array({ list }));
}

}
