/*
 * Runs the signed-in tab bar: it builds the tabs from the account's state, keeps their badges and
 * red dots, and opens the screens that pushes ask for. viewDidLoad registers the dashboard with
 * CloudManager and NotificationCenter, whose events then arrive as the did... methods and the two
 * notification handlers. Tabs are addressed by position, and the positions depend on flags that
 * initTabViewControllers sets, so badges, dots and routes ask the tabIndexFor... methods each time
 * instead of keeping an index. The last chosen tab and the current dashboard live in static slots
 * outside the object. Sign-out resets both, puts the login screen at the root and ends the
 * registrations.
 */
#include "app/shell/dashboard_view_controller.h"

#include "app/common/show/show_tab_titles.h"

#include "app/common/app_image.h"
#include "app/common/app_delegate_base.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/show/show_tab_titles.h"
#include "app/shell/app_delegate.h"
#include "app/shell/shell_support.h"
#include "app/shell/version_prompt.h"

#include "service/cloud_manager.h"
#include "service/http_result.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/status_banner.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace sprout {

namespace {

// Weak, so the slot never keeps a dashboard alive; once the last owner lets go, getInstance gives
// null.
std::weak_ptr<DashBoardViewController>& currentDashboardSlot()
{
    static std::weak_ptr<DashBoardViewController> s_current;
    return s_current;
}

// Static and not a member, so a dashboard built later in the same session opens on the tab the
// user chose last. didSelectViewController writes it and sign-out sets it back to 0.
int& rememberedTabSlot()
{
    static int s_remembered = 0;
    return s_remembered;
}

const char* const kDashboardRemoteNotification = "RemoteNotification";
const char* const kDashboardPeerChat = "peerChat";
// The look of the dashboard's status-bar notices.
const char* const kDashboardBannerStyle = "NotififyStyle";

}

// Repeats the removals of didLogoffWithSuccess for a dashboard that goes away without a sign-out,
// so neither centre keeps a registration under this address.
DashBoardViewController::~DashBoardViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    CloudManager::sharedInstance().removeDelegate(this);
}

// Null before the first viewDidLoad, after stopReceiving and once the dashboard is released, so
// callers have to test the result.
std::shared_ptr<DashBoardViewController> DashBoardViewController::getInstance() { return currentDashboardSlot().lock(); }

int DashBoardViewController::rememberedTabIndex() { return rememberedTabSlot(); }

void DashBoardViewController::resetForTesting()
{
    currentDashboardSlot().reset();
    rememberedTabSlot() = 0;
}

// Works only while a shared_ptr owns the dashboard, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<DashBoardViewController> DashBoardViewController::self()
{
    return std::static_pointer_cast<DashBoardViewController>(shared_from_this());
}

// The order matters. The delegate is added before the tabs are built, since building them reads
// the stored message count; the tabs come before the discover and setting dots, since a dot for a
// position not yet in viewControllers is refused.
void DashBoardViewController::viewDidLoad()
{
    UITabBarController::viewDidLoad();
    auto me = self();
    currentDashboardSlot() = me;
    UIApplication::sharedApplication().setStatusBarHidden(false);
    CloudManager::sharedInstance().addDelegate(me);
    initTabViewControllers();
    // Clears earlier registrations of this dashboard, so that a repeated load does not handle each
    // notification twice.
    NotificationCenter::defaultCenter().removeObserver(this);
    setDelegate(std::weak_ptr<UITabBarControllerDelegate>(me));
    if (!CloudManager::sharedInstance().checkDiscoverReaded())
        addBadgeLabelForTabIndex(tabIndexForDiscover());
    updateSettingBadgePoint();
    registerBannerStyle();
    startAppPush();

    std::weak_ptr<DashBoardViewController> weak = me;
    m_receiving = true;
    // The handlers capture a weak pointer, so a notification that comes after the dashboard is
    // gone finds nothing to act on.
    NotificationCenter::defaultCenter().addObserver(this, kDashboardPeerChat, [weak](const Notification& notification) {
        if (auto dashboard = weak.lock())
            dashboard->peerChat(notification);
    });
    NotificationCenter::defaultCenter().addObserver(this, kDashboardRemoteNotification, [weak](const Notification& notification) {
        if (auto dashboard = weak.lock())
            dashboard->receiveRemoteNotification(notification);
    });
}

void DashBoardViewController::viewWillAppear(bool animated)
{
    UITabBarController::viewWillAppear(animated);
    CloudManager::sharedInstance().loadClassGroupTabBadge();
    userHelp();
}

