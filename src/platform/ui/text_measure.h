#pragma once

#include "platform/media/bitmap_context.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout::platform {

// How a text that passes its width is set into lines.
enum class NSLineBreakMode {
    // Lines break where the Unicode line-breaking rules allow: Latin words
    // stay whole, CJK text breaks between characters, no line begins with
    // closing punctuation ("！", "，", ")"); a word longer than the line
    // breaks between characters.
    ByWordWrapping,
    // Lines break before the character that would pass the width.
    ByCharWrapping,
};

// The one text-measuring and line-setting rule of the headless screen, used
// by labels, text inputs, HUDs, attributed text and every helper that sizes
// text, so tests compute their expectations through the same rule, and by
// the pictures, which draw each line from the same setting
// (drawnTextPieces), so what is measured is what is inked:
//   - a character of East Asian width Wide or Fullwidth (CJK, Hangul,
//     full-width punctuation) advances by the font size, in either weight,
//     drawn in the CJK face;
//   - a Latin one (letters with their accents, digits, punctuation, quotes,
//     dashes, "…", currency and letter-like signs) by its advance in a
//     Helvetica-class sans serif, as a phone's system font sets Latin text
//     beside Chinese: Liberation Sans's widths (metric-compatible with
//     Arial), regular or bold by the font (UIFont::isBold), kept in
//     sans_advances.inc and sans_bold_advances.inc (tools/sans_advances
//     writes them), so ":" takes 0.28 x the font size, "0" 0.56, "W" 0.94,
//     and a bold "o" 0.61 where the regular one takes 0.56; these two are
//     set character by character, with no kerning or ligature;
//   - every other cluster (a user-perceived character: Cyrillic, Greek,
//     Thai, Arabic, Hebrew, the Indic scripts, an emoji or an emoji
//     sequence, a letter with a combining accent) is shaped by HarfBuzz in
//     the face fontconfig's fallback picks for it (text_shaper.h), a
//     stretch of one face at a time so joining scripts join, and advances
//     by its glyphs' advances; emoji sequences and flags are one cluster,
//     and no line breaks inside a cluster. A line's stretches are shown in
//     the order of ICU's bidirectional algorithm (Arabic and Hebrew right
//     to left), the line laid out in its paragraph's direction;
//   - controls and malformed bytes (each one U+FFFD), and every character
//     when the font libraries are missing, take 0.55 x the size;
//   - a line is round(1.2 x font size) high;
//   - lines break at a line break (CR LF, CR, LF, U+2028 LINE SEPARATOR,
//     U+2029 PARAGRAPH SEPARATOR: each one break, taking no room and drawn
//     as nothing) and, past the width, by the line-break mode
//     (words by default); a line always takes at least one character, and
//     the spaces a wrapped line ends in hang past its edge: they neither
//     wrap nor count in its width.
// The result is the widest line's width and lines x line height, unrounded.
// Empty text measures 0 x 0. The functions that take a size measure in the
// regular system font of that size.
constexpr double kUnlimitedWidth = std::numeric_limits<double>::max();

