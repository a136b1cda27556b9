#include "platform/media/font_libraries.h"
#include "platform/media/text_shaper.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/attributed_text_drawing.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"
#include "platform/ui/view_snapshot.h"

#include "support/view_pixels.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace sprout::platform;

namespace {

constexpr double kShapingScale = 2;

// The text drawn in black on a clear ground, its line's top left at (x, 0).
UIImagePtr shapedTextImage(const std::string& text, const UIFont& font, CGSize size, double x = 0)
{
    UIGraphicsBeginImageContextWithOptions(size, false, kShapingScale);
    CGContext* context = UIGraphicsGetCurrentContext();
    EXPECT_TRUE(context && context->pixels());
    if (context)
        context->drawText(text, { x, 0 }, font, UIColor::blackColor());
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The columns (in points) that hold ink, and the opaque pixels that are
// not the black of the ink.
struct ShapedInk {
    double left { -1 };
    double right { -1 };
    double widestGap { 0 };
    int colouredPixels { 0 };
};

ShapedInk shapedInk(const UIImagePtr& image)
{
    ShapedInk ink;
    if (!image || !image->bitmap)
        return ink;
    const Image& bitmap = *image->bitmap;
    int last = -1;
    for (int x = 0; x < bitmap.width(); ++x) {
        bool inked = false;
        for (int y = 0; y < bitmap.height(); ++y) {
            const PixelColor pixel = bitmap.pixel(x, y);
            if (pixel.alpha > 40)
                inked = true;
            // Text in black ink is black wherever it is opaque.
            if (pixel.alpha > 200 && std::max({ pixel.red, pixel.green, pixel.blue }) > 100)
                ++ink.colouredPixels;
        }
        if (!inked)
            continue;
        if (last < 0)
            ink.left = x / kShapingScale;
        else
            ink.widestGap = std::max(ink.widestGap, (x - last - 1) / kShapingScale);
        last = x;
        ink.right = (x + 1) / kShapingScale;
    }
    return ink;
}

std::vector<PixelColor> pixelsOf(const UIImagePtr& image)
{
    std::vector<PixelColor> pixels;
    if (image && image->bitmap)
        for (int y = 0; y < image->bitmap->height(); ++y)
            for (int x = 0; x < image->bitmap->width(); ++x)
                pixels.push_back(image->bitmap->pixel(x, y));
    return pixels;
}

size_t shapedGlyphCount(const std::vector<BitmapContext::TextPiece>& pieces)
{
    size_t count = 0;
    for (const auto& piece : pieces)
        count += piece.face ? piece.glyphs.size() : 1;
    return count;
}

const UIFont kShapingFont = UIFont::systemFontOfSize(15);

// A label of the shaping font, as wide as given and three lines high, so a
// text lifted or lowered off its place shows.
std::shared_ptr<UILabel> shapingLabel(const std::string& text, int lines, double width)
{
    auto label = std::make_shared<UILabel>(CGRect(0, 0, width, 3 * lineHeightForFontSize(kShapingFont.pointSize)));
    label->setFont(kShapingFont);
    label->setNumberOfLines(lines);
    label->setText(text);
    return label;
}

}

TEST(TextShaping, DifferentLettersOfOneScriptAreDrawnAsTheirOwnGlyphs)
{
    // A face that lacked the script would draw both texts as the same row of
    // empty boxes: each is drawn from glyphs its face has, and the two
    // differ in their pixels.
    const struct {
        const char* one;
        const char* other;
    } cases[] = {
        { "กขค", "ฟหส" },
        { "سلام", "محمد" },
        { "שלום", "תודה" },
        { "नमस्ते", "धन्यवाद" },
        { "Дмитрий", "Наталья" },
        { "αβγ", "δεζ" },
        { "😀", "🐼" },
    };
    for (const auto& c : cases) {
        for (const char* text : { c.one, c.other }) {
            const auto pieces = drawnTextPieces(text, kShapingFont, 0);
            ASSERT_FALSE(pieces.empty()) << text;
            for (const auto& piece : pieces) {
                ASSERT_NE(piece.face, nullptr) << text << " is shaped";
                for (const auto& glyph : piece.glyphs)
                    EXPECT_NE(glyph.glyph, 0u) << text << ": a glyph is the face's empty box";
            }
        }
        const auto one = shapedTextImage(c.one, kShapingFont, { 120, 24 });
        const auto other = shapedTextImage(c.other, kShapingFont, { 120, 24 });
        EXPECT_GT(shapedInk(one).right, 0) << c.one << " drew nothing";
        EXPECT_NE(pixelsOf(one), pixelsOf(other)) << c.one << " and " << c.other << " are drawn alike";
    }
}

TEST(TextShaping, EmojiAreDrawnInTheirOwnColours)
{
    // Drawn with black ink: the emoji face paints its own colours, where a
    // text face would ink it black.
    for (const char* text : { "👍", "😀", "🇨🇳", "👨‍👩‍👧" })
        EXPECT_GT(shapedInk(shapedTextImage(text, kShapingFont, { 40, 24 })).colouredPixels, 20) << text;
    EXPECT_EQ(shapedInk(shapedTextImage("สมชาย", kShapingFont, { 80, 24 })).colouredPixels, 0) << "Thai takes the ink";
}

TEST(TextShaping, SequencesAreOneGlyphAndStayWholeOnLines)
{
    const double oneEmoji = measureText("😀", kShapingFont).width;
    ASSERT_GT(oneEmoji, 0);
    for (const std::string sequence : { "👨‍👩‍👧", "🇨🇳", "1️⃣", "👍🏽", "🏳️‍🌈" }) {
        const auto pieces = drawnTextPieces(sequence, kShapingFont, 0);
        EXPECT_EQ(shapedGlyphCount(pieces), 1u) << sequence << " is drawn as its pieces";
        EXPECT_EQ(placeCharacters(sequence, kShapingFont).size(), 1u) << sequence;
        EXPECT_NEAR(measureText(sequence, kShapingFont).width, oneEmoji, 1e-9) << sequence << " takes one emoji's width";

        // Three in a row on lines one emoji wide: a line each, whole.
        const std::string three = sequence + sequence + sequence;
        const auto lines = wrapText(three, kShapingFont, oneEmoji);
        ASSERT_EQ(lines.size(), 3u) << sequence;
        for (const auto& line : lines)
            EXPECT_EQ(line.text, sequence);
        // Cut or scrolled, a sequence is kept or dropped whole.
        EXPECT_EQ(truncatedToWidth(three, kShapingFont, oneEmoji * 2.5), sequence + "…") << sequence;
        EXPECT_EQ(tailWithinWidth(three, kShapingFont, oneEmoji * 1.5), sequence) << sequence;
    }
    // The joiners of a family are not drawn as marks between three people.
    const auto family = shapedInk(shapedTextImage("👨‍👩‍👧", kShapingFont, { 80, 24 }));
    EXPECT_LE(family.right, oneEmoji + 1);
}

// Clusters are found without ICU's iterator where the rules allow: every
// text of marks, joiners, flags, jamo, viramas and line ends mixed into
// Thai, Arabic, Latin and emoji is clustered as ICU's iterator clusters it.
TEST(TextShaping, ClustersAreThoseOfTheUnicodeRulesInEveryMix)
{
    const std::vector<char32_t> pool {
        U'a', U' ', U'7', U'#', U'\r', U'\n', U'\t', // Latin, a keycap's base, line ends, a control
        0x0301, // a combining accent
        0x0E01, 0x0E31, 0x0E33, 0x0E34, 0x0E40, 0x0E48, 0x0E3A, // Thai letters, marks, SARA AM, a leading vowel, PHINTHU
        0x0645, 0x0631, 0x064E, 0x0600, // Arabic letters, a vowel mark, a prefixed number sign
        0x0915, 0x094D, 0x0937, 0x093F, // Devanagari: a consonant, the virama, a consonant, a spacing vowel
        0x1100, 0x1161, 0xAC00, // Hangul jamo and a syllable
        0x1F600, 0x1F44D, 0x1F3FD, 0xFE0F, 0xFE0E, 0x200D, 0x20E3, 0x1F1E8, 0x1F1F3, 0x2764, // emoji and their marks
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    unsigned seed = 20261226;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 3000; ++round) {
        // Each text holds a Thai letter, so it is shaped and clustered.
        std::u32string codePoints { 0x0E01 };
        const size_t length = 1 + next() % 10;
        for (size_t k = 0; k < length; ++k)
            codePoints.insert(codePoints.begin() + static_cast<std::ptrdiff_t>(next() % (codePoints.size() + 1)), pool[next() % pool.size()]);
        std::string text;
        icu::UnicodeString units;
        for (const char32_t c : codePoints)
            units.append(static_cast<UChar32>(c));
        units.toUTF8String(text);
        // ICU's boundaries, as byte offsets.
        std::vector<bool> boundary(text.size() + 1, false);
        graphemes->setText(units);
        for (int32_t at = graphemes->first(); at != icu::BreakIterator::DONE; at = graphemes->next()) {
            std::string before;
            units.tempSubString(0, at).toUTF8String(before);
            boundary[before.size()] = true;
        }
        const std::vector<SetCharacter> characters = textCharacters(text, kShapingFont);
        ASSERT_EQ(characters.size(), codePoints.size()) << text;
        // A cluster led by a line end or a control is set a character at a
        // time: only the others are joined.
        size_t lead = 0;
        for (size_t k = 0; k < characters.size(); ++k) {
            if (boundary[characters[k].offset])
                lead = k;
            const int leadKind = u_getIntPropertyValue(static_cast<UChar32>(codePoints[lead]), UCHAR_GRAPHEME_CLUSTER_BREAK);
            const bool ledByControl = leadKind == U_GCB_CONTROL || leadKind == U_GCB_CR || leadKind == U_GCB_LF;
            EXPECT_EQ(characters[k].joinsPrevious, !boundary[characters[k].offset] && !ledByControl)
                << "character " << k << " of U+" << std::hex << static_cast<unsigned>(codePoints[k]) << " in \"" << text << "\"";
        }
    }
}

// Lines break where the Unicode rules let them, as late as the width
// allows, whatever part of a paragraph a line is asked about: every break
// of Thai (read by its dictionary), Arabic, Latin, CJK and emoji at many
// widths is one of the boundaries ICU finds walking the text from its
// start, and the next of those would not have fitted.
TEST(TextShaping, LinesBreakAtTheLastOpportunityThatFitsInEveryScript)
{
    const std::vector<std::string> texts {
        "สวัสดีครับ คุณครูสมชาย ใจดี พรุ่งนี้ลูกไปโรงเรียนสายนิดหน่อยครับ ขอบคุณมากค่ะ ลูกชอบกิจกรรมวาดภาพวันนี้มาก",
        "مرحبا محمد، شكرا على الصور الجميلة من الرحلة إلى الحديقة سنكون جميعا هناك يوم الجمعة مع ابننا 👍🏽",
        "🎂🎈 สุขสันต์วันเกิด 🎁 عيد ميلاد سعيد 🥳 Happy birthday, 生日快乐！明天见。",
        "ภาษาไทยไม่มีช่องว่างระหว่างคำแต่ตัดบรรทัดได้ตามพจนานุกรม",
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> rules(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    for (const std::string& text : texts) {
        // The boundaries walking forward, as byte offsets.
        const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
        std::vector<size_t> boundaries;
        rules->setText(units);
        for (int32_t at = rules->first(); at != icu::BreakIterator::DONE; at = rules->next()) {
            std::string before;
            units.tempSubString(0, at).toUTF8String(before);
            boundaries.push_back(before.size());
        }
        auto isBoundary = [&](size_t offset) { return std::ranges::binary_search(boundaries, offset); };
        for (double width = 40; width <= 320; width += 7) {
            const auto lines = wrapText(text, kShapingFont, width);
            ASSERT_FALSE(lines.empty());
            for (size_t k = 0; k + 1 < lines.size(); ++k) {
                const size_t start = lines[k].start;
                const size_t breakAt = lines[k + 1].start;
                const auto inside = std::ranges::upper_bound(boundaries, start);
                if (!isBoundary(breakAt)) {
                    // A word wider than the line breaks between characters,
                    // only where the line holds no opportunity.
                    EXPECT_TRUE(inside == boundaries.end() || *inside >= breakAt) << text << " at " << width << ", line " << k;
                    continue;
                }
                const auto after = std::ranges::upper_bound(boundaries, breakAt);
                ASSERT_NE(after, boundaries.end());
                std::string longer = text.substr(start, *after - start);
                while (!longer.empty() && longer.back() == ' ')
                    longer.pop_back();
                EXPECT_GT(measureText(longer, kShapingFont).width, width) << "\"" << lines[k].text << "\" could hold \"" << longer << "\" at " << width;
            }
        }
    }
}

TEST(TextShaping, ArabicJoinsAndRunsRightToLeftBesideLatin)
{
    // A letter takes its joined form inside a word: "م" opening "محمد" is not
    // the letter standing alone.
    const ShapingFace* face = fallbackFace(U'م', false, false);
    ASSERT_NE(face, nullptr);
    const std::string alone = "م";
    const std::string word = "محمد";
    const auto isolated = shapeText(*face, alone, 0, alone.size());
    const auto joined = shapeText(*face, word, 0, word.size());
    ASSERT_EQ(isolated.size(), 1u);
    ASSERT_FALSE(joined.empty());
    // Right to left: the glyph drawn leftmost is the word's last letter, the
    // rightmost its first.
    EXPECT_GT(joined.front().cluster, joined.back().cluster);
    EXPECT_EQ(joined.back().cluster, 0u);
    EXPECT_NE(joined.back().glyph, isolated.front().glyph) << "the first letter is drawn in its initial form";

    // A Persian zero-width non-joiner keeps the letters on either side of it
    // apart, as typed: the word is drawn otherwise than without it.
    EXPECT_NE(pixelsOf(shapedTextImage("می\u200Cخواهم", kShapingFont, { 80, 24 })),
        pixelsOf(shapedTextImage("میخواهم", kShapingFont, { 80, 24 })));

    // In a left-to-right line the Arabic word follows the Latin one; in a
    // right-to-left one (its first strong letter Arabic) it comes first, on
    // the right.
    auto shapedX = [](const std::vector<BitmapContext::TextPiece>& pieces) {
        for (const auto& piece : pieces)
            if (piece.face)
                return piece.x;
        return -1.0;
    };
    auto latinX = [](const std::vector<BitmapContext::TextPiece>& pieces) {
        for (const auto& piece : pieces)
            if (piece.text == "a")
                return piece.x;
        return -1.0;
    };
    const auto leftToRight = drawnTextPieces("abc محمد", kShapingFont, 0);
    EXPECT_NEAR(shapedX(leftToRight), measureText("abc ", kShapingFont).width, 1e-9);
    EXPECT_NEAR(latinX(leftToRight), 0, 1e-9);
    const auto rightToLeft = drawnTextPieces("محمد abc", kShapingFont, 0);
    EXPECT_NEAR(latinX(rightToLeft), 0, 1e-9);
    EXPECT_NEAR(shapedX(rightToLeft), measureText("abc ", kShapingFont).width, 1e-9);
    // A bracket in the right-to-left run faces the other way.
    const auto bracketed = drawnTextPieces("سلام (محمد)", kShapingFont, 0);
    ASSERT_FALSE(bracketed.empty());
    EXPECT_EQ(bracketed.front().text, "(");
}

// Where the colour emoji and the black letters of one line of a picture
// lie across (in points), within the rows [top, bottom).
struct LineInk {
    double blackLeft { 1e9 };
    double blackRight { -1 };
    double colourLeft { 1e9 };
    double colourRight { -1 };
};

LineInk lineInk(const UIImagePtr& image, double top, double bottom)
{
    LineInk ink;
    if (!image || !image->bitmap)
        return ink;
    const Image& bitmap = *image->bitmap;
    for (int y = int(top * kShapingScale); y < std::min(bitmap.height(), int(bottom * kShapingScale)); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const PixelColor pixel = bitmap.pixel(x, y);
            if (pixel.alpha < 200)
                continue;
            const double at = x / kShapingScale;
            if (std::max({ pixel.red, pixel.green, pixel.blue }) > 100) {
                ink.colourLeft = std::min(ink.colourLeft, at);
                ink.colourRight = std::max(ink.colourRight, at);
            } else {
                ink.blackLeft = std::min(ink.blackLeft, at);
                ink.blackRight = std::max(ink.blackRight, at);
            }
        }
    return ink;
}

TEST(TextShaping, EveryLineOfAParagraphIsLaidOutInTheParagraphsDirection)
{
    // The direction of a paragraph comes from its first strong letter, a
    // text's paragraphs each their own; digits and signs are not strong,
    // nor is what an isolate holds.
    const struct {
        const char* text;
        size_t at;
        TextDirection direction;
    } paragraphs[] = {
        { "", 0, TextDirection::LeftToRight },
        { "abc محمد", 0, TextDirection::LeftToRight },
        { "محمد abc", 0, TextDirection::RightToLeft },
        { "123 👍🏽 (שלום) abc", 0, TextDirection::RightToLeft },
        { "123 456", 0, TextDirection::LeftToRight },
        { "abc\nمحمد abc", 2, TextDirection::LeftToRight },
        { "abc\nمحمد abc", 5, TextDirection::RightToLeft },
        { "abc\nمحمد abc", 100, TextDirection::RightToLeft },
        { "\u2067abc\u2069 محمد", 0, TextDirection::RightToLeft },
        { "\xff\xfe محمد", 0, TextDirection::RightToLeft },
    };
    for (const auto& c : paragraphs)
        EXPECT_EQ(paragraphDirection(c.text, c.at), c.direction) << c.text << " at " << c.at;

    // The second line of "… with our son محمد 👍🏽" begins with the name: laid
    // out in its paragraph's direction (left to right) the emoji typed last
    // stands after the name, at the right; as a paragraph of its own (right
    // to left) it would stand first, at the left.
    const std::string secondLine = "محمد 👍🏽";
    auto emojiAndName = [&](TextDirection direction) {
        double emoji = -1;
        double name = -1;
        for (const auto& piece : drawnTextPieces(secondLine, kShapingFont, 0, direction))
            if (piece.face)
                (piece.face->isColor() ? emoji : name) = piece.x;
        return std::pair(emoji, name);
    };
    const auto [emojiAfter, nameFirst] = emojiAndName(TextDirection::LeftToRight);
    EXPECT_NEAR(nameFirst, 0, 1e-9);
    EXPECT_GT(emojiAfter, nameFirst);
    const auto [emojiFirst, nameAfter] = emojiAndName(TextDirection::Natural);
    EXPECT_NEAR(emojiFirst, 0, 1e-9);
    EXPECT_GT(nameAfter, emojiFirst);
    // A line of Latin alone in a right-to-left paragraph ends in its sign
    // at the left.
    EXPECT_EQ(drawnTextPieces("hello!", kShapingFont, 0, TextDirection::RightToLeft).front().text, "!");
    EXPECT_EQ(drawnTextPieces("hello!", kShapingFont, 0, TextDirection::LeftToRight).front().text, "h");

    // Drawn by a label that wraps the reply before the name, and by the same
    // text laid out with attributes (the bubbles, the rich labels).
    const std::string reply = "We will all be there on Friday with our son محمد 👍🏽";
    const double width = measureText("We will all be there on Friday with our son", kShapingFont).width + 10;
    ASSERT_GT(measureText(reply, kShapingFont).width, width);
    const auto lines = wrapText(reply, kShapingFont, width);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].text, secondLine);
    const double lineHeight = lineHeightForFontSize(kShapingFont.pointSize);

    auto label = std::make_shared<UILabel>(CGRect(0, 0, width, 2 * lineHeight));
    label->setFont(kShapingFont);
    label->setNumberOfLines(0);
    label->setText(reply);
    UIGraphicsBeginImageContextWithOptions(label->frame().size, false, kShapingScale);
    CGContext* context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    renderViewInContext(*label, *context);
    const LineInk labelInk = lineInk(UIGraphicsGetImageFromCurrentImageContext(), lineHeight, 2 * lineHeight);
    UIGraphicsEndImageContext();
    ASSERT_GE(labelInk.colourRight, 0) << "the emoji is drawn in colour";
    EXPECT_GT(labelInk.colourLeft, labelInk.blackRight - 1) << "the emoji stands after the name, not before it";
    EXPECT_LT(labelInk.blackLeft, 2) << "the name begins the line at the label's left";

    const NSAttributedString attributed(reply);
    const TextLayout layout = attributed.layout(width, kShapingFont);
    ASSERT_EQ(layout.lines.size(), 2u);
    double nameRight = -1;
    double emojiLeft = -1;
    size_t nameFirstLetter = 0;
    double firstLetterRight = -1;
    for (const TextGlyph& glyph : layout.glyphs) {
        if (glyph.line != 1)
            continue;
        const std::string character = substringWithUtf16Range(reply, { glyph.location, glyph.length }).value_or("");
        if (character == "👍")
            emojiLeft = glyph.box.minX();
        else if (character != " " && glyph.box.width() > 0 && glyph.level % 2 == 1) {
            nameRight = std::max(nameRight, glyph.box.maxX());
            if (nameFirstLetter == 0 || glyph.location < nameFirstLetter) {
                nameFirstLetter = glyph.location;
                firstLetterRight = glyph.box.maxX();
            }
        }
    }
    EXPECT_GE(emojiLeft, nameRight - 1e-9) << "the emoji follows the name";
    EXPECT_NEAR(firstLetterRight, nameRight, 1e-9) << "the name's first letter is its rightmost";
}

std::vector<PixelColor> pixelsIn(const UIImagePtr& image, double top, double width, double height)
{
    return sprout::fixtures::pixelsWithin(image, kShapingScale, CGRect(0, top, width, height));
}

TEST(TextShaping, AParagraphsNumberReadsAlikeWhereverTheParagraphBreaks)
{
    // Two messages end in the same number: in the first the number begins
    // the second line, in the second it follows Arabic words on it. Resolved
    // over the whole paragraph, digits after Arabic letters are Arabic
    // numbers and the hyphens between them do not join them: the groups
    // read from the right in both, "0001-0000-138" from the left.
    const std::string words = "اتصلوا على الرقم من فضلكم";
    const std::string number = "138-0000-0001";
    const std::string first = words + " " + number;
    const std::string second = words + " يا أهالي " + number;
    const double width = measureText(words, kShapingFont).width + 5;
    const double lineHeight = lineHeightForFontSize(kShapingFont.pointSize);
    for (const std::string& text : { first, second }) {
        const auto lines = wrapText(text, kShapingFont, width);
        ASSERT_EQ(lines.size(), 2u) << text;
        ASSERT_TRUE(lines[1].text.ends_with(number)) << text;
        std::string shown;
        for (const auto& piece : drawnTextPieces(text, lines[1].start, lines[1].start + lines[1].text.size(), kShapingFont, 0))
            if (!piece.face)
                shown += piece.text;
        EXPECT_TRUE(shown.starts_with("0001-0000-138")) << text << " shows " << shown;
    }
    EXPECT_EQ(wrapText(first, kShapingFont, width)[1].text, number);

    // By their pixels: the number at the left of each second line as the
    // groups in that order draw it (under the same first line, whose
    // letters reach down into the second), in a label and in attributed
    // text (the chat's bubbles, a notice's detail).
    const double numberWidth = measureText(number, kShapingFont).width;
    const std::string expected = words + "\n0001-0000-138";
    auto labelled = [&](const std::string& text) {
        auto label = std::make_shared<UILabel>(CGRect(0, 0, width, 2 * lineHeight));
        label->setFont(kShapingFont);
        label->setNumberOfLines(0);
        label->setText(text);
        return pixelsIn(sprout::fixtures::pictureOfView(*label, kShapingScale), lineHeight, numberWidth, lineHeight);
    };
    auto attributed = [&](const std::string& text) {
        return pixelsIn(sprout::fixtures::drawnImage({ width, 2 * lineHeight }, false, kShapingScale, [&](CGContext& context) {
            drawAttributedText(context, NSAttributedString(text), { 0, 0, width, 2 * lineHeight }, { kShapingFont, UIColor::blackColor() });
        }), lineHeight, numberWidth, lineHeight);
    };
    ASSERT_NE(labelled(expected), labelled(words + "\n" + number)) << "the two orders draw otherwise";
    for (const std::string& text : { first, second }) {
        EXPECT_EQ(labelled(text), labelled(expected)) << "label: " << text;
        EXPECT_EQ(attributed(text), attributed(expected)) << "attributed: " << text;
    }
    const UIImagePtr expectedLine = sprout::fixtures::drawnImage({ width, lineHeight }, false, kShapingScale, [&](CGContext& context) {
        context.drawText("0001-0000-138", { 0, 0 }, kShapingFont, UIColor::blackColor());
    });
    const std::vector<PixelColor> expectedNumber = pixelsIn(expectedLine, 0, numberWidth, lineHeight);

    // A drawing replayed lays the line out over the same paragraph.
    CGContext recording;
    const auto lines = wrapText(first, kShapingFont, width);
    recording.drawText(first, lines[1], { 0, 0 }, kShapingFont, UIColor::blackColor());
    const UIImagePtr replayed = sprout::fixtures::drawnImage({ width, lineHeight }, false, kShapingScale, [&](CGContext& context) { context.replay(recording); });
    EXPECT_EQ(pixelsIn(replayed, 0, numberWidth, lineHeight), expectedNumber);

    // A line separator ends a line inside its paragraph: the number after
    // it still follows the Arabic words.
    const std::string separated = words + "\u2028" + number;
    const auto separatedLines = wrapText(separated, kShapingFont, kUnlimitedWidth);
    ASSERT_EQ(separatedLines.size(), 2u);
    EXPECT_EQ(separatedLines[1].text, number);
    EXPECT_EQ(paragraphDirection(separated, separatedLines[1].start), TextDirection::RightToLeft);
    std::string shown;
    for (const auto& piece : drawnTextPieces(separated, separatedLines[1].start, separated.size(), kShapingFont, 0))
        shown += piece.text;
    EXPECT_EQ(shown, "0001-0000-138");
    // After a paragraph's end the number is a paragraph of its own.
    const std::string parted = words + "\u2029" + number;
    shown.clear();
    for (const auto& piece : drawnTextPieces(parted, parted.size() - number.size(), parted.size(), kShapingFont, 0))
        shown += piece.text;
    EXPECT_EQ(shown, number);
}

TEST(TextShaping, EveryLineBreakIsOneBreakAndDrawsNothing)
{
    // CR LF, CR, LF and the Unicode line and paragraph separators each end
    // one line, take no room and are not drawn (no missing-glyph box).
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        { "张小明的成长记\r\n\r\n成长精彩瞬间", { "张小明的成长记", "", "成长精彩瞬间" } },
        { "a\rb", { "a", "b" } },
        { "a\nb", { "a", "b" } },
        { "a\r\nb\r\n", { "a", "b", "" } },
        { "a\n\rb", { "a", "", "b" } },
        { "a\u2028b\u2029c", { "a", "b", "c" } },
        { "\r", { "", "" } },
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        for (const WrappedLine& line : wrapText(c.text, kShapingFont, kUnlimitedWidth))
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(measureLineCount(c.text, kShapingFont), int(c.lines.size())) << c.text;
        EXPECT_EQ(measureText(c.text, kShapingFont).height, double(c.lines.size()) * lineHeightForFontSize(kShapingFont.pointSize)) << c.text;
        double widest = 0;
        for (const std::string& line : c.lines)
            widest = std::max(widest, measureText(line, kShapingFont).width);
        EXPECT_EQ(measureText(c.text, kShapingFont).width, widest) << c.text;
        std::string withLineFeeds;
        for (const std::string& line : c.lines)
            withLineFeeds += (&line == &c.lines.front() ? "" : "\n") + line;
        EXPECT_EQ(NSAttributedString(c.text).boundingSize(kUnlimitedWidth, kShapingFont),
            NSAttributedString(withLineFeeds).boundingSize(kUnlimitedWidth, kShapingFont)) << c.text;
    }
    EXPECT_EQ(lineBreakLength("a\r\n", 1), 2u);
    EXPECT_EQ(lineBreakLength("a\r\n", 2), 1u);
    EXPECT_EQ(lineBreakLength("\u2028", 0), 3u);
    EXPECT_EQ(lineBreakLength("\u2026", 0), 0u);

