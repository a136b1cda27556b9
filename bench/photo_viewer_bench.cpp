// Paging the photo viewer through 1,000 remote photos served by a local
// server: each step waits for the page's picture, as a person would. Only
// the current picture and its two neighbours may stay loaded, so memory must
// stay flat however long the list: the counters report the most pictures
// the viewer held at once and the process's peak resident memory.
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/media/zovi_zooming_scroll_view.h"

#include "demo/loopback_server.h"

#include "platform/foundation/run_loop.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sprout {
namespace {

constexpr int kViewerBenchPhotos = 1000;

class ViewerBenchDelegate : public ZoviPhotoBrowserDelegate {
public:
    std::vector<ZoviPhotoPtr> photos;
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return photos.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        return index < photos.size() ? photos[index] : nullptr;
    }
};

double viewerBenchPeakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PageThroughRemotePhotos(benchmark::State& state)
{
    // A camera-sized picture for every address: 1280 x 960, each one its own
    // download (the addresses differ), so nothing is shared between pages.
    auto picture = platform::encodePng(platform::Image::filled(1280, 960, platform::PixelFormat::Rgb8,
        platform::PixelColor::fromComponents(0.3, 0.5, 0.7)));
    if (!picture) {
        state.SkipWithError("cannot encode the picture");
        return;
    }
    std::string body(picture.value().begin(), picture.value().end());
    LoopbackServer server("", [body](const RecordedRequest&) {
        return ScriptedReply::text(body, 200, "image/png");
    });
    server.setRejectUnsigned(false);
    server.setRecording(false);
    if (server.port() == 0) {
        state.SkipWithError("the local server could not listen");
        return;
    }
    platform::ImageLoader::shared().setFetch(platform::ImageLoader::fetchWithCurl);

    std::size_t mostLoaded = 0;
    for (auto _ : state) {
        auto delegate = std::make_shared<ViewerBenchDelegate>();
        static int run = 0;
        ++run;
        for (int i = 0; i < kViewerBenchPhotos; ++i)
            delegate->photos.push_back(ZoviPhoto::photoWithURL(server.baseUrl() + "/r" + std::to_string(run) + "/" + std::to_string(i) + ".png"));
        auto browser = ZoviPhotoBrowser::create(delegate);
        auto window = std::make_shared<platform::UIWindow>();
        auto navigation = platform::UINavigationController::make(std::make_shared<platform::UIViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->pushViewController(browser, false);
        window->layoutIfNeeded();

        auto paging = browser->pagingScrollView();
        for (int index = 0; index < kViewerBenchPhotos; ++index) {
            paging->setContentOffset({ paging->bounds().width() * index, 0 });
            const ZoviPhotoPtr& photo = delegate->photos[static_cast<std::size_t>(index)];
            platform::RunLoop::main().runUntil([&] { return photo->underlyingImage() != nullptr; }, std::chrono::seconds(30));
            const auto loaded = static_cast<std::size_t>(std::count_if(delegate->photos.begin(), delegate->photos.end(),
                [](const ZoviPhotoPtr& p) { return p->underlyingImage() != nullptr; }));
            mostLoaded = std::max(mostLoaded, loaded);
        }
        window->setRootViewController(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["most_pictures_loaded"] = static_cast<double>(mostLoaded);
    state.counters["peak_rss_MB"] = viewerBenchPeakResidentMegabytes();
    state.counters["photos"] = kViewerBenchPhotos;
}

}
}

BENCHMARK(sprout::BM_PageThroughRemotePhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarksInPrivateHome(argc, argv); }
