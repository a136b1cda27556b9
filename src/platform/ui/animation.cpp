/*
 * Turns property changes made inside animation blocks into layer animations and calls their
 * completions from run loop timers. Running a block gathers old and new values, each change
 * becomes a basic animation in its view's layer, and a timer stops it once its total time has
 * passed. Completion groups count running animations, so that a block or a transaction reports
 * back once. The enabled flag, suppression depth, open blocks, transactions and a bounded log of
 * records live in one shared state object without locking.
 */
#include "platform/ui/animation.h"

#include "platform/ui/animation_blocks.h"
#include "platform/ui/view.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace sprout::platform {

// Nesting depth of running collectChanges calls: above zero exactly while some block is
// collecting.
int g_animationBlocksCollecting = 0;

namespace {

constexpr size_t kAnimationHistoryLimit = 256;

struct AnimatedChange {
    // Weak, so a collected change does not keep its view alive; animateChanges skips views that
    // are gone.
    std::weak_ptr<UIView> view;
    std::string keyPath;
    AnimationValue from;
    AnimationValue to;
};

// The block being run by an animation call, collecting what it changes.
struct AnimationBlockFrame {
    std::vector<AnimatedChange> changes;
    // Start and length pairs added by addKeyframeWithRelativeStartTime.
    std::vector<AnimationValue> keyframes;
};

// Waits for several animations and calls the completion once.
struct AnimationCompletionGroup {
    // `pending` counts animations still running, `finished` turns false once one is cut short, and
    // `sealed` says that no more will be added. Without the seal, a count that touched zero early
    // would fire the completion too soon.
    int pending { 0 };
    bool finished { true };
    bool sealed { false };
    std::function<void(bool)> completion;

