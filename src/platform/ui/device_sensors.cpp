/*
 * Holds the proximity and orientation state of the device and posts a notification when a reported
 * value changes and someone has asked for it. One mutex guards the fields, and posting happens
 * after it is released, so an observer running during the post can read the new value without
 * meeting a lock held here.
 */
#include "platform/ui/device_sensors.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/settings.h"

namespace sprout::platform {

DeviceSensors& DeviceSensors::shared()
{
    static DeviceSensors sensors;
    return sensors;
}

// The caller must hold m_mutex. An override of 0 or 1 wins over the setting; -1 means none.
bool DeviceSensors::hasProximitySensorLocked() const
{
    if (m_sensorOverride >= 0)
        return m_sensorOverride == 1;
    std::string value = Settings::shared().value("proximitySensor", "");
    return value == "1" || value == "true" || value == "YES";
}

bool DeviceSensors::isProximityMonitoringEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_monitoring;
}

void DeviceSensors::setProximityMonitoringEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    // Without a sensor the request leaves monitoring off, so callers learn the outcome from
    // isProximityMonitoringEnabled().
    m_monitoring = enabled && hasProximitySensorLocked();
    // Stopping forgets a near state without posting a notification.
    if (!m_monitoring)
        m_near = false;
}

bool DeviceSensors::proximityState() const
{
    std::lock_guard lock(m_mutex);
    return m_near;
}

void DeviceSensors::setProximityState(bool near)
{
    {
        std::lock_guard lock(m_mutex);
        // Reports are dropped while monitoring is off, and repeats post nothing.
        if (!m_monitoring || m_near == near)
            return;
        m_near = near;
    }
    NotificationCenter::defaultCenter().postNotificationName(UIDeviceProximityStateDidChangeNotification, this);
}

void DeviceSensors::setHasProximitySensorForTesting(bool present)
{
    std::lock_guard lock(m_mutex);
    m_sensorOverride = present ? 1 : 0;
}

UIDeviceOrientation DeviceSensors::orientation() const
{
    std::lock_guard lock(m_mutex);
    return m_orientation;
}

void DeviceSensors::beginGeneratingDeviceOrientationNotifications()
{
    std::lock_guard lock(m_mutex);
    // Calls are counted, so after two begins one end still leaves notifications on.
    ++m_generating;
}

void DeviceSensors::endGeneratingDeviceOrientationNotifications()
{
    std::lock_guard lock(m_mutex);
    // A surplus end is ignored; a negative count would swallow a later begin.
    if (m_generating > 0)
        --m_generating;
}

bool DeviceSensors::isGeneratingDeviceOrientationNotifications() const
{
    std::lock_guard lock(m_mutex);
    return m_generating > 0;
}

void DeviceSensors::setOrientation(UIDeviceOrientation orientation)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_orientation == orientation)
            return;
        m_orientation = orientation;
        // The orientation is already stored, so orientation() stays current even when nobody is
        // notified.
        if (m_generating == 0)
            return;
    }
    NotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification, this);
}

void DeviceSensors::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    m_sensorOverride = -1;
    m_monitoring = false;
    m_near = false;
    m_generating = 0;
    m_orientation = UIDeviceOrientation::Portrait;
}

}
