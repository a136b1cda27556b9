#pragma once

#include <mutex>

namespace sprout::platform {

enum class UIDeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

inline constexpr const char* UIDeviceProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";
inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The device's proximity sensor and orientation. This machine has neither:
// the proximity sensor exists only when the setting "proximitySensor" says
// so (or a test installs one), and the orientation stays portrait until a
// test or the terminal turns the "phone". Changes post their notification
// (object: this) on the calling thread. Any thread.
class DeviceSensors {
public:
    static DeviceSensors& shared();

    DeviceSensors() = default;
    DeviceSensors(const DeviceSensors&) = delete;
    DeviceSensors& operator=(const DeviceSensors&) = delete;

    // Switching monitoring on stays off without a sensor, as the platform
    // reports it.
    bool isProximityMonitoringEnabled() const;
    void setProximityMonitoringEnabled(bool enabled);
    // True while something is near the screen (an ear).
    bool proximityState() const;
    // The sensor sees something come near or go; posts only while
    // monitoring is on and the state changes.
    void setProximityState(bool near);
    void setHasProximitySensorForTesting(bool present);

    UIDeviceOrientation orientation() const;
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const;
    // The phone is turned; posts while notifications are generated.
    void setOrientation(UIDeviceOrientation orientation);

    void resetForTesting();

private:
    bool hasProximitySensorLocked() const;

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    int m_sensorOverride { -1 };  // -1: ask the setting
    bool m_monitoring { false };
    bool m_near { false };
    int m_generating { 0 };
    UIDeviceOrientation m_orientation { UIDeviceOrientation::Portrait };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::DeviceSensors;
}
