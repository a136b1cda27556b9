/*
 * Runs one HTTP download on a background queue and turns its outcome into a finished file or one
 * error. Starting queues the run, which opens the partial file, leases a handle from the pool and
 * lets curl drive two callbacks: one writes the body, the other learns the length and stops the
 * transfer on request. Both share a state object on the run's stack, where they note why they
 * stopped, since curl itself reports only that a callback did. The run then closes the file, picks
 * the error by those notes and renames or removes the partial file. Progress and completion are
 * posted to the main queue.
 */
#include "platform/media/file_download.h"

#include "platform/media/curl_error.h"
#include "platform/media/curl_handle_pool.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include "platform/media/curl_library.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sprout::platform {

namespace {

// Lives on the stack of run(), which curl's callbacks reach through a raw pointer; that holds
// because curl_easy_perform returns before run() does. The two flags record why a callback ended
// the transfer.
struct DownloadState {
    std::shared_ptr<FileDownload> self;
    std::FILE* file { nullptr };
    std::int64_t received { 0 };
    std::int64_t expected { -1 };
    std::int64_t lastReported { -1 };
    std::int64_t limit { 0 };
    bool writeFailed { false };
    bool tooLarge { false };
};

// A positive whole number from the settings, else the default.
std::int64_t downloadSetting(const char* key, std::int64_t fallback)
{
    auto text = Settings::shared().value(key);
    if (!text)
        return fallback;
    char* end = nullptr;
    long long value = std::strtoll(text->c_str(), &end, 10);
    // The whole text must be a number: "900" gives 900, while "900s", "0", "-5" and an empty text
    // give the default.
    return end != text->c_str() && *end == '\0' && value > 0 ? value : fallback;
}

// Creates the missing folders of `folder` as the data home's are made:
// readable by the owner only.
void createPrivateFolders(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    // Walks up until a folder exists, then makes the missing ones from the top down. With only /a
    // present, /a/b/c collects /a/b/c and /a/b, and /a/b is made first. The root is its own
    // parent, hence the break. A failed mkdir is not reported here; it shows when the partial file
    // cannot be opened.
    for (auto at = folder; !at.empty() && !std::filesystem::exists(at, ec); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        ::mkdir(it->c_str(), 0700);
}

void downloadReport(DownloadState& state, bool force)
{
    auto& self = state.self;
    if (!self->onProgress)
        return;
    // The mark is a whole percent, or a count of 64 KB blocks when the length is unknown. Of 2000
    // bytes, 30 and 39 both give mark 1 and cause one report, and 40 gives mark 2. As lastReported
    // starts at -1, mark 0 is reported too.
    std::int64_t mark = state.expected > 0 ? state.received * 100 / state.expected : state.received / (64 * 1024);
    if (!force && mark == state.lastReported)
        return;
    state.lastReported = mark;
    // A weak pointer, so a queued report does not keep the download alive; cancellation is checked
    // again on the main queue because it may come after the report was posted.
    std::weak_ptr<FileDownload> weak = self;
    dispatchAsyncMain([weak, received = state.received, expected = state.expected] {
        auto download = weak.lock();
        if (download && !download->isCancelled() && download->onProgress)
            download->onProgress(received, expected);
    });
}

size_t downloadWrite(char* data, size_t size, size_t count, void* opaque)
{
    auto& state = *static_cast<DownloadState*>(opaque);
    if (state.self->isCancelled())
        return 0;
    size_t length = size * count;
    // Checked before writing, so the file never grows past the limit: with a limit of 1000 and 900
    // received, a block of 100 is written and one of 101 is refused whole. Returning fewer bytes
    // than were offered makes curl end the transfer with an error.
    if (state.received + static_cast<std::int64_t>(length) > state.limit) {
        state.tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, length, state.file) != length) {
        state.writeFailed = true;
        return 0;
    }
    state.received += static_cast<std::int64_t>(length);
    downloadReport(state, false);
    return length;
}

int downloadTransferInfo(void* opaque, curl_off_t total, curl_off_t, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<DownloadState*>(opaque);
    // Curl passes 0 until it knows the length, so expected stays at -1 until then. An announced
    // length over the limit ends the transfer without waiting for that many bytes.
    if (total > 0)
        state.expected = total;
    if (total > state.limit) {
        state.tooLarge = true;
        return 1;
    }
    // A handle has a single progress callback, and this one takes the place of the pool's, so it
    // has to ask the pool about cancellation itself.
    return state.self->isCancelled() || CurlHandlePool::shared().isCancelled() ? 1 : 0;
}

}

