/*
 * Reads an HTTP response as a blocking stream, with curl running on a thread of the object's own.
 * The body callback appends to a bounded buffer and waits while it is full; the reader empties it
 * and waits while there is nothing in it. One mutex guards the shared state and one condition
 * variable announces its changes, from new bytes to freed room, finished headers, the end and
 * closing. A stream is opened once, read until 0 or -1 comes back, and closed by the caller or the
 * destructor.
 */
#include "platform/media/http_read_stream.h"

#include "platform/media/curl_error.h"
#include "platform/media/curl_handle_pool.h"

#include "platform/media/curl_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

namespace sprout::platform {

namespace {

// Also strips the line break curl leaves at the end of a header line. The casts are needed because
// isspace is undefined for negative char values.
std::string readStreamTrim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

}

HttpReadStream::HttpReadStream(std::string url, std::int64_t rangeStart, std::size_t bufferBytes)
    : m_url(std::move(url))
    , m_rangeStart(rangeStart)
    , m_capacity(std::max<std::size_t>(bufferBytes, CURL_MAX_WRITE_SIZE))
{
}

HttpReadStream::~HttpReadStream()
{
    // Closing comes before the join: it wakes a body callback that waits for room, which would
    // otherwise keep the thread, and so the join, from ending. The thread uses this object until
    // then.
    close();
    if (m_thread.joinable())
        m_thread.join();
}

bool HttpReadStream::open()
{
    std::lock_guard lock(m_mutex);
    // A stream opens once; after an end, an error or a close it stays as it is, and another read
    // needs a new object.
    if (m_status != Status::NotOpen)
        return false;
    if (m_url.rfind("http://", 0) != 0 && m_url.rfind("https://", 0) != 0) {
        m_status = Status::Error;
        m_error = NSError { kNSURLErrorDomain, kNSURLErrorUnsupportedURL, "only http and https addresses can be read" };
        return false;
    }
    m_status = Status::Open;
    m_thread = std::thread([this] { run(); });
    return true;
}

void HttpReadStream::close()
{
    std::lock_guard lock(m_mutex);
    m_closing = true;
    // AtEnd and Error are kept, so the outcome can still be asked for after closing. Closing an
    // unopened stream makes a later open() fail.
    if (m_status == Status::Open || m_status == Status::NotOpen)
        m_status = Status::Closed;
    m_changed.notify_all();
}

HttpReadStream::Status HttpReadStream::status() const
{
    std::lock_guard lock(m_mutex);
    // Bytes still buffered are readable before the end shows.
    if (m_status == Status::AtEnd && m_readAt < m_buffer.size())
        return Status::Open;
    return m_status;
}

std::optional<NSError> HttpReadStream::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

int HttpReadStream::responseStatusCode(bool wait) const
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_changed.wait(lock, [&] { return m_headersDone || m_status != Status::Open; });
    return m_statusCode;
}

std::map<std::string, std::string> HttpReadStream::responseHeaders(bool wait) const
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_changed.wait(lock, [&] { return m_headersDone || m_status != Status::Open; });
    return m_headers;
}

std::size_t HttpReadStream::peakBufferedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

std::ptrdiff_t HttpReadStream::read(std::uint8_t* buffer, std::size_t capacity)
{
    std::unique_lock lock(m_mutex);
    // Buffered bytes are served before an end or an error is reported, but after close() they are
    // no longer handed out. With 10 bytes buffered and room for 4, three calls return 4, 4 and 2.
    // A capacity of 0 also returns 0, so 0 means the end only when the caller offered room.
    m_changed.wait(lock, [&] { return m_readAt < m_buffer.size() || m_status != Status::Open || m_closing; });
    if (m_readAt < m_buffer.size() && !m_closing) {
        std::size_t count = std::min(capacity, m_buffer.size() - m_readAt);
        std::memcpy(buffer, m_buffer.data() + m_readAt, count);
        m_readAt += count;
        if (m_readAt == m_buffer.size()) {
            m_buffer.clear();
            m_readAt = 0;
        }
        // Tells onBody that there is room again.
        m_changed.notify_all();
        return static_cast<std::ptrdiff_t>(count);
    }
    return m_status == Status::Error ? -1 : 0;
}

