/*
 * Answers location and address queries from three sources in order: scripted values, the settings,
 * then the default place. The map view and the search service log their calls in the shared
 * MapSdk, take the answer from it at once and deliver it later through the main queue. They hold
 * delegates weakly, so a delegate that has gone away is skipped. The SDK's mutex guards the
 * scripted and default values and is released before the settings are read.
 */
#include "platform/vendor/map_sdk.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/location_services.h"
#include "platform/foundation/settings.h"

#include <charconv>
#include <cstdio>

namespace sprout::platform {

namespace {

// The whole text must be a number: "31.23" gives 31.23, while "31.23N", " 31.23" and an empty text
// give nothing.
std::optional<double> mapSettingNumber(const char* key)
{
    auto text = Settings::shared().value(key);
    if (!text || text->empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

std::string mapPointText(const CLLocationCoordinate2D& point)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f,%.6f", point.latitude, point.longitude);
    return text;
}

// Only Denied and Restricted block locating, so a permission not yet decided passes.
bool mapLocatingAllowed()
{
    auto& services = LocationServices::shared();
    auto status = services.authorizationStatus();
    return services.locationServicesEnabled() && status != AuthorizationStatus::Denied
        && status != AuthorizationStatus::Restricted;
}

}

MapSdk& MapSdk::shared()
{
    static MapSdk sdk;
    return sdk;
}

void MapSdk::setApiKey(const std::string& key)
{
    // The log notes the call but leaves out the key.
    m_log.add("setApiKey");
    std::lock_guard lock(m_mutex);
    m_apiKey = key;
}

std::string MapSdk::apiKey() const
{
    std::lock_guard lock(m_mutex);
    return m_apiKey;
}

void MapSdk::setUserLocation(std::optional<CLLocationCoordinate2D> location)
{
    std::lock_guard lock(m_mutex);
    m_location = location;
    // The flag is kept apart from the value so that a scripted nullopt means "no position" and
    // does not fall through to the settings.
    m_locationScripted = true;
}

std::optional<CLLocationCoordinate2D> MapSdk::userLocation() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_locationScripted)
            return m_location;
    }
    auto latitude = mapSettingNumber("locationLatitude");
    auto longitude = mapSettingNumber("locationLongitude");
    // Both coordinates must parse; with only a latitude set, the default place answers and that
    // latitude is ignored.
    if (!latitude || !longitude) {
        std::lock_guard lock(m_mutex);
        return m_defaultLocation;
    }
    return CLLocationCoordinate2D { *latitude, *longitude };
}

void MapSdk::setDefaultPlace(std::optional<CLLocationCoordinate2D> location, std::optional<MapReGeocode> address)
{
    std::lock_guard lock(m_mutex);
    m_defaultLocation = location;
    m_defaultReGeocode = std::move(address);
}

void MapSdk::setReGeocode(std::optional<MapReGeocode> answer)
{
    std::lock_guard lock(m_mutex);
    m_reGeocode = std::move(answer);
    m_reGeocodeScripted = true;
}

std::optional<MapReGeocode> MapSdk::reGeocode() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_reGeocodeScripted)
            return m_reGeocode;
    }
    const auto& settings = Settings::shared();
    MapReGeocode answer { settings.value("locationProvince", ""), settings.value("locationCity", ""),
                          settings.value("locationDistrict", ""), settings.value("locationTownship", ""),
                          settings.value("locationBuilding", "") };
    // The province decides whether the settings count: a city set without one is dropped and the
    // default address, possibly none, is returned whole.
    if (answer.province.empty()) {
        std::lock_guard lock(m_mutex);
        return m_defaultReGeocode;
    }
    return answer;
}

void MapSdk::reset()
{
    m_log.clear();
    std::lock_guard lock(m_mutex);
    m_apiKey.clear();
    m_location.reset();
    m_locationScripted = false;
    m_reGeocode.reset();
    m_reGeocodeScripted = false;
    m_defaultLocation.reset();
    m_defaultReGeocode.reset();
}

std::shared_ptr<MAMapView> MAMapView::create()
{
    return std::make_shared<MAMapView>();
}

void MAMapView::setShowsUserLocation(bool shows)
{
    // Logged ahead of the check for a change, so repeated calls show up too.
    MapSdk::shared().callLog().add(std::string("showsUserLocation:") + (shows ? "1" : "0"));
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    // Each real change outdates a fix still queued. Switching on, off and on again from 0 gives
    // generations 1, 2 and 3; the block holding 1 then finds 3 and delivers nothing, leaving a
    // single fix.
    ++m_generation;
    if (!shows || !mapLocatingAllowed())
        return;
    auto location = MapSdk::shared().userLocation();
    if (!location)
        return;
    // One fix per switch-on; a switch-off before it arrives cancels it.
    const unsigned generation = m_generation;
    // The queued block does not keep the view alive; a view not owned by a shared_ptr yields an
    // empty pointer here and gets no fix.
    std::weak_ptr<MAMapView> weak = weak_from_this();
    dispatchAsyncMain([weak, generation, location] {
        auto view = weak.lock();
        if (view && view->m_generation == generation && view->m_showsUserLocation)
            view->deliverUserLocation(location, true);
    });
}

void MAMapView::deliverUserLocation(const std::optional<CLLocationCoordinate2D>& location, bool updatingLocation)
{
    if (auto delegate = m_delegate.lock())
        delegate->didUpdateUserLocation(location, updatingLocation);
}

std::shared_ptr<MapSearchService> MapSearchService::create()
{
    return std::make_shared<MapSearchService>();
}

void MapSearchService::reGeocodeSearch(const MapReGeocodeSearchRequest& request)
{
    MapSdk::shared().callLog().add("reGeocode:" + mapPointText(request.location) + " radius " + std::to_string(request.radius));
    // Answer and delegate are both taken now, so changing the script or the delegate before the
    // callback runs does not affect this search, and the service itself may be gone by then.
    auto answer = MapSdk::shared().reGeocode();
    std::weak_ptr<MapSearchDelegate> delegate = m_delegate;
    dispatchAsyncMain([delegate, request, answer] {
        if (auto strong = delegate.lock())
            strong->onReGeocodeSearchDone(request, answer);
    });
}

}
