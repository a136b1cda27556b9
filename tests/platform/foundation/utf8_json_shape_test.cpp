// What makes outside text safe to keep, show and parse: UTF-8 checks and
// repair, terminal-safe forms, and the shape check run before JSON is built.
#include "platform/foundation/json_util.h"
#include "platform/foundation/utf8.h"

#include "support/overlong_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A length limit counts UTF-16 units (or, where a limit counts them, code
// points), but the cut falls between characters as a person sees them: an
// emoji sequence is kept whole or left out whole. One that could never fit
// whole is cut inside, so a text that starts with it is never emptied.
TEST(Utf8Test, ACutToUtf16UnitsKeepsWholeCharactersAsPeopleSeeThem)
{
    const std::string thai = "\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88"; // 3 code points, 3 units
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 8 units
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";                                            // 4 units
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";                                           // 4 units
    const std::string accented = "e\xCC\x81";                                                                    // 2 units
    enum class Counted { Utf16Units, CodePoints };
    struct Case {
        std::string text;
        size_t limit;
        std::string kept;
        Counted counted { Counted::Utf16Units };
    };
    const Case cases[] = {
        { "abc", 5, "abc" },
        { "abcdef", 3, "abc" },
        { "abc", 0, "" },
        { "ab\xF0\x9F\x98\x80", 3, "ab" },
        { "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", 2, "\xE4\xBD\xA0\xE5\xA5\xBD" },
        { "a" + family + "b", 5, "a\xF0\x9F\x91\xA8" },
        { "a" + family + "b", 9, "a" + family },
        { "a" + family, 9, "a" + family },
        { "x" + flag + flag, 3, "x\xF0\x9F\x87\xA8" },
        { "x" + flag + flag, 7, "x" + flag },
        { thumb + "!", 3, "\xF0\x9F\x91\x8D" },
        { thumb + "!", 4, thumb },
        { accented + accented, 3, accented },
        { "a\r\nb", 2, "a" },
        { "ab\xFF" "cdef", 3, "ab\xEF\xBF\xBD" },
        { "abcdef", 3, "abc", Counted::CodePoints },
        { "abc", 0, "", Counted::CodePoints },
        { "\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", 2, "\xE4\xBD\xA0\xE5\xA5\xBD", Counted::CodePoints },
        { "a" + family, 5, "a", Counted::CodePoints },
        { "a" + family + "b", 6, "a" + family, Counted::CodePoints },
        { "x" + flag + flag, 4, "x" + flag, Counted::CodePoints },
        { thai + thai, 4, thai, Counted::CodePoints },
        { accented + "!", 1, "e", Counted::CodePoints },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printableText(c.text) + " to " + std::to_string(c.limit));
        EXPECT_EQ(c.counted == Counted::CodePoints ? prefixWithinCharacters(c.text, c.limit) : prefixWithinUtf16Units(c.text, c.limit), c.kept);
    }
}

