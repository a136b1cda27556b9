// The request signature and its Base64 coder, without the network.
#include "service/http_util.h"
#include "service/public_util.h"
#include "service/rest_sign.h"
#include "support/fake_backend.h"

#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

namespace sprout {
namespace {

// Signs addresses with HttpUtil::signUri, cuts the signature out again with signatureOf, and
// compares signatures or has the fake back end verify them. Lower down, REST_sign is called
// directly for its argument checks, and the Base64 coder is tested in both directions. The salt
// lives in process-wide settings, so the fixture sets it before each test and clears it
// afterwards; the Base64 tests need no salt and do without the fixture.
class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Settings::shared().set("signSalt", FakeBackend::kTestSalt); }
    void TearDown() override { platform::Settings::shared().clear("signSalt"); }
};

// Returns everything after the first "sign=", so it relies on the signature being the last
// parameter and on no earlier "sign=" in the address. Without one it returns an empty string.
std::string signatureOf(std::string_view signedUri)
{
    size_t at = signedUri.find("sign=");
    return at == std::string_view::npos ? std::string() : std::string(signedUri.substr(at + 5));
}

TEST_F(SignatureTest, SignUriAppendsTheSignatureAsTheLastQueryParameter)
{
    struct Case {
        std::string uri;
        std::string body;
    };
    const std::vector<Case> cases {
        { "http://api.example:80/api/rest/v4/checkdata", "" },
        { "http://api.example:80/api/rest/v4/checkdata?sessionKey=a%2Bb", "" },
        { "http://127.0.0.1:8080/rest/search/topic?offset=0&groupId=1", "keyword" },
        { "http://api.example:80/api/rest/v1/login", std::string(250, 'z') },
    };
    for (const Case& c : cases) {
        std::string signedUri = HttpUtil::signUri(c.uri, c.body);
        char separator = c.uri.find('?') == std::string::npos ? '?' : '&';
        // The 6 covers the separator and the five characters of "sign=".
        EXPECT_EQ(signedUri.substr(0, c.uri.size() + 6), c.uri + separator + "sign=") << c.uri;
        EXPECT_TRUE(FakeBackend::verifySignature(signedUri.substr(signedUri.find('/', 7)), c.body)) << c.uri;
        // A 32-byte digest makes 44 Base64 characters, the last being padding. The exact length
        // also shows that the "=" is not percent-escaped.
        EXPECT_EQ(signatureOf(signedUri).size(), 44u) << c.uri;
    }
}

TEST_F(SignatureTest, SignatureCoversPathQueryAndOnlyTheFirstHundredBodyBytes)
{
    const std::string body(250, 'b');
    std::string onHostA = signatureOf(HttpUtil::signUri("http://a.example:80/api/rest/v1/x?q=1", body));
    std::string onHostB = signatureOf(HttpUtil::signUri("https://b.example/api/rest/v1/x?q=1", body));
    // 104 bytes against 250, but the first 100 are equal, so neither the later bytes nor the
    // body's length affects the signature.
    std::string sameStart = signatureOf(HttpUtil::signUri("http://a.example:80/api/rest/v1/x?q=1", body.substr(0, 100) + "tail"));
    std::string otherQuery = signatureOf(HttpUtil::signUri("http://a.example:80/api/rest/v1/x?q=2", body));
    std::string otherStart = signatureOf(HttpUtil::signUri("http://a.example:80/api/rest/v1/x?q=1", "c" + body));
    std::string noBody = signatureOf(HttpUtil::signUri("http://a.example:80/api/rest/v1/x?q=1", ""));

    EXPECT_EQ(onHostA, onHostB);
    EXPECT_EQ(onHostA, sameStart);
    EXPECT_NE(onHostA, otherQuery);
    EXPECT_NE(onHostA, otherStart);
    EXPECT_NE(onHostA, noBody);
}

TEST_F(SignatureTest, SaltChangesTheSignature)
{
    std::string withTestSalt = signatureOf(HttpUtil::signUri("http://h/api/rest/v1/x", ""));
    // The salt is looked up at each signing, so a changed setting counts from the next call on.
    platform::Settings::shared().set("signSalt", "AnotherSalt-14");
    std::string withOtherSalt = signatureOf(HttpUtil::signUri("http://h/api/rest/v1/x", ""));

    EXPECT_NE(withTestSalt, withOtherSalt);
}

