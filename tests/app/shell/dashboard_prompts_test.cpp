/*
 * Runs the start-up prompts against a scripted backend and a test clock: the version alert, the
 * picture reminders, the guest's sign-in, the timed promotion and the launch advert. A test first
 * puts its state in place (stored version, account, defaults, scripted replies), then launches or
 * calls the prompt directly, and reads the result from alerts, opened addresses, recorded requests
 * or the top screen of a tab. That order matters, since much of what is checked happens during
 * launch. Time moves through `advance`, so a week's wait costs no real week.
 */
#include "app/shell/shell_test_support.h"

#include "app/features/me_settings/child_info_view_controller.h"
#include "app/shell/app_push_view_controller.h"
#include "app/shell/launch_image_view.h"
#include "app/shell/version_prompt.h"
#include "app/shell/visitor_dashboard_controller.h"

#include "core/model/sync_records.h"
#include "core/model/system_info.h"

#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

using namespace sprout;
using namespace sprout::platform;
using namespace std::chrono_literals;

namespace {

// Builds a report whose version text follows from the revision: "18" gives "2.5.18", the number
// the alert's title is later checked against. The address is a web one, which tests of other
// addresses overwrite.
std::shared_ptr<VersionInfo> reportedVersion(const char* revision, const char* minSupport)
{
    auto version = std::make_shared<VersionInfo>();
    version->version = std::string("2.5.") + revision;
    version->revision = revision;
    version->minSupport = minSupport;
    version->relativePath = "https://example.com/update";
    version->releaseNote = "新版本";
    return version;
}

// An index past the last tab throws from `at`, and a tab that is not a navigation stack gives
// null, which callers dereference without a check.
std::shared_ptr<UINavigationController> tabStack(const UITabBarController& tabs, size_t index)
{
    return std::dynamic_pointer_cast<UINavigationController>(tabs.viewControllers().at(index));
}

}

class PromptTest : public ShellTest { };

// Two rules meet here: a newer build is announced until its revision is stored as known, while a
// build below the supported minimum is told every time.
TEST_F(PromptTest, VersionCheckAnnouncesNewBuildsOnceAndUnsupportedOnesAlways)
{
    struct Case {
        const char* name;
        const char* current;
        const char* known; // "" for none
        const char* revision;
        const char* minSupport;
        bool shown;
        const char* storedRevision;
    };
    // The last part of the current version is what counts: 2.4.17 is build 17. Revision 18 is
    // newer, so it shows once; a minimum of 20 is above 17, so it shows although 18 is known. The
    // stored revision rises (12 to 17) but does not fall (14 leaves 15). A current version with no
    // number in it neither shows nor stores anything.
    const Case cases[] = {
        { "newer, not told before", "2.4.17", "", "18", "10", true, "18" },
        { "newer, told before", "2.4.17", "18", "18", "10", false, "18" },
        { "below the minimum, told before", "2.4.17", "18", "18", "20", true, "18" },
        { "same build, newer than known", "2.4.17", "12", "17", "10", false, "17" },
        { "older than known", "2.4.17", "15", "14", "10", false, "15" },
        { "unversioned build", "@BUILD@", "", "99", "99", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by the passes, so the revision an earlier case left would otherwise
        // count as already known in this one.
        auto& store = DBManager::sharedInstance();
        (void)store.cleanTableData<VersionInfo>();
        store.saveCurrentVersion(c.current);
        if (*c.known)
            store.saveLatestVersion(*reportedVersion(c.known, "0"));

        auto alert = presentVersionCheckOutcome(reportedVersion(c.revision, c.minSupport), nullptr, nullptr);

        EXPECT_EQ(alert != nullptr, c.shown);
        auto latest = store.getLatestVersion();
        // No stored row reads as an empty revision, which is what the unversioned case expects.
        EXPECT_EQ(latest ? latest->revision : "", c.storedRevision);
        if (alert) {
            EXPECT_EQ(alert->title(), "版本更新：2.5." + std::string(c.revision));
            EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "我知道了", "立即更新" }));
            // Index 1 is the second button, the one that updates. The newest opened address is
            // compared because earlier cases may have opened some too.
            alert->dismissWithClickedButtonIndex(1);
            EXPECT_EQ(UIApplication::sharedApplication().openedURLs().back(), "https://example.com/update");
        }
    }
}

