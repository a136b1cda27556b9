#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace sprout::platform {

// The system random draw (the platform's arc4random): a uniformly distributed 32-bit number from the
// operating system's cryptographic generator. Any thread may call it.
std::uint32_t randomUInt32();
// A uniform number in [0, upperBound) without modulo bias; 0 when upperBound
// is 0.
std::uint32_t randomUniform(std::uint32_t upperBound);
// Fills the buffer with random bytes from the same generator.
void randomBytes(std::span<std::uint8_t> buffer);

// Replaces the source of randomUInt32 and randomUniform (not randomBytes)
// so tests can make draws predictable; an empty function restores the
// system generator.
void setRandomSourceForTesting(std::function<std::uint32_t()> source);

}
