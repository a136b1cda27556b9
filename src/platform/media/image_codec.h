#pragma once

#include "platform/media/image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sprout::platform {

using ImageBytes = std::vector<std::uint8_t>;

enum class ImageFormat {
    Unknown,
    Jpeg,
    Png,
};

enum class ImageErrorCode {
    UnknownFormat,  // neither JPEG nor PNG (empty input included)
    Truncated,      // the data ends before the picture does
    Corrupt,        // the decoder rejected the data
    TooLarge,       // the picture is larger than kMaxImagePixels
    ReadFailed,     // a file or reader could not be read
    EncodeFailed,   // the encoder could not write this picture
};

struct ImageError {
    ImageErrorCode code { ImageErrorCode::Corrupt };
    std::string message;
};

// A value or the reason there is none.
template <typename T>
class [[nodiscard]] ImageResult {
public:
    ImageResult(T value) : m_state(std::move(value)) { }
    ImageResult(ImageError error) : m_state(std::move(error)) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    // Only when !ok().
    const ImageError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ImageError> m_state;
};

// Decoding refuses pictures with more pixels than this, so a small file that
// claims a huge size cannot exhaust memory.
inline constexpr std::int64_t kMaxImagePixels = 100'000'000;

// What the header tells without decoding the pixels. Width and height are the
// stored ones; orientation comes from the JPEG's EXIF data (Up otherwise).
struct ImageInfo {
    ImageFormat format { ImageFormat::Unknown };
    int width { 0 };
    int height { 0 };
    bool hasAlpha { false };
    ImageOrientation orientation { ImageOrientation::Up };
};

struct DecodeOptions {
    // When above 0, the picture comes out shrunk as Image::scaledToFit would
    // shrink it. A JPEG is then decoded by the decoder's own reduction (in
    // eighths, never below the limit) and shrunk the rest of the way row by
    // row while it is decoded, so a camera picture never has to exist at
    // full size in memory.
    int fitWithin { 0 };
};

// Reads up to into.size() bytes of a stream in order; returns how many were
// read (0 at the end), or nothing when reading failed.
using ImageReadFunction = std::function<std::optional<std::size_t>(std::span<std::uint8_t> into)>;

// Recognises JPEG and PNG by their first bytes.
ImageFormat sniffImageFormat(std::span<const std::uint8_t> bytes);

ImageResult<ImageInfo> readImageInfo(std::span<const std::uint8_t> bytes);
ImageResult<ImageInfo> readImageInfoFromFile(const std::filesystem::path& path);
// Reads only as far as the header.
ImageResult<ImageInfo> readImageInfoFromReader(const ImageReadFunction& read);

// Decodes JPEG or PNG into RGB (opaque pictures) or RGBA (pictures with
// alpha), at scale 1 and with the orientation the data names. Any input,
// however broken, gives either a picture or an error.
ImageResult<Image> decodeImage(std::span<const std::uint8_t> bytes, DecodeOptions options = {});
ImageResult<Image> decodeImageFromFile(const std::filesystem::path& path, DecodeOptions options = {});
// Streams the data into the decoder without holding the whole file.
ImageResult<Image> decodeImageFromReader(const ImageReadFunction& read, DecodeOptions options = {});

// The picture as shown (orientation applied) as JPEG; quality in 0...1 as a
// fraction of libjpeg's 0...100 scale. Alpha is dropped. Fails for an empty
// picture or one whose sides exceed what JPEG can hold (65500).
ImageResult<ImageBytes> encodeJpeg(const Image& image, double quality);
// The picture as shown as PNG, with alpha when it has alpha.
ImageResult<ImageBytes> encodePng(const Image& image);
// JPEG at quality 0.75, or PNG when JPEG encoding fails: how pictures are
// prepared for upload.
inline constexpr double kUploadJpegQuality = 0.75;
ImageResult<ImageBytes> encodeJpegOrPng(const Image& image);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ImageBytes;
using platform::decodeImage;
}
