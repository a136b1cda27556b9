#pragma once

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/layout_constraint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class UIViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

// What a layer can run: animations by key (animation.h); adding under a key
// in use stops the one there (not finished).
struct CALayerAnimationHost {
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    // Stops every animation of the layer, view animations included; their
    // completions run with false.
    void removeAllAnimations();
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    CALayerAnimations& animations();

private:
    std::shared_ptr<CALayerAnimations> m_animations;
};

// A layer drawn on top of a view's own layer: a dashed line, a border shape.
struct CALayer : CALayerAnimationHost {
    virtual ~CALayer() = default;
    CGRect frame;
    std::vector<std::shared_ptr<CALayer>> sublayers;
};

struct CAShapeLayer : CALayer {
    std::optional<UIColor> fillColor;
    std::optional<UIColor> strokeColor;
    double lineWidth { 1 };
    std::vector<double> lineDashPattern;
    // The path as a polyline of points.
    std::vector<CGPoint> path;
};

// The look a view's layer carries: corners, border, masking, extra layers.
struct UIViewLayer : CALayerAnimationHost {
    double cornerRadius { 0 };
    bool masksToBounds { false };
    double borderWidth { 0 };
    std::optional<UIColor> borderColor;
    std::vector<std::shared_ptr<CALayer>> sublayers;
};

