/*
 * Answers whether location is switched on and permitted from two layers: a value set in memory
 * wins, otherwise the settings are asked again on each call. The setters fill the in-memory layer
 * and reset() empties it, all under m_mutex. The lock is released before the settings are read.
 */
#include "platform/foundation/location_services.h"

#include "platform/foundation/settings.h"

namespace sprout::platform {

LocationServices& LocationServices::shared()
{
    static LocationServices services;
    return services;
}

bool LocationServices::locationServicesEnabled() const
{
    {
        std::lock_guard lock(m_mutex);
        // Tests whether a value was set, not the value itself, so a stored false is returned.
        if (m_enabled)
            return *m_enabled;
    }
    // Only the exact text "off" disables; "OFF" leaves it enabled.
    return Settings::shared().value("locationServices", "") != "off";
}

void LocationServices::setLocationServicesEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

AuthorizationStatus LocationServices::authorizationStatus() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status)
            return *m_status;
    }
    const std::string setting = Settings::shared().value("locationAuthorization", "");
    if (setting == "authorized")
        return AuthorizationStatus::Authorized;
    if (setting == "denied")
        return AuthorizationStatus::Denied;
    if (setting == "restricted")
        return AuthorizationStatus::Restricted;
    return AuthorizationStatus::NotDetermined;
}

void LocationServices::setAuthorizationStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void LocationServices::reset()
{
    std::lock_guard lock(m_mutex);
    m_enabled.reset();
    m_status.reset();
}

}
