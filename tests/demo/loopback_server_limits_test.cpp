// The server's connections: kept open between requests, bounded in number
// and in time, and never able to hold up its shutdown.
#include "demo/loopback_server.h"

#include "support/scratch.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A client socket speaking raw bytes to the server.
class RawClient {
public:
    explicit RawClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    bool send(std::string_view bytes) { return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
    // Closes the sending side (shutdown(SHUT_WR)): the client has said all
    // it will, and still reads.
    void closeSending() { ::shutdown(m_fd, SHUT_WR); }
    // Sends what the server takes until the connection fails or the time is
    // up, reading what comes back meanwhile; the bytes sent.
    size_t sendWhileTaken(std::string_view bytes, std::chrono::milliseconds timeout)
    {
        auto deadline = Clock::now() + timeout;
        size_t sent = 0;
        while (sent < bytes.size() && Clock::now() < deadline) {
            char chunk[4096];
            ssize_t got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                m_received.append(chunk, static_cast<size_t>(got));
            ssize_t n = ::send(m_fd, bytes.data() + sent, std::min<size_t>(bytes.size() - sent, 64 * 1024), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            pollfd polled { m_fd, POLLIN | POLLOUT, 0 };
            ::poll(&polled, 1, 50);
        }
        return sent;
    }

    // Reads until `count` whole replies (head and Content-Length body) are
    // in, the server closes, or the time is up; what came.
    std::string readReplies(size_t count, std::chrono::milliseconds timeout = 5s)
    {
        auto deadline = Clock::now() + timeout;
        while (countReplies(m_received) < count && Clock::now() < deadline) {
            if (!readSome(deadline))
                break;
        }
        return m_received;
    }

    // Waits until some reply bytes are in.
    bool receivedWithin(std::chrono::milliseconds timeout)
    {
        auto deadline = Clock::now() + timeout;
        while (m_received.empty() && Clock::now() < deadline) {
            if (!readSome(deadline))
                break;
        }
        return !m_received.empty();
    }

    // Whether the server closed the connection within the time.
    bool closedWithin(std::chrono::milliseconds timeout)
    {
        auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (!readSome(deadline))
                return m_closed;
        }
        return false;
    }

private:
    static size_t countReplies(const std::string& text)
    {
        size_t count = 0;
        size_t pos = 0;
        while (true) {
            size_t headEnd = text.find("\r\n\r\n", pos);
            if (headEnd == std::string::npos)
                return count;
            size_t lengthAt = text.find("Content-Length: ", pos);
            size_t length = 0;
            if (lengthAt != std::string::npos && lengthAt < headEnd)
                length = std::stoul(text.substr(lengthAt + 16));
            if (text.size() < headEnd + 4 + length)
                return count;
            ++count;
            pos = headEnd + 4 + length;
        }
    }

    // False when the server closed, failed, or nothing came in time.
    bool readSome(Clock::time_point deadline)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd polled { m_fd, POLLIN, 0 };
        if (left <= 0 || ::poll(&polled, 1, static_cast<int>(left)) <= 0)
            return false;
        char chunk[4096];
        ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        m_received.append(chunk, static_cast<size_t>(n));
        return true;
    }

    int m_fd { -1 };
    bool m_connected { false };
    bool m_closed { false };
    std::string m_received;
};

size_t occurrences(const std::string& text, std::string_view what)
{
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++count;
    return count;
}

LoopbackServer::Handler answerPath()
{
    return [](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        if (request.path == "/slow") {
            ScriptedReply reply = ScriptedReply::json({ { "slow", true } });
            reply.delay = 1500ms;
            return reply;
        }
        if (request.path == "/huge")
            return ScriptedReply::text(std::string(16 << 20, 'x'));
        return ScriptedReply::json({ { "path", request.path }, { "body", request.body } });
    };
}

std::unique_ptr<LoopbackServer> unsignedServer(LoopbackLimits limits = {})
{
    auto server = std::make_unique<LoopbackServer>("LimitsSalt", answerPath(), limits);
    server->setRejectUnsigned(false);
    return server;
}

TEST(LoopbackServerLimitsTest, OneConnectionCarriesRequestAfterRequestUntilTheClientCloses)
{
    auto server = unsignedServer();
    ASSERT_NE(server->port(), 0);
    RawClient client(server->port());
    ASSERT_TRUE(client.connected());

    // One at a time, then two sent back to back, then a chunked body with a
    // trailer that must not be taken for the next request.
    client.send("GET /one HTTP/1.1\r\nHost: a\r\n\r\n");
    std::string replies = client.readReplies(1);
    client.send("GET /two HTTP/1.1\r\nHost: a\r\n\r\nPOST /three HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc");
    replies = client.readReplies(3);
    client.send("POST /four HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                "2;ext=1\r\nde\r\n1\r\nf\r\n0\r\nX-Trailer: t\r\n\r\n"
                "HEAD /five HTTP/1.1\r\nHost: a\r\n\r\n");
    replies = client.readReplies(5);

    EXPECT_EQ(occurrences(replies, "HTTP/1.1 200 OK"), 5u) << replies;
    EXPECT_EQ(occurrences(replies, "Connection: keep-alive"), 5u) << replies;
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[2].body, "abc");
    EXPECT_EQ(requests[3].body, "def");
    EXPECT_EQ(requests[4].method, "HEAD");
    EXPECT_EQ(replies.substr(replies.size() - 4), "\r\n\r\n") << "a HEAD reply carries no body";
    EXPECT_EQ(server->connectionsAccepted(), 1u);
    EXPECT_FALSE(client.closedWithin(200ms)) << "kept open for the next request";
}

// Requests a client sent whole before it closed its sending side are each
// answered, in order, and the connection closes after the last: however
// many came in the read that found the client's end (the second of two was
// dropped unanswered in most runs), and whichever read found it.
TEST(LoopbackServerLimitsTest, RequestsSentWholeBeforeAHalfCloseAreAllAnsweredInOrder)
{
    auto server = unsignedServer();
    for (size_t count : { size_t(2), size_t(10) }) {
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(std::to_string(count) + " requests, run " + std::to_string(run + 1));
            server->clearRequests();
            std::string pipelined;
            for (size_t i = 0; i < count; ++i) {
                const std::string body = "text " + std::to_string(i);
                pipelined += "POST /said/" + std::to_string(i) + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(body.size())
                    + "\r\n\r\n" + body;
            }
            RawClient client(server->port());
            ASSERT_TRUE(client.send(pipelined));
            client.closeSending();
            const std::string replies = client.readReplies(count);
            EXPECT_EQ(occurrences(replies, "HTTP/1.1 200 OK"), count) << replies;
            size_t at = 0;
            for (size_t i = 0; i < count; ++i) {
                at = replies.find("\"/said/" + std::to_string(i) + "\"", at);
                ASSERT_NE(at, std::string::npos) << "reply " << i << " is missing or out of order:\n" << replies;
            }
            // The last says the connection ends when the client's end had
            // been read by then.
            EXPECT_GE(occurrences(replies, "Connection: keep-alive"), count - 1) << replies;
            EXPECT_TRUE(client.closedWithin(2s)) << "closed after the last";
            auto requests = server->requests();
            ASSERT_EQ(requests.size(), count);
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ(requests[i].body, "text " + std::to_string(i));
        }
    }
}