void DashBoardViewController::viewDidAppear(bool animated)
{
    UITabBarController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
    // Only a dashboard that was presented over another screen has to take over the root; one that
    // is already the root has no presenting controller.
    if (presentingViewController())
        becomeRootOnceShown();
}

void DashBoardViewController::becomeRootOnceShown()
{
    // A sign-in presents the dashboard over the screen it started from (the
    // guest dashboard, the sign-in stack); the dashboard then replaces that
    // as the root, so nothing of it stays alive underneath. The replacement
    // waits for the presentation to finish.
    std::weak_ptr<DashBoardViewController> weak = self();
    dispatchAsyncMain([weak] {
        auto me = weak.lock();
        // Asked again because the presentation may have ended between the queuing and this run.
        if (!me || !me->presentingViewController())
            return;
        // The application's own delegate gets the dashboard handed over. Under any other delegate
        // the window's root is replaced directly, provided the view is in a window by now.
        if (auto delegate = std::dynamic_pointer_cast<AppDelegate>(sharedAppDelegate()))
            delegate->takeSignedInDashboard(me);
        else if (auto window = me->view()->window())
            window->setRootViewController(me);
    });
}

// --- Tabs --------------------------------------------------------------------

void DashBoardViewController::initTabViewControllers()
{
    // Done while the old tabs are still in place, because badges and dots are found by position
    // and a rebuild can move them. When the account joins a class and there is no audio tab,
    // discover goes from 1 to 2, and its old dot would end up over the class group.
    for (int i = 0; i < static_cast<int>(viewControllers().size()); ++i) {
        removeBadgeForTabIndex(i);
        removeBadgeLabelForTabIndex(i);
    }
    // The stacks are made once and kept in members, so a rebuild puts the same stacks back instead
    // of loading the storyboards again.
    if (!m_discoverTabVC)
        m_discoverTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("Discover").instantiateInitialViewController());
    if (!m_settingTabVC)
        m_settingTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("Setting").instantiateInitialViewController());
    if (!m_childRecordTabVC) {
        m_childRecordTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyShowParent"));
    } else if (!m_childRecordTabVC->viewControllers().empty()) {
        // The show tab stays; its school segment follows the account.
        if (auto titles = std::dynamic_pointer_cast<ShowTabTitlesRefreshing>(m_childRecordTabVC->viewControllers().front()))
            titles->refreshTitles();
    }

    // The tabIndexFor... methods compute from these flags, so they are set before anything below
    // asks for a position. didUpdateAccountInfo compares the first two with the account later to
    // decide on a rebuild.
    auto account = CloudManager::sharedInstance().currentAccount();
    m_isInClass = account && account->isInClass();
    m_isSchoolMaster = account && account->userProfile && account->userProfile->schoolMaster;
    m_hasClassGroup = m_isInClass;
    m_showsAudioTab = MyHelper::isShowTabBarAudioPlayBtnItem();

    std::vector<std::shared_ptr<UIViewController>> tabs;
    std::vector<const char*> images;
    if (m_isInClass) {
        if (!m_classGroupTabVC)
            m_classGroupTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("ClassGroup").instantiateInitialViewController());
        tabs = { m_childRecordTabVC, m_classGroupTabVC };
        images = { "底部导航_成长记_选中", "底部导航_班级圈_选中" };
        if (m_showsAudioTab) {
            // An empty screen that only holds the middle place open: with it the order is record
            // 0, class group 1, blank 2, discover 3, setting 4, and the audio button is laid over
            // the blank.
            auto blank = std::make_shared<UIViewController>();
            blank->view()->setBackgroundColor(UIColor::whiteColor());
            tabs.push_back(blank);
            images.push_back("beauty_play_btn_n@2x");
        }
        tabs.insert(tabs.end(), { m_discoverTabVC, m_settingTabVC });
        images.insert(images.end(), { "底部导航_探索_选中", "底部导航_我_选中" });
    } else {
        tabs = { m_childRecordTabVC, m_discoverTabVC, m_settingTabVC };
        images = { "底部导航_成长记_选中", "底部导航_探索_选中", "底部导航_我_选中" };
    }
    setViewControllers(tabs);
    // images runs parallel to tabs, so whoever adds a tab above must add its picture at the same
    // place in the other list.
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->tabBarItem().selectedImage = appImageNamed(images[i], UIImageRenderingMode::AlwaysOriginal);

    UITabBarController::setAppearanceTintColor(UIColor::rgb(250, 115, 101, 1));
    tabBar()->setTintColor(UITabBarController::appearanceTintColor());
    // Comes after setViewControllers so that the remembered position refers to the new tabs.
    setSelectedIndex(static_cast<size_t>(std::max(0, rememberedTabSlot())));

    // The tab bar outlives a rebuild, so the earlier button is taken off first; otherwise buttons
    // would pile up, or one would stay when the audio tab is gone.
    if (auto old = tabBar()->viewWithTag(kTabBarAudioButtonTag))
        old->removeFromSuperview();
    if (m_showsAudioTab) {
        // Centres the 54-point button: on a screen 375 wide it starts at (375 - 54) * 0.5 = 160.5.
        double width = UIScreen::mainScreen().bounds().size.width;
        auto button = std::make_shared<LumoAudioButton>(CGRect { (width - 54) * 0.5, 0, 54, 49 });
        button->lumoAudioMenuOpenBlock = &LumoAudioBookListView::showAudioBookListViewWithAudioListViewTypeTogether;
        tabBar()->addSubview(button);
    }
    showStoredMessageCount();
}

