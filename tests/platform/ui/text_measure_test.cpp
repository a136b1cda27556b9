#include "platform/ui/attributed_label.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/text_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sprout::platform;

namespace sprout::platform {

void PrintTo(const WrappedLine& line, std::ostream* out)
{
    *out << '"' << line.text << "\" at " << line.start;
}

}

namespace {

// A Latin text's width from its characters' advances in a Helvetica-class
// face, in units of 1/2048 em (Arial's and Liberation Sans's): "a", "b",
// "d", "e", "o", digits 1139, "c", "k", "s", "x" 1024, "i", "j", "l" 455,
// ":", " ", "f", "t" 569, "r" 682, "w" 1479, "W" 1933, "…" and "—" 2048.
double latin(int units, double fontSize)
{
    return units / 2048.0 * fontSize;
}

}

TEST(TextMeasure, FollowsTheRule)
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
        { "abcd", 10, unlimited, { latin(1139 + 1139 + 1024 + 1139, 10), 12 } },
        { "中文", 15, unlimited, { 30, 18 } },
        // Full-width punctuation advances like CJK, ASCII digits do not.
        { "，1", 20, unlimited, { 20 + latin(1139, 20), 24 } },
        // Latin letters are proportional; every digit takes the same width.
        { "Wi", 10, unlimited, { latin(1933 + 455, 10), 12 } },
        { "0123456789", 10, unlimited, { latin(10 * 1139, 10), 12 } },
        // A Latin colon beside Chinese is narrow, as a phone sets it.
        { "投稿到:", 15, unlimited, { 45 + latin(569, 15), 18 } },
        // Punctuation of ambiguous East Asian width takes its Latin advance.
        { "“好”…", 10, unlimited, { 10 + latin(682 + 682 + 2048, 10), 12 } },
        // Greek is shaped in the Latin face, which has it: its own advances.
        { "αβ", 10, unlimited, { latin(2362, 10), 12 } },
        // Wrapping happens before the character that would pass the width.
        { "中文中文中", 15, 45, { 45, 36 } },
        { "中文中文中", 15, 44.9, { 30, 54 } },
        { "abcde", 10, latin(1139 * 4 + 1024, 10), { latin(1139 * 4 + 1024, 10), 12 } },
        { "abcdef", 10, latin(1139 * 4 + 1024 + 568, 10), { latin(1139 * 4 + 1024, 10), 24 } },
        // A character wider than the width still takes a line of its own.
        { "中中", 15, 10, { 15, 36 } },
        { "ab\ncd", 10, unlimited, { latin(1139 + 1139, 10), 24 } },
        { "a\n", 10, unlimited, { latin(1139, 10), 24 } },
        // Line height is rounded: 1.2 x 13 = 15.6 -> 16.
        { "x", 13, unlimited, { 6.5, 16 } },
    };
    for (const auto& c : cases) {
        CGSize size = measureText(c.text, c.fontSize, c.width);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9) << c.text << " at " << c.width;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.text << " at " << c.width;
    }
}

TEST(TextMeasure, MalformedUtf8StillMeasuresOneCharacterPerBadByte)
{
    EXPECT_NEAR(measureText("a\xff" "b", 10).width, latin(1139 + 1139, 10) + 5.5, 1e-9);
    EXPECT_NEAR(measureText("\xe4\xb8", 10).width, 11, 1e-9);
}

TEST(TextMeasure, ATextCutToAWidthKeepsWhatFitsWhole)
{
    struct Case {
        const char* text;
        double fontSize;
        double width;
        const char* shown;
    };
    const Case cases[] = {
        // A title its label was sized for is drawn whole.
        { "投稿到:", 15, 50, "投稿到:" },
        { "投稿到:", 15, 49, "投稿…" },
        { "2026-03-01", 15, 77, "2026-03-01" },
        // "…" takes a whole em.
        { "hello world", 10, latin(1139 + 1139 + 455 + 2048, 10), "hel…" },
        { "hello world", 10, latin(1139 + 1139 + 455 + 2048, 10) - 0.01, "he…" },
        { "频道", 12, 12, "…" },
        // Where not even "…" fits, nothing is drawn.
        { "频道", 12, 10, "" },
        // One line shows the first of a text of several, and says with "…"
        // that more follow, cut further where that does not fit.
        { "投稿到:\n投稿", 15, 100, "投稿到:…" },
        { "投稿到:\r\n投稿", 15, 50, "投稿…" },
        { "投稿到:\u2028投稿", 15, 1000, "投稿到:…" },
        { "投稿到:\u2029", 15, 50, "投稿到:" },
        { "\r投稿", 15, 50, "…" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncatedToWidth(c.text, UIFont::systemFontOfSize(c.fontSize), c.width), c.shown) << c.text << " in " << c.width;
}

TEST(TextMeasure, EachCharacterIsPlacedWhereTheMeasureAdvancesAndDrawnInItsFace)
{
    const UIFont font = UIFont::systemFontOfSize(10);
    const auto placed = placeCharacters("a中:α", font);
    ASSERT_EQ(placed.size(), 4u);
    const struct {
        const char* text;
        double x;
        bool latin;
    } expected[] = {
        { "a", 0, true },
        { "中", latin(1139, 10), false },
        { ":", latin(1139, 10) + 10, true },
        { "α", latin(1139 + 569, 10) + 10, false },
    };
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].text, expected[i].text);
        EXPECT_NEAR(placed[i].x, expected[i].x, 1e-9) << expected[i].text;
        EXPECT_EQ(placed[i].latin, expected[i].latin) << expected[i].text;
    }
    EXPECT_NEAR(placed.back().x + characterAdvance(U'α', font), measureText("a中:α", font).width, 1e-9);
    EXPECT_TRUE(placeCharacters("", font).empty());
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

