/*
 * Keeps a hint label in step with the text view's content by switching the label's alpha between 0
 * and 1. Both constructors build the label through configUI, so the setters can use it without a
 * null check.
 */
#include "kit/placeholder_text_view.h"

#include "platform/ui/text_measure.h"

namespace sprout {

PHTextView::PHTextView()
{
    configUI();
}

PHTextView::PHTextView(const platform::CGRect& frame)
    : UITextView(frame)
{
    configUI();
}

void PHTextView::configUI()
{
    if (m_placeHolderLabel)
        return;
    constexpr double kHintFontSize = 15;
    double oneLine = platform::lineHeightForFontSize(kHintFontSize);
    m_placeHolderLabel = std::make_shared<platform::UILabel>(platform::CGRect(8, 7, 200, oneLine));
    m_placeHolderLabel->setNumberOfLines(0);
    m_placeHolderLabel->setFont(platform::UIFont::systemFontOfSize(kHintFontSize));
    m_placeHolderLabel->setBackgroundColor(platform::UIColor::clearColor());
    m_placeHolderLabel->setTextColor(platform::UIColor::white(0.7));
    // Starts hidden; the first refresh decides whether it shows.
    m_placeHolderLabel->setAlpha(0);
    addSubview(m_placeHolderLabel);
}

void PHTextView::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    m_placeHolderLabel->setText(m_placeholder);
    refreshPlaceholder();
}

void PHTextView::setText(std::string text)
{
    UITextView::setText(std::move(text));
    // Must follow the base call, because the refresh reads the stored text.
    refreshPlaceholder();
    setScrollEnabled(true);
}

void PHTextView::setFont(const platform::UIFont& font)
{
    UITextView::setFont(font);
    m_placeHolderLabel->setFont(font);
}

std::shared_ptr<platform::UITextViewDelegate> PHTextView::delegate() const
{
    refreshPlaceholder();
    return UITextView::delegate();
}

// Const so that delegate() can call it: it changes the label, not this object's own members.
void PHTextView::refreshPlaceholder() const
{
    m_placeHolderLabel->setAlpha(text().empty() ? 1 : 0);
}

}
