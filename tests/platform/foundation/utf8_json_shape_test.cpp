// What makes outside text safe to keep, show and parse: UTF-8 checks and
// repair, terminal-safe forms, and the shape check run before JSON is built.
#include "platform/foundation/json_util.h"
#include "platform/foundation/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace sprout::platform {
namespace {

TEST(Utf8Test, WellFormedSequencesPassAndBrokenOnesAreReplacedByteByByte)
{
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;
    };
    const Case cases[] = {
        { "", true, "" },
        { "plain ascii", true, "plain ascii" },
        { "班级群 😀", true, "班级群 😀" },
        { "\xff", false, "\xEF\xBF\xBD" },
        { "a\xc3", false, "a\xEF\xBF\xBD" },                            // cut short at the end
        { "\xc0\xaf", false, "\xEF\xBF\xBD\xEF\xBF\xBD" },              // overlong "/"
        { "\xed\xa0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // a surrogate
        { "\xf4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // past U+10FFFF
        { "好\x80好", false, "好\xEF\xBF\xBD好" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(validUtf8(c.text), c.repaired) << c.text;
        EXPECT_TRUE(isValidUtf8(validUtf8(c.text)));
    }
}

TEST(Utf8Test, PrintableTextShowsControlCharactersAndKeepsLinesAndTabs)
{
    EXPECT_EQ(printableText("line\n\tindented"), "line\n\tindented");
    EXPECT_EQ(printableText("\x1b]0;title\x07"), "^[]0;title^G");
    EXPECT_EQ(printableText("\x1b[2J\r\x7f"), "^[[2J^M^?");
    EXPECT_EQ(printableText("\xc2\x9b" "31m"), "\\u{9B}31m") << "the one-byte escape of C1";
    EXPECT_EQ(printableText("名\xff"), "名\xEF\xBF\xBD");
}

TEST(JsonShapeTest, DepthAndValueCountAreBoundedWithoutParsing)
{
    struct Case {
        std::string text;
        int depth;
        size_t values;
        bool within;
    };
    const Case cases[] = {
        { "{\"a\":[1,2,3]}", 2, 10, true },
        { "[[[1]]]", 2, 10, false },
        { "[[[1]]]", 3, 10, true },
        { "[1,2,3,4]", 8, 3, false },
        { "[1,2,3,4]", 8, 5, true },
        // Brackets and commas inside strings, escaped quotes included, are text.
        { "[\"[[[[,,,,\\\"]]]]\"]", 1, 2, true },
        { "[{},{},{},{}]", 8, 8, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonShapeWithin(c.text, c.depth, c.values), c.within) << c.text;
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(jsonShapeWithin(deep, 256, 1u << 30));
}

}
}
