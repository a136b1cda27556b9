/*
 * Makes a plain coloured view, adds it to the receiver and returns it so the caller can adjust it
 * later.
 */
#include "kit/view_custom.h"

namespace sprout {

using namespace platform;

std::shared_ptr<UIView> UIViewCustom::drawLineWithRect(UIView& receiver, const CGRect& rect, const UIColor& color,
    unsigned autoSizeMask)
{
    auto line = std::make_shared<UIView>(rect);
    line->setBackgroundColor(color);
    line->setAutoresizingMask(autoSizeMask);
    receiver.addSubview(line);
    return line;
}

}