    // By its pixels: the caption's lines drawn by a label are the lines of
    // the same text with LF alone, and a one-line label shows its first
    // line and "…", not a box.
    const double lineHeight = lineHeightForFontSize(kShapingFont.pointSize);
    auto labelled = [](const std::string& text, int lines) { return pixelsOf(sprout::fixtures::pictureOfView(*shapingLabel(text, lines, 200), kShapingScale)); };
    EXPECT_EQ(labelled("张小明的成长记\r\n\r\n成长精彩瞬间", 0), labelled("张小明的成长记\n\n成长精彩瞬间", 0));
    EXPECT_EQ(labelled("张小明的成长记\r成长", 1), labelled("张小明的成长记…", 1));
    EXPECT_EQ(labelled("Sunflower\u2028class", 0), labelled("Sunflower\nclass", 0));
    const NSAttributedString caption("张小明的成长记\r\n\r\n成长精彩瞬间");
    auto attributedPixels = [&](const NSAttributedString& text) {
        return pixelsOf(sprout::fixtures::drawnImage({ 200, 3 * lineHeight }, false, kShapingScale, [&](CGContext& context) {
            drawAttributedText(context, text, { 0, 0, 200, 3 * lineHeight }, { kShapingFont, UIColor::blackColor() });
        }));
    };
    EXPECT_EQ(attributedPixels(caption), attributedPixels(NSAttributedString("张小明的成长记\n\n成长精彩瞬间")));
}

