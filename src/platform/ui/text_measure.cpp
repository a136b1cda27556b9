#include "platform/ui/text_measure.h"

#include "platform/foundation/utf8.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>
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

struct SansAdvance {
    char32_t codePoint;
    int advance;
};

constexpr double kSansUnitsPerEm = 2048;

constexpr SansAdvance kSansAdvances[] = {
#include "platform/ui/sans_advances.inc"
};

constexpr SansAdvance kSansBoldAdvances[] = {
#include "platform/ui/sans_bold_advances.inc"
};

// What a character the Latin face lacks advances by: about the mean of its
// letters, so such text (Greek, Thai, symbols) measures near what it draws.
constexpr double kOtherAdvance = 0.55;

template<size_t Count>
const SansAdvance* findSansAdvance(const SansAdvance (&table)[Count], char32_t codePoint)
{
    // Printable ASCII opens the table without a gap: most Latin text is found
    // by its index.
    constexpr char32_t kFirst = 0x20;
    constexpr char32_t kLastAscii = 0x7E;
    static_assert(Count > kLastAscii - kFirst);
    if (codePoint >= kFirst && codePoint <= kLastAscii)
        return &table[codePoint - kFirst];
    const auto* end = std::end(table);
    const auto* found = std::lower_bound(std::begin(table), end, codePoint,
        [](const SansAdvance& entry, char32_t wanted) { return entry.codePoint < wanted; });
    return found != end && found->codePoint == codePoint ? found : nullptr;
}

static_assert(kSansAdvances[0].codePoint == 0x20 && kSansAdvances[0x7E - 0x20].codePoint == 0x7E);
static_assert(kSansBoldAdvances[0].codePoint == 0x20 && kSansBoldAdvances[0x7E - 0x20].codePoint == 0x7E);

const SansAdvance* sansAdvance(char32_t codePoint, bool bold)
{
    return bold ? findSansAdvance(kSansBoldAdvances, codePoint) : findSansAdvance(kSansAdvances, codePoint);
}

bool isHangingSpace(char32_t codePoint)
{
    return codePoint == U' ' || codePoint == U'\t';
}

// Marks the byte offsets before which the Unicode line-breaking rules let a
// line break. Making a break iterator loads ICU's rules; each thread keeps
// one. Without it no offset is marked, and lines break between characters.
std::vector<bool> lineBreakOpportunities(std::string_view text)
{
    std::vector<bool> opportunities(text.size() + 1, false);
    thread_local std::unique_ptr<icu::BreakIterator> lines = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!lines)
        return opportunities;
    UErrorCode status = U_ZERO_ERROR;
    // Over UTF-8 the iterator's offsets are the text's byte offsets.
    UText* utf8 = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status))
        lines->setText(utf8, status);
    if (U_SUCCESS(status)) {
        for (int32_t at = lines->first(); at != icu::BreakIterator::DONE; at = lines->next())
            if (at >= 0 && static_cast<size_t>(at) <= text.size())
                opportunities[static_cast<size_t>(at)] = true;
    }
    utext_close(utf8);
    return opportunities;
}

double advancesBetween(const std::vector<SetCharacter>& characters, size_t first, size_t end)
{
    double width = 0;
    for (size_t k = first; k < end; ++k)
        width += characters[k].advance;
    return width;
}

}

