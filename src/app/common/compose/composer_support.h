#pragma once

// What the composers share besides their records: the keyboard observers,
// the emoji keyboard they switch to, and the cut of a text at its limit.

#include "app/common/emoji/emoji_keyboard.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/text_view.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace sprout {

using KeyboardHandler = std::function<void(const platform::Notification&)>;

// Observes keyboard-will-show and -hide for the owner until the owner
// removes itself from the default centre.
void observeComposerKeyboard(const void* owner, KeyboardHandler willShow, KeyboardHandler willHide);
// The same for a screen's own two handlers, reached only while the screen
// lives.
template <class Screen>
void observeComposerKeyboard(Screen* owner, std::weak_ptr<Screen> screen, void (Screen::*willShow)(const platform::Notification&),
                             void (Screen::*willHide)(const platform::Notification&))
{
    observeComposerKeyboard(static_cast<const void*>(owner), [screen, willShow](const platform::Notification& note) {
        if (auto shown = screen.lock())
            (shown.get()->*willShow)(note);
    }, [screen, willHide](const platform::Notification& note) {
        if (auto shown = screen.lock())
            (shown.get()->*willHide)(note);
    });
}
// How long the keyboard of that notification takes to move (the
// keyboard's own duration when the notification does not say).
double composerKeyboardDuration(const platform::Notification& notification);
// The tool bar's top once the keyboard of that will-hide notification has
// gone: down by the keyboard's height (its frame as it starts to go), at
// most to the foot of the view the bar lies on, its place at rest. The foot
// is the view's height now, below the navigation bar: the bar's first place
// was reckoned while the view still had the whole screen's height.
double composerToolBarYAfterKeyboard(const platform::UIView& bar, const platform::UIView& view, const platform::Notification& notification);
// The emoji keyboard on its first category, telling the delegate.
std::shared_ptr<EmojiInputView> makeComposerEmojiKeyboard(std::weak_ptr<EmojiInputViewDelegate> delegate);
// Cuts the text to the limit in UTF-16 units (never inside a character);
// nothing changes at or under it.
void cutComposerText(platform::UITextView& text, size_t limit);
void cutComposerText(platform::GrowingTextView& text, size_t limit);

}