    void settle()
    {
        if (sealed && pending == 0 && completion) {
            // Taken out before the call, so a completion that leads back here cannot run twice.
            auto done = std::move(completion);
            completion = nullptr;
            done(finished);
        }
    }
};

struct AnimationTransactionFrame {
    bool disableActions { false };
    std::optional<double> duration;
    // Shared, because the stop blocks of running animations still need the group after commit has
    // popped this frame.
    std::shared_ptr<AnimationCompletionGroup> group = std::make_shared<AnimationCompletionGroup>();
};

struct AnimationState {
    bool enabled { true };
    // A depth rather than a flag, so leaving an inner suppressed section does not end an outer
    // one.
    int withoutAnimation { 0 };
    // Points at frames on the stack of collectChanges, each valid until its block returns; the
    // innermost is last.
    std::vector<AnimationBlockFrame*> blocks;
    std::vector<AnimationTransactionFrame> transactions;
    std::vector<AnimationRecord> records;
    uint64_t serial { 0 };
};

AnimationState& animationState()
{
    static AnimationState state;
    return state;
}

double animationClockSeconds()
{
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

void recordAnimation(AnimationRecord record)
{
    auto& records = animationState().records;
    // At the limit the oldest record is dropped before the new one goes in, so the log never
    // exceeds 256.
    if (records.size() >= kAnimationHistoryLimit)
        records.erase(records.begin());
    record.startedAt = animationClockSeconds();
    records.push_back(std::move(record));
}

std::string animationViewName(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return {};
    return view->accessibilityIdentifier().empty() ? view->className() : view->accessibilityIdentifier();
}

// Runs the completion on the run loop after the delay, with true.
void completeAfter(double seconds, std::function<void(bool)> completion)
{
    if (!completion)
        return;
    // Even a delay of zero goes through a timer, so the completion does not run inside the
    // caller's own call.
    Timer::singleShot(secondsToDuration(std::max(0.0, seconds)), [completion = std::move(completion)] { completion(true); });
}

bool animationsActive()
{
    const auto& state = animationState();
    // Asks just the innermost transaction: one opened inside a transaction with actions disabled
    // starts with them enabled.
    bool actionsOff = !state.transactions.empty() && state.transactions.back().disableActions;
    return state.enabled && state.withoutAnimation == 0 && !actionsOff;
}

// Runs the block collecting its changes; the changes of one view and key
// keep the first old value and the last new one.
std::vector<AnimatedChange> collectChanges(const std::function<void()>& animations, std::vector<AnimationValue>* keyframes = nullptr)
{
    AnimationBlockFrame frame;
    auto& blocks = animationState().blocks;
    // A nested block pushes its own frame, so its changes go to it and not to the block around it.
    blocks.push_back(&frame);
    ++g_animationBlocksCollecting;
    if (animations)
        animations();
    --g_animationBlocksCollecting;
    blocks.pop_back();
    if (keyframes)
        *keyframes = std::move(frame.keyframes);
    // The explicit move is needed: a member of a local variable is not moved automatically on
    // return.
    return std::move(frame.changes);
}

const char* transitionName(unsigned options)
{
    // The kind is a number held in bits 20 to 22, not a set of flags, so the whole field is masked
    // out and compared at once.
    switch (options & (7u << 20)) {
    case UIViewAnimationOptionTransitionFlipFromLeft: return "flipFromLeft";
    case UIViewAnimationOptionTransitionFlipFromRight: return "flipFromRight";
    case UIViewAnimationOptionTransitionCurlUp: return "curlUp";
    case UIViewAnimationOptionTransitionCurlDown: return "curlDown";
    case UIViewAnimationOptionTransitionCrossDissolve: return "crossDissolve";
    case UIViewAnimationOptionTransitionFlipFromTop: return "flipFromTop";
    case UIViewAnimationOptionTransitionFlipFromBottom: return "flipFromBottom";
    default: return "none";
    }
}

// With animations off the changes land and the completion follows on the
// next turn of the run loop, finished.
bool appliedWithoutAnimating(const std::function<void()>& animations, std::function<void(bool)>& completion)
{
    // Returning false leaves `completion` untouched for the caller to pass on. After true it has
    // been moved away, and the caller must return.
    if (animationsActive())
        return false;
    if (animations)
        animations();
    completeAfter(0, std::move(completion));
    return true;
}

// Adds one layer animation per change, all feeding one completion.
void animateChanges(const std::string& kind, std::vector<AnimatedChange> changes, double duration, double delay,
    unsigned options, std::vector<AnimationValue> values, std::function<void(bool)> completion)
{
    auto group = std::make_shared<AnimationCompletionGroup>();
    group->completion = std::move(completion);
    AnimationRecord record { kind, {}, {}, {}, duration, delay, options, std::move(values), 0, nullptr };
    auto& state = animationState();
    for (const auto& change : changes) {
        auto view = change.view.lock();
        if (!view)
            continue;
        // The record names the first living view, while key paths from all the changes are joined,
        // giving for example "alpha,center".
        if (record.keyPath.empty()) {
            record.view = view;
            record.viewDescription = animationViewName(view);
        }
        record.keyPath += (record.keyPath.empty() ? "" : ",") + change.keyPath;
        auto animation = CABasicAnimation::animationWithKeyPath(change.keyPath);
        animation->fromValue = change.from;
        animation->toValue = change.to;
        animation->duration = duration;
        animation->beginTime = delay;
        animation->autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
        // An endless animation gets no stop timer, so the block's completion waits until it is
        // removed or replaced.
        if (options & UIViewAnimationOptionRepeat)
            animation->repeatCount = std::numeric_limits<double>::infinity();
        ++group->pending;
        // Each stop block holds the group, which keeps it alive after this function returns. One
        // interrupted animation makes the completion report false for the whole block.
        animation->onStop = [group](bool finished) {
            group->finished = group->finished && finished;
            --group->pending;
            group->settle();
        };
        // The serial makes every key unique, so a second block on the same property does not
        // replace the first. The '#' also tells `add` that the animation is already recorded with
        // its block.
        view->layer().animations().add(view, animation, change.keyPath + "#" + std::to_string(++state.serial));
    }
    recordAnimation(std::move(record));
    group->sealed = true;
    if (group->pending == 0 && group->completion) {
        // Nothing animatable changed: the time still passes.
        completeAfter(delay + duration, std::move(group->completion));
        return;
    }
    group->settle();
}

}

// Timing.

double CAAnimation::totalDuration() const
{
    // With a duration of 0.25, autoreverse, a repeat count of 3 and a begin time of 0.1, one pass
    // takes 0.5 and the total is 0.1 + 0.5 * 3 = 1.6 seconds. A repeat count below 1 still plays
    // once.
    double once = std::max(0.0, duration) * (autoreverses ? 2 : 1);
    // Handled apart, since a zero duration times infinity would give NaN instead of an endless
    // animation.
    if (std::isinf(repeatCount))
        return std::numeric_limits<double>::infinity();
    return std::max(0.0, beginTime) + once * std::max(1.0, repeatCount);
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath)
{
    auto animation = std::make_shared<CABasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(std::string keyPath)
{
    auto animation = std::make_shared<CAKeyframeAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

// Layer animations.

std::shared_ptr<CALayerAnimations> makeLayerAnimations()
{
    auto animations = std::make_shared<CALayerAnimations>();
    // `add` gives its timers a weak pointer made from this, so it has to be set before the first
    // animation is added.
    animations->m_self = animations;
    return animations;
}

void CALayerAnimations::add(const std::shared_ptr<UIView>& view, std::shared_ptr<CAAnimation> animation, const std::string& key)
{
    if (!animation)
        return;
    // The old holder of the key is stopped as unfinished before the new one is stored; done later,
    // the erase in `stop` would remove the new entry.
    if (auto it = m_animations.find(key); it != m_animations.end())
        stop(key, it->second, false);
    m_animations[key] = animation;
    auto& state = animationState();
    if (!state.transactions.empty()) {
        auto group = state.transactions.back().group;
        ++group->pending;
        // Wraps any stop block already there and runs it first, so a view block hears of the end
        // before the transaction around it. Just the innermost transaction counts the animation.
        auto previous = std::move(animation->onStop);
        animation->onStop = [group, previous](bool finished) {
            if (previous)
                previous(finished);
            --group->pending;
            group->settle();
        };
    }
    if (!animation->onStop || key.find('#') == std::string::npos) {
        // Animations a screen adds itself are recorded; those of view
        // animation blocks are recorded with their block.
        auto property = std::dynamic_pointer_cast<CAPropertyAnimation>(animation);
        AnimationRecord record { "layer", property ? property->keyPath : key, animationViewName(view), view,
            animation->duration, animation->beginTime, 0, {}, 0, animation };
        if (auto basic = std::dynamic_pointer_cast<CABasicAnimation>(animation)) {
            for (const auto& value : { basic->fromValue, basic->toValue })
                if (value)
                    record.values.push_back(*value);
        } else if (auto frames = std::dynamic_pointer_cast<CAKeyframeAnimation>(animation)) {
            record.values = frames->values;
        } else if (auto transition = std::dynamic_pointer_cast<CATransition>(animation)) {
            record.kind = "transition";
            record.keyPath = transition->type;
        }
        if (key.find('#') == std::string::npos)
            recordAnimation(std::move(record));
    }
    if (auto d = animation->delegate.lock())
        d->animationDidStart(*animation);
    // Includes the begin time, so a delayed animation is not stopped early.
    double total = animation->totalDuration();
    if (std::isinf(total))
        return;
    // Weak pointers keep a waiting timer from prolonging the life of the layer's animations or of
    // this one.
    std::weak_ptr<CALayerAnimations> weak = m_self;
    std::weak_ptr<CAAnimation> weakAnimation = animation;
    Timer::singleShot(secondsToDuration(total), [weak, weakAnimation, key] {
        auto self = weak.lock();
        auto animation = weakAnimation.lock();
        if (!self || !animation)
            return;
        auto it = self->m_animations.find(key);
        // The key may have passed to a newer animation since; comparing pointers keeps an old
        // timer from stopping it.
        if (it != self->m_animations.end() && it->second == animation)
            self->stop(key, animation, true);
    });
}

void CALayerAnimations::stop(const std::string& key, const std::shared_ptr<CAAnimation>& given, bool finished)
{
    // Callers may hand in the map's own entry, which the erase destroys.
    std::shared_ptr<CAAnimation> animation = given;
    // A finished animation with removedOnCompletion off stays under its key until it is removed or
    // replaced. An interrupted one is dropped regardless. The erase comes before the callbacks, so
    // they may reuse the key.
    if (!finished || animation->removedOnCompletion)
        m_animations.erase(key);
    if (auto d = animation->delegate.lock())
        d->animationDidStop(*animation, finished);
    if (animation->onStop) {
        // Cleared before it is called, so it runs at most once even if an entry that stayed in the
        // map is stopped again later.
        auto onStop = std::move(animation->onStop);
        animation->onStop = nullptr;
        onStop(finished);
    }
}

void CALayerAnimations::remove(const std::string& key)
{
    if (auto it = m_animations.find(key); it != m_animations.end())
        stop(key, it->second, false);
}

void CALayerAnimations::removeAll()
{
    // Walks a copy, because `stop` erases entries and its callbacks may change the map.
    auto running = m_animations;
    for (const auto& [key, animation] : running)
        stop(key, animation, false);
}

std::shared_ptr<CAAnimation> CALayerAnimations::animationForKey(const std::string& key) const
{
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : it->second;
}

std::vector<std::string> CALayerAnimations::keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, animation] : m_animations)
        keys.push_back(key);
    return keys;
}

