/*
 * Implements an editable text view and a wrapper that grows with its text. User edits, typed or
 * deleted, meet in replaceRange(), which takes the focus, builds the new text, asks the delegate,
 * stores the text and caret and then reports the change. The wrapper listens through a relay set
 * as the inner view's delegate, which passes each question on to the wrapper's own delegate and
 * refreshes the height after an edit. Text set by code skips the inner delegate, so the wrapper
 * does those steps itself.
 */
#include "platform/ui/text_view.h"

#include "platform/ui/text_measure.h"

#include "platform/foundation/utf8.h"

#include <algorithm>

namespace sprout::platform {

// Text view.

void UITextView::setText(std::string text)
{
    // A text input holds UTF-8 only: what it sends must always be readable.
    m_text = validUtf8(text);
    // Counted on the cleaned text, whose length may differ from that of the argument.
    m_selection = { utf16Length(m_text), 0 };
}

void UITextView::setSelectedRange(NSRange range)
{
    size_t length = utf16Length(m_text);
    // The location is clamped first, so the subtraction below cannot wrap under zero. In a text of
    // 5 units {7,3} becomes {5,0} and {3,9} becomes {3,2}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    if (range == m_selection)
        return;
    m_selection = range;
    if (auto d = delegate())
        d->textViewDidChangeSelection(*this);
}

bool UITextView::focus()
{
    if (isFirstResponder())
        return true;
    if (!m_editable || !isReachable())
        return false;
    // The delegate is asked before the focus moves and told once it has. A view already focused
    // returned above, so it is neither asked nor told again.
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    if (!becomeFirstResponder())
        return false;
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
    return true;
}

bool UITextView::handleTap()
{
    if (onTap)
        onTap();
    if (m_editable)
        focus();
    return true;
}

void UITextView::didResignFirstResponder()
{
    UIKeyboard::textInputDidResign(*this);
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
}

bool UITextView::replaceRange(NSRange range, const std::string& typed)
{
    // The delegate, the stored text and the caret all use what typedText() returns, not the raw
    // input.
    const std::string replacement = typedText(typed);
    if (!focus())
        return false;
    // Built before the delegate is asked, so a range that cuts a character or runs past the end is
    // refused without the delegate hearing of it. The focus taken above stays either way.
    auto changed = replacingUtf16Range(m_text, range, replacement);
    if (!changed)
        return false;
    // Read on every edit: the delegate may change between edits.
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    m_text = std::move(*changed);
    // The caret lands behind the new text: replacing {2,3} with two units leaves it at {4,0}.
    m_selection = { range.location + utf16Length(replacement), 0 };
    if (auto d = delegate())
        d->textViewDidChange(*this);
    return true;
}

bool UITextView::insertText(const std::string& text)
{
    return replaceRange(m_selection, text);
}

bool UITextView::deleteBackward(size_t presses)
{
    if (presses == 0)
        return false;
    // A selection goes with the first press, the characters before it with
    // the others.
    NSRange taken = m_selection;
    // With {5,2} selected, three presses leave two for the characters before it. If those are one
    // unit each, the range taken becomes {3,4}.
    const size_t before = taken.length > 0 ? presses - 1 : presses;
    if (before > 0) {
        auto caret = utf8OffsetOfUtf16(m_text, taken.location);
        if (!caret)
            return false;
        const std::string_view head = std::string_view(m_text).substr(0, *caret);
        // Characters are found in bytes but the range counts UTF-16 units, so the bytes between
        // are measured again; one character may be several units.
        const size_t units = utf16Length(head.substr(lastCharactersStart(head, before)));
        taken = { taken.location - units, taken.length + units };
    }
    // At the start of the text with nothing selected there is nothing to take, and the delegate is
    // not asked.
    return taken.length > 0 && replaceRange(taken, "");
}

CGRect UITextView::textRect() const
{
    const CGRect bounds = this->bounds();
    const double left = m_inset.left + kLineFragmentPadding;
    // With the default insets a view 100 wide leaves 90 for text, 5 being lost at either end.
    // Insets larger than the view give zero, not a negative size.
    return { bounds.origin.x + left, bounds.origin.y + m_inset.top, std::max(0.0, bounds.width() - left - m_inset.right - kLineFragmentPadding),
        std::max(0.0, bounds.height() - m_inset.top - m_inset.bottom) };
}

std::vector<WrappedLine> UITextView::textLines() const
{
    const double width = textRect().width();
    // Without any room across, as before the view has a frame, the text is measured as if its
    // width were unlimited.
    return wrapText(m_text, m_font, width > 0 ? width : kUnlimitedWidth);
}

double UITextView::contentHeight() const
{
    // Empty, the view still holds the caret's line.
    const size_t lines = std::max<size_t>(1, textLines().size());
    return double(lines) * lineHeightForFontSize(m_font.pointSize) + m_inset.top + m_inset.bottom;
}

CGSize UITextView::sizeThatFits(const CGSize& size) const
{
    return { size.width > 0 ? size.width : frame().width(), contentHeight() };
}

std::string UITextView::describe() const
{
    std::string line = UIView::describe() + " \"" + m_text + "\" font=" + m_font.describe();
    if (!m_editable)
        line += " read-only";
    if (isFirstResponder())
        line += " editing";
    return line;
}

// Growing text view.

class GrowingTextView::Relay : public UITextViewDelegate {
public:
    explicit Relay(GrowingTextView& owner)
        : m_owner(owner)
    {
    }
    bool textViewShouldBeginEditing(UITextView&) override
    {
        auto d = m_owner.delegate();
        return !d || d->growingTextViewShouldBeginEditing(m_owner);
    }
    void textViewDidBeginEditing(UITextView&) override
    {
        if (auto d = m_owner.delegate())
            d->growingTextViewDidBeginEditing(m_owner);
    }
    void textViewDidEndEditing(UITextView&) override
    {
        if (auto d = m_owner.delegate())
            d->growingTextViewDidEndEditing(m_owner);
    }
    bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& replacement) override
    {
        // Without a delegate every edit goes in, Return included.
        auto d = m_owner.delegate();
        if (!d)
            return true;
        // Return is the delegate's to act on.
        if (replacement == "\n") {
            // Only a replacement that is exactly one line break counts as Return; longer text
            // containing breaks goes straight to the question below. InsertLineBreak leads there
            // too, so the delegate can still refuse the edit.
            switch (d->growingTextViewShouldReturn(m_owner)) {
            case GrowingTextViewReturn::InsertLineBreak:
                break;
            case GrowingTextViewReturn::KeepEditing:
                return false;
            case GrowingTextViewReturn::EndEditing:
                // Resigning reports the end of editing through this relay before the edit itself
                // is turned down.
                m_owner.internalTextView()->resignFirstResponder();
                return false;
            }
        }
        return d->growingTextViewShouldChangeTextInRange(m_owner, range, replacement);
    }
    void textViewDidChange(UITextView&) override
    {
        // Resized first, so the delegate finds the new height in place when it hears of the
        // change.
        m_owner.refreshHeight();
        if (auto d = m_owner.delegate())
            d->growingTextViewDidChange(m_owner);
    }

private:
    // A plain reference is enough: the owner alone keeps the relay alive, and the text view holds
    // it weakly.
    GrowingTextView& m_owner;
};

