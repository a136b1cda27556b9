/*
 * Fills 16 random bytes, stamps the version and variant bits on them and writes them out as
 * upper-case hex with dashes.
 */
#include "platform/foundation/uuid.h"
#include "platform/foundation/random.h"

#include <array>
#include <cstdint>

namespace sprout::platform {

std::string uuidString()
{
    std::array<std::uint8_t, 16> bytes {};
    randomBytes(bytes);
    // The high half becomes 4, so 0xB7 turns into 0x47.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, so 0xFF turns into 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0xF]);
    }
    return out;
}

}
