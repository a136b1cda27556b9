#pragma once

#include "platform/ui/color.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

// A clear opening in the overlay: a rectangle with rounded corners (a
// radius of half the shorter side makes a circle or a pill).
struct OverlayHole {
    CGRect rect;
    double cornerRadius { 0 };
    bool operator==(const OverlayHole&) const = default;
};

// A first-use guide's dimming overlay: a fill (black at 50 %) over its
// bounds with optional clear holes, holding whatever subviews the guide
// shows. The first tap on it (on the dim part or on a subview that takes
// no touches of its own) removes it and calls onDismiss, once. Holes let
// touches through to the views beneath, which handle them as usual; the
// overlay then stays until it is itself touched, so a guide can point at
// a control that still works.
class HoledOverlayView : public UIView {
public:
    explicit HoledOverlayView(const CGRect& frame = {});

    // Lays a new overlay over the whole key window, on top of everything in
    // it, following the window's size; null when there is no key window.
    static std::shared_ptr<HoledOverlayView> showInKeyWindow();

    const UIColor& dimColor() const { return m_dimColor; }
    void setDimColor(const UIColor& color);
    const std::vector<OverlayHole>& holes() const { return m_holes; }
    void addHole(const CGRect& rect, double cornerRadius = 0);
    void addCircularHole(const CGPoint& centre, double radius);
    void removeAllHoles();
    // Whether the point (overlay coordinates) lies in a hole.
    bool isInHole(const CGPoint& point) const;
    bool isDismissed() const { return m_dismissed; }
    // Takes the overlay off screen and calls onDismiss; only the first call
    // does anything.
    void dismiss();

    bool pointInside(const CGPoint& point) const override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;
    void drawRect(const CGRect& rect) override;

    std::string className() const override { return "HoledOverlayView"; }
    std::string describe() const override;

    // Called once when the overlay goes away.
    std::function<void()> onDismiss;

protected:
    bool handleTap() override;

private:
    UIColor m_dimColor { UIColor::blackColor().colorWithAlphaComponent(0.5) };
    std::vector<OverlayHole> m_holes;
    bool m_dismissed { false };
};

}
