#include "platform/ui/text_measure.h"

#include "platform/foundation/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace sprout::platform {

namespace {

// Decodes the next code point; a malformed byte counts as one U+FFFD so that
// bad input still measures instead of stopping.
char32_t nextCodePoint(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return cp;
}

struct Layout {
    double width { 0 };
    int lines { 0 };
};

// Walks the text line by line under the rule; each finished line is handed
// to the visitor as its bytes and its width.
template<typename Visit>
Layout layOut(std::string_view text, double fontSize, double maxWidth, Visit&& visit)
{
    Layout layout;
    if (text.empty())
        return layout;
    double line = 0;
    size_t lineStart = 0;
    bool lineHasCharacters = false;
    auto finish = [&](size_t end) {
        layout.width = std::max(layout.width, line);
        ++layout.lines;
        visit(text.substr(lineStart, end - lineStart), line);
        line = 0;
    };
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            finish(at);
            lineStart = i;
            lineHasCharacters = false;
            continue;
        }
        double advance = characterAdvance(cp, fontSize);
        if (lineHasCharacters && line + advance > maxWidth + 1e-9) {
            finish(at);
            lineStart = at;
        }
        line += advance;
        lineHasCharacters = true;
    }
    finish(text.size());
    return layout;
}

Layout layOut(std::string_view text, double fontSize, double maxWidth)
{
    return layOut(text, fontSize, maxWidth, [](std::string_view, double) {});
}

}

namespace {

struct SansAdvance {
    char32_t codePoint;
    int advance;
};

constexpr double kSansUnitsPerEm = 2048;

constexpr SansAdvance kSansAdvances[] = {
#include "platform/ui/sans_advances.inc"
};

// What a character the Latin face lacks advances by: about the mean of its
// letters, so such text (Greek, Thai, symbols) measures near what it draws.
constexpr double kOtherAdvance = 0.55;

const SansAdvance* sansAdvance(char32_t codePoint)
{
    // Printable ASCII opens the table without a gap: most Latin text is found
    // by its index.
    constexpr char32_t kFirst = 0x20;
    constexpr char32_t kLastAscii = 0x7E;
    static_assert(kSansAdvances[0].codePoint == kFirst && kSansAdvances[kLastAscii - kFirst].codePoint == kLastAscii);
    if (codePoint >= kFirst && codePoint <= kLastAscii)
        return &kSansAdvances[codePoint - kFirst];
    const auto* end = std::end(kSansAdvances);
    const auto* found = std::lower_bound(std::begin(kSansAdvances), end, codePoint,
        [](const SansAdvance& entry, char32_t wanted) { return entry.codePoint < wanted; });
    return found != end && found->codePoint == codePoint ? found : nullptr;
}

}

