// The demo's server as a client meets it on the wire: requests sent whole
// before a half-close are each answered and kept once, and what is read on
// a reader of its own sees every change answered before it.
#include "demo/demo_backend.h"

#include "support/loopback_socket.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {


// A request signed as the application signs it; `close` asks for the
// connection to end after its reply.
std::string signedRequest(const std::string& method, const std::string& target, const std::string& body, bool close)
{
    const std::string reqtime = std::to_string(static_cast<long long>(std::time(nullptr))) + "500";
    return method + " " + HttpUtil::signUri(target, body) + " HTTP/1.1\r\nHost: a\r\nreqtime: " + reqtime
        + "\r\nContent-Type: text/plain;charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"
        + (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

// Sends the bytes on a connection of its own, closes its sending side when
// asked, and reads until the demo closes it (or a read waits 10 s).
std::string exchange(int port, const std::string& bytes, bool halfClose)
{
    const int fd = connectToLoopback(port);
    std::string received;
    if (fd < 0)
        return received;
    timeval patience { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        if (halfClose)
            ::shutdown(fd, SHUT_WR);
        char chunk[16 * 1024];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            received.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return received;
}

// The body of the one reply in `reply`, as JSON.
nlohmann::json replyJson(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? nlohmann::json() : nlohmann::json::parse(reply.substr(end + 4), nullptr, false);
}

class DemoServingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        demo = DemoBackend::start(DemoBackend::defaultFixture(), &error);
        ASSERT_TRUE(demo) << error;
        platform::Settings::shared().set("signSalt", demo->salt());
        session = signIn();
        ASSERT_FALSE(session.empty());
    }
    void TearDown() override
    {
        demo.reset();
        platform::Settings::shared().reset();
    }

    // A new session of the parent 张伟.
    std::string signIn()
    {
        const std::string body = R"({"account":"13900000001","password":"sprout2026"})";
        return replyJson(exchange(demo->port(), signedRequest("PUT", "/api/rest/v4/login", body, true), false))
            .value("userLoginResult", nlohmann::json::object())
            .value("sessionKey", std::string());
    }

    std::string sendChat(const std::string& text, bool close) const
    {
        return signedRequest("PUT", "/api/rest/v1/chat/send/1/101?type=1&sessionKey=" + session, text, close);
    }

    std::unique_ptr<DemoBackend> demo;
    std::string session;
};

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Chat texts sent back to back in one write, the client then closing its
// sending side (as a client that has said all it will does): each is
// answered, in order, and kept once (the second of two went unanswered
// and unkept in most runs).
TEST_F(DemoServingTest, ChatTextsSentBeforeAHalfCloseAreEachAnsweredAndKeptOnce)
{
    for (int count : { 2, 10 }) {
        SCOPED_TRACE(std::to_string(count) + " texts");
        std::vector<std::string> texts;
        std::string wire;
        for (int i = 0; i < count; ++i) {
            texts.push_back("说完就关 " + std::to_string(count) + "-" + std::to_string(i));
            wire += sendChat(texts.back(), false);
        }
        const std::string replies = exchange(demo->port(), wire, true);
        EXPECT_EQ(occurrences(replies, "HTTP/1.1 200 OK"), static_cast<size_t>(count)) << replies;
        size_t at = 0;
        for (const std::string& text : texts) {
            at = replies.find(text, at);
            EXPECT_NE(at, std::string::npos) << "no answer, or one out of order, for " << text;
        }
        const auto kept = demo->messageContents(1, 101);
        for (const std::string& text : texts)
            EXPECT_EQ(std::count(kept.begin(), kept.end(), text), 1) << text;
    }
}

// Texts sent and read back at once from several connections: each read,
// on a reader of its own beside the others, finds the text its sender was
// answered for just before, and every text is kept once.
TEST_F(DemoServingTest, AReadFindsEveryChangeAnsweredBeforeIt)
{
    constexpr int kSenders = 6;
    constexpr int kTexts = 15;
    std::atomic<int> found { 0 };
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            for (int i = 0; i < kTexts; ++i) {
                const std::string text = "读到刚写的 " + std::to_string(sender) + "-" + std::to_string(i);
                const nlohmann::json sent = replyJson(exchange(demo->port(), sendChat(text, true), false));
                if (!sent.is_object() || !sent.contains("updateTime"))
                    continue;
                const int64_t before = sent["updateTime"].get<int64_t>() - 1;
                const std::string fetch = "/api/rest/v1/chat/fetch/update/" + std::to_string(before) + "/profile?syncTime="
                    + std::to_string(before) + "&sessionKey=" + session;
                const nlohmann::json page = replyJson(exchange(demo->port(), signedRequest("GET", fetch, "", true), false));
                for (const auto& message : page.value("chatMsgs", nlohmann::json::array()))
                    if (message.value("content", std::string()) == text) {
                        ++found;
                        break;
                    }
            }
        });
    }
    for (auto& thread : senders)
        thread.join();
    EXPECT_EQ(found.load(), kSenders * kTexts);
    const auto kept = demo->messageContents(1, 101);
    for (int sender = 0; sender < kSenders; ++sender)
        for (int i = 0; i < kTexts; ++i) {
            const std::string text = "读到刚写的 " + std::to_string(sender) + "-" + std::to_string(i);
            EXPECT_EQ(std::count(kept.begin(), kept.end(), text), 1) << text;
        }
}

}
}
