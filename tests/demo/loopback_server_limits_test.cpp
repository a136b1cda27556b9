// The server's connections: kept open between requests, bounded in number
// and in time, and never able to hold up its shutdown.
#include "demo/loopback_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
    EXPECT_EQ(requests[0].body, std::string(100, 'b')) << "only the signed bytes were read";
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
