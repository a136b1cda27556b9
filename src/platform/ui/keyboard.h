#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include "platform/foundation/notification_center.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
// User-info keys: frames as {"x","y","width","height"} in screen points,
// the duration in seconds, the curve as the platform numbers it (7).
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// A frame of a keyboard notification; zero when the key is missing.
CGRect keyboardFrameFromUserInfo(const UserInfo& userInfo, const char* key);

enum class UIReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
// How the outline names a return key type ("send", "search", "default").
std::string_view returnKeyTypeName(UIReturnKeyType type);
// The return key's title on the phone's Chinese keyboard ("发送", "搜索";
// "换行", a line break, for the default key).
std::string_view returnKeyTitle(UIReturnKeyType type);

enum class UIKeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };

// What a text input offers the keyboard: an input view that replaces the
// system keyboard (a custom keyboard, a picker panel), an accessory bar
// above it, and the keys' look.
class UITextInputTraits {
public:
    virtual ~UITextInputTraits() = default;

    const std::shared_ptr<UIView>& inputView() const { return m_inputView; }
    void setInputView(std::shared_ptr<UIView> view) { m_inputView = std::move(view); }
    const std::shared_ptr<UIView>& inputAccessoryView() const { return m_accessoryView; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { m_accessoryView = std::move(view); }
    UIReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { m_returnKeyType = type; }
    UIKeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(UIKeyboardType type) { m_keyboardType = type; }
    // Puts the current input view up in place of the one shown, when this
    // input has the focus; the keyboard notifications go out with the new
    // frame.
    void reloadInputViews();

protected:
    virtual UIView& textInputView() = 0;

private:
    std::shared_ptr<UIView> m_inputView;
    std::shared_ptr<UIView> m_accessoryView;
    UIReturnKeyType m_returnKeyType { UIReturnKeyType::Default };
    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
};

// The on-screen keyboard. A text input that takes the focus puts it up
// (or changes it: another input, another input view), one that loses it
// without handing it to another lowers it; each time the will/did
// notifications go out synchronously, on the default centre, with the begin
// and end frames and the duration. An input view lies in the key window at
// the keyboard's frame while it is up.
class UIKeyboard {
public:
    static constexpr double kSystemKeyboardHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static bool isVisible();
    // The frame on screen; below the screen when lowered.
    static CGRect frame();

    // Called by text inputs.
    static void textInputDidFocus(UIView& view, const UITextInputTraits& traits);
    static void textInputDidResign(UIView& view);
    // Lowers it at once without notifications (tests start clean).
    static void reset();

    // The input the keyboard is up for; null while it is down.
    static std::shared_ptr<UIView> focusedInput();
    // What lies in the key window as the keyboard's own: the input view
    // shown in the system keys' place and the accessory bar above it; null
    // when there is none.
    static std::shared_ptr<UIView> shownInputView();
    static std::shared_ptr<UIView> shownAccessoryView();
    // Called where what is on screen changes (a view enters or leaves the
    // window, an alert comes): puts the keyboard up for the input that has
    // the focus once it is shown, and takes the focus from an input outside
    // the window the keyboard was up for once it no longer is (the field of
    // a navigation bar whose screen another covered).
    static void followFocusedInput();
};

// The roots of the view trees shown beside the key window's own: the
// navigation bar of the screen on top (its view, its title view, its items'
// custom views), while that screen's view is in the window and the bar is
// not hidden, and the text fields of the alert on top. A text input in one
// of them is on screen as one in the window is: it takes the keyboard.
std::vector<std::shared_ptr<UIView>> viewsShownOutsideWindow();
// Whether the view's tree is on screen: it ends in a window or in one of
// the roots above.
bool liesOnScreen(const UIView& view);

// Types into the input that has the focus (a text field or a text view) as
// the keyboard would: at the end of a field, at the selection of a text
// view. False when no text input has the focus.
bool typeText(const std::string& text);
// Presses the Return key of the focused input.
bool pressReturnKey();

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIKeyboardType;
}
