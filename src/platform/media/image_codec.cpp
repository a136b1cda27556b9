/*
 * Turns JPEG or PNG data from memory, a file or a reader into a picture or its header facts, and
 * pictures back into bytes. Each decoding entry point wraps its input in a ByteStream, whose first
 * bytes choose the decoder; the DecodeResult is then reduced to an info or image result, with an
 * error taking precedence. Peeked bytes stay in the stream, so the decoder still starts at the
 * first byte. Encoding first turns the pixels upright, then hands them to the format's encoder.
 */
#include "platform/media/image_codec.h"

#include "platform/media/image_codec_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace sprout::platform {

namespace codec {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}

std::span<const std::uint8_t> ByteStream::peek(std::size_t count)
{
    // Memory input is only viewed, and m_memoryDone stays untouched, so next() still returns the
    // whole span.
    if (!m_read)
        return m_memory.first(std::min(count, m_memory.size()));
    if (m_buffer.size() < std::max(count, kChunkSize))
        m_buffer.resize(std::max(count, kChunkSize));
    // A reader may hand out fewer bytes than asked; keep asking until there
    // are enough to recognise the format or the stream ends.
    while (m_pending < count && !m_ended) {
        // Appends behind the bytes already held. Each request covers all the free room, so a peek
        // of 8 may pull in up to 64 KB; m_pending counts what next() still has to hand out.
        const auto got = (*m_read)(std::span(m_buffer).subspan(m_pending));
        if (!got) {
            m_readFailed = true;
            m_ended = true;
        } else if (*got == 0) {
            m_ended = true;
        } else {
            // Clamped so that a reader reporting more than it was given room for can't push
            // m_pending past the buffer.
            m_pending += std::min(*got, m_buffer.size() - m_pending);
        }
    }
    return std::span<const std::uint8_t>(m_buffer).first(std::min(count, m_pending));
}

std::span<const std::uint8_t> ByteStream::next()
{
    if (!m_read) {
        if (m_memoryDone)
            return {};
        m_memoryDone = true;
        return m_memory;
    }
    // Peeked bytes go out before the end flag is looked at; otherwise a short input that ended
    // during peek() would lose its data.
    if (m_pending > 0) {
        const std::size_t length = m_pending;
        m_pending = 0;
        return std::span<const std::uint8_t>(m_buffer).first(length);
    }
    // Once the reader has ended or failed it isn't called again. Both cases give an empty chunk,
    // and only readFailed() tells them apart.
    if (m_ended)
        return {};
    if (m_buffer.size() < kChunkSize)
        m_buffer.resize(kChunkSize);
    const auto got = (*m_read)(m_buffer);
    if (!got) {
        m_readFailed = true;
        m_ended = true;
        return {};
    }
    if (*got == 0) {
        m_ended = true;
        return {};
    }
    return std::span<const std::uint8_t>(m_buffer).first(std::min(*got, m_buffer.size()));
}

ImageError makeError(ImageErrorCode code, std::string message)
{
    return ImageError { code, std::move(message) };
}

