#include "platform/ui/label.h"
#include "platform/ui/text_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

TEST(TextMeasure, FollowsTheFixedRule)
{
    struct Case {
        const char* text;
        double fontSize;
        double width;
        CGSize expected;
    };
    const double unlimited = kUnlimitedWidth;
    const Case cases[] = {
        { "", 15, unlimited, { 0, 0 } },
        { "abcd", 10, unlimited, { 22, 12 } },
        { "中文", 15, unlimited, { 30, 18 } },
        // Full-width punctuation advances like CJK, ASCII digits do not.
        { "，1", 20, unlimited, { 31, 24 } },
        // Wrapping happens before the character that would pass the width.
        { "中文中文中", 15, 45, { 45, 36 } },
        { "中文中文中", 15, 44.9, { 30, 54 } },
        // A character wider than the width still takes a line of its own.
        { "中中", 15, 10, { 15, 36 } },
        { "ab\ncd", 10, unlimited, { 11, 24 } },
        { "a\n", 10, unlimited, { 5.5, 24 } },
        // Line height is rounded: 1.2 x 13 = 15.6 -> 16.
        { "x", 13, unlimited, { 7.15, 16 } },
    };
    for (const auto& c : cases) {
        CGSize size = measureText(c.text, c.fontSize, c.width);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9) << c.text << " at " << c.width;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.text << " at " << c.width;
    }
}

TEST(TextMeasure, MalformedUtf8StillMeasuresOneCharacterPerBadByte)
{
    EXPECT_NEAR(measureText("a\xff" "b", 10).width, 16.5, 1e-9);
    EXPECT_NEAR(measureText("\xe4\xb8", 10).width, 11, 1e-9);
}

TEST(TextMeasure, LabelsSizeThroughTheSameRule)
{
    UILabel label(CGRect(0, 0, 45, 0));
    label.setFont(UIFont::systemFontOfSize(15));
    label.setText("中文中文中文中");

    label.sizeToFit();
    EXPECT_EQ(label.frame().size, (CGSize { 105, 18 })) << "one line ignores the width";

    label.setFrame(CGRect(0, 0, 45, 0));
    label.setNumberOfLines(0);
    label.sizeToFit();
    EXPECT_EQ(label.frame().size, (CGSize { 45, 54 }));

    label.setFrame(CGRect(0, 0, 45, 0));
    label.setNumberOfLines(2);
    label.sizeToFit();
    EXPECT_EQ(label.frame().size, (CGSize { 45, 36 }));
    EXPECT_EQ(label.displayedLineCount(), 2);
}

TEST(TextMeasure, WrappedLinesBreakWhereTheMeasureBreaks)
{
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "", 45, {} },
        // Chinese breaks between any two characters.
        { "明天记得带水杯", 45, { "明天记", "得带水", "杯" } },
        { "ab中文cd", 32, { "ab中", "文cd" } },
        { "中文\n中文中文", 30, { "中文", "中文", "中文" } },
        { "a\n", kUnlimitedWidth, { "a", "" } },
        // A character wider than the width still takes a line of its own.
        { "中中", 10, { "中", "中" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapText(c.text, 15, c.width), c.lines) << c.text << " at " << c.width;
        EXPECT_EQ(c.lines.size(), size_t(measureLineCount(c.text, 15, c.width))) << c.text << " at " << c.width;
    }
}

TEST(TextMeasure, ATextInputsLinesKeepLatinWordsWholeAndBreakChineseAnywhere)
{
    struct Case {
        const char* text;
        double width; // at 10 points: Latin 5.5, Chinese 10
        std::vector<WrappedLine> lines;
    };
    const Case cases[] = {
        { "", 40, {} },
        { "hello world", 40, { { "hello", 0 }, { "world", 6 } } },
        { "好的 ok thanks", 50, { { "好的 ok", 0 }, { "thanks", 10 } } },
        // Spaces at a line's end hang past its edge.
        { "ab    cd", 20, { { "ab", 0 }, { "cd", 6 } } },
        // A word longer than a line breaks between characters.
        { "abcdefghij", 30, { { "abcde", 0 }, { "fghij", 5 } } },
        { "明天记得带水杯", 30, { { "明天记", 0 }, { "得带水", 9 }, { "杯", 18 } } },
        { "ok好的", 15, { { "ok", 0 }, { "好", 2 }, { "的", 5 } } },
        // A line break ends a line; one at the end leaves the caret's line.
        { "ab\n", 40, { { "ab", 0 }, { "", 3 } } },
        { "a\n\nb", 40, { { "a", 0 }, { "", 2 }, { "b", 3 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapTextAtWords(c.text, 10, c.width), c.lines) << c.text << " at " << c.width;
}

TEST(TextMeasure, TheTailWithinAWidthIsTheLongestEndThatFits)
{
    EXPECT_EQ(tailWithinWidth("abcdefghij", 10, 30), "fghij");
    EXPECT_EQ(tailWithinWidth("中文abc", 10, 100), "中文abc");
    EXPECT_EQ(tailWithinWidth("中文abc", 10, 20), "abc");
    EXPECT_EQ(tailWithinWidth("中文", 10, 5), "");
}
