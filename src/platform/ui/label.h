#pragma once

#include "platform/ui/font.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include <functional>
#include <string>

namespace sprout::platform {

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };

// A view that shows text. Sizes come from the one text-measuring rule
// (text_measure.h). Labels do not take touches unless told to.
class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(const CGRect& frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // Told after the text has changed. A table cell watches its own text
    // labels with it: it places them by their text, so a text that comes
    // after the cell was laid out (a size measured in the background, say)
    // has to lay the cell out again to be shown.
    void setOnTextChanged(std::function<void()> hook) { m_onTextChanged = std::move(hook); }
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font) { m_font = font; }
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& color) { m_textColor = color; }
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment) { m_alignment = alignment; }
    // 0 means any number of lines.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines) { m_numberOfLines = lines; }
    // How a multi-line label's text breaks into lines: between words unless
    // told to break between characters.
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);

    // One-line labels size to what their one line shows, one line high
    // however long the text: the whole text, or where it holds a line break
    // its first line and "…"; multi-line labels wrap at the given width
    // (unbounded when it is 0) and stop at their line limit.
    CGSize sizeThatFits(const CGSize& size) const override;
    // The lines the text takes at the label's current width.
    int displayedLineCount() const;
    // The width a multi-line label wraps at under auto layout; 0 wraps at
    // the width it was last given.
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }
    CGSize intrinsicContentSize() const override;

    std::string className() const override { return "UILabel"; }
    std::string displayedText() const override { return m_text; }
    std::string describe() const override;

private:
    std::string m_text;
    std::function<void()> m_onTextChanged;
    UIFont m_font { UIFont::systemFontOfSize(17) };
    UIColor m_textColor { UIColor::blackColor() };
    NSTextAlignment m_alignment { NSTextAlignment::Left };
    int m_numberOfLines { 1 };
    NSLineBreakMode m_lineBreakMode { NSLineBreakMode::ByWordWrapping };
    double m_preferredMaxLayoutWidth { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSTextAlignment;
using platform::UILabel;
}
