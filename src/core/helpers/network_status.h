#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/reachability.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sprout {

// Told of every reachability change.
class NetworkStatusObserver {
public:
    virtual ~NetworkStatusObserver() = default;
    // 0 when the internet is not reachable, otherwise the kind of link
    // (platform::NetworkStatus).
    virtual void updateNetworkStatus(std::uint32_t status) = 0;
};

// Watches whether the internet is reachable and tells its observers at every
// change notification, also when the status did not change (one Wi-Fi
// network for another). Observers are called in the order they were added,
// on the thread the notification arrives on (the main thread); the list
// keeps them alive until they are removed.
class NetworkStatusMonitor {
public:
    // The one monitor, made on first use; it starts watching at once.
    static NetworkStatusMonitor& getInstance();

    NetworkStatusMonitor();
    NetworkStatusMonitor(const NetworkStatusMonitor&) = delete;
    NetworkStatusMonitor& operator=(const NetworkStatusMonitor&) = delete;
    ~NetworkStatusMonitor();

    // The status read at the last change (or at creation).
    std::uint32_t getNetworkStatus() const;

    // Adds the observer unless the very same object is already there.
    void addNetworkStatusObserver(const std::shared_ptr<NetworkStatusObserver>& observer);
    void removeNetworkStatusObserver(const NetworkStatusObserver* observer);
    // The observer's position in the list, or -1.
    long findNetworkStatusObserver(const NetworkStatusObserver* observer) const;

private:
    void reachabilityChanged(const platform::Notification& notification);
    // Reads the status, keeps it and tells every observer.
    void updateNetworkStatus();

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::uint32_t m_curNetworkStatus { platform::NotReachable };
    std::shared_ptr<platform::Reachability> m_reachability;
    std::vector<std::shared_ptr<NetworkStatusObserver>> m_observers;
};

}
