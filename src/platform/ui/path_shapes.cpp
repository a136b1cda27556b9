/*
 * Builds closed outlines from the context's basic calls: straight lines joined by quarter arcs for
 * the rounded rectangle, and ten corners at alternating radii for the star.
 */
#include "platform/ui/path_shapes.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

void addRoundedRectPath(CGContext& context, const CGRect& rect, double cornerRadius)
{
    // A 100 by 40 rectangle asked for radius 30 gets 20, so the arcs on each short side meet
    // without overlapping.
    double r = std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        context.addRect(rect);
        return;
    }
    // Clockwise on screen from the end of the top-left corner; each arc
    // turns a quarter.
    context.moveToPoint(rect.minX() + r, rect.minY());
    context.addLineToPoint(rect.maxX() - r, rect.minY());
    // With y growing downwards, -pi/2 points up and 0 points right, so this arc turns the
    // top-right corner.
    context.addArc(rect.maxX() - r, rect.minY() + r, r, -M_PI / 2, 0, 0);
    context.addLineToPoint(rect.maxX(), rect.maxY() - r);
    context.addArc(rect.maxX() - r, rect.maxY() - r, r, 0, M_PI / 2, 0);
    context.addLineToPoint(rect.minX() + r, rect.maxY());
    context.addArc(rect.minX() + r, rect.maxY() - r, r, M_PI / 2, M_PI, 0);
    context.addLineToPoint(rect.minX(), rect.minY() + r);
    context.addArc(rect.minX() + r, rect.minY() + r, r, M_PI, 3 * M_PI / 2, 0);
    context.closePath();
}

void addStarPath(CGContext& context, const CGPoint& centre, double outerRadius, double innerRadius)
{
    constexpr int kStarCorners = 10;
    for (int i = 0; i < kStarCorners; ++i) {
        double radius = i % 2 == 0 ? outerRadius : innerRadius;
        // Corners are 36 degrees apart: 0 is an outer point at -90, 1 an inner corner at -54, and
        // 5 an inner corner straight down.
        double angle = -M_PI / 2 + i * M_PI / 5;
        double x = centre.x + radius * std::cos(angle);
        double y = centre.y + radius * std::sin(angle);
        if (i == 0)
            context.moveToPoint(x, y);
        else
            context.addLineToPoint(x, y);
    }
    context.closePath();
}

}
