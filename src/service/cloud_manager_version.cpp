/*
 * Asks the service for its newest version and keeps one launch advert, row and picture, in local
 * storage. Both requests do their network work on the global queue, so the callers return at once;
 * the version result travels on to the delegates. An advert passes through more stages: reply,
 * record, picture address, download, then the picture file and last the database row. A failure
 * before the file is written ends that chain early and leaves the earlier row and file as they
 * were.
 */
#include "service/cloud_manager.h"
#include "service/http_util.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/helpers/my_helper.h"
#include "core/model/system_info.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"

namespace sprout {

namespace {

constexpr const char* kLaunchImageFile = "startPage";

// Stores the advert's picture, then the advert, so a stored advert always
// goes with its own picture.
void storeLaunchAdvert(const LaunchAdResponse& advert, const platform::ImagePtr& image)
{
    if (!image) {
        platform::NSLog("The launch advert's picture could not be loaded; the previous advert stays.");
        return;
    }
    // The file holds PNG data whatever format the service delivered, which matters because its
    // name has no extension to tell a reader.
    platform::ImageResult<platform::ImageBytes> png = platform::encodePng(*image);
    if (!png.ok()) {
        platform::NSLog("The launch advert's picture could not be encoded; the previous advert stays.");
        return;
    }
    const platform::ImageBytes& bytes = png.value();
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::writeFileAtomically(platform::cachesDirectory() / kLaunchImageFile, data)) {
        platform::NSLog("The launch advert's picture could not be written; the previous advert stays.");
        return;
    }
    DBManager& db = DBManager::sharedInstance();
    (void)db.replaceData<LaunchAdResponse>({}, advert);
}

}

CloudManager& CloudManagerVersion::self()
{
    // The cast is unchecked: this object has to be the base part of a CloudManager.
    return static_cast<CloudManager&>(*this);
}

std::shared_ptr<VersionInfo> CloudManagerVersion::checkNewVersionWithError(CMErrorPtr* error)
{
    return recordRequest<VersionInfo>("GET", self().uriVersion(), error, CMErrorText::Empty);
}

void CloudManagerVersion::asyncCheckNewVersion()
{
    platform::dispatchAsyncGlobal([this] {
        CMErrorPtr error;
        std::shared_ptr<VersionInfo> version = checkNewVersionWithError(&error);
        self().getDelegate().invoke(&CloudManagerDelegate::didCheckNewVersion, version, error);
    });
}

void CloudManagerVersion::asyncGetLaunchADImageMsg()
{
    platform::dispatchAsyncGlobal([this] {
        CloudManager& manager = self();
        int32_t status = 0;
        HttpResult reply = HttpUtil::httpGet(ServiceAddress(manager.uriGetLaunchADImage()).withSessionKey().str(), {},
                                             nullptr, &status);
        // Status starts at 0, so a request that never got an answer fails here too. An empty
        // dictionary counts as no answer and must not reach the "off" branch, which would remove
        // the stored advert.
        if (status < 200 || status > 299 || !reply.isDictionary() || reply.json().empty())
            return;
        std::shared_ptr<LaunchAdResponse> advert = recordFromReply<LaunchAdResponse>(reply);
        if (!advert)
            return;
        if (!advert->opened) {
            (void)DBManager::sharedInstance().cleanTableData<LaunchAdResponse>();
            return;
        }
        std::optional<std::string> address = MyHelper::createImageUrl(advert->picture, 0);
        if (!address) {
            platform::NSLog("The launch advert has no picture; the previous advert stays.");
            return;
        }
        // The download ends after this block may have returned, so the callback shares ownership
        // of the record.
        platform::ImageLoader::shared().loadImage(
            *address, platform::ImageLoaderOptions::RetryFailed | platform::ImageLoaderOptions::LowPriority,
            [advert](const platform::ImagePtr& image) { storeLaunchAdvert(*advert, image); });
    });
}

}
