#pragma once

#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <string_view>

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

// Dials a telephone number: digits and a leading "+" are kept, spaces and
// "-" dropped; a number with anything else is not dialled (false).
bool dialTelephone(std::string_view number);

// The text cut to at most that many UTF-16 units, never inside a character
// as a person sees it (an emoji sequence, a flag).
std::string cutToUtf16Units(const std::string& text, size_t limit);

// The one-button alert of these screens ("确定" unless given).
void showSettingAlert(const std::string& message, const std::string& button = "确定");

}
