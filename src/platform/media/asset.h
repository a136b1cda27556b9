#pragma once

#include "platform/media/image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

// The stored form of a photo-library item: its bytes, read in ranges, and the
// orientation the library records for it.
class ALAssetRepresentation {
public:
    ALAssetRepresentation() = default;
    ALAssetRepresentation(const ALAssetRepresentation&) = delete;
    ALAssetRepresentation& operator=(const ALAssetRepresentation&) = delete;
    virtual ~ALAssetRepresentation() = default;

    // The length of the stored bytes.
    virtual std::int64_t size() const = 0;
    // Copies up to `length` bytes starting at the offset into the buffer and
    // returns how many were copied: 0 at or past the end, and 0 with the
    // reason in `error` (when given) when reading failed.
    virtual std::size_t getBytes(std::uint8_t* buffer, std::int64_t fromOffset, std::size_t length,
                                 std::string* error) const = 0;
    virtual ImageOrientation orientation() const = 0;
};

// A representation over a picture file, as the library stand-in keeps its
// photos. The orientation is the one given, else the file's EXIF one.
class FileAssetRepresentation final : public ALAssetRepresentation {
public:
    explicit FileAssetRepresentation(std::filesystem::path path,
                                     std::optional<ImageOrientation> orientation = std::nullopt);

    std::int64_t size() const override;
    std::size_t getBytes(std::uint8_t* buffer, std::int64_t fromOffset, std::size_t length,
                         std::string* error) const override;
    ImageOrientation orientation() const override { return m_orientation; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    ImageOrientation m_orientation { ImageOrientation::Up };
};

// What the library knows of an item besides its bytes.
struct ALAssetProperties {
    std::string type { "ALAssetTypePhoto" };  // or "ALAssetTypeVideo"
    std::string assetURL;                     // "assets-library://asset/..."
    double duration { 0 };                    // seconds, videos only
    std::int64_t date { 0 };                  // seconds since 1970
    std::string fileName;
};

// One item of the photo library.
class ALAsset {
public:
    explicit ALAsset(std::shared_ptr<ALAssetRepresentation> representation, ALAssetProperties properties = {})
        : m_representation(std::move(representation)), m_properties(std::move(properties)) { }

    ALAsset(const ALAsset&) = delete;
    ALAsset& operator=(const ALAsset&) = delete;

    // Null when the item has no stored form.
    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const { return m_representation; }
    const ALAssetProperties& properties() const { return m_properties; }

private:
    std::shared_ptr<ALAssetRepresentation> m_representation;
    ALAssetProperties m_properties;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ALAsset;
using platform::ALAssetRepresentation;
using platform::FileAssetRepresentation;
}