ImageOrientation exifOrientation(std::span<const std::uint8_t> app1)
{
    static constexpr std::uint8_t kExifHeader[] = { 'E', 'x', 'i', 'f', 0, 0 };
    if (app1.size() < sizeof kExifHeader || !std::equal(std::begin(kExifHeader), std::end(kExifHeader), app1.begin()))
        return ImageOrientation::Up;
    // Offsets inside the EXIF data count from the TIFF header, which follows the six-byte marker.
    // That header takes 8 bytes: byte order, a fixed number and the offset of the first directory.
    const std::span<const std::uint8_t> tiff = app1.subspan(sizeof kExifHeader);
    if (tiff.size() < 8)
        return ImageOrientation::Up;
    bool littleEndian = false;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        littleEndian = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return ImageOrientation::Up;
    // Neither read lambda checks bounds, so each use below must have proved that its bytes exist.
    auto read16 = [&](std::size_t at) -> std::uint32_t {
        return littleEndian ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
    };
    auto read32 = [&](std::size_t at) -> std::uint32_t {
        return littleEndian ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
    };
    const std::uint32_t ifd = read32(4);
    // Subtracting after the first comparison avoids the 32-bit wrap that ifd + 2 could have with
    // an offset near the maximum.
    if (ifd > tiff.size() || tiff.size() - ifd < 2)
        return ImageOrientation::Up;
    const std::uint32_t entries = read16(ifd);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after a two-byte count: with the directory at 8, the second
        // one starts at 8 + 2 + 12 = 22. An entry reaching past the data ends the search, and the
        // result is Up.
        const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
        if (entry + 12 > tiff.size())
            break;
        // 0x0112 is the EXIF orientation tag. Its 16-bit value sits in the first two bytes of the
        // value field, 8 bytes into the entry, in either byte order; a value of 6 gives Right.
        if (read16(entry) != 0x0112)
            continue;
        // EXIF numbers orientations 1...8 in another order than ours.
        switch (read16(entry + 8)) {
        case 2: return ImageOrientation::UpMirrored;
        case 3: return ImageOrientation::Down;
        case 4: return ImageOrientation::DownMirrored;
        case 5: return ImageOrientation::LeftMirrored;
        case 6: return ImageOrientation::Right;
        case 7: return ImageOrientation::RightMirrored;
        case 8: return ImageOrientation::Left;
        default: return ImageOrientation::Up;
        }
    }
    return ImageOrientation::Up;
}

}

namespace {

using codec::ByteStream;
using codec::DecodeResult;
using codec::makeError;

DecodeResult decodeStream(ByteStream& stream, const DecodeOptions& options, bool headerOnly)
{
    // Eight bytes cover the PNG signature, the longer of the two. Shorter input reaches the
    // sniffer as it is and may still be recognised as JPEG from three bytes.
    switch (sniffImageFormat(stream.peek(8))) {
    case ImageFormat::Jpeg:
        return codec::decodeJpeg(stream, options, headerOnly);
    case ImageFormat::Png:
        return codec::decodePng(stream, headerOnly);
    case ImageFormat::Unknown:
        break;
    }
    DecodeResult result;
    // An unrecognised format may just mean that the reader failed before enough bytes came, so
    // that cause is reported first.
    result.error = stream.readFailed() ? makeError(ImageErrorCode::ReadFailed, "the picture could not be read")
                                       : makeError(ImageErrorCode::UnknownFormat, "the data is neither JPEG nor PNG");
    return result;
}

ImageResult<ImageInfo> infoOf(DecodeResult result)
{
    if (result.error)
        return *result.error;
    return result.info;
}

ImageResult<Image> imageOf(DecodeResult result, const DecodeOptions& options)
{
    if (result.error)
        return *result.error;
    // The JPEG decoder fits while decoding; this finishes PNG.
    const PixelSize size { result.image.width(), result.image.height() };
    // Comparing sizes skips the work for a picture already small enough. A 4000 x 3000 PNG with
    // limit 1000 differs from 1000 x 750 and is resampled here.
    if (fitWithin(size, options.fitWithin) != size)
        return result.image.scaledToFit(options.fitWithin);
    // A member of a local isn't moved implicitly on return, so without std::move the pixels would
    // be copied.
    return std::move(result.image);
}

// unique_ptr doesn't call its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The returned function borrows the file, which must stay open as long as the function is used.
ImageReadFunction fileReader(std::FILE* file)
{
    return [file](std::span<std::uint8_t> into) -> std::optional<std::size_t> {
        const std::size_t got = std::fread(into.data(), 1, into.size(), file);
        // Bytes that arrived before an error are still passed on; failure is reported by a call
        // that yields none. Zero without an error is the normal end.
        if (got == 0 && std::ferror(file))
            return std::nullopt;
        return got;
    };
}

// Opens the file, runs fn on a stream over it and closes it on return. The failure branch returns
// a DecodeResult, so fn's result type must be constructible from one, and fn must not return
// anything that points into the stream.
template <typename Fn>
auto withFile(const std::filesystem::path& path, Fn&& fn) -> decltype(fn(std::declval<ByteStream&>()))
{
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        DecodeResult result;
        result.error = makeError(ImageErrorCode::ReadFailed, "cannot open " + path.string());
        return result;
    }
    // ByteStream keeps only a pointer to the function, so it needs a named variable that outlives
    // the stream.
    const ImageReadFunction read = fileReader(file.get());
    ByteStream stream(read);
    return fn(stream);
}

}

ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kPng[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    // The size is tested before the bytes are indexed, so empty or very short input falls through
    // to Unknown.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin()))
        return ImageFormat::Png;
    return ImageFormat::Unknown;
}

