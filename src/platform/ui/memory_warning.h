#pragma once

#include "platform/foundation/timer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace sprout::platform {

// The resident size of this process in bytes (/proc/self/statm); nullopt
// where it cannot be read.
std::optional<std::size_t> residentBytes();

// Posts UIApplicationDidReceiveMemoryWarningNotification on the main thread,
// as the system does when the process runs short of memory: caches that can
// be rebuilt (named pictures, pictures kept by screens) drop what they hold.
// From another thread the post is handed to the main queue.
void postMemoryWarning();

// When a resident size calls for a warning: when it first passes the limit;
// again only once it has grown by another quarter of the limit (dropping
// caches rarely gives memory back to the system, so a process that stays
// above the limit is not warned at every look), or after it came back under
// the limit and passes it anew, or the limit changed.
class MemoryWarningWatch {
public:
    bool shouldWarn(std::size_t resident, std::size_t limit);

private:
    std::size_t m_limit { 0 };
    std::optional<std::size_t> m_warnedAt;
};

// Looks at the resident size every few seconds on the main run loop and
// posts the warning when the watch says so, as the system watches a phone's
// apps. The limit is the setting "memoryWarningResidentMegabytes" (default
// 512), read at each look so a data home chosen after this call counts; 0
// turns the warnings off. The timer is kept by the run loop; invalidate it
// to stop.
inline constexpr const char* kMemoryWarningLimitKey = "memoryWarningResidentMegabytes";
inline constexpr std::size_t kDefaultMemoryWarningMegabytes = 512;
std::shared_ptr<Timer> watchResidentMemory(std::function<std::optional<std::size_t>()> read = residentBytes);

}