TEST(TextShaping, ALabelShowsTheLinesItHoldsOfATextOfSeveralEachInItsPlace)
{
    // A one-line label of a text with a line break (the class-group menu's
    // preview of a message of two lines) shows its first line and "…" as a
    // label of that alone shows it: in that line's own direction, and
    // centred down the label as one line, not lifted as for two. Its size
    // and its outline are what it shows.
    auto label = [](const std::string& text, int lines) { return shapingLabel(text, lines, 220); };
    auto labelled = [&](const std::string& text, int lines) { return pixelsOf(sprout::fixtures::pictureOfView(*label(text, lines), kShapingScale)); };
    const std::vector<PixelColor> blank = labelled(" ", 1);
    const std::string second = "Sunflower 🌻 class";
    for (const std::string first : { "See you at 8:30", "موعدنا 08:30", "พบกันพรุ่งนี้", "🌻👍🏽" }) {
        const std::string shown = first + "…";
        const std::vector<PixelColor> expected = labelled(shown, 1);
        EXPECT_NE(expected, blank) << first;
        for (const std::string lineBreak : { "\u2028", "\u2029", "\r", "\n", "\r\n" }) {
            const std::string text = first + lineBreak + second;
            SCOPED_TRACE(text);
            EXPECT_EQ(labelled(text, 1), expected);
            const auto oneLine = label(text, 1);
            EXPECT_EQ(oneLine->intrinsicContentSize(), measureText(shown, kShapingFont));
            EXPECT_NE(oneLine->describe().find(" drawn=\"" + shown + "\""), std::string::npos) << oneLine->describe();
            // A label of more lines shows both (the lines of one paragraph
            // but for U+2028, which keeps it).
            if (lineBreak != "\u2028") {
                EXPECT_EQ(labelled(text, 2), labelled(first + "\n" + second, 2));
            }
        }
        // A break at the end hides nothing.
        EXPECT_EQ(labelled(first + "\u2029", 1), labelled(first, 1)) << first;
    }
    // A label of N lines shows N, the last with "…" where more follow a
    // break after it, or where its line runs on past the width.
    EXPECT_EQ(labelled("周五集合\n请带水壶\n和帽子", 2), labelled("周五集合\n请带水壶…", 2));
    EXPECT_EQ(labelled("周五集合\u2028请带水壶\r\n和帽子", 0), labelled("周五集合\n请带水壶\n和帽子", 0));
    const std::string longLine(40, 'a');
    EXPECT_EQ(labelled("周五集合\n" + longLine + "\nb", 2), labelled("周五集合\n" + truncatedToWidth(longLine, kShapingFont, 220), 2));
}