void DashBoardViewController::showStoredMessageCount()
{
    // The inbox's count is stored before it is sent, and the dashboard
    // listens before it reads it here: a count sent before a sign-in's
    // dashboard listened, or cleared by a rebuild of the tabs, is shown all
    // the same.
    didTabBadgeTextUpdate(DBManager::sharedInstance().getInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0"), kTabSetting);
}

int DashBoardViewController::tabIndexForClassGroup() const { return m_hasClassGroup ? 1 : kAbsentTabIndex; }

// Counts the tabs in front. With class group and audio tab this is 1 + 1 + 1 = 3 and setting is 4;
// with the class group alone they are 2 and 3; with neither, 1 and 2.
int DashBoardViewController::tabIndexForDiscover() const { return 1 + (m_hasClassGroup ? 1 : 0) + (m_showsAudioTab ? 1 : 0); }

int DashBoardViewController::tabIndexForSetting() const { return 2 + (m_hasClassGroup ? 1 : 0) + (m_showsAudioTab ? 1 : 0); }

int DashBoardViewController::tabIndexForName(const std::string& tabName) const
{
    // Both tab lists start with the record stack, so the home page is at 0 whatever the flags say.
    if (tabName == kTabHomePage)
        return 0;
    if (tabName == kTabClassGroup)
        return tabIndexForClassGroup();
    if (tabName == kTabDiscover)
        return tabIndexForDiscover();
    if (tabName == kTabSetting)
        return tabIndexForSetting();
    return kAbsentTabIndex;
}

// Judges against the tabs now installed, so before the first setViewControllers no index is valid.
bool DashBoardViewController::isTabIndexValid(int tabIndex) const
{
    return tabIndex >= 0 && tabIndex < static_cast<int>(viewControllers().size());
}

// Null for a position past the end and also for a tab that is no navigation stack, such as the
// blank one behind the audio button. Callers must test for it.
std::shared_ptr<UINavigationController> DashBoardViewController::tabNavigation(size_t index) const
{
    if (index >= viewControllers().size())
        return nullptr;
    return std::dynamic_pointer_cast<UINavigationController>(viewControllers()[index]);
}

void DashBoardViewController::pushViewController(const std::shared_ptr<UIViewController>& screen, int tabIndex)
{
    if (!screen)
        return;
    // A class-group push for an account without a class has no tab of its
    // own: it goes to the first tab rather than nowhere.
    if (!isTabIndexValid(tabIndex))
        tabIndex = 0;
    // Read before the selection changes; afterwards the tab being left could no longer be told.
    size_t previous = selectedIndex();
    setSelectedIndex(static_cast<size_t>(tabIndex));
    if (auto navigation = tabNavigation(selectedIndex())) {
        // The target stack is emptied down to its root first, without animation, so the pushed
        // screen lies directly on the root and one step back leads there.
        navigation->popToRootViewControllerAnimated(false);
        navigation->pushViewController(screen, true);
    }
    // The tab that was left goes back to its root as well, so the user does not return to a
    // half-finished path. When the tab stays the same this is skipped, as it would take away the
    // screen just pushed.
    if (previous != static_cast<size_t>(tabIndex)) {
        if (auto before = tabNavigation(previous))
            before->popToRootViewControllerAnimated(false);
    }
}

// --- Badges and dots ------------------------------------------------------------

bool DashBoardViewController::tabHasBadge(int tabIndex) const
{
    // Subscripts without a range check, so the caller must have passed the index through
    // isTabIndexValid.
    const auto& badge = viewControllers()[static_cast<size_t>(tabIndex)]->tabBarItem().badgeValue;
    return badge.has_value();
}

// A dot is known only by its tag, the base plus the tab's position. This is why dots have to be
// removed before the tabs change places.
std::shared_ptr<UIView> DashBoardViewController::redDotForTabIndex(int tabIndex)
{
    return tabBar()->viewWithTag(kTabRedDotTagBase + tabIndex);
}

void DashBoardViewController::addBadge(const std::string& text, int tabIndex)
{
    if (!isTabIndexValid(tabIndex))
        return;
    viewControllers()[static_cast<size_t>(tabIndex)]->tabBarItem().badgeValue = text;
    resetAppBadge();
    // A tab shows its number or its dot, not both. The dot is only hidden here, so
    // removeBadgeForTabIndex can bring it back once the number is gone.
    if (auto dot = redDotForTabIndex(tabIndex))
        dot->setHidden(true);
}

void DashBoardViewController::removeBadgeForTabIndex(int tabIndex)
{
    if (!isTabIndexValid(tabIndex))
        return;
    viewControllers()[static_cast<size_t>(tabIndex)]->tabBarItem().badgeValue.reset();
    resetAppBadge();
    if (auto dot = redDotForTabIndex(tabIndex))
        dot->setHidden(false);
}

// Safe to call repeatedly for one tab: an existing dot is found by its tag and reused, and only
// its visibility is set anew.
void DashBoardViewController::addBadgeLabelForTabIndex(int tabIndex)
{
    if (!isTabIndexValid(tabIndex))
        return;
    auto dot = redDotForTabIndex(tabIndex);
    if (!dot) {
        double width = tabBar()->frame().size.width;
        double count = static_cast<double>(viewControllers().size());
        // Places the dot 10 points right of the tab's middle. With a bar 320 wide and 4 tabs, tab
        // 2 gives 40 + 10 + 160 = 210, where the middle is at 200. The count cannot be 0, since a
        // valid index needs at least one tab.
        double x = width / count * 0.5 + 10 + tabIndex * width / count;
        auto label = std::make_shared<UILabel>(CGRect { x, 5, 8, 8 });
        label->setBackgroundColor(UIColor::redColor());
        label->layer().cornerRadius = 4;
        label->layer().masksToBounds = true;
        label->setTag(kTabRedDotTagBase + tabIndex);
        tabBar()->addSubview(label);
        dot = label;
    }
    dot->setHidden(tabHasBadge(tabIndex));
}

void DashBoardViewController::removeBadgeLabelForTabIndex(int tabIndex)
{
    // No range check is needed: the lookup is by tag, and a tab without a dot gives null.
    if (auto dot = redDotForTabIndex(tabIndex))
        dot->removeFromSuperview();
}

// Adds up the badges of all tabs, but the app icon shows only whether there is something: "3" and
// "5" add up to 8 and the icon gets 1. Runs after every badge change so that the icon follows.
void DashBoardViewController::resetAppBadge()
{
    int64_t sum = 0;
    for (const auto& tab : viewControllers()) {
        if (const auto& badge = tab->tabBarItem().badgeValue)
            sum += integerValue(nlohmann::json(*badge));
    }
    UIApplication::sharedApplication().setApplicationIconBadgeNumber(sum >= 1 ? 1 : sum);
}

void DashBoardViewController::updateSettingBadgePoint()
{
    // With no stored row the dot is removed, the same as with all three counts at 0; one count
    // above 0 is enough to show it.
    auto sum = DBManager::sharedInstance().loadTableFirstData<UserDataSum>();
    bool show = sum && (sum->attentionMoment > 0 || sum->myFansAddCount > 0 || sum->levelAddCount > 0);
    didTabBadgePointUpdate(show, kTabSetting);
}

// --- Routing -----------------------------------------------------------------

void DashBoardViewController::receiveRemoteNotification(const Notification& notification)
{
    // Cast through a pointer, any_cast gives null for an object of another type where the
    // reference form would throw, so a foreign payload is simply ignored.
    const auto* payload = std::any_cast<nlohmann::json>(&notification.object);
    if (!payload)
        return;
    auto route = MyHelper::pushRouteWithPayload(*payload);
    if (!route || !route->screen)
        return;
    // The class group is the default for a route that names neither discover nor setting; for an
    // account without that tab, pushViewController picks another.
    int index = tabIndexForClassGroup();
    if (route->tab == PushTab::Discover)
        index = tabIndexForDiscover();
    else if (route->tab == PushTab::Setting)
        index = tabIndexForSetting();
    pushViewController(route->screen, index);
}

void DashBoardViewController::peerChat(const Notification& notification)
{
    // Senders post either a JSON object with a userId or a shared UserProfile, and both forms are
    // accepted. The optional keeps "no user given", which opens nothing, apart from an id of 0.
    std::optional<int64_t> userId;
    if (const auto* user = std::any_cast<nlohmann::json>(&notification.object); user && user->is_object() && user->contains("userId"))
        userId = integerValue((*user)["userId"]);
    else if (const auto* profile = std::any_cast<std::shared_ptr<UserProfile>>(&notification.object); profile && *profile)
        userId = (*profile)->userId;
    if (!userId)
        return;
    auto chat = UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("Chat");
    chat->setValue("receiverType", "3");
    chat->setValue("receiverId", *userId);
    pushViewController(chat, tabIndexForClassGroup());
}

// --- Selection, orientation, HUD and banner ---------------------------------------

bool DashBoardViewController::shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) { return true; }

