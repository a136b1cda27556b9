#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"

namespace sprout {

// The main screen's width, which every layout of the area is made for.
inline double courseScreenWidth()
{
    return platform::UIScreen::mainScreen().bounds().width();
}

inline double courseMidY(const platform::CGRect& frame)
{
    return frame.minY() + frame.height() / 2;
}

}
