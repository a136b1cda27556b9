#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest md5Digest(std::span<const std::uint8_t> bytes);
Md5Digest md5Digest(std::string_view bytes);
// The 32 lower-case hexadecimal digits of the MD5 digest ("%02x" per byte).
std::string md5Hex(std::span<const std::uint8_t> bytes);
std::string md5Hex(std::string_view bytes);

// Standard Base64 (RFC 4648: "+", "/", "=" padding, no line breaks).
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);
// Decodes the strict form that base64Encode writes; nullopt for any other
// text (a length that is not a multiple of four, a character outside the
// alphabet, padding in the middle).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}