void DashBoardViewController::didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&)
{
    // Remembered before the discover check, so the choice outlives a rebuild of the tabs, which
    // selects this position again.
    rememberedTabSlot() = static_cast<int>(selectedIndex());
    // Opening discover counts as having seen its news: the dot goes, until didSyncDiscoverData
    // sets it again.
    if (static_cast<int>(selectedIndex()) == tabIndexForDiscover()) {
        removeBadgeLabelForTabIndex(tabIndexForDiscover());
        CloudManager::sharedInstance().resetDiscoverCache();
    }
}

unsigned DashBoardViewController::supportedInterfaceOrientations() const
{
    // Goes by the remembered tab, which can lie past the end when a rebuild left fewer tabs;
    // portrait is then the answer.
    int remembered = rememberedTabSlot();
    if (!isTabIndexValid(remembered))
        return platform::UIInterfaceOrientationMaskPortrait;
    auto navigation = tabNavigation(static_cast<size_t>(remembered));
    auto top = navigation ? navigation->topViewController() : nullptr;
    // Only a photo browser on top of the stack may turn. It is told by its class name, so renaming
    // that class would lock it to portrait.
    return top && top->className() == "ZoviPhotoBrowser" ? platform::UIInterfaceOrientationMaskAllButUpsideDown : platform::UIInterfaceOrientationMaskPortrait;
}

