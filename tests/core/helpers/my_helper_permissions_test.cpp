// Permission checks with their settings alert, feature switches from the
// stored VipPermission rows, the signed-in checks and analytics events.
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/permissions.h"
#include "platform/foundation/settings.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"
#include "platform/vendor/usage_analytics.h"

#include "../store/store_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

using nlohmann::json;

// The alerts are compared with these texts in full, so a change of wording in the helper has to be
// made here too.
constexpr const char* kPhotoMessage = "请在系统的“设置->隐私->照片”中允许“露莫”访问您的相册。";
constexpr const char* kCameraMessage = "请在系统的“设置->隐私->相机”中允许“露莫”访问您的相机。";
constexpr const char* kMicrophoneMessage = "请在系统的“设置->隐私->麦克风”中允许“露莫”访问您的麦克风。";

// Gives null when no alert is showing or when the top one is of another type; the tests assert on
// it before they read its fields.
std::shared_ptr<CustomAlertView> topAlertView()
{
    return std::dynamic_pointer_cast<CustomAlertView>(AlertCenter::shared().topAlert());
}

// Alerts live in a shared center, so one left open would be seen by the next check. Button 0 is
// the cancel button, which closes an alert without opening the settings page. The loop relies on
// each answer removing the top alert.
void dismissAllAlerts()
{
    while (AlertCenter::shared().topAlert())
        AlertCenter::shared().answer(0);
}

// Only Denied counts as a refusal. An undecided or restricted status answers true without an
// alert, so a true result does not mean that access was granted.
TEST(PermissionAlerts, DeniedLibraryOrCameraAnswersFalseWithTheSettingsAlert)
{
    struct Case {
        PermissionKind kind;
        // Both checks are static and share a signature, so a plain function pointer lets one loop
        // run them.
        bool (*check)();
        const char* message;
    };
    const Case kinds[] = {
        { PermissionKind::PhotoLibrary, &MyHelper::hasPermissionForPhotoGallery, kPhotoMessage },
        { PermissionKind::Camera, &MyHelper::hasPermissionForCapture, kCameraMessage },
    };
    for (const auto& kind : kinds) {
        for (auto status : { AuthorizationStatus::NotDetermined, AuthorizationStatus::Restricted, AuthorizationStatus::Authorized }) {
            Permissions::shared().setAuthorizationStatus(kind.kind, status);
            EXPECT_TRUE(kind.check()) << kind.message << static_cast<int>(status);
            EXPECT_FALSE(AlertCenter::shared().topAlert());
        }
        Permissions::shared().setAuthorizationStatus(kind.kind, AuthorizationStatus::Denied);
        EXPECT_FALSE(kind.check());
        auto alert = topAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->message(), kind.message);
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "我知道了", "去设置" }));
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        dismissAllAlerts();
    }
}

// The settings button is found once by its title and once by its index, 1, which fixes both the
// wording and the order of the buttons. The first expectation also needs the shared application to
// have opened nothing earlier in the same process.
TEST(PermissionAlerts, OnlyGoToSettingsOpensTheApplicationsSettingsPage)
{
    auto& application = UIApplication::sharedApplication();
    MyHelper::showAlertWithTitle("相册", "不能访问");
    ASSERT_TRUE(AlertCenter::shared().answer("我知道了"));
    EXPECT_TRUE(application.openedURLs().empty());

    MyHelper::showAlertWithTitle(std::nullopt, "不能访问");
    ASSERT_TRUE(AlertCenter::shared().answer("去设置"));
    EXPECT_EQ(application.openedURLs(), (std::vector<std::string> { "prefs:root=com.corvil.sprout" }));

    // The identifier is set after an earlier alert has already used the default one, so it must be
    // read afresh for each alert and not remembered.
    Settings::shared().set(kBundleIdentifierKey, "com.example.kids");
    MyHelper::showAlertWithTitle(std::nullopt, "不能访问");
    ASSERT_TRUE(AlertCenter::shared().answer(1));
    EXPECT_EQ(application.openedURLs().back(), "prefs:root=com.example.kids");
    // The settings are shared by the whole process; without the reset, later tests would see the
    // changed identifier.
    Settings::shared().reset();
}

