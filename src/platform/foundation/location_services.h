#pragma once

#include "platform/foundation/permissions.h"

#include <mutex>
#include <optional>

namespace sprout::platform {

// The device's location switch and this application's location permission.
// Nothing asks a real person: what a test set, else the settings
// "locationServices" ("off" turns the switch off) and "locationAuthorization"
// (authorized, denied, restricted), else enabled and undetermined. Any
// thread.
class LocationServices {
public:
    static LocationServices& shared();

    LocationServices() = default;
    LocationServices(const LocationServices&) = delete;
    LocationServices& operator=(const LocationServices&) = delete;

    bool locationServicesEnabled() const;
    void setLocationServicesEnabled(bool enabled);
    AuthorizationStatus authorizationStatus() const;
    void setAuthorizationStatus(AuthorizationStatus status);
    // Back to the settings' answer.
    void reset();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::optional<bool> m_enabled;
    std::optional<AuthorizationStatus> m_status;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::LocationServices;
}