TEST(TextShaping, InkStaysWithinTheMeasuredWidthInEveryScript)
{
    // What a label is sized by is what is drawn: the ink starts at the text's
    // start, ends within its width, and has no hole inside a word (a
    // Cyrillic name drawn apart in the middle, where the width taken for a
    // letter is not the width drawn).
    const struct {
        const char* text;
        bool oneWord;
    } cases[] = {
        { "Дмитрий", true },
        { "สมชาย", true },
        { "محمد", true },
        { "שלום", true },
        { "नमस्ते", true },
        { "Tiếng Việt", false },
        { "김민준 สมชาย ใจดี محمد Дмитрий 👍 👨‍👩‍👧 🇨🇳 1,234,567.89", false },
        { "e\u0301te\u0301", true },
    };
    for (const UIFont& font : { kShapingFont, UIFont::boldSystemFontOfSize(15) })
        for (const auto& c : cases) {
            const double width = measureText(c.text, font).width;
            const double x = 10;
            const ShapedInk ink = shapedInk(shapedTextImage(c.text, font, { width + 40, 24 }, x));
            ASSERT_GE(ink.left, 0) << c.text << " drew nothing";
            EXPECT_GE(ink.left, x - 1) << c.text << " in " << font.describe();
            EXPECT_LE(ink.right, x + width + 1.5) << c.text << " in " << font.describe();
            EXPECT_GE(ink.right, x + width - 0.3 * font.pointSize) << c.text << " in " << font.describe();
            if (c.oneWord) {
                EXPECT_LT(ink.widestGap, 0.22 * font.pointSize) << c.text << " is drawn apart in " << font.describe();
            }
        }

    // A label sized to its text holds its ink.
    auto shared = std::make_shared<UILabel>(CGRect(0, 0, 10, 10));
    UILabel& label = *shared;
    label.setFont(kShapingFont);
    label.setText("สมชาย محمد 👨‍👩‍👧");
    label.sizeToFit();
    EXPECT_NEAR(label.frame().width(), measureText(label.text(), kShapingFont).width, 1);
    UIGraphicsBeginImageContextWithOptions({ label.frame().width() + 30, 30 }, false, kShapingScale);
    CGContext* context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    renderViewInContext(label, *context);
    const ShapedInk ink = shapedInk(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, label.frame().width() + 1.5);
}

