#pragma once

#include "platform/ui/color.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sprout::platform {

// Headless animations: every change lands at once (what a test or a dump
// sees is the final state), the animation is recorded, and it finishes on
// the run loop's clock (a virtual clock in tests) after delay + duration,
// when its completion or delegate runs.

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionShowHideTransitionViews = 1 << 8,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    UIViewAnimationOptionTransitionCurlUp = 3 << 20,
    UIViewAnimationOptionTransitionCurlDown = 4 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    UIViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

using AnimationValue = std::variant<double, CGPoint, CGSize, CGRect, CGAffineTransform, UIColor>;

class CAAnimation;

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation&) { }
    virtual void animationDidStop(CAAnimation&, bool /*finished*/) { }
};

// A layer animation: its timing and what it animates. Added to a view's
// layer under a key; it stops (finished) once beginTime + duration x
// repeats (x2 when autoreversing) have passed, or (not finished) when taken
// off the layer first. A repeat count of infinity never finishes.
class CAAnimation {
public:
    virtual ~CAAnimation() = default;
    double duration { 0.25 };
    // Seconds after being added.
    double beginTime { 0 };
    double repeatCount { 0 };
    bool autoreverses { false };
    bool removedOnCompletion { true };
    std::string timingFunction { "default" };
    std::weak_ptr<CAAnimationDelegate> delegate;
    // Called when it stops, after the delegate (block-based callers).
    std::function<void(bool finished)> onStop;

    // "basic", "keyframe", "transition", "group", "spring".
    virtual std::string kind() const = 0;
    // Seconds from being added to finishing; infinity when it never does.
    double totalDuration() const;
};

class CAPropertyAnimation : public CAAnimation {
public:
    std::string keyPath;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);
    std::optional<AnimationValue> fromValue;
    std::optional<AnimationValue> toValue;
    std::optional<AnimationValue> byValue;
    std::string kind() const override { return "basic"; }
};

class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    // A path as points, when the animation follows one.
    std::vector<CGPoint> path;
    std::string kind() const override { return "keyframe"; }
};

class CATransition : public CAAnimation {
public:
    // "fade", "push", "moveIn", "reveal", or the flip and curl of view
    // transitions.
    std::string type { "fade" };
    std::string subtype;
    std::string kind() const override { return "transition"; }
};

class CAAnimationGroup : public CAAnimation {
public:
    std::vector<std::shared_ptr<CAAnimation>> animations;
    std::string kind() const override { return "group"; }
};

// One animation as it was started, for tests and dumps.
struct AnimationRecord {
    std::string kind; // "view", "keyframes", "transition", "layer"
    std::string keyPath;
    std::string viewDescription;
    std::weak_ptr<UIView> view;
    double duration { 0 };
    double delay { 0 };
    unsigned options { 0 };
    std::vector<AnimationValue> values;
    double startedAt { 0 };
    std::shared_ptr<CAAnimation> animation;
};

class UIViewAnimation {
public:
    static void animateWithDuration(double duration, double delay, unsigned options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    // The animations block may add key frames (addKeyframe); each one's
    // changes land at once too.
    static void animateKeyframesWithDuration(double duration, double delay, unsigned options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    static void addKeyframeWithRelativeStartTime(double start, double relativeDuration, const std::function<void()>& animations);
    // Flip, curl or dissolve over the view while the block changes it.
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration, unsigned options,
        const std::function<void()>& animations, std::function<void(bool)> completion = {});
    // Puts `to` where `from` is (or, with ShowHideTransitionViews, hides
    // `from` and shows `to`).
    static void transitionFromView(const std::shared_ptr<UIView>& from, const std::shared_ptr<UIView>& to,
        double duration, unsigned options, std::function<void(bool)> completion = {});

    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const std::function<void()>& changes);

    // What started since the last clear, oldest first (the last 256).
    static const std::vector<AnimationRecord>& recordedAnimations();
    static void clearRecordedAnimations();
};

// Groups layer changes: with actions disabled nothing added in the
// transaction is recorded as animated; the completion block runs once every
// animation added in the transaction has stopped (at once when none).
class CATransaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setAnimationDuration(double duration);
    static void setCompletionBlock(std::function<void()> completion);
};

// The layer animations of one view (see UIViewLayer).
class CALayerAnimations {
public:
    void add(const std::shared_ptr<UIView>& view, std::shared_ptr<CAAnimation> animation, const std::string& key);
    void remove(const std::string& key);
    void removeAll();
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> keys() const;

private:
    void stop(const std::string& key, const std::shared_ptr<CAAnimation>& animation, bool finished);
    std::map<std::string, std::shared_ptr<CAAnimation>> m_animations;
    std::weak_ptr<CALayerAnimations> m_self;
    friend std::shared_ptr<CALayerAnimations> makeLayerAnimations();
};

std::shared_ptr<CALayerAnimations> makeLayerAnimations();

// Shorthands kept from earlier callers: default options, no delay or the
// given one.
void animateWithDuration(double duration, const std::function<void()>& animations,
    std::function<void(bool)> completion = {});
void animateWithDuration(double duration, double delay, const std::function<void()>& animations,
    std::function<void(bool)> completion = {});

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::CAKeyframeAnimation;
using platform::animateWithDuration;
}