std::shared_ptr<FileDownload> FileDownload::make(std::string url, std::filesystem::path destination)
{
    return std::make_shared<FileDownload>(std::move(url), std::move(destination));
}

FileDownload::FileDownload(std::string url, std::filesystem::path destination)
    : m_url(std::move(url))
    , m_destination(std::move(destination))
{
}

bool FileDownload::start(Completion completion)
{
    // The exchange lets just one caller through, even when two threads start at once; the
    // completion of a refused call is not run.
    if (m_started.exchange(true))
        return false;
    // Needs an object owned by a shared_ptr, as make() returns. The captured pointer keeps the
    // download alive while it runs, even if the caller lets go of it.
    auto self = shared_from_this();
    dispatchAsyncGlobal([self, completion = std::move(completion)] {
        auto error = self->run(self);
        dispatchAsyncMain([error, completion] {
            if (completion)
                completion(error);
        });
    });
    return true;
}

std::optional<NSError> FileDownload::run(const std::shared_ptr<FileDownload>& self)
{
    if (!m_url.starts_with("http://") && !m_url.starts_with("https://"))
        return NSError { kNSURLErrorDomain, kNSURLErrorUnsupportedURL, "only http and https addresses are downloaded" };
    std::error_code ec;
    if (m_destination.has_parent_path())
        createPrivateFolders(m_destination.parent_path());
    auto partial = m_destination;
    partial += ".download";
    DownloadState state;
    state.self = self;
    state.limit = downloadSetting(kMaxDownloadBytesKey, kDefaultMaxDownloadBytes);
    // O_TRUNC drops what an earlier attempt left behind; a download starts from the first byte
    // each time.
    const int descriptor = openPrivateFile(partial, O_TRUNC);
    state.file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!state.file) {
        // fdopen takes over the descriptor only when it succeeds, so after a failure it is closed
        // here.
        if (descriptor >= 0)
            ::close(descriptor);
        return NSError { kNSURLErrorDomain, -3000, "cannot create " + partial.string() };
    }
    CurlLease curl(m_url);
    std::array<char, CURL_ERROR_SIZE> errorText {};
    // Stays as it is when the pool gives no handle, so that case ends in the curl error branch
    // below.
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    if (curl) {
        const CurlLibrary& curlApi = loadedCurlLibrary();
        configureMediaTransfer(curl.get(), m_url, errorText.data());
        // Set after configureMediaTransfer, because the last value given for an option is the one
        // that counts.
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, downloadWrite);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, downloadTransferInfo);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &state);
        // An endless or dripping reply ends at the deadline, whatever its pace.
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(downloadSetting(kDownloadTimeoutKey, kDefaultDownloadTimeoutSeconds)));
        code = curlApi.curl_easy_perform(curl.get());
        curlApi.curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK)
            curl.keep();
    }
    // Closing flushes the last buffered bytes, so a full disk may show only here. It has to come
    // before the rename, or an incomplete file could be moved into place.
    bool closed = std::fclose(state.file) == 0;
    std::optional<NSError> error;
    // A transfer the exit ended is cancelled, not failed; one that had
    // just finished stays.
    if (isCancelled() || (code != CURLE_OK && CurlHandlePool::shared().isCancelled())) {
        error = NSError { kNSURLErrorDomain, kNSURLErrorCancelled, "cancelled" };
    } else if (state.tooLarge) {
        error = NSError { kNSURLErrorDomain, kNSURLErrorDataLengthExceedsMaximum,
                          "the download is larger than " + std::to_string(state.limit) + " bytes" };
    } else if (state.writeFailed || !closed) {
        error = NSError { kNSURLErrorDomain, -3000, "cannot write " + partial.string() };
    } else if (code != CURLE_OK) {
        error = nsErrorFromCurl(code, errorText.data());
        if (status >= 400)
            error->localizedDescription = "HTTP status " + std::to_string(status);
    } else {
        // The partial file lies in the same folder as the destination, so the rename replaces an
        // older file there in one step.
        std::filesystem::rename(partial, m_destination, ec);
        if (ec)
            error = NSError { kNSURLErrorDomain, -3000, "cannot move the download into place: " + ec.message() };
    }
    if (error) {
        std::filesystem::remove(partial, ec);
        return error;
    }
    // Without an announced length the received count becomes the total, so the last report shows
    // the download as complete.
    if (state.expected < 0)
        state.expected = state.received;
    downloadReport(state, true);
    return std::nullopt;
}

}
