// What a chat fetches for the content of a received message, and which
// tapped links it opens.
#include "app/features/class_chat/chat_address.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sprout {
namespace {

// Fixes the two hosts that count as our own, so the expected addresses in the cases can be written
// out in full.
class ChatAddressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One base has no port and the other names 8443, so the cases can tell a match on host
        // alone from a match on host and port.
        platform::Settings::shared().set("fileHostBase", "http://file.example.test");
        platform::Settings::shared().set("imageHostBase", "https://img.example.test:8443");
    }
    void TearDown() override
    {
        // The settings object is shared by the whole process; a base left behind would reach later
        // tests.
        platform::Settings::shared().clear("fileHostBase");
        platform::Settings::shared().clear("imageHostBase");
    }
};

TEST_F(ChatAddressTest, MediaComesOnlyFromServerPathsAndOurOwnHosts)
{
    struct Case {
        const char* content;
        std::optional<std::string> file;
    };
    // A server path is joined to the file host, while an accepted full address comes back
    // unchanged, upper case included. The refused rows put our host name where it is not the host:
    // as a prefix of a longer name, in a query, or before an "@".
    const Case cases[] = {
        { "/chat/video/1.mp4", "http://file.example.test/chat/video/1.mp4" },
        { "http://file.example.test/v/2.mp4", "http://file.example.test/v/2.mp4" },
        { "HTTP://FILE.example.test/v/2.mp4", "HTTP://FILE.example.test/v/2.mp4" },
        { "https://file.example.test/v/3.mp4", "https://file.example.test/v/3.mp4" },
        { "https://img.example.test:8443/p.jpg", "https://img.example.test:8443/p.jpg" },
        // Another port of our host is another server.
        { "https://img.example.test/p.jpg", std::nullopt },
        { "http://file.example.test:81/v.mp4", std::nullopt },
        { "http://file.example.test.evil.test/v.mp4", std::nullopt },
        { "http://evil.test/?file.example.test", std::nullopt },
        { "http://file.example.test@evil.test/v.mp4", std::nullopt },
        { "http://elsewhere.test/v.mp4", std::nullopt },
        { "//evil.test/v.mp4", std::nullopt },
        { "/chat/a b.mp4", std::nullopt },
        { "/chat\\..\\x", std::nullopt },
        { "ftp://file.example.test/v.mp4", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "javascript:alert(1)", std::nullopt },
        { "chat/relative.mp4", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chatFileAddress(c.content), c.file) << c.content;
        // Pictures follow the same rule; a server path gets the image host
        // and its size rule.
        EXPECT_EQ(chatImageAddress(c.content, 2).has_value(), c.file.has_value()) << c.content;
    }
    // The loop only compares whether a picture address exists; this pins its form: image host, the
    // path, then "@!" and a size suffix whose text is left open.
    auto picture = chatImageAddress("/files/p.jpg", 2);
    // Stops here when there is no address, as the next line dereferences it.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->starts_with("https://img.example.test:8443/files/p.jpg@!")) << *picture;
}

TEST_F(ChatAddressTest, TappedLinksOpenOnlyAsWebPages)
{
    struct Case {
        const char* link;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        { "http://www.example.com/a?b=1", "http://www.example.com/a?b=1" },
        { "HTTPS://example.com", "HTTPS://example.com" },
        { "www.example.com/path", "www.example.com/path" },
        { "www.example.com:8080/path", "www.example.com:8080/path" },
        { "example.com", "example.com" },
        { "tel:13800000000", std::nullopt },
        { "javascript:alert(1)", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "sprout://open", std::nullopt },
        { "http:no-slashes", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chatLinkAddress(c.link), c.opened) << c.link;
}

}
}
