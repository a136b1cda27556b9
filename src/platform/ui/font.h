#pragma once

#include <string>

namespace sprout::platform {

// A font by name and point size. Only the size takes part in text measuring;
// the name and weight are kept so screens can be checked for them.
struct UIFont {
    static constexpr const char* kSystemFontName = "System";
    static constexpr const char* kBoldSystemFontName = "System-Bold";

    std::string fontName { kSystemFontName };
    double pointSize { 17 };

    static UIFont systemFontOfSize(double size) { return { kSystemFontName, size }; }
    static UIFont boldSystemFontOfSize(double size) { return { kBoldSystemFontName, size }; }
    static UIFont fontWithName(std::string name, double size) { return { std::move(name), size }; }

    bool isBold() const { return fontName == kBoldSystemFontName; }
    bool operator==(const UIFont&) const = default;
    std::string describe() const;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIFont;
}
