#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// The usage-analytics client. Nothing leaves the machine: every reported
// event is kept, in order, for tests and scripts to read. Any thread.
class UsageAnalytics {
public:
    struct Event {
        std::string eventId;
        // The argument list exactly as the caller handed it over.
        nlohmann::json arguments;
    };

    static UsageAnalytics& shared();

    UsageAnalytics() = default;
    UsageAnalytics(const UsageAnalytics&) = delete;
    UsageAnalytics& operator=(const UsageAnalytics&) = delete;

    // Reports a custom event with its argument list (a JSON array).
    void event(std::string_view eventId, nlohmann::json arguments);

    // Page views: each screen's appearance begins one and its disappearance
    // ends it, under the screen's page name.
    struct PageView {
        std::string name;
        bool begin { true };
    };
    void beginLogPageView(std::string_view name);
    void endLogPageView(std::string_view name);
    std::vector<PageView> pageViews() const;

    std::vector<Event> events() const;
    // Forgets the events and the page views.
    void clearEvents();

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<Event> m_events;
    std::vector<PageView> m_pageViews;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UsageAnalytics;
}