TEST(TextMeasure, LinesBreakByTheUnicodeRules)
{
    struct Case {
        const char* text;
        double width; // at 10 points: Chinese 10; "hello" 21.1, "world" 23.9, " " 2.8
        std::vector<WrappedLine> lines;
    };
    const Case cases[] = {
        { "", 40, {} },
        // Chinese breaks between any two characters.
        { "明天记得带水杯", 30, { { "明天记", 0 }, { "得带水", 9 }, { "杯", 18 } } },
        { "ab中文cd", 22, { { "ab中", 0 }, { "文cd", 5 } } },
        { "ok好的", 15, { { "ok", 0 }, { "好", 2 }, { "的", 5 } } },
        // Latin words stay whole; the spaces a line ends in hang past its
        // edge, left out of its text.
        { "hello world", 40, { { "hello", 0 }, { "world", 6 } } },
        { "好的 ok thanks", 50, { { "好的 ok", 0 }, { "thanks", 10 } } },
        { "ab    cd", 20, { { "ab", 0 }, { "cd", 6 } } },
        // A word longer than a line breaks between characters, on a line of
        // its own.
        { "abcdefghij", 30, { { "abcde", 0 }, { "fghij", 5 } } },
        { "ok abcdefghij", 30, { { "ok", 0 }, { "abcde", 3 }, { "fghij", 8 } } },
        // "@" is no place to break: it stays in its word.
        { "a@bcdef", 28, { { "a@bc", 0 }, { "def", 4 } } },
        // A web address breaks after its "/", not inside a part.
        { "www.example.com/page", 90, { { "www.example.com/", 0 }, { "page", 16 } } },
        // Closing punctuation never begins a line: it takes the character
        // before it along.
        { "谢谢王老师费心！", 70, { { "谢谢王老师费", 0 }, { "心！", 18 } } },
        { "好，谢谢", 20, { { "好，", 0 }, { "谢谢", 6 } } },
        // A line break ends a line; one at the end leaves the caret's line.
        { "中文\n中文中文", 20, { { "中文", 0 }, { "中文", 7 }, { "中文", 13 } } },
        { "ab\n", 40, { { "ab", 0 }, { "", 3 } } },
        { "a\n\nb", 40, { { "a", 0 }, { "", 2 }, { "b", 3 } } },
        // A character wider than the width still takes a line of its own.
        { "中中", 5, { { "中", 0 }, { "中", 3 } } },
    };
    const UIFont font = UIFont::systemFontOfSize(10);
    for (const auto& c : cases) {
        EXPECT_EQ(wrapText(c.text, font, c.width), c.lines) << c.text << " at " << c.width;
        EXPECT_EQ(c.lines.size(), size_t(measureLineCount(c.text, font, c.width))) << c.text << " at " << c.width;
    }
}

TEST(TextMeasure, CharacterWrappingBreaksBeforeTheCharacterThatWouldPass)
{
    const UIFont font = UIFont::systemFontOfSize(10);
    const std::vector<WrappedLine> lines { { "hello wo", 0 }, { "rld", 8 } };
    EXPECT_EQ(wrapText("hello world", font, 40, NSLineBreakMode::ByCharWrapping), lines);
    EXPECT_EQ(wrapText("谢谢王老师费心！", font, 70, NSLineBreakMode::ByCharWrapping),
        (std::vector<WrappedLine> { { "谢谢王老师费心", 0 }, { "！", 21 } }));
    EXPECT_EQ(measureText("hello world", font, 40, NSLineBreakMode::ByCharWrapping).height, 24);
}

