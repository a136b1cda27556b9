#pragma once

#include "platform/foundation/permissions.h"

#include <mutex>

namespace sprout::platform {

// The device's location switch and this application's location permission.
// Nothing asks a real person: services start enabled and the permission
// undetermined; tests and scripts set them. Any thread.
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
    // Back to enabled and undetermined.
    void reset();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    bool m_enabled { true };
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::LocationServices;
}
