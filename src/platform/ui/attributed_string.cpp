#include "platform/ui/attributed_string.h"

#include "platform/ui/text_measure.h"

#include <algorithm>
#include <span>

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

// Moves the glyphs of a line's shown characters to where the bidirectional
// algorithm shows them, their levels resolved over the whole paragraph of
// the text that holds the line, as plain text's lines are drawn: a cluster
// (a letter with its marks, an emoji sequence) moves as one, at its first
// character's level.
void placeInVisualOrder(std::span<TextGlyph> glyphs, std::span<const SetCharacter> characters, std::string_view text)
{
    std::vector<size_t> offsets;
    offsets.reserve(characters.size());
    for (const SetCharacter& character : characters)
        offsets.push_back(character.offset);
    const SetCharacter& last = characters.back();
    const std::vector<unsigned char> levels = lineLevels(text, characters.front().offset, last.offset + last.length, offsets);
    if (std::all_of(levels.begin(), levels.end(), [](unsigned char level) { return level == 0; }))
        return;
    std::vector<std::pair<size_t, size_t>> clusters;
    std::vector<unsigned char> clusterLevels;
    for (size_t k = 0; k < characters.size(); ++k) {
        if (k == 0 || !characters[k].joinsPrevious) {
            clusters.emplace_back(k, k + 1);
            clusterLevels.push_back(levels[k]);
        } else {
            clusters.back().second = k + 1;
        }
    }
    double x = glyphs.front().box.minX();
    for (const size_t index : visualOrder(clusterLevels)) {
        const auto [first, end] = clusters[index];
        for (size_t k = first; k < end; ++k) {
            glyphs[k].box.origin.x = x;
            glyphs[k].level = clusterLevels[index];
            x += characters[k].advance;
        }
    }
}

}

std::vector<std::vector<size_t>> drawnStretches(const std::vector<TextGlyph>& glyphs,
    const std::function<bool(const TextGlyph&, const TextGlyph&)>& together)
{
    // Characters side by side in the text at one level stay side by side
    // when the line is reordered: the stretches are found in the text's
    // order, then put in their line's from left to right.
    std::vector<std::vector<size_t>> stretches;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        const bool joins = k > 0 && !stretches.empty() && stretches.back().back() == k - 1 && glyphs[k - 1].line == glyphs[k].line
            && glyphs[k - 1].level == glyphs[k].level && together(glyphs[k - 1], glyphs[k]);
        if (joins)
            stretches.back().push_back(k);
        else
            stretches.push_back({ k });
    }
    auto left = [&](const std::vector<size_t>& stretch) {
        double x = glyphs[stretch.front()].box.minX();
        for (const size_t k : stretch)
            x = std::min(x, glyphs[k].box.minX());
        return x;
    };
    std::stable_sort(stretches.begin(), stretches.end(), [&](const auto& a, const auto& b) {
        const int lineA = glyphs[a.front()].line;
        const int lineB = glyphs[b.front()].line;
        return lineA != lineB ? lineA < lineB : left(a) < left(b);
    });
    return stretches;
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

CGSize NSAttributedString::boundingSize(double maxWidth, const UIFont& baseFont, NSLineBreakMode mode) const
{
    TextLayout laidOut = layout(maxWidth, baseFont, 0, mode);
    CGSize size;
    for (const auto& line : laidOut.lines)
        size.width = std::max(size.width, line.width);
    if (!laidOut.lines.empty())
        size.height = laidOut.lines.back().top + laidOut.lines.back().height;
    return size;
}

TextLayout NSAttributedString::layout(double maxWidth, const UIFont& baseFont, double baseLineSpacing, NSLineBreakMode mode) const
{
    TextLayout result;
    if (m_text.empty())
        return result;
    // Each character advances by its run's font and raises its line to that
    // font's line height; the lines are set by the one rule of the text
    // measure.
    struct Placed {
        size_t location;
        size_t units;
        double lineHeight;
        double spacing;
    };
    std::vector<SetCharacter> characters;
    std::vector<const UIFont*> fonts;
    std::vector<Placed> placed;
    double spacing = baseLineSpacing;
    size_t run = 0, unit = 0;
    for (size_t i = 0; i < m_text.size();) {
        const size_t offset = i;
        auto [cp, units] = attributedNextCodePoint(m_text, i);
        while (run + 1 < m_runs.size() && unit >= m_runs[run].range.end())
            ++run;
        const TextAttributes* attributes = m_runs.empty() ? nullptr : &m_runs[run].attributes;
        const UIFont& font = attributes && attributes->font ? *attributes->font : baseFont;
        if (attributes && attributes->paragraphStyle)
            spacing = attributes->paragraphStyle->lineSpacing;
        characters.push_back({ offset, i - offset, cp, lineBreakLength(m_text, offset) > 0 ? 0 : characterAdvance(cp, font) });
        fonts.push_back(&font);
        placed.push_back({ unit, units, lineHeightForFontSize(font.pointSize), spacing });
        unit += units;
    }
    // A stretch in one font is set as one text, so its clusters (a script's
    // joined letters, an emoji sequence) take the widths they are drawn at.
    for (size_t k = 0; k < characters.size();) {
        size_t end = k + 1;
        while (end < characters.size() && *fonts[end] == *fonts[k])
            ++end;
        const size_t from = characters[k].offset;
        const size_t to = end < characters.size() ? characters[end].offset : m_text.size();
        const std::vector<SetCharacter> set = textCharacters(std::string_view(m_text).substr(from, to - from), *fonts[k]);
        if (set.size() == end - k)
            for (size_t c = k; c < end; ++c) {
                characters[c].advance = set[c - k].advance;
                characters[c].joinsPrevious = set[c - k].joinsPrevious;
            }
        k = end;
    }
    const std::vector<SetLine> lines = setLines(m_text, characters, maxWidth, mode);
    // Most texts hold nothing that runs right to left: their lines stay in
    // the text's order.
    const bool reordered = mayRunRightToLeft(m_text);
    double top = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const SetLine& set = lines[l];
        // The line break that ends a line counts in its height; lines stand
        // apart by the spacing in force where the line ends.
        const size_t breakBytes = set.end < characters.size() ? lineBreakLength(m_text, characters[set.end].offset) : 0;
        const size_t through = breakBytes == 2 ? set.end + 2 : breakBytes > 0 ? set.end + 1 : set.end;
        double height = 0;
        for (size_t k = set.first; k < through; ++k)
            height = std::max(height, placed[k].lineHeight);
        const double lineSpacing = through > 0 ? placed[through - 1].spacing : baseLineSpacing;
        TextLine line { top + (l == 0 ? 0 : lineSpacing), height, set.width };
        top = line.top + height;
        const size_t firstGlyph = result.glyphs.size();
        double x = 0;
        for (size_t k = set.first; k < set.end; ++k) {
            result.glyphs.push_back({ placed[k].location, placed[k].units, static_cast<int>(l), CGRect(x, line.top, characters[k].advance, height) });
            x += characters[k].advance;
        }
        if (set.first < set.shownEnd && reordered)
            placeInVisualOrder(std::span(result.glyphs).subspan(firstGlyph, set.shownEnd - set.first),
                std::span(characters).subspan(set.first, set.shownEnd - set.first), m_text);
        result.lines.push_back(line);
    }
    return result;
}

}
