#pragma once

#include "platform/ui/geometry.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// The one text-measuring rule of the headless screen, used by labels, HUDs and
// every helper that sizes text, so tests compute their expectations through
// the same rule, and by the pictures, which draw each character where it
// puts it:
//   - a character of East Asian width Wide or Fullwidth (CJK, full-width
//     punctuation, most emoji) advances by the font size;
//   - a Latin one (letters with their accents, digits, punctuation, quotes,
//     dashes, "…", currency and letter-like signs) by its advance in a
//     Helvetica-class sans serif, as a phone's system font sets Latin text
//     beside Chinese: Liberation Sans's widths (metric-compatible with
//     Arial), kept in sans_advances.inc (tools/sans_advances writes it), so
//     ":" takes 0.28 x the font size, "0" 0.56, "W" 0.94;
//   - any other (Greek, Thai, symbols the face lacks) by 0.55 x the size;
//   - a line is round(1.2 x font size) high;
//   - lines break at "\n" and before the character that would pass the width
//     (character wrapping; a line always takes at least one character).
// The result is the widest line's width and lines x line height, unrounded.
// Empty text measures 0 x 0.
constexpr double kUnlimitedWidth = std::numeric_limits<double>::max();

CGSize measureText(std::string_view utf8Text, double fontSize, double maxWidth = kUnlimitedWidth);

// The number of lines the text takes under the same rule.
int measureLineCount(std::string_view utf8Text, double fontSize, double maxWidth = kUnlimitedWidth);

// The lines the text takes under the same rule, each without its "\n".
std::vector<std::string> wrapText(std::string_view utf8Text, double fontSize, double maxWidth);

double lineHeightForFontSize(double fontSize);

// The text as one line of at most `maxWidth` shows it when it does not fit:
// its longest start, cut between whole characters, that fits with "…"
// after it; nothing where not even "…" fits. A text that fits comes back
// as it is.
std::string truncatedToWidth(std::string_view utf8Text, double fontSize, double maxWidth);

// A line of a text input's text: its bytes and where they start in the text.
struct WrappedLine {
    std::string text;
    size_t start { 0 };
    bool operator==(const WrappedLine&) const = default;
};

// The lines a text input (a text view) lays its text out in: as wrapText,
// except that a line breaks after the last space that lets it fit, so
// Latin words stay whole where a line can hold them (a longer word breaks
// between characters, as CJK text may anywhere), and the spaces a line
// ends in hang past its edge, left out of its text. A text ending in "\n"
// has an empty last line, where the caret stands. Empty text has no lines.
std::vector<WrappedLine> wrapTextAtWords(std::string_view utf8Text, double fontSize, double maxWidth);

// The longest end of a one-line text, cut between whole characters, that
// fits the width: what a field shows while the caret stands at the end of
// a text longer than the field. A text that fits comes back as it is.
std::string tailWithinWidth(std::string_view utf8Text, double fontSize, double maxWidth);

// The advance of one Unicode code point under the rule above.
double characterAdvance(char32_t codePoint, double fontSize);

// Whether the code point is East Asian Wide or Fullwidth: it takes the font
// size, and a line may break on either side of it.
bool isWideCharacter(char32_t codePoint);

// A character of one line as it is drawn: its bytes, where it starts from
// the line's start under the rule above, and whether the Latin face (the
// one its advance comes from) draws it.
struct PlacedCharacter {
    std::string_view text;
    double x { 0 };
    bool latin { false };
};
std::vector<PlacedCharacter> placeCharacters(std::string_view utf8Line, double fontSize);

}
