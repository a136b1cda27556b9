#pragma once

#include "platform/ui/forward.h"

namespace sprout::platform {

// Paints the view and its shown subviews into the context, the view's top
// left at the context's origin: background colours (rounded by the corner
// radius), alpha, borders, clipping where a view clips to its bounds, image
// views' images by their content mode, labels' text, and what drawRect last
// recorded. Hidden views and their subviews are left out; transforms are
// not applied.
void renderViewInContext(UIView& view, CGContext& context);

// The view as it looks now, as an image of its size at the scale (0: the
// main screen's). Null for a view without area.
UIImagePtr imageOfView(UIView& view, double scale = 0);

}
