// The network-status monitor over the platform's reachability: the status it
// keeps, its observer list and the calls every change produces.
#include "core/helpers/network_status.h"

#include "platform/foundation/reachability.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Writes each call as "name:status" into a log that several recorders can share, so one vector
// shows both who was told and in what order. The log is held by reference and must outlive any
// call to the recorder.
struct Recorder : NetworkStatusObserver {
    Recorder(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void updateNetworkStatus(std::uint32_t status) override { m_log.push_back(m_name + ":" + std::to_string(status)); }
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Returns only after the main run loop has gone idle, so a change delivered through that loop has
// reached the observers before the caller checks its log.
void changeTo(NetworkStatus status)
{
    platform::Reachability::reachabilityForInternetConnection()->setStatusForTesting(status);
    platform::RunLoop::main().runUntilIdle();
}

// The monitor is the process's one instance and outlives each test, while a
// test's observers write to that test's own log: each observer a test adds
// is taken off again when the test ends.
class NetworkStatusMonitorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // An observer may already have left the list during its test, so removing an absent one
        // has to be harmless. The test body's locals are gone by now, so such an observer may be
        // destroyed too: its address may be compared but not dereferenced.
        for (const NetworkStatusObserver* observer : m_made)
            NetworkStatusMonitor::getInstance().removeNetworkStatusObserver(observer);
    }

    // Remembers the observer (without keeping it alive) for the end.
    template <class T>
    std::shared_ptr<T> made(std::shared_ptr<T> observer)
    {
        // Holding a shared pointer here would hide whether the monitor itself keeps its observers
        // alive, which one test checks.
        m_made.push_back(observer.get());
        return observer;
    }

private:
    std::vector<const NetworkStatusObserver*> m_made;
};

TEST_F(NetworkStatusMonitorTest, EveryChangeReachesEveryObserverInOrder)
{
    // Set before getInstance(), so a monitor created here starts from Wi-Fi, while one left by an
    // earlier test learns of it when the loop runs. Draining the loop before any observer is added
    // keeps this first change out of the log.
    platform::Reachability::reachabilityForInternetConnection()->setStatusForTesting(platform::ReachableViaWiFi);
    auto& monitor = NetworkStatusMonitor::getInstance();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(monitor.getNetworkStatus(), platform::ReachableViaWiFi);

    std::vector<std::string> log;
    auto first = made(std::make_shared<Recorder>("a", log));
    auto second = made(std::make_shared<Recorder>("b", log));
    monitor.addNetworkStatusObserver(first);
    monitor.addNetworkStatusObserver(second);

    struct Step {
        NetworkStatus status;
        std::vector<std::string> calls;
    };
    // Wi-Fi to mobile is still a change worth telling; so is a repeat.
    const Step steps[] = {
        { platform::ReachableViaWWAN, { "a:2", "b:2" } },
        { platform::NotReachable, { "a:0", "b:0" } },
        { platform::NotReachable, { "a:0", "b:0" } },
        { platform::ReachableViaWiFi, { "a:1", "b:1" } },
    };
    for (const auto& step : steps) {
        // Each step is compared with its own calls alone; without the clear, the second step would
        // still hold "a:2" and "b:2" from the first.
        log.clear();
        changeTo(step.status);
        EXPECT_EQ(log, step.calls) << step.status;
        EXPECT_EQ(monitor.getNetworkStatus(), step.status);
    }
}

TEST_F(NetworkStatusMonitorTest, ObserversArePresentOnceAndRemovable)
{
    auto& monitor = NetworkStatusMonitor::getInstance();
    std::vector<std::string> log;
    auto first = made(std::make_shared<Recorder>("a", log));
    auto second = made(std::make_shared<Recorder>("b", log));
    Recorder stranger("x", log);

    monitor.addNetworkStatusObserver(first);
    monitor.addNetworkStatusObserver(first);
    monitor.addNetworkStatusObserver(second);
    monitor.addNetworkStatusObserver(nullptr);
    // The positions show that the repeated add took no slot: had it done so, the second observer
    // would sit at 2, not 1.
    EXPECT_EQ(monitor.findNetworkStatusObserver(first.get()), 0);
    EXPECT_EQ(monitor.findNetworkStatusObserver(second.get()), 1);
    EXPECT_EQ(monitor.findNetworkStatusObserver(&stranger), -1);

    // Removing an observer that was never listed must leave the others in place, so the next
    // change still reaches both, once each.
    monitor.removeNetworkStatusObserver(&stranger);
    changeTo(platform::ReachableViaWiFi);
    EXPECT_EQ(log, (std::vector<std::string> { "a:1", "b:1" }));

    monitor.removeNetworkStatusObserver(first.get());
    EXPECT_EQ(monitor.findNetworkStatusObserver(first.get()), -1);
    EXPECT_EQ(monitor.findNetworkStatusObserver(second.get()), 0);
    log.clear();
    changeTo(platform::NotReachable);
    EXPECT_EQ(log, (std::vector<std::string> { "b:0" }));
}

TEST_F(NetworkStatusMonitorTest, TheListKeepsItsObserversAlive)
{
    auto& monitor = NetworkStatusMonitor::getInstance();
    std::vector<std::string> log;
    // The shared pointer is a temporary that dies with this statement, and made() stores only the
    // address. The call logged below can therefore come only through the monitor's own reference.
    monitor.addNetworkStatusObserver(made(std::make_shared<Recorder>("kept", log)));
    changeTo(platform::ReachableViaWWAN);
    EXPECT_EQ(log, (std::vector<std::string> { "kept:2" }));
}

TEST_F(NetworkStatusMonitorTest, AnObserverMayLeaveWhileBeingTold)
{
    struct Leaver : NetworkStatusObserver {
        int calls = 0;
        void updateNetworkStatus(std::uint32_t) override
        {
            ++calls;
            // Runs while the monitor is still delivering the change, so the monitor has to cope
            // with its list shrinking in the middle of a notification.
            NetworkStatusMonitor::getInstance().removeNetworkStatusObserver(this);
        }
    };
    auto& monitor = NetworkStatusMonitor::getInstance();
    // This local reference keeps the object alive when the list drops its own during the call, and
    // lets the counter be read at the end.
    auto leaver = made(std::make_shared<Leaver>());
    monitor.addNetworkStatusObserver(leaver);
    changeTo(platform::ReachableViaWiFi);
    changeTo(platform::NotReachable);
    // The first change is counted before the removal, and the second finds no such observer, so
    // the count stays at one.
    EXPECT_EQ(leaver->calls, 1);
}

}
}
