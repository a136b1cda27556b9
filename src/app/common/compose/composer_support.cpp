/*
 * Helpers the composers call around their keyboard and text: keyboard observers, figures read from
 * a keyboard notification, the emoji keyboard, and the cut at a length limit. They keep no state
 * of their own between calls.
 */
#include "app/common/compose/composer_support.h"

#include "app/common/share/share_card_info.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

void observeComposerKeyboard(const void* owner, KeyboardHandler willShow, KeyboardHandler willHide)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(owner, platform::UIKeyboardWillShowNotification, std::move(willShow));
    center.addObserver(owner, platform::UIKeyboardWillHideNotification, std::move(willHide));
}

double composerKeyboardDuration(const platform::Notification& notification)
{
    auto found = notification.userInfo.find(platform::UIKeyboardAnimationDurationUserInfoKey);
    // An absent key and a value that is not a number both fall back to the default, so
    // get<double>() does not meet a wrong type.
    if (found == notification.userInfo.end() || !found->second.is_number())
        return platform::UIKeyboard::kAnimationDuration;
    return found->second.get<double>();
}

double composerToolBarYAfterKeyboard(const platform::UIView& bar, const platform::UIView& view, const platform::Notification& notification)
{
    const double keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameBeginUserInfoKey).height();
    // With a bar 44 high at y = 259 in a view 603 high, a keyboard of 300 gives 559, just the cap
    // of 603 - 44. A bar already resting at 559 would come to 859 and is held at 559.
    return std::min(bar.frame().minY() + keyboard, view.bounds().height() - bar.frame().height());
}

std::shared_ptr<EmojiInputView> makeComposerEmojiKeyboard(std::weak_ptr<EmojiInputViewDelegate> delegate)
{
    auto keyboard = EmojiInputView::init();
    keyboard->changeEmojiCategoryByIndex(0);
    keyboard->setDelegate(std::move(delegate));
    return keyboard;
}

void cutComposerText(platform::UITextView& text, size_t limit)
{
    if (platform::utf16Length(text.text()) > limit)
        text.setText(cutToUtf16Units(text.text(), limit));
}

void cutComposerText(platform::GrowingTextView& text, size_t limit)
{
    if (platform::utf16Length(text.text()) > limit)
        text.setText(cutToUtf16Units(text.text(), limit));
}

}
