/*
 * Answers requests for pictures from memory first, then from a disk file named by the MD5 of the
 * address, then from the fetch function. loadImage settles memory hits and remembered failures
 * itself; otherwise the first caller for an address queues State::load and later callers join its
 * waiting list. load reads, downloads and decodes without the mutex, then takes it to record the
 * outcome and collect the waiters, whose completions go to the main queue.
 */
#include "platform/media/image_loader.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/media/curl_handle_pool.h"

#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/media/curl_library.h"

namespace sprout::platform {

namespace {

constexpr std::size_t kMaxDownloadBytes = 50 * 1024 * 1024;
constexpr long kTimeoutSeconds = 30;

// Bytes charged against the memory budget: a 100 x 100 Rgb8 picture costs 30,000 + 64 = 30,064.
std::size_t costOf(const Image& image)
{
    return image.pixels().size() + 64;
}

}

struct ImageLoader::State {
    // Set by the constructor and not changed afterwards, so diskPath reads it without the mutex.
    std::filesystem::path diskFolder;
    std::size_t memoryBudget { 0 };
    SerialQueue lowPriorityQueue { "image.loader.low" };

    std::mutex mutex;
    // guarded by mutex
    Fetch fetch;
    std::list<std::pair<std::string, ImagePtr>> recent;  // most recent first
    // Points into recent. List iterators survive splicing and the removal of other entries, but an
    // entry must leave both containers together.
    std::map<std::string, std::list<std::pair<std::string, ImagePtr>>::iterator> byUrl;
    std::size_t memoryUsed { 0 };
    // When each failing address last failed.
    std::map<std::string, TimePoint> failed;
    // A non-empty list means that a load of the address is under way.
    std::map<std::string, std::vector<Completion>> waiting;

    std::filesystem::path diskPath(const std::string& url) const { return diskFolder / md5Hex(url); }

    // Call with the mutex held: even a hit changes the list, as splice moves the entry to the
    // front, keeping its iterator in byUrl valid.
    ImagePtr lookUp(const std::string& url)
    {
        const auto found = byUrl.find(url);
        if (found == byUrl.end())
            return nullptr;
        recent.splice(recent.begin(), recent, found->second);
        return found->second->second;
    }

    // Call with the mutex held. An older entry for the address goes first, so its cost is not
    // counted twice. With a budget of 100 and costs of 60 (oldest) and 30 held, adding 40 gives
    // 130; dropping the 60 leaves 70.
    void remember(const std::string& url, const ImagePtr& image)
    {
        if (auto found = byUrl.find(url); found != byUrl.end()) {
            memoryUsed -= costOf(*found->second->second);
            recent.erase(found->second);
            byUrl.erase(found);
        }
        const std::size_t cost = costOf(*image);
        // Making room for an image that alone exceeds the budget would empty the cache and still
        // not be enough.
        if (cost > memoryBudget)
            return;
        recent.emplace_front(url, image);
        byUrl[url] = recent.begin();
        memoryUsed += cost;
        while (memoryUsed > memoryBudget && !recent.empty()) {
            memoryUsed -= costOf(*recent.back().second);
            byUrl.erase(recent.back().first);
            recent.pop_back();
        }
    }

    // Whether the address failed too recently to be tried again: every cell
    // of a list asks for its picture as it comes into view, and a picture
    // that failed a moment ago would fail again. Called with the mutex held.
    bool failsAtOnce(const std::string& url, ImageLoaderOptions options) const
    {
        const auto found = failed.find(url);
        if (found == failed.end())
            return false;
        if (!hasOption(options, ImageLoaderOptions::RetryFailed))
            return true;
        // A failure at 100 s is still refused at 159 s and tried again from 160 s, as 60 < 60 is
        // false.
        return RunLoop::main().now() - found->second < kFailureMemory;
    }

    // Background: disk, then the fetch. Hands the outcome to every waiter.
    void load(const std::string& url)
    {
        // The mutex must be free here: fromFetch locks it itself, and one thread cannot lock a
        // std::mutex twice.
        ImagePtr image = fromDisk(url);
        if (!image)
            image = fromFetch(url);
        std::vector<Completion> completions;
        {
            std::lock_guard lock(mutex);
            if (image) {
                remember(url, image);
                failed.erase(url);
            } else {
                failed[url] = RunLoop::main().now();
            }
            // Taken under the same lock that recorded the outcome, so a request either joins in
            // time to be answered or comes after the outcome is recorded.
            completions = std::move(waiting[url]);
            waiting.erase(url);
        }
        for (auto& completion : completions) {
            if (completion)
                dispatchAsyncMain([completion = std::move(completion), image] { completion(image); });
        }
    }

    ImagePtr fromDisk(const std::string& url) const
    {
        const auto path = diskPath(url);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            return nullptr;
        auto decoded = decodeImageFromFile(path);
        if (decoded)
            return std::make_shared<const Image>(std::move(decoded).value());
        // A damaged cache file is dropped and the picture fetched again.
        std::filesystem::remove(path, ec);
        return nullptr;
    }

