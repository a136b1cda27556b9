// The loopback server that serves the demo, with the demo's limits, under
// several kinds of crowd. Each benchmark fails (skips with an error) when its
// bound is not kept.
//
// Four unsigned, chunked multipart bodies of 60 MB, each of nothing but
// empty parts, sent at once: each must be refused from what its signature
// covers, without its body read or taken apart. Measured: the time until
// all four are refused, and how far the process's peak memory rises
// meanwhile, which must stay under 64 MB (the four read a few slices each
// before the refusal; a body read whole and taken apart into its parts
// took over 1 GB each).
//
// 300 signed bodies of about 1 MB held open at once, each but its last
// byte sent: the memory bound counts what each really takes, so the
// process's resident size stays under 200 MB above what it held idle (the
// bound is 160 MB; the uploads it has no room for are refused 503), and
// once they have closed it comes back within 50 MB of idle (counted by
// their lengths, with the read buffers and freed memory beside them, they
// took 315 MB and left 141 to 263 MB behind).
//
// 500 signed uploads of 40 KB sent over and over in chunks of one byte, or
// of 256 bytes (the least the server takes on average), beside a person
// signing in through the application's own client: each sign-in must be
// answered within 500 ms. Measured: the median and slowest sign-in, and
// the uploads the server finished with meanwhile (in chunks of a byte each
// cost about 1.8 us a chunk, and a sign-in waited past 10 s).
//
// 300 clients, each with a 4 KB receive buffer, ask for a picture of 2 MB
// twelve times, pipelined, signed, and never read a byte, beside a person signing in through the application's own client:
// once the demo has made the crowd's first replies, each sign-in must be
// answered within 2 s, the process's threads must stay within the server's
// pool (no thread waits on a client), and 1.5 s after the crowd has closed
// the process must be back within 16 MB of what it held before. Measured:
// the median and slowest sign-in, how long the crowd's first replies took
// to begin, the threads, and the memory the crowd held and left. (When each
// worker thread wrote its reply and waited on its client, a person had no
// answer within 30 s beside 300, the threads rose to four times the pool
// and the memory stayed up after the clients had gone.)
//
// 1,000 clients of one account ask for the class chat's page of about
// 0.9 MB (500 texts of 500 characters), each again as soon as it has read
// the last, beside a person of another account signing in through the
// application's own client, on the demo's 8 workers and on one: each
// sign-in must be answered within 2 s on either (the work is served by
// turns between sessions), and the pages must come at least three times
// as fast on 8 workers as on one (each read runs on a connection of its
// own) where the process had 8 cores, less in proportion where it had
// fewer of those it may use (bench_cores.h: about 1.3 times on two, none on
// one). Measured: the median and slowest sign-in and the pages read a
// second on each, the speed-up, and the memory the crowd holds. (First in,
// first out, such a person waited 16 s; with the school read behind one
// lock, 8 workers made the page no faster than one.)
//
// 1,000 clients sign in over and over to three accounts, each again as
// soon as its last sign-in is answered, beside a person of a fourth
// account signing in through the application's own client, with the
// demo's threads on two processors or on all of them: each sign-in must be
// answered within 2 s. Measured: the median and slowest sign-in and the
// crowd's sign-ins a second. (When every sign-in without a session waited
// in one line and hashed its password under the database's lock, such a
// person waited 4.7 s.)
//
// A school's morning beside a person, with the demo's threads on two
// processors or on all of them, for 14 s: 200 clients signing in over and
// over, one account's five sessions reading the class chat's page of
// 0.9 MB again and again, 500 connections that ask for that page, never
// read, and are reset 4 s later and opened again, 16 readers of another
// account's page and two uploaders of 4 MB pictures; every 2 s the person
// signs in, opens the class chat, sends a text and reads it back, each on
// a connection of its own. Each request of the person's must be answered,
// within 2 s. Measured: the median and slowest request and round, the
// connections the server held at most, and the crowd's resets. (While a
// reset connection was held until its queued work ran, the server held its
// 1,024 connections, most of them clients gone, and the person was refused
// 503 at once.)
//
// 500 signed uploads of 2 MB stalled after 1.1 MB, or after 600 KB, each
// spooling to disk, and one more upload of 2 MB beside them: the stalled
// ones hold only their heads and first bytes of the memory bound, so the
// new one is answered at once (each held about 1.2 MB of it before, so 160
// of them refused every other upload until their deadlines), and the
// process's peak memory rises under 32 MB above what it held before them
// (stalled after 600 KB, each kept its body in memory until it passed
// 1 MB: they filled the 160 MB memory bound and the rest were refused 503).
#include "bench_memory.h"

#include "../tests/support/first_cores.h"
#include "../tests/support/long_chat_texts.h"
#include "../tests/support/loopback_socket.h"
#include "../tests/support/non_reading_clients.h"
#include "../tests/support/reading_clients.h"

#include "demo/demo_backend.h"
#include "demo/loopback_server.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include "bench_cores.h"
#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return false;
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

using BenchClock = std::chrono::steady_clock;

constexpr long kOpenBodiesGrowthBoundKb = 200 * 1024;
constexpr long kStalledGrowthBoundKb = 32 * 1024;
constexpr long kAfterCloseBoundKb = 50 * 1024;

int connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A head signed as the application signs it, for a body whose first bytes
// are `body`'s.
std::string signedHead(const std::string& target, std::string_view body, size_t length)
{
    return "POST " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: "
        + std::to_string(static_cast<long long>(std::time(nullptr))) + "500\r\nContent-Type: application/octet-stream"
        + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Many uploads at once, each on a connection of its own, sending its head
// and the first `sent` bytes of its body, then holding the connection
// open. One answered before its body is whole has been refused.
class HeldUploads {
public:
    HeldUploads(int port, size_t count, const std::string& head, std::string_view body, size_t sent)
        : m_head(head)
        , m_body(body.substr(0, sent))
    {
        for (size_t i = 0; i < count; ++i)
            m_uploads.push_back({ connectTo(port), 0, false });
    }
    ~HeldUploads()
    {
        for (const Upload& upload : m_uploads) {
            if (upload.fd >= 0)
                ::close(upload.fd);
        }
    }
    HeldUploads(const HeldUploads&) = delete;
    HeldUploads& operator=(const HeldUploads&) = delete;

    // Sends until every upload has sent its bytes or been refused, or the
    // time is up; whether all got that far.
    bool send(std::chrono::seconds timeout)
    {
        const size_t total = m_head.size() + m_body.size();
        auto deadline = BenchClock::now() + timeout;
        while (BenchClock::now() < deadline) {
            bool pending = false;
            std::vector<pollfd> polled;
            for (Upload& upload : m_uploads) {
                if (upload.fd < 0 || upload.refused || upload.sent == total)
                    continue;
                char reply[256];
                if (::recv(upload.fd, reply, sizeof reply, MSG_DONTWAIT) >= 0) {
                    upload.refused = true;
                    continue;
                }
                std::string_view next = upload.sent < m_head.size() ? std::string_view(m_head).substr(upload.sent)
                                                                    : m_body.substr(upload.sent - m_head.size());
                ssize_t n = ::send(upload.fd, next.data(), next.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    upload.sent += static_cast<size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOTCONN)
                    upload.refused = true;
                if (!upload.refused && upload.sent < total) {
                    pending = true;
                    polled.push_back({ upload.fd, POLLOUT | POLLIN, 0 });
                }
            }
            if (!pending)
                return true;
            ::poll(polled.data(), polled.size(), 50);
        }
        return false;
    }

    // How many have been refused (answered or closed) by now.
    size_t refused()
    {
        for (Upload& upload : m_uploads) {
            char reply[256];
            if (upload.fd >= 0 && !upload.refused && ::recv(upload.fd, reply, sizeof reply, MSG_DONTWAIT) >= 0)
                upload.refused = true;
        }
        return static_cast<size_t>(std::count_if(m_uploads.begin(), m_uploads.end(), [](const Upload& u) { return u.fd < 0 || u.refused; }));
    }

private:
    struct Upload {
        int fd;
        size_t sent;
        bool refused;
    };
    const std::string m_head;
    const std::string_view m_body;
    std::vector<Upload> m_uploads;
};

// Waits until what the server holds has not changed for a while: it has
// read what the uploads sent.
void waitUntilSettled(const LoopbackServer& server)
{
    auto deadline = BenchClock::now() + std::chrono::seconds(10);
    size_t last = server.bytesBuffered() + server.bytesSpooled();
    int still = 0;
    while (still < 5 && BenchClock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        size_t now = server.bytesBuffered() + server.bytesSpooled();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// One whole signed upload on a connection of its own; the reply's status.
int uploadWhole(int port, const std::string& target, const std::string& body)
{
    int fd = connectTo(port);
    if (fd < 0)
        return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    pollfd connected { fd, POLLOUT, 0 };
    ::poll(&connected, 1, 5000);
    const std::string head = signedHead(target, body, body.size());
    for (std::string_view piece : { std::string_view(head), std::string_view(body) }) {
        while (!piece.empty()) {
            ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            piece.remove_prefix(static_cast<size_t>(n));
        }
    }
    char reply[512] = {};
    ssize_t n = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    return n > 12 ? std::atoi(reply + 9) : 0;
}

// The server with the demo's limits, taking requests signed as the
// application signs them.
struct SignedServer {
    SignedServer()
    {
        server.setRecording(false);
        platform::Settings::shared().set("signSalt", server.salt());
    }
    ~SignedServer() { platform::Settings::shared().reset(); }
    SignedServer(const SignedServer&) = delete;
    SignedServer& operator=(const SignedServer&) = delete;

    LoopbackServer server { "BenchSalt", [](const RecordedRequest&) { return ScriptedReply::json({ { "ok", 1 } }); } };
    const std::string target = "/api/rest/v1/chat/send/1/101?type=3";
};

void BM_ThreeHundredOpenMegabyteBodies(benchmark::State& state)
{
    constexpr size_t kBodies = 300;
    constexpr size_t kBodyBytes = 1000 * 1000;
    const std::string body(kBodyBytes, 'b');
    SignedServer signedServer;
    LoopbackServer& server = signedServer.server;
    const std::string& target = signedServer.target;
    const std::string head = signedHead(target, body, body.size());
    if (uploadWhole(server.port(), target, body) != 200) {
        state.SkipWithError("a signed body was not answered");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long idle = statusKb("VmRSS:");
    long worstPeak = 0;
    long worstOpen = 0;
    long worstAfter = std::numeric_limits<long>::min();
    size_t refused = 0;
    for (auto _ : state) {
        resetPeak();
        {
            HeldUploads uploads(server.port(), kBodies, head, body, kBodyBytes - 1);
            if (!uploads.send(std::chrono::seconds(30))) {
                state.SkipWithError("the bodies were neither taken nor refused");
                break;
            }
            waitUntilSettled(server);
            worstOpen = std::max(worstOpen, statusKb("VmRSS:") - idle);
            worstPeak = std::max(worstPeak, statusKb("VmHWM:") - idle);
            refused = uploads.refused();
        }
        auto deadline = BenchClock::now() + std::chrono::seconds(10);
        while (server.connectionsOpen() != 0 && BenchClock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The server gives its memory back within 200 ms of the closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        worstAfter = std::max(worstAfter, statusKb("VmRSS:") - idle);
    }
    state.counters["peak_above_idle_MB"] = static_cast<double>(worstPeak) / 1024.0;
    state.counters["open_above_idle_MB"] = static_cast<double>(worstOpen) / 1024.0;
    state.counters["closed_above_idle_MB"] = static_cast<double>(worstAfter) / 1024.0;
    state.counters["refused"] = static_cast<double>(refused);
    if (worstPeak > kOpenBodiesGrowthBoundKb)
        state.SkipWithError("the open bodies took the process past its bound");
    else if (worstAfter > kAfterCloseBoundKb)
        state.SkipWithError("the process kept the bodies' memory after they closed");
}
BENCHMARK(BM_ThreeHundredOpenMegabyteBodies)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UploadBesideFiveHundredStalledSpooledUploads(benchmark::State& state)
{
    constexpr size_t kStalled = 500;
    constexpr size_t kBodyBytes = size_t(2) << 20;
    // Past what a body keeps in memory, or within it (a body too long for
    // memory spools from its first byte either way).
    const size_t stalledAfter = static_cast<size_t>(state.range(0)) * 1024;
    // Each stalled upload takes a descriptor on either side and one for its
    // spool file; the server's connections and spool files together take
    // at most 1024, and never more than half of what the process may open.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < 4096) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const std::string body(kBodyBytes, 's');
    SignedServer signedServer;
    LoopbackServer& server = signedServer.server;
    const std::string& target = signedServer.target;
    const std::string head = signedHead(target, body, body.size());
    size_t refused = 0;
    double heldKb = 0;
    double spooledMb = 0;
    size_t open = 0;
    double answerMs = 0;
    long worstPeak = 0;
    for (auto _ : state) {
        const long idle = statusKb("VmRSS:");
        resetPeak();
        HeldUploads stalled(server.port(), kStalled, head, body, stalledAfter);
        if (!stalled.send(std::chrono::seconds(30))) {
            state.SkipWithError("the stalled uploads were neither taken nor refused");
            break;
        }
        waitUntilSettled(server);
        worstPeak = std::max(worstPeak, statusKb("VmHWM:") - idle);
        refused = stalled.refused();
        heldKb = static_cast<double>(server.bytesBuffered()) / 1024.0;
        spooledMb = static_cast<double>(server.bytesSpooled()) / 1048576.0;
        open = server.connectionsOpen();
        auto started = BenchClock::now();
        const int status = uploadWhole(server.port(), target, body);
        answerMs = std::chrono::duration<double, std::milli>(BenchClock::now() - started).count();
        if (status != 200 || refused != 0) {
            state.SkipWithError(refused != 0 ? "a stalled upload was refused" : "the upload beside the stalled ones was not answered");
            break;
        }
    }
    state.counters["stalled_held_KB"] = heldKb;
    state.counters["stalled_spooled_MB"] = spooledMb;
    state.counters["stalled_open"] = static_cast<double>(open);
    state.counters["stalled_refused"] = static_cast<double>(refused);
    state.counters["answer_ms"] = answerMs;
    state.counters["peak_above_idle_MB"] = static_cast<double>(worstPeak) / 1024.0;
    if (worstPeak > kStalledGrowthBoundKb)
        state.SkipWithError("the stalled uploads took the process past its bound");
}
BENCHMARK(BM_UploadBesideFiveHundredStalledSpooledUploads)
    ->Arg(1024 + 100)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

constexpr double kSignInBoundMs = 500;

// A person signs in to the demo through the application's own client (the
// parent 张伟 unless another account is named); the session key, empty
// when refused.
std::string signInToDemo(DemoBackend& demo, const std::string& phone = "13900000001")
{
    const nlohmann::json account = { { "account", phone }, { "password", "sprout2026" } };
    int32_t status = 0;
    HttpResult result = HttpUtil::httpPut(demo.server().baseUrl() + "/api/rest/v4/login", {}, account, &status);
    if (status != 200 || !result.isDictionary())
        return std::string();
    return result.json().value("userLoginResult", nlohmann::json::object()).value("sessionKey", std::string());
}

// Raises the descriptors the process may open to what a crowd of 500 takes
// on both sides of its connections, as far as the hard limit lets it.
void allowFiveHundredConnections()
{
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < 4096) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// The demo with room for a crowd's connections, recording nothing, and a
// person signed in to it (`session`, the key); null, the benchmark skipped
// with the reason, where either fails.
std::unique_ptr<DemoBackend> startCrowdedDemo(benchmark::State& state, std::string& session, const LoopbackLimits& limits = {})
{
    allowFiveHundredConnections();
    std::string error;
    auto demo = DemoBackend::start(DemoBackend::defaultFixture(), &error, {}, limits);
    if (!demo) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    demo->server().setRecording(false);
    platform::Settings::shared().set("signSalt", demo->salt());
    session = signInToDemo(*demo);
    if (session.empty()) {
        state.SkipWithError("the person could not sign in");
        platform::Settings::shared().reset();
        return nullptr;
    }
    return demo;
}

// Keeps `count` uploads of `wire` going until `stop`: each sends as fast as
// the server takes it, and one the server has answered or closed is
// followed by a new one on a new connection. Counts those finished.
void keepUploading(int port, size_t count, const std::string& wire, const std::atomic<bool>& stop, std::atomic<size_t>& finished)
{
    struct Upload {
        int fd { -1 };
        size_t sent { 0 };
    };
    std::vector<Upload> uploads(count);
    for (Upload& upload : uploads)
        upload.fd = connectTo(port);
    std::vector<pollfd> polled(count);
    while (!stop) {
        for (size_t i = 0; i < count; ++i) {
            Upload& upload = uploads[i];
            char reply[256];
            ssize_t got = ::recv(upload.fd, reply, sizeof reply, MSG_DONTWAIT);
            bool ended = got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOTCONN);
            if (!ended && upload.sent < wire.size()) {
                ssize_t n = ::send(upload.fd, wire.data() + upload.sent, wire.size() - upload.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                upload.sent += n > 0 ? static_cast<size_t>(n) : 0;
                ended = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOTCONN;
            }
            if (ended) {
                ::close(upload.fd);
                upload = { connectTo(port), 0 };
                ++finished;
            }
            polled[i] = { upload.fd, static_cast<short>(upload.sent < wire.size() ? POLLIN | POLLOUT : POLLIN), 0 };
        }
        ::poll(polled.data(), polled.size(), 20);
    }
    for (const Upload& upload : uploads)
        ::close(upload.fd);
}

void BM_SignInBesideFiveHundredUploadsInSmallChunks(benchmark::State& state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    constexpr size_t kUploads = 500;
    constexpr size_t kBodyBytes = 40 * 1024;
    constexpr int kSignIns = 20;
    std::string session;
    auto demo = startCrowdedDemo(state, session);
    if (!demo)
        return;
    auto signIn = [&] { return signInToDemo(*demo); };

    std::string body(kBodyBytes, 'v');
    body.replace(0, 6, "#!AMR\n");
    std::string wire = "POST " + HttpUtil::signUri("/api/rest/v1/chat/send/1/101?type=3&duration=1&sessionKey=" + session, body)
        + " HTTP/1.1\r\nHost: a\r\nreqtime: " + std::to_string(static_cast<long long>(std::time(nullptr)))
        + "500\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += chunk) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", std::min(chunk, body.size() - at));
        wire += size + body.substr(at, chunk) + "\r\n";
    }
    wire += "0\r\n\r\n";

    double medianMs = 0;
    double slowestMs = 0;
    size_t finished = 0;
    int failed = 0;
    for (auto _ : state) {
        std::atomic<bool> stop { false };
        std::atomic<size_t> uploads { 0 };
        std::thread crowd([&] { keepUploading(demo->port(), kUploads, wire, stop, uploads); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<double> took;
        for (int i = 0; i < kSignIns; ++i) {
            auto started = BenchClock::now();
            failed += signIn().empty() ? 1 : 0;
            took.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - started).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        stop = true;
        crowd.join();
        std::sort(took.begin(), took.end());
        medianMs = took[took.size() / 2];
        slowestMs = std::max(slowestMs, took.back());
        finished = uploads;
    }
    state.counters["sign_in_median_ms"] = medianMs;
    state.counters["sign_in_slowest_ms"] = slowestMs;
    state.counters["uploads_finished"] = static_cast<double>(finished);
    platform::Settings::shared().reset();
    if (failed != 0)
        state.SkipWithError("a sign-in beside the uploads failed");
    else if (slowestMs > kSignInBoundMs)
        state.SkipWithError("a sign-in beside the uploads waited past its bound");
}
BENCHMARK(BM_SignInBesideFiveHundredUploadsInSmallChunks)->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr double kBesideNonReadersBoundMs = 2000;
constexpr long kNonReadersAfterCloseBoundKb = 16 * 1024;

// One request on a connection of its own, its reply read to the end of its
// head; the status.
int exchangeOnce(int port, const std::string& request)
{
    int fd = connectTo(port);
    if (fd < 0)
        return 0;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    pollfd connected { fd, POLLOUT, 0 };
    ::poll(&connected, 1, 5000);
    for (std::string_view piece = request; !piece.empty();) {
        ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        piece.remove_prefix(static_cast<size_t>(n));
    }
    std::string reply;
    char chunk[4096];
    while (reply.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        reply.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string requestTime()
{
    return std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
}

// The address of the last picture a growth record's detail lists.
std::string lastPicture(const nlohmann::json& detail)
{
    const nlohmann::json pictures = detail.is_object() ? detail.value("pictures", nlohmann::json::array()) : nlohmann::json::array();
    return !pictures.empty() && pictures.back().is_string() ? pictures.back().get<std::string>() : std::string();
}

// A signed upload of a picture of `bytes` to a growth record of the
// session's, on a connection that closes after its reply.
std::string pictureUpload(const std::string& session, size_t bytes)
{
    std::string form = "--B0undary\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"p.jpg\"\r\n"
                       "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\xFF\xE0";
    form.resize(form.size() + bytes, 'p');
    form += "\r\n--B0undary--\r\n";
    const std::string upload = HttpUtil::signUri("/api/rest/lumo/show/v40/create/picture?childRecordIds=15001&sessionKey=" + session, form);
    return "POST " + upload + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime()
        + "\r\nContent-Type: multipart/form-data; boundary=B0undary\r\nContent-Length: " + std::to_string(form.size())
        + "\r\nConnection: close\r\n\r\n" + form;
}

// A signed sign-in to the account, kept alive for the next.
std::string signInRequest(const std::string& account)
{
    const std::string body = R"({"account":")" + account + R"(","password":"sprout2026"})";
    return "PUT " + HttpUtil::signUri("/api/rest/v4/login", body) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Waits until the process's resident size has not changed for half a
// second: the server has made what it was asked for.
void waitUntilMemorySettles()
{
    auto deadline = BenchClock::now() + std::chrono::seconds(20);
    long last = statusKb("VmRSS:");
    for (int still = 0; still < 5 && BenchClock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = statusKb("VmRSS:");
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

void BM_SignInBesideThreeHundredClientsThatNeverRead(benchmark::State& state)
{
    constexpr size_t kClients = 300;
    constexpr int kAsks = 12;
    constexpr int kSignIns = 20;
    std::string session;
    auto demo = startCrowdedDemo(state, session);
    if (!demo)
        return;
    auto signIn = [&] { return signInToDemo(*demo); };
    // A picture of 2 MB kept by a growth record, served from disk.
    const std::string post = pictureUpload(session, size_t(2) << 20);
    int32_t status = 0;
    const HttpResult detail = exchangeOnce(demo->port(), post) == 200
        ? HttpUtil::httpGet(demo->server().baseUrl() + "/api/rest/lumo/show/v40/15001/detail?sessionKey=" + session, {}, nullptr, &status)
        : HttpResult();
    const std::string picture = lastPicture(detail.json());
    if (picture.empty()) {
        state.SkipWithError("the picture could not be kept");
        platform::Settings::shared().reset();
        return;
    }
    std::string asks;
    for (int i = 0; i < kAsks; ++i)
        asks += "GET " + HttpUtil::signUri(picture, "") + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime() + "\r\n\r\n";

    double medianMs = 0;
    double slowestMs = 0;
    double madeMs = 0;
    long threads = 0;
    long heldKb = 0;
    long afterKb = std::numeric_limits<long>::min();
    int failed = 0;
    for (auto _ : state) {
        waitUntilMemorySettles();
        const long idle = statusKb("VmRSS:");
        const long idleThreads = statusKb("Threads:");
        {
            auto started = BenchClock::now();
            NonReadingClients crowd(demo->port(), kClients, asks);
            if (crowd.asked() != kClients) {
                state.SkipWithError("the crowd could not connect");
                break;
            }
            waitUntilMemorySettles();
            madeMs = std::chrono::duration<double, std::milli>(BenchClock::now() - started).count();
            std::vector<double> took;
            for (int i = 0; i < kSignIns; ++i) {
                auto asked = BenchClock::now();
                failed += signIn().empty() ? 1 : 0;
                took.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - asked).count());
            }
            std::sort(took.begin(), took.end());
            medianMs = took[took.size() / 2];
            slowestMs = std::max(slowestMs, took.back());
            threads = std::max(threads, statusKb("Threads:") - idleThreads);
            heldKb = std::max(heldKb, statusKb("VmRSS:") - idle);
        }
        auto deadline = BenchClock::now() + std::chrono::seconds(10);
        while (demo->server().connectionsOpen() != 0 && BenchClock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        afterKb = std::max(afterKb, statusKb("VmRSS:") - idle);
    }
    state.counters["sign_in_median_ms"] = medianMs;
    state.counters["sign_in_slowest_ms"] = slowestMs;
    state.counters["crowd_replies_made_ms"] = madeMs;
    state.counters["threads_above_idle"] = static_cast<double>(threads);
    state.counters["held_above_idle_MB"] = static_cast<double>(heldKb) / 1024.0;
    state.counters["closed_above_idle_MB"] = static_cast<double>(afterKb) / 1024.0;
    platform::Settings::shared().reset();
    if (failed != 0)
        state.SkipWithError("a sign-in beside the crowd failed");
    else if (slowestMs > kBesideNonReadersBoundMs)
        state.SkipWithError("a sign-in beside the crowd waited past its bound");
    else if (threads > static_cast<long>(LoopbackLimits {}.workers))
        state.SkipWithError("the crowd took threads beyond the server's pool");
    else if (afterKb > kNonReadersAfterCloseBoundKb)
        state.SkipWithError("the process kept the crowd's memory after it closed");
}
BENCHMARK(BM_SignInBesideThreeHundredClientsThatNeverRead)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr double kBesideLargePagesBoundMs = 2000;
// Asked where the eight workers have a core each; less where fewer cores
// are free (speedUpBound), none on one.
constexpr double kLargePagesSpeedUpBound = 3;

// What the check says when eight workers made the pages only `made` times
// as fast as one, less than the `asked` of `cores` cores.
std::string speedUpShortfall(double made, double asked, double cores)
{
    char text[200];
    std::snprintf(text, sizeof text, "eight workers made the pages less than %.2g times as fast as one on %.1f cores (%.2f times)", asked,
                  cores, made);
    return text;
}

// The class chat's page filled to about 0.9 MB, as many texts as it holds:
// 500 texts of 500 characters of three bytes each, sent as the person of
// the session. Whether each was kept.
bool fillTheClassChat(DemoBackend& demo, const std::string& session)
{
    for (int i = 0; i < 500; ++i) {
        const std::string text = longChatText(i);
        const std::string target = HttpUtil::signUri("/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session, text);
        const std::string put = "PUT " + target + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime()
            + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n"
            + text;
        if (exchangeOnce(demo.port(), put) != 200)
            return false;
    }
    return true;
}

// What a crowd asking for large pages made and what a person waited beside
// it, on some number of workers.
struct BesideLargePages {
    double pagesPerSecond { 0 };
    // Of the cores the process may use, those it had while the pages were
    // counted.
    double coresHad { 0 };
    double medianMs { 0 };
    double slowestMs { 0 };
    long heldKb { 0 };
    int failed { 0 };
    std::string skipped;
};

BesideLargePages signInBesideLargePages(benchmark::State& state, size_t workers)
{
    constexpr size_t kClients = 1000;
    constexpr int kSignIns = 10;
    BesideLargePages result;
    LoopbackLimits limits;
    limits.workers = workers;
    std::string session;
    auto demo = startCrowdedDemo(state, session, limits);
    if (!demo) {
        result.skipped = "the demo did not start";
        return result;
    }
    if (!fillTheClassChat(*demo, session)) {
        result.skipped = "the class chat could not be filled";
        return result;
    }
    const std::string page = "GET " + HttpUtil::signUri("/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + session, "")
        + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime() + "\r\n\r\n";
    waitUntilMemorySettles();
    const long idle = statusKb("VmRSS:");
    ReadingClients crowd(demo->port(), kClients, page, ReadingClients::Asking::Again);
    if (crowd.asked() != kClients) {
        result.skipped = "the crowd could not connect";
        return result;
    }
    // The crowd's first pages are under way before anything is measured.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const size_t pagesBefore = crowd.served();
    const CoresHad had;
    const auto started = BenchClock::now();
    std::vector<double> took;
    for (int i = 0; i < kSignIns; ++i) {
        auto asked = BenchClock::now();
        result.failed += signInToDemo(*demo, "13800000001").empty() ? 1 : 0;
        took.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - asked).count());
        result.heldKb = std::max(result.heldKb, statusKb("VmRSS:") - idle);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const double seconds = std::chrono::duration<double>(BenchClock::now() - started).count();
    result.pagesPerSecond = static_cast<double>(crowd.served() - pagesBefore) / seconds;
    result.coresHad = had.cores();
    std::sort(took.begin(), took.end());
    result.medianMs = took[took.size() / 2];
    result.slowestMs = took.back();
    return result;
}

void BM_SignInBesideAThousandClientsAskingForLargePages(benchmark::State& state)
{
    const size_t workers = LoopbackLimits {}.workers;
    BesideLargePages one;
    BesideLargePages eight;
    for (auto _ : state) {
        one = signInBesideLargePages(state, 1);
        // Held, one worker does the eight's work beside seven that spin.
        const bool held = poolHeldAsked();
        SpinningThreads spinning(held ? workers - 1 : 0);
        eight = signInBesideLargePages(state, held ? 1 : workers);
    }
    platform::Settings::shared().reset();
    if (!one.skipped.empty() || !eight.skipped.empty()) {
        state.SkipWithError((one.skipped.empty() ? eight.skipped : one.skipped).c_str());
        return;
    }
    state.counters["pages_per_s_1_worker"] = one.pagesPerSecond;
    state.counters["pages_per_s_8_workers"] = eight.pagesPerSecond;
    const double speedUp = one.pagesPerSecond > 0 ? eight.pagesPerSecond / one.pagesPerSecond : 0;
    // Asked of the cores the process had beside the other work on the
    // machine, in either run.
    const double coresHad = std::max(one.coresHad, eight.coresHad);
    const double speedUpAsked = speedUpBound(kLargePagesSpeedUpBound, workers, coresHad);
    state.counters["speed_up"] = speedUp;
    state.counters["speed_up_asked"] = speedUpAsked;
    state.counters["cores_had_1_worker"] = one.coresHad;
    state.counters["cores_had_8_workers"] = eight.coresHad;
    state.counters["sign_in_median_ms_1_worker"] = one.medianMs;
    state.counters["sign_in_slowest_ms_1_worker"] = one.slowestMs;
    state.counters["sign_in_median_ms_8_workers"] = eight.medianMs;
    state.counters["sign_in_slowest_ms_8_workers"] = eight.slowestMs;
    state.counters["held_above_idle_MB_8_workers"] = static_cast<double>(eight.heldKb) / 1024.0;
    if (speedUpAsked <= 1)
        state.SetLabel("the process had one core or less: no speed-up is asked");
    if (one.failed + eight.failed != 0)
        state.SkipWithError("a sign-in beside the crowd failed");
    else if (std::max(one.slowestMs, eight.slowestMs) > kBesideLargePagesBoundMs)
        state.SkipWithError("a sign-in beside the crowd waited past its bound");
    else if (speedUpAsked > 1 && speedUp < speedUpAsked)
        state.SkipWithError(speedUpShortfall(speedUp, speedUpAsked, coresHad).c_str());
}
BENCHMARK(BM_SignInBesideAThousandClientsAskingForLargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr double kBesideSignInsBoundMs = 2000;

// Runs the threads made from here on (the demo's, which make their own in
// turn) on the first `cores` processors this thread may use, and this
// thread again on all of them once it goes; all of them for 0.
class ThreadsMadeOnFewCores {
public:
    explicit ThreadsMadeOnFewCores(int cores)
    {
        CPU_ZERO(&m_allowed);
        if (cores <= 0 || ::sched_getaffinity(0, sizeof m_allowed, &m_allowed) != 0)
            return;
        const cpu_set_t kept = firstCoresOf(m_allowed, cores);
        m_pinned = ::sched_setaffinity(0, sizeof kept, &kept) == 0;
    }
    ~ThreadsMadeOnFewCores()
    {
        if (m_pinned)
            ::sched_setaffinity(0, sizeof m_allowed, &m_allowed);
    }
    ThreadsMadeOnFewCores(const ThreadsMadeOnFewCores&) = delete;
    ThreadsMadeOnFewCores& operator=(const ThreadsMadeOnFewCores&) = delete;

private:
    cpu_set_t m_allowed;
    bool m_pinned { false };
};

// The crowded demo (startCrowdedDemo) with its threads on the first
// `cores` processors, on all of them for 0: its I/O thread is made here
// and makes its workers itself.
std::unique_ptr<DemoBackend> startPinnedDemo(benchmark::State& state, std::string& session, int cores)
{
    ThreadsMadeOnFewCores pinned(cores);
    return startCrowdedDemo(state, session);
}

void BM_SignInBesideAThousandClientsSigningIn(benchmark::State& state)
{
    constexpr size_t kClients = 1000;
    constexpr int kSignIns = 10;
    const std::vector<std::string> crowdAccounts = { "13900000001", "13900000002", "13900000003" };
    std::string session;
    std::unique_ptr<DemoBackend> demo = startPinnedDemo(state, session, static_cast<int>(state.range(0)));
    if (!demo)
        return;
    double medianMs = 0;
    double slowestMs = 0;
    double crowdPerSecond = 0;
    int failed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ReadingClients>> crowd;
        size_t asked = 0;
        for (size_t i = 0; i < crowdAccounts.size(); ++i) {
            const std::string put = signInRequest(crowdAccounts[i]);
            const size_t count = kClients / crowdAccounts.size() + (i < kClients % crowdAccounts.size() ? 1 : 0);
            crowd.push_back(std::make_unique<ReadingClients>(demo->port(), count, put, ReadingClients::Asking::Again));
            asked += crowd.back()->asked();
        }
        if (asked != kClients) {
            state.SkipWithError("the crowd could not connect");
            break;
        }
        auto signedInByTheCrowd = [&] {
            size_t replies = 0;
            for (const auto& clients : crowd)
                replies += clients->replies();
            return replies;
        };
        // The crowd's first sign-ins are under way before anything is measured.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const size_t before = signedInByTheCrowd();
        const auto started = BenchClock::now();
        std::vector<double> took;
        for (int i = 0; i < kSignIns; ++i) {
            auto asked = BenchClock::now();
            failed += signInToDemo(*demo, "13800000001").empty() ? 1 : 0;
            took.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        crowdPerSecond = static_cast<double>(signedInByTheCrowd() - before) / std::chrono::duration<double>(BenchClock::now() - started).count();
        std::sort(took.begin(), took.end());
        medianMs = took[took.size() / 2];
        slowestMs = std::max(slowestMs, took.back());
    }
    state.counters["sign_in_median_ms"] = medianMs;
    state.counters["sign_in_slowest_ms"] = slowestMs;
    state.counters["crowd_sign_ins_per_s"] = crowdPerSecond;
    platform::Settings::shared().reset();
    if (failed != 0)
        state.SkipWithError("a sign-in beside the crowd failed");
    else if (slowestMs > kBesideSignInsBoundMs)
        state.SkipWithError("a sign-in beside the crowd waited past its bound");
}
BENCHMARK(BM_SignInBesideAThousandClientsSigningIn)->ArgName("cores")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr double kBesideTheMorningBoundMs = 2000;

// Connections that each ask for a page, never read it, and are reset a
// while later and opened to ask again, until they go: a crowd that gives
// up on its requests. Their openings are spread over the first while, as
// a school's morning comes; on a thread of their own.
class ResettingNonReaders {
public:
    ResettingNonReaders(int port, size_t count, std::string request, std::chrono::milliseconds resetAfter)
        : m_port(port)
        , m_request(std::move(request))
        , m_resetAfter(resetAfter)
        , m_clients(count)
    {
        const auto started = BenchClock::now();
        for (size_t i = 0; i < count; ++i)
            m_clients[i].due = started + resetAfter * static_cast<long>(i) / static_cast<long>(count);
        m_thread = std::thread([this] { run(); });
    }
    ~ResettingNonReaders()
    {
        m_running = false;
        m_thread.join();
        for (Client& client : m_clients)
            reset(client);
    }
    ResettingNonReaders(const ResettingNonReaders&) = delete;
    ResettingNonReaders& operator=(const ResettingNonReaders&) = delete;

    // Connections reset so far.
    size_t resets() const { return m_resets.load(); }

private:
    struct Client {
        int fd { -1 };
        bool asked { false };
        BenchClock::time_point due;
    };

    void reset(Client& client)
    {
        if (client.fd < 0)
            return;
        linger abrupt { 1, 0 };
        ::setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        ::close(client.fd);
        client.fd = -1;
        ++m_resets;
    }

    void open(Client& client)
    {
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A small window, so that the reply waits in the server.
        const int window = 4096;
        ::setsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        client.asked = false;
    }

    void run()
    {
        while (m_running) {
            const auto now = BenchClock::now();
            for (Client& client : m_clients) {
                if (now >= client.due) {
                    reset(client);
                    open(client);
                    client.due = now + m_resetAfter;
                }
                // Asked once connected; a refusal or a close is kept until the reset.
                if (client.fd >= 0 && !client.asked)
                    client.asked = ::send(client.fd, m_request.data(), m_request.size(), MSG_NOSIGNAL) > 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const int m_port;
    const std::string m_request;
    const std::chrono::milliseconds m_resetAfter;
    std::vector<Client> m_clients;
    std::atomic<size_t> m_resets { 0 };
    std::atomic<bool> m_running { true };
    std::thread m_thread;
};

// One request on a connection of its own that closes after its reply; the
// status and the body, read to the close.
std::pair<int, std::string> exchangeWhole(int port, const std::string& request)
{
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return { 0, std::string() };
    timeval patience { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char chunk[64 * 1024];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
        reply.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    const size_t body = reply.find("\r\n\r\n");
    if (reply.size() < 12 || body == std::string::npos)
        return { 0, std::string() };
    return { std::atoi(reply.c_str() + 9), reply.substr(body + 4) };
}

// What the person of the morning waited for, and what went wrong.
struct MorningRounds {
    std::vector<double> requestsMs;
    double slowestRoundMs { 0 };
    int refused { 0 };
    int missing { 0 };
    std::string firstRefusal;
    std::string firstMiss;
};

// One round of the person's: signs in, opens the class chat, sends a text
// and reads it back, each on a connection of its own, as a person holding
// nothing does.
void personsRound(int port, int round, MorningRounds& rounds)
{
    const auto started = BenchClock::now();
    auto timed = [&](const std::string& request) {
        const auto asked = BenchClock::now();
        auto reply = exchangeWhole(port, request);
        rounds.requestsMs.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - asked).count());
        if (reply.first != 200 && rounds.refused++ == 0)
            rounds.firstRefusal = std::to_string(reply.first) + " " + reply.second.substr(0, 120);
        return reply.second;
    };
    std::string login = signInRequest("13800000001");
    login.insert(login.find("\r\n\r\n"), "\r\nConnection: close");
    const nlohmann::json signedIn = nlohmann::json::parse(timed(login), nullptr, false);
    const std::string session = signedIn.is_object()
        ? signedIn.value("userLoginResult", nlohmann::json::object()).value("sessionKey", std::string())
        : std::string();
    if (session.empty()) {
        if (rounds.missing++ == 0)
            rounds.firstMiss = "no session from its sign-in";
        return;
    }
    auto chatFrom = [&](long long from) {
        const std::string cursor = std::to_string(from);
        return "GET " + HttpUtil::signUri("/api/rest/v1/chat/fetch/update/" + cursor + "/profile?syncTime=" + cursor + "&sessionKey=" + session, "")
            + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime() + "\r\nConnection: close\r\n\r\n";
    };
    timed(chatFrom(0));
    // Read back as the application follows the chat, page after page from
    // a second before it was sent (the chat's first page holds its oldest
    // texts), up to a few pages.
    const long long sentAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string text = "good morning " + std::to_string(round);
    timed("PUT " + HttpUtil::signUri("/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session, text) + " HTTP/1.1\r\nHost: a\r\nreqtime: "
          + requestTime() + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(text.size())
          + "\r\nConnection: close\r\n\r\n" + text);
    std::string back;
    for (long long from = sentAt - 1000, page = 0; page < 4 && back.find(text) == std::string::npos; ++page) {
        back = timed(chatFrom(from));
        const nlohmann::json read = nlohmann::json::parse(back, nullptr, false);
        const long long newest = read.is_object() && read.contains("syncTime") && read["syncTime"].is_number_integer()
            ? read["syncTime"].get<long long>()
            : from;
        if (newest <= from)
            break;
        from = newest;
    }
    if (back.find(text) == std::string::npos && rounds.missing++ == 0)
        rounds.firstMiss = "\"" + text + "\" read back from " + std::to_string(sentAt - 1000) + " as " + back.substr(0, 160);
    rounds.slowestRoundMs = std::max(rounds.slowestRoundMs, std::chrono::duration<double, std::milli>(BenchClock::now() - started).count());
}

void BM_PersonBesideASchoolsMorning(benchmark::State& state)
{
    // The morning, scaled to run in a quarter of a minute: its crowds at their
    // full size, the non-readers reset after 4 s rather than 12, so that
    // each reset comes while its request still waits its turn.
    constexpr size_t kSigningIn = 200;
    constexpr size_t kSessions = 5;
    constexpr size_t kNonReaders = 500;
    constexpr size_t kReaders = 16;
    constexpr int kUploads = 24;
    constexpr auto kResetAfter = std::chrono::milliseconds(4000);
    constexpr auto kMorning = std::chrono::seconds(14);
    constexpr auto kRoundEvery = std::chrono::seconds(2);
    std::string session;
    std::unique_ptr<DemoBackend> demo = startPinnedDemo(state, session, static_cast<int>(state.range(0)));
    if (!demo)
        return;
    if (!fillTheClassChat(*demo, session)) {
        state.SkipWithError("the class chat could not be filled");
        platform::Settings::shared().reset();
        return;
    }
    // The texts filled are older than any the person reads back from.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const int port = demo->port();
    auto page = [](const std::string& key) {
        return "GET " + HttpUtil::signUri("/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&sessionKey=" + key, "")
            + " HTTP/1.1\r\nHost: a\r\nreqtime: " + requestTime() + "\r\n\r\n";
    };
    MorningRounds rounds;
    size_t peakOpen = 0;
    size_t resets = 0;
    std::atomic<int> uploaded { 0 };
    std::atomic<int> uploadsRefused { 0 };
    for (auto _ : state) {
        std::vector<std::unique_ptr<ReadingClients>> readers;
        // Accounts of their own: sign-ins end an account's oldest sessions
        // past five.
        const std::vector<std::string> accounts = { "13900000003", "13900000004", "13900000005" };
        for (size_t i = 0; i < accounts.size(); ++i)
            readers.push_back(std::make_unique<ReadingClients>(port, kSigningIn / accounts.size() + (i < kSigningIn % accounts.size() ? 1 : 0),
                                                               signInRequest(accounts[i]), ReadingClients::Asking::Again));
        // The first of the account's five sessions is the one the
        // non-readers and the uploads come by.
        for (size_t i = 0; i < kSessions; ++i)
            readers.push_back(std::make_unique<ReadingClients>(port, 1, page(i == 0 ? session : signInToDemo(*demo)), ReadingClients::Asking::Again));
        readers.push_back(std::make_unique<ReadingClients>(port, kReaders, page(signInToDemo(*demo, "13900000002")), ReadingClients::Asking::Again));
        ResettingNonReaders nonReaders(port, kNonReaders, page(session), kResetAfter);
        std::atomic<bool> stop { false };
        std::vector<std::thread> uploaders;
        for (int i = 0; i < 2; ++i)
            uploaders.emplace_back([&] {
                const std::string post = pictureUpload(session, size_t(4) << 20);
                for (int n = 0; n < kUploads / 2 && !stop; ++n)
                    (exchangeOnce(port, post) == 200 ? uploaded : uploadsRefused) += 1;
            });
        const auto started = BenchClock::now();
        for (int round = 0; BenchClock::now() - started < kMorning; ++round) {
            const auto next = BenchClock::now() + kRoundEvery;
            personsRound(port, round, rounds);
            peakOpen = std::max(peakOpen, demo->server().connectionsOpen());
            while (BenchClock::now() < next) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                peakOpen = std::max(peakOpen, demo->server().connectionsOpen());
            }
        }
        stop = true;
        for (auto& uploader : uploaders)
            uploader.join();
        resets = nonReaders.resets();
    }
    platform::Settings::shared().reset();
    std::vector<double>& took = rounds.requestsMs;
    std::sort(took.begin(), took.end());
    state.counters["request_median_ms"] = took.empty() ? 0 : took[took.size() / 2];
    state.counters["request_slowest_ms"] = took.empty() ? 0 : took.back();
    state.counters["round_slowest_ms"] = rounds.slowestRoundMs;
    state.counters["requests"] = static_cast<double>(took.size());
    state.counters["refused"] = rounds.refused;
    state.counters["connections_peak"] = static_cast<double>(peakOpen);
    state.counters["crowd_resets"] = static_cast<double>(resets);
    state.counters["pictures_kept"] = uploaded.load();
    state.counters["pictures_refused"] = uploadsRefused.load();
    if (rounds.refused + rounds.missing != 0) {
        const std::string failed = "the person beside the morning was refused " + std::to_string(rounds.refused) + " times (first: "
            + rounds.firstRefusal + ") and missed " + std::to_string(rounds.missing) + " texts (first: " + rounds.firstMiss + ")";
        state.SkipWithError(failed.c_str());
    }
    else if (!took.empty() && took.back() > kBesideTheMorningBoundMs)
        state.SkipWithError("the person beside the morning waited past the bound");
}
BENCHMARK(BM_PersonBesideASchoolsMorning)->ArgName("cores")->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}
}

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
