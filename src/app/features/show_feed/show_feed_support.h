#pragma once

// What the show feed's screens share: their colours, the screen width they
// lay out for, and a tap on a plain view.

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>

namespace sprout::show_feed {

// The system's grouped-table background.
inline const platform::UIColor kGroupedBackground = kGroupedTableBackgroundColor;
inline const platform::UIColor kAccent = kAccentColor;
inline const platform::UIColor kText { 0, 0, 0, 0.8 };
inline const platform::UIColor kDimmed { 0, 0, 0, 0.5 };
inline constexpr const char* kAlreadyLiked = "已经支持过啦~";

inline double screenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

// Makes the view take taps, each calling the action.
inline void addTapAction(const std::shared_ptr<platform::UIView>& view, std::function<void()> action)
{
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>(
        [action = std::move(action)](platform::UITapGestureRecognizer&) { action(); }));
}

}
