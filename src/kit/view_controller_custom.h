#pragma once

#include "platform/ui/control.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>

namespace sprout {

// Navigation-bar items and keyboard helpers every screen may use; each takes
// the screen it acts on.
struct UIViewControllerCustom {
    using ButtonPtr = std::shared_ptr<platform::UIButton>;

    // Pops the screen's navigation stack, animated.
    static void goBack(platform::UIViewController& receiver);
    // Left items: a fixed space of -17 and a clear 42 x 40 view holding a
    // 42 x 40 button with the image "back_arrow" that goes back.
    static void createBackItem(platform::UIViewController& receiver);
    // Right items: a fixed space of -12 and a clear 42 x 40 view holding a
    // 42 x 40 button with the image (or the title, system font 15, RGB 249,
    // 101, 86) sending the action. Returns the button so the screen can
    // enable, disable or retitle it later.
    static ButtonPtr createRightItemWithImage(platform::UIViewController& receiver, platform::UIImagePtr image,
        platform::UIControl::Action action);
    static ButtonPtr createRightItemWithTitle(platform::UIViewController& receiver, const std::string& title,
        platform::UIControl::Action action);
    // Ends editing in the screen's view, so the keyboard goes.
    static void removeKeyboard(platform::UIViewController& receiver);
    // A tap anywhere on the screen's view removes the keyboard.
    static void addGestureForKeyboardDismiss(platform::UIViewController& receiver);
};

}