TEST(LoopbackServerLimitsTest, AClientThatAsksForCloseOrSpeaksHttp10IsClosedAfterItsReply)
{
    auto server = unsignedServer();
    const char* requests[] = {
        "GET /a HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n",
        "GET /a HTTP/1.0\r\n\r\n",
    };
    for (const char* request : requests) {
        RawClient client(server->port());
        client.send(request);
        std::string reply = client.readReplies(1);
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << request;
        EXPECT_TRUE(client.closedWithin(2s)) << request;
    }
    RawClient keepAlive10(server->port());
    keepAlive10.send("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_NE(keepAlive10.readReplies(1).find("Connection: keep-alive"), std::string::npos);
}

// Sizes from outside are checked before they are added up: a chunk size
// near 2^64 ends the connection at once, and so does malformed framing.
TEST(LoopbackServerLimitsTest, ChunkFramingThatCannotBeServedClosesTheConnection)
{
    auto server = unsignedServer();
    const std::string head = "POST /x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string cases[] = {
        head + "ffffffffffffffec\r\nabcdef",
        head + "ffffffffffffffec\r\n",
        head + "fffffffffffffffff\r\nabc",
        head + "5000000\r\n" + std::string(100, 'x'),  // over the body cap on its own
        head + "2\r\nabcd\r\n0\r\n\r\n",                // data longer than its size
        head + "zz\r\nab\r\n",
        head + std::string(2000, '1') + "\r\n",
    };
    for (const auto& bytes : cases) {
        RawClient client(server->port());
        client.send(bytes);
        EXPECT_TRUE(client.closedWithin(2s)) << bytes.substr(0, 120);
    }
    EXPECT_EQ(server->requestCount(), 0u);
    RawClient after(server->port());
    after.send("GET /still HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_NE(after.readReplies(1).find("200 OK"), std::string::npos) << "serving goes on";
}

TEST(LoopbackServerLimitsTest, ShutdownDoesNotWaitForSlowOrSilentClients)
{
    LoopbackLimits limits;
    limits.requestDeadline = 60s;
    limits.idleTimeout = 60s;
    auto server = unsignedServer(limits);
    RawClient silent(server->port());
    RawClient dripping(server->port());
    dripping.send("GET /drip HTTP/1.1\r\nHo");
    RawClient halfBody(server->port());
    halfBody.send("POST /body HTTP/1.1\r\nContent-Length: 1000\r\n\r\nonly some");
    // Asks for a reply far larger than the socket buffers and never reads it.
    RawClient notReading(server->port());
    notReading.send("GET /huge HTTP/1.1\r\n\r\n");
    RawClient waiting(server->port());
    waiting.send("GET /slow HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(server->waitForRequests(2, 5s));
    ASSERT_TRUE(notReading.receivedWithin(5s)) << "the reply is being sent";

    auto started = Clock::now();
    server.reset();
    EXPECT_LT(Clock::now() - started, 1s);
}

TEST(LoopbackServerLimitsTest, EachConnectionHasADeadlineForARequestAndAnIdleTimeOut)
{
    LoopbackLimits limits;
    limits.requestDeadline = 300ms;
    limits.idleTimeout = 300ms;
    auto server = unsignedServer(limits);
    RawClient idle(server->port());
    RawClient dripping(server->port());
    std::thread drip([&] {
        // A byte every 50 ms: never silent long enough for a read time-out,
        // yet never done.
        for (char c : std::string("GET /drip HTTP/1.1\r\nHost: a\r\nX-Long: ") + std::string(100, 'y')) {
            if (!dripping.send(std::string_view(&c, 1)))
                return;
            std::this_thread::sleep_for(50ms);
        }
    });
    EXPECT_TRUE(idle.closedWithin(5s));
    EXPECT_TRUE(dripping.closedWithin(5s));
    drip.join();
    EXPECT_EQ(server->requestCount(), 0u);
    auto until = Clock::now() + 2s;
    while (server->connectionsOpen() != 0 && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server->connectionsOpen(), 0u);
}

// A request's deadline runs from its first byte, however much of the idle
// time-out is left: a client that begins a request and never ends it is
// closed when the request's time is up.
TEST(LoopbackServerLimitsTest, ARequestBegunIsClosedAtItsDeadlineWhenTheIdleTimeOutIsLonger)
{
    LoopbackLimits limits;
    limits.requestDeadline = 300ms;
    limits.idleTimeout = 20s;
    auto server = unsignedServer(limits);
    RawClient idle(server->port());
    const char* begun[] = {
        "GET /half HTTP/1.1\r\nHost: a\r\n",
        "POST /body HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc",
    };
    for (const char* bytes : begun) {
        RawClient client(server->port());
        client.send(bytes);
        EXPECT_TRUE(client.closedWithin(3s)) << bytes;
    }
    EXPECT_FALSE(idle.closedWithin(100ms)) << "a connection with nothing sent waits out the idle time-out";
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST(LoopbackServerLimitsTest, IdleConnectionsOverTheCapDoNotKeepOutARealRequest)
{
    LoopbackLimits limits;
    limits.maxConnections = 4;
    limits.workers = 2;
    auto server = unsignedServer(limits);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (size_t i = 0; i < limits.maxConnections + 1; ++i) {
        idle.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // One has sent half a request: it goes after those that sent nothing.
    idle.back()->send("GET /half HTTP/1.1\r\n");

    RawClient real(server->port());
    real.send("GET /real HTTP/1.1\r\nHost: a\r\n\r\n");
    std::string reply = real.readReplies(1, 3s);
    EXPECT_NE(reply.find("\"/real\""), std::string::npos) << reply;
    EXPECT_LE(server->connectionsOpen(), limits.maxConnections);
    EXPECT_FALSE(idle.back()->closedWithin(100ms)) << "the client that was sending is kept";
}

TEST(LoopbackServerLimitsTest, ANewConnectionIsRefusedCleanlyWhenEveryConnectionIsBeingAnswered)
{
    LoopbackLimits limits;
    limits.maxConnections = 2;
    limits.workers = 1;
    auto server = unsignedServer(limits);
    RawClient first(server->port());
    first.send("GET /slow HTTP/1.1\r\n\r\n");
    RawClient second(server->port());
    second.send("GET /slow HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(server->waitForRequests(1, 5s));
    // The second request is read and queued for the one worker by now.
    std::this_thread::sleep_for(300ms);

    RawClient third(server->port());
    std::string refused = third.readReplies(1, 2s);
    EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
    EXPECT_TRUE(third.closedWithin(2s));
    EXPECT_NE(first.readReplies(1).find("\"slow\":true"), std::string::npos);
    EXPECT_NE(second.readReplies(1).find("\"slow\":true"), std::string::npos) << "queued, then answered";
}

TEST(LoopbackServerLimitsTest, AnUnsignedLargeBodyIsRefusedBeforeItIsRead)
{
    LoopbackServer server("LimitsSalt", answerPath());
    RawClient client(server.port());
    client.send("POST /upload?sign=forged HTTP/1.1\r\nHost: a\r\nreqtime: 1\r\nContent-Length: 50000000\r\n\r\n");
    client.send(std::string(200, 'b'));

    std::string reply = client.readReplies(1, 3s);
    EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << reply;
    EXPECT_TRUE(client.closedWithin(2s));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].signatureValid);
    EXPECT_FALSE(requests[0].matched);
    // Refused from its head (its "reqtime" fails), or once the signed bytes
    // were in: never more than those were kept.
    EXPECT_LE(requests[0].body.size(), 100u) << "only the signed bytes were read";
    EXPECT_EQ(requests[0].body, std::string(requests[0].body.size(), 'b'));
}

// Many connections each sending a large body could together hold far more
// than one request's bound; the bytes held across them all are bounded too.
TEST(LoopbackServerLimitsTest, BytesHeldAcrossConnectionsStayWithinTheBudget)
{
    LoopbackLimits limits;
    limits.maxBufferedBytes = 64 * 1024;
    auto server = unsignedServer(limits);
    auto post = [](std::string_view path, size_t length) {
        return "POST " + std::string(path) + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    auto waitUntil = [](auto condition) {
        auto until = Clock::now() + 5s;
        while (!condition() && Clock::now() < until)
            std::this_thread::sleep_for(5ms);
        return condition();
    };

    // One upload under way holds 40 KB of its 50 KB.
    RawClient first(server->port());
    first.send(post("/first", 50000) + std::string(40000, 'a'));
    ASSERT_TRUE(waitUntil([&] { return server->bytesBuffered() >= 40000; })) << server->bytesBuffered();

    // A second that would take the total past the budget is refused, and
    // so is one larger than the budget on its own.
    struct Refused {
        const char* what;
        size_t length;
    };
    for (Refused refused : { Refused { "together over the budget", 40000 }, Refused { "over it alone", 100000 } }) {
        RawClient client(server->port());
        client.send(post("/second", refused.length) + std::string(refused.length, 'b'));
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << refused.what << ": " << reply.substr(0, 200);
        EXPECT_TRUE(client.closedWithin(2s)) << refused.what;
    }

    // The first upload, within the budget, is read whole and answered, and
    // what it held is free again for the next.
    first.send(std::string(10000, 'a'));
    std::string reply = first.readReplies(1);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
    EXPECT_TRUE(waitUntil([&] { return server->bytesBuffered() == 0; })) << server->bytesBuffered();
    RawClient next(server->port());
    next.send(post("/next", 40000) + std::string(40000, 'c'));
    reply = next.readReplies(1);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, std::string(50000, 'a'));
    EXPECT_EQ(requests[1].body, std::string(40000, 'c'));
    next.send("GET /closing HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(next.closedWithin(2s));
    first.send("GET /closing HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(first.closedWithin(2s));
    EXPECT_TRUE(waitUntil([&] { return server->bytesBuffered() == 0; })) << "every connection gave back what it held";
}

}
}

namespace sprout {
namespace {

// A "reqtime" the server takes: now, with a tail in its range.
std::string freshRequestTime()
{
    return std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
}

// A chunked multipart body of empty parts, as long as asked: what costs a
// server most to take apart for the bytes it is sent.
std::string chunkedEmptyParts(size_t bytes)
{
    std::string part = "--b\r\n\r\n\r\n";
    std::string data;
    while (data.size() < 16 * 1024)
        data += part;
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    std::string chunk = size + data + "\r\n";
    std::string body;
    body.reserve(bytes + chunk.size());
    while (body.size() < bytes)
        body += chunk;
    return body;
}

std::string chunkedMultipartHead(std::string_view target, std::string_view reqtime)
{
    return "POST " + std::string(target) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + std::string(reqtime)
        + "\r\nContent-Type: multipart/form-data; boundary=b\r\nTransfer-Encoding: chunked\r\n\r\n";
}

// An unsigned body is refused from what its signature covers, whether it
// has a length or is chunked: the rest is never read, let alone taken
// apart, and the server goes on serving.
TEST(LoopbackServerLimitsTest, AnUnsignedChunkedMultipartBodyIsRefusedBeforeItIsRead)
{
    struct Case {
        const char* what;
        std::string target;
        std::string reqtime;
    };
    const Case cases[] = {
        { "no signature", "/api/x?a=1", freshRequestTime() },
        { "a stale request time", "/api/x?sign=AAAA", "1000" },
        { "a forged signature", "/api/x?a=1&sign=AAAA", freshRequestTime() },
    };
    const std::string body = chunkedEmptyParts(16 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server("LimitsSalt", answerPath());
        RawClient client(server.port());
        ASSERT_TRUE(client.send(chunkedMultipartHead(c.target, c.reqtime)));
        size_t sent = client.sendWhileTaken(body, 10s);
        EXPECT_LT(sent, body.size()) << "the server stopped taking the body";
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << reply.substr(0, 200);
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(requests[0].matched);
        EXPECT_LE(requests[0].body.size(), 100u) << "only what the signature covers was kept";
        EXPECT_TRUE(requests[0].parts.empty()) << "an unsigned body is never taken apart";
    }
}

// Four such bodies at once leave the server serving (see the benchmark
// loopback_server_bench for the memory they take).
TEST(LoopbackServerLimitsTest, FourUnsignedFloodsAtOnceLeaveTheServerServing)
{
    LoopbackServer server("LimitsSalt", answerPath());
    server.setUnsignedAllowed([](const RecordedRequest& head) { return head.path == "/open"; });
    const std::string body = chunkedEmptyParts(8 << 20);
    std::vector<std::thread> floods;
    std::atomic<size_t> refused { 0 };
    for (int i = 0; i < 4; ++i) {
        floods.emplace_back([&] {
            RawClient client(server.port());
            client.send(chunkedMultipartHead("/api/x?sign=AAAA", freshRequestTime()));
            if (client.sendWhileTaken(body, 10s) < body.size() && client.readReplies(1, 3s).rfind("HTTP/1.1 403", 0) == 0)
                ++refused;
        });
    }
    for (auto& flood : floods)
        flood.join();
    EXPECT_EQ(refused.load(), 4u);
    RawClient after(server.port());
    after.send("GET /open HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_NE(after.readReplies(1).find("\"/open\""), std::string::npos);
    // A reply's bytes are given back just after it is sent.
    auto until = Clock::now() + 5s;
    while (server.bytesBuffered() != 0 && Clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.bytesBuffered(), 0u) << "nothing of the floods is held";
}

// A multipart body of more parts than any form has is not taken apart into
// them (each would cost far more than its bytes); a form of a few is.
TEST(LoopbackServerLimitsTest, AMultipartBodyOfCountlessPartsIsNotTakenApart)
{
    auto server = unsignedServer();
    auto post = [&](size_t parts) {
        std::string body;
        for (size_t i = 0; i < parts; ++i)
            body += "--b\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
        body += "--b--\r\n";
        RawClient client(server->port());
        client.send("POST /form HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body);
        return client.readReplies(1);
    };
    EXPECT_EQ(post(3).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(post(20000).rfind("HTTP/1.1 200", 0), 0u);
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].multipartValid);
    EXPECT_EQ(requests[0].parts.size(), 3u);
    EXPECT_FALSE(requests[1].multipartValid);
    EXPECT_TRUE(requests[1].parts.empty());
}

// The head's cap holds for the head as a whole, however its bytes come.
TEST(LoopbackServerLimitsTest, TheHeadCapHoldsForTheHeadInPieces)
{
    auto headOf = [](size_t bytes) {
        std::string head = "GET /long HTTP/1.1\r\nHost: a\r\n";
        for (int i = 0; head.size() < bytes; ++i)
            head += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
        return head + "\r\n";
    };
    struct Case {
        const char* what;
        size_t bytes;
        std::vector<size_t> pieces;  // where the head is cut between writes
        bool served;
    };
    const Case cases[] = {
        { "86 KB at once", 86 * 1024, {}, false },
        { "86 KB as 40 KB and 46 KB", 86 * 1024, { 40 * 1024 }, false },
        { "86 KB in four pieces", 86 * 1024, { 20 * 1024, 40 * 1024, 60 * 1024 }, false },
        { "60 KB in two pieces", 60 * 1024, { 30 * 1024 }, true },
    };
    auto server = unsignedServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string head = headOf(c.bytes);
        RawClient client(server->port());
        size_t from = 0;
        for (size_t cut : c.pieces) {
            ASSERT_TRUE(client.send(std::string_view(head).substr(from, cut - from)));
            from = cut;
            // Each piece arrives on its own.
            std::this_thread::sleep_for(50ms);
        }
        client.send(std::string_view(head).substr(from));
        std::string reply = client.readReplies(1, 3s);
        if (c.served) {
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
        } else {
            EXPECT_EQ(reply.rfind("HTTP/1.1 431", 0), 0u) << reply.substr(0, 200);
            EXPECT_TRUE(client.closedWithin(2s));
        }
    }
    EXPECT_EQ(server->requestCount(), 1u);
}

// A head of countless tiny fields or query parameters, short as it is in
// bytes, would cost many times that taken apart: it is refused like a long
// one, while a head of the size a client sends is served.
TEST(LoopbackServerLimitsTest, AHeadOfCountlessFieldsOrParametersIsRefused)
{
    auto headWith = [](size_t fields, size_t parameters) {
        std::string head = "GET /many?p=0";
        for (size_t i = 1; i < parameters; ++i)
            head += "&p";
        head += " HTTP/1.1\r\nHost: a\r\n";
        for (size_t i = 1; i < fields; ++i)
            head += "a:b\r\n";
        return head + "\r\n";
    };
    struct Case {
        const char* what;
        size_t fields;
        size_t parameters;
        bool served;
    };
    const Case cases[] = {
        { "40 fields and 100 parameters", 40, 100, true },
        { "10,000 fields", 10000, 1, false },
        { "20,000 parameters", 2, 20000, false },
    };
    auto server = unsignedServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(server->port());
        client.send(headWith(c.fields, c.parameters));
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind(c.served ? "HTTP/1.1 200" : "HTTP/1.1 431", 0), 0u) << reply.substr(0, 200);
    }
    EXPECT_EQ(server->requestCount(), 1u);
}

// Slow heads holding every connection and a flood of connections that
// close at once, side by side, keep no request that arrives whole from
// being served: those that have sent least for longest make room.
TEST(LoopbackServerLimitsTest, AFloodBesideSlowHeadsLeavesRealRequestsServed)
{
    LoopbackLimits limits;
    limits.maxConnections = 16;
    limits.workers = 4;
    auto server = unsignedServer(limits);

    std::vector<std::unique_ptr<RawClient>> slow;
    for (size_t i = 0; i < limits.maxConnections + 8; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        slow.back()->send("GET /slow-head HTTP/1.1\r\n");
    }
    std::atomic<bool> flooding { true };
    std::thread flood([&] {
        while (flooding) {
            RawClient gone(server->port());
        }
    });
    // The slow heads keep dripping, as they would to stay under way.
    std::atomic<bool> dripping { true };
    std::thread drip([&] {
        while (dripping) {
            for (auto& client : slow)
                client->send("X");
            std::this_thread::sleep_for(200ms);
        }
    });
    std::this_thread::sleep_for(200ms);

    size_t answered = 0;
    for (int i = 0; i < 20; ++i) {
        RawClient real(server->port());
        real.send("GET /real HTTP/1.1\r\nHost: a\r\n\r\n");
        if (real.readReplies(1, 2s).find("\"/real\"") != std::string::npos)
            ++answered;
    }
    flooding = false;
    dripping = false;
    flood.join();
    drip.join();
    EXPECT_EQ(answered, 20u);
    EXPECT_LE(server->connectionsOpen(), limits.maxConnections);
}

}
}

