#pragma once

#include "platform/ui/color.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace sprout {

// The width of the main screen, which the area's layouts are made for.
inline double noticesScreenWidth()
{
    return platform::UIScreen::mainScreen().bounds().size.width;
}

// An integer handed by key: a number, or a text of decimal digits (with an
// optional "-"); nullopt for anything else.
std::optional<int64_t> noticesIntegerValue(const nlohmann::json& value);

}