GrowingTextView::GrowingTextView(const CGRect& frame)
    : UIView(frame)
    , m_textView(UIView::make<UITextView>(CGRect(0, 0, frame.width(), frame.height())))
    , m_relay(std::make_shared<Relay>(*this))
{
    m_textView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_textView->setScrollEnabled(false);
    // The text view keeps only a weak link, so m_relay must hold the relay or the callbacks would
    // stop.
    m_textView->setDelegate(m_relay);
    addSubview(m_textView);
}

const std::string& GrowingTextView::text() const
{
    return m_textView->text();
}

void GrowingTextView::setText(std::string text)
{
    m_textView->setText(std::move(text));
    refreshHeight();
    // The inner view tells no delegate when code sets its text, so the relay does not run and the
    // change is reported here.
    if (auto d = delegate())
        d->growingTextViewDidChange(*this);
}

void GrowingTextView::setFont(const UIFont& font)
{
    m_textView->setFont(font);
}

void GrowingTextView::setContentInset(const UIEdgeInsets& inset)
{
    UIEdgeInsets current = m_textView->textContainerInset();
    // Only the sides are taken. Top and bottom keep their values, so minHeight() stays the same.
    m_textView->setTextContainerInset({ current.top, inset.left, current.bottom, inset.right });
}

double GrowingTextView::minHeight() const
{
    UIEdgeInsets inset = m_textView->textContainerInset();
    return lineHeightForFontSize(m_textView->font().pointSize) + inset.top + inset.bottom;
}

double GrowingTextView::measuredHeight() const
{
    double height = std::max(minHeight(), m_textView->contentHeight());
    // A maximum of 0 means no limit, and one below a single line gives way to it: with a minimum
    // of 30, a maximum of 20 yields 30, while a maximum of 60 cuts a text of 90 to 60.
    if (m_maxHeight > 0)
        height = std::min(height, std::max(m_maxHeight, minHeight()));
    return height;
}

void GrowingTextView::refreshHeight()
{
    double height = measuredHeight();
    // Past the maximum the text scrolls inside instead.
    m_textView->setScrollEnabled(m_maxHeight > 0 && m_textView->contentHeight() > m_maxHeight);
    // An unchanged height ends here, so the delegate hears only of real changes.
    if (height == frame().height())
        return;
    if (auto d = delegate())
        d->growingTextViewWillChangeHeight(*this, height);
    setSize({ frame().width(), height });
    if (auto d = delegate())
        d->growingTextViewDidChangeHeight(*this, height);
}

std::string GrowingTextView::describe() const
{
    std::string line = UIView::describe();
    if (isPlaceholderShown())
        line += " placeholder=\"" + *m_placeholder + "\"";
    else
        line += " \"" + text() + "\"";
    return line;
}

}
