// The demo's server as a client meets it on the wire: requests sent whole
// before a half-close are each answered and kept once, what is read on a
// reader of its own sees every change answered before it, and a HEAD is
// answered as its GET without the body.
#include "demo/demo_backend.h"
#include "demo/demo_support.h"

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
#include <cstdlib>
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

// A reply read off the wire.
struct WireReply {
    std::string statusLine;
    std::string contentType;
    std::string contentLength;
    std::string body;
};

// The value of a header of the head (case as the server writes it).
std::string headerOf(const std::string& head, const std::string& name)
{
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 4;
    return head.substr(from, head.find("\r\n", from) - from);
}

// The replies in `bytes`, one for each entry of `bodiless` (whether that
// reply carries no body, as a HEAD's); `rest` is what follows them.
std::vector<WireReply> splitReplies(const std::string& bytes, const std::vector<bool>& bodiless, std::string& rest)
{
    std::vector<WireReply> replies;
    size_t at = 0;
    for (const bool noBody : bodiless) {
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos)
            break;
        const std::string head = bytes.substr(at, end + 2 - at);
        WireReply reply { head.substr(0, head.find("\r\n")), headerOf(head, "Content-Type"), headerOf(head, "Content-Length"), {} };
        at = end + 4;
        if (!noBody) {
            const size_t length = std::strtoul(reply.contentLength.c_str(), nullptr, 10);
            reply.body = bytes.substr(at, length);
            at += reply.body.size();
        }
        replies.push_back(std::move(reply));
    }
    rest = bytes.substr(std::min(at, bytes.size()));
    return replies;
}

// A HEAD of each route the application reads is answered with its GET's
// status line, type and length, and no body (every HEAD was answered 404):
// a HEAD, its GET and a HEAD again, pipelined on one connection, come back
// as two heads around the GET's whole reply and nothing more. A picture's
// HEAD comes unsigned, as its GET may.
TEST_F(DemoServingTest, AHeadIsAnsweredAsItsGetWithoutTheBody)
{
    const std::string withSession = "sessionKey=" + session;
    struct Route {
        const char* name;
        std::string target;
        bool isSigned;
        const char* status;
    };
    const Route routes[] = {
        { "the version", "/api/rest/version", true, "HTTP/1.1 200 OK" },
        { "the relation sync", "/api/rest/v1/relation/syncdata?" + withSession, true, "HTTP/1.1 200 OK" },
        { "the chat page", "/api/rest/v1/chat/fetch/update/0/profile?syncTime=0&" + withSession, true, "HTTP/1.1 200 OK" },
        { "a class's albums", "/api/rest/class/album/351/101/list?minUpdateTime=0&" + withSession, true, "HTTP/1.1 200 OK" },
        { "an album's detail", "/api/rest/class/album/351/10020/detail?" + withSession, true, "HTTP/1.1 200 OK" },
        { "a picture", "/demo/pictures/moment-1.png", false, "HTTP/1.1 200 OK" },
        { "a picture at a size", "/demo/pictures/moment-2.png@!200x200", false, "HTTP/1.1 200 OK" },
        { "a picture there is not", "/demo/pictures/none.png", false, "HTTP/1.1 404 Not Found" },
        { "a route the demo does not serve", "/api/rest/v9/nothing?" + withSession, true, "HTTP/1.1 404 Not Found" },
        { "the sync without a session", "/api/rest/v1/relation/syncdata", true, "HTTP/1.1 401 Unauthorized" },
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto ask = [&](const char* method, bool close) {
            return route.isSigned ? signedRequest(method, route.target, "", close)
                                  : std::string(method) + " " + route.target + " HTTP/1.1\r\nHost: a\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
        };
        std::string rest;
        const auto replies = splitReplies(exchange(demo->port(), ask("HEAD", false) + ask("GET", false) + ask("HEAD", true), false),
            { true, false, true }, rest);
        ASSERT_EQ(replies.size(), 3u);
        EXPECT_EQ(rest, "") << "a HEAD's reply carried a body";
        const WireReply& get = replies[1];
        EXPECT_EQ(get.statusLine, route.status);
        EXPECT_EQ(get.body.size(), std::strtoul(get.contentLength.c_str(), nullptr, 10)) << "the GET's reply came whole";
        for (const WireReply* head : { &replies[0], &replies[2] }) {
            EXPECT_EQ(head->statusLine, get.statusLine);
            EXPECT_EQ(head->contentType, get.contentType);
            EXPECT_EQ(head->contentLength, get.contentLength);
        }
    }
}

// A HEAD of a fetch that marks what it brings (the inbox's new messages,
// stamped with the time of the fetch that brings them) marks nothing: the
// GET an hour later still brings them as new, stamped then.
TEST_F(DemoServingTest, AHeadKeepsNothingItsGetWouldChange)
{
    // The parent's fresh messages, 21181 to 21184, come after 21180.
    const std::string inbox = "/api/rest/v4/user/message/list/sync/new/21180?sessionKey=" + session;
    const std::string head = exchange(demo->port(), signedRequest("HEAD", inbox, "", true), false);
    ASSERT_EQ(head.substr(0, head.find("\r\n")), "HTTP/1.1 200 OK");
    constexpr int64_t kHour = 3'600'000;
    demoMoveClock(kHour);
    struct PutBack {
        ~PutBack() { demoMoveClock(0); }
    } putBack;
    const int64_t later = demoNowMs();
    const nlohmann::json page = replyJson(exchange(demo->port(), signedRequest("GET", inbox, "", true), false));
    int fresh = 0;
    for (const auto& message : page.value("userMessages", nlohmann::json::array())) {
        const int64_t id = message.value("id", int64_t(0));
        if (id < 21181 || id > 21184)
            continue;
        ++fresh;
        EXPECT_GE(message.value("createTime", int64_t(0)), later) << "message " << id << " was stamped by the HEAD";
    }
    EXPECT_EQ(fresh, 4);
}

}
}
