#pragma once

#include <string>

namespace sprout::platform {

// A colour as red, green, blue and alpha in 0..1. Absence ("nil colour") is an
// std::optional<UIColor> where it matters.
struct UIColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };

    // Components in 0..255, alpha in 0..1, as the screens write their colours.
    // constexpr, so a file-level colour is set when the program is loaded
    // instead of by code that runs before main.
    static constexpr UIColor rgb(double r, double g, double b, double a = 1.0) { return { r / 255.0, g / 255.0, b / 255.0, a }; }
    static constexpr UIColor white(double w, double a = 1.0) { return { w, w, w, a }; }
    static constexpr UIColor blackColor() { return { 0, 0, 0, 1 }; }
    static constexpr UIColor whiteColor() { return { 1, 1, 1, 1 }; }
    static constexpr UIColor clearColor() { return { 0, 0, 0, 0 }; }
    static constexpr UIColor redColor() { return { 1, 0, 0, 1 }; }
    static constexpr UIColor grayColor() { return { 0.5, 0.5, 0.5, 1 }; }
    static constexpr UIColor lightGrayColor() { return { 2.0 / 3, 2.0 / 3, 2.0 / 3, 1 }; }
    static constexpr UIColor darkGrayColor() { return { 1.0 / 3, 1.0 / 3, 1.0 / 3, 1 }; }
    // The tint of controls and bars that are given none.
    static constexpr UIColor systemBlueColor() { return rgb(0, 122, 255); }

    constexpr UIColor colorWithAlphaComponent(double a) const { return { red, green, blue, a }; }

    // Equal when every component rounds to the same 0..255 step, so colours
    // built from 0..255 values compare as the screens expect.
    bool operator==(const UIColor& other) const;

    // "#RRGGBB" or "#RRGGBBAA" when not opaque.
    std::string hex() const;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIColor;
}
