#include "platform/foundation/random.h"

#include <openssl/rand.h>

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
    if (buffer.empty())
        return;
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) == 1)
        return;
    // OpenSSL can refuse only when it cannot seed itself; the kernel's
    // generator behind random_device is the same source then.
    thread_local std::random_device device;
    for (std::uint8_t& byte : buffer)
        byte = static_cast<std::uint8_t>(device());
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