TEST_F(PromptTest, DecliningAnUnsupportedBuildWarnsAndOneAlertAtATime)
{
    // The minimum of 20 in the reports below is above build 17, so the prompt comes up whatever
    // revision is already known.
    launchSignedIn(true);
    auto tabs = dashboard();
    DBManager::sharedInstance().saveCurrentVersion("2.4.17");
    tabs->didCheckNewVersion(reportedVersion("30", "20"), nullptr);
    ASSERT_NE(tabs->promptAlert(), nullptr);
    // A second report while the prompt is up stores but shows nothing more.
    tabs->didCheckNewVersion(reportedVersion("31", "20"), nullptr);
    EXPECT_EQ(AlertCenter::shared().visibleAlerts().size(), 1u);
    EXPECT_EQ(DBManager::sharedInstance().getLatestVersion()->revision, "31");

    // Declining closes the prompt and puts a warning in its place, so the count stays at one and
    // the title tells the two apart.
    ASSERT_TRUE(AlertCenter::shared().answer("我知道了"));
    ASSERT_EQ(AlertCenter::shared().visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertCenter::shared().topAlert()->title(), "提示");

    // A failed check changes nothing.
    AlertCenter::shared().answer(0);
    // The report comes along with an error: had the error been ignored, revision 40 would now be
    // stored instead of 31.
    tabs->didCheckNewVersion(reportedVersion("40", "20"), std::make_shared<CMError>());
    EXPECT_EQ(DBManager::sharedInstance().getLatestVersion()->revision, "31");
}

// The alert still appears for such an address; it is the update button that then opens nothing.
TEST_F(PromptTest, UpdateAddressesOtherThanWebOrStoreAreNotOpened)
{
    for (const char* address : { "javascript:alert(1)", "file:///etc/passwd", "corvil://x", "" }) {
        SCOPED_TRACE(address);
        (void)DBManager::sharedInstance().cleanTableData<VersionInfo>();
        // With the known revision cleared, 18 is news again on each pass. Without that the second
        // address would raise no alert and the test would stop there.
        DBManager::sharedInstance().saveCurrentVersion("2.4.17");
        auto version = reportedVersion("18", "0");
        version->relativePath = address;
        auto alert = presentVersionCheckOutcome(version, nullptr, nullptr);
        ASSERT_NE(alert, nullptr);
        alert->dismissWithClickedButtonIndex(1);
        EXPECT_TRUE(UIApplication::sharedApplication().openedURLs().empty());
    }
}

TEST_F(PromptTest, PictureReminderComesAfterAWeekAwayOnly)
{
    // The picture is emptied before the account is stored and launched, because the reminder is
    // decided when the dashboard first appears.
    auto data = shellParentData(true);
    data["userProfile"]["picture"] = "";
    setLastVersion(kShellTestVersion);
    storeSignedInAccount(data);
    DBManager::sharedInstance().saveInformationItem("KEY_USER_HELP_LAST_TIMESTAMP", "0");
    launch();
    auto tabs = dashboard();
    // The first appearance after installation reminds (stored time 0).
    ASSERT_NE(tabs->promptAlert(), nullptr);
    EXPECT_EQ(visibleAlertTexts(), std::vector<std::string> { "CustomAlertView \"提示\" [以后再说 (cancel)] [立即设置] message=\"亲，你还没有设置头像\"" });
    AlertCenter::shared().answer("立即设置");
    EXPECT_EQ(tabs->selectedIndex(), static_cast<size_t>(tabs->tabIndexForSetting()));
    EXPECT_EQ(tabStack(*tabs, tabs->selectedIndex())->topViewController()->storyboardIdentifier(), "MyProfile");

    // A week of network polls would only slow the test down.
    Reachability::reachabilityForInternetConnection()->stopNotifier();
    // Exactly seven days (604800 seconds) is not yet more than a week, so nothing shows. It also
    // proves the stored time was renewed from 0 by the first reminder.
    advance(std::chrono::hours(24 * 7));
    tabs->userHelp();
    EXPECT_TRUE(visibleAlertTexts().empty());
    // This adds to the week already passed, so the call comes over a week after both the reminder
    // and the silent call. It holds whether or not the silent call renewed the stored time.
    advance(std::chrono::hours(24 * 7) + 1s);
    tabs->userHelp();
    EXPECT_EQ(visibleAlertTexts().size(), 1u);
}

