#pragma once

#include <string>

namespace sprout::platform {

// A font by name and point size. Text is measured and drawn in one of two
// weights: the bold one for the bold system font and for every named face
// whose name says it is bold ("Helvetica-Bold", "Arial-BoldMT"), the
// regular one for any other name.
struct UIFont {
    static constexpr const char* kSystemFontName = "System";
    static constexpr const char* kBoldSystemFontName = "System-Bold";

    std::string fontName { kSystemFontName };
    double pointSize { 17 };

    static UIFont systemFontOfSize(double size) { return { kSystemFontName, size }; }
    static UIFont boldSystemFontOfSize(double size) { return { kBoldSystemFontName, size }; }
    static UIFont fontWithName(std::string name, double size) { return { std::move(name), size }; }

    bool isBold() const { return fontName == kBoldSystemFontName || fontName.find("Bold") != std::string::npos; }
    bool operator==(const UIFont&) const = default;
    std::string describe() const;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIFont;
}