// The tab bar takes no touches while the HUD is up, so each call needs a later hideProgressHUD.
// didStartSyncData shows it, and didSyncData and failForSyncData both take it down. The HUD is
// built on first use and reused with a new text.
void DashBoardViewController::showProgressHUDWithMessage(const std::string& message)
{
    if (!m_progressHUD) {
        m_progressHUD = std::make_shared<ProgressHUD>(view()->bounds());
        m_progressHUD->setMinSize({ 120, 120 });
        m_progressHUD->setCustomView(std::make_shared<UIImageView>(appImageNamed("ZoviPhotoBrowser.bundle/images/Checkmark.png")));
        view()->addSubview(m_progressHUD);
    }
    m_progressHUD->setLabelText(message);
    m_progressHUD->setMode(ProgressHUDMode::Indeterminate);
    m_progressHUD->show(true);
    tabBar()->setUserInteractionEnabled(false);
}

void DashBoardViewController::hideProgressHUD(bool animated)
{
    if (m_progressHUD)
        m_progressHUD->hide(animated);
    // Outside the test on purpose of order: the bar is freed even when no HUD was ever made.
    tabBar()->setUserInteractionEnabled(true);
}

// showStatusNotifcation refers to this style by name only, so viewDidLoad registers it before any
// service event can ask for a notice.
void DashBoardViewController::registerBannerStyle()
{
    platform::StatusBannerStyle style;
    style.barColor = UIColor::blackColor().colorWithAlphaComponent(0.8);
    style.textColor = UIColor::rgb(68, 255, 2);
    style.font = platform::UIFont::boldSystemFontOfSize(13);
    style.progressBarColor = UIColor { 0.986, 0.062, 0.598, 1 };
    style.animationType = platform::StatusBannerAnimation::Move;
    platform::StatusBanner::shared().addStyleNamed(kDashboardBannerStyle, style);
}