bool isWideCharacter(char32_t codePoint)
{
    const int width = u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

double characterAdvance(char32_t codePoint, const UIFont& font)
{
    if (isWideCharacter(codePoint))
        return font.pointSize;
    if (const SansAdvance* sans = sansAdvance(codePoint, font.isBold()))
        return sans->advance / kSansUnitsPerEm * font.pointSize;
    return kOtherAdvance * font.pointSize;
}

double lineHeightForFontSize(double fontSize)
{
    return std::round(1.2 * fontSize);
}

std::vector<SetCharacter> textCharacters(std::string_view utf8Text, const UIFont& font)
{
    std::vector<SetCharacter> characters;
    for (size_t i = 0; i < utf8Text.size();) {
        const size_t at = i;
        const char32_t codePoint = nextCodePoint(utf8Text, i);
        characters.push_back({ at, i - at, codePoint, codePoint == U'\n' ? 0 : characterAdvance(codePoint, font) });
    }
    return characters;
}

std::vector<SetLine> setLines(std::string_view utf8Text, const std::vector<SetCharacter>& characters, double maxWidth, NSLineBreakMode mode)
{
    std::vector<SetLine> lines;
    if (characters.empty())
        return lines;
    // The rules are read only once a line passes the width: most texts
    // measured fit on their lines.
    std::vector<bool> opportunities;
    auto mayBreakBefore = [&](size_t k) -> bool {
        if (mode == NSLineBreakMode::ByCharWrapping)
            return true;
        if (opportunities.empty())
            opportunities = lineBreakOpportunities(utf8Text);
        return opportunities[std::min(characters[k].offset, utf8Text.size())];
    };
    auto finish = [&](size_t first, size_t end, bool wrapped) {
        size_t shown = end;
        while (shown > first && isHangingSpace(characters[shown - 1].codePoint))
            --shown;
        const double visible = advancesBetween(characters, first, shown);
        // Spaces that end a paragraph take room, as far as the width goes.
        const double width = wrapped ? visible : std::min(visible + advancesBetween(characters, shown, end), std::max(visible, maxWidth));
        lines.push_back({ first, end, wrapped ? shown : end, width });
    };
    auto overflows = [&](double width, double advance) { return width + advance > maxWidth + 1e-9; };
    size_t first = 0;
    double width = 0;
    for (size_t k = 0; k < characters.size(); ++k) {
        const char32_t codePoint = characters[k].codePoint;
        if (codePoint == U'\n') {
            finish(first, k, false);
            first = k + 1;
            width = 0;
            continue;
        }
        const double advance = characters[k].advance;
        if (k > first && !isHangingSpace(codePoint) && overflows(width, advance)) {
            size_t breakAt = k;
            while (breakAt > first && !mayBreakBefore(breakAt))
                --breakAt;
            // A word longer than the line breaks between characters.
            if (breakAt == first)
                breakAt = k;
            finish(first, breakAt, true);
            first = breakAt;
            width = advancesBetween(characters, first, k);
            if (k > first && overflows(width, advance)) {
                finish(first, k, true);
                first = k;
                width = 0;
            }
        }
        width += advance;
    }
    finish(first, characters.size(), false);
    return lines;
}

CGSize measureText(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    const std::vector<SetLine> lines = setLines(utf8Text, textCharacters(utf8Text, font), maxWidth, mode);
    double width = 0;
    for (const SetLine& line : lines)
        width = std::max(width, line.width);
    return { width, double(lines.size()) * lineHeightForFontSize(font.pointSize) };
}

CGSize measureText(std::string_view utf8Text, double fontSize, double maxWidth, NSLineBreakMode mode)
{
    return measureText(utf8Text, UIFont::systemFontOfSize(fontSize), maxWidth, mode);
}

int measureLineCount(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    return static_cast<int>(setLines(utf8Text, textCharacters(utf8Text, font), maxWidth, mode).size());
}

int measureLineCount(std::string_view utf8Text, double fontSize, double maxWidth, NSLineBreakMode mode)
{
    return measureLineCount(utf8Text, UIFont::systemFontOfSize(fontSize), maxWidth, mode);
}

std::vector<WrappedLine> wrapText(std::string_view utf8Text, const UIFont& font, double maxWidth, NSLineBreakMode mode)
{
    const std::vector<SetCharacter> characters = textCharacters(utf8Text, font);
    std::vector<WrappedLine> lines;
    for (const SetLine& line : setLines(utf8Text, characters, maxWidth, mode)) {
        const size_t start = line.first < characters.size() ? characters[line.first].offset : utf8Text.size();
        const size_t end = line.shownEnd < characters.size() ? characters[line.shownEnd].offset : utf8Text.size();
        lines.push_back({ std::string(utf8Text.substr(start, end - start)), start });
    }
    return lines;
}

std::string tailWithinWidth(std::string_view utf8Text, const UIFont& font, double maxWidth)
{
    const std::vector<SetCharacter> characters = textCharacters(utf8Text, font);
    double width = advancesBetween(characters, 0, characters.size());
    size_t first = 0;
    while (first < characters.size() && width > maxWidth + 1e-9)
        width -= characters[first++].advance;
    return std::string(first < characters.size() ? utf8Text.substr(characters[first].offset) : std::string_view {});
}

std::string truncatedToWidth(std::string_view utf8Text, const UIFont& font, double maxWidth)
{
    if (measureText(utf8Text, font).width <= maxWidth)
        return std::string(utf8Text);
    static constexpr std::string_view kEllipsis = "…";
    // Where not even "…" fits, nothing is drawn rather than a mark past the
    // room.
    if (measureText(kEllipsis, font).width > maxWidth)
        return {};
    // A start's width grows with its length, so the longest that fits is
    // found by halving; every UTF-16 unit takes at least one byte.
    size_t fits = 0;
    size_t tooLong = utf8Text.size();
    while (fits + 1 < tooLong) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (measureText(prefixWithinUtf16Units(utf8Text, middle) + std::string(kEllipsis), font).width <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return prefixWithinUtf16Units(utf8Text, fits) + std::string(kEllipsis);
}

std::vector<PlacedCharacter> placeCharacters(std::string_view utf8Line, const UIFont& font)
{
    std::vector<PlacedCharacter> characters;
    double x = 0;
    const bool bold = font.isBold();
    for (size_t i = 0; i < utf8Line.size();) {
        const size_t at = i;
        const char32_t codePoint = nextCodePoint(utf8Line, i);
        const bool latin = !isWideCharacter(codePoint) && sansAdvance(codePoint, bold);
        characters.push_back({ utf8Line.substr(at, i - at), x, latin });
        x += characterAdvance(codePoint, font);
    }
    return characters;
}

}