TEST(TextMeasure, AWrappedLineIsAsWideAsWhatItShows)
{
    const UIFont font = UIFont::systemFontOfSize(16);
    // Each word about 106.7 points: two with a space pass 180, so three
    // lines, each one word wide.
    const CGSize bubble = measureText("Wonderfulness Wonderfulness Wonderfulness", font, 180);
    EXPECT_NEAR(bubble.width, latin(1933 + 1139 * 2 + 1139 + 1139 + 682 + 569 + 1139 + 455 + 1139 + 1139 + 1024 + 1024, 16), 1e-9);
    EXPECT_EQ(bubble.height, 3 * 19);
    // Spaces that end the text still take room, as far as the width goes.
    EXPECT_NEAR(measureText("ok ", 10).width, latin(1139 + 1024 + 569, 10), 1e-9);
    EXPECT_NEAR(measureText("ok      ", 10, 20).width, 20, 1e-9);
}

TEST(TextMeasure, BoldTextTakesTheBoldFacesAdvances)
{
    // Liberation Sans Bold: "S" 1366, "u" "n" "o" 1251, "f" "t" 682, "l" 569,
    // "w" 1593, "e" 1139, "r" 797, " " 569, "C" 1479, "a" 1139, "s" 1139.
    const double bold = latin(1366 + 1251 + 1251 + 682 + 569 + 1251 + 1593 + 1139 + 797 + 569 + 1479 + 569 + 1139 + 1139 + 1139, 20);
    EXPECT_NEAR(measureText("Sunflower Class", UIFont::fontWithName("Helvetica-Bold", 20)).width, bold, 1e-9);
    EXPECT_NEAR(measureText("Sunflower Class", UIFont::boldSystemFontOfSize(20)).width, bold, 1e-9);
    EXPECT_GT(bold, 154) << "a title view cuts it";
    EXPECT_LT(measureText("Sunflower Class", UIFont::fontWithName("Helvetica", 20)).width, 154);
    // Chinese takes the em in either weight.
    EXPECT_EQ(measureText("班级", UIFont::boldSystemFontOfSize(15)).width, 30);
    // A bold text wraps where the bold face passes the width: these 50
    // characters take about 267 points regular and 298 bold.
    const std::string title = "Little Lily will visit the tall hill with her kite";
    EXPECT_EQ(measureLineCount(title, UIFont::systemFontOfSize(15), 290), 1);
    EXPECT_EQ(wrapText(title, UIFont::boldSystemFontOfSize(15), 290),
        (std::vector<WrappedLine> { { "Little Lily will visit the tall hill with her", 0 }, { "kite", 46 } }));
}

TEST(TextMeasure, TheTailWithinAWidthIsTheLongestEndThatFits)
{
    const UIFont font = UIFont::systemFontOfSize(10);
    EXPECT_EQ(tailWithinWidth("abcdefghij", font, 30), "defghij");
    EXPECT_EQ(tailWithinWidth("中文abc", font, 100), "中文abc");
    EXPECT_EQ(tailWithinWidth("中文abc", font, 20), "abc");
    EXPECT_EQ(tailWithinWidth("中文", font, 5), "");
}

TEST(TextMeasure, AOneLineLabelsNaturalSizeIsOneLineHighHoweverLongItsText)
{
    const std::string longName = "Maximiliana Wolfeschlegelsteinhausenbergerdorff";
    const UIFont font = UIFont::systemFontOfSize(15);
    const double across = measureText(longName, font).width;
    ASSERT_GT(across, 300) << "longer than a row";
    struct Case {
        std::shared_ptr<UILabel> label;
        const char* kind;
    };
    auto rich = UIView::make<RichTextLabel>(CGRect(0, 0, 300, 0));
    auto attributed = UIView::make<AttributedLabel>(CGRect(0, 0, 300, 0));
    const Case cases[] = { { UIView::make<UILabel>(CGRect(0, 0, 300, 0)), "UILabel" }, { rich, "RichTextLabel" }, { attributed, "AttributedLabel" } };
    for (const auto& c : cases) {
        c.label->setFont(font);
        c.label->setNumberOfLines(1);
        for (const std::string& text : { longName, std::string("Maximiliana\nWolfeschlegelsteinhausenbergerdorff") }) {
            if (c.label == rich)
                rich->setText(text);
            else if (c.label == attributed)
                attributed->setText(text);
            else
                c.label->setText(text);
            EXPECT_EQ(c.label->intrinsicContentSize().height, 18) << c.kind << " " << text;
            EXPECT_EQ(c.label->sizeThatFits({ 300, 0 }).height, 18) << c.kind << " " << text;
        }
    }
    cases[0].label->setText(longName);
    EXPECT_EQ(cases[0].label->intrinsicContentSize().width, across) << "the whole text on its one line";
}
