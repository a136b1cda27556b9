// Four unsigned, chunked multipart bodies of 60 MB, each of nothing but
// empty parts, sent at once to the loopback server that serves the demo:
// each must be refused from what its signature covers, without its body
// read or taken apart. Measured: the time until all four are refused, and
// how far the process's peak memory rises meanwhile, which must stay under
// 64 MB (the four read a few slices each before the refusal; a body read
// whole and taken apart into its parts took over 1 GB each).
#include "bench_memory.h"

#include "demo/loopback_server.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

constexpr size_t kFloodBytes = size_t(60) << 20;
constexpr long kPeakGrowthBoundKb = 64 * 1024;

std::string floodBody()
{
    std::string data;
    while (data.size() < 16 * 1024)
        data += "--b\r\n\r\n\r\n";
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    const std::string chunk = size + data + "\r\n";
    std::string body;
    body.reserve(kFloodBytes + chunk.size());
    while (body.size() < kFloodBytes)
        body += chunk;
    return body;
}

// Sends the unsigned request until the server stops taking it; whether a
// 403 came back.
bool floodOnce(int port, const std::string& body)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    const std::string head = "POST /api/rest/v1/chat/send/1/101?a=1&sign=AAAA HTTP/1.1\r\nHost: a\r\nreqtime: "
        + std::to_string(static_cast<long long>(std::time(nullptr))) + "500"
        + "\r\nContent-Type: multipart/form-data; boundary=b\r\nTransfer-Encoding: chunked\r\n\r\n";
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    std::string received;
    size_t sent = 0;
    while (sent < body.size()) {
        char chunk[1024];
        ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0)
            received.append(chunk, static_cast<size_t>(got));
        ssize_t n = ::send(fd, body.data() + sent, std::min<size_t>(body.size() - sent, 64 * 1024), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        pollfd polled { fd, POLLIN | POLLOUT, 0 };
        ::poll(&polled, 1, 100);
    }
    for (int i = 0; i < 20 && received.size() < 12; ++i) {
        pollfd polled { fd, POLLIN, 0 };
        if (::poll(&polled, 1, 100) <= 0)
            continue;
        char chunk[1024];
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        received.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return received.rfind("HTTP/1.1 403", 0) == 0 && sent < body.size();
}

void BM_FourUnsignedChunkedFloodsAtOnce(benchmark::State& state)
{
    const std::string body = floodBody();
    LoopbackServer server("BenchSalt", [](const RecordedRequest&) { return ScriptedReply::json({ { "ok", 1 } }); });
    server.setRecording(false);
    long worstGrowth = 0;
    for (auto _ : state) {
        const long before = statusKb("VmRSS:");
        resetPeak();
        std::atomic<int> refused { 0 };
        std::vector<std::thread> floods;
        for (int i = 0; i < 4; ++i)
            floods.emplace_back([&] { refused += floodOnce(server.port(), body) ? 1 : 0; });
        for (auto& flood : floods)
            flood.join();
        worstGrowth = std::max(worstGrowth, statusKb("VmHWM:") - before);
        if (refused != 4) {
            state.SkipWithError("an unsigned flood was not refused before its body was read");
            break;
        }
    }
    state.counters["peak_growth_MB"] = static_cast<double>(worstGrowth) / 1024.0;
    if (worstGrowth > kPeakGrowthBoundKb)
        state.SkipWithError("the floods took the process's memory past its bound");
}
BENCHMARK(BM_FourUnsignedChunkedFloodsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}
}

BENCHMARK_MAIN();
