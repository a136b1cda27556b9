#include "platform/foundation/random.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>
#include <random>

namespace sprout::platform {

namespace {

std::mutex s_sourceMutex;
// guarded by s_sourceMutex
std::function<std::uint32_t()> s_testSource;

std::uint32_t draw()
{
    {
        std::lock_guard lock(s_sourceMutex);
        if (s_testSource)
            return s_testSource();
    }
    std::uint32_t value = 0;
    randomBytes({ reinterpret_cast<std::uint8_t*>(&value), sizeof value });
    return value;
}

}

void randomBytes(std::span<std::uint8_t> buffer)
{
    // Straight from the kernel's generator: a user-space generator (OpenSSL's)
    // costs milliseconds to set up on first use, on the path of the first
    // request, for the few bytes a request's nonce needs.
    size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got > 0)
            filled += static_cast<size_t>(got);
        else if (got < 0 && errno != EINTR)
            break;
    }
    if (filled == buffer.size())
        return;
    // Only a kernel without getrandom refuses; random_device reads the same
    // generator through its device file then.
    thread_local std::random_device device;
    for (size_t i = filled; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(device());
}

std::uint32_t randomUInt32() { return draw(); }

std::uint32_t randomUniform(std::uint32_t upperBound)
{
    if (upperBound < 2)
        return 0;
    // Draws below this limit map onto every residue equally often.
    std::uint32_t limit = -upperBound % upperBound;
    for (;;) {
        std::uint32_t value = draw();
        if (value >= limit)
            return value % upperBound;
    }
}

void setRandomSourceForTesting(std::function<std::uint32_t()> source)
{
    std::lock_guard lock(s_sourceMutex);
    s_testSource = std::move(source);
}

}
