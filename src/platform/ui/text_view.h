#pragma once

#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class UITextView;

// What a screen may decide about a text view's editing. Every method is
// optional.
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) { }
    virtual void textViewDidEndEditing(UITextView&) { }
    // The edit as the UTF-16 range of the old text and its replacement.
    virtual bool textViewShouldChangeTextInRange(UITextView&, NSRange, const std::string& /*replacement*/) { return true; }
    virtual void textViewDidChange(UITextView&) { }
    virtual void textViewDidChangeSelection(UITextView&) { }
};

// A multi-line text. When editable, taking the focus puts the keyboard up;
// edits go through the delegate, which is read through delegate() on every
// edit (a subclass may answer with another one each time).
class UITextView : public UIView, public UITextInputTraits {
public:
    UITextView() = default;
    explicit UITextView(const CGRect& frame)
        : UIView(frame)
    {
    }

    const std::string& text() const { return m_text; }
    // As code sets it: no delegate; the selection moves to the end.
    void setText(std::string text);
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font) { m_font = font; }
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& color) { m_textColor = color; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    UIEdgeInsets textContainerInset() const { return m_inset; }
    void setTextContainerInset(const UIEdgeInsets& inset) { m_inset = inset; }
    // In UTF-16 units; clamped to the text.
    NSRange selectedRange() const { return m_selection; }
    void setSelectedRange(NSRange range);
    virtual std::shared_ptr<UITextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // What a user does; each focuses first and refuses (false) when the
    // view is not editable or cannot be reached, or the delegate says no.
    // Deleting takes back `presses` characters before the cursor (the
    // selection with the first) as one edit, as the delete key held that
    // long does.
    bool insertText(const std::string& text);
    bool deleteBackward(size_t presses = 1);
    bool replaceRange(NSRange range, const std::string& replacement);

    // The room a line of text is laid out in: the view's width less the
    // insets and a padding of kLineFragmentPadding at either end.
    static constexpr double kLineFragmentPadding = 5;
    CGRect textRect() const;
    // The lines the text takes in that room (wrapText): what the
    // view shows and grows for.
    std::vector<WrappedLine> textLines() const;
    // The text's height at the view's width inside the insets.
    double contentHeight() const;
    CGSize sizeThatFits(const CGSize& size) const override;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool focus();
    std::string className() const override { return "UITextView"; }
    std::string displayedText() const override { return m_text; }
    std::string describe() const override;

protected:
    bool handleTap() override;
    void didResignFirstResponder() override;
    UIView& textInputView() override { return *this; }

private:
    std::string m_text;
    UIFont m_font { UIFont::systemFontOfSize(12) };
    UIColor m_textColor { UIColor::blackColor() };
    bool m_editable { true };
    bool m_scrollEnabled { true };
    UIEdgeInsets m_inset { 8, 0, 8, 0 };
    NSRange m_selection;
    std::weak_ptr<UITextViewDelegate> m_delegate;
};

class GrowingTextView;

// What Return does in a growing input, as its delegate answers.
enum class GrowingTextViewReturn {
    // The line break goes into the text.
    InsertLineBreak,
    // The line break stays out and the input keeps the keyboard.
    KeepEditing,
    // The line break stays out and the input ends editing: the keyboard
    // goes.
    EndEditing,
};

class GrowingTextViewDelegate {
public:
    virtual ~GrowingTextViewDelegate() = default;
    virtual bool growingTextViewShouldBeginEditing(GrowingTextView&) { return true; }
    virtual void growingTextViewDidBeginEditing(GrowingTextView&) { }
    virtual void growingTextViewDidEndEditing(GrowingTextView&) { }
    virtual bool growingTextViewShouldChangeTextInRange(GrowingTextView&, NSRange, const std::string& /*replacement*/) { return true; }
    virtual void growingTextViewDidChange(GrowingTextView&) { }
    // Told before the view takes the new height, then after.
    virtual void growingTextViewWillChangeHeight(GrowingTextView&, double /*height*/) { }
    virtual void growingTextViewDidChangeHeight(GrowingTextView&, double /*height*/) { }
    // Return pressed, before the line break goes in.
    virtual GrowingTextViewReturn growingTextViewShouldReturn(GrowingTextView&) { return GrowingTextViewReturn::InsertLineBreak; }
};

// A multi-line input that grows with its text, one line at least and up to
// a maximum height, telling its delegate the height it is about to take;
// it shows a placeholder while empty and can leave Return to the delegate.
class GrowingTextView : public UIView {
public:
    explicit GrowingTextView(const CGRect& frame = {});

    const std::string& text() const;
    // As code sets it: resizes, tells the delegate of the change.
    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder) { m_placeholder = std::move(placeholder); }
    bool isPlaceholderShown() const { return m_placeholder && text().empty(); }
    void setFont(const UIFont& font);
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double height) { m_maxHeight = height; }
    double minHeight() const;
    void setContentInset(const UIEdgeInsets& inset);
    std::shared_ptr<GrowingTextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GrowingTextViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<UITextView>& internalTextView() const { return m_textView; }

    // The height the current text asks for, within the limits.
    double measuredHeight() const;
    // Follows the text's height now (the delegate is told).
    void refreshHeight();

    std::string className() const override { return "GrowingTextView"; }
    std::string displayedText() const override { return isPlaceholderShown() ? *m_placeholder : text(); }
    std::string describe() const override;

private:
    class Relay;
    std::shared_ptr<UITextView> m_textView;
    std::shared_ptr<Relay> m_relay;
    std::optional<std::string> m_placeholder;
    double m_maxHeight { 0 };
    std::weak_ptr<GrowingTextViewDelegate> m_delegate;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UITextView;
}
