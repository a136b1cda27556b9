#pragma once

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout {

using ButtonPtr = std::shared_ptr<platform::UIButton>;

// A background colour per control state, through a 1 x 1 image of it.
struct UIButtonSelectedColor {
    static platform::UIImagePtr imageWithColor(const platform::UIColor& color);
    static void setBackgroundColor(platform::UIButton& receiver, const platform::UIColor& color, unsigned state);
};

// Button factories (custom buttons, actions on touch-up-inside) and the same
// per-state background colour under the other names screens use.
struct UIButtonExpand {
    static platform::UIImagePtr getImageWithColor(const platform::UIButton& receiver, const platform::UIColor& color);
    static void setBackgroundImageWithColor(platform::UIButton& receiver, const platform::UIColor& color, unsigned state);

    static ButtonPtr buttonWithTitle(const std::string& title, const platform::UIColor& titleColor, const platform::CGRect& frame);
    static ButtonPtr roundCornerbuttonWithTitle(const std::string& title, const platform::UIColor& titleColor,
        const platform::CGRect& frame, double radius);
    // The action stands for the target and selector: bind the target with
    // platform::targetAction so a gone target is skipped.
    static ButtonPtr buttonWithFrame(const platform::CGRect& frame, platform::UIControl::Action action);
    static ButtonPtr roundCornerbuttonWithFrame(const platform::CGRect& frame, double radius, platform::UIControl::Action action);
};

// The back button of a navigation bar's left side.
struct UIButtonCustom {
    // A fixed space of -6.5, then the back button "返回" (RGB 248, 102, 66;
    // half transparent when highlighted; system font 17; template images
    // "backItemImage" and "backItemImage-hl"), sized to fit, sending the
    // action.
    static std::vector<platform::UIBarButtonItemPtr> getCustomLeftBarItemsWithSEL(platform::UIControl::Action action);
};

}
