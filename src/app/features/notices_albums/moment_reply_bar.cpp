/*
 * Computes where the comment bar sits: 108 points above the screen's height at rest, or directly
 * on top of the keyboard while that is up.
 */
#include "app/features/notices_albums/moment_reply_bar.h"

#include "app/features/notices_albums/notices_support.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"

namespace sprout {

std::shared_ptr<CommentToolView> makeMomentReplyBar(double viewHeight, const std::string& placeholder)
{
    auto bar = CommentToolView::initWithFrame(
        platform::CGRect(0, viewHeight - kMomentReplyBarHeight - kMomentTopBarsHeight, noticesScreenWidth(), kMomentReplyBarHeight));
    bar->setPlaceHolder(placeholder);
    return bar;
}

platform::CGRect momentReplyBarRestingFrame()
{
    // On a screen 667 high the bar rests at y = 667 - 44 - 64 = 559.
    return platform::CGRect(0, platform::UIScreen::mainScreen().bounds().height() - kMomentReplyBarHeight - kMomentTopBarsHeight,
        noticesScreenWidth(), kMomentReplyBarHeight);
}

void raiseMomentReplyBar(CommentToolView& bar, double viewHeight, const platform::Notification& notification)
{
    const platform::CGRect keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
    platform::CGRect frame = bar.frame();
    // Uses the bar's current height, not the constant: in a view of 603 with a keyboard of 258, a
    // 44-point bar goes to y = 301.
    frame.origin.y = viewHeight - keyboard.height() - frame.height();
    bar.setFrame(frame);
}

void lowerMomentReplyBar(CommentToolView& bar)
{
    // Only the bottom edge is handed over, not a whole frame.
    bar.restOnFoot(momentReplyBarRestingFrame().maxY());
}

}
