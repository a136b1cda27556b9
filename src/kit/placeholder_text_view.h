#pragma once

#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

#include <memory>
#include <string>

namespace sprout {

// The multi-line input of the composers: a text view that shows a grey hint
// while its text is empty. The hint label is 200 points wide and one line
// of 15-point text high, whatever the hint. Main thread.
class PHTextView : public platform::UITextView {
public:
    PHTextView();
    explicit PHTextView(const platform::CGRect& frame);

    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    // Sets the text, shows or hides the hint and turns scrolling on.
    void setText(std::string text);
    // The font of the text and of the hint.
    void setFont(const platform::UIFont& font);
    // Reading the delegate refreshes the hint: the view reads it after each
    // edit, so the hint follows typing and deleting.
    std::shared_ptr<platform::UITextViewDelegate> delegate() const override;
    const std::shared_ptr<platform::UILabel>& placeHolderLabel() const { return m_placeHolderLabel; }
    std::string className() const override { return "PHTextView"; }

private:
    void configUI();
    void refreshPlaceholder() const;

    std::string m_placeholder;
    std::shared_ptr<platform::UILabel> m_placeHolderLabel;
};

}
