#pragma once

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/label.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// Label factories: the application's standard labels and separator lines.
struct UILabelExpand {
    using LabelPtr = std::shared_ptr<platform::UILabel>;

    // A label with the frame and text; the system font of the size unless the
    // size is 0 (the label's default font stays); the colour unless none.
    static LabelPtr labelWithText(const std::string& text, long fontSize, const std::optional<platform::UIColor>& textColor,
        const platform::CGRect& frame, platform::NSTextAlignment textAlignment);
    static LabelPtr labelWithText(const std::string& text, long fontSize, const platform::CGRect& frame,
        platform::NSTextAlignment textAlignment);
    static LabelPtr labelWithText(const std::string& text, const platform::CGRect& frame, platform::NSTextAlignment textAlignment);
    // As above with rounded, masked corners.
    static LabelPtr roundCornerLabelWithText(const std::string& text, long fontSize, double radius,
        const platform::CGRect& frame, platform::NSTextAlignment textAlignment);
    // A frameless separator line (RGB 233, 233, 233) the caller places.
    static LabelPtr labelOfCellLine();
    // A frameless label carrying a dashed line of the width: a shape layer
    // stroked RGB 223, 223, 223, dashes 3 on and 1 off.
    static LabelPtr labelOfVirtualLineWithSize(const platform::CGSize& size);
};

}
