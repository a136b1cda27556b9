/*
 * Draws a progress ring as two stroked arcs, the full track first and the progress arc over it.
 * The setters store their value, clamping the two ratios to 0..1, and ask for a redraw; drawRect
 * then works out the geometry afresh from the rectangle it is given.
 */
#include "platform/ui/circular_progress_view.h"

#include "platform/ui/drawing.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

CircularProgressView::CircularProgressView()
{
    setBackgroundColor(UIColor::clearColor());
}

CircularProgressView::CircularProgressView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

void CircularProgressView::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void CircularProgressView::setThicknessRatio(double ratio)
{
    m_thicknessRatio = std::clamp(ratio, 0.0, 1.0);
    setNeedsDisplay();
}

void CircularProgressView::setRoundedCorners(bool rounded)
{
    m_roundedCorners = rounded;
    setNeedsDisplay();
}

void CircularProgressView::setTrackTintColor(const UIColor& color)
{
    m_trackTint = color;
    setNeedsDisplay();
}

void CircularProgressView::setProgressTintColor(const UIColor& color)
{
    m_progressTint = color;
    setNeedsDisplay();
}

void CircularProgressView::drawRect(const CGRect& rect)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    double outer = std::min(rect.width(), rect.height()) / 2;
    // In a 100 by 100 rectangle with ratio 0.3, outer is 50, thickness 15 and radius 42.5, so the
    // stroke covers 35 to 50 from the centre. A ratio of 1 fills the whole disc.
    double thickness = outer * m_thicknessRatio;
    // The stroke is centred on the path, so the path runs half a thickness in.
    double radius = outer - thickness / 2;
    double cx = rect.width() / 2;
    double cy = rect.height() / 2;
    context->setLineWidth(thickness);
    context->setStrokeColor(m_trackTint);
    context->addArc(cx, cy, radius, 0, 2 * M_PI, 0);
    context->strokePath();
    // Stopping here at zero keeps round caps from leaving a dot at the top.
    if (m_progress <= 0)
        return;
    context->setStrokeColor(m_progressTint);
    context->setLineCap(m_roundedCorners ? CGLineCap::Round : CGLineCap::Butt);
    // Angle -pi/2 is the top of the ring. A progress of 0.25 ends at angle 0, the right-hand side.
    context->addArc(cx, cy, radius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * m_progress, 0);
    context->strokePath();
}

std::string CircularProgressView::describe() const
{
    return UIView::describe() + " progress=" + describeNumber(m_progress);
}

}
