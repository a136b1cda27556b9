#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace sprout::platform {

class Timer;

// How the internet is reached: 0 not at all, otherwise by which kind of link.
enum NetworkStatus : std::uint32_t {
    NotReachable = 0,
    ReachableViaWiFi = 1,
    ReachableViaWWAN = 2,
};

// Posted on the main queue when reachability changes; the object is the
// std::shared_ptr<Reachability> that changed.
inline constexpr std::string_view kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Watches whether the internet is reachable. The real check looks for a
// network interface other than loopback that is up and has an address (a
// mobile-data interface counts as WWAN, any other as WiFi); tests set the
// status instead.
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    // The one monitor of the general internet connection.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;
    ~Reachability();

    // The status now: the test's value when one was set, else a fresh real
    // check. Any thread.
    NetworkStatus currentReachabilityStatus() const;

    // Starts watching: the real check runs every few seconds on the main run
    // loop and a change is posted as kReachabilityChangedNotification.
    // Returns true (also when already started).
    bool startNotifier();
    void stopNotifier();
    bool isNotifierStarted() const;

    // Replaces the real check by this status for good and, once the notifier
    // has started, posts the change notification on the main queue, even
    // when the value is unchanged (a move from one WiFi network to another
    // looks the same). Any thread.
    void setStatusForTesting(NetworkStatus status);

    // The real check, as the notifier runs it.
    static NetworkStatus probeInterfaces();

private:
    Reachability() = default;

    // Runs the real check and posts when the status changed. Main thread.
    void poll();
    void postChange();

    // guarded by m_mutex
    mutable std::mutex m_mutex;
    std::optional<NetworkStatus> m_testStatus;
    NetworkStatus m_lastPolled { NotReachable };
    std::shared_ptr<Timer> m_notifier;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NetworkStatus;
using platform::NotReachable;
}
