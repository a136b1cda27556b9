#include "platform/ui/text_measure.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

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

Layout layOut(std::string_view text, double fontSize, double maxWidth)
{
    Layout layout;
    if (text.empty())
        return layout;
    layout.lines = 1;
    double line = 0;
    bool lineHasCharacters = false;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            layout.width = std::max(layout.width, line);
            ++layout.lines;
            line = 0;
            lineHasCharacters = false;
            continue;
        }
        double advance = characterAdvance(cp, fontSize);
        if (lineHasCharacters && line + advance > maxWidth + 1e-9) {
            layout.width = std::max(layout.width, line);
            ++layout.lines;
            line = 0;
        }
        line += advance;
        lineHasCharacters = true;
    }
    layout.width = std::max(layout.width, line);
    return layout;
}

}

double characterAdvance(char32_t codePoint, double fontSize)
{
    int width = u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH)
        return fontSize;
    return 0.55 * fontSize;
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

}
