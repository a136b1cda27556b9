#pragma once

// Shared by the JPEG and PNG codecs only.

#include "platform/media/image_codec.h"

namespace sprout::platform::codec {

// The input of a decoder: either bytes already in memory (handed over whole,
// without copying) or a reader pulled in chunks.
class ByteStream {
public:
    explicit ByteStream(std::span<const std::uint8_t> bytes) : m_memory(bytes) { }
    explicit ByteStream(const ImageReadFunction& read) : m_read(&read) { }

    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // The first bytes (at least `count` unless the input is shorter), which
    // next() then hands out again.
    std::span<const std::uint8_t> peek(std::size_t count);
    // The next chunk; empty at the end or after a read failure. A chunk stays
    // valid until the following call.
    std::span<const std::uint8_t> next();
    bool readFailed() const { return m_readFailed; }

private:
    std::span<const std::uint8_t> m_memory;
    bool m_memoryDone { false };
    const ImageReadFunction* m_read { nullptr };
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pending { 0 };
    bool m_ended { false };
    bool m_readFailed { false };
};

// With `info` filled from the header and, unless headerOnly, the pixels.
struct DecodeResult {
    ImageInfo info;
    std::optional<ImageError> error;
    Image image;
};

DecodeResult decodeJpeg(ByteStream& stream, const DecodeOptions& options, bool headerOnly);
DecodeResult decodePng(ByteStream& stream, bool headerOnly);
ImageResult<ImageBytes> encodeJpegPixels(const Image& upright, int quality);
ImageResult<ImageBytes> encodePngPixels(const Image& upright);

// The orientation stored in a JPEG APP1 "Exif" segment, Up when absent.
ImageOrientation exifOrientation(std::span<const std::uint8_t> app1);

ImageError makeError(ImageErrorCode code, std::string message);

}
