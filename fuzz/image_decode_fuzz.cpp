// Arbitrary bytes into the JPEG and PNG decoders, whole, shrunk while
// decoding, and streamed. Any input gives a picture or an error: no crash,
// no hang, no leak, and a picture's pixels match its size.
#include "platform/media/image_codec.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

namespace {

void checkPicture(const sprout::platform::ImageResult<sprout::platform::Image>& result)
{
    if (!result)
        return;
    const auto& image = result.value();
    if (image.width() <= 0 || image.height() <= 0
        || image.pixels().size() != image.rowBytes() * static_cast<std::size_t>(image.height()))
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sprout::platform;
    if (size < 1)
        return 0;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    (void)sniffImageFormat(bytes);
    (void)readImageInfo(bytes);
    DecodeOptions options;
    options.fitWithin = data[0] & 0x80 ? (data[0] & 0x7F) + 1 : 0;
    checkPicture(decodeImage(bytes, options));
    size_t offset = 0;
    size_t chunk = (data[0] & 0x0F) + 1;
    checkPicture(decodeImageFromReader([&](std::span<uint8_t> into) -> std::optional<size_t> {
        size_t n = std::min({ into.size(), chunk, bytes.size() - offset });
        std::copy_n(bytes.data() + offset, n, into.data());
        offset += n;
        return n;
    }, options));
    return 0;
}
