#pragma once

#include "platform/ui/attributed_string.h"
#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

enum class RichTextVerticalAlignment { Top, Center, Bottom };

// A thin rounded frame drawn around a segment (a role badge in a line of
// names), in the segment's own colour unless one is given.
struct RichTextBorder {
    std::optional<UIColor> color {};
    double lineWidth { 0.5 };
    double cornerRadius { 2 };
};

// What a touch on a segment does: the action runs when the finger lifts
// inside the segment; while it is held the segment shows the highlight.
struct RichTextTap {
    std::function<void()> action {};
    std::optional<UIColor> highlightTextColor {};
    std::optional<UIColor> highlightBackgroundColor {};
};

// A label built of appended segments, each with its own attributes, an
// optional tap with a highlight over the segment's whole range, and an
// optional border. Segments may share one highlight: a touch on any of
// them highlights them all. Lines are set by the one text measure's rule
// (in the label's line-break mode) at the width inside the insets, cut at
// numberOfLines (0: any), aligned left, centre or right per line and
// top, centre or bottom in the bounds. As on the phone, the label draws
// only the lines its bounds hold, the last one cut with "…" when the text
// goes on, so a text measured smaller than it is drawn (bold names sized
// from the plain text) never runs past the label. Takes touches; a touch
// outside the tappable segments goes on to the superview as usual.
class RichTextLabel : public UILabel {
public:
    // A segment as appended: its UTF-16 range in the whole text.
    struct Segment {
        NSRange range;
        std::string text;
        TextAttributes attributes;
        std::optional<RichTextTap> tap;
        std::optional<RichTextBorder> border;
        // Segments with the same group highlight together.
        size_t highlightGroup { 0 };
    };
    // A character laid out, its box in the label's coordinates.
    using Glyph = TextGlyph;

    RichTextLabel();
    explicit RichTextLabel(const CGRect& frame);

    // Appends a segment in the attributes (laid over the label's font,
    // colour and line spacing) and returns its index.
    size_t appendText(std::string text, TextAttributes attributes = {}, std::optional<RichTextTap> tap = std::nullopt,
        std::optional<RichTextBorder> border = std::nullopt);
    // Puts the segment into the highlight group of another one; false for
    // an index out of range.
    bool shareHighlight(size_t segment, size_t withSegment);
    // Drops every segment.
    void clearText();
    // Plain text as the only segment. (Through a UILabel reference the text
    // would change without its segments.)
    void setText(std::string text);
    const std::vector<Segment>& segments() const { return m_segments; }
    bool hasTappableSegments() const;
    // The text with every segment's attributes, as measured and drawn.
    const NSAttributedString& attributedText() const { return m_attributed; }

    // Spacing between lines, until a segment's own paragraph style gives
    // another.
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);
    RichTextVerticalAlignment verticalAlignment() const { return m_verticalAlignment; }
    void setVerticalAlignment(RichTextVerticalAlignment alignment);
    const UIEdgeInsets& textInsets() const { return m_insets; }
    void setTextInsets(const UIEdgeInsets& insets);

    // The lines laid out at the current width, cut at numberOfLines.
    int displayedLineCount() const;
    // The height of the text at the width (insets included), cut at
    // numberOfLines.
    double heightForWidth(double width) const;
    CGSize sizeThatFits(const CGSize& size) const override;
    CGSize intrinsicContentSize() const override;
    // The characters shown at the current bounds, in text order: those of
    // the lines the bounds hold (the first line at least), the last line
    // cut to leave room for the "…" that ends it when the text goes on past
    // it or past the width of a one-line label.
    std::vector<Glyph> layoutGlyphs() const;
    // The segment whose characters cover the point (label coordinates), or
    // nullopt. A point on the border of two characters belongs to the later.
    std::optional<size_t> segmentAtPoint(const CGPoint& point) const;
    // The centre of the segment's first shown character, or nullopt when
    // none of it is shown.
    std::optional<CGPoint> pointOfSegment(size_t segment) const;
    // The highlight group shown now (a finger held on it), if any.
    std::optional<size_t> highlightedGroup() const;
    bool isSegmentHighlighted(size_t segment) const;

    // A finger down and up at the segment: true when its tap ran.
    bool tapSegment(size_t segment);

    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;
    void drawRect(const CGRect& rect) override;
    void setFrame(const CGRect& frame) override;

    std::string className() const override { return "RichTextLabel"; }
    std::string describe() const override;

protected:
    bool handleTap() override;

private:
    struct Layout {
        TextLayout text;
        double width { 0 };
        double height { 0 };
        // Lines past the limit were left out.
        bool cut { false };
    };
    // What the bounds show: the characters of the lines they hold, and the
    // "…" that ends the last of them when the text goes on past it.
    struct Ellipsis {
        CGRect box;
        UIFont font;
        std::optional<size_t> segment;
    };
    struct Shown {
        std::vector<Glyph> glyphs;
        std::optional<Ellipsis> ellipsis;
    };

    void rebuild();
    Layout layOut(double wrapWidth) const;
    Shown shownText() const;
    UIFont segmentFont(std::optional<size_t> segment) const;
    void cutLastLine(Layout& layout, double width, Shown& shown) const;
    std::optional<size_t> segmentOfLocation(size_t location) const;
    bool groupCoversPoint(size_t group, const CGPoint& point) const;
    bool runTap(size_t segment);
    void setPressed(std::optional<size_t> segment, bool inside);

    std::vector<Segment> m_segments;
    NSAttributedString m_attributed;
    double m_lineSpacing { 0 };
    RichTextVerticalAlignment m_verticalAlignment { RichTextVerticalAlignment::Center };
    UIEdgeInsets m_insets;
    // The segment a held finger went down on, and whether the finger is
    // inside its group now.
    std::optional<size_t> m_pressed;
    bool m_pressedInside { false };
    // Set when the lifted finger ran a tap, so the tap that follows the
    // touches is not handled twice.
    bool m_tapRunByTouches { false };
};

}
