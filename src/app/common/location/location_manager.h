#pragma once

#include "platform/foundation/permissions.h"
#include "platform/vendor/map_sdk.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// The plain location wrapper beside LumoLocationManager: it hears the
// application's location permission as the system reports it (to a new
// manager, and at every change), locates while allowed, and, once per
// installation, tells a person who refused location what "附近" then lacks.
// Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    // An error text (nullopt on success) and the coordinate: the new
    // location, or the invalid coordinate with an error.
    using CoordinateBlock = std::function<void(const std::optional<std::string>& error, const platform::CLLocationCoordinate2D& coordinate)>;

    // User default set once the prompt was shown; while unset, the prompt
    // may come.
    static constexpr const char* kLocationPromptKey = "LOCATIONPROMPT";
    static constexpr const char* kLocationPromptShown = "提示过了";
    // Database item set once the "定位服务" alert was shown.
    static constexpr const char* kLocationEnableTipKey = "KEY_LOCATION_ENABLE_TIP";
    static constexpr const char* kLocationSettingsAddress = "prefs:root=LOCATION_SERVICES";
    static constexpr double kDistanceFilterMetres = 100;

    // The one wrapper, made on first use; the permission in force reaches
    // it right away, as the system reports it to a new manager.
    static std::shared_ptr<LocationManager> sharedInstance();
    // Drops the shared wrapper (tests).
    static void resetForTesting();
    // No screen of the application makes the wrapper: the screen registry
    // does, by the class name "LocationManager" (the terminal's `show`),
    // and hands back a blank page to stand on while the permission in force
    // reaches it.
    static void registerScreen();

    LocationManager() = default;
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    CoordinateBlock coordinate;

    // With location services on: asks for the permission while it is not
    // given (undetermined, restricted or denied), else starts locating.
    void startUpdateLacation();
    void stopUpdateLocation();
    bool isUpdatingLocation() const { return m_updating; }
    // Whether the application may locate; when not, asks for the permission
    // or, with location services off, shows the "定位服务" alert once.
    bool checkUseAuthorizationLocation();
    // Once per installation: "露莫无权访问您的位置…" with "我知道了" and
    // "去设置" (the application's own page of the system settings).
    static void prompt();

    // What the system reports: a changed permission, a new location, a
    // failure.
    void didChangeAuthorizationStatus(platform::AuthorizationStatus status);
    void didUpdateLocation(const platform::CLLocationCoordinate2D& location);
    void didFailWithError(const std::string& error);

    // Times the permission was asked for (nobody answers here: the status
    // stays as it was).
    int authorizationRequests() const { return m_authorizationRequests; }

private:
    void startUpdatingLocation();

    bool m_updating { false };
    int m_authorizationRequests { 0 };
    unsigned m_generation { 0 };
};

}
