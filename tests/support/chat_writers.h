#pragma once

// A client of the demo on the wire, for the tests and the benchmarks alike:
// requests signed as the application signs them (with the salt of the
// "signSalt" setting), a sign-in, and writers that send class chat texts
// one after another, each on a kept connection and under a session of its
// own, on threads of their own, until stopped, keeping the texts a 200
// answered so that each can be looked for in the school afterwards.
// Header-only.

#include "loopback_socket.h"

#include "service/http_util.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace sprout {

// A request signed as the application signs it.
inline std::string signedWireRequest(const std::string& method, const std::string& target, const std::string& body)
{
    return method + " " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: "
        + std::to_string(static_cast<long long>(std::time(nullptr))) + "500\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One reply read off a connection; its status, 0 when none came whole.
inline int readWireReply(int fd, std::string& body)
{
    std::string bytes;
    char chunk[16 * 1024];
    size_t end = std::string::npos;
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    const std::string head = bytes.substr(0, end);
    const size_t at = head.find("Content-Length: ");
    const size_t length = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 16, nullptr, 10);
    body = bytes.substr(end + 4);
    while (body.size() < length) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return 0;
        body.append(chunk, static_cast<size_t>(n));
    }
    return head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
}

// A request on a connection of its own; its status and body.
inline int wireExchange(int port, const std::string& request, std::string& body)
{
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return 0;
    timeval patience { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    const int status = sent ? readWireReply(fd, body) : 0;
    ::close(fd);
    return status;
}

// A new session of the account (the parent 张伟 unless another is named);
// empty when refused.
inline std::string wireSignIn(int port, const std::string& account = "13900000001")
{
    std::string body;
    if (wireExchange(port, signedWireRequest("PUT", "/api/rest/v4/login", R"({"account":")" + account + R"(","password":"sprout2026"})"), body) != 200)
        return {};
    const auto reply = nlohmann::json::parse(body, nullptr, false);
    return reply.is_object() ? reply.value("userLoginResult", nlohmann::json::object()).value("sessionKey", std::string()) : std::string();
}

class ChatWriters {
public:
    // One writer for each session; their texts are "PREFIX WRITER-NUMBER".
    ChatWriters(int port, const std::vector<std::string>& sessions, std::string prefix)
        : m_writers(sessions.size())
    {
        for (size_t i = 0; i < sessions.size(); ++i)
            m_threads.emplace_back([this, port, session = sessions[i], prefix, i] { write(port, session, prefix + " " + std::to_string(i), m_writers[i]); });
    }
    ~ChatWriters() { stop(); }
    ChatWriters(const ChatWriters&) = delete;
    ChatWriters& operator=(const ChatWriters&) = delete;

    // Ends the writing, each writer after the text it is sending.
    void stop()
    {
        m_stop = true;
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

    // Once stopped: the texts answered 200, the requests that were not
    // (none came, or another status), and the slowest answer.
    std::vector<std::string> acknowledged() const
    {
        std::vector<std::string> texts;
        for (const Writer& writer : m_writers)
            texts.insert(texts.end(), writer.kept.begin(), writer.kept.end());
        return texts;
    }
    int failed() const
    {
        int count = 0;
        for (const Writer& writer : m_writers)
            count += writer.failed;
        return count;
    }
    double slowestMs() const
    {
        double slowest = 0;
        for (const Writer& writer : m_writers)
            slowest = std::max(slowest, writer.slowestMs);
        return slowest;
    }

private:
    struct Writer {
        std::vector<std::string> kept;
        double slowestMs { 0 };
        int failed { 0 };
    };

    void write(int port, const std::string& session, const std::string& name, Writer& writer)
    {
        int fd = -1;
        for (int i = 0; !m_stop; ++i) {
            if (fd < 0) {
                fd = connectToLoopback(port);
                timeval patience { 10, 0 };
                if (fd >= 0)
                    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            }
            const std::string text = name + "-" + std::to_string(i);
            const std::string put = signedWireRequest("PUT", "/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session, text);
            const auto asked = std::chrono::steady_clock::now();
            std::string body;
            const bool sent = fd >= 0 && ::send(fd, put.data(), put.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(put.size());
            const int status = sent ? readWireReply(fd, body) : 0;
            writer.slowestMs = std::max(writer.slowestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            if (status == 200) {
                writer.kept.push_back(text);
                continue;
            }
            ++writer.failed;
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            // A demo that is gone is not asked again at once.
            if (status == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (fd >= 0)
            ::close(fd);
    }

    std::atomic<bool> m_stop { false };
    std::vector<Writer> m_writers;
    std::vector<std::thread> m_threads;
};

}
