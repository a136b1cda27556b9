// The server under both the demo and the tests' fake: a handler that fails
// costs one request a 500, not the server.
#include "demo/loopback_server.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace sprout {
namespace {

TEST(LoopbackServerTest, AFailingHandlerAnswersThatRequest500AndServingGoesOn)
{
    LoopbackServer server("LoopbackSalt", [](const RecordedRequest& request) -> std::optional<ScriptedReply> {
        if (request.path == "/fails")
            throw std::runtime_error("no such row");
        return ScriptedReply::json({ { "ok", true } });
    });
    ASSERT_NE(server.port(), 0);
    platform::Settings::shared().set("signSalt", "LoopbackSalt");

    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(server.baseUrl() + "/fails", {}, nullptr, &status);
    EXPECT_EQ(status, 500);
    EXPECT_EQ(reply.json().value("moreInfo", ""), "the server failed on this request: no such row");
    reply = HttpUtil::httpGet(server.baseUrl() + "/works", {}, nullptr, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply.json().value("ok", false), true);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].signatureValid && requests[0].reqtimeValid);
    server.setRecording(false);
    HttpUtil::httpGet(server.baseUrl() + "/works", {}, nullptr, &status);
    EXPECT_EQ(server.requestCount(), 2u) << "not kept while recording is off";
    platform::Settings::shared().reset();
}

// Sends the bytes on a new connection and reads until the server closes it
// (or two seconds pass); what came back.
std::string exchange(int port, const std::string& bytes)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout { 2, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            reply.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Body sizes from outside are checked before they are added up or read: a
// chunk size near 2^64 or a huge length is refused 413 and a malformed one
// unanswered, that connection closed at once, and the server goes on
// serving.
TEST(LoopbackServerTest, BodySizesThatCannotBeServedCloseTheConnectionAndServingGoesOn)
{
    LoopbackServer server("LoopbackSalt", [](const RecordedRequest&) -> std::optional<ScriptedReply> {
        return ScriptedReply::json({ { "ok", true } });
    });
    ASSERT_NE(server.port(), 0);
    server.setRejectUnsigned(false);
    struct Case {
        std::string head;
        std::string reply;
    };
    const Case cases[] = {
        { "POST /x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffec\r\nabcdef", "HTTP/1.1 413" },
        { "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999\r\n\r\nabc", "HTTP/1.1 413" },
        { "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 12abc\r\n\r\nabc", "" },
    };
    for (const auto& [head, reply] : cases) {
        auto started = std::chrono::steady_clock::now();
        const std::string got = exchange(server.port(), head);
        EXPECT_EQ(reply.empty() ? got : got.substr(0, reply.size()), reply) << head;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "closed, not left waiting: " << head;
    }
    EXPECT_EQ(server.requestCount(), 0u);
    auto served = exchange(server.port(), "GET /works HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    EXPECT_NE(served.find("200"), std::string::npos) << served;
}

}
}
