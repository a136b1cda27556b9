/*
 * Tells how the internet is reached by looking at the network interfaces, and posts a notification
 * when the result changes. A repeating timer calls poll(), which probes and compares with
 * m_lastPolled; a difference goes through postChange() to the main queue. A status set for testing
 * takes the place of the probe and silences polling. The mutex guards the fields but is not held
 * while probing or posting.
 */
#include "platform/foundation/reachability.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"

#include <chrono>
#include <string>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace sprout::platform {

namespace {

constexpr auto kPollInterval = std::chrono::seconds(2);

bool isMobileDataInterface(std::string_view name)
{
    for (std::string_view prefix : { "wwan", "ppp", "rmnet", "wwp" }) {
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    static std::shared_ptr<Reachability>* shared = new std::shared_ptr<Reachability>(new Reachability);
    return *shared;
}

Reachability::~Reachability() = default;

NetworkStatus Reachability::probeInterfaces()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return NotReachable;
    NetworkStatus status = NotReachable;
    // The list has an entry per address. A usable interface that is not mobile settles the answer
    // as WiFi; a mobile one is kept only provisionally, so wwan0 followed by eth0 gives WiFi.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name)
            continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK))
            continue;
        if (!isMobileDataInterface(entry->ifa_name)) {
            status = ReachableViaWiFi;
            break;
        }
        status = ReachableViaWWAN;
    }
    ::freeifaddrs(list);
    return status;
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_testStatus)
            return *m_testStatus;
    }
    return probeInterfaces();
}

bool Reachability::startNotifier()
{
    // Read before locking, because the call takes the same non-recursive mutex.
    NetworkStatus now = currentReachabilityStatus();
    std::lock_guard lock(m_mutex);
    if (m_notifier)
        return true;
    m_lastPolled = now;
    // The timer's handler holds a weak reference, so a running timer does not keep the monitor
    // alive.
    std::weak_ptr<Reachability> weak = weak_from_this();
    m_notifier = Timer::repeating(kPollInterval, [weak] {
        if (auto self = weak.lock())
            self->poll();
    });
    return true;
}

void Reachability::stopNotifier()
{
    std::shared_ptr<Timer> notifier;
    {
        std::lock_guard lock(m_mutex);
        // Moved out under the lock and invalidated outside it; a poll that starts after this finds
        // no notifier and returns.
        notifier = std::move(m_notifier);
    }
    if (notifier)
        notifier->invalidate();
}

bool Reachability::isNotifierStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_notifier != nullptr;
}

void Reachability::setStatusForTesting(NetworkStatus status)
{
    bool notify = false;
    {
        std::lock_guard lock(m_mutex);
        m_testStatus = status;
        m_lastPolled = status;
        notify = m_notifier != nullptr;
    }
    if (notify)
        postChange();
}

void Reachability::poll()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_testStatus || !m_notifier)
            return;
    }
    NetworkStatus now = probeInterfaces();
    {
        std::lock_guard lock(m_mutex);
        // Checked again, since the lock was free during the probe: a test status set meanwhile
        // wins over the probed one.
        if (m_testStatus || now == m_lastPolled)
            return;
        m_lastPolled = now;
    }
    postChange();
}

void Reachability::postChange()
{
    std::weak_ptr<Reachability> weak = weak_from_this();
    dispatchAsyncMain([weak] {
        if (auto self = weak.lock())
            NotificationCenter::defaultCenter().postNotificationName(std::string(kReachabilityChangedNotification), self);
    });
}

}