// The check returns a plain bool although the system may answer later. A known status decides at
// once, while an open question counts as yes for now, and a later refusal can only show the alert.
TEST(PermissionAlerts, MicrophoneAnswersWhatIsKnownWhenTheRequestReturns)
{
    auto& permissions = Permissions::shared();

    permissions.setAuthorizationStatus(PermissionKind::Microphone, AuthorizationStatus::Authorized);
    EXPECT_TRUE(MyHelper::hasRecordPermission());
    EXPECT_FALSE(AlertCenter::shared().topAlert());

    permissions.setAuthorizationStatus(PermissionKind::Microphone, AuthorizationStatus::Denied);
    EXPECT_FALSE(MyHelper::hasRecordPermission());
    ASSERT_TRUE(topAlertView());
    EXPECT_EQ(topAlertView()->message(), kMicrophoneMessage);
    dismissAllAlerts();

    // Asked for the first time: the answer comes after the call returned.
    permissions.setAuthorizationStatus(PermissionKind::Microphone, AuthorizationStatus::NotDetermined);
    // The call has already answered true by the time the user refuses, so a caller cannot take it
    // as final.
    EXPECT_TRUE(MyHelper::hasRecordPermission());
    EXPECT_EQ(permissions.pendingRecordRequestCount(), 1u);
    EXPECT_FALSE(AlertCenter::shared().topAlert());
    permissions.answerPendingRecordRequests(false);
    ASSERT_TRUE(topAlertView());
    EXPECT_EQ(topAlertView()->message(), kMicrophoneMessage);
    dismissAllAlerts();

    permissions.setAuthorizationStatus(PermissionKind::Microphone, AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(MyHelper::hasRecordPermission());
    // A late grant needs no message, so nothing may appear.
    permissions.answerPendingRecordRequests(true);
    EXPECT_FALSE(AlertCenter::shared().topAlert());
}

// The value is a set of bits: none at all means not allowed, and a single one, such as the badge,
// is enough.
TEST(PermissionAlerts, NotificationsAreAllowedWhenAnyTypeIs)
{
    struct Case {
        unsigned types;
        bool allowed;
    };
    for (const auto& c : { Case { UserNotificationTypeNone, false }, Case { UserNotificationTypeBadge, true },
             Case { UserNotificationTypeAlert | UserNotificationTypeSound, true } }) {
        Permissions::shared().setEnabledNotificationTypes(c.types);
        EXPECT_EQ(MyHelper::isAllowedNotification(), c.allowed) << c.types;
    }
}

// The three ids differ, so a lookup that confuses user, class and school cannot pass by chance.
constexpr int64_t kUserId = 42;
constexpr int64_t kClassId = 60;
constexpr int64_t kSchoolId = 600;

// Signs a user in, sets up an account with one class and stores that class as the current one.
// Class 60 belongs to school 600, which is also the default school of the rows savePermission
// writes.
struct SignedInTest : ::testing::Test {
    std::shared_ptr<AccountInfo> account = std::make_shared<AccountInfo>();

    void SetUp() override
    {
        testing::signIn(kUserId);
        account->userProfile = std::make_shared<UserProfile>();
        account->userProfile->userId = kUserId;
        account->userProfile->account = "13800000000";
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->isLogined = 1;
        auto model = std::make_shared<SimpleClassModel>();
        model->classId = kClassId;
        model->schoolId = kSchoolId;
        account->classes = { model };
        // The provider shares ownership of the same object the test holds, so a later change to a
        // field of account is visible to MyHelper.
        auto held = account;
        AccountInfo::setCurrentAccountProvider([held] { return held; });
        DBManager::sharedInstance().saveLongInformationItem(KEY_CURRENT_CLASS_ID, kClassId);
    }

    void TearDown() override
    {
        // The provider is global. Left in place, it would keep this test's account alive and
        // signed in for the tests that follow.
        AccountInfo::setCurrentAccountProvider(nullptr);
        Settings::shared().reset();
    }

    // The arguments follow the order open, free, currency, index and school. A failed assertion
    // here leaves only this helper and not the calling test, which goes on with the row missing.
    static void savePermission(const std::string& keyword, int64_t open, int64_t free, int64_t currency = 0,
        int64_t indexNum = 0, int64_t schoolId = kSchoolId)
    {
        VipPermission row;
        row.keyword = keyword;
        row.open = open;
        row.free = free;
        row.currency = currency;
        row.indexNum = indexNum;
        row.schoolId = schoolId;
        ASSERT_TRUE(DBManager::sharedInstance().saveData(row));
    }
};

TEST_F(SignedInTest, MenusAreOpenUnlessTheirSchoolsRowClosesThem)
{
    // With no rows stored, every menu is open, including the ids 7, 13 and -1 that have no
    // keyword.
    for (int64_t menu : { 1, 2, 7, 8, 12, 13, -1 })
        EXPECT_TRUE(MyHelper::isClassGroupMenuOpen(menu)) << menu << " without rows";

    // Only the first row closes a menu: it has open 0 and the user's own school. The album row is
    // open, and the summary row belongs to school 601, so menu 3 must stay open.
    savePermission("CLASS_NOTICE", 0, 0);
    savePermission("CLASS_ALBUM", 1, 0);
    savePermission("WEEK_SUMMARY", 0, 0, 0, 0, kSchoolId + 1);
    // A keyword that merely looks like a menu's must not match it.
    savePermission("CLASS_GROUP' or '1'='1", 0, 0);
    struct Case {
        int64_t menuId;
        bool open;
    };
    const Case cases[] = { { 2, false }, { 6, true }, { 3, true }, { 1, true }, { 7, true } };
    for (const auto& c : cases)
        EXPECT_EQ(MyHelper::isClassGroupMenuOpen(c.menuId), c.open) << c.menuId;
}

// The keyword links a menu id to its permission row. Id 7 has none although it lies inside the
// range, so ids cannot be treated as running without gaps.
TEST_F(SignedInTest, MenuKeywordsFollowTheMenuIds)
{
    const std::pair<int64_t, const char*> expected[] = { { 1, "CLASS_GROUP" }, { 2, "CLASS_NOTICE" }, { 3, "WEEK_SUMMARY" },
        { 4, "CLASS_COURSE" }, { 5, "SCHOOL_FOOD" }, { 6, "CLASS_ALBUM" }, { 8, "PEER_CHAT" }, { 9, "CLASS_MEMBER" },
        { 10, "ATTENDANCE" }, { 11, "TEACHER_GROUP" }, { 12, "PICTURE_BOOK" } };
    for (const auto& [menu, keyword] : expected)
        EXPECT_EQ(MyHelper::keywordForMenuId(menu), keyword);
    for (int64_t menu : { 0, 7, 13 })
        EXPECT_EQ(MyHelper::keywordForMenuId(menu), std::nullopt);
}

// A row needs both open and free, which rules out CLASS_ALBUM and ATTENDANCE. The remaining
// keywords turn into menu ids, such as CLASS_NOTICE into 2, while TEACHER_RECORD is listed under
// its own name. HELP meets both conditions and is still left out.
TEST_F(SignedInTest, FreeMenuListsOpenAndFreeFeatures)
{
    savePermission("CLASS_NOTICE", 1, 1);
    savePermission("TEACHER_RECORD", 1, 1);
    savePermission("CLASS_ALBUM", 1, 0);
    savePermission("ATTENDANCE", 0, 1);
    savePermission("HELP", 1, 1);
    savePermission("PICTURE_BOOK", 1, 1);
    // One entry per qualifying row, in the store's row order.
    std::vector<std::string> entries;
    // The list mixes numbers and strings, so each entry is turned into its JSON text to make them
    // comparable.
    for (const auto& entry : MyHelper::getFreeMenu())
        entries.push_back(entry.dump());
    // Sorting takes the store's row order out of the comparison. It works on text: the quotation
    // mark comes before digits, and 12 before 2.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string> { "\"TEACHER_RECORD\"", "12", "2" }));
}

// Without a row both features count as free. A teacher record row that is open but not free turns
// its switch off, and so does a picture book row that is free but not open.
TEST_F(SignedInTest, TeacherRecordAndPictureBookSwitches)
{
    EXPECT_TRUE(MyHelper::isTeacherRecordFree());
    EXPECT_TRUE(MyHelper::isPictrueBookFree());
    savePermission("TEACHER_RECORD", 1, 0);
    savePermission("PICTURE_BOOK", 0, 1);
    EXPECT_FALSE(MyHelper::isTeacherRecordFree());
    EXPECT_FALSE(MyHelper::isPictrueBookFree());
}

// A task needs to be open with a currency above 0, and the index sets the order: INVITE with 1
// comes before SHARE with 3. CLOSED would lead with 0 but is not open, and NO_REWARD pays nothing.
// HELP appears although it is closed and pays nothing, while PICTURE_BOOK is left out although it
// meets both conditions.
TEST_F(SignedInTest, TaskMenuIsRewardedOpenFeaturesAndHelpInOrder)
{
    savePermission("SHARE", 1, 0, 5, 3);
    savePermission("HELP", 0, 0, 0, 9);
    savePermission("INVITE", 1, 0, 10, 1);
    savePermission("NO_REWARD", 1, 0, 0, 2);
    savePermission("CLOSED", 0, 0, 10, 0);
    savePermission("PICTURE_BOOK", 1, 0, 10, 4);
    std::vector<std::string> keywords;
    for (const auto& row : MyHelper::getSupportTaskMenu())
        keywords.push_back(row->keyword);
    EXPECT_EQ(keywords, (std::vector<std::string> { "INVITE", "SHARE", "HELP" }));
}

TEST_F(SignedInTest, AudioBookTabBelongsToTheConfiguredAccountOnly)
{
    EXPECT_FALSE(MyHelper::isShowTabBarAudioPlayBtnItem());
    Settings::shared().set(kAudioBookAccountKey, "13800000000");
    EXPECT_TRUE(MyHelper::isShowTabBarAudioPlayBtnItem());
    Settings::shared().set(kAudioBookAccountKey, "13900000000");
    EXPECT_FALSE(MyHelper::isShowTabBarAudioPlayBtnItem());
    // Both values are now empty and therefore equal. That must not count as a match, or the tab
    // would show for an account without a name when nothing is configured.
    account->userProfile->account = "";
    Settings::shared().set(kAudioBookAccountKey, "");
    EXPECT_FALSE(MyHelper::isShowTabBarAudioPlayBtnItem());
}

TEST_F(SignedInTest, CurrentUserIsTheAccountsProfile)
{
    EXPECT_TRUE(MyHelper::isCurrentUser(kUserId));
    EXPECT_FALSE(MyHelper::isCurrentUser(kUserId + 1));
    // Without an account there is no profile to compare, so even the right id is refused.
    AccountInfo::setCurrentAccountProvider(nullptr);
    EXPECT_FALSE(MyHelper::isCurrentUser(kUserId));
}

// Reports whatever class name it is given, so a single type can play the sign-in screen or any
// other. The sign-in search goes by that name and not by the C++ type.
struct Screen : UIViewController {
    explicit Screen(std::string name)
        : m_name(std::move(name))
    {
    }
    std::string className() const override { return m_name; }
    std::string m_name;
};

TEST_F(SignedInTest, GuestIsSentToSignInOverTheWindowsRoot)
{
    EXPECT_TRUE(MyHelper::isVisitorLogined());

    // The guest check presents over the root of the key window, so window, root and scene must all
    // be ready before the account is turned into a guest.
    auto window = std::make_shared<UIWindow>(CGRect { 0, 0, 320, 568 });
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto signIn = std::make_shared<Screen>("LoginViewController");
    // The factory hands out the one instance made above, so the test can later check that exactly
    // this screen was presented.
    StoryboardRegistry::shared().registerScene("Login", "login", [signIn] { return UINavigationController::make(signIn); });

    account->loginInfo->isLogined = 0;
    EXPECT_FALSE(MyHelper::isVisitorLogined());
    auto presented = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), signIn);
    EXPECT_EQ(signIn->valueForKey("isSetRootVC"), json(false));
    EXPECT_TRUE(MyHelper::isNavgationVCHaveLoginVC(signIn));
    EXPECT_TRUE(MyHelper::isNavgationVCHaveLoginVC(presented));
    // The root presents the sign-in stack but is not part of it, and presenting alone does not
    // count.
    EXPECT_FALSE(MyHelper::isNavgationVCHaveLoginVC(root));
    // The registry is shared, and the registered factory also keeps the sign-in screen alive until
    // it is removed.
    StoryboardRegistry::shared().unregisterScene("Login", "login");
}

