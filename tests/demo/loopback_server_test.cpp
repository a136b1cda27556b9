// The server under both the demo and the tests' fake: a handler that fails
// costs one request a 500, not the server.
#include "demo/loopback_server.h"

#include "service/http_util.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

}
}
