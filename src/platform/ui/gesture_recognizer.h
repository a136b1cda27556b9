#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace sprout::platform {

class UIGestureRecognizer;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = UIGestureRecognizerState::Ended;

// What a screen may decide about its recognisers. Every method is optional.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    // Whether both may act on the same touches; asked of each side's delegate.
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&)
    {
        return false;
    }
};

// One finger on the screen as a view sees it.
struct UITouch {
    std::weak_ptr<UIView> view;
    // In the coordinates of the view.
    CGPoint location;
    int tapCount { 1 };
    CGPoint locationInView(const UIView* view) const;
};

// A recogniser attached to a view. The driver (below) plays gestures to
// it: it asks the delegate whether to begin, moves the state through
// Began/Changed/Ended (or straight to Ended for discrete gestures) and runs
// the actions at each step, as the platform does.
class UIGestureRecognizer {
public:
    using Action = std::function<void(UIGestureRecognizer&)>;

    UIGestureRecognizer() = default;
    explicit UIGestureRecognizer(Action action);
    UIGestureRecognizer(const UIGestureRecognizer&) = delete;
    UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;
    virtual ~UIGestureRecognizer() = default;

    void addTarget(Action action);
    UIGestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool delays) { m_delaysTouchesBegan = delays; }
    // The touch point of the gesture being played, in the view's coordinates
    // (the given view's, converted through the window).
    CGPoint locationInView(const UIView* view) const;
    int numberOfTouches() const { return m_touches; }

    // Playing a gesture (the driver's side). begin asks the delegate and
    // reports whether the gesture started.
    bool begin(const CGPoint& location, int touches = 1);
    void change(const CGPoint& location);
    void end();
    void cancel();
    // A discrete gesture: begin and end in one, reported once as Ended.
    bool recognize(const CGPoint& location, int touches = 1);
    void reset();

protected:
    void setState(UIGestureRecognizerState state);

private:
    friend class UIView;
    // Takes the touch and asks the delegate; false when refused.
    bool mayStart(const CGPoint& location, int touches);

    std::vector<Action> m_actions;
    UIGestureRecognizerState m_state { UIGestureRecognizerState::Possible };
    bool m_enabled { true };
    bool m_cancelsTouches { true };
    bool m_delaysTouchesBegan { false };
    int m_touches { 0 };
    CGPoint m_location;
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIGestureRecognizerDelegate> m_delegate;
};

// A tap recogniser: runs its action when a tap of the required count
// reaches its view.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using TapAction = std::function<void(UITapGestureRecognizer&)>;
    UITapGestureRecognizer() = default;
    explicit UITapGestureRecognizer(TapAction action);
    int numberOfTapsRequired { 1 };
    int numberOfTouchesRequired { 1 };
    // Runs the actions as for a recognised tap, the delegate not asked.
    void fire();
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double minimumPressDuration { 0.5 };
    double allowableMovement { 10 };
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // Since the gesture began, in the coordinates of the given view (the
    // attached view's when null); setTranslation moves the origin.
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(const CGPoint& translation, const UIView* view);
    // Points per second.
    CGPoint velocityInView(const UIView* view) const;
    void setVelocity(const CGPoint& velocity) { m_velocity = velocity; }

private:
    friend bool pan(const std::shared_ptr<UIView>&, const CGPoint&, double, int);
    CGPoint m_start;
    CGPoint m_translationBase;
    CGPoint m_velocity;
};

enum UISwipeGestureRecognizerDirection : unsigned {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    unsigned direction { UISwipeGestureRecognizerDirectionRight };
};

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double scale { 1 };
    double velocity { 0 };
};

// Driver steps for gestures. Each finds, from the view up through its
// ancestors, the first enabled recogniser of the kind that fits, plays the
// gesture to it and to any other that may recognise along with it, and
// reports whether one recognised. The view must be reachable.

// Touches at a point of the key window: the touched view gets
// touchesBegan/touchesEnded with the tap count, then the tap is handled as
// tapAt does (tap recognisers need the tap count they ask for).
bool touchAt(const CGPoint& windowPoint, int tapCount = 1);
bool longPress(const std::shared_ptr<UIView>& view, double seconds = 0.5);
// Drags by the translation over the duration, in `steps` moves.
bool pan(const std::shared_ptr<UIView>& view, const CGPoint& translation, double seconds = 0.25, int steps = 3);
bool swipe(const std::shared_ptr<UIView>& view, UISwipeGestureRecognizerDirection direction);
// Without a pinch recogniser, the nearest scroll view zooms (pinchZoom).
bool pinch(const std::shared_ptr<UIView>& view, double scale, double seconds = 0.25);

// The tap count of the tap being handled (1 outside touchAt), and where it
// touched the view (its centre outside touchAt).
int currentTapCount();
CGPoint currentTouchLocation(const UIView& view);
// Whether touchAt is handling its tap now, the finger's touches delivered.
bool isPlayingTouch();

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIGestureRecognizer;
using platform::UIGestureRecognizerState;
using platform::UILongPressGestureRecognizer;
using platform::UIPanGestureRecognizer;
using platform::UISwipeGestureRecognizer;
using platform::UITapGestureRecognizer;
}
