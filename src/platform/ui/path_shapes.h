#pragma once

#include "platform/ui/drawing.h"
#include "platform/ui/geometry.h"

namespace sprout::platform {

// Path shapes the recording context has no single call for; each adds a
// closed subpath to the current path.

// A rectangle with quarter-circle corners (the radius held to half the
// shorter side; 0 gives a plain rectangle).
void addRoundedRectPath(CGContext& context, const CGRect& rect, double cornerRadius);

// A five-pointed star with its first point straight up, its inner corners
// on the inner radius.
void addStarPath(CGContext& context, const CGPoint& centre, double outerRadius, double innerRadius);

}
