// The lenient Base64 decoder on arbitrary text, and the coder's round trip.
#include "service/public_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using sprout::PublicUtil;
    std::string input(reinterpret_cast<const char*>(data), size);

    std::optional<std::string> decoded = PublicUtil::dataFromBase64String(input);
    if (decoded) {
        // What decodes re-encodes to a text that decodes to the same bytes.
        std::optional<std::string> again = PublicUtil::dataFromBase64String(PublicUtil::base64StringFromData(*decoded));
        if (!decoded->empty() && again != decoded)
            std::abort();
    }

    std::string encoded = PublicUtil::base64StringFromData(input);
    if (encoded.size() != (size + 2) / 3 * 4)
        std::abort();
    if (!input.empty() && PublicUtil::dataFromBase64String(encoded) != input)
        std::abort();
    return 0;
}