    ImagePtr fromFetch(const std::string& url)
    {
        Fetch current;
        {
            std::lock_guard lock(mutex);
            // Copied so that a slow download does not hold the mutex and setFetch affects only
            // later fetches.
            current = fetch;
        }
        if (!current)
            return nullptr;
        const std::optional<ImageBytes> bytes = current(url);
        if (!bytes)
            return nullptr;
        auto decoded = decodeImage(*bytes);
        if (!decoded) {
            NSLog("image loader: %s is no picture: %s", url.c_str(), decoded.error().message.c_str());
            return nullptr;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // Only bytes that decoded reach the disk, in their original encoding. A failed write costs
        // the disk copy, not the picture.
        if (!writeCacheFileAtomically(diskPath(url), text))
            NSLog("image loader: cannot keep %s on disk", url.c_str());
        return std::make_shared<const Image>(std::move(decoded).value());
    }
};

ImageLoader& ImageLoader::shared()
{
    // Never deleted, so background loads cannot meet a destroyed loader at exit.
    static ImageLoader* loader = new ImageLoader(cachesDirectory() / "ImageCache", &ImageLoader::fetchWithCurl);
    return *loader;
}

ImageLoader::ImageLoader(std::filesystem::path diskFolder, Fetch fetch, std::size_t memoryBudgetBytes)
    : m_state(std::make_shared<State>())
{
    m_state->diskFolder = std::move(diskFolder);
    m_state->memoryBudget = memoryBudgetBytes;
    m_state->fetch = std::move(fetch);
}

ImageLoader::~ImageLoader() = default;

ImagePtr ImageLoader::cachedImage(const std::string& url) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lookUp(url);
}

void ImageLoader::loadImage(const std::string& url, ImageLoaderOptions options, Completion completion)
{
    bool start = false;
    {
        std::unique_lock lock(m_state->mutex);
        // A hit is answered on the calling thread. The mutex is released first because the
        // completion may call the loader again.
        if (ImagePtr image = m_state->lookUp(url)) {
            lock.unlock();
            if (completion)
                completion(image);
            return;
        }
        if (url.empty() || m_state->failsAtOnce(url, options)) {
            lock.unlock();
            if (completion)
                dispatchAsyncMain([completion = std::move(completion)] { completion(nullptr); });
            return;
        }
        auto& waiters = m_state->waiting[url];
        // Read before the push below. Empty completions are stored too, since a non-empty list is
        // what marks the load as started.
        start = waiters.empty();
        // The first waiter starts the load; later ones join it.
        waiters.push_back(std::move(completion));
    }
    if (!start)
        return;
    // The state outlives the loader while work is queued.
    auto work = [state = m_state, url] { state->load(url); };
    if (hasOption(options, ImageLoaderOptions::LowPriority))
        m_state->lowPriorityQueue.async(std::move(work));
    else
        dispatchAsyncGlobal(std::move(work));
}

void ImageLoader::clearMemory()
{
    std::lock_guard lock(m_state->mutex);
    // The list, the map and the sum are reset together; a leftover iterator or sum would upset the
    // next eviction.
    m_state->recent.clear();
    m_state->byUrl.clear();
    m_state->memoryUsed = 0;
}

void ImageLoader::forgetFailedAddresses()
{
    std::lock_guard lock(m_state->mutex);
    m_state->failed.clear();
}

void ImageLoader::setFetch(Fetch fetch)
{
    std::lock_guard lock(m_state->mutex);
    m_state->fetch = std::move(fetch);
}

void ImageLoader::resetForTesting()
{
    // The waiting lists are left alone, so loads under way still reach their completions and may
    // put their results back into the caches.
    std::lock_guard lock(m_state->mutex);
    m_state->recent.clear();
    m_state->byUrl.clear();
    m_state->memoryUsed = 0;
    m_state->failed.clear();
    m_state->fetch = &ImageLoader::fetchWithCurl;
    std::error_code ec;
    std::filesystem::remove_all(m_state->diskFolder, ec);
}

namespace {

struct Download {
    ImageBytes bytes;
    bool tooLarge { false };
};

// Write callback for libcurl, called for successive pieces of the body. Returning less than length
// makes curl_easy_perform fail, which is how the size limit and a failed allocation end the
// transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* download = static_cast<Download*>(context);
    const std::size_t length = size * count;
    if (download->bytes.size() + length > kMaxDownloadBytes) {
        download->tooLarge = true;
        return 0;
    }
    // An exception must not travel through libcurl's C frames.
    try {
        download->bytes.insert(download->bytes.end(), data, data + length);
    } catch (...) {
        return 0;
    }
    return length;
}

}

std::optional<ImageBytes> ImageLoader::fetchWithCurl(const std::string& url)
{
    CurlLease lease(url);
    CURL* curl = lease.get();
    if (!curl)
        return std::nullopt;
    const CurlLibrary& curlApi = loadedCurlLibrary();
    Download download;
    curlApi.curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curlApi.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlApi.curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curlApi.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curlApi.curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curlApi.curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals, which are process-wide and unsuited to background threads.
    curlApi.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curlApi.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    const CURLcode result = curlApi.curl_easy_perform(curl);
    long status = 0;
    curlApi.curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // By default libcurl reports CURLE_OK even for a 404, so the lease is kept then too, although
    // the status check below refuses the body.
    if (result == CURLE_OK)
        lease.keep();
    if (result != CURLE_OK || status < 200 || status > 299) {
        NSLog("image loader: %s failed (%s, status %ld)", url.c_str(), curlApi.curl_easy_strerror(result), status);
        return std::nullopt;
    }
    return std::move(download.bytes);
}

}