CALayerAnimations& CALayerAnimationHost::animations()
{
    // Created on first use; the const lookups below answer empty rather than creating it.
    if (!m_animations)
        m_animations = makeLayerAnimations();
    return *m_animations;
}

void CALayerAnimationHost::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key)
{
    // There is no view to pass from here, so the record gets an empty view name.
    animations().add(nullptr, std::move(animation), key);
}

void CALayerAnimationHost::removeAnimationForKey(const std::string& key)
{
    animations().remove(key);
}

void CALayerAnimationHost::removeAllAnimations()
{
    animations().removeAll();
}

std::shared_ptr<CAAnimation> CALayerAnimationHost::animationForKey(const std::string& key) const
{
    return m_animations ? m_animations->animationForKey(key) : nullptr;
}

std::vector<std::string> CALayerAnimationHost::animationKeys() const
{
    return m_animations ? m_animations->keys() : std::vector<std::string> {};
}

void UIView::noteAnimatableChange(const char* keyPath, const AnimationValue& from, const AnimationValue& to)
{
    auto& blocks = animationState().blocks;
    // Outside a block, or with animations suppressed, the change is not collected. That is how
    // performWithoutAnimation works inside a block.
    if (blocks.empty() || !animationsActive())
        return;
    auto& changes = blocks.back()->changes;
    for (auto& change : changes) {
        // A repeated change keeps its first old value: alpha going from 1 to 0.5 and then to 0 in
        // one block animates once, from 1 to 0.
        if (change.view.lock().get() == this && change.keyPath == keyPath) {
            change.to = to;
            return;
        }
    }
    changes.push_back({ weak_from_this(), keyPath, from, to });
}

