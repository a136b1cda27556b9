#include "app/common/media/zovi_photo.h"

#include "kit/image_expand.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/assets_library.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sprout {

using namespace platform;

namespace {

std::string zoviPhotoLowerScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

// The longer side of a full-screen picture in pixels: what a library item
// is decoded to, never its full camera size.
int zoviPhotoFullScreenPixels()
{
    const CGRect bounds = UIScreen::mainScreen().bounds();
    return static_cast<int>(std::max(bounds.width(), bounds.height()) * UIScreen::mainScreen().scale());
}

}

UIImagePtr zoviImageSharing(const std::shared_ptr<const Image>& picture)
{
    if (!picture)
        return nullptr;
    auto image = std::make_shared<UIImage>();
    const ImageSize shown = picture->size();
    image->size = { shown.width, shown.height };
    image->scale = picture->scale();
    image->bitmap = picture;
    return image;
}

ZoviPhoto::~ZoviPhoto() = default;

std::shared_ptr<ZoviPhoto> ZoviPhoto::photoWithImage(UIImagePtr image)
{
    auto photo = std::make_shared<ZoviPhoto>(Token {});
    photo->m_image = std::move(image);
    return photo;
}

std::shared_ptr<ZoviPhoto> ZoviPhoto::photoWithURL(std::string url)
{
    auto photo = std::make_shared<ZoviPhoto>(Token {});
    photo->m_photoURL = std::move(url);
    return photo;
}

std::shared_ptr<ZoviPhoto> ZoviPhoto::photoWithFilePath(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return photoWithURL("file://" + (error ? path : absolute.string()));
}

void ZoviPhoto::loadUnderlyingImageAndNotify()
{
    if (m_loadingInProgress)
        return;
    m_loadingInProgress = true;
    if (m_underlyingImage) {
        imageLoadingComplete();
        return;
    }
    performLoadUnderlyingImageAndNotify();
}

void ZoviPhoto::performLoadUnderlyingImageAndNotify()
{
    if (m_image) {
        m_underlyingImage = m_image;
        imageLoadingComplete();
        return;
    }
    const std::string scheme = zoviPhotoLowerScheme(m_photoURL);
    if (scheme == "assets-library") {
        loadFromAssetsLibrary();
    } else if (scheme == "file") {
        // The image loader fetches only web addresses, so every file address
        // is read from disk off the main thread.
        loadFromFile(m_photoURL.substr(std::string_view("file://").size()));
    } else if (!m_photoURL.empty()) {
        loadFromWeb();
    } else {
        // Nothing to load from: the load ends without a picture, as a
        // failed one does, so the page shows its failure state.
        imageLoadingComplete();
    }
}

void ZoviPhoto::loadFromAssetsLibrary()
{
    if (!m_assetsLibrary)
        m_assetsLibrary = std::make_shared<ALAssetsLibrary>();
    auto self = std::static_pointer_cast<ZoviPhoto>(shared_from_this());
    // The library answers on the main queue; the picture is decoded on a
    // global queue and handed back to the main thread.
    // Schemes are case-blind; the library knows its addresses in lower case.
    const std::string address = "assets-library" + m_photoURL.substr(std::string_view("assets-library").size());
    m_assetsLibrary->assetForURL(address,
        [self](const std::shared_ptr<ALAsset>& asset) {
            if (!asset) {
                self->m_underlyingImage = nullptr;
                self->imageLoadingComplete();
                return;
            }
            const int limit = zoviPhotoFullScreenPixels();
            dispatchAsyncGlobal([self, asset, limit] {
                UIImagePtr picture = UIImageExpand::scaleImageFromALAsset(asset, limit);
                dispatchAsyncMain([self, picture] {
                    // An item with no picture leaves the photo as it was.
                    if (picture)
                        self->m_underlyingImage = picture;
                    self->imageLoadingComplete();
                });
            });
        },
        [self](const NSError&) {
            self->m_underlyingImage = nullptr;
            self->imageLoadingComplete();
        });
}

void ZoviPhoto::loadFromFile(std::string path)
{
    auto self = std::static_pointer_cast<ZoviPhoto>(shared_from_this());
    dispatchAsyncGlobal([self, path = std::move(path)] {
        auto decoded = decodeImageFromFile(path);
        UIImagePtr picture = decoded ? zoviImageSharing(std::make_shared<const Image>(std::move(decoded).value())) : nullptr;
        dispatchAsyncMain([self, picture] {
            self->m_underlyingImage = picture;
            self->imageLoadingComplete();
        });
    });
}

void ZoviPhoto::loadFromWeb()
{
    auto self = std::static_pointer_cast<ZoviPhoto>(shared_from_this());
    const std::uint64_t load = ++m_webLoadCount;
    m_webLoad = load;
    ImageLoader::shared().loadImage(m_photoURL, ImageLoaderOptions::None, [self, load](const ImagePtr& picture) {
        if (self->m_webLoad != load)
            return;
        self->m_webLoad = 0;
        self->m_underlyingImage = zoviImageSharing(picture);
        self->imageLoadingComplete();
    });
}

void ZoviPhoto::unloadUnderlyingImage()
{
    m_loadingInProgress = false;
    m_underlyingImage = nullptr;
}

void ZoviPhoto::cancelAnyLoading()
{
    if (m_webLoad == 0)
        return;
    m_webLoad = 0;
    m_loadingInProgress = false;
}

void ZoviPhoto::imageLoadingComplete()
{
    m_loadingInProgress = false;
    auto self = shared_from_this();
    // Always on a later turn, never inside the call that started the load
    // (a memory-cache hit completes at once).
    dispatchAsyncMain([self] { static_cast<ZoviPhoto&>(*self).postCompleteNotification(); });
}

void ZoviPhoto::postCompleteNotification()
{
    NotificationCenter::defaultCenter().postNotificationName(kZoviPhotoLoadingDidEndNotification, ZoviPhotoPtr(shared_from_this()));
}

}
