#pragma once

#include "platform/vendor/vendor_call_log.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sprout::platform {

struct CLLocationCoordinate2D {
    double latitude { 0 };
    double longitude { 0 };
    bool operator==(const CLLocationCoordinate2D&) const = default;
};

// The address parts a reverse geocode answers.
struct MapReGeocode {
    std::string province;
    std::string city; // empty for the four municipalities, as the map service answers
    std::string district;
    std::string township;
    std::string building;
};

// The map SDK's user location and reverse geocoding, answered on this
// machine: nothing leaves it. The user's position is the one a test set
// (setUserLocation), else the settings "locationLatitude" and
// "locationLongitude", else the default place's; the address of any point
// is the test's, else the settings "locationProvince", "locationCity",
// "locationDistrict", "locationTownship" and "locationBuilding", else the
// default place's. There is no default place unless one is given
// (setDefaultPlace: the terminal gives the demo's); without a position no
// fix arrives; without a province the geocode answers no result. Services that
// are off or a denied permission (LocationServices) give no fix either.
// Every call goes to the call log ("setApiKey", "showsUserLocation:1",
// "reGeocode:31.230000,121.470000 radius 50"). Main thread for the views and
// the callbacks; the script may be set from any thread.
class MapSdk {
public:
    static MapSdk& shared();
    MapSdk(const MapSdk&) = delete;
    MapSdk& operator=(const MapSdk&) = delete;

    void setApiKey(const std::string& key);
    std::string apiKey() const;

    void setUserLocation(std::optional<CLLocationCoordinate2D> location);
    std::optional<CLLocationCoordinate2D> userLocation() const;
    void setReGeocode(std::optional<MapReGeocode> answer);
    std::optional<MapReGeocode> reGeocode() const;
    // Where the user is when neither a test nor the settings say.
    void setDefaultPlace(std::optional<CLLocationCoordinate2D> location, std::optional<MapReGeocode> address);

    VendorCallLog& callLog() { return m_log; }
    // Forgets the script, the default place, the key and the log.
    void reset();

private:
    MapSdk() = default;

    VendorCallLog m_log;
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::string m_apiKey;
    std::optional<CLLocationCoordinate2D> m_location;
    bool m_locationScripted { false };
    std::optional<MapReGeocode> m_reGeocode;
    bool m_reGeocodeScripted { false };
    std::optional<CLLocationCoordinate2D> m_defaultLocation;
    std::optional<MapReGeocode> m_defaultReGeocode;
};

class MAMapViewDelegate {
public:
    virtual ~MAMapViewDelegate() = default;
    // A user-location callback: the location, and whether it was updated
    // (false: the map reports without a new location).
    virtual void didUpdateUserLocation(const std::optional<CLLocationCoordinate2D>& /*location*/, bool /*updatingLocation*/) { }
};

// A map view that is never shown: switching its user-location display on
// starts locating, which answers once on the main queue while it stays on.
class MAMapView : public std::enable_shared_from_this<MAMapView> {
public:
    static std::shared_ptr<MAMapView> create();
    MAMapView() = default;
    MAMapView(const MAMapView&) = delete;
    MAMapView& operator=(const MAMapView&) = delete;

    void setDelegate(std::weak_ptr<MAMapViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool shows);

    // Hands the delegate a callback as the map would (tests).
    void deliverUserLocation(const std::optional<CLLocationCoordinate2D>& location, bool updatingLocation);

private:
    std::weak_ptr<MAMapViewDelegate> m_delegate;
    bool m_showsUserLocation { false };
    unsigned m_generation { 0 };
};

struct MapReGeocodeSearchRequest {
    CLLocationCoordinate2D location;
    int radius { 1000 };
    bool requireExtension { false };
};

class MapSearchDelegate {
public:
    virtual ~MapSearchDelegate() = default;
    // The answer of a reverse geocode: the address, or nothing when the
    // service found none.
    virtual void onReGeocodeSearchDone(const MapReGeocodeSearchRequest& /*request*/,
                                       const std::optional<MapReGeocode>& /*answer*/) { }
};

// The search service: a reverse geocode answers on the main queue.
class MapSearchService {
public:
    static std::shared_ptr<MapSearchService> create();
    MapSearchService() = default;
    MapSearchService(const MapSearchService&) = delete;
    MapSearchService& operator=(const MapSearchService&) = delete;

    void setDelegate(std::weak_ptr<MapSearchDelegate> delegate) { m_delegate = std::move(delegate); }
    void reGeocodeSearch(const MapReGeocodeSearchRequest& request);

private:
    std::weak_ptr<MapSearchDelegate> m_delegate;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CLLocationCoordinate2D;
using platform::MAMapView;
using platform::MapReGeocode;
using platform::MapReGeocodeSearchRequest;
using platform::MapSdk;
using platform::MapSearchService;
}
