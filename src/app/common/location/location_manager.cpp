/*
 * Keeps one shared wrapper that turns a permission status into either a locate or a one-time
 * prompt, and reports results through the coordinate callback. A locate reads the map SDK's
 * position at once but delivers it later on the main queue, where m_updating and m_generation
 * decide whether the result is still wanted. startUpdateLacation checks services and permission
 * before it reaches startUpdatingLocation, while didChangeAuthorizationStatus goes there directly
 * on Authorized. Two stored flags, one in the user defaults and one in the database, keep the
 * prompt and the services alert from repeating.
 */
#include "app/common/location/location_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/store/db_manager.h"

#include "platform/foundation/device.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/view_controller.h"

#include <charconv>

namespace sprout {

namespace {

// The system's invalid coordinate, handed with a failure.
constexpr CLLocationCoordinate2D kInvalidCoordinate { -180, -180 };

std::shared_ptr<LocationManager>& locationManagerShared()
{
    static std::shared_ptr<LocationManager> manager;
    return manager;
}

// The system's major version compared as a number with 8, as the
// permission request needs 8 or later.
bool systemBelowEight()
{
    const std::string version = platform::Device::current().systemVersion();
    int major = 0;
    // Parsing stops at the first character that is no digit, so "9.3.1" gives 9 and the answer is
    // false. Text without a leading number gives an error, which also answers false and so counts
    // as 8 or later.
    auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), major);
    (void)end;
    return error == std::errc() && major < 8;
}

}

std::shared_ptr<LocationManager> LocationManager::sharedInstance()
{
    auto& manager = locationManagerShared();
    if (!manager) {
        manager = std::make_shared<LocationManager>();
        // The status is handed over after make_shared because startUpdatingLocation uses
        // weak_from_this, which would be empty inside the constructor.
        manager->didChangeAuthorizationStatus(LocationServices::shared().authorizationStatus());
    }
    return manager;
}

void LocationManager::resetForTesting()
{
    locationManagerShared().reset();
}

void LocationManager::registerScreen()
{
    ScreenRegistry::shared().registerScreen("LocationManager", [](const nlohmann::json&) {
        (void)sharedInstance();
        auto page = std::make_shared<platform::UIViewController>();
        page->view()->setBackgroundColor(platform::UIColor::whiteColor());
        return page;
    });
}

void LocationManager::startUpdateLacation()
{
    auto& services = LocationServices::shared();
    if (!services.locationServicesEnabled())
        return;
    const auto status = services.authorizationStatus();
    // From 8 on, a missing permission is counted as asked for and nothing is located. Below 8 the
    // call goes on, and startUpdatingLocation turns a refusal into an error.
    if (status != AuthorizationStatus::Authorized && !systemBelowEight()) {
        ++m_authorizationRequests;
        return;
    }
    startUpdatingLocation();
}

void LocationManager::startUpdatingLocation()
{
    m_updating = true;
    // A new number per start outdates deliveries still queued. Start, stop, start gives 1, 2, 3:
    // the first delivery finds m_updating true again but 1 is not 3, so it is dropped.
    const unsigned generation = ++m_generation;
    const auto status = LocationServices::shared().authorizationStatus();
    // Locating without the permission fails, as the system reports it.
    const bool refused = status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted;
    auto location = refused ? std::nullopt : MapSdk::shared().userLocation();
    // With neither a position nor a refusal there is nothing to report: the callback stays silent
    // and m_updating stays true.
    if (!location && !refused)
        return;
    std::weak_ptr<LocationManager> weak = weak_from_this();
    platform::dispatchAsyncMain([weak, generation, location] {
        auto manager = weak.lock();
        if (!manager || !manager->m_updating || manager->m_generation != generation)
            return;
        // An empty location here means a refusal, as the other empty case has returned above.
        if (location)
            manager->didUpdateLocation(*location);
        else
            manager->didFailWithError("kCLErrorDenied");
    });
}

void LocationManager::stopUpdateLocation()
{
    m_updating = false;
    ++m_generation;
}

bool LocationManager::checkUseAuthorizationLocation()
{
    auto& services = LocationServices::shared();
    if (services.locationServicesEnabled()) {
        if (services.authorizationStatus() == AuthorizationStatus::Authorized)
            return true;
        if (systemBelowEight())
            prompt();
        else
            ++m_authorizationRequests;
        return false;
    }
    auto& store = DBManager::sharedInstance();
    if (store.getInformationItem(kLocationEnableTipKey).value_or("") != "YES") {
        auto alert = platform::CustomAlertView::make("打开“定位服务”，允许“露莫”确定您的位置",
            "“定位服务”未开启，您将无法正常使用“附近”的功能。请到“设置->隐私->定位服务”中打开，并允许“露莫”确定您的位置。",
            "我知道了", "去设置", [](bool cancelled, long) {
                if (!cancelled)
                    UIApplication::sharedApplication().openURL(kLocationSettingsAddress);
            });
        alert->show();
        // Saved on showing, not on a button press, so the alert counts as seen whichever button is
        // chosen.
        store.saveInformationItem(kLocationEnableTipKey, "YES");
    }
    return false;
}

void LocationManager::prompt()
{
    auto& defaults = UserDefaults::standard();
    // Presence of the key decides, not its text.
    if (defaults.objectForKey(kLocationPromptKey))
        return;
    MyHelper::showAlertWithTitle(std::nullopt, "露莫无权访问您的位置，您将无法正常使用“附近”的功能。请到“设置->露莫->位置”中启用访问。");
    defaults.setString(kLocationPromptKey, kLocationPromptShown);
}

void LocationManager::didChangeAuthorizationStatus(AuthorizationStatus status)
{
    // An undetermined status does neither.
    if (status == AuthorizationStatus::Authorized)
        startUpdatingLocation();
    else if (status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied)
        prompt();
}

void LocationManager::didUpdateLocation(const CLLocationCoordinate2D& location)
{
    if (coordinate)
        coordinate(std::nullopt, location);
}

void LocationManager::didFailWithError(const std::string& error)
{
    if (coordinate)
        coordinate(error, kInvalidCoordinate);
}

}
