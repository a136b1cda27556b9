/*
 * Keeps the last known reachability status and passes every change notification on to the
 * registered observers. The notification handler first adopts the reachability object it was sent,
 * then rereads the status and calls the observers from a copy of the list. One mutex guards the
 * status, the reachability object and the list, and it is not held while observers run.
 */
#include "core/helpers/network_status.h"

#include <algorithm>
#include <string>

namespace sprout {

NetworkStatusMonitor& NetworkStatusMonitor::getInstance()
{
    static NetworkStatusMonitor monitor;
    return monitor;
}

NetworkStatusMonitor::NetworkStatusMonitor()
{
    m_reachability = platform::Reachability::reachabilityForInternetConnection();
    // Read here so that getNetworkStatus() has a real answer before the first notification.
    m_curNetworkStatus = m_reachability->currentReachabilityStatus();
    platform::NotificationCenter::defaultCenter().addObserver(this,
        std::string(platform::kReachabilityChangedNotification),
        [this](const platform::Notification& notification) { reachabilityChanged(notification); });
    // Started last, when the handler is already registered, so an early change is not missed.
    m_reachability->startNotifier();
}

NetworkStatusMonitor::~NetworkStatusMonitor()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The pointer is taken out under the lock but stopped after it, so stopNotifier() does not run
    // with the mutex held.
    std::shared_ptr<platform::Reachability> reachability;
    {
        std::lock_guard lock(m_mutex);
        m_observers.clear();
        reachability = m_reachability;
    }
    if (reachability)
        reachability->stopNotifier();
}

std::uint32_t NetworkStatusMonitor::getNetworkStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_curNetworkStatus;
}

void NetworkStatusMonitor::addNetworkStatusObserver(const std::shared_ptr<NetworkStatusObserver>& observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // Compares object identity; a duplicate entry would be called twice for each change.
    bool present = std::any_of(m_observers.begin(), m_observers.end(),
        [&](const auto& known) { return known == observer; });
    if (!present)
        m_observers.push_back(observer);
}

void NetworkStatusMonitor::removeNetworkStatusObserver(const NetworkStatusObserver* observer)
{
    std::lock_guard lock(m_mutex);
    // An unknown pointer removes nothing. A round already running on its own copy of the list may
    // still call the removed observer.
    std::erase_if(m_observers, [&](const auto& known) { return known.get() == observer; });
}

long NetworkStatusMonitor::findNetworkStatusObserver(const NetworkStatusObserver* observer) const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_observers.size(); ++i) {
        if (m_observers[i].get() == observer)
            return static_cast<long>(i);
    }
    return -1;
}

void NetworkStatusMonitor::reachabilityChanged(const platform::Notification& notification)
{
    // The pointer form of any_cast gives null instead of throwing when the notification carries
    // another type; the current object then stays in use.
    if (const auto* changed = std::any_cast<std::shared_ptr<platform::Reachability>>(&notification.object)) {
        std::lock_guard lock(m_mutex);
        if (*changed)
            m_reachability = *changed;
    }
    updateNetworkStatus();
}

void NetworkStatusMonitor::updateNetworkStatus()
{
    std::vector<std::shared_ptr<NetworkStatusObserver>> observers;
    std::uint32_t status;
    {
        std::lock_guard lock(m_mutex);
        m_curNetworkStatus = m_reachability->currentReachabilityStatus();
        status = m_curNetworkStatus;
        observers = m_observers;
    }
    // Observers run outside the lock so they may add or remove observers.
    for (const auto& observer : observers)
        observer->updateNetworkStatus(status);
}

}
