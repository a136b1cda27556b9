/*
 * Turns numbers, rectangles, colours and fonts into the short text that the screen outline prints,
 * and works out where a transformed rectangle lands. Rectangles and fonts are written through
 * describeNumber, while colour text and colour equality both go through step, so colours that
 * compare equal also print alike. It also holds the one shared screen and its default size.
 */
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <string>
#include <system_error>

namespace sprout::platform {

std::string describeNumber(double value)
{
    // Written as "%.0f" or "%.2f" would write it, without printf's locale
    // and format parsing: the screen text writes thousands of these.
    char buffer[400];
    // Anything within 1e-9 of a whole number counts as whole, which hides floating-point residue
    // from layout sums: 12.0000000001 gives "12", while 12.5 gives "12.50". NaN and infinity fail
    // this test and take the two-decimal path.
    const double whole = std::round(value);
    const int precision = std::fabs(value - whole) < 1e-9 ? 0 : 2;
    // Nearly every frame is whole: written as an integer, which is much
    // quicker than a double in fixed notation. A value just under zero
    // keeps printf's "-0".
    if (precision == 0 && std::fabs(whole) < 1e15 && !(whole == 0 && std::signbit(value))) {
        auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(whole));
        return std::string(buffer, written.ptr);
    }
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (written.ec != std::errc())
        return std::to_string(value);
    return std::string(buffer, written.ptr);
}

CGRect CGRectApplyAffineTransform(const CGRect& rect, const CGAffineTransform& transform)
{
    // Without rotation or skew each edge maps on its own. A negative scale swaps the edges, hence
    // min and abs: x from 10 to 30 with a = -1 and tx = 0 maps to -10 and -30, giving origin -30
    // and width 20.
    if (transform.b == 0 && transform.c == 0) {
        const double left = transform.a * rect.minX() + transform.tx;
        const double right = transform.a * rect.maxX() + transform.tx;
        const double top = transform.d * rect.minY() + transform.ty;
        const double bottom = transform.d * rect.maxY() + transform.ty;
        return { std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top) };
    }
    // Otherwise the result is the upright box around all four mapped corners, which can be larger
    // than the turned shape itself.
    const CGPoint corners[] = { transform.apply(rect.origin), transform.apply({ rect.maxX(), rect.minY() }),
        transform.apply({ rect.minX(), rect.maxY() }), transform.apply({ rect.maxX(), rect.maxY() }) };
    double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const CGPoint& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return { left, top, right - left, bottom - top };
}

std::string describeRect(const CGRect& rect)
{
    return std::string("(").append(describeNumber(rect.origin.x)).append(",").append(describeNumber(rect.origin.y)).append(",")
        .append(describeNumber(rect.size.width)).append(",").append(describeNumber(rect.size.height)).append(")");
}

namespace {

// Rounds a component to its 8-bit step, halves away from zero: 0.5 gives 127.5, so 128. Nothing is
// clamped, so 1.2 gives 306.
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
    // The digit table is only indexed for steps 0 to 255; a component outside that range goes to
    // the printf branch below.
    const int red255 = step(red), green255 = step(green), blue255 = step(blue), alpha255 = step(alpha);
    auto inRange = [](int component) { return component >= 0 && component <= 255; };
    if (inRange(red255) && inRange(green255) && inRange(blue255) && inRange(alpha255)) {
        // Every describe() of a coloured view writes one: no printf for it.
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string out = "#";
        auto put = [&out](int component) {
            out += kDigits[component >> 4];
            out += kDigits[component & 0xF];
        };
        put(red255);
        put(green255);
        put(blue255);
        // Alpha is written last and only when not fully opaque: black at alpha 0.5 is "#00000080",
        // opaque black "#000000".
        if (alpha255 != 255)
            put(alpha255);
        return out;
    }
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

// Created on the first call and then shared, so a change made through the reference is seen by
// every later caller until reset.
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