TEST(TextShaping, LatinAndCjkKeepTheirWidthsBesideOtherScripts)
{
    // Characters the two known faces draw keep the measure's own advances,
    // character by character, whatever stands beside them.
    const UIFont font = UIFont::systemFontOfSize(10);
    for (const char* known : { "Wi 中:", "Sunflower 向日葵班 2026", "AVA To" }) {
        const auto pieces = drawnTextPieces(known, font, 5);
        const auto placed = placeCharacters(known, font);
        ASSERT_EQ(pieces.size(), placed.size()) << known;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].face, nullptr);
            EXPECT_EQ(pieces[i].text, placed[i].text);
            EXPECT_NEAR(pieces[i].x, 5 + placed[i].x, 1e-9);
        }
        const std::string beside = std::string(known) + "สมชาย";
        EXPECT_NEAR(measureText(beside, font).width, measureText(known, font).width + measureText("สมชาย", font).width, 1e-9)
            << known;
    }
}

TEST(TextShaping, AttributedTextTakesTheShapedWidths)
{
    for (const char* text : { "👨‍👩‍👧 family", "محمد", "สมชาย ใจดี" }) {
        const NSAttributedString attributed(text);
        EXPECT_NEAR(attributed.boundingSize(kUnlimitedWidth, kShapingFont).width, measureText(text, kShapingFont).width, 1e-9)
            << text;
    }
}