// View animations.

void UIViewAnimation::animateWithDuration(double duration, double delay, unsigned options,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    if (appliedWithoutAnimating(animations, completion))
        return;
    auto changes = collectChanges(animations);
    animateChanges("view", std::move(changes), duration, delay, options, {}, std::move(completion));
}

void UIViewAnimation::animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    if (appliedWithoutAnimating(animations, completion))
        return;
    auto changes = collectChanges(animations);
    // Damping and velocity go into the record alone; the layer animations are the same basic ones
    // that a plain view animation gets.
    animateChanges("spring", std::move(changes), duration, delay, options, { damping, velocity }, std::move(completion));
}

void UIViewAnimation::animateKeyframesWithDuration(double duration, double delay, unsigned options,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    if (appliedWithoutAnimating(animations, completion))
        return;
    std::vector<AnimationValue> keyframes;
    auto changes = collectChanges(animations, &keyframes);
    animateChanges("keyframes", std::move(changes), duration, delay, options, std::move(keyframes), std::move(completion));
}

void UIViewAnimation::addKeyframeWithRelativeStartTime(double start, double relativeDuration, const std::function<void()>& animations)
{
    auto& blocks = animationState().blocks;
    // Stores the timing as a point: a start of 0.5 and a length of 0.25 become {0.5, 0.25}. The
    // changes made below join the enclosing block's and animate over its full duration.
    if (!blocks.empty())
        blocks.back()->keyframes.push_back(CGPoint { start, relativeDuration });
    if (animations)
        animations();
}

void UIViewAnimation::transitionWithView(const std::shared_ptr<UIView>& view, double duration, unsigned options,
    const std::function<void()>& animations, std::function<void(bool)> completion)
{
    // The block's changes are covered by the transition, not animated one by one.
    animationState().withoutAnimation++;
    if (animations)
        animations();
    animationState().withoutAnimation--;
    // Checked after the depth is restored, so the suppression above does not count against the
    // transition itself, while one set by the caller still does.
    if (!view || !animationsActive()) {
        completeAfter(0, std::move(completion));
        return;
    }
    auto transition = std::make_shared<CATransition>();
    transition->type = transitionName(options);
    transition->duration = duration;
    if (completion)
        transition->onStop = std::move(completion);
    // Recorded here because `add` skips keys that contain '#'.
    recordAnimation({ "transition", transition->type, animationViewName(view), view, duration, 0, options, {}, 0, transition });
    view->layer().animations().add(view, transition, "transition#" + std::to_string(++animationState().serial));
}

