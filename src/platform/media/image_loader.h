#pragma once

#include "platform/media/image.h"
#include "platform/media/image_codec.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

enum class ImageLoaderOptions : unsigned {
    None = 0,
    // Try again an address whose last load failed, once that failure is
    // older than ImageLoader::kFailureMemory; sooner, and always without this
    // option, such an address fails at once until the failures are
    // forgotten (forgetFailedAddresses).
    RetryFailed = 1 << 0,
    // Download after the normal-priority loads, one at a time.
    LowPriority = 1 << 1,
};

constexpr ImageLoaderOptions operator|(ImageLoaderOptions a, ImageLoaderOptions b)
{
    return static_cast<ImageLoaderOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool hasOption(ImageLoaderOptions set, ImageLoaderOptions option)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

// Loads pictures by address through a memory cache and a disk cache. The
// memory cache keeps recently used pictures up to a byte budget; the disk
// cache keeps the downloaded bytes, one file per address, in
// Caches/ImageCache. Service calls go through the fetch function: by default
// an HTTP(S) GET through libcurl (30 s time-out, certificates verified).
// Thread-safe; completions run on the main queue.
class ImageLoader {
public:
    // Returns the bytes at the address, or nothing when they cannot be had.
    // Runs on a background thread.
    using Fetch = std::function<std::optional<ImageBytes>(const std::string& url)>;
    // The picture, or null when the address gave none.
    using Completion = std::function<void(const ImagePtr& image)>;

    static ImageLoader& shared();

    ImageLoader(std::filesystem::path diskFolder, Fetch fetch, std::size_t memoryBudgetBytes = kDefaultMemoryBudget);
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;
    ~ImageLoader();

    static constexpr std::size_t kDefaultMemoryBudget = 64 * 1024 * 1024;
    // How long a failed address is remembered: a list whose pictures all
    // fail would otherwise ask for each again from every cell that shows it.
    // Measured on the main run loop's clock.
    static constexpr std::chrono::seconds kFailureMemory { 60 };

    // The picture in the memory cache, or null. Any thread.
    ImagePtr cachedImage(const std::string& url) const;

    // Loads the address. A picture in the memory cache is handed to the
    // completion at once, before this returns; otherwise the disk cache or
    // the fetch is tried on a background queue and the completion runs on the
    // main queue. Loads of one address already under way are joined, not
    // repeated. An empty completion is allowed (to warm the caches).
    void loadImage(const std::string& url, ImageLoaderOptions options, Completion completion);

    // Forgets the pictures held in memory (memory warnings); the disk cache
    // stays.
    void clearMemory();
    // Forgets which addresses failed, so the next load of each is tried
    // again (a pull-down refresh: the person asks for everything anew). Any
    // thread.
    void forgetFailedAddresses();
    // Replaces the fetch (tests, and the binary's own transport).
    void setFetch(Fetch fetch);
    // Forgets every picture in memory and on disk and every failed address,
    // and puts back the standard fetch: a test leaves nothing for the next
    // one in the same process. Loads under way still end.
    void resetForTesting();

    // The standard fetch: GET over http or https through libcurl; other
    // schemes, statuses outside 200...299 and bodies over 50 MB fail.
    static std::optional<ImageBytes> fetchWithCurl(const std::string& url);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ImageLoader;
using platform::ImageLoaderOptions;
}
