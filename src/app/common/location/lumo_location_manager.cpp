/*
 * Turns a location request into stored coordinates, an address string and an area code, or into
 * one call of a waiting block. Both request methods raise flags and switch on the user location in
 * the map view; its report arrives in didUpdateUserLocation, which starts the reverse geocode, and
 * onReGeocodeSearchDone stores the address, calls the block and lowers the flags. Overlapping
 * requests share the flags, so one answer can serve both kinds. The permission methods are static
 * and work without the manager.
 */
#include "app/common/location/lumo_location_manager.h"

#include "app/common/location/city_code_model.h"

#include "platform/foundation/location_services.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/application.h"

namespace sprout {

namespace {

std::shared_ptr<LumoLocationManager>& lumoLocationShared()
{
    static std::shared_ptr<LumoLocationManager> manager;
    return manager;
}

}

std::shared_ptr<LumoLocationManager> LumoLocationManager::sharedManager()
{
    auto& manager = lumoLocationShared();
    if (!manager) {
        manager = std::make_shared<LumoLocationManager>();
        // setUp follows make_shared because it hands out weak_from_this, which is empty until a
        // shared_ptr owns the object.
        manager->setUp();
    }
    return manager;
}

void LumoLocationManager::resetForTesting()
{
    lumoLocationShared().reset();
}

void LumoLocationManager::setUp()
{
    MapSdk::shared().setApiKey(Settings::shared().value("mapApiKey", ""));
    m_mapView = MAMapView::create();
    // The manager owns the view and the search service, so they are given weak pointers to it;
    // strong ones held there would form a cycle.
    m_mapView->setDelegate(weak_from_this());
    m_search = MapSearchService::create();
    m_search->setDelegate(weak_from_this());
    m_reGeocodeRequest.radius = kReGeocodeRadius;
    m_reGeocodeRequest.requireExtension = true;
}

void LumoLocationManager::getCityCodeInfo()
{
    m_isNeedReGeocodeSearchReq = true;
    m_isNeedGetCityInfo = true;
    m_mapView->setShowsUserLocation(true);
    // The result is not used: the call is made for its alert, and true lets an earlier "不再提示"
    // suppress it.
    checkUserAuthorizationLocationWithPromptJudgeLocationEnable(true);
}

void LumoLocationManager::getCurrentLocationInfo(LocationInfoBlock block)
{
    m_isNeedReGeocodeSearchReq = true;
    m_isOnlyGetLocationInfo = true;
    // One slot holds the block, so a newer request takes the place of one still waiting.
    // m_isNeedGetCityInfo is left alone: by itself this request stores no coordinates or area
    // code, though the answer's address is stored.
    m_currenLocationInfo = std::move(block);
    m_mapView->setShowsUserLocation(true);
}

void LumoLocationManager::setDefaultLocationCoordinate()
{
    auto& defaults = UserDefaults::standard();
    defaults.setFloat(kLocation_Longitude, 0);
    defaults.setFloat(kLocation_Latitude, 0);
    defaults.setString(kLocation_Address, "");
}

bool LumoLocationManager::checkUserAuthorizationLocationWith()
{
    auto& services = LocationServices::shared();
    return services.locationServicesEnabled() && services.authorizationStatus() != AuthorizationStatus::Denied;
}

bool LumoLocationManager::checkUserAuthorizationLocationWithPromptJudgeLocationEnable(bool judge)
{
    if (checkUserAuthorizationLocationWith())
        return true;
    // With judge false the stored choice is not consulted, so the alert comes each time the check
    // fails.
    if (judge && UserDefaults::standard().boolForKey(kLocationServicesEnabled))
        return false;
    showAlterWithJudgeLocationEnable(judge);
    return false;
}

bool LumoLocationManager::checkUserAuthorizationLocationWithPrompt()
{
    return checkUserAuthorizationLocationWithPromptJudgeLocationEnable(false);
}

void LumoLocationManager::showAlterWithJudgeLocationEnable(bool judge)
{
    auto alert = platform::CustomAlertView::make("提示", "请开启定位:设置 > 隐私 > 位置 > 定位服务 下 露莫应用",
        judge ? "不再提示" : "我知道了", "去设置", [judge](bool cancelled, long) {
            // Despite its name, this key records the choice not to be reminded, not whether
            // location services are on.
            if (cancelled && judge)
                UserDefaults::standard().setString(kLocationServicesEnabled, "YES");
            else if (!cancelled)
                UIApplication::sharedApplication().openURL(kLocationSettingsAddress);
        });
    alert->show();
}

void LumoLocationManager::didUpdateUserLocation(const std::optional<CLLocationCoordinate2D>& location, bool updatingLocation)
{
    if (!updatingLocation || !location) {
        // A report without a new fix says nothing about where the user is:
        // a position stored by an earlier fix stays; only a device that never
        // had one gets the zero defaults readers expect.
        if (!UserDefaults::standard().objectForKey(kLocation_Longitude))
            setDefaultLocationCoordinate();
        return;
    }
    m_locationCoordinate2D = *location;
    m_reGeocodeRequest.location = *location;
    if (m_isNeedReGeocodeSearchReq)
        m_search->reGeocodeSearch(m_reGeocodeRequest);
    if (m_isNeedGetCityInfo) {
        auto& defaults = UserDefaults::standard();
        // Narrowing to float costs digits: near longitude 116, neighbouring floats lie about
        // 0.0000076 degrees apart. Readers needing the full fix use locationCoordinate2D.
        defaults.setFloat(kLocation_Longitude, static_cast<float>(location->longitude));
        defaults.setFloat(kLocation_Latitude, static_cast<float>(location->latitude));
    }
    // One fix is enough, so locating is switched off until the next request switches it on.
    m_mapView->setShowsUserLocation(false);
}

void LumoLocationManager::onReGeocodeSearchDone(const MapReGeocodeSearchRequest& request, const std::optional<MapReGeocode>& answer)
{
    if (answer) {
        UserDefaults::standard().setString(kLocation_Address, answer->province + answer->city + answer->district
                                                                  + answer->township + answer->building);
    }
    if (m_isOnlyGetLocationInfo && m_currenLocationInfo) {
        // The caller hears back once even when no address was found.
        auto block = std::move(m_currenLocationInfo);
        // A moved-from std::function has an unspecified value, so the slot is emptied explicitly;
        // otherwise the test above could pass again.
        m_currenLocationInfo = nullptr;
        block(answer ? answer->township + answer->building : std::string(), request.location.latitude,
              request.location.longitude);
    }
    // Without a province there is no area to look up, and the area code stored earlier stays.
    if (answer && !answer->province.empty() && m_isNeedGetCityInfo) {
        CityCodeModel::getLoactionCityCodeByCityProvince(answer->province, answer->city, answer->district)
            .archiveToUserDefaults();
    }
    // The flags go down after a failed search too, so a retry needs a new request.
    m_isNeedReGeocodeSearchReq = false;
    m_isNeedGetCityInfo = false;
    m_isOnlyGetLocationInfo = false;
}

}
