#include "platform/foundation/location_services.h"

namespace sprout::platform {

LocationServices& LocationServices::shared()
{
    static LocationServices services;
    return services;
}

bool LocationServices::locationServicesEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void LocationServices::setLocationServicesEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

AuthorizationStatus LocationServices::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void LocationServices::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void LocationServices::reset()
{
    std::lock_guard lock(m_mutex);
    m_enabled = true;
    m_status = AuthorizationStatus::NotDetermined;
}

}
