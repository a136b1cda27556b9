#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sprout::platform {

// The usage-analytics client. The stand-in records each event with its
// arguments, in order. Thread-safe.
class Analytics {
public:
    struct RecordedEvent {
        std::string name;
        std::vector<std::string> arguments;
    };

    static Analytics& shared();

    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void event(const std::string& name, const std::vector<std::string>& arguments = {});
    std::vector<RecordedEvent> events() const;
    void reset();

private:
    Analytics() = default;

    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<RecordedEvent> m_events;
};

}
