// The one dial check and the one web-link check every screen goes through:
// only a plain number reaches "tel://", only a web address opens.
#include "app/common/phone/dial.h"
#include "app/common/web/web_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sprout {
namespace {

TEST(DialTest, OnlyDigitsAndALeadingPlusAreDialled)
{
    struct Case {
        const char* number;
        std::optional<std::string> dialled;
    };
    // Spaces and hyphens are dropped, and a plus counts only in front. Another character refuses
    // the whole number instead of being skipped, so "1390001400#2" does not turn into a different
    // number. With no digit left, as in "+" or "- -", there is nothing to dial.
    const std::vector<Case> cases {
        { "13900014002", "13900014002" },
        { "139 0001-4002", "13900014002" },
        { "+86 139 0001 4002", "+8613900014002" },
        { "010-1234 5678", "01012345678" },
        { "1390001400#2", std::nullopt },
        { "139?a=1", std::nullopt },
        { "137;rm", std::nullopt },
        { "13+9", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "- -", std::nullopt },
        { "tel://1390", std::nullopt },
        { "javascript:1", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialableNumber(c.number), c.dialled) << c.number;
}

TEST(WebLinkTest, OnlyWebAddressesOpen)
{
    EXPECT_EQ(webLinkAddress("http://example.com/a"), "http://example.com/a");
    // The scheme may be in capitals, and the address comes back just as it was written.
    EXPECT_EQ(webLinkAddress("HTTPS://example.com"), "HTTPS://example.com");
    EXPECT_EQ(webLinkAddress("www.example.com/a"), "www.example.com/a");
    // The colon before a port does not make the host a scheme, so this passes while "javascript:"
    // below does not.
    EXPECT_EQ(webLinkAddress("www.example.com:8080/a"), "www.example.com:8080/a");
    EXPECT_EQ(webLinkAddress("javascript:alert(1)"), std::nullopt);
    EXPECT_EQ(webLinkAddress("file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(webLinkAddress(""), std::nullopt);
}

}
}
