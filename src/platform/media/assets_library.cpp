/*
 * Presents the Photos folder of the data home as a photo library: files directly in it form the
 * Camera Roll and each visible subfolder is an album. Nothing is cached here: groups scans the
 * disk at each call, and assetForURL searches such a scan for an asset whose URL, derived from its
 * path, matches. Writes pick a free file name and report through finishWrite unless access is
 * denied. File work runs on the calling thread, and callbacks are handed to the main queue
 * afterwards.
 */
#include "platform/media/assets_library.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/permissions.h"
#include "platform/media/image_codec.h"
#include "platform/media/video_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace sprout::platform {

namespace {

std::string assetsLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool assetsIsPhoto(const std::filesystem::path& path)
{
    static constexpr std::array kPhotos { ".jpg", ".jpeg", ".png" };
    // Lowered before the lookup, since the list is in lower case; "IMG_0001.JPG" counts as a
    // photo.
    std::string ext = assetsLower(path.extension().string());
    return std::find(kPhotos.begin(), kPhotos.end(), ext) != kPhotos.end();
}

bool assetsIsVideo(const std::filesystem::path& path)
{
    static constexpr std::array kVideos { ".mp4", ".mov", ".m4v", ".3gp" };
    std::string ext = assetsLower(path.extension().string());
    return std::find(kVideos.begin(), kVideos.end(), ext) != kVideos.end();
}

std::int64_t assetsModified(const std::filesystem::path& path)
{
    std::error_code ec;
    auto time = std::filesystem::last_write_time(path, ec);
    // A file whose time cannot be read gets 0 and so sorts before files dated after 1970.
    if (ec)
        return 0;
    // The file clock may count from another epoch, so the time is converted to the system clock
    // before seconds since 1970 are taken.
    auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::shared_ptr<ALAsset> assetsMake(const std::filesystem::path& path)
{
    ALAssetProperties properties;
    properties.assetURL = ALAssetsLibrary::assetURLForFile(path);
    properties.date = assetsModified(path);
    properties.fileName = path.filename().string();
    // Left empty for a photo, which makes the representation read it from the file. A video is
    // given Up, so its file is not opened as a picture.
    std::optional<ImageOrientation> orientation;
    if (assetsIsVideo(path)) {
        properties.type = ALAssetTypeVideo;
        orientation = ImageOrientation::Up;
        // A video that cannot be probed is still listed, with duration 0.
        if (auto info = probeVideo(path, nullptr))
            properties.duration = info->duration;
    }
    return std::make_shared<ALAsset>(std::make_shared<FileAssetRepresentation>(path, orientation), std::move(properties));
}

// The pictures and videos directly inside a folder, oldest first.
std::vector<std::shared_ptr<ALAsset>> assetsInFolder(const std::filesystem::path& folder)
{
    // The time comes first in the pair, so plain sorting orders by age and then by path, which
    // keeps files of the same second in a fixed order.
    std::vector<std::pair<std::int64_t, std::filesystem::path>> files;
    std::error_code ec;
    // With an error code, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& path = entry.path();
        if (!entry.is_regular_file(ec) || path.filename().string().starts_with("."))
            continue;
        if (assetsIsPhoto(path) || assetsIsVideo(path))
            files.emplace_back(assetsModified(path), path);
    }
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<ALAsset>> assets;
    for (const auto& [time, path] : files)
        assets.push_back(assetsMake(path));
    return assets;
}

bool assetsPasses(const ALAsset& asset, ALAssetsFilter filter)
{
    switch (filter) {
    case ALAssetsFilter::AllPhotos:
        return asset.properties().type == ALAssetTypePhoto;
    case ALAssetsFilter::AllVideos:
        return asset.properties().type == ALAssetTypeVideo;
    case ALAssetsFilter::AllAssets:
        break;
    }
    return true;
}

// The next free "<prefix>_NNNN<ext>" in the folder.
std::filesystem::path assetsNextName(const std::filesystem::path& folder, const char* prefix, const std::string& ext)
{
    // Takes the first unused number, so gaps left by deleted files are filled again. The extension
    // is part of the test: IMG_0001.PNG does not stop IMG_0001.JPG from being used. The name is
    // only found, not reserved.
    for (int number = 1;; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%04d", prefix, number);
        auto path = folder / (name + ext);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            return path;
    }
}

}

