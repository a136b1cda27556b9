#pragma once

// What the bars with a growing text view and an emoji button share (the
// class chat's and the consultation's): switching between the system
// keyboard and the emoji one, typing from the emoji keyboard, and growing
// upwards as the text grows.

#include "platform/ui/geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

namespace platform {
class UIButton;
class UITextView;
class UIView;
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
