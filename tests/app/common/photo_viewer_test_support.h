#pragma once

// What the photo viewer tests share: the deterministic dispatch mode on a
// virtual clock, a key window, and an image loader whose fetch serves
// made-up pictures by address ("http://pictures.test/<w>x<h>/<name>.png",
// anything under "/missing/" fails) and counts the requests.

#include "app/common/app_resources.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline std::string viewerPictureURL(int width, int height, const std::string& name)
{
    return "http://pictures.test/" + std::to_string(width) + "x" + std::to_string(height) + "/" + name + ".png";
}

// A picture as the loader would give it, without a network.
inline platform::UIImagePtr viewerPicture(int width, int height)
{
    return zoviImageSharing(std::make_shared<const platform::Image>(
        platform::Image::filled(width, height, platform::PixelFormat::Rgb8, platform::PixelColor::fromComponents(0.2, 0.4, 0.6))));
}

class PhotoViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDispatchMode(platform::DispatchMode::Deterministic);
        clock = platform::VirtualClock::install();
        platform::UIScreen::mainScreen().reset();
        // The viewer's controls are sized from the application's pictures,
        // found as the application finds them whatever the working folder.
        platform::setResourceLocator(appResourcePath);
        // A picture (or a failure) an earlier test left in the shared loader,
        // in memory or on disk, would be served without a fetch.
        platform::ImageLoader::shared().resetForTesting();
        platform::ImageLoader::shared().setFetch([this](const std::string& url) -> std::optional<platform::ImageBytes> {
            {
                std::lock_guard lock(m_fetchMutex);
                ++m_fetches[url];
            }
            int width = 0;
            int height = 0;
            if (url.find("/missing/") != std::string::npos
                || std::sscanf(url.c_str(), "http://pictures.test/%dx%d/", &width, &height) != 2)
                return std::nullopt;
            auto bytes = platform::encodePng(platform::Image::filled(width, height, platform::PixelFormat::Rgb8,
                platform::PixelColor::fromComponents(0.5, 0.5, 0.5)));
            if (!bytes)
                return std::nullopt;
            return std::move(bytes).value();
        });
        window = std::make_shared<platform::UIWindow>();
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        settle();
        window->setRootViewController(nullptr);
        settle();
        platform::ImageLoader::shared().resetForTesting();
        platform::setResourceLocator({});
        platform::UIApplication::sharedApplication().reset();
        platform::setDispatchMode(platform::DispatchMode::Threaded);
        platform::RunLoop::main().setClock(nullptr);
    }

    static void settle() { ASSERT_TRUE(platform::runUntilQuiet(std::chrono::seconds(20))); }
    void advance(double seconds) { clock->advance(platform::secondsToDuration(seconds)); }

    int fetchesOf(const std::string& url)
    {
        std::lock_guard lock(m_fetchMutex);
        return m_fetches[url];
    }

    // Shows the controller as the root of a navigation stack under a
    // screen of its own, as the application's screens push viewers.
    std::shared_ptr<platform::UINavigationController> pushOnStack(const std::shared_ptr<platform::UIViewController>& controller)
    {
        auto below = std::make_shared<platform::UIViewController>();
        below->setTitle(std::string("相册"));
        auto navigation = platform::UINavigationController::make(below);
        window->setRootViewController(navigation);
        navigation->pushViewController(controller, false);
        window->layoutIfNeeded();
        return navigation;
    }

    std::shared_ptr<platform::VirtualClock> clock;
    std::shared_ptr<platform::UIWindow> window;

private:
    std::mutex m_fetchMutex;
    std::map<std::string, int> m_fetches;
};

// A screen's side of the paged viewer: a list of photos by address, with
// the optional answers switched on per test, recording what it was told.
class RecordingBrowserDelegate : public ZoviPhotoBrowserDelegate {
public:
    std::vector<ZoviPhotoPtr> photos;
    std::vector<ZoviPhotoPtr> thumbs;
    bool thumbsOn { false };
    bool shareOn { false };
    std::vector<std::uint64_t> displayed;
    std::vector<std::pair<std::uint64_t, std::int64_t>> shares;
    std::vector<std::uint64_t> savedToRecord;
    std::vector<std::pair<std::uint64_t, bool>> selections;
    std::map<std::uint64_t, bool> selected;
    int photoRequests { 0 };

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return photos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        ++photoRequests;
        return index < photos.size() ? photos[index] : nullptr;
    }
    bool providesThumbPhotos() const override { return thumbsOn; }
    ZoviPhotoPtr photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        return index < thumbs.size() ? thumbs[index] : nullptr;
    }
    void photoBrowserDidDisplayPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override { displayed.push_back(index); }
    bool handlesShareActions() const override { return shareOn; }
    void photoBrowserActionButtonPressedForShareAtIndex(ZoviPhotoBrowser&, std::uint64_t index, std::int64_t code) override
    {
        shares.emplace_back(index, code);
    }
    void photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        savedToRecord.push_back(index);
    }
    bool photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override { return selected[index]; }
    void photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool value) override
    {
        selections.emplace_back(index, value);
        selected[index] = value;
    }
};

inline std::shared_ptr<RecordingBrowserDelegate> webPhotoDelegate(int count, int width = 640, int height = 960)
{
    auto delegate = std::make_shared<RecordingBrowserDelegate>();
    for (int i = 0; i < count; ++i)
        delegate->photos.push_back(ZoviPhoto::photoWithURL(viewerPictureURL(width, height, "p" + std::to_string(i))));
    return delegate;
}

}