Image assetThumbnail(const ALAsset& asset, int limit)
{
    // The pixels are read through a file path, so a representation of another kind, or none, gives
    // an empty image.
    auto representation = std::dynamic_pointer_cast<FileAssetRepresentation>(asset.defaultRepresentation());
    if (!representation)
        return {};
    if (asset.properties().type == ALAssetTypeVideo) {
        auto frame = videoThumbnail(representation->path(), 0, limit, nullptr);
        return frame ? *frame : Image();
    }
    auto decoded = decodeImageFromFile(representation->path(), { limit });
    return decoded ? decoded.value().upright() : Image();
}

ALAssetsGroup::ALAssetsGroup(std::string name, std::uint32_t type, std::vector<std::shared_ptr<ALAsset>> assets)
    : m_name(std::move(name))
    , m_type(type)
    , m_assets(std::move(assets))
{
}

std::vector<std::shared_ptr<ALAsset>> ALAssetsGroup::assets() const
{
    // The group keeps its full list and filters at each call, so the result follows the current
    // filter.
    std::vector<std::shared_ptr<ALAsset>> passing;
    for (const auto& asset : m_assets)
        if (assetsPasses(*asset, m_filter))
            passing.push_back(asset);
    return passing;
}

void ALAssetsGroup::enumerateAssetsUsingBlock(
    const std::function<void(const std::shared_ptr<ALAsset>&, std::int64_t, bool&)>& block) const
{
    bool stop = false;
    std::int64_t index = 0;
    for (const auto& asset : assets()) {
        // The index counts the assets that pass the filter, not their places in the full list. The
        // block ends the walk by setting the flag, which is tested after each call.
        block(asset, index++, stop);
        if (stop)
            return;
    }
}

Image ALAssetsGroup::posterImage() const
{
    // The poster is the last asset that passes the filter; in a list built by assetsInFolder that
    // is the newest.
    auto list = assets();
    return list.empty() ? Image() : assetThumbnail(*list.back());
}

std::filesystem::path ALAssetsLibrary::photosDirectory()
{
    return dataHome() / "Photos";
}

std::string ALAssetsLibrary::assetURLForFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // Hashing the path relative to the Photos folder keeps a URL stable when the whole data home
    // moves, while renaming a file or moving it to another album changes it. If no relative path
    // can be found, the full path is hashed.
    std::string relative = std::filesystem::relative(path, photosDirectory(), ec).generic_string();
    std::string hash = md5Hex(ec ? path.generic_string() : relative);
    std::string id;
    for (size_t i = 0; i < 32; ++i) {
        // Dashes before digits 8, 12, 16 and 20 cut the 32 hex digits into groups of 8, 4, 4, 4
        // and 12.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            id.push_back('-');
        id.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(hash[i]))));
    }
    std::string ext = path.extension().string();
    // Drops the dot, so ".png" gives "PNG" once raised to upper case; a file without an extension
    // is named as JPG.
    ext = ext.empty() ? "JPG" : ext.substr(1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return "assets-library://asset/asset." + ext + "?id=" + id + "&ext=" + ext;
}

std::optional<NSError> ALAssetsLibrary::accessError() const
{
    auto status = Permissions::shared().authorizationStatus(PermissionKind::PhotoLibrary);
    // Only these two statuses block access; any other one, such as a choice not yet made, lets the
    // call go on.
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted)
        return NSError { ALAssetsLibraryErrorDomain, ALAssetsLibraryAccessUserDeniedError, "User denied access" };
    return std::nullopt;
}

std::optional<std::vector<std::shared_ptr<ALAssetsGroup>>> ALAssetsLibrary::groups(std::uint32_t types,
                                                                                  NSError* error) const
{
    if (auto denied = accessError()) {
        if (error)
            *error = *denied;
        // No value means access was refused, whereas an empty list means that no group was found;
        // callers tell the two apart.
        return std::nullopt;
    }
    std::vector<std::shared_ptr<ALAssetsGroup>> found;
    auto root = photosDirectory();
    // The types are a bit mask, so one call can ask for both kinds, and the Camera Roll then comes
    // before the albums.
    if (types & ALAssetsGroupSavedPhotos)
        found.push_back(std::make_shared<ALAssetsGroup>("Camera Roll", ALAssetsGroupSavedPhotos, assetsInFolder(root)));
    if (types & ALAssetsGroupAlbum) {
        std::vector<std::filesystem::path> folders;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root, ec))
            if (entry.is_directory(ec) && !entry.path().filename().string().starts_with("."))
                folders.push_back(entry.path());
        // Directory iteration has no defined order, so sorting by path keeps the albums in the
        // same sequence between calls.
        std::sort(folders.begin(), folders.end());
        for (const auto& folder : folders)
            found.push_back(
                std::make_shared<ALAssetsGroup>(folder.filename().string(), ALAssetsGroupAlbum, assetsInFolder(folder)));
    }
    return found;
}