ImageResult<ImageInfo> readImageInfo(std::span<const std::uint8_t> bytes)
{
    ByteStream stream(bytes);
    return infoOf(decodeStream(stream, {}, true));
}

ImageResult<ImageInfo> readImageInfoFromFile(const std::filesystem::path& path)
{
    return infoOf(withFile(path, [](ByteStream& stream) { return decodeStream(stream, {}, true); }));
}

ImageResult<ImageInfo> readImageInfoFromReader(const ImageReadFunction& read)
{
    // Calling an empty std::function would throw, so it is turned into an ordinary error before a
    // stream is built.
    if (!read)
        return makeError(ImageErrorCode::ReadFailed, "no reader");
    ByteStream stream(read);
    return infoOf(decodeStream(stream, {}, true));
}

ImageResult<Image> decodeImage(std::span<const std::uint8_t> bytes, DecodeOptions options)
{
    ByteStream stream(bytes);
    // The options go to both steps: the JPEG decoder fits during decoding, while decodePng takes
    // no options and relies on imageOf.
    return imageOf(decodeStream(stream, options, false), options);
}

ImageResult<Image> decodeImageFromFile(const std::filesystem::path& path, DecodeOptions options)
{
    return imageOf(withFile(path, [&](ByteStream& stream) { return decodeStream(stream, options, false); }), options);
}

ImageResult<Image> decodeImageFromReader(const ImageReadFunction& read, DecodeOptions options)
{
    if (!read)
        return makeError(ImageErrorCode::ReadFailed, "no reader");
    ByteStream stream(read);
    return imageOf(decodeStream(stream, options, false), options);
}

ImageResult<ImageBytes> encodeJpeg(const Image& image, double quality)
{
    if (image.isEmpty())
        return makeError(ImageErrorCode::EncodeFailed, "an empty picture has no JPEG form");
    // Holds the turned copy only when one is needed, so an upright picture is encoded without
    // duplicating its pixels. It must outlive the reference taken below.
    std::optional<Image> turned;
    if (image.orientation() != ImageOrientation::Up)
        turned = image.upright();
    const Image& shown = turned ? *turned : image;
    // JPEG stores each side in 16 bits and libjpeg stops below that.
    constexpr int kMaxJpegSide = 65500;
    if (shown.width() > kMaxJpegSide || shown.height() > kMaxJpegSide)
        return makeError(ImageErrorCode::EncodeFailed, "the picture is too large for JPEG");
    // 0.75 becomes 75. Values outside 0...1 are clamped, and a result of 0 is raised to 1 in the
    // call below.
    const int libjpegQuality = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
    return codec::encodeJpegPixels(shown, std::max(1, libjpegQuality));
}

ImageResult<ImageBytes> encodePng(const Image& image)
{
    if (image.isEmpty())
        return makeError(ImageErrorCode::EncodeFailed, "an empty picture has no PNG form");
    if (image.orientation() != ImageOrientation::Up)
        return codec::encodePngPixels(image.upright());
    return codec::encodePngPixels(image);
}

ImageResult<ImageBytes> encodeJpegOrPng(const Image& image)
{
    // A side above 65500 is one way to reach the PNG fallback. An empty picture fails both ways,
    // and the caller then gets the PNG error.
    auto jpeg = encodeJpeg(image, kUploadJpegQuality);
    if (jpeg)
        return jpeg;
    return encodePng(image);
}

}