namespace sprout {
namespace {

// Connections that trickle their heads, as a crowd of slow or hostile
// clients does, keep no one out: connections are held cheaply and each head
// has a deadline, so a real client is served whether its request comes
// whole or in pieces over two seconds (slower than the tricklers send).
TEST(LoopbackServerLimitsTest, TricklingConnectionsKeepNoClientOut)
{
    for (size_t tricklers : { size_t(64), size_t(200) }) {
        SCOPED_TRACE(std::to_string(tricklers) + " trickling connections");
        auto server = unsignedServer();
        std::vector<std::unique_ptr<RawClient>> slow;
        for (size_t i = 0; i < tricklers; ++i) {
            slow.push_back(std::make_unique<RawClient>(server->port()));
            slow.back()->send("GET /trickle HTTP/1.1\r\nHost: a\r\nX-Trickle: ");
        }
        // 200 bytes a second each.
        std::atomic<bool> trickling { true };
        std::thread trickle([&] {
            while (trickling) {
                for (auto& client : slow)
                    client->send(std::string(20, 't'));
                std::this_thread::sleep_for(100ms);
            }
        });
        std::this_thread::sleep_for(300ms);

        std::atomic<size_t> inPieces { 0 };
        std::atomic<size_t> whole { 0 };
        std::vector<std::thread> clients;
        for (int i = 0; i < 20; ++i) {
            clients.emplace_back([&, i] {
                const std::string request = "GET /pieces-" + std::to_string(i) + " HTTP/1.1\r\nHost: a\r\n\r\n";
                RawClient real(server->port());
                const size_t piece = (request.size() + 9) / 10;
                for (size_t at = 0; at < request.size(); at += piece) {
                    if (at > 0)
                        std::this_thread::sleep_for(220ms);
                    real.send(std::string_view(request).substr(at, piece));
                }
                if (real.readReplies(1, 5s).find("\"/pieces-" + std::to_string(i) + "\"") != std::string::npos)
                    ++inPieces;
            });
            clients.emplace_back([&, i] {
                std::this_thread::sleep_for(i * 100ms);
                RawClient real(server->port());
                real.send("GET /whole HTTP/1.1\r\nHost: a\r\n\r\n");
                if (real.readReplies(1, 5s).find("\"/whole\"") != std::string::npos)
                    ++whole;
            });
        }
        for (auto& client : clients)
            client.join();
        trickling = false;
        trickle.join();
        EXPECT_GE(inPieces.load(), 18u);
        EXPECT_GE(whole.load(), 18u);
    }
}

// A head has a deadline of its own, shorter than the request's: a client
// dripping its head is closed when it is up, while a body that takes
// longer, its head whole in time, is read to its end.
TEST(LoopbackServerLimitsTest, AHeadMustArriveWithinItsDeadline)
{
    LoopbackLimits limits;
    limits.headDeadline = 300ms;
    limits.requestDeadline = 20s;
    auto server = unsignedServer(limits);
    RawClient dripping(server->port());
    RawClient uploading(server->port());
    uploading.send("POST /body HTTP/1.1\r\nHost: a\r\nContent-Length: 12\r\n\r\n");
    for (int i = 0; i < 6; ++i) {
        dripping.send("X");
        uploading.send("ab");
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_TRUE(dripping.closedWithin(2s)) << "a head that drips past its deadline";
    EXPECT_NE(uploading.readReplies(1, 2s).find("abababababab"), std::string::npos) << "a body slower than the head's deadline";
}

}
}

namespace sprout {
namespace {

std::string postHead(std::string_view path, size_t length)
{
    return "POST " + std::string(path) + " HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 5s)
{
    auto until = Clock::now() + timeout;
    while (!condition() && Clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return condition();
}

// An upload whose body goes to its spool file holds in memory only what
// it keeps there, however much of it has been read, and a body too long
// for memory goes there from its first byte (one of unknown length soon
// after): a crowd of uploads stalled partway leaves the memory bound to
// the others.
TEST(LoopbackServerLimitsTest, StalledSpooledUploadsHoldLittleOfTheMemoryBound)
{
    const std::string chunkedHead = "POST /stalled HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunks = "a000\r\n" + std::string(40 * 1024, 's') + "\r\n";
    const struct {
        const char* name;
        std::string sent;
        size_t spooled;  // of the body's bytes sent
    } cases[] = {
        { "past what a body keeps in memory", postHead("/stalled", 1 << 20) + std::string(300 * 1024, 's'), 300 * 1024 },
        { "within what a body keeps in memory, of a length past it", postHead("/stalled", 1 << 20) + std::string(40 * 1024, 's'),
          40 * 1024 },
        { "chunked, of no length", chunkedHead + chunks, 40 * 1024 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackLimits limits;
        limits.bodyInMemoryBytes = 64 * 1024;
        limits.maxBufferedBytes = 1 << 20;
        auto server = unsignedServer(limits);
        constexpr size_t kStalled = 20;
        std::vector<std::unique_ptr<RawClient>> stalled;
        for (size_t i = 0; i < kStalled; ++i) {
            stalled.push_back(std::make_unique<RawClient>(server->port()));
            stalled.back()->send(c.sent);
        }
        // Once their bytes are in, each holds its head and its body's signed
        // bytes.
        EXPECT_TRUE(waitUntil([&] { return server->bytesSpooled() >= kStalled * c.spooled && server->bytesBuffered() < kStalled * 1024; }))
            << server->bytesSpooled() << " bytes spooled; " << server->bytesBuffered() << " held in memory";
        EXPECT_EQ(server->connectionsOpen(), kStalled) << "a stalled upload within its deadline is kept";

        // Uploads beside them are answered, whole: one read back from its
        // spool file, one kept in memory, and one of no length spooled.
        const std::pair<std::string, std::string> beside[] = {
            { postHead("/next", 600 * 1024) + std::string(600 * 1024, 'n'), std::string(600 * 1024, 'n') },
            { postHead("/next", 60 * 1024) + std::string(60 * 1024, 'n'), std::string(60 * 1024, 'n') },
            { "POST /next HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n", std::string(40 * 1024, 's') },
        };
        for (const auto& [wire, body] : beside) {
            RawClient next(server->port());
            next.send(wire);
            std::string reply = next.readReplies(1);
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << body.size() << ": " << reply.substr(0, 200);
        }
        auto requests = server->requests();
        EXPECT_EQ(requests.size(), std::size(beside));
        for (size_t i = 0; i < std::min(requests.size(), std::size(beside)); ++i)
            EXPECT_EQ(requests[i].body, beside[i].second) << i;
        stalled.clear();
        EXPECT_TRUE(waitUntil([&] { return server->bytesSpooled() == 0 && server->bytesBuffered() == 0; }))
            << server->bytesSpooled() << " spooled, " << server->bytesBuffered() << " held after the clients left";
    }
}

// Bodies spooled at once are bounded across every connection: the one that
// would pass the bound is refused with a status and a reason, the others
// (and bodies small enough for memory) go on, and a spool file gives its
// room back once its body has been answered.
TEST(LoopbackServerLimitsTest, SpooledBodiesTogetherStayWithinTheirBoundOnDisk)
{
    LoopbackLimits limits;
    limits.bodyInMemoryBytes = 1024;
    limits.maxSpooledBytes = 64 * 1024;
    auto server = unsignedServer(limits);

    RawClient first(server->port());
    first.send(postHead("/first", 60000) + std::string(40000, 'a'));
    ASSERT_TRUE(waitUntil([&] { return server->bytesSpooled() >= 40000; })) << server->bytesSpooled();

    struct Refused {
        const char* what;
        std::string bytes;
    };
    const Refused refusedCases[] = {
        { "together past the bound", postHead("/second", 30000) + std::string(30000, 'b') },
        { "past it alone, chunked",
          "POST /chunked HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n" + [] {
              std::string body;
              for (int i = 0; i < 10; ++i)
                  body += "2710\r\n" + std::string(10000, 'c') + "\r\n";
              return body + "0\r\n\r\n";
          }() },
    };
    for (const Refused& refused : refusedCases) {
        SCOPED_TRACE(refused.what);
        RawClient client(server->port());
        client.sendWhileTaken(refused.bytes, 3s);
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind("HTTP/1.1 507", 0), 0u) << reply.substr(0, 200);
        EXPECT_NE(reply.find("no room on disk"), std::string::npos) << reply.substr(0, 300);
        EXPECT_TRUE(client.closedWithin(2s));
    }
    EXPECT_LE(server->bytesSpooled(), limits.maxSpooledBytes);

    RawClient small(server->port());
    small.send(postHead("/small", 1000) + std::string(1000, 'm'));
    EXPECT_EQ(small.readReplies(1).rfind("HTTP/1.1 200", 0), 0u) << "a body kept in memory takes nothing of the bound";

    first.send(std::string(20000, 'a'));
    EXPECT_EQ(first.readReplies(1).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_TRUE(waitUntil([&] { return server->bytesSpooled() == 0; })) << server->bytesSpooled();
    RawClient next(server->port());
    next.send(postHead("/next", 60000) + std::string(60000, 'n'));
    EXPECT_EQ(next.readReplies(1).rfind("HTTP/1.1 200", 0), 0u) << "the room is there again";

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].body, std::string(60000, 'a'));
    EXPECT_EQ(requests[2].body, std::string(60000, 'n'));
}

// A spooled body's file is a descriptor as much as its connection: the two
// together stay within the connection cap (itself within half of what the
// process may open), so a crowd of spooling uploads cannot take the
// descriptors the rest of the process needs, and a real request is still
// served beside them.
TEST(LoopbackServerLimitsTest, SpoolFilesCountAgainstTheConnectionCap)
{
    const std::filesystem::path folder = testScratchFolder() / "spool-descriptors";
    std::filesystem::create_directories(folder);
    LoopbackLimits limits;
    limits.maxConnections = 6;
    limits.bodyInMemoryBytes = 1024;
    limits.spoolFolder = folder;
    auto server = unsignedServer(limits);
    auto spoolFilesOpen = [&] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(entry.path(), ec).string().rfind(folder.string(), 0) == 0)
                ++count;
        }
        return count;
    };

