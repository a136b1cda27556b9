#include "platform/ui/text_field.h"

#include "platform/foundation/utf8.h"

#include <algorithm>

namespace sprout::platform {

void UITextField::setText(std::string text)
{
    m_text = validUtf8(text);
    m_utf16Length = utf16Length(m_text);
    ++m_changes;
}

bool UITextField::focus()
{
    if (isFirstResponder())
        return true;
    if (!isEnabled() || !isReachable())
        return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!becomeFirstResponder())
        return false;
    setNeedsLayout();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

namespace {

// A side view the field holds, put in as its own subview in place of the
// one before.
void replaceSideView(UITextField& field, std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view)
{
    if (slot && slot->superview().get() == &field)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        field.addSubview(slot);
    field.setNeedsLayout();
}

bool sideViewShown(UITextFieldViewMode mode, bool editing)
{
    return mode == UITextFieldViewMode::Always || (mode == UITextFieldViewMode::WhileEditing && editing)
        || (mode == UITextFieldViewMode::UnlessEditing && !editing);
}

}

void UITextField::setLeftView(std::shared_ptr<UIView> view)
{
    replaceSideView(*this, m_leftView, std::move(view));
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode)
{
    m_leftViewMode = mode;
    setNeedsLayout();
}

void UITextField::setRightView(std::shared_ptr<UIView> view)
{
    replaceSideView(*this, m_rightView, std::move(view));
}

void UITextField::setRightViewMode(UITextFieldViewMode mode)
{
    m_rightViewMode = mode;
    setNeedsLayout();
}

void UITextField::layoutSubviews()
{
    UIControl::layoutSubviews();
    const bool editing = isFirstResponder();
    // Each at its end, centred on the field's height; one a caller moved
    // into another view stays where it was put.
    if (m_leftView && m_leftView->superview().get() == this) {
        m_leftView->setHidden(!sideViewShown(m_leftViewMode, editing));
        const CGSize size = m_leftView->frame().size;
        m_leftView->setFrame(CGRect(0, (bounds().height() - size.height) / 2, size.width, size.height));
    }
    if (m_rightView && m_rightView->superview().get() == this) {
        m_rightView->setHidden(!sideViewShown(m_rightViewMode, editing));
        const CGSize size = m_rightView->frame().size;
        m_rightView->setFrame(CGRect(bounds().width() - size.width, (bounds().height() - size.height) / 2, size.width, size.height));
    }
}

bool UITextField::handleTap()
{
    if (onTap)
        onTap();
    focus();
    return true;
}

bool UITextField::typeText(const std::string& text)
{
    if (!focus())
        return false;
    applyByteEdit({ 0, m_utf16Length }, 0, m_text.size(), typedText(text));
    return true;
}

bool UITextField::applyEdit(NSRange range, const std::string& typed)
{
    auto start = utf8OffsetOfUtf16(m_text, range.location);
    auto end = utf8OffsetOfUtf16(m_text, range.end());
    if (!start || !end)
        return false;
    // A field holds UTF-8 only, without NULs: what it sends must always be
    // readable, and whole.
    return applyByteEdit(range, *start, *end, typedText(typed));
}

bool UITextField::applyByteEdit(NSRange range, size_t start, size_t end, const std::string& replacement)
{
    // A delete at the end leaves the start of the text as it is: the
    // delegate reads it in place and the text is only shortened, so the
    // edit costs nothing of the text it keeps.
    const bool cutsTheEnd = end == m_text.size() && replacement.empty();
    std::string changed;
    if (!cutsTheEnd) {
        changed.reserve(start + replacement.size() + (m_text.size() - end));
        changed.append(m_text, 0, start).append(replacement).append(m_text, end);
    }
    // A delegate that set a text of its own while it was asked has answered
    // the edit with that text.
    const uint64_t changes = m_changes;
    if (auto d = delegate()) {
        if (!d->textFieldShouldChangeCharactersInRange(*this, range, replacement) || m_changes != changes)
            return false;
        if (!d->shouldChangeText(*this, cutsTheEnd ? std::string_view(m_text).substr(0, start) : std::string_view(changed))
            || m_changes != changes)
            return false;
    }
    if (cutsTheEnd)
        m_text.resize(start);
    else
        m_text = std::move(changed);
    m_utf16Length = m_utf16Length - range.length + utf16Length(replacement);
    ++m_changes;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::insertText(const std::string& text)
{
    return focus() && applyByteEdit({ m_utf16Length, 0 }, m_text.size(), m_text.size(), typedText(text));
}

bool UITextField::deleteBackward(size_t presses)
{
    // Only the characters taken are read and counted: the rest of the text
    // is neither walked nor copied.
    if (!focus())
        return false;
    const size_t start = lastCharactersStart(m_text, presses);
    const size_t units = start == 0 ? m_utf16Length : utf16Length(std::string_view(m_text).substr(start));
    return units > 0 && applyByteEdit({ m_utf16Length - units, units }, start, m_text.size(), "");
}

bool UITextField::replaceCharactersInRange(NSRange range, const std::string& replacement)
{
    return focus() && applyEdit(range, replacement);
}

bool UITextField::isClearButtonShown() const
{
    bool editing = isFirstResponder();
    switch (m_clearButtonMode) {
    case UITextFieldViewMode::Always: return !m_text.empty();
    case UITextFieldViewMode::WhileEditing: return editing && !m_text.empty();
    case UITextFieldViewMode::UnlessEditing: return !editing && !m_text.empty();
    case UITextFieldViewMode::Never: break;
    }
    return false;
}

bool UITextField::tapClearButton()
{
    if (!isClearButtonShown() || !isReachable())
        return false;
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return false;
    m_text.clear();
    m_utf16Length = 0;
    ++m_changes;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::pressReturn()
{
    if (!isFirstResponder())
        return false;
    if (auto d = delegate())
        d->textFieldShouldReturn(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return true;
}

void UITextField::didResignFirstResponder()
{
    UIKeyboard::textInputDidResign(*this);
    setNeedsLayout();
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

std::string UITextField::describe() const
{
    std::string line = UIView::describe();
    line += " \"" + (m_secure ? std::string(m_text.size(), '*') : m_text) + "\"";
    if (m_placeholder)
        line += " placeholder=\"" + *m_placeholder + "\"";
    if (m_placeholderColor)
        line += " placeholder-color=" + m_placeholderColor->hex();
    if (m_leftView)
        line += " left-view=" + describeRect(m_leftView->frame());
    if (isFirstResponder())
        line += " editing";
    return line + describeState();
}

namespace {

// Hands the field's events on to the search bar's own delegate.
class SearchFieldDelegate : public UITextFieldDelegate {
public:
    explicit SearchFieldDelegate(UISearchBar& bar)
        : m_bar(bar)
    {
    }
    bool textFieldShouldBeginEditing(UITextField&) override
    {
        auto d = m_bar.delegate();
        return !d || d->searchBarShouldBeginEditing(m_bar);
    }
    bool textFieldShouldReturn(UITextField&) override
    {
        if (auto d = m_bar.delegate())
            d->searchBarSearchButtonClicked(m_bar);
        return true;
    }
    void textChanged(const std::string& text)
    {
        if (auto d = m_bar.delegate())
            d->searchBarTextDidChange(m_bar, text);
    }

private:
    // The bar owns this object, so the reference never outlives it.
    UISearchBar& m_bar;
};

}

UISearchBar::UISearchBar(const CGRect& frame)
    : UIView(frame)
{
    auto content = std::make_shared<UIView>(bounds());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(content);
    m_field = std::make_shared<UITextField>();
    placeField();
    // The default look: a grey bar around a white rounded field, so that the
    // field shows where it is before anything is typed.
    setBackgroundColor(kDefaultBarColor);
    m_field->setBackgroundColor(UIColor::whiteColor());
    m_field->layer().cornerRadius = 5;
    m_field->setClipsToBounds(true);
    m_field->setFont(UIFont::systemFontOfSize(14));
    // Its return key is the keyboard's search button, as a search bar's is.
    m_field->setReturnKeyType(UIReturnKeyType::Search);
    auto forwarder = std::make_shared<SearchFieldDelegate>(*this);
    m_fieldDelegate = forwarder;
    m_field->setDelegate(m_fieldDelegate);
    // The forwarder dies with the bar, so a field kept longer sends nothing.
    std::weak_ptr<SearchFieldDelegate> weak = forwarder;
    m_field->addTarget(
        [weak](UIControl& sender) {
            if (auto strong = weak.lock())
                strong->textChanged(static_cast<UITextField&>(sender).text());
        },
        UIControlEventEditingChanged);
    content->addSubview(m_field);
}

std::optional<std::string> UISearchBar::placeholder() const
{
    return m_field ? m_field->placeholder() : std::nullopt;
}

void UISearchBar::setPlaceholder(std::optional<std::string> placeholder)
{
    if (m_field)
        m_field->setPlaceholder(std::move(placeholder));
}

std::string UISearchBar::text() const
{
    return m_field ? m_field->text() : std::string();
}

void UISearchBar::setSearchBarStyle(UISearchBarStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    // A minimal bar draws no background of its own.
    setBackgroundColor(style == UISearchBarStyle::Minimal ? UIColor::clearColor() : kDefaultBarColor);
}

CGSize UISearchBar::sizeThatFits(const CGSize&) const
{
    return { frame().width(), kStandardHeight };
}

void UISearchBar::setFrame(const CGRect& frame)
{
    UIView::setFrame(frame);
    placeField();
}

// Placed from the bar's own size rather than by resizing masks, which would
// carry a field made inside an empty bar out past the bar's edges.
void UISearchBar::placeField()
{
    if (!m_field)
        return;
    // The field keeps the system's height, centred in a taller bar (one made
    // for the navigation bar); a lower bar gives it its own.
    const double height = std::clamp(frame().height(), 0.0, kFieldHeight);
    m_field->setFrame({ kFieldMargin, (frame().height() - height) / 2, std::max(0.0, frame().width() - 2 * kFieldMargin), height });
}

std::string UISearchBar::describe() const
{
    std::string line = UIView::describe();
    if (m_style == UISearchBarStyle::Minimal)
        line += " minimal";
    return line;
}

}
