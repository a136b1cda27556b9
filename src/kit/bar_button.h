#pragma once

#include "platform/ui/control.h"

#include <memory>
#include <string_view>

namespace sprout {

// A custom button showing the named picture, found by the identifier and
// laid out by constraints: the picture and emoji buttons of the input bars.
std::shared_ptr<platform::UIButton> makeBarImageButton(std::string_view imageName, std::string_view identifier);

}
