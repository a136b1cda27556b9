// The transport keeps its connections: requests to one server go out on
// connections already open, from one thread or several, and a connection
// the server has closed meanwhile is replaced without a failed request.
#include "service/http_util.h"

#include "demo/loopback_server.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sprout {
namespace {

using namespace std::chrono_literals;

// Checks how HttpUtil reuses its connections by comparing the connections a LoopbackServer
// accepted with the requests it recorded. The fixture puts the signing salt into the shared
// settings, the same value each server is built with, so signatures can be verified, and resets
// the settings afterwards. More connections than expected mean that reuse failed, and more
// requests than were made mean that one was sent twice.
class HttpUtilConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Settings::shared().set("signSalt", "ConnectionSalt"); }
    void TearDown() override { platform::Settings::shared().reset(); }

    // Returns the path and body of the request, so that a reply can be matched to the request that
    // caused it.
    static LoopbackServer::Handler echo()
    {
        return [](const RecordedRequest& request) -> std::optional<ScriptedReply> {
            return ScriptedReply::json({ { "path", request.path }, { "body", request.body } });
        };
    }
};

TEST_F(HttpUtilConnectionTest, SequentialRequestsOfEveryVerbShareOneConnection)
{
    LoopbackServer server("ConnectionSalt", echo());
    ASSERT_NE(server.port(), 0);
    for (int i = 0; i < 10; ++i) {
        int32_t status = 0;
        // Even rounds send a GET without a body and odd rounds a PUT with one; the multipart
        // upload after the loop is request eleven on the same connection.
        HttpResult reply = i % 2 == 0
            ? HttpUtil::httpGet(server.baseUrl() + "/get/" + std::to_string(i), {}, nullptr, &status)
            : HttpUtil::httpPut(server.baseUrl() + "/put", {}, { { "n", i } }, &status);
        EXPECT_EQ(status, 200) << i;
        EXPECT_TRUE(reply.isJson()) << i;
    }
    HttpUtil::httpPostMultipart(server.baseUrl() + "/upload", {}, { { "p", "bytes" } });

    EXPECT_EQ(server.requestCount(), 11u);
    for (const RecordedRequest& request : server.requests())
        EXPECT_TRUE(request.signatureValid && request.reqtimeValid) << request.target;
    EXPECT_EQ(server.connectionsAccepted(), 1u);
}

TEST_F(HttpUtilConnectionTest, ConcurrentRequestsUseAtMostAConnectionEachAndReuseThem)
{
    LoopbackServer server("ConnectionSalt", echo());
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::atomic<int> answered { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                int32_t status = 0;
                HttpUtil::httpGet(server.baseUrl() + "/t/" + std::to_string(t), {}, nullptr, &status);
                answered += status == 200 ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(answered.load(), kThreads * kEach);
    // An upper bound, not an equality: four threads have at most four requests under way, so the
    // 40 requests need no more than four connections, and fewer if the threads hardly overlap.
    EXPECT_LE(server.connectionsAccepted(), static_cast<size_t>(kThreads));
}

TEST_F(HttpUtilConnectionTest, AConnectionTheServerClosedIsReplacedWithoutAFailedOrDoubledRequest)
{
    LoopbackLimits limits;
    // Short enough that the server drops the idle connection while the test waits.
    limits.idleTimeout = 100ms;
    LoopbackServer server("ConnectionSalt", echo(), limits);
    int32_t status = 0;
    HttpUtil::httpPut(server.baseUrl() + "/first", {}, { { "n", 1 } }, &status);
    ASSERT_EQ(status, 200);
    // Polls with a five second limit, so a connection that stays open fails the assertion below
    // and does not hang the test.
    auto until = std::chrono::steady_clock::now() + 5s;
    while (server.connectionsOpen() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server.connectionsOpen(), 0u) << "the server closed the idle connection";

    HttpResult reply = HttpUtil::httpPut(server.baseUrl() + "/second", {}, { { "n", 2 } }, &status);

    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply.json().value("path", ""), "/second");
    // A second PUT delivered twice would make this three.
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.connectionsAccepted(), 2u);
}

}
}