bool isWideCharacter(char32_t codePoint)
{
    const int width = u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

double characterAdvance(char32_t codePoint, double fontSize)
{
    if (isWideCharacter(codePoint))
        return fontSize;
    if (const SansAdvance* sans = sansAdvance(codePoint))
        return sans->advance / kSansUnitsPerEm * fontSize;
    return kOtherAdvance * fontSize;
}

double lineHeightForFontSize(double fontSize)
{
    return std::round(1.2 * fontSize);
}

CGSize measureText(std::string_view utf8Text, double fontSize, double maxWidth)
{
    Layout layout = layOut(utf8Text, fontSize, maxWidth);
    return { layout.width, layout.lines * lineHeightForFontSize(fontSize) };
}

int measureLineCount(std::string_view utf8Text, double fontSize, double maxWidth)
{
    return layOut(utf8Text, fontSize, maxWidth).lines;
}

std::vector<std::string> wrapText(std::string_view utf8Text, double fontSize, double maxWidth)
{
    std::vector<std::string> lines;
    layOut(utf8Text, fontSize, maxWidth, [&](std::string_view line, double) { lines.emplace_back(line); });
    return lines;
}

namespace {

bool isHangingSpace(char32_t codePoint)
{
    return codePoint == U' ' || codePoint == U'\t';
}

double widthOfLine(std::string_view text, double fontSize)
{
    double width = 0;
    for (size_t i = 0; i < text.size();)
        width += characterAdvance(nextCodePoint(text, i), fontSize);
    return width;
}

// One paragraph (no "\n" inside) of wrapTextAtWords, appended to `lines`.
void wrapParagraphAtWords(std::string_view text, size_t begin, size_t end, double fontSize, double maxWidth, std::vector<WrappedLine>& lines)
{
    constexpr size_t kNoBreak = std::string_view::npos;
    size_t lineStart = begin;
    double width = 0;
    // Where the line may end with what it holds now: after a space, or on
    // either side of a wide character.
    size_t breakAt = kNoBreak;
    auto push = [&](size_t to) {
        size_t last = to;
        while (last > lineStart && (text[last - 1] == ' ' || text[last - 1] == '\t'))
            --last;
        lines.push_back({ std::string(text.substr(lineStart, last - lineStart)), lineStart });
        lineStart = to;
        breakAt = kNoBreak;
    };
    for (size_t i = begin; i < end;) {
        const size_t at = i;
        const char32_t codePoint = nextCodePoint(text, i);
        const double advance = characterAdvance(codePoint, fontSize);
        if (isHangingSpace(codePoint)) {
            width += advance;
            breakAt = i;
            continue;
        }
        const bool wide = isWideCharacter(codePoint);
        if (wide && at > lineStart)
            breakAt = at;
        if (at > lineStart && width + advance > maxWidth + 1e-9) {
            if (breakAt != kNoBreak && breakAt > lineStart) {
                const size_t wordStart = breakAt;
                push(wordStart);
                width = widthOfLine(text.substr(wordStart, at - wordStart), fontSize);
            } else {
                push(at);
                width = 0;
            }
            // A word longer than a whole line breaks between characters.
            if (at > lineStart && width + advance > maxWidth + 1e-9) {
                push(at);
                width = 0;
            }
        }
        width += advance;
        if (wide)
            breakAt = i;
    }
    push(end);
}

}

std::vector<WrappedLine> wrapTextAtWords(std::string_view utf8Text, double fontSize, double maxWidth)
{
    std::vector<WrappedLine> lines;
    if (utf8Text.empty())
        return lines;
    for (size_t paragraph = 0;;) {
        const size_t newline = utf8Text.find('\n', paragraph);
        const size_t end = newline == std::string_view::npos ? utf8Text.size() : newline;
        wrapParagraphAtWords(utf8Text, paragraph, end, fontSize, maxWidth, lines);
        if (newline == std::string_view::npos)
            return lines;
        paragraph = newline + 1;
    }
}

std::string tailWithinWidth(std::string_view utf8Text, double fontSize, double maxWidth)
{
    std::vector<std::pair<size_t, double>> characters;
    double width = 0;
    for (size_t i = 0; i < utf8Text.size();) {
        const size_t at = i;
        const double advance = characterAdvance(nextCodePoint(utf8Text, i), fontSize);
        characters.emplace_back(at, advance);
        width += advance;
    }
    size_t first = 0;
    while (first < characters.size() && width > maxWidth + 1e-9)
        width -= characters[first++].second;
    return std::string(first < characters.size() ? utf8Text.substr(characters[first].first) : std::string_view {});
}

std::string truncatedToWidth(std::string_view utf8Text, double fontSize, double maxWidth)
{
    if (measureText(utf8Text, fontSize).width <= maxWidth)
        return std::string(utf8Text);
    static constexpr std::string_view kEllipsis = "…";
    // Where not even "…" fits, nothing is drawn rather than a mark past the
    // room.
    if (measureText(kEllipsis, fontSize).width > maxWidth)
        return {};
    // A start's width grows with its length, so the longest that fits is
    // found by halving; every UTF-16 unit takes at least one byte.
    size_t fits = 0;
    size_t tooLong = utf8Text.size();
    while (fits + 1 < tooLong) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (measureText(prefixWithinUtf16Units(utf8Text, middle) + std::string(kEllipsis), fontSize).width <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return prefixWithinUtf16Units(utf8Text, fits) + std::string(kEllipsis);
}

std::vector<PlacedCharacter> placeCharacters(std::string_view utf8Line, double fontSize)
{
    std::vector<PlacedCharacter> characters;
    double x = 0;
    for (size_t i = 0; i < utf8Line.size();) {
        const size_t at = i;
        const char32_t codePoint = nextCodePoint(utf8Line, i);
        const bool latin = !isWideCharacter(codePoint) && sansAdvance(codePoint);
        characters.push_back({ utf8Line.substr(at, i - at), x, latin });
        x += characterAdvance(codePoint, fontSize);
    }
    return characters;
}

}
