/*
 * Runs the tab bar shown to a guest: on loading it registers for cloud callbacks, sends the
 * anonymous sign-in and builds three tabs. Selecting one of the first two tabs records its index,
 * while selecting the last one starts sign-in and returns to the recorded index. Version check
 * results go through the shared prompt function, and the alert it returns is kept for the next
 * check.
 */
#include "app/shell/visitor_dashboard_controller.h"

#include "app/common/app_image.h"
#include "app/shell/shell_support.h"
#include "app/shell/version_prompt.h"

#include "restapi/models.h"
#include "restapi/resources.h"

#include "service/cloud_manager.h"
#include "service/cloud_manager_discover.h"
#include "service/public_util.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/storyboard.h"

namespace sprout {

namespace {

// Must match the position of m_settingTabVC in the list given to setViewControllers.
constexpr size_t kVisitorSettingTab = 2;

}

// No shared_ptr to this object can be made any more at this point, so the removal goes by the raw
// pointer.
VisitorDashBoardController::~VisitorDashBoardController() { CloudManager::sharedInstance().removeDelegate(this); }

void VisitorDashBoardController::viewDidLoad()
{
    UITabBarController::viewDidLoad();
    // Needs a controller already owned by a shared_ptr, which is why this registration cannot move
    // into the constructor.
    auto me = std::static_pointer_cast<VisitorDashBoardController>(shared_from_this());
    // The controller is its own delegate, and a weak pointer keeps it from holding itself alive.
    setDelegate(std::weak_ptr<UITabBarControllerDelegate>(me));
    m_currentIndex = 0;
    CloudManager::sharedInstance().addDelegate(me);
    UIApplication::sharedApplication().setStatusBarHidden(false);
    visitorLogin();
    initTabViewControllers();
}

void VisitorDashBoardController::visitorLogin()
{
    auto& defaults = UserDefaults::standard();
    auto request = std::make_shared<GenVisitorLoginRequest>();
    request->deviceSn = PublicUtil::getDeviceSNFromKeyChain();
    // A device without a stored token sends an empty text.
    request->deviceToken = defaults.stringForKey("device_token").value_or("");
    request->platform = "ios";
    request->moreinfo = PublicUtil::getDeviceMoreInfo();
    request->uniqueKey = PublicUtil::getUUIDString();
    request->latitude = static_cast<double>(defaults.floatForKey("kLocation_Latitude"));
    request->longitude = static_cast<double>(defaults.floatForKey("kLocation_Longitude"));
    request->address = archivedLocationCityCode();
    VisitorLoginResource::loginWithVisitorLoginRequest(request, nullptr, [](bool, std::optional<std::string>) { });
}

void VisitorDashBoardController::initTabViewControllers()
{
    // Discover pushes its posts, circles and search, so the guest's tab is a
    // navigation stack as the account's dashboard makes it.
    if (!m_discoverTabVC)
        m_discoverTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("Discover").instantiateInitialViewController());
    if (!m_settingTabVC)
        m_settingTabVC = UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("VisitorRootNAVSBID");
    // Built anew at each call, unlike the other two tabs, which are kept once made.
    m_babyShowTabVC = dashboardTabStack(UIStoryboard::storyboardWithName("ChildRecord").instantiateViewControllerWithIdentifier("BabyShowParent"));
    if (auto top = m_babyShowTabVC->topViewController())
        top->setValue("hidenTabBar", false);

    setViewControllers({ m_babyShowTabVC, m_discoverTabVC, m_settingTabVC });
    // In tab order; the loop below indexes this array by tab, so a fourth tab needs a fourth
    // image.
    const char* images[] = { "底部导航_成长记_选中", "底部导航_探索_选中", "底部导航_我_选中" };
    for (size_t i = 0; i < viewControllers().size(); ++i)
        viewControllers()[i]->tabBarItem().selectedImage = appImageNamed(images[i], UIImageRenderingMode::AlwaysOriginal);
    UITabBarController::setAppearanceTintColor(UIColor::rgb(250, 115, 101, 1));
    tabBar()->setTintColor(UITabBarController::appearanceTintColor());
    setSelectedIndex(0);
}

bool VisitorDashBoardController::shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) { return true; }

void VisitorDashBoardController::didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&)
{
    // The tab bar has already switched when this runs. Coming from tab 1, a tap on tab 2 starts
    // sign-in and then selects 1 again; m_currentIndex stays 1 throughout.
    if (selectedIndex() == kVisitorSettingTab) {
        jumpRegisterVC();
        setSelectedIndex(m_currentIndex);
    } else {
        m_currentIndex = selectedIndex();
    }
}

void VisitorDashBoardController::jumpRegisterVC() { (void)MyHelper::isVisitorLogined(); }

void VisitorDashBoardController::didCheckNewVersion(const std::shared_ptr<VersionInfo>& version, const CMErrorPtr& error)
{
    // A null result leaves the earlier alert in place, so the next check can still see whether it
    // is on screen.
    if (auto alert = presentVersionCheckOutcome(version, error, m_newMateAlert))
        m_newMateAlert = alert;
}

}
