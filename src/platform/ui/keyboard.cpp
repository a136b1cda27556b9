#include "platform/ui/keyboard.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <utility>

namespace sprout::platform {

namespace {

struct KeyboardState {
    bool visible { false };
    CGRect frame;
    std::weak_ptr<UIView> input;
    std::weak_ptr<UIView> shownInputView;
    std::weak_ptr<UIView> shownAccessoryView;
    // Set while the keyboard comes, goes or changes: the views it moves in
    // and out of the window must not make it follow the focus meanwhile.
    bool changing { false };
};

KeyboardState& keyboardState()
{
    static KeyboardState state;
    return state;
}

// Marks the keyboard as changing for a scope.
class KeyboardChange {
public:
    KeyboardChange()
        : m_was(std::exchange(keyboardState().changing, true))
    {
    }
    KeyboardChange(const KeyboardChange&) = delete;
    KeyboardChange& operator=(const KeyboardChange&) = delete;
    ~KeyboardChange() { keyboardState().changing = m_was; }

private:
    bool m_was;
};

nlohmann::json keyboardRectJson(const CGRect& r)
{
    return { { "x", r.origin.x }, { "y", r.origin.y }, { "width", r.width() }, { "height", r.height() } };
}

UserInfo keyboardUserInfo(const CGRect& begin, const CGRect& end)
{
    return {
        { UIKeyboardFrameBeginUserInfoKey, keyboardRectJson(begin) },
        { UIKeyboardFrameEndUserInfoKey, keyboardRectJson(end) },
        { UIKeyboardAnimationDurationUserInfoKey, UIKeyboard::kAnimationDuration },
        { UIKeyboardAnimationCurveUserInfoKey, 7 },
    };
}

void postKeyboard(const char* will, const char* did, const CGRect& begin, const CGRect& end)
{
    const UserInfo info = keyboardUserInfo(begin, end);
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(UIKeyboardWillChangeFrameNotification, {}, info);
    center.postNotificationName(will, {}, info);
    center.postNotificationName(did, {}, info);
    center.postNotificationName(UIKeyboardDidChangeFrameNotification, {}, info);
}

void keyboardTakeDownInputView()
{
    for (auto* slot : { &keyboardState().shownInputView, &keyboardState().shownAccessoryView }) {
        if (auto shown = slot->lock())
            shown->removeFromSuperview();
        slot->reset();
    }
}

// Whether the view is the root or lies in its tree, sought downwards.
bool keyboardHolds(const UIView& root, const UIView& view)
{
    if (&root == &view)
        return true;
    return std::any_of(root.subviews().begin(), root.subviews().end(), [&view](const auto& sub) { return keyboardHolds(*sub, view); });
}

// The root of the view's tree: a window, a root shown beside it, or a tree
// no one sees.
const UIView& keyboardRootOf(const UIView& view)
{
    const UIView* root = &view;
    while (auto parent = root->superview())
        root = parent.get();
    return *root;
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

void UIKeyboard::textInputDidFocus(UIView& view, const UITextInputTraits& traits)
{
    auto& state = keyboardState();
    CGRect screen = UIScreen::mainScreen().bounds();
    double height = traits.inputView() ? traits.inputView()->frame().height() : kSystemKeyboardHeight;
    double accessory = traits.inputAccessoryView() ? traits.inputAccessoryView()->frame().height() : 0;
    CGRect end(0, screen.height() - height - accessory, screen.width(), height + accessory);
    CGRect begin = state.visible ? state.frame : CGRect(0, screen.height(), screen.width(), height + accessory);
    KeyboardChange change;
    keyboardTakeDownInputView();
    const bool anotherInput = state.input.lock().get() != &view;
    state.input = view.weak_from_this();
    if (auto window = UIApplication::sharedApplication().keyWindow()) {
        // The keyboard's own views lie in the key window over the screen:
        // the input view in the system keys' place, the accessory bar on it.
        if (traits.inputView()) {
            traits.inputView()->setFrame(CGRect(0, end.minY() + accessory, screen.width(), height));
            window->addSubview(traits.inputView());
            state.shownInputView = traits.inputView();
        }
        if (traits.inputAccessoryView()) {
            traits.inputAccessoryView()->setFrame(CGRect(0, end.minY(), screen.width(), accessory));
            window->addSubview(traits.inputAccessoryView());
            state.shownAccessoryView = traits.inputAccessoryView();
        }
    }
    bool sameFrame = state.visible && state.frame == end;
    state.visible = true;
    state.frame = end;
    if (!sameFrame) {
        postKeyboard(UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, begin, end);
    } else if (anotherInput) {
        // As on the phone, the keyboard staying put for the next input still
        // tells that it shows, so the input's screen can bring it in sight.
        auto& center = NotificationCenter::defaultCenter();
        const UserInfo info = keyboardUserInfo(begin, end);
        center.postNotificationName(UIKeyboardWillShowNotification, {}, info);
        center.postNotificationName(UIKeyboardDidShowNotification, {}, info);
    }
}

void UIKeyboard::textInputDidResign(UIView&)
{
    auto& state = keyboardState();
    // Focus handed straight to another input: it moves the keyboard itself.
    if (!state.visible || UIView::isHandingOverFirstResponder())
        return;
    KeyboardChange change;
    keyboardTakeDownInputView();
    state.input.reset();
    CGRect begin = state.frame;
    CGRect end(begin.minX(), UIScreen::mainScreen().bounds().height(), begin.width(), begin.height());
    state.visible = false;
    state.frame = end;
    postKeyboard(UIKeyboardWillHideNotification, UIKeyboardDidHideNotification, begin, end);
}

void UIKeyboard::reset()
{
    KeyboardChange change;
    keyboardTakeDownInputView();
    keyboardState() = {};
}

std::shared_ptr<UIView> UIKeyboard::focusedInput()
{
    return keyboardState().visible ? keyboardState().input.lock() : nullptr;
}

std::shared_ptr<UIView> UIKeyboard::shownInputView()
{
    return keyboardState().shownInputView.lock();
}

std::shared_ptr<UIView> UIKeyboard::shownAccessoryView()
{
    return keyboardState().shownAccessoryView.lock();
}

void UIKeyboard::followFocusedInput()
{
    auto responder = UIView::currentFirstResponder();
    auto* input = dynamic_cast<const UITextInputTraits*>(responder.get());
    if (!input || keyboardState().changing)
        return;
    const bool upForIt = focusedInput() == responder;
    if (liesOnScreen(*responder)) {
        if (!upForIt)
            textInputDidFocus(*responder, *input);
    } else if (upForIt) {
        // Its bar or alert went away with the input still focused: as on
        // the phone, an input taken off the screen gives the focus up.
        responder->resignFirstResponder();
    }
}

std::vector<std::shared_ptr<UIView>> viewsShownOutsideWindow()
{
    std::vector<std::shared_ptr<UIView>> roots;
    auto top = UIApplication::sharedApplication().topViewController();
    auto stack = top ? top->navigationController() : nullptr;
    // The bar shows a screen's items once the screen itself is shown.
    if (stack && top->isViewLoaded() && top->view()->window() && !stack->isNavigationBarHidden()) {
        if (const auto& bar = stack->existingNavigationBarView())
            roots.push_back(bar);
        auto onBar = stack->shownBarViews();
        roots.insert(roots.end(), onBar.begin(), onBar.end());
    }
    if (auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert()))
        for (size_t i = 0; auto field = alert->textFieldAtIndex(i); ++i)
            roots.push_back(field);
    return roots;
}

bool liesOnScreen(const UIView& view)
{
    if (dynamic_cast<const UIWindow*>(&keyboardRootOf(view)))
        return true;
    // Sought from each shown root down: a view made with its subviews (a
    // search bar and its field) links them up only once it joins a window,
    // which these roots never do.
    const auto roots = viewsShownOutsideWindow();
    return std::any_of(roots.begin(), roots.end(), [&view](const auto& shown) { return keyboardHolds(*shown, view); });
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
