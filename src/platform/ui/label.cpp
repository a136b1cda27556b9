/*
 * Measures and describes a text label through the shared text-measuring functions. Two cases run
 * through the sizing code: a one-line label is measured without regard to the width offered, while
 * a multi-line label wraps at a width and is then held to its line limit. The intrinsic size goes
 * through sizeThatFits, so the two agree for the same width.
 */
#include "platform/ui/label.h"

#include "platform/ui/text_measure.h"

#include <algorithm>

namespace sprout::platform {

UILabel::UILabel()
{
    setUserInteractionEnabled(false);
}

// An equal text returns early, so the hook runs for real changes only. The new text is stored
// before the call, so a hook that reads text() sees it.
void UILabel::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    if (m_onTextChanged)
        m_onTextChanged();
}

UILabel::UILabel(const CGRect& frame)
    : UIView(frame)
{
    setUserInteractionEnabled(false);
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    if (mode == m_lineBreakMode)
        return;
    m_lineBreakMode = mode;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

CGSize UILabel::sizeThatFits(const CGSize& size) const
{
    if (m_numberOfLines == 1) {
        // One line however long the text: what it shows of a text of
        // several lines is the first, with "…" after it.
        return measureText(truncatedToWidth(m_text, m_font, kUnlimitedWidth), m_font);
    }
    double width = size.width > 0 ? size.width : kUnlimitedWidth;
    CGSize measured = measureText(m_text, m_font, width, m_lineBreakMode);
    if (m_numberOfLines > 0) {
        // Only the height is capped; the width stays that of the whole wrapped text, hidden lines
        // included.
        double limit = m_numberOfLines * lineHeightForFontSize(m_font.pointSize);
        measured.height = std::min(measured.height, limit);
    }
    return measured;
}

CGSize UILabel::intrinsicContentSize() const
{
    if (m_numberOfLines == 1)
        return sizeThatFits({});
    // With neither a preferred width nor a frame width this is 0, which sizeThatFits takes as
    // unbounded.
    double width = m_preferredMaxLayoutWidth > 0 ? m_preferredMaxLayoutWidth : frame().width();
    return sizeThatFits({ width, 0 });
}

int UILabel::displayedLineCount() const
{
    double width = frame().size.width > 0 ? frame().size.width : kUnlimitedWidth;
    int lines = m_numberOfLines == 1 ? (m_text.empty() ? 0 : 1) : measureLineCount(m_text, m_font, width, m_lineBreakMode);
    // Five measured lines give 3 under a limit of 3, and 5 under a limit of 0.
    return m_numberOfLines > 0 ? std::min(lines, m_numberOfLines) : lines;
}

std::string UILabel::describe() const
{
    std::string line = UIView::describe();
    line += " \"" + m_text + "\" font=" + m_font.describe() + " color=" + m_textColor.hex();
    if (m_alignment == NSTextAlignment::Center)
        line += " centred";
    else if (m_alignment == NSTextAlignment::Right)
        line += " right";
    if (m_numberOfLines != 1)
        line += " lines=" + std::to_string(m_numberOfLines);
    // What follows a line break is not on a one-line label's line: the
    // outline says what the line shows, as the picture draws it.
    if (m_numberOfLines == 1 && firstLineOf(m_text).size() != m_text.size())
        line += " drawn=\"" + truncatedToWidth(m_text, m_font, bounds().width() > 0 ? bounds().width() : kUnlimitedWidth) + "\"";
    return line;
}

}
