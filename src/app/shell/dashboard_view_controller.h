#pragma once

#include "service/cloud_manager_delegate.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/tab_bar_controller.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The tab names the service's events use.
inline constexpr const char* kTabHomePage = "TAB_HOME_PAGE";
inline constexpr const char* kTabClassGroup = "TAB_CLASS_GROUP";
inline constexpr const char* kTabDiscover = "TAB_DISCOVER";
inline constexpr const char* kTabSetting = "TAB_SETTING";
// The index of a tab that is not there.
inline constexpr int kAbsentTabIndex = 100;
// Red dots on the tab bar are tagged this plus the tab's index.
inline constexpr int64_t kTabRedDotTagBase = 10000;
// The tag of the audio-book button laid over the middle of the tab bar.
inline constexpr int64_t kTabBarAudioButtonTag = 3456789;

// The signed-in account's tab bar: growth record, class group (for an
// account in a class), the audio tab where enabled, Discover and Me. It keeps
// the tab badges, red dots and icon badge, opens tapped pushes on their tab,
// handles the push client's messages, follows the service's events and
// raises its own prompts (promotion picture, version check, picture
// reminder). Main thread.
class DashBoardViewController : public platform::UITabBarController,
                                public platform::UITabBarControllerDelegate,
                                public CloudManagerDelegate {
public:
    DashBoardViewController() = default;
    ~DashBoardViewController() override;

    std::string className() const override { return "DashBoardViewController"; }

    // The dashboard whose view loaded last; null before one has, and after
    // it signed out.
    static std::shared_ptr<DashBoardViewController> getInstance();
    // The tab the user last chose, shared by every dashboard.
    static int rememberedTabIndex();
    // Forgets the current dashboard and the remembered tab (tests).
    static void resetForTesting();

    // Selects the tab, returns its stack to the root and pushes the screen;
    // the tab selected before also returns to its root. An index that names
    // no tab (an absent class group) shows the screen on the first tab.
    void pushViewController(const std::shared_ptr<platform::UIViewController>& screen, int tabIndex);

    int tabIndexForClassGroup() const;
    int tabIndexForDiscover() const;
    int tabIndexForSetting() const;
    // "TAB_HOME_PAGE" is 0, the others their tabIndexFor… value, any other
    // name 100.
    int tabIndexForName(const std::string& tabName) const;
    bool hasClassGroup() const { return m_hasClassGroup; }

    // Badges and red dots; an index outside the tabs changes nothing.
    void addBadge(const std::string& text, int tabIndex);
    void removeBadgeForTabIndex(int tabIndex);
    void addBadgeLabelForTabIndex(int tabIndex);
    void removeBadgeLabelForTabIndex(int tabIndex);
    // The icon badge: 1 while the tab badges add up to at least 1, else 0.
    void resetAppBadge();
    void updateSettingBadgePoint();
    // The red dot of the tab, or null.
    std::shared_ptr<platform::UIView> redDotForTabIndex(int tabIndex);

    void initTabViewControllers();
    // The Me tab's badge from the inbox's stored unread count.
    void showStoredMessageCount();

    void showProgressHUDWithMessage(const std::string& message);
    void hideProgressHUD(bool animated);
    const std::shared_ptr<platform::ProgressHUD>& progressHUD() const { return m_progressHUD; }
    // The status-bar notice: the banner in the dashboard's style, for 3 s.
    void showStatusNotifcation(const std::string& text);
    // The banner's text while one is shown.
    std::optional<std::string> statusNotification() const;

    // A message of the push client (a JSON text, or none).
    void didReceiveData(const std::optional<std::string>& text);

    // Routes a tapped push whose payload is the notification's object.
    void receiveRemoteNotification(const platform::Notification& notification);
    void peerChat(const platform::Notification& notification);

    // The prompt alert on screen (update or picture reminder), if any.
    const std::shared_ptr<platform::CustomAlertView>& promptAlert() const { return m_newMateAlert; }

    // The promotion fetch, run once when the view loads; it waits 3 s.
    void startAppPush();
    // The picture reminder, run at every appearance.
    void userHelp();

    // Whether the screen may turn to landscape (a photo browser on top).
    unsigned supportedInterfaceOrientations() const;

    // UITabBarControllerDelegate
    bool shouldSelectViewController(platform::UITabBarController&, const std::shared_ptr<platform::UIViewController>&) override;
    void didSelectViewController(platform::UITabBarController&, const std::shared_ptr<platform::UIViewController>&) override;

    // CloudManagerDelegate
    void didTabBadgeTextUpdate(const std::string& badgeText, const std::string& forTab) override;
    void didTabBadgePointUpdate(bool show, const std::string& forTab) override;
    void didUpdateClassGroupMenu() override;
    void didSyncDiscoverData() override;
    void didStartSyncData() override;
    void didSyncData() override;
    void failForSyncData() override;
    void failSetMuteNotification() override;
    void didPublishChildRecord(bool success, const CMErrorPtr& error) override;
    void didUpdateAccountInfo() override;
    void didLogoffWithSuccess() override;
    void didSyncFamily() override;
    void didRejected() override;
    void didReceiveCurrencyNotification(const std::string& text) override;
    void didCheckNewVersion(const std::shared_ptr<VersionInfo>& version, const CMErrorPtr& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<DashBoardViewController> self();
    void becomeRootOnceShown();
    bool isTabIndexValid(int tabIndex) const;
    bool tabHasBadge(int tabIndex) const;
    std::shared_ptr<platform::UINavigationController> tabNavigation(size_t index) const;
    void stopReceiving();
    void registerBannerStyle();
    void applyUserProfileUpdate(const std::string& content);
    void applyCurrencyUpdate(const std::string& additional);
    void applyFamilyMergeResult(const std::string& word);
    void showPicturePrompt(const std::string& message, const std::string& scene, bool forChild);
    void openAppPush(const struct AppPush& push);

    std::shared_ptr<platform::UINavigationController> m_childRecordTabVC;
    std::shared_ptr<platform::UINavigationController> m_classGroupTabVC;
    std::shared_ptr<platform::UINavigationController> m_discoverTabVC;
    std::shared_ptr<platform::UINavigationController> m_settingTabVC;
    bool m_hasClassGroup { false };
    bool m_showsAudioTab { false };
    bool m_isInClass { false };
    bool m_isSchoolMaster { false };
    bool m_isActive { false };
    bool m_isMerge { false };
    bool m_receiving { false };
    std::shared_ptr<platform::CustomAlertView> m_newMateAlert;
    std::shared_ptr<platform::ProgressHUD> m_progressHUD;
};

}