TEST_F(SignatureTest, RestSignRefusesIncompleteArguments)
{
    // The arrays end in a zero byte that must not be signed, so the cases pass the lengths 14 and
    // 2 without it.
    const uint8_t path[] = "/api/rest/v1/x";
    const uint8_t body[] = "{}";
    std::string digest;
    struct Case {
        const char* name;
        const uint8_t* path;
        int64_t pathLength;
        const uint8_t* body;
        int64_t bodyLength;
        std::string* digest;
        int expected;
    };
    // Body and length have to agree: a null body goes with 0, any other with a positive length.
    // Either mismatch is refused.
    const Case cases[] {
        { "path and body", path, 14, body, 2, &digest, 0 },
        { "path alone", path, 14, nullptr, 0, &digest, 0 },
        { "no path", nullptr, 14, nullptr, 0, &digest, -1 },
        { "empty path", path, 0, nullptr, 0, &digest, -1 },
        { "negative path length", path, -1, nullptr, 0, &digest, -1 },
        { "body with zero length", path, 14, body, 0, &digest, -1 },
        { "length without body", path, 14, nullptr, 2, &digest, -1 },
        { "no digest", path, 14, nullptr, 0, nullptr, -1 },
    };
    for (const Case& c : cases) {
        // Emptied for every row, so that a digest from an earlier success cannot hide a refused
        // call that leaves it untouched.
        digest.clear();
        EXPECT_EQ(REST_sign(c.path, c.pathLength, c.body, c.bodyLength, c.digest), c.expected) << c.name;
        EXPECT_EQ(digest.size(), c.expected == 0 ? 32u : 0u) << c.name;
    }
}

TEST_F(SignatureTest, WithoutSaltNoDigestIsMadeAndTheRequestStillGetsItsParameter)
{
    platform::Settings::shared().clear("signSalt");
    const uint8_t path[] = "/x";
    std::string digest;

    EXPECT_EQ(REST_sign(path, 2, nullptr, 0, &digest), -1);
    // Signing an address does not fail without a salt; the parameter is added with an empty value.
    EXPECT_EQ(HttpUtil::signUri("http://h/x", ""), "http://h/x?sign=");
}

TEST(Base64Test, EncodesStandardAlphabetWithPadding)
{
    // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63 and so reach the last two
    // characters of the alphabet. The 60 zero bytes show that long output is not broken into
    // lines.
    const std::pair<std::string, std::string> cases[] {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\xfb\xff\xbf", 3), "+/+/" },
        { std::string(60, '\0'), std::string(80, 'A') },
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(PublicUtil::base64StringFromData(data), text);
        EXPECT_EQ(PublicUtil::dataFromBase64String(text).value_or("<null>"), text.empty() ? "<null>" : data);
    }
}

TEST(Base64Test, DecodingSkipsWhitespaceAndPaddingButRejectsStrangers)
{
    // Blanks and "=" are dropped wherever they stand, so "Zm=9v" reads as "Zm9v". What remains may
    // not leave a single character over after groups of four, since six bits do not fill a byte:
    // "Zm9vY" is rejected. "====" gives empty data, unlike empty text, and the "-" and "_" of the
    // URL alphabet are refused.
    const std::pair<std::string, std::optional<std::string>> cases[] {
        { "Zm9v\r\nYmFy", "foobar" },
        { " Zm 9v\tYm\nFy ", "foobar" },
        { "Zm=9v", "foo" },
        { "Zg", "f" },
        { "Zm8", "fo" },
        { "====", "" },
        { "Zm9v*", std::nullopt },
        { "Z", std::nullopt },
        { "Zm9vY", std::nullopt },
        { "", std::nullopt },
        { "Zm9v\xc3\xa9", std::nullopt },
        { "Zm-_", std::nullopt },
    };
    for (const auto& [text, data] : cases)
        EXPECT_EQ(PublicUtil::dataFromBase64String(text), data) << text;
}

}
}