std::size_t HttpReadStream::onBody(char* data, std::size_t size, std::size_t count, void* opaque)
{
    auto* self = static_cast<HttpReadStream*>(opaque);
    std::size_t length = size * count;
    std::unique_lock lock(self->m_mutex);
    // The first body bytes prove that the headers are complete, so callers waiting for them go on
    // now; for a reply without a body, run() sets this at the end.
    if (!self->m_headersDone) {
        self->m_headersDone = true;
        self->m_changed.notify_all();
    }
    // Wait for the reader to make room: this is what bounds the memory.
    self->m_changed.wait(lock, [&] {
        // Counts unread bytes only. With a capacity of 16384, 10000 unread bytes and a block of
        // 8000 make 18000, so the callback waits until at least 1616 more have been read. Curl's
        // thread stands still meanwhile, which is why close() has to notify.
        return self->m_closing || self->m_buffer.size() - self->m_readAt + length <= self->m_capacity;
    });
    if (self->m_closing)
        return 0;
    // Bytes already read are dropped only now, when new ones arrive, rather than moving the rest
    // at each read.
    if (self->m_readAt > 0) {
        self->m_buffer.erase(0, self->m_readAt);
        self->m_readAt = 0;
    }
    self->m_buffer.append(data, length);
    self->m_peak = std::max(self->m_peak, self->m_buffer.size());
    self->m_changed.notify_all();
    return length;
}

std::size_t HttpReadStream::onHeader(char* data, std::size_t size, std::size_t count, void* opaque)
{
    auto* self = static_cast<HttpReadStream*>(opaque);
    std::string_view line(data, size * count);
    std::lock_guard lock(self->m_mutex);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect) replaces the fields so far.
        self->m_headers.clear();
        auto space = line.find(' ');
        // Takes the three characters after the first space: "HTTP/1.1 206 Partial Content" gives
        // 206, and "HTTP/2 200" gives 200.
        if (space != std::string_view::npos)
            self->m_statusCode = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name(readStreamTrim(line.substr(0, colon)));
        // Names are stored in lower case, so look them up that way: "Content-Type: text/html" is
        // kept under "content-type". A repeated field keeps its last value, and the blank line
        // after the headers has no colon and is skipped.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        self->m_headers[name] = readStreamTrim(line.substr(colon + 1));
    }
    return size * count;
}

void HttpReadStream::run()
{
    CurlLease curl(m_url);
    std::array<char, CURL_ERROR_SIZE> errorText {};
    CURLcode code = CURLE_FAILED_INIT;
    if (curl) {
        const CurlLibrary& curlApi = loadedCurlLibrary();
        configureMediaTransfer(curl.get(), m_url, errorText.data());
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &HttpReadStream::onBody);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, this);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &HttpReadStream::onHeader);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, this);
        // close() also ends a transfer that is waiting on the network.
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, this);
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION,
                         +[](void* opaque, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                             auto* self = static_cast<HttpReadStream*>(opaque);
                             std::lock_guard lock(self->m_mutex);
                             // This callback replaces the pool's own on the handle, so it asks
                             // about the exit as well as about close().
                             return self->m_closing || CurlHandlePool::shared().isCancelled() ? 1 : 0;
                         });
        std::string range;
        if (m_rangeStart > 0) {
            // A start of 500 becomes "500-", from that byte to the end; for 0 no range is sent.
            // The status code tells the caller whether the server honoured it (206) or sent
            // everything (200).
            range = std::to_string(m_rangeStart) + "-";
            curlApi.curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
        }
        code = curlApi.curl_easy_perform(curl.get());
        if (code == CURLE_OK)
            curl.keep();
    }
    std::lock_guard lock(m_mutex);
    m_headersDone = true;
    // Tested first, since closing makes the callbacks stop curl with an error that would otherwise
    // be reported as a failed transfer.
    if (m_closing) {
        m_status = Status::Closed;
    } else if (code == CURLE_OK) {
        m_status = Status::AtEnd;
    } else {
        m_status = Status::Error;
        m_error = nsErrorFromCurl(code, errorText.data());
    }
    // Wakes readers and header waiters, as no callback will run after this to do so.
    m_changed.notify_all();
}

}
