/*
 * Plays simulated touches and gestures to views and runs the actions of the recognisers they
 * reach. longPress, pan, swipe and pinch collect candidates from the view upwards, then drive each
 * through begin or recognize, which ask the delegate in mayStart before setState runs the actions;
 * reset makes a played recogniser ready for the next gesture. touchAt takes another path: it
 * hit-tests the key window, delivers the touches and calls the view's tap, keeping the tap count
 * and point in one shared context for currentTapCount, currentTouchLocation and isPlayingTouch.
 */
#include "platform/ui/gesture_recognizer.h"

#include "platform/ui/application.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <cmath>
#include <optional>

namespace sprout::platform {

namespace {

// The touch being played by touchAt, while it is handled.
struct GestureTouchContext {
    int tapCount { 1 };
    std::optional<CGPoint> windowPoint;
};

GestureTouchContext& gestureTouchContext()
{
    static GestureTouchContext context;
    return context;
}

// A null view stands for the window, so the point comes back unchanged. For a view whose frame in
// the window starts at (20,100), window point (50,130) becomes (30,30).
CGPoint gestureWindowToView(const CGPoint& point, const UIView* view)
{
    if (!view)
        return point;
    CGRect frame = view->frameInWindow();
    return { point.x - frame.origin.x, point.y - frame.origin.y };
}

CGPoint gestureViewToWindow(const CGPoint& point, const UIView* view)
{
    if (!view)
        return point;
    CGRect frame = view->frameInWindow();
    return { point.x + frame.origin.x, point.y + frame.origin.y };
}

CGPoint gestureCentre(const UIView& view)
{
    return { view.bounds().width() / 2, view.bounds().height() / 2 };
}

bool allowsBoth(UIGestureRecognizer& a, UIGestureRecognizer& b)
{
    // With no delegate on either side the answer is no. Each delegate gets its own recogniser as
    // the first argument, and b's is asked only if a's did not agree.
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        || (db && db->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a));
}

// The recognisers of the kind on the view and its ancestors, innermost
// first: the first that fits, then those that may go along with it.
template<typename T>
std::vector<std::shared_ptr<T>> gestureCandidates(const std::shared_ptr<UIView>& view,
    const std::function<bool(const T&)>& fits)
{
    std::vector<std::shared_ptr<T>> found;
    if (!view || !view->isReachable())
        return found;
    for (auto v = view; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            auto typed = std::dynamic_pointer_cast<T>(recognizer);
            if (!typed || !typed->isEnabled() || !fits(*typed))
                continue;
            // Later candidates are checked against the first one only, not against each other.
            // Once an inner view has supplied one, an ancestor's joins only where a delegate
            // allows both.
            if (found.empty() || allowsBoth(*found.front(), *typed))
                found.push_back(typed);
        }
    }
    return found;
}

}

CGPoint UITouch::locationInView(const UIView* other) const
{
    auto own = view.lock();
    return gestureWindowToView(gestureViewToWindow(location, own.get()), other);
}

UIGestureRecognizer::UIGestureRecognizer(Action action)
{
    addTarget(std::move(action));
}

void UIGestureRecognizer::addTarget(Action action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

CGPoint UIGestureRecognizer::locationInView(const UIView* other) const
{
    auto own = view();
    // Null means the recogniser's own view here, whereas UITouch::locationInView takes it to mean
    // the window.
    if (!other || other == own.get())
        return m_location;
    return gestureWindowToView(gestureViewToWindow(m_location, own.get()), other);
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state)
{
    m_state = state;
    if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Possible)
        return;
    // Copy: an action may add targets or remove the recogniser.
    auto actions = m_actions;
    for (const auto& action : actions)
        action(*this);
}

bool UIGestureRecognizer::mayStart(const CGPoint& location, int touches)
{
    if (!m_enabled)
        return false;
    // Stored before the delegate is asked, so that gestureRecognizerShouldBegin can already read
    // the location and the number of touches.
    m_location = location;
    m_touches = touches;
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
        m_state = UIGestureRecognizerState::Failed;
        return false;
    }
    return true;
}

