// The streaming player's memory does not grow with the stream: an MP3
// served over local HTTP is read through the ranged read stream, split into
// packets by the frame parser, copied into a ring of 16 buffers of 2048
// bytes and played by the output queue into a null sink at virtual speed.
// A 1-hour stream must hold no more buffers and bytes than a 1-minute one:
// compare "peak_buffers" and "peak_held_bytes" between the two runs.

#include "platform/media/audio_output_queue.h"
#include "platform/media/http_read_stream.h"
#include "platform/media/mp3_frame_parser.h"

#include "../tests/support/media_fixtures.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using sprout::platform::AudioOutputQueue;
using sprout::platform::HttpReadStream;
using sprout::platform::Mp3FrameParser;

constexpr int kStreamBuffers = 16;
constexpr std::size_t kStreamBufferBytes = 2048;
constexpr std::size_t kStreamReadBytes = 2048;

// Ten seconds of music, looped by the server for as long as asked: whole
// frames, so the loop is a valid MP3 stream.
const std::vector<std::uint8_t>& streamClip()
{
    static const std::vector<std::uint8_t> clip = sprout::fixtures::encodeToneMp3(10.0, 44100, 2, 128000);
    return clip;
}

// A one-request HTTP server on 127.0.0.1 that sends `total` bytes of the
// looped clip, written as the client reads them so the server holds only
// the clip.
class StreamServer {
public:
    StreamServer(const std::vector<std::uint8_t>& clip, std::size_t total) : m_clip(clip), m_total(total)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_listen, 1) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StreamServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/stream.mp3"; }

private:
    void serve()
    {
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        std::string request;
        char byte;
        while (request.find("\r\n\r\n") == std::string::npos && ::read(fd, &byte, 1) == 1)
            request.push_back(byte);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + std::to_string(m_total) +
            "\r\nConnection: close\r\n\r\n";
        bool ok = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
        for (std::size_t sent = 0; ok && sent < m_total;) {
            std::size_t at = sent % m_clip.size();
            std::size_t count = std::min(m_clip.size() - at, m_total - sent);
            ssize_t written = ::send(fd, m_clip.data() + at, count, MSG_NOSIGNAL);
            ok = written > 0;
            sent += ok ? static_cast<std::size_t>(written) : 0;
        }
        ::close(fd);
    }

    const std::vector<std::uint8_t>& m_clip;
    const std::size_t m_total;
    int m_listen { -1 };
    int m_port { 0 };
    std::thread m_thread;
};

struct StreamResult {
    double audioSeconds { 0 };
    std::size_t peakBuffers { 0 };
    std::size_t peakHeldBytes { 0 };
};

StreamResult streamOnce(const std::string& url)
{
    auto sink = std::make_shared<sprout::platform::NullAudioSink>();
    AudioOutputQueue queue(sink);
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> free;
    for (int i = 0; i < kStreamBuffers; ++i)
        free.push_back(queue.allocateBuffer(kStreamBufferBytes));
    queue.onBufferComplete = [&](int buffer) {
        std::lock_guard lock(mutex);
        free.push_back(buffer);
        changed.notify_all();
    };
    auto takeFree = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !free.empty(); });
        int buffer = free.front();
        free.pop_front();
        return buffer;
    };
    int current = takeFree();
    std::size_t filled = 0;
    std::size_t parserPeak = 0;
    auto onPacket = [&](const Mp3FrameParser::Packet&, std::span<const std::uint8_t> bytes) {
        if (filled + bytes.size() > kStreamBufferBytes) {
            queue.enqueueBuffer(current, filled);
            current = takeFree();
            filled = 0;
        }
        std::copy(bytes.begin(), bytes.end(), queue.bufferData(current).begin() + static_cast<std::ptrdiff_t>(filled));
        filled += bytes.size();
    };
    HttpReadStream stream(url);
    stream.open();
    queue.start();
    Mp3FrameParser parser;
    std::uint8_t chunk[kStreamReadBytes];
    for (;;) {
        auto count = stream.read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        parser.parseBytes({ chunk, static_cast<std::size_t>(count) }, onPacket);
        parserPeak = std::max(parserPeak, parser.bufferedBytes());
    }
    parser.finish(onPacket);
    if (filled > 0)
        queue.enqueueBuffer(current, filled);
    queue.flush();
    return { queue.currentTime(), queue.peakBuffersInUse(),
             queue.allocatedBytes() + stream.peakBufferedBytes() + parserPeak };
}

void BM_StreamThroughTheBufferRing(benchmark::State& state)
{
    const auto& clip = streamClip();
    if (clip.empty()) {
        state.SkipWithError("no MP3 encoder to make the fixture");
        return;
    }
    std::size_t total = clip.size() * static_cast<std::size_t>(state.range(0)) / 10;
    total -= total % clip.size();
    StreamResult result;
    for (auto _ : state) {
        StreamServer server(clip, total);
        result = streamOnce(server.url());
    }
    state.counters["audio_seconds"] = result.audioSeconds;
    state.counters["peak_buffers"] = static_cast<double>(result.peakBuffers);
    state.counters["peak_held_bytes"] = static_cast<double>(result.peakHeldBytes);
}

}

BENCHMARK(BM_StreamThroughTheBufferRing)->Arg(60)->Arg(3600)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
