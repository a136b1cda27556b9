#pragma once

#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>

namespace sprout {

inline constexpr const char* kSettingStoryboard = "Setting";

// A static row as the storyboard draws it: a title, a detail on the right
// when given, and the disclosure mark.
std::shared_ptr<platform::UITableViewCell> makeSettingRow(const std::string& title, const std::string& detail = {},
    bool disclosure = true);

// Instantiates a scene of a storyboard, marked to hide the bottom bar when
// pushed.
std::shared_ptr<platform::UIViewController> viewControllerWithStoryboardName(const std::string& storyboard,
    const std::string& identifier);

// Pushes the screen on the opener's navigation stack, bottom bar hidden.
void pushHidingBottomBar(platform::UIViewController& opener, const std::shared_ptr<platform::UIViewController>& screen);

// The one-button alert of these screens ("确定" unless given).
void showSettingAlert(const std::string& message, const std::string& button = "确定");

}
