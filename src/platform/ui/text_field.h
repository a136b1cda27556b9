#pragma once

#include "platform/ui/control.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/text_range.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

class UITextField;

// What a screen may decide about a text field's editing. Every method is
// optional.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) { }
    virtual void textFieldDidEndEditing(UITextField&) { }
    // The replacement of the whole current text by the new one (typing).
    // The new text is valid during the call only: a delete at the end hands
    // the start of the field's own text, uncopied, so a key press costs the
    // same in a long text as in a short one.
    virtual bool shouldChangeText(UITextField&, std::string_view /*newText*/) { return true; }
    // The same edit as the UTF-16 range of the old text and its replacement;
    // asked first.
    virtual bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange, const std::string& /*replacement*/) { return true; }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

enum class UITextBorderStyle { None, Line, Bezel, RoundedRect };
enum class UITextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A one-line editable text. Taking focus makes it the first responder (the
// keyboard is up while it is).
class UITextField : public UIControl, public UITextInputTraits {
public:
    UITextField() = default;
    explicit UITextField(const CGRect& frame)
        : UIControl(frame)
    {
    }

    const std::string& text() const { return m_text; }
    // Sets the text as code does: no events, no delegate.
    void setText(std::string text);
    const std::optional<std::string>& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder) { m_placeholder = std::move(placeholder); }
    const std::optional<UIColor>& placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(std::optional<UIColor> color) { m_placeholderColor = color; }
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font) { m_font = font; }
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& color) { m_textColor = color; }
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment) { m_alignment = alignment; }
    UITextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(UITextBorderStyle style) { m_borderStyle = style; }
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    // The left view is the field's own subview at its left end, as the
    // right view is at its right end (see there).
    const std::shared_ptr<UIView>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(UITextFieldViewMode mode);
    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isEditing() const { return isFirstResponder(); }

    // What a user does: type (replace the text, asking the delegate first,
    // then sending the editing-changed actions) and press return. Typing
    // focuses the field first; both refuse (false) when it cannot take focus.
    bool typeText(const std::string& text);
    bool pressReturn();
    // Takes the focus as a tap on the field does (the delegate is asked,
    // editing-did-begin is sent); false when it cannot.
    bool focus();
    // Typing at the end, deleting the last character (an emoji as one) and
    // replacing a UTF-16 range, each through the delegate and followed by
    // the editing-changed actions; false when refused or out of range.
    // Deleting takes back `presses` characters as one edit, as the delete
    // key held that long does (all of them when the text has no more); a
    // delete costs what the characters it takes do, however long the text.
    bool insertText(const std::string& text);
    bool deleteBackward(size_t presses = 1);
    bool replaceCharactersInRange(NSRange range, const std::string& replacement);
    // The clear button: shown per its mode; a tap empties the field when
    // the delegate agrees.
    UITextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(UITextFieldViewMode mode) { m_clearButtonMode = mode; }
    bool isClearButtonShown() const;
    bool tapClearButton();
    // The right view is the field's own subview at its right end, centred
    // on its height and shown per its mode (never, by default), so it is
    // drawn and touched as part of the field. A caller that moves it into
    // another view afterwards keeps it where it put it.
    const std::shared_ptr<UIView>& rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<UIView> view);
    UITextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(UITextFieldViewMode mode);

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    std::string className() const override { return "UITextField"; }
    std::string displayedText() const override { return m_text; }
    std::string describe() const override;

protected:
    bool handleTap() override;
    void didResignFirstResponder() override;
    void layoutSubviews() override;

private:

    std::string m_text;
    // The text's length in UTF-16 units, as an edit's range counts, kept
    // with the text so that an edit at the end need not count it all.
    size_t m_utf16Length { 0 };
    // Counts the changes of the text, so an edit knows whether its delegate
    // changed it while it was asked.
    uint64_t m_changes { 0 };
    std::optional<std::string> m_placeholder;
    std::optional<UIColor> m_placeholderColor;
    UIFont m_font { UIFont::systemFontOfSize(17) };
    UIColor m_textColor { UIColor::blackColor() };
    NSTextAlignment m_alignment { NSTextAlignment::Left };
    UITextBorderStyle m_borderStyle { UITextBorderStyle::None };
    bool m_secure { false };
    std::shared_ptr<UIView> m_leftView;
    UITextFieldViewMode m_leftViewMode { UITextFieldViewMode::Never };
    std::weak_ptr<UITextFieldDelegate> m_delegate;
    UITextFieldViewMode m_clearButtonMode { UITextFieldViewMode::Never };
    std::shared_ptr<UIView> m_rightView;
    UITextFieldViewMode m_rightViewMode { UITextFieldViewMode::Never };

    UIView& textInputView() override { return *this; }
    bool applyEdit(NSRange range, const std::string& replacement);
    // The edit of the bytes [start, end) of the text, which are the range's
    // UTF-16 units.
    bool applyByteEdit(NSRange range, size_t start, size_t end, const std::string& replacement);
};

class UISearchBar;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidChange(UISearchBar&, const std::string&) { }
    virtual void searchBarSearchButtonClicked(UISearchBar&) { }
};

enum class UISearchBarStyle { Default, Prominent, Minimal };

// A search bar: a background view whose one content view holds the text
// field (reach it with searchField()). Sized to fit it keeps its width and
// takes the standard bar height; the field, white and rounded on a grey
// bar (a minimal bar has no background), keeps an 8-point margin at the
// sides of whatever frame the bar gets and the system's 28-point height,
// centred (a bar lower than that gives the field its own height). The
// field's return key is the search key.
class UISearchBar : public UIView {
public:
    static constexpr double kStandardHeight = 44;
    static constexpr double kFieldMargin = 8;
    static constexpr double kFieldHeight = 28;
    static constexpr UIColor kDefaultBarColor = UIColor::rgb(201, 201, 206);

    explicit UISearchBar(const CGRect& frame = {});

    UISearchBarStyle searchBarStyle() const { return m_style; }
    void setSearchBarStyle(UISearchBarStyle style);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    std::string text() const;
    std::shared_ptr<UISearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UISearchBarDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<UITextField> searchField() const { return m_field; }

    std::string className() const override { return "UISearchBar"; }
    std::string describe() const override;
    CGSize sizeThatFits(const CGSize& size) const override;
    void setFrame(const CGRect& frame) override;

private:
    void placeField();

    UISearchBarStyle m_style { UISearchBarStyle::Default };
    std::weak_ptr<UISearchBarDelegate> m_delegate;
    std::shared_ptr<UITextField> m_field;
    std::shared_ptr<UITextFieldDelegate> m_fieldDelegate;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UISearchBar;
using platform::UITextBorderStyle;
using platform::UITextField;
using platform::UITextFieldDelegate;
using platform::UITextFieldViewMode;
}