void ALAssetsLibrary::enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const
{
    NSError error;
    // The scan happens now, on the caller's thread; the blocks later see this snapshot even if
    // files change in between.
    auto list = groups(types, &error);
    dispatchAsyncMain([list = std::move(list), error, block = std::move(block), failure = std::move(failure)] {
        if (!list) {
            if (failure)
                failure(error);
            return;
        }
        bool stop = false;
        for (const auto& group : *list) {
            if (block)
                block(group, stop);
            if (stop)
                return;
        }
        // A null group tells the block that the enumeration is complete. It is not sent when the
        // block asked to stop.
        if (block)
            block(nullptr, stop);
    });
}

void ALAssetsLibrary::assetForURL(const std::string& assetURL, std::function<void(const std::shared_ptr<ALAsset>&)> result,
                                  FailureBlock failure) const
{
    NSError error;
    auto list = groups(ALAssetsGroupAll, &error);
    std::shared_ptr<ALAsset> match;
    if (list) {
        for (const auto& group : *list)
            for (const auto& asset : group->assets())
                if (!match && asset->properties().assetURL == assetURL)
                    match = asset;
    }
    dispatchAsyncMain([ok = list.has_value(), error, match, result = std::move(result), failure = std::move(failure)] {
        if (!ok) {
            if (failure)
                failure(error);
        } else if (result) {
            // An unknown URL is not a failure: the result callback then gets null. The failure
            // callback is for refused access.
            result(match);
        }
    });
}

void ALAssetsLibrary::finishWrite(const std::filesystem::path& written, bool ok, WriteCompletion completion) const
{
    // The completion gets either a URL or an error; the path is not looked at when the write
    // failed.
    std::string url = ok ? assetURLForFile(written) : std::string();
    std::optional<NSError> error;
    if (!ok)
        error = NSError { ALAssetsLibraryErrorDomain, ALAssetsLibraryWriteFailedError, "Write failed" };
    dispatchAsyncMain([url, error, completion = std::move(completion)] {
        if (completion)
            completion(url, error);
    });
}

void ALAssetsLibrary::writeImageDataToSavedPhotosAlbum(std::span<const std::uint8_t> data,
                                                       WriteCompletion completion) const
{
    if (auto denied = accessError()) {
        dispatchAsyncMain([denied, completion = std::move(completion)] {
            if (completion)
                completion({}, denied);
        });
        return;
    }
    auto format = sniffImageFormat(data);
    // Unrecognised data also gets a .JPG name, but that name stays unused, because the format test
    // below stops the write.
    auto path = assetsNextName(photosDirectory(), "IMG", format == ImageFormat::Png ? ".PNG" : ".JPG");
    bool ok = format != ImageFormat::Unknown &&
        writeFileAtomically(path, { reinterpret_cast<const char*>(data.data()), data.size() });
    finishWrite(path, ok, std::move(completion));
}

void ALAssetsLibrary::writeImageToSavedPhotosAlbum(const Image& image, WriteCompletion completion) const
{
    auto encoded = encodeJpeg(image.upright(), 0.9);
    if (!encoded) {
        // The empty path is harmless here, as finishWrite ignores it on failure.
        finishWrite({}, false, std::move(completion));
        return;
    }
    // Access is checked in this call, so the encoding above runs even when access is denied.
    writeImageDataToSavedPhotosAlbum(encoded.value(), std::move(completion));
}

bool ALAssetsLibrary::videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::filesystem::path& path) const
{
    // The cheap test of the extension comes first, so files with other names are never opened.
    return assetsIsVideo(path) && probeVideo(path, nullptr).has_value();
}

void ALAssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(const std::filesystem::path& path,
                                                         WriteCompletion completion) const
{
    if (auto denied = accessError()) {
        dispatchAsyncMain([denied, completion = std::move(completion)] {
            if (completion)
                completion({}, denied);
        });
        return;
    }
    std::string ext = path.extension().string();
    // Matches the upper-case names given to pictures: "clip.mp4" is stored as "VID_0001.MP4".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    auto target = assetsNextName(photosDirectory(), "VID", ext);
    std::error_code ec;
    // Copying does not create missing folders, so this comes first. An error here is not tested,
    // since the copy then fails and reports it.
    std::filesystem::create_directories(photosDirectory(), ec);
    // Without options copy_file refuses to overwrite, so a file that took the chosen name in the
    // meantime makes the write fail and is left intact.
    bool ok = videoAtPathIsCompatibleWithSavedPhotosAlbum(path) && std::filesystem::copy_file(path, target, ec);
    finishWrite(target, ok, std::move(completion));
}

}