bool UIGestureRecognizer::begin(const CGPoint& location, int touches)
{
    if (!mayStart(location, touches))
        return false;
    setState(UIGestureRecognizerState::Began);
    return true;
}

void UIGestureRecognizer::change(const CGPoint& location)
{
    // Moves count only while the gesture runs: once an action has ended, cancelled or reset it, a
    // further change leaves the location alone and runs nothing.
    if (m_state != UIGestureRecognizerState::Began && m_state != UIGestureRecognizerState::Changed)
        return;
    m_location = location;
    setState(UIGestureRecognizerState::Changed);
}

void UIGestureRecognizer::end()
{
    if (m_state != UIGestureRecognizerState::Began && m_state != UIGestureRecognizerState::Changed)
        return;
    setState(UIGestureRecognizerState::Ended);
}

void UIGestureRecognizer::cancel()
{
    if (m_state != UIGestureRecognizerState::Began && m_state != UIGestureRecognizerState::Changed)
        return;
    setState(UIGestureRecognizerState::Cancelled);
}

bool UIGestureRecognizer::recognize(const CGPoint& location, int touches)
{
    if (!mayStart(location, touches))
        return false;
    setState(UIGestureRecognizerState::Ended);
    return true;
}

void UIGestureRecognizer::reset()
{
    m_state = UIGestureRecognizerState::Possible;
    m_touches = 0;
}

UITapGestureRecognizer::UITapGestureRecognizer(TapAction action)
{
    // An empty action has to be caught here: wrapped in the lambda it would pass addTarget's own
    // check and throw when run. The cast holds because setState hands the actions the recogniser
    // itself.
    if (action)
        addTarget([action = std::move(action)](UIGestureRecognizer& r) { action(static_cast<UITapGestureRecognizer&>(r)); });
}

void UITapGestureRecognizer::fire()
{
    if (isEnabled())
        setState(UIGestureRecognizerState::Ended);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView*) const
{
    // The distance from m_start plus the base left by setTranslation. With a start at x 50 and the
    // finger at 70 it is 20; after setTranslation to zero there, a move to 80 gives 10.
    CGPoint at = locationInView(nullptr);
    return { at.x - m_start.x + m_translationBase.x, at.y - m_start.y + m_translationBase.y };
}

void UIPanGestureRecognizer::setTranslation(const CGPoint& translation, const UIView*)
{
    m_start = locationInView(nullptr);
    m_translationBase = translation;
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView*) const
{
    return m_velocity;
}

int currentTapCount()
{
    return gestureTouchContext().tapCount;
}

CGPoint currentTouchLocation(const UIView& view)
{
    const auto& context = gestureTouchContext();
    return context.windowPoint ? gestureWindowToView(*context.windowPoint, &view) : gestureCentre(view);
}

bool isPlayingTouch()
{
    return gestureTouchContext().windowPoint.has_value();
}

bool touchAt(const CGPoint& windowPoint, int tapCount)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return false;
    // Pending layout is settled first, since the hit test depends on where the views are.
    window->layoutIfNeeded();
    auto hit = window->hitTest(windowPoint);
    if (!hit)
        return false;
    std::vector<UITouch> touches { { hit, gestureWindowToView(windowPoint, hit.get()), tapCount } };
    hit->touchesBegan(touches);
    hit->touchesEnded(touches);
    auto& context = gestureTouchContext();
    // Saved and put back, so that a touchAt called while a tap is being handled leaves the outer
    // tap its own count and point.
    GestureTouchContext saved = context;
    // Set only after touchesBegan and touchesEnded, so isPlayingTouch is false in those handlers
    // unless an outer touchAt is handling its tap.
    context = { tapCount, windowPoint };
    bool handled = hit->tap();
    context = saved;
    return handled;
}

