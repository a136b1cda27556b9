#include "platform/ui/keyboard.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

namespace sprout::platform {

namespace {

struct KeyboardState {
    bool visible { false };
    CGRect frame;
    std::weak_ptr<UIView> shownInputView;
};

KeyboardState& keyboardState()
{
    static KeyboardState state;
    return state;
}

nlohmann::json keyboardRectJson(const CGRect& r)
{
    return { { "x", r.origin.x }, { "y", r.origin.y }, { "width", r.width() }, { "height", r.height() } };
}

void postKeyboard(const char* will, const char* did, const CGRect& begin, const CGRect& end)
{
    UserInfo info {
        { UIKeyboardFrameBeginUserInfoKey, keyboardRectJson(begin) },
        { UIKeyboardFrameEndUserInfoKey, keyboardRectJson(end) },
        { UIKeyboardAnimationDurationUserInfoKey, UIKeyboard::kAnimationDuration },
        { UIKeyboardAnimationCurveUserInfoKey, 7 },
    };
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(UIKeyboardWillChangeFrameNotification, {}, info);
    center.postNotificationName(will, {}, info);
    center.postNotificationName(did, {}, info);
    center.postNotificationName(UIKeyboardDidChangeFrameNotification, {}, info);
}

void keyboardTakeDownInputView()
{
    if (auto shown = keyboardState().shownInputView.lock())
        shown->removeFromSuperview();
    keyboardState().shownInputView.reset();
}

}

std::string_view returnKeyTypeName(UIReturnKeyType type)
{
    switch (type) {
    case UIReturnKeyType::Default: return "default";
    case UIReturnKeyType::Go: return "go";
    case UIReturnKeyType::Google: return "google";
    case UIReturnKeyType::Join: return "join";
    case UIReturnKeyType::Next: return "next";
    case UIReturnKeyType::Route: return "route";
    case UIReturnKeyType::Search: return "search";
    case UIReturnKeyType::Send: return "send";
    case UIReturnKeyType::Yahoo: return "yahoo";
    case UIReturnKeyType::Done: return "done";
    case UIReturnKeyType::EmergencyCall: return "emergency-call";
    case UIReturnKeyType::Continue: return "continue";
    }
    return "default";
}

std::string_view returnKeyTitle(UIReturnKeyType type)
{
    switch (type) {
    case UIReturnKeyType::Default: return "换行";
    case UIReturnKeyType::Go: return "前往";
    // The search engines' keys read as a plain search on this keyboard.
    case UIReturnKeyType::Google:
    case UIReturnKeyType::Yahoo:
    case UIReturnKeyType::Search: return "搜索";
    case UIReturnKeyType::Join: return "加入";
    case UIReturnKeyType::Next: return "下一项";
    case UIReturnKeyType::Route: return "路线";
    case UIReturnKeyType::Send: return "发送";
    case UIReturnKeyType::Done: return "完成";
    case UIReturnKeyType::EmergencyCall: return "紧急呼叫";
    case UIReturnKeyType::Continue: return "继续";
    }
    return "换行";
}

CGRect keyboardFrameFromUserInfo(const UserInfo& userInfo, const char* key)
{
    auto it = userInfo.find(key);
    if (it == userInfo.end() || !it->second.is_object())
        return {};
    const auto& r = it->second;
    return CGRect(r.value("x", 0.0), r.value("y", 0.0), r.value("width", 0.0), r.value("height", 0.0));
}

void UITextInputTraits::reloadInputViews()
{
    UIView& view = textInputView();
    if (view.isFirstResponder())
        UIKeyboard::textInputDidFocus(view, *this);
}

bool UIKeyboard::isVisible()
{
    return keyboardState().visible;
}

CGRect UIKeyboard::frame()
{
    return keyboardState().frame;
}

void UIKeyboard::textInputDidFocus(UIView&, const UITextInputTraits& traits)
{
    auto& state = keyboardState();
    CGRect screen = UIScreen::mainScreen().bounds();
    double height = traits.inputView() ? traits.inputView()->frame().height() : kSystemKeyboardHeight;
    double accessory = traits.inputAccessoryView() ? traits.inputAccessoryView()->frame().height() : 0;
    CGRect end(0, screen.height() - height - accessory, screen.width(), height + accessory);
    CGRect begin = state.visible ? state.frame : CGRect(0, screen.height(), screen.width(), height + accessory);
    keyboardTakeDownInputView();
    if (traits.inputView()) {
        if (auto window = UIApplication::sharedApplication().keyWindow()) {
            traits.inputView()->setFrame(CGRect(0, end.minY() + accessory, screen.width(), height));
            window->addSubview(traits.inputView());
            state.shownInputView = traits.inputView();
        }
    }
    bool sameFrame = state.visible && state.frame == end;
    state.visible = true;
    state.frame = end;
    if (!sameFrame)
        postKeyboard(UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, begin, end);
}

void UIKeyboard::textInputDidResign(UIView&)
{
    auto& state = keyboardState();
    // Focus handed straight to another input: it moves the keyboard itself.
    if (!state.visible || UIView::isHandingOverFirstResponder())
        return;
    keyboardTakeDownInputView();
    CGRect begin = state.frame;
    CGRect end(begin.minX(), UIScreen::mainScreen().bounds().height(), begin.width(), begin.height());
    state.visible = false;
    state.frame = end;
    postKeyboard(UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, begin, end);
}

void UIKeyboard::reset()
{
    keyboardTakeDownInputView();
    keyboardState() = {};
}

bool typeText(const std::string& text)
{
    auto responder = UIView::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder))
        return field->insertText(text);
    if (auto textView = std::dynamic_pointer_cast<UITextView>(responder))
        return textView->insertText(text);
    return false;
}

bool pressReturnKey()
{
    auto responder = UIView::currentFirstResponder();
    if (auto field = std::dynamic_pointer_cast<UITextField>(responder))
        return field->pressReturn();
    if (auto textView = std::dynamic_pointer_cast<UITextView>(responder))
        return textView->insertText("\n");
    return false;
}

}
