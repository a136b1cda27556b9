#pragma once

#include "platform/ui/color.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace sprout {

// The background of the area's lists (the grouped-table grey).
inline platform::UIColor noticesListBackground()
{
    return { 0.937, 0.937, 0.937, 1 };
}

// The orange teachers' names are shown in, and the dark text of others.
inline platform::UIColor noticesTeacherColor()
{
    return { 1, 0.5, 0, 1 };
}

// The width of the main screen, which the area's layouts are made for.
inline double noticesScreenWidth()
{
    return platform::UIScreen::mainScreen().bounds().size.width;
}

// An integer handed by key: a number, or a text of decimal digits (with an
// optional "-"); nullopt for anything else.
std::optional<int64_t> noticesIntegerValue(const nlohmann::json& value);

}