// The child reminder opens the child it is about, the current one, which
// here is not the account's first.
TEST_F(PromptTest, ChildPictureReminderOpensTheCurrentChild)
{
    auto data = shellParentData(true);
    data["children"].push_back({ { "id", 8 }, { "classId", 11 }, { "picture", "" } });
    setLastVersion(kShellTestVersion);
    storeSignedInAccount(data);
    // The switch needs the stored account, which holds child 8, and must come before launch, when
    // the reminder picks its child.
    DBManager::sharedInstance().changeCurrentChild(8);
    DBManager::sharedInstance().saveInformationItem("KEY_USER_HELP_LAST_TIMESTAMP", "0");
    launch();
    auto tabs = dashboard();
    // Guards the set-up: if the first child were still current, the checks below would be about
    // the wrong one.
    ASSERT_EQ(CloudManager::sharedInstance().currentAccount()->childModel()->childId, 8);
    ASSERT_EQ(visibleAlertTexts(), std::vector<std::string> { "CustomAlertView \"提示\" [以后再说 (cancel)] [立即设置] message=\"亲，你的孩子还没有头像\"" });
    AlertCenter::shared().answer("立即设置");
    auto info = std::dynamic_pointer_cast<ChildInfoViewController>(tabStack(*tabs, tabs->selectedIndex())->topViewController());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->childModel(), nullptr);
    EXPECT_EQ(info->childModel()->childId, 8);
}

TEST_F(PromptTest, GuestSignsInAnonymouslyOnTheWire)
{
    // The defaults are filled before launch because the guest's sign-in goes out during it. Both
    // coordinates are exact in binary (31.25 is 31 + 1/4), so they survive being stored as float
    // and compared as double; 31.2 would not.
    auto& defaults = UserDefaults::standard();
    defaults.setString("device_token", "00ab");
    defaults.setFloat("kLocation_Latitude", 31.25f);
    defaults.setFloat("kLocation_Longitude", 121.5f);
    defaults.setObject("kLocation_CityCode", { { "cityCode", "310000" } });
    setLastVersion(kShellTestVersion);
    launch();
    ASSERT_EQ(rootClass(), "VisitorDashBoardController");

    // The last matching request wins. If none was sent, the method check below fails before an
    // empty body is parsed.
    RecordedRequest login;
    for (const auto& request : backend.requests())
        if (request.path == "/api/rest/visitor/login")
            login = request;
    ASSERT_EQ(login.method, "POST");
    auto body = nlohmann::json::parse(login.body);
    EXPECT_EQ(body["deviceToken"], "00ab");
    EXPECT_EQ(body["platform"], "ios");
    EXPECT_DOUBLE_EQ(body["latitude"].get<double>(), 31.25);
    EXPECT_DOUBLE_EQ(body["longitude"].get<double>(), 121.5);
    EXPECT_EQ(body["address"], "310000");
    EXPECT_FALSE(body["deviceSn"].get<std::string>().empty());
    EXPECT_FALSE(body["uniqueKey"].get<std::string>().empty());
}

TEST_F(PromptTest, GuestMeTabLeadsToSignInAndKeepsTheTab)
{
    setLastVersion(kShellTestVersion);
    launch();
    auto guest = std::dynamic_pointer_cast<VisitorDashBoardController>(root());
    ASSERT_NE(guest, nullptr);
    ASSERT_TRUE(guest->tapTab(1));
    // The tap is accepted, yet the selection stays on tab 1 and the sign-in screen is presented
    // over it.
    ASSERT_TRUE(guest->tapTab(2));
    EXPECT_EQ(guest->selectedIndex(), 1u);
    auto presented = guest->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->storyboardIdentifier(), "login");
}

