// Clients that reset their connections while their requests wait: the
// server lets each go when the reset comes, its descriptor and its waiting
// work with it, so the connection cap counts live clients only.
#include "demo/loopback_server.h"

#include "support/loopback_socket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the handler's one worker on "/hold" until released, and counts the
// work done.
class HeldHandler {
public:
    LoopbackServer::Handler handler()
    {
        return [this](const RecordedRequest& request) -> std::optional<ScriptedReply> {
            if (request.path == "/hold") {
                std::unique_lock lock(m_mutex);
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_released; });
                ++m_finished;
                return ScriptedReply::json({ { "held", true } });
            }
            if (request.path == "/late") {
                ScriptedReply reply = ScriptedReply::json({ { "late", true } });
                reply.delay = 60s;
                return reply;
            }
            ++m_worked;
            return ScriptedReply::json({ { "path", request.path } });
        };
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Requests worked on besides the held one, and held ones finished.
    int worked() const { return m_worked.load(); }
    int finished() const { return m_finished.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held { false };
    bool m_released { false };
    std::atomic<int> m_worked { 0 };
    std::atomic<int> m_finished { 0 };
};

int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Closes the socket with a reset (no orderly close), as a client that gives
// up on a request does.
void reset(int fd)
{
    linger abrupt { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd);
}

int ask(int port, const std::string& path)
{
    const int fd = connectToLoopback(port);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n";
    if (fd >= 0)
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

// What came back within the time, until the server closed or a whole head
// was in.
std::string replyHead(int fd, std::chrono::milliseconds timeout)
{
    std::string received;
    const auto deadline = Clock::now() + timeout;
    while (received.find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) {
        pollfd polled { fd, POLLIN, 0 };
        if (::poll(&polled, 1, 50) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        received.append(chunk, static_cast<size_t>(n));
    }
    return received;
}

template <typename Condition>
bool within(std::chrono::milliseconds timeout, Condition condition)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(LoopbackServerResetsTest, AResetConnectionGivesUpItsDescriptorAndItsWaitingWorkAtOnce)
{
    // Every connection of the cap but the held one's waits: its request
    // queued behind the one worker, or its reply held back by a delay.
    struct Case {
        const char* what;
        const char* path;
    };
    for (const Case& waiting : { Case { "queued for a worker", "/work" }, Case { "its reply not yet sent", "/late" } }) {
        SCOPED_TRACE(waiting.what);
        HeldHandler held;
        LoopbackLimits limits;
        limits.workers = 1;
        limits.maxConnections = 6;
        LoopbackServer server("ResetsSalt", held.handler(), limits);
        server.setRejectUnsigned(false);
        ASSERT_NE(server.port(), 0);

        // The delayed replies are made before the worker is held.
        std::vector<int> clients;
        const bool late = std::string(waiting.path) == "/late";
        for (int i = 0; late && i < 5; ++i)
            clients.push_back(ask(server.port(), waiting.path));
        ASSERT_TRUE(!late || server.waitForRequests(5, 5s));
        const int holder = ask(server.port(), "/hold");
        ASSERT_TRUE(held.waitUntilHeld());
        for (int i = 0; !late && i < 5; ++i)
            clients.push_back(ask(server.port(), waiting.path));
        ASSERT_TRUE(within(5s, [&] { return server.connectionsOpen() == 6; }));
        {
            // Full of connections being answered: a new one has no room.
            const int refused = ask(server.port(), "/work");
            EXPECT_NE(replyHead(refused, 5s).find("503"), std::string::npos);
            ::close(refused);
        }

        const int before = openDescriptors();
        for (int fd : clients)
            reset(fd);
        EXPECT_TRUE(within(5s, [&] { return server.connectionsOpen() == 1; }))
            << server.connectionsOpen() << " connections still open after their clients reset them";
        // The clients' five and the server's five.
        EXPECT_TRUE(within(5s, [&] { return openDescriptors() <= before - 10; })) << openDescriptors() << " descriptors against " << before;

        // The cap has room again: a new client is taken and answered once
        // the worker is free, and the reset clients' work was never done.
        const int next = ask(server.port(), "/next");
        EXPECT_TRUE(within(5s, [&] { return server.connectionsOpen() == 2; }));
        // The held request, whose client goes while it is worked on, is
        // finished all the same.
        reset(holder);
        held.release();
        const std::string head = replyHead(next, 5s);
        EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
        EXPECT_EQ(held.worked(), 1) << "only the new client's request is worked on";
        EXPECT_TRUE(within(5s, [&] { return held.finished() == 1; }));
        ::close(next);
    }
}

}
}