bool longPress(const std::shared_ptr<UIView>& view, double seconds)
{
    auto found = gestureCandidates<UILongPressGestureRecognizer>(view,
        [seconds](const UILongPressGestureRecognizer& r) { return r.minimumPressDuration <= seconds; });
    bool recognised = false;
    for (const auto& recognizer : found) {
        // The press lands at the centre of the given view, but a recogniser on an ancestor must
        // get that point in its own view's coordinates, hence the way through the window.
        CGPoint at = gestureWindowToView(gestureViewToWindow(gestureCentre(*view), view.get()), recognizer->view().get());
        if (recognizer->begin(at)) {
            recognizer->end();
            recognised = true;
        }
        recognizer->reset();
    }
    return recognised;
}

bool pan(const std::shared_ptr<UIView>& view, const CGPoint& translation, double seconds, int steps)
{
    auto found = gestureCandidates<UIPanGestureRecognizer>(view, [](const UIPanGestureRecognizer&) { return true; });
    steps = std::max(1, steps);
    double duration = seconds > 0 ? seconds : 0.25;
    bool recognised = false;
    for (const auto& recognizer : found) {
        CGPoint start = gestureWindowToView(gestureViewToWindow(gestureCentre(*view), view.get()), recognizer->view().get());
        // Set before begin, because the delegate and the Began actions may read the translation:
        // it must start at zero, not carry over from the previous drag.
        recognizer->m_start = start;
        recognizer->m_translationBase = {};
        recognizer->m_velocity = {};
        if (!recognizer->begin(start))
            continue;
        recognised = true;
        // Set after begin, so Began actions see zero velocity. A translation of 30 over 0.25
        // seconds gives 120 points per second, and with three steps the moves bring the
        // translation to 10, 20 and 30.
        recognizer->m_velocity = { translation.x / duration, translation.y / duration };
        for (int i = 1; i <= steps; ++i) {
            double share = double(i) / steps;
            recognizer->change({ start.x + translation.x * share, start.y + translation.y * share });
        }
        recognizer->end();
        recognizer->reset();
    }
    return recognised;
}

bool swipe(const std::shared_ptr<UIView>& view, UISwipeGestureRecognizerDirection direction)
{
    // The recogniser's direction is a bit mask: one set to right and left (1 | 2 = 3) fits a left
    // swipe, as 3 & 2 is not zero.
    auto found = gestureCandidates<UISwipeGestureRecognizer>(view,
        [direction](const UISwipeGestureRecognizer& r) { return (r.direction & direction) != 0; });
    bool recognised = false;
    for (const auto& recognizer : found) {
        CGPoint at = gestureWindowToView(gestureViewToWindow(gestureCentre(*view), view.get()), recognizer->view().get());
        recognised |= recognizer->recognize(at);
        recognizer->reset();
    }
    return recognised;
}

bool pinch(const std::shared_ptr<UIView>& view, double scale, double seconds)
{
    auto found = gestureCandidates<UIPinchGestureRecognizer>(view, [](const UIPinchGestureRecognizer&) { return true; });
    double duration = seconds > 0 ? seconds : 0.25;
    bool recognised = false;
    for (const auto& recognizer : found) {
        CGPoint at = gestureWindowToView(gestureViewToWindow(gestureCentre(*view), view.get()), recognizer->view().get());
        recognizer->scale = 1;
        recognizer->velocity = 0;
        if (!recognizer->begin(at, 2))
            continue;
        recognised = true;
        // Pinching to 3 over 0.25 seconds gives a velocity of 8 and two changes, at the midpoint
        // scale 2 and then at 3. The scale is written before each change, so that its actions read
        // the new value.
        recognizer->velocity = (scale - 1) / duration;
        recognizer->scale = (1 + scale) / 2;
        recognizer->change(at);
        recognizer->scale = scale;
        recognizer->change(at);
        recognizer->end();
        recognizer->reset();
    }
    if (recognised)
        return true;
    // No recogniser took it: the nearest scroll view that zooms does, as the
    // platform's scroll views carry their own pinch.
    for (auto at = view; at; at = at->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(at))
            return scroll->pinchZoom(scale);
    }
    return false;
}

}