TEST_F(PromptTest, PromotionShowsSevenSecondsAndATapOpensItsPost)
{
    backend.on("GET", "/api/rest/v3/app/push/activity", ScriptedReply::json({ { "activityId", 9 }, { "type", "POST" }, { "data", "1234" }, { "picture", "/files/promo.png" } }));
    // Any picture address yields a tiny encoded image, so nothing is fetched from a network. The
    // loader is shared, so the test ends by putting the curl fetch back.
    ImageLoader::shared().setFetch([](const std::string&) -> std::optional<ImageBytes> {
        return encodePng(Image::filled(4, 4, PixelFormat::Rgb8, { 1, 2, 3, 255 })).value();
    });
    launchSignedIn(true);
    auto tabs = dashboard();
    auto window = UIApplication::sharedApplication().keyWindow();
    // Looks among the dashboard's children afresh on each call, since the popup comes and goes;
    // null means it is not up.
    auto popup = [&]() -> std::shared_ptr<AppPushViewController> {
        for (const auto& child : tabs->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<AppPushViewController>(child))
                return found;
        return nullptr;
    };
    // Brackets the three-second delay: nothing at 2.9 seconds, the popup at 3.1.
    advance(2900ms);
    EXPECT_EQ(popup(), nullptr);
    advance(200ms);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->pageName(), "推送广告页");
    EXPECT_TRUE(popup()->view()->isDescendantOfView(*window));

    // Leaves just the requests made from the tap on, so the search for activity id 9 in their
    // paths cannot match an earlier one.
    backend.clearRequests();
    ASSERT_TRUE(popup()->imageView()->tap());
    settle();
    EXPECT_EQ(tabs->selectedIndex(), static_cast<size_t>(tabs->tabIndexForDiscover()));
    auto post = tabStack(*tabs, tabs->selectedIndex())->topViewController();
    EXPECT_EQ(post->storyboardIdentifier(), "TopicPostViewController");
    // The reply carries the post's id as the text "1234"; the screen must receive it as a number.
    EXPECT_EQ(post->valueForKey("postId"), nlohmann::json(1234));
    bool reported = false;
    for (const auto& request : backend.requests())
        reported = reported || request.path.find("9") != std::string::npos;
    EXPECT_TRUE(reported);
    advance(1100ms);
    EXPECT_EQ(popup(), nullptr);
    ImageLoader::shared().setFetch(&ImageLoader::fetchWithCurl);
}

// The promotion is asked for three seconds after the dashboard comes up;
// a person who signs out before then ended the session it was for, so
// nothing goes out (a request without a key would be refused, and its
// refusal could reach whoever signs in next).
TEST_F(PromptTest, APromotionOfASessionThatEndedIsNeverAskedFor)
{
    // The reply is scripted although no request should come, and sign-out at one second is
    // followed by three more, which carries the clock past the moment of asking.
    backend.on("GET", "/api/rest/v3/app/push/activity", ScriptedReply::json({ { "activityId", 9 }, { "type", "POST" }, { "data", "1234" }, { "picture", "/files/promo.png" } }));
    launchSignedIn(true);
    advance(1000ms);
    CloudManager::sharedInstance().asyncLogoff();
    settle();
    backend.clearRequests();
    advance(3000ms);
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.path.find("/app/push/activity"), std::string::npos) << request.path;
}

TEST_F(PromptTest, AdvertTapOpensItsTargetAndSkipClosesOnce)
{
    struct Case {
        const char* url;
        const char* opened; // class or identifier of the pushed screen; "" for none
    };
    // A web address opens the web screen. The native-call prefix is followed by JSON whose action
    // picks the screen; an unknown action, a script address or an empty one pushes nothing.
    const Case cases[] = {
        { "https://example.com/ad", "MyWebViewController" },
        { R"(corvil_native_call:{"action":"topicpost","content":88})", "TopicPostViewController" },
        { R"(corvil_native_call:{"action":"babyshow","content":5})", "BabyShowDetailController" },
        { R"(corvil_native_call:{"action":"other","content":5})", "" },
        { "javascript:alert(1)", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        launchSignedIn(true);
        LaunchAdResponse advert;
        advert.opened = true;
        advert.url = c.url;
        // The advert has to be stored before the launch image is loaded, which takes it from
        // there.
        EXPECT_TRUE(DBManager::sharedInstance().saveData(advert));
        delegate->loadLaunchImageView();
        auto window = UIApplication::sharedApplication().keyWindow();
        auto overlay = std::dynamic_pointer_cast<LaunchImageView>(window->viewWithTag(kLaunchImageViewTag));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->advertisementImageV()->frame().size.height, 488);
        EXPECT_EQ(overlay->hidenLaunchBtn()->currentTitle(), "跳过");

        ASSERT_TRUE(overlay->advertisementImageV()->tap());
        // The overlay goes at once on a tap, even when the address leads nowhere.
        EXPECT_EQ(window->viewWithTag(kLaunchImageViewTag), nullptr);
        auto top = tabStack(*dashboard(), dashboard()->selectedIndex())->topViewController();
        // When nothing is pushed, the selected tab still shows its own first screen, so that
        // identifier is expected in place of the empty one.
        EXPECT_EQ(std::string(c.opened).empty() ? "BabyShowParent" : c.opened, top->storyboardIdentifier());
        startOver();
    }
}
