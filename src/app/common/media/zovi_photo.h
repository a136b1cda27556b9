#pragma once

#include "platform/ui/image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {
class ALAssetsLibrary;
}

namespace sprout {

// Posted once at the end of every load, whether a picture came or not. The
// object is the photo (a ZoviPhotoPtr). Always on the main thread, on a
// later turn of the run loop than the call that started the load.
inline constexpr const char* kZoviPhotoLoadingDidEndNotification = "ZOVIPHOTO_LOADING_DID_END_NOTIFICATION";
// Posted while a web picture downloads; the object is a ZoviPhotoProgress.
inline constexpr const char* kZoviPhotoProgressNotification = "ZOVIPHOTO_PROGRESS_NOTIFICATION";

class ZoviPhotoProtocol;
using ZoviPhotoPtr = std::shared_ptr<ZoviPhotoProtocol>;

// The object of the progress notification: observers compare `photo` with
// their own photo.
struct ZoviPhotoProgress {
    float progress { 0 };
    ZoviPhotoPtr photo;
};

// What the paged viewer, its pages, its grid and its captions ask of an
// item. A screen may hand the viewer any object that implements it; the
// application's screens use ZoviPhoto. Main thread only.
class ZoviPhotoProtocol : public std::enable_shared_from_this<ZoviPhotoProtocol> {
public:
    virtual ~ZoviPhotoProtocol() = default;

    // The full picture once loaded; null until then and after unloading.
    virtual platform::UIImagePtr underlyingImage() const = 0;
    virtual void setUnderlyingImage(platform::UIImagePtr image) = 0;
    // Starts loading unless a load runs; returns at once. The outcome always
    // comes as the loading-end notification.
    virtual void loadUnderlyingImageAndNotify() = 0;
    // The source-specific work of a load; called by the former only.
    virtual void performLoadUnderlyingImageAndNotify() = 0;
    // Drops the picture. Work still running is not stopped.
    virtual void unloadUnderlyingImage() = 0;
    // Optional: the text of the caption bar; nothing when the item has none.
    virtual std::optional<std::string> caption() const { return std::nullopt; }
    // Optional: stops a running download.
    virtual void cancelAnyLoading() { }
};

// One picture given as an image in memory or as an address: a web address,
// an assets-library address or a file address.
class ZoviPhoto final : public ZoviPhotoProtocol {
public:
    // Use the factories: a photo posts itself in its notifications and so
    // lives in a shared_ptr.
    struct Token { };
    explicit ZoviPhoto(Token) { }
    ZoviPhoto(const ZoviPhoto&) = delete;
    ZoviPhoto& operator=(const ZoviPhoto&) = delete;
    ~ZoviPhoto() override;

    static std::shared_ptr<ZoviPhoto> photoWithImage(platform::UIImagePtr image);
    static std::shared_ptr<ZoviPhoto> photoWithURL(std::string url);
    // The file address of the path ("file://" and the absolute path).
    static std::shared_ptr<ZoviPhoto> photoWithFilePath(const std::string& path);

    const platform::UIImagePtr& image() const { return m_image; }
    const std::string& photoURL() const { return m_photoURL; }
    void setCaption(std::optional<std::string> caption) { m_caption = std::move(caption); }
    bool isLoading() const { return m_loadingInProgress; }

    platform::UIImagePtr underlyingImage() const override { return m_underlyingImage; }
    void setUnderlyingImage(platform::UIImagePtr image) override { m_underlyingImage = std::move(image); }
    void loadUnderlyingImageAndNotify() override;
    void performLoadUnderlyingImageAndNotify() override;
    void unloadUnderlyingImage() override;
    std::optional<std::string> caption() const override { return m_caption; }
    // Cancels a running download: its picture, when it still comes, is
    // dropped and no notification follows from it.
    void cancelAnyLoading() override;

    // Clears the loading flag and posts the loading-end notification on the
    // next turn of the main run loop.
    void imageLoadingComplete();
    void postCompleteNotification();

private:
    void loadFromAssetsLibrary();
    void loadFromFile(std::string path);
    void loadFromWeb();

    platform::UIImagePtr m_image;
    std::string m_photoURL;
    std::optional<std::string> m_caption;
    platform::UIImagePtr m_underlyingImage;
    bool m_loadingInProgress { false };
    // The download under way, by number; 0 when none runs. A cancelled
    // download's completion finds another number and is ignored.
    std::uint64_t m_webLoad { 0 };
    std::uint64_t m_webLoadCount { 0 };
    std::shared_ptr<platform::ALAssetsLibrary> m_assetsLibrary;
};

// The picture as a view's image, sharing the loader's pixels.
platform::UIImagePtr zoviImageSharing(const std::shared_ptr<const platform::Image>& picture);

}
