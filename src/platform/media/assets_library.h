#pragma once

#include "platform/foundation/ns_error.h"
#include "platform/media/asset.h"
#include "platform/media/image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sprout::platform {

inline constexpr const char* ALAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* ALAssetTypeVideo = "ALAssetTypeVideo";
inline constexpr const char* ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
inline constexpr std::int64_t ALAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr std::int64_t ALAssetsLibraryWriteFailedError = -3301;
inline constexpr std::int64_t ALAssetsLibraryDataUnavailableError = -3310;

enum ALAssetsGroupType : std::uint32_t {
    ALAssetsGroupLibrary = 1,
    ALAssetsGroupAlbum = 2,
    ALAssetsGroupEvent = 4,
    ALAssetsGroupFaces = 8,
    ALAssetsGroupSavedPhotos = 16,
    ALAssetsGroupPhotoStream = 32,
    ALAssetsGroupAll = 0xFFFFFFFFu,
};

enum class ALAssetsFilter {
    AllAssets,
    AllPhotos,
    AllVideos,
};

// A thumbnail of an asset: a picture's pixels or a video's first frame,
// upright, the longer side at most `limit` pixels. Empty when it cannot be
// decoded.
Image assetThumbnail(const ALAsset& asset, int limit = 150);

// An album: the pictures and videos of one folder, oldest first.
class ALAssetsGroup {
public:
    ALAssetsGroup(std::string name, std::uint32_t type, std::vector<std::shared_ptr<ALAsset>> assets);
    ALAssetsGroup(const ALAssetsGroup&) = delete;
    ALAssetsGroup& operator=(const ALAssetsGroup&) = delete;

    // ALAssetsGroupPropertyName and ALAssetsGroupPropertyType.
    const std::string& name() const { return m_name; }
    std::uint32_t type() const { return m_type; }
    void setAssetsFilter(ALAssetsFilter filter) { m_filter = filter; }
    ALAssetsFilter assetsFilter() const { return m_filter; }
    // Counts and lists only what the filter lets through.
    std::int64_t numberOfAssets() const { return static_cast<std::int64_t>(assets().size()); }
    std::vector<std::shared_ptr<ALAsset>> assets() const;
    // Calls the block for each asset in album order until it sets stop.
    void enumerateAssetsUsingBlock(
        const std::function<void(const std::shared_ptr<ALAsset>&, std::int64_t index, bool& stop)>& block) const;
    // The thumbnail of the newest asset that passes the filter.
    Image posterImage() const;

private:
    std::string m_name;
    std::uint32_t m_type;
    std::vector<std::shared_ptr<ALAsset>> m_assets;
    ALAssetsFilter m_filter { ALAssetsFilter::AllAssets };
};

// The photo library of this machine: the folder Photos/ of the data home.
// Its own files form the saved-photos group ("Camera Roll"); each subfolder
// is an album of that name. JPEG and PNG files are photos (orientation from
// their EXIF data); MP4, MOV, M4V and 3GP files are videos (duration from
// the container). Access follows the photo-library permission: denied or
// restricted fails with ALAssetsLibraryAccessUserDeniedError. Blocks are
// called on the main queue. Main thread.
class ALAssetsLibrary {
public:
    using GroupBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group, bool& stop)>;
    using FailureBlock = std::function<void(const NSError&)>;
    using WriteCompletion = std::function<void(const std::string& assetURL, const std::optional<NSError>& error)>;

    static std::filesystem::path photosDirectory();

    // Reads the folder now: the groups of the given types, the saved-photos
    // group first, then albums by name. Null with an error when access is
    // denied.
    std::optional<std::vector<std::shared_ptr<ALAssetsGroup>>> groups(std::uint32_t types, NSError* error) const;

    // Calls the block once per group and then once with a null group (the
    // end), unless a call sets stop; or the failure block once.
    void enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const;
    // The asset with that address, or null when there is none.
    void assetForURL(const std::string& assetURL, std::function<void(const std::shared_ptr<ALAsset>&)> result,
                     FailureBlock failure) const;

    // Saves into the saved-photos group as IMG_NNNN.JPG (the picture turned
    // upright) and answers the new asset's address.
    void writeImageToSavedPhotosAlbum(const Image& image, WriteCompletion completion) const;
    void writeImageDataToSavedPhotosAlbum(std::span<const std::uint8_t> data, WriteCompletion completion) const;
    bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::filesystem::path& path) const;
    // Copies the video in as VID_NNNN.<ext>.
    void writeVideoAtPathToSavedPhotosAlbum(const std::filesystem::path& path, WriteCompletion completion) const;

    // The address the library gives a file of its folder.
    static std::string assetURLForFile(const std::filesystem::path& path);

private:
    std::optional<NSError> accessError() const;
    void finishWrite(const std::filesystem::path& written, bool ok, WriteCompletion completion) const;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ALAssetsGroup;
using platform::ALAssetsLibrary;
}