    std::vector<std::unique_ptr<RawClient>> uploads;
    for (size_t i = 0; i < limits.maxConnections; ++i) {
        SCOPED_TRACE("upload " + std::to_string(i + 1));
        uploads.push_back(std::make_unique<RawClient>(server->port()));
        uploads.back()->send(postHead("/stalled", 100000) + std::string(20000, 's'));
        // Read and spooled, or refused, by then.
        std::this_thread::sleep_for(200ms);
        EXPECT_LE(server->connectionsOpen() + spoolFilesOpen(), limits.maxConnections)
            << server->connectionsOpen() << " connections";
    }
    RawClient real(server->port());
    real.send("GET /real HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_NE(real.readReplies(1, 3s).find("\"/real\""), std::string::npos);
    EXPECT_LE(server->connectionsOpen() + spoolFilesOpen(), limits.maxConnections);
    uploads.clear();
    server.reset();
    EXPECT_EQ(spoolFilesOpen(), 0u);
}

}
}

namespace sprout {
namespace {

// The most the server held at once while `act` ran, sampled as it ran.
template <typename Act>
size_t peakBuffered(const LoopbackServer& server, Act act)
{
    std::atomic<bool> done { false };
    std::atomic<size_t> peak { 0 };
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), server.bytesBuffered());
            std::this_thread::sleep_for(1ms);
        }
    });
    act();
    done = true;
    sampler.join();
    return peak;
}

