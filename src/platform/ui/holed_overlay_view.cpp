/*
 * Draws a dim layer with clear holes and decides which touches it keeps. The list of holes drives
 * both sides: drawRect cuts them out of the fill, and pointInside uses isInHole to let touches
 * through the same shapes. A tap that the overlay handles ends in dismiss, which takes it off its
 * superview and calls onDismiss once.
 */
#include "platform/ui/holed_overlay_view.h"

#include "platform/ui/application.h"
#include "platform/ui/drawing.h"
#include "platform/ui/path_shapes.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

HoledOverlayView::HoledOverlayView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<HoledOverlayView> HoledOverlayView::showInKeyWindow()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return nullptr;
    auto overlay = UIView::make<HoledOverlayView>(window->bounds());
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(overlay);
    return overlay;
}

void HoledOverlayView::setDimColor(const UIColor& color)
{
    m_dimColor = color;
    setNeedsDisplay();
}

void HoledOverlayView::addHole(const CGRect& rect, double cornerRadius)
{
    // The radius is held between 0 and half the shorter side: a 100 by 40 rectangle asked for 50
    // gets 20, a pill. isInHole relies on this, as its corner centres must not cross.
    m_holes.push_back({ rect, std::clamp(cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2) });
    setNeedsDisplay();
}

void HoledOverlayView::addCircularHole(const CGPoint& centre, double radius)
{
    addHole(CGRect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius), radius);
}

void HoledOverlayView::removeAllHoles()
{
    m_holes.clear();
    setNeedsDisplay();
}

bool HoledOverlayView::isInHole(const CGPoint& point) const
{
    return std::any_of(m_holes.begin(), m_holes.end(), [&point](const OverlayHole& hole) {
        if (!hole.rect.contains(point))
            return false;
        // Inside the rectangle; in a corner square the point must also lie
        // within the corner's circle.
        double r = hole.cornerRadius;
        // The centre to measure from is the nearest point of the rectangle shrunk by r on each
        // side. In a 40 by 40 hole at the origin with r 10, (2,2) is measured from (10,10), about
        // 11.3 away, so it lies outside; (5,5) is about 7.1 away and inside.
        double cx = std::clamp(point.x, hole.rect.minX() + r, hole.rect.maxX() - r);
        double cy = std::clamp(point.y, hole.rect.minY() + r, hole.rect.maxY() - r);
        return std::hypot(point.x - cx, point.y - cy) <= r;
    });
}

bool HoledOverlayView::pointInside(const CGPoint& point) const
{
    return UIView::pointInside(point) && !isInHole(point);
}

void HoledOverlayView::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the removal and the callback, so that a dismiss called from either returns at
    // once.
    m_dismissed = true;
    // The removal may drop the last other owner, while onDismiss still has to be read and run.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (onDismiss)
        onDismiss();
}

// The overlay keeps the touches that reach it: nothing beneath it hears
// them.
void HoledOverlayView::touchesBegan(const std::vector<UITouch>& /*touches*/) { }
void HoledOverlayView::touchesMoved(const std::vector<UITouch>& /*touches*/) { }
void HoledOverlayView::touchesEnded(const std::vector<UITouch>& /*touches*/) { }
void HoledOverlayView::touchesCancelled(const std::vector<UITouch>& /*touches*/) { }

bool HoledOverlayView::handleTap()
{
    UIView::handleTap();
    dismiss();
    return true;
}

void HoledOverlayView::drawRect(const CGRect& rect)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    context->setFillColor(m_dimColor);
    context->fillRect(rect);
    if (m_holes.empty())
        return;
    // The holes are cleared out of the dim fill.
    context->saveGState();
    // Clear erases what is already drawn, so the dim fill must come first; restoring the state
    // keeps this blend mode from later drawing.
    context->setBlendMode(CGBlendMode::Clear);
    for (const auto& hole : m_holes)
        addRoundedRectPath(*context, hole.rect, hole.cornerRadius);
    context->fillPath();
    context->restoreGState();
}

std::string HoledOverlayView::describe() const
{
    std::string line = UIView::describe() + " dim=" + m_dimColor.hex();
    for (const auto& hole : m_holes) {
        line += " hole=" + describeRect(hole.rect);
        if (hole.cornerRadius > 0)
            line.append("r").append(describeNumber(hole.cornerRadius));
    }
    return line;
}

}
