#pragma once

#include "platform/ui/control.h"

#include <string>

namespace sprout {

// Styles a button as a navigation title: bold 20-point text in the accent
// colour (RGB 248, 102, 66), centred on a clear background, with or without
// the drop-down mark "下拉菜单三角" right after the text, for a short name
// or one cut to the button. Set it again when the title changes, so the
// mark follows the new title.
void setKeyTitle(platform::UIButton& button, const std::string& title, bool haveImg);

}