const std::string kChunkedHead = "POST /chunked HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";

// A chunk's size line with its extensions, and the trailers, are held
// whole before they can be judged: each is capped as the head is, however
// its bytes come, and the connection closes past the cap with a reason,
// holding no more than a read's worth meanwhile. One of the size a client
// sends is served.
TEST(LoopbackServerLimitsTest, AChunkLineOrTrailersWithoutEndAreClosedPastTheirCap)
{
    const std::string endless(16 << 20, '0');
    const std::string token(16 << 20, 'e');
    const std::string fields = [] {
        std::string many;
        while (many.size() < (16u << 20))
            many += "T: v\r\n";
        return many;
    }();
    struct Case {
        const char* what;
        std::string start;      // sent after the head
        std::string_view rest;  // then sent while the server takes it
        size_t piece;           // what is sent at a time; 0 for all it takes
        const char* status;     // how the connection is answered
    };
    const Case cases[] = {
        { "a size line of zeros", "", endless, 0, "HTTP/1.1 400" },
        { "a size line of zeros in small pieces", "", endless, 4096, "HTTP/1.1 400" },
        { "a chunk extension", "1;x=", token, 0, "HTTP/1.1 400" },
        { "a size line after a chunk", "1\r\na\r\n", endless, 0, "HTTP/1.1 400" },
        { "a trailer field", "1\r\na\r\n0\r\nX-Trailer: ", token, 0, "HTTP/1.1 431" },
        { "countless trailer fields", "0\r\n", fields, 0, "HTTP/1.1 431" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = unsignedServer();
        RawClient client(server->port());
        size_t sent = 0;
        const size_t peak = peakBuffered(*server, [&] {
            ASSERT_TRUE(client.send(kChunkedHead + c.start));
            if (c.piece == 0) {
                sent = client.sendWhileTaken(c.rest, 10s);
                return;
            }
            for (auto until = Clock::now() + 10s; sent < c.rest.size() && Clock::now() < until; sent += c.piece) {
                if (!client.send(c.rest.substr(sent, c.piece)))
                    break;
                std::this_thread::sleep_for(1ms);
            }
        });
        EXPECT_LT(sent, c.rest.size()) << "the server stopped taking it";
        EXPECT_LT(peak, size_t(4) << 20) << "a read past the cap at most";
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply.substr(0, 200);
        EXPECT_NE(reply.find("64 KB"), std::string::npos) << reply.substr(0, 300);
        EXPECT_TRUE(client.closedWithin(2s));
        EXPECT_EQ(server->requestCount(), 0u);
    }

    // Under the cap, each is taken (the extension's chunk carrying as much
    // as its line takes).
    auto server = unsignedServer();
    const std::pair<std::string, std::string> within[] = {
        { "10000;x=" + std::string(60 * 1024, 'e') + "\r\n" + std::string(64 * 1024, 'a') + "\r\n0\r\n\r\n", std::string(64 * 1024, 'a') },
        { "1\r\na\r\n0\r\nX-Trailer: " + std::string(60 * 1024, 't') + "\r\n\r\n", "a" },
    };
    for (const auto& [wire, body] : within) {
        server->clearRequests();
        RawClient client(server->port());
        client.send(kChunkedHead + wire);
        std::string reply = client.readReplies(1, 3s);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
        auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests[0].body == body) << requests[0].body.size();
    }
}

