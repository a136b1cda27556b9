#pragma once

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <memory>

namespace sprout {

// Views with a plain line: a coloured view added to the receiver.
struct UIViewCustom {
    static std::shared_ptr<platform::UIView> drawLineWithRect(platform::UIView& receiver, const platform::CGRect& rect,
        const platform::UIColor& color, unsigned autoSizeMask);
};

}
