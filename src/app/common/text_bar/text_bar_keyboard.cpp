/*
 * Holds the shared behaviour of text bars that switch between the system and an emoji keyboard.
 * The functions keep no state: the caller passes in which keyboard is chosen, stores the returned
 * answer and applies the returned frame itself.
 */
#include "app/common/text_bar/text_bar_keyboard.h"

#include "app/common/app_image.h"

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/text_view.h"

namespace sprout {

bool switchTextBarKeyboard(platform::UITextView& input, platform::UIButton& button, bool emojiChosen,
    const std::function<std::shared_ptr<platform::UIView>()>& emojiKeyboard, const std::string& emojiButtonImage,
    const std::string& keyboardButtonImage)
{
    // `emojiChosen` is the state before the tap, so this branch goes back to the system keyboard;
    // a null input view is what selects it.
    if (emojiChosen) {
        button.setImage(appImageNamed(emojiButtonImage), platform::UIControlStateNormal);
        input.setInputView(nullptr);
        if (input.isFirstResponder())
            input.resignFirstResponder();
        return false;
    }
    button.setImage(appImageNamed(keyboardButtonImage), platform::UIControlStateNormal);
    if (input.isFirstResponder())
        input.resignFirstResponder();
    // The factory is called without a check, so it must not be an empty function.
    input.setInputView(emojiKeyboard());
    return true;
}

void typeEmoji(platform::UITextView& input, const std::string& emoji)
{
    input.insertText(emoji);
}

void deleteBeforeCaret(platform::UITextView& input)
{
    input.deleteBackward();
}

platform::CGRect textBarFrameGrownTo(const platform::CGRect& bar, double textHeight, double newHeight)
{
    // The difference is negative when the text grows. From 30 to 48 it is -18: a bar at y 600 with
    // height 50 moves to y 582 with height 68, and its bottom edge stays at 650.
    const float diff = static_cast<float>(textHeight) - static_cast<float>(newHeight);
    platform::CGRect rect = bar;
    rect.origin.y += diff;
    rect.size.height -= diff;
    return rect;
}

std::shared_ptr<platform::GrowingTextView> makeTextBarInput(const std::string& identifier, double maxHeight)
{
    auto input = std::make_shared<platform::GrowingTextView>();
    input->setAccessibilityIdentifier(identifier);
    auto inner = input->internalTextView();
    inner->setScrollEnabled(false);
    inner->setReturnKeyType(platform::UIReturnKeyType::Send);
    input->setContentInset(platform::UIEdgeInsets { 0, 5, 0, 5 });
    input->setMaxHeight(maxHeight);
    input->layer().cornerRadius = 5;
    input->setFont(platform::UIFont::systemFontOfSize(15));
    input->setTintColor(platform::UIColor::rgb(44, 122, 255));
    return input;
}

}
