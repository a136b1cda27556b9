/*
 * Checks hashing, Base64, identifiers and random numbers, partly against fixed results and partly
 * by drawing many values and judging the whole set. The random source can be replaced for the
 * whole process: one test scripts it to force a rare case and must remove it again.
 */
#include "platform/foundation/crypto.h"
#include "platform/foundation/random.h"
#include "platform/foundation/uuid.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace sprout::platform;

TEST(Crypto, Md5HexMatchesKnownDigests)
{
    // The cases include empty input and one of 80 characters, which is longer than a single
    // 64-byte MD5 block.
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& [input, hex] : cases)
        EXPECT_EQ(md5Hex(input), hex) << input;

    std::vector<std::uint8_t> bytes { 'a', 'b', 'c' };
    EXPECT_EQ(md5Hex(bytes), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Crypto, Base64RoundTripsAndRejectsLooseText)
{
    // The lengths cover two, one and no padding signs, and the bytes fb ff bring out both + and /.
    // The zero bytes need an explicit length, since a plain C string would end at the first.
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
        { "\xfb\xff", "+/8=" }, { std::string_view("\0\0\0", 3), "AAAA" },
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        std::optional<std::vector<std::uint8_t>> decoded = base64Decode(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes) << text;
    }
    for (const char* bad : { "Zg=", "Z===", "Zm9v*A==", "Zg==Zg==", "=Zg=", "Zm9\nv" })
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Uuid, VersionFourInUpperCaseAndUnique)
{
    // The fixed 4 is the version digit; 8, 9, A or B carries the variant bits.
    static const std::regex kShape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string uuid = uuidString();
        ASSERT_TRUE(std::regex_match(uuid, kShape)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Random, UniformDrawStaysInRangeAndCoversIt)
{
    constexpr std::uint32_t kBound = 10;
    std::array<int, kBound> counts {};
    for (int i = 0; i < 10000; ++i) {
        std::uint32_t value = randomUniform(kBound);
        // ASSERT stops the test here, because a larger value would index past the end of counts on
        // the next line.
        ASSERT_LT(value, kBound);
        ++counts[value];
    }
    // Each bucket expects 1000 with a deviation of 30; 200 off would be a
    // broken generator, not bad luck.
    for (int count : counts)
        EXPECT_NEAR(count, 1000, 200);
    EXPECT_EQ(randomUniform(0), 0u);
    EXPECT_EQ(randomUniform(1), 0u);
}

TEST(Random, UniformDrawRejectsTheBiasedLowEnd)
{
    // For a bound of 3, 2^32 leaves a remainder of 1: the draw 0 would make 0
    // more likely than 1 and 2, so it is drawn again.
    std::vector<std::uint32_t> draws { 0, 5 };
    size_t next = 0;
    setRandomSourceForTesting([&] { return draws[next++]; });
    // The second draw is kept, and 5 mod 3 is 2. That next reached 2 shows the 0 was consumed and
    // dropped.
    EXPECT_EQ(randomUniform(3), 2u);
    EXPECT_EQ(next, 2u);

    draws = { 7 };
    next = 0;
    EXPECT_EQ(randomUInt32(), 7u);
    // The scripted source refers to locals of this test, so it must be removed before they go out
    // of scope.
    setRandomSourceForTesting({});
}