// A multipart part's head is capped as the request's is: a part whose head
// runs past it leaves the body unparsed, one under it is a part.
TEST(LoopbackServerLimitsTest, AMultipartPartsHeadIsCappedAsTheRequestsIs)
{
    auto server = unsignedServer();
    for (size_t filler : { size_t(60 * 1024), size_t(70 * 1024) }) {
        const std::string body = "--b\r\nContent-Disposition: form-data; name=\"p\"\r\nX-Filler: " + std::string(filler, 'f')
            + "\r\n\r\nx\r\n--b--\r\n";
        RawClient client(server->port());
        client.send("POST /form HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                    + std::to_string(body.size()) + "\r\n\r\n" + body);
        client.readReplies(1, 3s);
    }
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].multipartValid);
    ASSERT_EQ(requests[0].parts.size(), 1u);
    EXPECT_EQ(requests[0].parts[0].content, "x");
    EXPECT_FALSE(requests[1].multipartValid);
    EXPECT_TRUE(requests[1].parts.empty());
}

// The body's bytes as chunks of `chunk` bytes, with the last chunk.
std::string inChunks(std::string_view body, size_t chunk)
{
    std::string wire;
    for (size_t at = 0; at < body.size(); at += chunk) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", std::min(chunk, body.size() - at));
        wire += size;
        wire += body.substr(at, chunk);
        wire += "\r\n";
    }
    return wire + "0\r\n\r\n";
}

