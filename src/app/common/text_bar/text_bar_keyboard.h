#pragma once

// What the bars with a growing text view and an emoji button share (the
// class chat's and the consultation's): switching between the system
// keyboard and the emoji one, typing from the emoji keyboard, and growing
// upwards as the text grows.

#include "platform/foundation/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keyboard.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

namespace platform {
class GrowingTextView;
class UIButton;
class UITextView;
class UIView;
}

// The bar's growing text input as both bars have it: named for the driver
// and the terminal, one line that scrolls not, Send on the return key, up to
// `maxHeight` tall, in a rounded frame. Border, placeholder and delegate are
// the bar's own.
std::shared_ptr<platform::GrowingTextView> makeTextBarInput(const std::string& identifier, double maxHeight);

// Hands the keyboard's coming and going to the bar's hooks
// (keyboardWillShowCallBack, keyboardWillHideCallBack) while the bar lives.
// The bar removes `observer` from the notification center when it goes.
template<typename Bar>
void forwardKeyboardToBar(const void* observer, const std::weak_ptr<Bar>& weak)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(observer, platform::UIKeyboardWillShowNotification, [weak](const platform::Notification& note) {
        if (auto bar = weak.lock(); bar && bar->keyboardWillShowCallBack)
            bar->keyboardWillShowCallBack(note);
    });
    center.addObserver(observer, platform::UIKeyboardWillHideNotification, [weak](const platform::Notification& note) {
        if (auto bar = weak.lock(); bar && bar->keyboardWillHideCallBack)
            bar->keyboardWillHideCallBack(note);
    });
}

// Puts the emoji keyboard in the place of the system one, or back when the
// emoji one is chosen, and shows on the button what a tap now brings. The
// text view gives up the keyboard first, so the next focus brings up the one
// chosen. The emoji keyboard is asked for only when it comes up. Returns
// whether the emoji keyboard is now chosen.
bool switchTextBarKeyboard(platform::UITextView& input, platform::UIButton& button, bool emojiChosen,
    const std::function<std::shared_ptr<platform::UIView>()>& emojiKeyboard, const std::string& emojiButtonImage,
    const std::string& keyboardButtonImage);

// A key of the emoji keyboard: an emoji goes in at the caret; the delete key
// takes the character before it.
void typeEmoji(platform::UITextView& input, const std::string& emoji);
void deleteBeforeCaret(platform::UITextView& input);

// The bar's frame when its text view goes from `textHeight` to `newHeight`:
// the bar grows upwards, its bottom edge staying on the keyboard.
platform::CGRect textBarFrameGrownTo(const platform::CGRect& bar, double textHeight, double newHeight);

}
