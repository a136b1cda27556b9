#include "app/shell/composition_root.h"
#include "app/shell/area_list.h"

#include "app/shell/dashboard_view_controller.h"
#include "app/shell/introductory_view_controller.h"
#include "app/shell/shell_support.h"
#include "app/shell/vendor_credentials.h"
#include "app/shell/visitor_dashboard_controller.h"

#include "app/common/contacts/phone_contacts_view_controller.h"
#include "app/common/location/location_manager.h"
#include "app/common/media/audio_book_pause.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/share/share_scenes.h"
#include "app/common/web/web_screens.h"

#include "restapi/call_frame.h"

#include "service/cloud_manager.h"

#include "core/helpers/hint_view.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"

#include "kit/device_info.h"
#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/open_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

namespace sprout {

namespace {

// The panel of a refused request. Requests that fail together for one
// reason (a screen's loads the server cannot find) put up one panel, not a
// stack of the same words that must each be answered. Main queue only.
void showRefusalPanel(const std::string& title, const std::string& detail)
{
    struct Shown {
        std::weak_ptr<customHintView> panel;
        std::string title;
        std::string detail;
    };
    static Shown shown;
    auto last = shown.panel.lock();
    if (last && last->superview() && shown.title == title && shown.detail == detail)
        return;
    shown = { customHintView::showHintConfirmAddTo(keyWindowView(), title, detail), title, detail };
}

void installServiceHooks()
{
    auto& cloud = CloudManager::sharedInstance();
    CloudManager::setErrorHooks({
        // The service has already signed out; the dashboard follows through
        // its didLogoffWithSuccess event, so only the reason is noted here.
        [] { NSLog("signed out: the server no longer accepts the session"); },
        [](const std::string& text) { HudHelper::showMessage(text, keyWindowView()); },
        showRefusalPanel,
    });
    cloud.setSyncHooks({
        [](int64_t classId) { (void)CloudManager::sharedInstance().createClassGroupMenu(classId); },
        [](int64_t menuId, int64_t classId, const std::string& content, int64_t sendTime, int64_t count) {
            CloudManager::sharedInstance().increaseClassGroupMenuTipCount(menuId, classId, content, sendTime, count);
        },
        [] { CloudManager::sharedInstance().asyncRequestGetChatMsg(); },
        [] { CloudManager::sharedInstance().asyncRequestGetNewMessage(); },
    });
    AccountInfo::setCurrentAccountProvider([] { return CloudManager::sharedInstance().currentAccount(); });
    UIDeviceInfo::setPushClientIdSource([] { return CloudManager::sharedInstance().getGeTuiClientId(); });
    // The REST client reads the signed-in account's session key through the
    // facade, once per call, on the background queue.
    setRestEnvironment(defaultRestEnvironment());
}

void installRoutingHooks()
{
    MyHelper::setHooks({
        [](int64_t classId) {
            auto& cloud = CloudManager::sharedInstance();
            cloud.changeCurrentClass(classId);
            cloud.asyncRequestGetClassMomentMenuDataWithClassId(classId);
        },
        []() -> std::shared_ptr<UITabBarController> { return DashBoardViewController::getInstance(); },
        [](PushTab tab) -> std::optional<std::size_t> {
            auto dashboard = DashBoardViewController::getInstance();
            if (!dashboard)
                return std::nullopt;
            int index = tab == PushTab::Discover ? dashboard->tabIndexForDiscover()
                : tab == PushTab::Setting        ? dashboard->tabIndexForSetting()
                                                 : dashboard->tabIndexForClassGroup();
            if (index < 0 || index >= static_cast<int>(dashboard->viewControllers().size()))
                return std::nullopt;
            return static_cast<std::size_t>(index);
        },
    });
}

// Screens that play or record sound of their own pause the audio-book
// player, and full-screen viewers fade it out; it lives in common, so the
// screens reach it through these hooks only.
// Only a player already in the window is touched: looking the player up
// otherwise makes one and loads its list, which a voice message or a photo
// viewer has no reason to start.
void installAudioBookHooks()
{
    auto whenShown = [](void (*action)()) {
        return [action] {
            auto window = platform::UIApplication::sharedApplication().keyWindow();
            if (window && window->viewWithTag(LumoAudioBookListView::kPlayerTag))
                action();
        };
    };
    AudioBookPause::setHooks(whenShown(&LumoAudioBookListView::pauseCurrentAudio),
                             whenShown(&LumoAudioBookListView::resumeCurrentAudio));
    ZoviPhotoBrowser::setAudioBookDismissHook(whenShown(&LumoAudioBookListView::dismissAudioBookListView));
}

void registerShellScenes()
{
    StoryboardRegistry::shared().registerScene("Login", "DashBoard", [] { return std::make_shared<DashBoardViewController>(); });
    StoryboardRegistry::shared().registerScene("Login", "VisitorDashBoardController", [] { return std::make_shared<VisitorDashBoardController>(); });
    IntroductoryViewController::registerScreen();
}

// The screens common holds for every area, then each area's own, from the
// list the build makes of the folders under features/.
void registerAreaScenes()
{
    registerShareScenes();
    registerWebScreens(&VendorCredentials::wechatAppId);
    PhoneContactsViewController::registerScreen();
    LocationManager::registerScreen();
    registerEveryAreasScenes();
}

}

void composeApplication()
{
    installServiceHooks();
    installRoutingHooks();
    installAudioBookHooks();
    registerShellScenes();
    registerAreaScenes();
    // Every screen the application asks for is registered (the composition
    // test holds it to that); should one still be missing, nothing opens
    // rather than an empty screen.
    platform::PlaceholderViewController::setShownOnScreen(false);
}

std::vector<std::string> unsetApplicationHooks()
{
    return platform::OpenHooks::shared().unset();
}

}