// A missing account is handled like a guest as far as the answer goes, without reading any login
// state.
TEST_F(SignedInTest, WithoutAnyAccountTheGuestCheckAnswersFalse)
{
    AccountInfo::setCurrentAccountProvider(nullptr);
    EXPECT_FALSE(MyHelper::isVisitorLogined());
}

// The search covers the whole navigation stack: the register screen on top is not the sign-in
// screen, but one lies below it. A screen outside any stack and a null screen both answer false.
TEST(LoginStack, ScreensBelowSignInAreFoundInTheStack)
{
    auto home = std::make_shared<Screen>("HomeViewController");
    auto navigation = UINavigationController::make(home);
    EXPECT_FALSE(MyHelper::isNavgationVCHaveLoginVC(home));
    auto signIn = std::make_shared<Screen>("LoginViewController");
    navigation->pushViewController(signIn, false);
    auto next = std::make_shared<Screen>("RegisterViewController");
    navigation->pushViewController(next, false);
    EXPECT_TRUE(MyHelper::isNavgationVCHaveLoginVC(next));
    EXPECT_FALSE(MyHelper::isNavgationVCHaveLoginVC(std::make_shared<Screen>("Alone")));
    EXPECT_FALSE(MyHelper::isNavgationVCHaveLoginVC(nullptr));
}

// The argument list is wrapped once more, so two arguments are reported as one element holding
// both, not as two elements. Without a list, a single placeholder argument is sent.
TEST(Analytics, EventsCarryTheArgumentListAsTheirOneElement)
{
    struct Case {
        const char* eventId;
        std::optional<std::vector<std::string>> args;
        json reported;
    };
    const Case cases[] = {
        { "classgroup_classnotice_loadmore", std::nullopt, json::array({ json::array({ "arg1" }) }) },
        { "lumoshow_featured_loadmore", std::vector<std::string> { "offset:20" }, json::array({ json::array({ "offset:20" }) }) },
        { "topic_detail_share", std::vector<std::string> { "a", "b" }, json::array({ json::array({ "a", "b" }) }) },
    };
    for (const auto& c : cases)
        MyHelper::addZadTrackCustomEvent(c.eventId, c.args);
    auto events = UsageAnalytics::shared().events();
    // The recorder is shared, so this also requires that no event was reported earlier in the
    // process. Stopping here on a mismatch keeps the loop from reading past the end of cases.
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].eventId, cases[i].eventId);
        EXPECT_EQ(events[i].arguments, cases[i].reported) << cases[i].eventId;
    }
}

}
}
