#include "platform/ui/attributed_string.h"

#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// Decodes the next code point of valid UTF-8 with its UTF-16 width; a
// malformed byte is U+FFFD, one unit.
std::pair<char32_t, size_t> attributedNextCodePoint(std::string_view text, size_t& i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return { 0xFFFD, 1 };
    }
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) {
            ++i;
            return { 0xFFFD, 1 };
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return { cp, cp >= 0x10000 ? 2 : 1 };
}

}

TextAttributes TextAttributes::merged(const TextAttributes& over) const
{
    TextAttributes result = *this;
    if (over.font)
        result.font = over.font;
    if (over.foregroundColor)
        result.foregroundColor = over.foregroundColor;
    if (over.backgroundColor)
        result.backgroundColor = over.backgroundColor;
    if (over.link)
        result.link = over.link;
    if (over.paragraphStyle)
        result.paragraphStyle = over.paragraphStyle;
    result.underline = result.underline || over.underline;
    return result;
}

NSAttributedString::NSAttributedString(std::string text, TextAttributes attributes)
    : m_text(std::move(text))
    , m_length(utf16Length(m_text))
{
    if (m_length > 0)
        m_runs.push_back({ { 0, m_length }, std::move(attributes) });
}

TextAttributes NSAttributedString::attributesAtIndex(size_t index) const
{
    for (const auto& run : m_runs)
        if (index >= run.range.location && index < run.range.end())
            return run.attributes;
    return {};
}

void NSAttributedString::append(const NSAttributedString& other)
{
    for (auto run : other.m_runs) {
        run.range.location += m_length;
        m_runs.push_back(std::move(run));
    }
    m_text += other.m_text;
    m_length += other.m_length;
}

bool NSAttributedString::validRange(NSRange range) const
{
    return range.end() <= m_length && utf8OffsetOfUtf16(m_text, range.location) && utf8OffsetOfUtf16(m_text, range.end());
}

void NSAttributedString::splitAt(size_t index)
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        if (index > run.range.location && index < run.range.end()) {
            Run tail { { index, run.range.end() - index }, run.attributes };
            run.range.length = index - run.range.location;
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return;
        }
    }
}

bool NSAttributedString::updateRuns(NSRange range, const std::function<void(TextAttributes&)>& update)
{
    if (!validRange(range))
        return false;
    splitAt(range.location);
    splitAt(range.end());
    for (auto& run : m_runs)
        if (run.range.location >= range.location && run.range.end() <= range.end())
            update(run.attributes);
    return true;
}

bool NSAttributedString::addAttributes(const TextAttributes& attributes, NSRange range)
{
    return updateRuns(range, [&attributes](TextAttributes& a) { a = a.merged(attributes); });
}

bool NSAttributedString::setAttributes(const TextAttributes& attributes, NSRange range)
{
    return updateRuns(range, [&attributes](TextAttributes& a) { a = attributes; });
}

CGSize NSAttributedString::boundingSize(double maxWidth, const UIFont& baseFont) const
{
    TextLayout laidOut = layout(maxWidth, baseFont);
    CGSize size;
    for (const auto& line : laidOut.lines)
        size.width = std::max(size.width, line.width);
    if (!laidOut.lines.empty())
        size.height = laidOut.lines.back().top + laidOut.lines.back().height;
    return size;
}

TextLayout NSAttributedString::layout(double maxWidth, const UIFont& baseFont, double baseLineSpacing) const
{
    TextLayout result;
    if (m_text.empty())
        return result;
    double x = 0, lineHeight = 0, spacing = baseLineSpacing, top = 0;
    bool lineHasCharacters = false;
    size_t run = 0, unit = 0, lineStart = 0;
    // A line is as high as its tallest character; lines stand apart by the
    // spacing in force where the line ends.
    auto finishLine = [&] {
        TextLine line { top + (result.lines.empty() ? 0 : spacing), lineHeight, x };
        top = line.top + lineHeight;
        for (size_t g = lineStart; g < result.glyphs.size(); ++g) {
            result.glyphs[g].box.origin.y = line.top;
            result.glyphs[g].box.size.height = line.height;
        }
        lineStart = result.glyphs.size();
        result.lines.push_back(line);
        x = 0;
        lineHeight = 0;
        lineHasCharacters = false;
    };
    for (size_t i = 0; i < m_text.size();) {
        auto [cp, units] = attributedNextCodePoint(m_text, i);
        while (run + 1 < m_runs.size() && unit >= m_runs[run].range.end())
            ++run;
        const TextAttributes* attributes = m_runs.empty() ? nullptr : &m_runs[run].attributes;
        double size = attributes && attributes->font ? attributes->font->pointSize : baseFont.pointSize;
        if (attributes && attributes->paragraphStyle)
            spacing = attributes->paragraphStyle->lineSpacing;
        size_t location = unit;
        unit += units;
        if (cp == U'\n') {
            lineHeight = std::max(lineHeight, lineHeightForFontSize(size));
            finishLine();
            continue;
        }
        double advance = characterAdvance(cp, size);
        if (lineHasCharacters && x + advance > maxWidth + 1e-9)
            finishLine();
        result.glyphs.push_back({ location, units, static_cast<int>(result.lines.size()), CGRect(x, 0, advance, 0) });
        x += advance;
        lineHeight = std::max(lineHeight, lineHeightForFontSize(size));
        lineHasCharacters = true;
    }
    finishLine();
    return result;
}

}
