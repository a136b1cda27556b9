#pragma once

// The comment bar under a notice's and an album's detail: it rests at the
// foot of the screen, rises over the keyboard and sinks with it, and hands
// what is sent and the keyboard's moves to its screen.

#include "app/common/comment_bar/comment_tool_view.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

#include <memory>
#include <string>

namespace sprout {

inline constexpr double kMomentReplyBarHeight = 44;
// The status and navigation bars above the screen's view.
inline constexpr double kMomentTopBarsHeight = 64;

// The bar at the foot of a view of the height, showing the placeholder.
std::shared_ptr<CommentToolView> makeMomentReplyBar(double viewHeight, const std::string& placeholder);
// Where the bar rests when no keyboard is up.
platform::CGRect momentReplyBarRestingFrame();
// The bar just above the keyboard coming up, in a view of the height.
void raiseMomentReplyBar(CommentToolView& bar, double viewHeight, const platform::Notification& notification);
// The bar back to its resting place as the keyboard goes.
void lowerMomentReplyBar(CommentToolView& bar);

// Hands the bar's sent text and the keyboard's moves to the screen while it
// lives.
template<typename Screen>
void connectMomentReplyBar(CommentToolView& bar, const std::weak_ptr<Screen>& weak)
{
    bar.sendMsgCallBack = [weak](const std::string& text, const platform::UIImagePtr&) {
        if (auto screen = weak.lock())
            screen->sendMsg(text);
    };
    bar.setKeyboardWillShowCallBack([weak](const platform::Notification& notification) {
        if (auto screen = weak.lock())
            screen->keyboardWillShow(notification);
    });
    bar.setKeyboardWillHideCallBack([weak](const platform::Notification& notification) {
        if (auto screen = weak.lock())
            screen->keyboardWillHide(notification);
    });
}

}