// A rectangle on screen that holds other views. Views are shared: a parent
// owns its subviews, a subview points back to its superview weakly. Only
// what screens observe is kept (geometry, tree, look, interaction); nothing is
// drawn.
class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView();
    explicit UIView(const CGRect& frame);
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;
    virtual ~UIView();

    template<typename T = UIView, typename... Args>
    static std::shared_ptr<T> make(Args&&... args)
    {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // Geometry. The bounds have the frame's size; their origin is the point
    // of this view's own coordinates shown at its top left (a scroll view's
    // content offset), 0,0 for most views. Subviews' frames are in these
    // coordinates.
    CGRect frame() const { return m_frame; }
    CGRect bounds() const { return { m_boundsOrigin.x, m_boundsOrigin.y, m_frame.size.width, m_frame.size.height }; }
    void setBoundsOrigin(const CGPoint& origin) { m_boundsOrigin = origin; }
    CGPoint center() const { return m_frame.center(); }
    virtual void setFrame(const CGRect& frame);
    void setCenter(const CGPoint& center);
    void setSize(const CGSize& size);
    void setOrigin(const CGPoint& origin);
    // The frame in the coordinates of the window (or the root of the tree);
    // for a view that is turned or scaled, or lies in one, the upright box
    // around where it shows.
    CGRect frameInWindow() const;
    // From this view's coordinates to its superview's: its place and its
    // transform, which turns and scales it about its centre (the frame is
    // the view's place before the transform).
    CGAffineTransform transformToSuperview() const;

    // Tree.
    std::shared_ptr<UIView> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView& view) const;
    // The window this view lies in, or null.
    std::shared_ptr<UIWindow> window() const;

    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<UIView> viewWithTag(int64_t tag);

    // An identifier tests and scripts find views by.
    const std::string& accessibilityIdentifier() const { return m_identifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    // Look.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha)
    {
        noteAnimatableChange("opacity", m_alpha, alpha);
        m_alpha = alpha;
    }
    const std::optional<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor> color)
    {
        noteAnimatableChange("backgroundColor", m_backgroundColor.value_or(UIColor::clearColor()), color.value_or(UIColor::clearColor()));
        m_backgroundColor = color;
    }
    // The view's own tint; inheritedTintColor() is the nearest one set on it
    // or a view it lies in, which is what tinted content draws with.
    std::optional<UIColor> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<UIColor> color) { m_tintColor = color; }
    std::optional<UIColor> inheritedTintColor() const;
    bool clipsToBounds() const { return m_layer.masksToBounds; }
    void setClipsToBounds(bool clips) { m_layer.masksToBounds = clips; }
    UIViewLayer& layer() { return m_layer; }
    const UIViewLayer& layer() const { return m_layer; }
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode) { m_contentMode = mode; }
    const CGAffineTransform& transform() const { return m_transform; }
    void setTransform(const CGAffineTransform& transform)
    {
        noteAnimatableChange("transform", m_transform, transform);
        m_transform = transform;
    }
    // Inside an animation block, records that the property moves from one
    // value to the other, so the block animates it (animation.cpp).
    void noteAnimatableChange(const char* keyPath, const AnimationValue& from, const AnimationValue& to);

    // Layout.
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool value) { m_autoresizesSubviews = value; }
    // The size the view would like within the given size; the plain view
    // keeps its own size.
    virtual CGSize sizeThatFits(const CGSize& size) const;
    void sizeToFit();
    // The layout pass. A view lays out its subviews in layoutSubviews when it
    // has been marked (a size change, a new subview, setNeedsLayout). The flag
    // is cleared before layoutSubviews runs, so a view may mark itself again
    // from inside it; layoutIfNeeded then goes on down the tree.
    // Marking a view that lies in a window also schedules one pass of that
    // window on the main run loop (however many views are marked in one
    // turn); a pass that leaves views marked schedules at most one more, so a
    // view that marks itself on every pass cannot spin the loop. Views outside
    // a window, and marks made off the main thread, schedule nothing.
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() { }

    // Auto layout (layout_constraint.h). A layout pass first runs
    // updateConstraints on every view of the tree that asked for it, then
    // brings the tree's constraints into the solver and writes the solved
    // frames of the views that do not translate their frames into
    // constraints, before any layoutSubviews runs.
    bool translatesAutoresizingMaskIntoConstraints() const;
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    // Installs (activates) the constraints on this view / takes them off.
    void addConstraint(const NSLayoutConstraintPtr& constraint);
    void addConstraints(const std::vector<NSLayoutConstraintPtr>& constraints);
    void removeConstraint(const NSLayoutConstraintPtr& constraint);
    void removeConstraints(const std::vector<NSLayoutConstraintPtr>& constraints);
    // The constraints installed on this view.
    std::vector<NSLayoutConstraintPtr> constraints() const;
    // The size the content asks for; UIViewNoIntrinsicMetric on an axis
    // without one (the plain view has none).
    virtual CGSize intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    UILayoutPriority contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
    UILayoutPriority contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const;
    void setContentCompressionResistancePriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    // Runs updateConstraints on this view and its subviews where asked for,
    // the flag cleared before each call.
    void updateConstraintsIfNeeded();
    virtual void updateConstraints() { }
    // Drawing (drawing.h): a view marked with setNeedsDisplay draws in the
    // next display pass (after layout); drawRect records into the current
    // context and the recording is kept as the view's drawing.
    virtual void drawRect(const CGRect& /*rect*/) { }
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void displayIfNeeded();
    // A view (an image view, not taking touches) showing this view's tree as
    // it looks now (view_snapshot.h), at the screen's scale; with
    // afterUpdates, pending layout and display passes run first.
    std::shared_ptr<UIView> snapshotViewAfterScreenUpdates(bool afterUpdates);
    // What the last drawRect recorded, or null when it drew nothing.
    std::shared_ptr<const CGContext> drawing() const { return m_drawing; }

    // The view's auto-layout record, null until it takes part.
    ViewAutoLayout* autoLayout() const { return m_autoLayout.get(); }
    ViewAutoLayout& ensureAutoLayout();

    // Interaction.
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // True when this view and every ancestor are shown and take touches.
    bool isReachable() const;
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }
    // Whether the point (in this view's coordinates) lies inside it for
    // touches; hitTest asks it. Views with a larger touch area override it.
    virtual bool pointInside(const CGPoint& point) const;
    // Raw touches (touchAt delivers them); by default they pass to the
    // superview, located in its coordinates.
    virtual void touchesBegan(const std::vector<UITouch>& touches);
    virtual void touchesMoved(const std::vector<UITouch>& touches);
    virtual void touchesEnded(const std::vector<UITouch>& touches);
    virtual void touchesCancelled(const std::vector<UITouch>& touches);
    // The deepest view under the point (in this view's coordinates) that
    // takes touches, or null.
    virtual std::shared_ptr<UIView> hitTest(const CGPoint& point);
    // A tap on this view, as a finger would give it: refused (false) when the
    // view cannot be reached; otherwise the view handles it (controls send
    // their actions) or, having no handler, passes it to its superview. A
    // tap that lands in a list's cell (outside a control, which keeps its
    // touches) first plays the finger's touches to the cell, as touchAt
    // does, so the cell's own touch handling runs before its row is chosen.
    virtual bool tap();
    // A tap at a point of this view: hit-tests and taps what is found.
    bool tapAt(const CGPoint& point);
    // A finger on the text the view shows (displayedText): a tap on the
    // view, unless the view shows that text in one part of several.
    virtual bool tapDisplayedText() { return tap(); }
    // Called on every tap this view handles itself (before recognisers).
    std::function<void()> onTap;

    // Editing: resigns the first responder when it lies in this view.
    bool endEditing(bool force);
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // The view that has the keyboard now, or null.
    static std::shared_ptr<UIView> currentFirstResponder();
    // True while the first responder resigns because another view takes
    // its place (the keyboard then stays up).
    static bool isHandingOverFirstResponder();

    // The class name shown in dumps.
    virtual std::string className() const { return "UIView"; }
    // The text this view shows (labels, buttons, fields), for finding views.
    virtual std::string displayedText() const { return {}; }
    // One line describing this view in a hierarchy dump (without children).
    virtual std::string describe() const;