// A chunk costs the server the same whatever it carries: a body whose
// chunks carry a few bytes each is refused with a reason once it has come
// to a few kilobytes, rather than read to its end at many times the cost
// of its bytes. Chunks as clients send them (libcurl sends 65524 bytes at a
// time, the last chunk aside), and a short body in small chunks, are taken.
TEST(LoopbackServerLimitsTest, ABodyInChunksOfAFewBytesIsRefusedPastAFewKilobytes)
{
    std::string body(3 << 20, 'c');
    for (size_t i = 0; i < body.size(); i += 997)
        body[i] = static_cast<char>('a' + i % 26);
    struct Case {
        const char* what;
        size_t bytes;
        size_t chunk;
        bool taken;
    };
    const Case cases[] = {
        { "40 KB in chunks of a byte", 40 * 1024, 1, false },
        { "1 MB in chunks of 100 bytes", 1 << 20, 100, false },
        { "3 MB in chunks as libcurl sends them", 3 << 20, 65524, true },
        { "1 MB in chunks of 256 bytes", 1 << 20, 256, true },
        { "1 KB in chunks of a byte", 1024, 1, true },
        { "a byte", 1, 1, true },
    };
    auto server = unsignedServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->clearRequests();
        const std::string sent = std::string(std::string_view(body).substr(0, c.bytes));
        RawClient client(server->port());
        ASSERT_TRUE(client.send(kChunkedHead));
        client.sendWhileTaken(inChunks(sent, c.chunk), 10s);
        std::string reply = client.readReplies(1, 5s);
        if (c.taken) {
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
            auto requests = server->requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_TRUE(requests[0].body == sent) << requests[0].body.size() << " bytes of " << sent.size();
        } else {
            EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply.substr(0, 200);
            EXPECT_NE(reply.find("chunks carry under 256 bytes"), std::string::npos) << reply.substr(0, 300);
            EXPECT_TRUE(client.closedWithin(2s));
            EXPECT_EQ(server->requestCount(), 0u);
        }
    }
}

}
}

namespace sprout {
namespace {

// Signed uploads, each on a connection of its own, sending their bytes as
// fast as the server takes them; one the server has answered or closed is
// followed by another, so the crowd stays as large until it is stopped.
class UploadCrowd {
public:
    UploadCrowd(int port, size_t count, std::string wire)
        : m_port(port)
        , m_wire(std::move(wire))
        , m_sent(count, 0)
        , m_fds(count, -1)
    {
        for (int& fd : m_fds)
            fd = connectTo();
        m_thread = std::thread([this] { run(); });
    }
    ~UploadCrowd()
    {
        m_running = false;
        m_thread.join();
        for (int fd : m_fds)
            ::close(fd);
    }
    UploadCrowd(const UploadCrowd&) = delete;
    UploadCrowd& operator=(const UploadCrowd&) = delete;

    // Uploads the server has finished with, by an answer or a close.
    size_t finished() const { return m_finished; }

private:
    int connectTo() const
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return fd;
    }

    void run()
    {
        while (m_running) {
            std::vector<pollfd> polled;
            for (size_t i = 0; i < m_fds.size(); ++i) {
                char reply[512];
                ssize_t got = ::recv(m_fds[i], reply, sizeof reply, 0);
                bool over = got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                if (!over && m_sent[i] < m_wire.size()) {
                    ssize_t n = ::send(m_fds[i], m_wire.data() + m_sent[i], m_wire.size() - m_sent[i], MSG_NOSIGNAL);
                    if (n > 0)
                        m_sent[i] += static_cast<size_t>(n);
                    over = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                }
                if (over) {
                    ::close(m_fds[i]);
                    m_fds[i] = connectTo();
                    m_sent[i] = 0;
                    ++m_finished;
                }
                polled.push_back({ m_fds[i], static_cast<short>(m_sent[i] < m_wire.size() ? POLLIN | POLLOUT : POLLIN), 0 });
            }
            ::poll(polled.data(), polled.size(), 20);
        }
    }

