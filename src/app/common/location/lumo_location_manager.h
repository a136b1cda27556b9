#pragma once

#include "platform/vendor/map_sdk.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

// Finds where the user is, once per request: one fix through the map SDK,
// its coordinates stored in the user defaults ("kLocation_Longitude",
// "kLocation_Latitude", single precision), then a reverse geocode whose
// address ("kLocation_Address") and area code ("kLocation_CityCode", a
// keyed archive of CityCodeModel) are stored as well. Other parts of the
// application only read these defaults. Also owns the location permission
// check with its alert. Main thread only.
class LumoLocationManager : public platform::MAMapViewDelegate,
                            public platform::MapSearchDelegate,
                            public std::enable_shared_from_this<LumoLocationManager> {
public:
    // Street address (township and building), latitude, longitude.
    using LocationInfoBlock = std::function<void(const std::string& address, double latitude, double longitude)>;

    static constexpr const char* kLocationServicesEnabled = "locationServicesEnabled";
    static constexpr const char* kLocationSettingsAddress = "prefs:root=LOCATION_SERVICES";
    static constexpr int kReGeocodeRadius = 50;

    // The one manager, made on first use: the map services get the API key
    // (setting "mapApiKey") before the hidden map view and the search
    // service are made with the manager as their delegate.
    static std::shared_ptr<LumoLocationManager> sharedManager();
    // Drops the shared manager (tests).
    static void resetForTesting();

    LumoLocationManager() = default;
    LumoLocationManager(const LumoLocationManager&) = delete;
    LumoLocationManager& operator=(const LumoLocationManager&) = delete;

    // The city request of each launch: locate, store the fix, the address
    // and the area code; asks for the permission (unless the user chose
    // "不再提示").
    void getCityCodeInfo();
    // Locates and hands the street address and the fix to the block, once.
    void getCurrentLocationInfo(LocationInfoBlock block);
    // Stores longitude 0, latitude 0 and the empty address.
    void setDefaultLocationCoordinate();

    // True when location services are on and this application is not
    // denied (an application not asked yet counts as allowed).
    static bool checkUserAuthorizationLocationWith();
    // The check; when it fails, shows the permission alert, unless judge is
    // set and the user chose "不再提示" before.
    static bool checkUserAuthorizationLocationWithPromptJudgeLocationEnable(bool judge);
    static bool checkUserAuthorizationLocationWithPrompt();
    // "提示" with the cancel button "不再提示" (judge) or "我知道了", and
    // "去设置", which opens the system's location settings.
    static void showAlterWithJudgeLocationEnable(bool judge);

    const platform::CLLocationCoordinate2D& locationCoordinate2D() const { return m_locationCoordinate2D; }
    bool isNeedReGeocodeSearchReq() const { return m_isNeedReGeocodeSearchReq; }
    bool isNeedGetCityInfo() const { return m_isNeedGetCityInfo; }
    bool isOnlyGetLocationInfo() const { return m_isOnlyGetLocationInfo; }
    const std::shared_ptr<platform::MAMapView>& mapView() const { return m_mapView; }

    void didUpdateUserLocation(const std::optional<platform::CLLocationCoordinate2D>& location,
                               bool updatingLocation) override;
    void onReGeocodeSearchDone(const platform::MapReGeocodeSearchRequest& request,
                               const std::optional<platform::MapReGeocode>& answer) override;

private:
    void setUp();

    std::shared_ptr<platform::MAMapView> m_mapView;
    std::shared_ptr<platform::MapSearchService> m_search;
    platform::MapReGeocodeSearchRequest m_reGeocodeRequest;
    platform::CLLocationCoordinate2D m_locationCoordinate2D;
    bool m_isNeedReGeocodeSearchReq { false };
    bool m_isNeedGetCityInfo { false };
    bool m_isOnlyGetLocationInfo { false };
    LocationInfoBlock m_currenLocationInfo;
};

}
