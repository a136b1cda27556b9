// The raw upload helpers against the fake back end: what goes on the wire
// and which replies count as a text.
#include "service/cloud_manager.h"
#include "service/service_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sprout {
namespace {

// Checks the helpers that send a raw or multipart body and hand back the reply as optional text,
// plus the retry loop used for picture uploads. The fixture tests script a reply, call the shared
// manager and compare the text and the recorded request. The retry test needs no back end: it
// passes two counting lambdas to the loop and compares the counts.
class CloudManagerPostInfoTest : public ServiceTest {
protected:
    CloudManager& manager = CloudManager::sharedInstance();
};

TEST_F(CloudManagerPostInfoTest, RawBodiesGoOutAsTheyAreWithTheirVerb)
{
    backend.on("PUT", "/up", ScriptedReply::text("17"));
    backend.on("POST", "/up", ScriptedReply::text("18"));

    // The length must be given because the third byte is zero; without it the string would end
    // after two bytes.
    std::string bytes("\xff\xd8\x00\x01", 4);
    EXPECT_EQ(manager.putData(bytes, url("/up?sessionKey=K")), "17");
    auto put = backend.lastRequest();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.body, bytes);

    // A missing body still sends the request, with nothing in it.
    EXPECT_EQ(manager.postData(std::nullopt, url("/up?sessionKey=K")), "18");
    auto post = backend.lastRequest();
    EXPECT_EQ(post.method, "POST");
    EXPECT_TRUE(post.body.empty());
}

TEST_F(CloudManagerPostInfoTest, MultipartSendsOneNamedPartPerEntry)
{
    backend.on("POST", "/mp", ScriptedReply::text("ok"));
    backend.on("PUT", "/mp", ScriptedReply::text("ok"));

    MultipartParts parts { { "video", "VIDEO-BYTES" }, { "thumb", "THUMB-BYTES" } };
    EXPECT_EQ(manager.postMultipart(parts, url("/mp")), "ok");
    auto post = backend.lastRequest();
    EXPECT_EQ(post.method, "POST");
    EXPECT_NE(post.body.find("name=\"video\""), std::string::npos);
    EXPECT_NE(post.body.find("VIDEO-BYTES"), std::string::npos);
    EXPECT_NE(post.body.find("name=\"thumb\""), std::string::npos);

    EXPECT_EQ(manager.putMultipart(parts, url("/mp")), "ok");
    EXPECT_EQ(backend.lastRequest().method, "PUT");
}

TEST_F(CloudManagerPostInfoTest, ReplyTextRules)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<std::string> expected;
    };
    // Text counts at 200 and 201, even when it is labelled as JSON, like the bare 42. Objects,
    // arrays, an empty reply, a failed status and a lost connection all give no value.
    const Case cases[] = {
        { "bare number", ScriptedReply::text("42", 200, "application/json"), "42" },
        { "plain text", ScriptedReply::text("5,6"), "5,6" },
        { "object without text", ScriptedReply::json({ { "id", 3 } }), std::nullopt },
        { "array", ScriptedReply::json(nlohmann::json::array({ 1, 2 })), std::nullopt },
        { "no content", ScriptedReply::noContent(), std::nullopt },
        { "server error", ScriptedReply::text("42", 500), std::nullopt },
        { "created", ScriptedReply::text("9", 201), "9" },
        { "no reply", ScriptedReply::dropped(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.on("PUT", "/r", c.reply);
        EXPECT_EQ(manager.putData(std::string("x"), url("/r")), c.expected);
    }
}

TEST(PictureUploadRetries, StopsAtTheFirstSuccessOrAfterThreeAttempts)
{
    struct Case {
        int failuresBeforeSuccess;
        bool expected;
        int attempts;
    };
    for (Case c : { Case { 0, true, 1 }, Case { 2, true, 3 }, Case { 5, false, kPictureUploadAttempts } }) {
        int before = 0;
        int attempts = 0;
        // With two failures the second lambda compares 1 > 2, 2 > 2 and 3 > 2, so the third
        // attempt succeeds. With five it is still false when the limit is reached. The first
        // lambda runs once before each attempt, the first one included.
        bool sent = uploadPictureWithRetries([&] { ++before; }, [&] { return ++attempts > c.failuresBeforeSuccess; });
        EXPECT_EQ(sent, c.expected);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(before, attempts);
    }
}

}
}