protected:
    // Lets the view handle a tap itself; true when handled.
    virtual bool handleTap();
    // Whether a tap landing anywhere inside this view plays its touches to
    // it (see tap()): true for the cells of lists.
    virtual bool watchesTouchesWithin() const { return false; }
    virtual void didMoveToWindow() { }
    virtual void didResignFirstResponder() { }
    void layoutSubviewsForResize(const CGSize& oldSize);
    void forwardTouches(const std::vector<UITouch>& touches, void (UIView::*handler)(const std::vector<UITouch>&));

private:
    void playTapTouchesToWatcher();
    // What a window keeps of its scheduled layout pass.
    struct ScheduledLayoutPass {
        // Alive while the posted pass waits in the queue; a queue that drops
        // the task (a test's reset) lets it expire.
        std::weak_ptr<void> token;
        int repeats { 0 };
        bool running { false };
        bool markedWhileRunning { false };
    };

    void notifyMovedToWindow();
    // Sets m_constraintUpdatesBelow / m_displayBelow here and up the tree.
    void markConstraintUpdatesBelow();
    void markDisplayBelow();
    friend void displayViewTree(UIView& root);
    // Moves the views it places its own short way (layout_engine.cpp).
    friend class LayoutEngine;
    void scheduleLayoutPass();
    void postLayoutPass();
    void runScheduledLayoutPass();

    CGRect m_frame;
    CGPoint m_boundsOrigin;
    std::weak_ptr<UIView> m_superview;
    std::vector<std::shared_ptr<UIView>> m_subviews;
    int64_t m_tag { 0 };
    std::string m_identifier;
    bool m_hidden { false };
    double m_alpha { 1 };
    std::optional<UIColor> m_backgroundColor;
    std::optional<UIColor> m_tintColor;
    UIViewLayer m_layer;
    UIViewContentMode m_contentMode { UIViewContentMode::ScaleToFill };
    CGAffineTransform m_transform;
    unsigned m_autoresizingMask { UIViewAutoresizingNone };
    bool m_autoresizesSubviews { true };
    bool m_userInteractionEnabled { true };
    bool m_needsLayout { true };
    // This view or one below it is marked for layout / for updating its
    // constraints: a pass goes down only where one is set, so a pass over a
    // tree where one view moved does not visit all the others.
    bool m_layoutBelow { true };
    bool m_constraintUpdatesBelow { true };
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_recognizers;
    bool m_needsUpdateConstraints { true };
    std::unique_ptr<ViewAutoLayout> m_autoLayout;
    static inline bool s_handingOver { false };
    bool m_needsDisplay { true };
    // This view or one below it is marked for display.
    bool m_displayBelow { true };
    std::shared_ptr<const CGContext> m_drawing;
    ScheduledLayoutPass m_scheduledLayout;
};

constexpr double UIViewNoIntrinsicMetric = -1;

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIView;
using platform::UIViewAutoresizingFlexibleHeight;
using platform::UIViewAutoresizingFlexibleLeftMargin;
using platform::UIViewAutoresizingFlexibleWidth;
using platform::UIViewAutoresizingNone;
using platform::UIViewContentMode;
}