    const int m_port;
    const std::string m_wire;
    std::vector<size_t> m_sent;
    std::vector<int> m_fds;
    std::atomic<bool> m_running { true };
    std::atomic<size_t> m_finished { 0 };
    std::thread m_thread;
};

// However a crowd of signed uploads frames its bodies, a person's request
// beside them is answered promptly: bodies in chunks of a byte are refused
// after a few kilobytes, and chunks the server takes are read in bounded
// turns, a short request before bodies that have run long.
TEST(LoopbackServerLimitsTest, ACrowdOfBodiesInSmallChunksHoldsBackNoOnesAnswer)
{
    // The crowd's connections take a descriptor on either side, and the
    // server takes at most half of what the process may open.
    rlimit files {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit before = files;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < 4096) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    struct Restore {
        rlimit files;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &files); }
    } restore { before };
    LoopbackServer server("LimitsSalt", [](const RecordedRequest&) { return ScriptedReply::json({ { "ok", 1 } }); });
    server.setRecording(false);
    platform::Settings::shared().set("signSalt", server.salt());
    auto signedHead = [](const std::string& target, std::string_view body, const std::string& length) {
        return "POST " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + freshRequestTime() + "\r\n"
            + length + "\r\n\r\n";
    };
    struct Case {
        const char* what;
        size_t uploads;
        size_t bytes;
        size_t chunk;
    };
    const Case cases[] = {
        { "500 uploads of 40 KB in chunks of a byte", 500, 40 * 1024, 1 },
        { "200 uploads of 1 MB in chunks of 256 bytes", 200, 1 << 20, 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body(c.bytes, 'u');
        UploadCrowd crowd(server.port(), c.uploads,
                          signedHead("/api/upload", body, "Transfer-Encoding: chunked") + inChunks(body, c.chunk));
        std::this_thread::sleep_for(300ms);
        size_t answered = 0;
        for (int i = 0; i < 10; ++i) {
            const std::string mine = R"({"person":)" + std::to_string(i) + "}";
            RawClient person(server.port());
            person.send(signedHead("/api/person", mine, "Content-Length: " + std::to_string(mine.size())) + mine);
            if (person.readReplies(1, 2s).rfind("HTTP/1.1 200", 0) == 0)
                ++answered;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(answered, 10u);
        // The crowd's bodies are read by turns, each as far as the others,
        // so the first is whole only once about all of them have been read
        // (200 MB in chunks of 256 bytes): within the person's requests in
        // a plain build, some seconds after them under ThreadSanitizer,
        // which reads them several times slower. It is waited for, then.
        EXPECT_TRUE(waitUntil([&] { return crowd.finished() > 0; }, 30s)) << "the crowd's uploads were taken or refused meanwhile";
    }
    platform::Settings::shared().reset();
}

// Clients that never take their replies hold no worker while their replies
// wait to be taken, so a person's request is answered meanwhile, however
// few the workers.
TEST(LoopbackServerLimitsTest, ClientsSlowToTakeTheirRepliesHoldBackNoOne)
{
    LoopbackLimits limits;
    limits.workers = 2;
    auto server = unsignedServer(limits);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (size_t i = 0; i < 3 * limits.workers; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        slow.back()->send("GET /huge HTTP/1.1\r\nHost: a\r\n\r\n");
    }
    ASSERT_TRUE(waitUntil([&] { return server->requestCount() == slow.size(); })) << server->requestCount();
    for (int i = 0; i < 3; ++i) {
        RawClient person(server->port());
        person.send("GET /real HTTP/1.1\r\nHost: a\r\n\r\n");
        EXPECT_NE(person.readReplies(1, 2s).find("\"/real\""), std::string::npos);
    }
}

// Replies their clients have not taken fill the memory budget: a request
// read beside them waits for the room they give back, as they are taken,
// their clients go or their deadlines pass, and is answered then (it was
// refused 503 at once, and the requests pipelined behind it never read).
TEST(LoopbackServerLimitsTest, ARequestThatFindsTheBudgetHeldByRepliesWaitsForRoom)
{
    struct Case {
        const char* what;
        // The slow clients' deadline; one of them goes at once otherwise.
        std::chrono::milliseconds deadline;
    };
    for (const Case& c : { Case { "a slow client goes", 10s }, Case { "the slow clients' deadlines pass", 1500ms } }) {
        SCOPED_TRACE(c.what);
        LoopbackLimits limits;
        limits.maxBufferedBytes = 24 << 20;
        limits.requestDeadline = c.deadline;
        auto server = unsignedServer(limits);
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 2; ++i) {
            slow.push_back(std::make_unique<RawClient>(server->port()));
            slow.back()->send("GET /huge HTTP/1.1\r\nHost: a\r\n\r\n");
        }
        ASSERT_TRUE(waitUntil([&] { return server->bytesBuffered() >= limits.maxBufferedBytes; })) << server->bytesBuffered();
        RawClient person(server->port());
        const std::string mine = "mine";
        person.send("POST /person HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\n\r\n" + mine + "GET /next HTTP/1.1\r\nHost: a\r\n\r\n");
        EXPECT_EQ(person.readReplies(1, 300ms), "") << "nothing is answered while there is no room";
        if (c.deadline == 10s)
            slow.front().reset();
        const std::string replies = person.readReplies(2, 5s);
        EXPECT_EQ(occurrences(replies, "HTTP/1.1 200"), 2u) << replies.substr(0, 300);
        EXPECT_NE(replies.find("\"/next\""), std::string::npos) << "the request pipelined behind it is answered too";
    }
}

// The application's own chunked bodies (libcurl's, through HttpUtil) are
// taken whole and signed, small and large alike.
TEST(LoopbackServerLimitsTest, TheApplicationsChunkedBodiesAreTaken)
{
    LoopbackServer server("LimitsSalt", [](const RecordedRequest&) { return ScriptedReply::json({ { "ok", 1 } }); });
    platform::Settings::shared().set("signSalt", server.salt());
    for (size_t bytes : { size_t(100), size_t(70000), size_t(3) << 20 }) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        server.clearRequests();
        std::string picture(bytes, 'p');
        for (size_t i = 0; i < picture.size(); i += 1009)
            picture[i] = static_cast<char>('a' + i % 26);
        int32_t status = 0;
        HttpUtil::httpPostMultipart(server.baseUrl() + "/api/picture", { { "Transfer-Encoding", "chunked" } },
                                    { { "picture", picture } }, &status);
        EXPECT_EQ(status, 200);
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("Transfer-Encoding"), "chunked");
        EXPECT_TRUE(requests[0].signatureValid);
        ASSERT_EQ(requests[0].parts.size(), 1u);
        EXPECT_TRUE(requests[0].parts[0].content == picture) << requests[0].parts[0].content.size();
    }
    platform::Settings::shared().reset();
}

}
}