void DashBoardViewController::showStatusNotifcation(const std::string& text)
{
    platform::StatusBanner::shared().showWithStatus(text, std::chrono::seconds(3), kDashboardBannerStyle);
}

std::optional<std::string> DashBoardViewController::statusNotification() const
{
    return platform::StatusBanner::shared().text();
}

// --- Service events -------------------------------------------------------------

void DashBoardViewController::didTabBadgeTextUpdate(const std::string& badgeText, const std::string& forTab)
{
    // An empty text and "0" both mean nothing unread and clear the badge; any other text is shown
    // as it is. A name that matches no tab leads to an index the badge methods refuse.
    int index = tabIndexForName(forTab);
    if (badgeText.empty() || badgeText == "0")
        removeBadgeForTabIndex(index);
    else
        addBadge(badgeText, index);
}

void DashBoardViewController::didTabBadgePointUpdate(bool show, const std::string& forTab)
{
    int index = tabIndexForName(forTab);
    if (show)
        addBadgeLabelForTabIndex(index);
    else
        removeBadgeLabelForTabIndex(index);
}

void DashBoardViewController::didUpdateClassGroupMenu() { CloudManager::sharedInstance().loadClassGroupTabBadge(); }

void DashBoardViewController::didSyncDiscoverData() { addBadgeLabelForTabIndex(tabIndexForDiscover()); }

void DashBoardViewController::didStartSyncData() { showProgressHUDWithMessage("努力加载数据中，请稍候..."); }

void DashBoardViewController::didSyncData() { hideProgressHUD(true); }

void DashBoardViewController::failForSyncData() { hideProgressHUD(true); }

void DashBoardViewController::failSetMuteNotification() { HudHelper::showMessage("设置消息提醒失败,请检查您的网络", keyWindowView()); }

void DashBoardViewController::didPublishChildRecord(bool success, const CMErrorPtr&)
{
    // Success passes as a three-second notice that does not interrupt; a failure is an alert the
    // user has to close.
    if (success)
        showStatusNotifcation("发布成功!");
    else
        UIAlertView::make("提示", "发布失败请检查您的网络!", "确定")->show();
}

// Rebuilds the tabs only when class membership or the school-master flag differs from what they
// were built with, so ordinary account updates leave badges and selection alone.
// initTabViewControllers stores the new values, and the next call compares with those.
void DashBoardViewController::didUpdateAccountInfo()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    bool inClass = account && account->isInClass();
    bool schoolMaster = account && account->userProfile && account->userProfile->schoolMaster;
    if (inClass != m_isInClass || schoolMaster != m_isSchoolMaster)
        initTabViewControllers();
}

void DashBoardViewController::stopReceiving()
{
    m_receiving = false;
    NotificationCenter::defaultCenter().removeObserver(this);
    // The slot is cleared only while it still names this dashboard; a newer one may have taken it
    // in its viewDidLoad and must stay reachable.
    if (currentDashboardSlot().lock().get() == this)
        currentDashboardSlot().reset();
}

void DashBoardViewController::didLogoffWithSuccess()
{
    // The book playing was the account's: it stops, and the next account's
    // list is loaded afresh.
    LumoAudioBookListView::logoffCleanMsg();
    // Without this the next account would open on the tab the last one left.
    rememberedTabSlot() = 0;
    auto login = UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login");
    auto stack = std::dynamic_pointer_cast<UINavigationController>(login);
    // The storyboard may give a navigation stack or a bare screen. The flag has to reach the login
    // screen itself, so it goes to the top of the stack if there is one and to the screen
    // otherwise.
    auto top = stack && stack->topViewController() ? stack->topViewController() : login;
    top->setValue("isSetRootVC", true);
    if (auto delegate = sharedAppDelegate(); delegate && delegate->window())
        delegate->window()->setRootViewController(login);
    // A dashboard that has been replaced must not act on pushes meant for
    // the next account.
    stopReceiving();
    // stopReceiving ends only the notifications and the current-dashboard slot; the service's
    // events are a separate registration and end here.
    CloudManager::sharedInstance().removeDelegate(this);
}

void DashBoardViewController::didCheckNewVersion(const std::shared_ptr<VersionInfo>& version, const CMErrorPtr& error)
{
    // No alert in return leaves the earlier one in m_newMateAlert, so showPicturePrompt can still
    // see whether it is on screen.
    if (auto alert = presentVersionCheckOutcome(version, error, m_newMateAlert))
        m_newMateAlert = alert;
}

}
