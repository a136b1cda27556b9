/*
 * Lets a finger pick a rating by touching or dragging across a row of stars, and draws the row.
 * Touches run from touchesBegan through trackTo, which turns a point into a star and sends
 * value-changed when the rating differs; setters change the rating silently. A tap may follow the
 * touches or come alone, and m_tapSentByTouches tells handleTap which, so control events are not
 * sent twice. Layout, hit testing and drawing share one spacing, and fitSize must follow any
 * change to it or to the star count.
 */
#include "platform/ui/star_rating_control.h"

#include "platform/ui/drawing.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/path_shapes.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

StarRatingControl::StarRatingControl(const CGPoint& origin, int maximumRating)
    : UIControl(CGRect(origin.x, origin.y, 0, 0))
    , m_maximumRating(std::max(1, maximumRating))
{
    fitSize();
}

void StarRatingControl::setRating(int rating)
{
    // The lowest rating that can be set is 1, so 0 becomes 1.
    int held = std::clamp(rating, 1, m_maximumRating);
    if (held == m_rating)
        return;
    m_rating = held;
    setNeedsDisplay();
}

void StarRatingControl::setMaximumRating(int maximum)
{
    m_maximumRating = std::max(1, maximum);
    // Lowering the maximum pulls the rating down with it, without an event: 5 of 5 becomes 3 of 3.
    m_rating = std::min(m_rating, m_maximumRating);
    fitSize();
}

void StarRatingControl::setEmptyColor(const UIColor& color)
{
    m_emptyColor = color;
    setNeedsDisplay();
}

void StarRatingControl::setFullColor(const UIColor& color)
{
    m_fullColor = color;
    setNeedsDisplay();
}

void StarRatingControl::setStarSize(double size, double spacing)
{
    m_starSize = std::max(0.0, size);
    m_starSpacing = std::max(0.0, spacing);
    fitSize();
}

void StarRatingControl::fitSize()
{
    CGRect current = frame();
    CGSize size = sizeThatFits({});
    // Keeps the origin and takes the size from the stars alone; sizeThatFits ignores the size
    // offered.
    setFrame(CGRect(current.origin.x, current.origin.y, size.width, size.height));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

CGSize StarRatingControl::sizeThatFits(const CGSize& /*size*/) const
{
    // There is one gap fewer than stars: five stars of 20 with gaps of 5 need 5 * 20 + 4 * 5 = 120
    // points.
    return { m_maximumRating * m_starSize + (m_maximumRating - 1) * m_starSpacing, m_starSize };
}

int StarRatingControl::starAtPoint(const CGPoint& point) const
{
    double pitch = m_starSize + m_starSpacing;
    // Size and spacing may both be 0, and dividing by that would give no usable star.
    if (pitch <= 0)
        return 1;
    // The gap after a star still counts for that star, so a finger between
    // two stars keeps the one it passed.
    int star = static_cast<int>(std::floor(point.x / pitch)) + 1;
    return std::clamp(star, 1, m_maximumRating);
}

CGPoint StarRatingControl::centreOfStar(int star) const
{
    int held = std::clamp(star, 1, m_maximumRating);
    // In that same layout the second star's centre is at x = 25 + 10 = 35.
    return { (held - 1) * (m_starSize + m_starSpacing) + m_starSize / 2, m_starSize / 2 };
}

std::string StarRatingControl::starText() const
{
    std::string text;
    for (int star = 1; star <= m_maximumRating; ++star)
        text += star <= m_rating ? "★" : "☆";
    return text;
}

bool StarRatingControl::takesTouches() const
{
    return isEnabled() && isReachable();
}

void StarRatingControl::trackTo(const CGPoint& point)
{
    int star = starAtPoint(point);
    // Moving within one star sends nothing. The rating is stored before the event goes out, so
    // handlers read the new value.
    if (star == m_rating)
        return;
    m_rating = star;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void StarRatingControl::touchesBegan(const std::vector<UITouch>& touches)
{
    // Cleared before any early return, so a flag left from an earlier touch cannot make a later
    // tap skip its events.
    m_tapSentByTouches = false;
    if (!takesTouches() || touches.empty())
        return;
    // Handlers run by the events below may release the control while it still has work to do.
    auto keep = shared_from_this();
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEventTouchDown);
    trackTo(touches.front().location);
}

void StarRatingControl::touchesMoved(const std::vector<UITouch>& touches)
{
    // Only a touch accepted in touchesBegan is followed. It may leave the bounds, where
    // starAtPoint clamps it to the nearest end.
    if (!m_tracking || touches.empty())
        return;
    auto keep = shared_from_this();
    trackTo(touches.front().location);
}

void StarRatingControl::touchesEnded(const std::vector<UITouch>& touches)
{
    if (!m_tracking)
        return;
    auto keep = shared_from_this();
    // Tracking and highlight are cleared before the event, so a handler sees the touch as
    // finished.
    m_tracking = false;
    setHighlighted(false);
    bool inside = !touches.empty() && bounds().contains(touches.front().location);
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
    // Set after either kind of touch-up; a handleTap that follows then only runs onTap.
    m_tapSentByTouches = true;
}

void StarRatingControl::touchesCancelled(const std::vector<UITouch>& /*touches*/)
{
    if (!m_tracking)
        return;
    // The rating reached so far is kept. The tap flag stays clear, as no touch-up was sent.
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

bool StarRatingControl::handleTap()
{
    if (m_tapSentByTouches) {
        // Used up at once, so it covers one tap and the next one without touches sends its own
        // events.
        m_tapSentByTouches = false;
        if (onTap)
            onTap();
        return true;
    }
    if (!takesTouches())
        return false;
    // A tap that came without touches lands where the driver says the
    // finger is (the centre when it says nothing).
    auto keep = shared_from_this();
    // Repeats the order of a real touch: touch-down, then any value change, then the base class's
    // tap handling.
    sendActionsForControlEvents(UIControlEventTouchDown);
    trackTo(currentTouchLocation(*this));
    return UIControl::handleTap();
}

void StarRatingControl::drawRect(const CGRect& /*rect*/)
{
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    // A star's inner corners lie at 0.382 of its outer radius, the ratio
    // of a regular pentagram.
    constexpr double kStarInnerRatio = 0.382;
    for (int star = 1; star <= m_maximumRating; ++star) {
        context->setFillColor(star <= m_rating ? m_fullColor : m_emptyColor);
        // The star size is the outer diameter: a size of 20 gives an outer radius of 10 and an
        // inner one of 3.82.
        double radius = m_starSize / 2;
        addStarPath(*context, centreOfStar(star), radius, radius * kStarInnerRatio);
        context->fillPath();
    }
}

std::string StarRatingControl::describe() const
{
    // Shows the rating as both stars and numbers, as in "★★★☆☆ rating=3/5".
    return UIView::describe() + " " + starText() + " rating=" + std::to_string(m_rating) + "/" + std::to_string(m_maximumRating)
        + describeState();
}

}
