#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <functional>

namespace sprout::platform {

// Paints the view and its shown subviews into the context, the view's
// frame's top left at the context's origin: background colours (rounded by
// the corner radius), alpha, borders, clipping where a view clips to its
// bounds (a scroll view does unless told not to), image views' images by
// their content mode, labels' text, a table's section index, a cell's
// standard accessory (chevron, tick, detail button), and what drawRect
// last recorded. Each view's transform turns and scales it about
// its frame's centre. Hidden views and their subviews are left out.
// `more`, when given, paints what else a view shows (a
// button's title, a field's text) in its bounds, after the view's own
// content and before its subviews; `over` what lies over its subviews (a
// cell's separator line), before its border.
using ViewContentPainter = std::function<void(UIView& view, CGContext& context, const CGRect& bounds)>;
void renderViewInContext(UIView& view, CGContext& context, const ViewContentPainter& more = {}, const ViewContentPainter& over = {});

// The view as it looks now, as an image of its size at the scale (0: the
// main screen's), upright whatever its own transform. Null for a view
// without area.
UIImagePtr imageOfView(UIView& view, double scale = 0);

}