// A character alone longer than the limit: its base and as many of its
// marks or joined parts as fit are kept, never nothing, and the cut falls
// between code points (never in a surrogate pair, never after a joiner).
TEST(Utf8Test, ACharacterLongerThanTheLimitKeepsWhatFitsOfIt)
{
    const std::string acute = "\xCC\x81";
    const std::string woman = "\xF0\x9F\x91\xA9";
    const std::string joiner = "\xE2\x80\x8D";
    const std::string blackFlag = "\xF0\x9F\x8F\xB4";
    const std::string tagA = "\xF3\xA0\x81\xA1";
    const std::string thai = "\xE0\xB8\x81";     // a consonant
    const std::string thaiMark = "\xE0\xB8\xB4"; // a vowel above it
    enum class Counted { Utf16Units, CodePoints };
    struct Case {
        std::string name;
        std::string text;
        size_t limit;
        std::string kept;
        Counted counted { Counted::Utf16Units };
    };
    std::vector<Case> cases;
    for (const auto& overlong : overlongCharacters())
        cases.push_back({ overlong.name, overlong.text, 500, overlong.within500 });
    cases.insert(cases.end(), {
        { "the cut in a pair steps back", woman + repeatedText(joiner + woman, 3), 4, woman },
        { "after text that fits", "xy" + thai + repeatedText(thaiMark, 10), 5, "xy" + thai + thaiMark + thaiMark },
        { "one that fits whole is left out whole", "xy" + thai + thaiMark, 3, "xy" },
        { "marks counted as code points", "a" + repeatedText(acute, 2000), 500, "a" + repeatedText(acute, 499), Counted::CodePoints },
        { "joined emoji counted as code points", woman + repeatedText(joiner + woman, 10), 4, woman + joiner + woman, Counted::CodePoints },
        { "a flag counted as code points", blackFlag + repeatedText(tagA, 3000), 500, blackFlag + repeatedText(tagA, 499), Counted::CodePoints },
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = c.counted == Counted::CodePoints ? prefixWithinCharacters(c.text, c.limit) : prefixWithinUtf16Units(c.text, c.limit);
        EXPECT_EQ(kept, c.kept);
        EXPECT_FALSE(isBlankText(kept));
    }
}

// What the delete key held takes back: the last characters as a person
// sees them, whole.
TEST(Utf8Test, TheLastCharactersStartBetweenCharactersAsPeopleSeeThem)
{
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string accented = "e\xCC\x81";
    struct Case {
        std::string text;
        size_t count;
        size_t start;
    };
    const Case cases[] = {
        { "", 1, 0 },
        { "abc", 0, 3 },
        { "abc", 1, 2 },
        { "abc", 2, 1 },
        { "abc", 9, 0 },
        { "a" + family + accented, 1, 1 + family.size() },
        { "a" + family + accented, 2, 1 },
        { "a" + family + accented, 3, 0 },
        { "a\r\nb", 2, 1 },
        { "ab\xFF", 1, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printableText(c.text) + " less " + std::to_string(c.count));
        EXPECT_EQ(lastCharactersStart(c.text, c.count), c.start);
        if (c.count == 1) {
            EXPECT_EQ(lastCharacterStart(c.text), c.start);
        }
    }
}

TEST(Utf8Test, TrimmingTakesEveryWhiteSpaceAtTheEndsAndNoneInside)
{
    const std::string ideographic = "\xE3\x80\x80";
    const std::string noBreak = "\xC2\xA0";
    const std::string zeroWidth = "\xE2\x80\x8B";
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { " \t\r\n" + ideographic + noBreak + zeroWidth, "" },
        { "小一班", "小一班" },
        { "  小一班 ", "小一班" },
        { ideographic + "小一班" + ideographic, "小一班" },
        { " 张 伟 ", "张 伟" },
        { "a" + ideographic + "b", "a" + ideographic + "b" },
        // A broken byte is not white space: it stays, and so does what is between.
        { " \xFF ", "\xFF" },
        { "\xE3\x80 a", "\xE3\x80 a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printableText(c.text));
        EXPECT_EQ(trimmedWhiteSpace(c.text), c.trimmed);
    }
}

TEST(Utf8Test, AMessageKeepsTheLineBreaksAtItsEnds)
{
    const std::string ideographic = "\xE3\x80\x80";
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        { ideographic + " \t" + ideographic, "" },
        { ideographic + "你好" + ideographic, "你好" },
        { " \n你好\n\t", "\n你好\n" },
        { ideographic + "\r\n" + ideographic, "\r\n" },
        { "\xE2\x80\xA8", "\xE2\x80\xA8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printableText(c.text));
        EXPECT_EQ(trimmedWhiteSpace(c.text, LineBreaks::Kept), c.trimmed);
    }
}

TEST(Utf8Test, ATextOfInvisibleCharactersIsBlank)
{
    // Each shows nothing on its own, and each has been typed or pasted as a name.
    const char* const invisible[] = {
        "\xE2\x80\x8E", // left-to-right mark
        "\xE2\x80\x8F", // right-to-left mark
        "\xE2\x80\xAA", // left-to-right embedding
        "\xE2\x80\xAC", // pop directional formatting
        "\xE3\x85\xA4", // Hangul filler
        "\xEF\xBE\xA0", // half-width Hangul filler
        "\xE2\xA0\x80", // blank Braille pattern
        "\xCD\x8F", // combining grapheme joiner
        "\xC2\xAD", // soft hyphen
        "\xE1\xA0\x8E", // Mongolian vowel separator
        "\xF3\xA0\x80\xA0", // tag space
        "\xE2\x81\xA2", // invisible times
        "\xE3\x80\x80", // ideographic space
        "\xE2\x80\x8B", // zero-width space
        "\x07", // a control character
    };
    std::string all;
    for (const char* character : invisible) {
        SCOPED_TRACE(printableText(character));
        EXPECT_TRUE(isBlankText(character));
        EXPECT_TRUE(isBlankText(std::string(" ") + character + character));
        EXPECT_FALSE(isBlankText(std::string(character) + "小明" + character));
        all += character;
    }
    EXPECT_TRUE(isBlankText(all));
    EXPECT_TRUE(isBlankText(""));

    struct Case {
        std::string text;
        bool blank;
        bool blankMessage;
    };
    const Case cases[] = {
        { "\n\r\n", true, false },
        { " \n ", true, false },
        { "\xE3\x80\x80\xE2\x80\xA9", true, false },
        { "a", false, false },
        { "\xE2\x9D\xA4\xEF\xB8\x8F", false, false }, // a heart with its emoji selector
        { "\xCC\x81", false, false }, // a combining accent is drawn
        { "\xFF", false, false }, // shown as a replacement mark
        { "\xE2\x80\x8E\xFF", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printableText(c.text));
        EXPECT_EQ(isBlankText(c.text), c.blank);
        EXPECT_EQ(isBlankText(c.text, LineBreaks::Kept), c.blankMessage);
    }
}

TEST(Utf8Test, CharactersAreCountedAsCodePointsNotBytes)
{
    EXPECT_EQ(characterCount(""), 0U);
    EXPECT_EQ(characterCount("abc"), 3U);
    EXPECT_EQ(characterCount("阳光小一班向日葵快乐成长班级"), 14U);
    EXPECT_EQ(characterCount("\xF0\x9F\x98\x80"), 1U);
    EXPECT_EQ(characterCount("a\xFF\xE4\xBD"), 4U) << "each broken byte counts as one";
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
