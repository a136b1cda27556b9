/*
 * Turns the size of the process into memory warning notifications. At each tick a repeating timer
 * reads the limit from the settings, then the resident size, and asks a MemoryWarningWatch whether
 * to warn. The watch is held by the timer's closure, so what it remembers carries over from one
 * look to the next.
 */
#include "platform/ui/memory_warning.h"

#include "platform/ui/application.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace sprout::platform {

namespace {

constexpr auto kLookInterval = std::chrono::seconds(5);

// The limit in bytes from the settings; 0 when warnings are off. A value
// that is not a whole number falls back to the default.
std::size_t limitBytes()
{
    std::size_t megabytes = kDefaultMemoryWarningMegabytes;
    if (auto text = Settings::shared().value(kMemoryWarningLimitKey)) {
        char* end = nullptr;
        long long value = std::strtoll(text->c_str(), &end, 10);
        // The whole text must be a number: "256" gives 256, while "256MB", "-1" and an empty text
        // keep the default.
        if (end != text->c_str() && *end == '\0' && value >= 0)
            megabytes = static_cast<std::size_t>(value);
    }
    return megabytes * 1024 * 1024;
}

}

std::optional<std::size_t> residentBytes()
{
    std::FILE* in = std::fopen("/proc/self/statm", "r");
    if (!in)
        return std::nullopt;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    int read = std::fscanf(in, "%llu %llu", &size, &resident);
    std::fclose(in);
    long page = ::sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0)
        return std::nullopt;
    // The file counts in pages: 25600 resident pages of 4096 bytes make 100 MB.
    return static_cast<std::size_t>(resident * static_cast<unsigned long long>(page));
}

void postMemoryWarning()
{
    if (!isMainThread()) {
        dispatchAsyncMain([] { postMemoryWarning(); });
        return;
    }
    NotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification);
}

bool MemoryWarningWatch::shouldWarn(std::size_t resident, std::size_t limit)
{
    // A new limit is passed afresh, whatever the old one saw.
    if (limit != m_limit) {
        m_limit = limit;
        m_warnedAt.reset();
    }
    if (limit == 0 || resident < limit) {
        m_warnedAt.reset();
        return false;
    }
    // With a limit of 512 MB and a warning given at 520 MB, the next is due at 648 MB (520 + 128),
    // and later growth is measured from there.
    if (m_warnedAt && resident < *m_warnedAt + limit / 4)
        return false;
    m_warnedAt = resident;
    return true;
}

std::shared_ptr<Timer> watchResidentMemory(std::function<std::optional<std::size_t>()> read)
{
    auto watch = std::make_shared<MemoryWarningWatch>();
    return Timer::repeating(kLookInterval, [watch, read = std::move(read)] {
        std::size_t limit = limitBytes();
        // A limit of 0 skips the read and ends the look.
        std::optional<std::size_t> resident = limit ? read() : std::nullopt;
        if (!resident || !watch->shouldWarn(*resident, limit))
            return;
        NSLog("memory warning: %zu MB resident, past the limit of %zu MB", *resident >> 20, limit >> 20);
        postMemoryWarning();
    });
}

}