TEST(TextShaping, MeasuresAlikeOnEveryThread)
{
    // Faces are found and texts shaped on whichever thread measures first.
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i)
        texts.push_back("ภาษาไทย " + std::to_string(i) + " العربية 🦊 Ελληνικά ქართული");
    std::vector<std::vector<double>> widths(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < widths.size(); ++t)
        threads.emplace_back([&, t] {
            for (const auto& text : texts)
                widths[t].push_back(measureText(text, UIFont::boldSystemFontOfSize(13)).width);
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 1; t < widths.size(); ++t)
        EXPECT_EQ(widths[t], widths[0]);
    EXPECT_GT(widths[0][0], measureText("ภาษาไทย 0", UIFont::boldSystemFontOfSize(13)).width);
}

TEST(TextShaping, BoldShapedTextIsHeavier)
{
    for (const char* text : { "สมชาย", "محمد", "Дмитрий" }) {
        auto amount = [&](const UIFont& font) {
            double sum = 0;
            for (const PixelColor& pixel : pixelsOf(shapedTextImage(text, font, { 100, 24 })))
                sum += pixel.alpha;
            return sum;
        };
        EXPECT_GT(amount(UIFont::boldSystemFontOfSize(15)), amount(kShapingFont) * 1.15) << text;
    }
}

TEST(FontLibraries, AMissingLibraryIsReportedByNameAndTheInstalledOnesLoadOnce)
{
    FontLibraries functions;
    NSError error;
    EXPECT_FALSE(loadFontLibraries({ "libsprout-no-such-harfbuzz.so.0" }, functions, &error));
    EXPECT_NE(error.localizedDescription.find("The font libraries: not installed"), std::string::npos) << error.localizedDescription;
    EXPECT_EQ(functions.hb_shape, nullptr);
    EXPECT_EQ(fontLibraryFiles(), (std::vector<std::string> { "libfontconfig.so.1", "libharfbuzz.so.0" }));
    const FontLibraries* loaded = fontLibraries(&error);
    ASSERT_NE(loaded, nullptr) << error.localizedDescription;
    EXPECT_EQ(fontLibraries(nullptr), loaded);
}
