#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"

#include <cmath>
#include <cstdio>

namespace sprout::platform {

std::string describeNumber(double value)
{
    char buffer[32];
    if (std::fabs(value - std::round(value)) < 1e-9)
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

std::string describeRect(const CGRect& rect)
{
    return "(" + describeNumber(rect.origin.x) + "," + describeNumber(rect.origin.y) + ","
        + describeNumber(rect.size.width) + "," + describeNumber(rect.size.height) + ")";
}

namespace {

int step(double component)
{
    return static_cast<int>(std::lround(component * 255.0));
}

}

bool UIColor::operator==(const UIColor& other) const
{
    return step(red) == step(other.red) && step(green) == step(other.green) && step(blue) == step(other.blue)
        && step(alpha) == step(other.alpha);
}

std::string UIColor::hex() const
{
    char buffer[16];
    if (step(alpha) == 255)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", step(red), step(green), step(blue));
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", step(red), step(green), step(blue), step(alpha));
    return buffer;
}

std::string UIFont::describe() const
{
    return fontName + " " + describeNumber(pointSize);
}

UIScreen& UIScreen::mainScreen()
{
    static UIScreen screen;
    return screen;
}

void UIScreen::reset()
{
    m_bounds = CGRect(0, 0, 320, 568);
    m_scale = 2;
}

}