void UIViewAnimation::transitionFromView(const std::shared_ptr<UIView>& from, const std::shared_ptr<UIView>& to,
    double duration, unsigned options, std::function<void(bool)> completion)
{
    if (!from || !to)
        return;
    // Fetched before `from` is removed, while the link to its superview still exists.
    auto parent = from->superview();
    if (options & UIViewAnimationOptionShowHideTransitionViews) {
        from->setHidden(true);
        to->setHidden(false);
    } else if (parent) {
        const auto& siblings = parent->subviews();
        // Found before the removal, so `to` takes the same place: replacing the second of [a,
        // from, b] uses index 1 and gives [a, to, b].
        size_t index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), from) - siblings.begin());
        from->removeFromSuperview();
        parent->insertSubview(to, index);
    }
    // The changes are already made, so the block is empty. Without a parent the transition runs on
    // `to` itself.
    transitionWithView(parent ? parent : to, duration, options, {}, std::move(completion));
}

void UIViewAnimation::setAnimationsEnabled(bool enabled)
{
    // A plain switch that does not nest: one call with true undoes any number with false.
    animationState().enabled = enabled;
}

bool UIViewAnimation::areAnimationsEnabled()
{
    return animationState().enabled;
}

void UIViewAnimation::performWithoutAnimation(const std::function<void()>& changes)
{
    animationState().withoutAnimation++;
    if (changes)
        changes();
    animationState().withoutAnimation--;
}

const std::vector<AnimationRecord>& UIViewAnimation::recordedAnimations()
{
    // This is the live log, so a reference or iterator into it may become invalid when the next
    // animation is recorded.
    return animationState().records;
}

void UIViewAnimation::clearRecordedAnimations()
{
    animationState().records.clear();
}

// Transactions.

void CATransaction::begin()
{
    animationState().transactions.emplace_back();
}

void CATransaction::commit()
{
    auto& transactions = animationState().transactions;
    // A commit without a matching begin is ignored.
    if (transactions.empty())
        return;
    // Holds the group on its own, since popping destroys the frame that owned it.
    auto group = transactions.back().group;
    transactions.pop_back();
    group->sealed = true;
    // With nothing left running, the completion is put on the run loop instead of being called
    // inside commit. Otherwise the last animation to stop triggers it.
    if (group->pending == 0 && group->completion) {
        auto done = std::move(group->completion);
        completeAfter(0, [done = std::move(done)](bool finished) { done(finished); });
        return;
    }
    group->settle();
}

void CATransaction::setDisableActions(bool disable)
{
    auto& transactions = animationState().transactions;
    // Affects the innermost transaction; outside of one the call has no effect.
    if (!transactions.empty())
        transactions.back().disableActions = disable;
}

bool CATransaction::disableActions()
{
    const auto& transactions = animationState().transactions;
    return !transactions.empty() && transactions.back().disableActions;
}

void CATransaction::setAnimationDuration(double duration)
{
    auto& transactions = animationState().transactions;
    if (!transactions.empty())
        transactions.back().duration = duration;
}

void CATransaction::setCompletionBlock(std::function<void()> completion)
{
    auto& transactions = animationState().transactions;
    if (transactions.empty() || !completion)
        return;
    // Replaces any earlier block and covers animations already added to this transaction, since
    // they share its group. The finished flag is dropped, so the block also runs after an
    // interruption.
    transactions.back().group->completion = [completion = std::move(completion)](bool) { completion(); };
}

// Shorthands.

void animateWithDuration(double duration, const std::function<void()>& animations, std::function<void(bool)> completion)
{
    UIViewAnimation::animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void animateWithDuration(double duration, double delay, const std::function<void()>& animations,
    std::function<void(bool)> completion)
{
    UIViewAnimation::animateWithDuration(duration, delay, 0, animations, std::move(completion));
}

}
