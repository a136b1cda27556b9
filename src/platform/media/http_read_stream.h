#pragma once

#include "platform/foundation/ns_error.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sprout::platform {

// A download read piece by piece, as the streaming player reads its
// response: libcurl runs on a thread of its own and fills a bounded buffer;
// read() takes from it and blocks while it is empty, and the transfer waits
// while it is full, so a stream of any length holds at most the buffer.
// Redirects are followed. One reader thread; close() from any thread.
class HttpReadStream {
public:
    enum class Status {
        NotOpen,
        Open,
        AtEnd,
        Error,
        Closed,
    };

    static constexpr std::size_t kDefaultBufferBytes = 64 * 1024;

    // `rangeStart` > 0 asks for the bytes from that offset on ("Range:
    // bytes=N-").
    explicit HttpReadStream(std::string url, std::int64_t rangeStart = 0,
                            std::size_t bufferBytes = kDefaultBufferBytes);
    ~HttpReadStream();
    HttpReadStream(const HttpReadStream&) = delete;
    HttpReadStream& operator=(const HttpReadStream&) = delete;

    // Starts the transfer; only http and https addresses. False when it
    // could not start.
    bool open();
    // Copies up to `capacity` bytes: the count read, 0 at the end, -1 on
    // failure (see error()). Blocks until bytes, the end or a failure come.
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity);
    // Stops the transfer; a blocked read() returns 0.
    void close();

    Status status() const;
    std::optional<NSError> error() const;
    // Status code and header fields of the final response (names in lower
    // case), once they have arrived; waits for them when `wait`.
    int responseStatusCode(bool wait = true) const;
    std::map<std::string, std::string> responseHeaders(bool wait = true) const;
    // The most bytes the buffer ever held.
    std::size_t peakBufferedBytes() const;

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    void run();

    const std::string m_url;
    const std::int64_t m_rangeStart;
    const std::size_t m_capacity;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // guarded by m_mutex
    std::string m_buffer;
    std::size_t m_readAt { 0 };
    std::size_t m_peak { 0 };
    Status m_status { Status::NotOpen };
    bool m_closing { false };
    bool m_headersDone { false };
    int m_statusCode { 0 };
    std::map<std::string, std::string> m_headers;
    std::optional<NSError> m_error;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::HttpReadStream;
}
