#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

struct NSParagraphStyle {
    double lineSpacing { 0 };
    NSTextAlignment alignment { NSTextAlignment::Left };
    double firstLineHeadIndent { 0 };
    bool operator==(const NSParagraphStyle&) const = default;
};

// The attributes of a run; an attribute left empty falls back to the
// label's own (font, colour) or to none.
struct TextAttributes {
    std::optional<UIFont> font {};
    std::optional<UIColor> foregroundColor {};
    std::optional<UIColor> backgroundColor {};
    std::optional<std::string> link {};
    std::optional<NSParagraphStyle> paragraphStyle {};
    bool underline { false };
    bool operator==(const TextAttributes&) const = default;
    // The other's attributes laid over these.
    TextAttributes merged(const TextAttributes& over) const;
};

// One character as the text measure lays it out: its UTF-16 position, its
// line, its box relative to the text's top left (as high as its line) and
// its embedding level (odd where it runs right to left). A line's glyphs
// come in the text's order and their boxes stand where the bidirectional
// algorithm shows them, the line laid out in its paragraph's direction;
// the spaces a wrapped line hangs past its edge lie beyond its width.
struct TextGlyph {
    size_t location { 0 };
    size_t length { 0 };
    int line { 0 };
    CGRect box;
    unsigned char level { 0 };
};

// The glyphs (indices into `glyphs`) in the stretches they are drawn in:
// side by side on one line at one level, and kept together by `together`
// (asked of two glyphs of the text's order). The stretches come line by
// line, left to right; each stretch's glyphs in the text's order, so its
// characters are one piece of the text.
std::vector<std::vector<size_t>> drawnStretches(const std::vector<TextGlyph>& glyphs,
    const std::function<bool(const TextGlyph&, const TextGlyph&)>& together);

struct TextLine {
    double top { 0 };
    double height { 0 };
    double width { 0 };
};

// Text laid out in lines: a line break ("\n") takes no glyph.
struct TextLayout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
};

// Text with attributes over UTF-16 ranges. Runs never overlap: adding
// attributes to a range splits the runs at its ends and merges into each.
class NSAttributedString {
public:
    struct Run {
        NSRange range;
        TextAttributes attributes;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return m_text; }
    size_t length() const { return m_length; }
    const std::vector<Run>& runs() const { return m_runs; }
    // The attributes at a UTF-16 index (empty past the end).
    TextAttributes attributesAtIndex(size_t index) const;

    void append(const NSAttributedString& other);
    // False (and no change) when the range runs past the end or cuts a
    // character in two.
    bool addAttributes(const TextAttributes& attributes, NSRange range);
    bool setAttributes(const TextAttributes& attributes, NSRange range);

    // The size the text takes at the width under the text measure, each
    // character in its run's font; a line is as high as its tallest
    // font, lines apart by the paragraph's line spacing.
    CGSize boundingSize(double maxWidth = kUnlimitedWidth, const UIFont& baseFont = UIFont::systemFontOfSize(17),
        NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping) const;
    // The layout boundingSize measures: the line spacing starts at the
    // given one and changes where a run's paragraph style says; lines are
    // set by the text measure's rule in the mode.
    TextLayout layout(double maxWidth = kUnlimitedWidth, const UIFont& baseFont = UIFont::systemFontOfSize(17),
        double baseLineSpacing = 0, NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping) const;

private:
    bool validRange(NSRange range) const;
    void splitAt(size_t index);
    bool updateRuns(NSRange range, const std::function<void(TextAttributes&)>& update);

    std::string m_text;
    size_t m_length { 0 };
    std::vector<Run> m_runs;
};

}