CGSize measureText(std::string_view utf8Text, const UIFont& font, double maxWidth = kUnlimitedWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
CGSize measureText(std::string_view utf8Text, double fontSize, double maxWidth = kUnlimitedWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);

// The number of lines the text takes under the same rule.
int measureLineCount(std::string_view utf8Text, const UIFont& font, double maxWidth = kUnlimitedWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);
int measureLineCount(std::string_view utf8Text, double fontSize, double maxWidth = kUnlimitedWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);

// The bytes of the line break at byte `at` of the text: 2 for CR LF, 1 for
// CR or LF alone, 3 for U+2028 or U+2029, 0 where no line break starts.
size_t lineBreakLength(std::string_view utf8Text, size_t at);

// The text up to its first line break (all of it where it holds none), and
// whether anything follows that break.
std::string_view firstLineOf(std::string_view utf8Text, bool* more = nullptr);

// A line of a text as it is set: its bytes (without its line break and
// without the spaces it hangs past its edge) and where they start in the
// text.
struct WrappedLine {
    std::string text;
    size_t start { 0 };
    bool operator==(const WrappedLine&) const = default;
};

// The lines the text takes under the same rule: what labels, text inputs
// and the pictures draw. A text ending in "\n" has an empty last line
// (where a text input's caret stands). Empty text has no lines.
std::vector<WrappedLine> wrapText(std::string_view utf8Text, const UIFont& font, double maxWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);

double lineHeightForFontSize(double fontSize);

// The text as one line of at most `maxWidth` shows it: its first line
// (up to its first line break) where that fits and nothing follows the
// break; else the longest start of that line, cut between whole
// characters, that fits with "…" after it (the whole line and "…" where
// only a break cut it); nothing where not even "…" fits. A text of one
// line that fits comes back as it is.
std::string truncatedToWidth(std::string_view utf8Text, const UIFont& font, double maxWidth);

// The longest end of a one-line text, cut between whole characters, that
// fits the width. A text that fits comes back as it is. (A field scrolled
// to its caret lays out its whole text instead: an end cut off is a
// paragraph of its own, whose direction may not be the text's.)
std::string tailWithinWidth(std::string_view utf8Text, const UIFont& font, double maxWidth);

// The advance of one Unicode code point under the rule above.
double characterAdvance(char32_t codePoint, const UIFont& font);

// Whether the code point is East Asian Wide or Fullwidth: it takes the font
// size.
bool isWideCharacter(char32_t codePoint);

// A character of one line as it is drawn: its bytes, where it starts from
// the line's start under the rule above, and whether the Latin face (the
// one its advance comes from) draws it.
struct PlacedCharacter {
    std::string_view text;
    double x { 0 };
    bool latin { false };
};
std::vector<PlacedCharacter> placeCharacters(std::string_view utf8Line, const UIFont& font);

// The direction a line is laid out in. The bidirectional algorithm takes
// it once for a whole paragraph, from the paragraph's first strong letter,
// and lays out every line the paragraph wraps into at it: a second line
// that begins with an Arabic name in a paragraph that began in Latin still
// runs left to right, the name in it right to left. `Natural` lets a line
// that stands alone take it from its own first strong letter.
enum class TextDirection { Natural, LeftToRight, RightToLeft };

// The direction of the paragraph of the text that holds the byte `at`
// (paragraphs part at every line break but U+2028, which ends a line
// inside its paragraph): right to left where its first strong letter (not
// counting what an isolate holds) is Arabic, Hebrew or another
// right-to-left script, else left to right.
TextDirection paragraphDirection(std::string_view utf8Text, size_t at = 0);
// The bytes [start, end) of that paragraph, without the break that ends it.
std::pair<size_t, size_t> paragraphBounds(std::string_view utf8Text, size_t at);

// Whether the text holds a letter of a right-to-left script or a mark that
// opens a right-to-left run: without one every line of it runs left to
// right whatever its direction, and nothing needs reordering.
bool mayRunRightToLeft(std::string_view utf8Text);

// One line as the pictures draw it, its start at x, laid out in the
// direction given: the pieces, left to right, that make exactly the width
// the measure gives the line.
std::vector<BitmapContext::TextPiece> drawnTextPieces(std::string_view utf8Line, const UIFont& font, double x,
    TextDirection direction = TextDirection::Natural);
// The line [lineStart, lineEnd) of a text set into lines (wrapText) as the
// pictures draw it: its characters' levels are those the bidirectional
// algorithm resolves over the whole paragraph that holds the line (rules P
// to I), the line only reordered from them (L1, L2), so digits after an
// Arabic word read alike wherever the paragraph breaks. The paragraph is
// laid out in the direction given (its own where Natural).
std::vector<BitmapContext::TextPiece> drawnTextPieces(std::string_view utf8Text, size_t lineStart, size_t lineEnd, const UIFont& font,
    double x, TextDirection direction = TextDirection::Natural);

// The bidirectional algorithm's embedding level of each of a line's code
// points (even left to right, odd right to left), the line laid out in the
// direction given as a paragraph of its own; the level of each character
// of the line [lineStart, lineEnd) of a text (the characters' byte offsets
// in the text), resolved over the paragraph that holds the line and set
// for the line, as drawnTextPieces draws it; and the order in which items
// of those levels are shown, left to right (indices into the levels). Text
// whose characters are set by fonts of their own (attributed text) is
// ordered by these.
std::vector<unsigned char> lineLevels(const std::u32string& codePoints, TextDirection direction);
std::vector<unsigned char> lineLevels(std::string_view utf8Text, size_t lineStart, size_t lineEnd, const std::vector<size_t>& characterOffsets,
    TextDirection direction = TextDirection::Natural);
std::vector<size_t> visualOrder(const std::vector<unsigned char>& levels);

// Line setting for text whose characters advance by fonts of their own
// (attributed text): the characters of the text in order, each with its
// bytes and its advance, are set into lines by the rule above.
struct SetCharacter {
    size_t offset { 0 };
    size_t length { 0 };
    char32_t codePoint { 0 };
    double advance { 0 };
    // The character continues the cluster before it (a mark, a joiner, the
    // rest of an emoji sequence): it takes no advance of its own, and no line
    // breaks before it.
    bool joinsPrevious { false };
};
// One line: the characters [first, end) it holds (a line break that ends
// it is left out), the end of those it shows (the spaces it hangs past its edge
// are not shown), and its width.
struct SetLine {
    size_t first { 0 };
    size_t end { 0 };
    size_t shownEnd { 0 };
    double width { 0 };
};
// The text's characters as the rule reads them (a malformed byte is one
// U+FFFD), each advancing by the font.
std::vector<SetCharacter> textCharacters(std::string_view utf8Text, const UIFont& font);
std::vector<SetLine> setLines(std::string_view utf8Text, const std::vector<SetCharacter>& characters, double maxWidth,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSLineBreakMode;
}
