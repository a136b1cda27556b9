/*
 * Runs view and layer animations on a virtual clock and checks what changes at once, what finishes
 * when, and what is recorded. The fixture installs the clock and hands out completions that log
 * the elapsed milliseconds, so one comparison of the log covers both order and timing. Time moves
 * when a test calls advance(), which also runs the completions that fall due. The record list and
 * the enabled flag are static and outlive a test, so the fixture clears the first before each test
 * and restores the second after it.
 */
#include "platform/ui/animation.h"
#include "platform/ui/view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sprout::platform;

namespace {

// The virtual clock and a log of what finished when.
struct AnimationClock : ::testing::Test {
    // Must stay above start: members are initialised in declaration order, and start has to be
    // read with the virtual clock already in place, or elapsed() would mix two time sources.
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    double start = now();
    std::vector<std::string> log;

    AnimationClock() { UIViewAnimation::clearRecordedAnimations(); }
    ~AnimationClock() override { UIViewAnimation::setAnimationsEnabled(true); }

    double now() const { return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count(); }
    void advance(double seconds) { clock->advance(secondsToDuration(seconds)); }
    // Rounds to whole milliseconds, so a sum such as 0.30000000000000004 s still reads 300ms and
    // the logs can be compared as exact text.
    std::string elapsed() const { return std::to_string(std::llround((now() - start) * 1000)) + "ms"; }
    // The completion reads the clock when it runs, not when it is made. It holds a bare pointer to
    // the fixture, so it must not run after the test has ended.
    std::function<void(bool)> note(const std::string& name)
    {
        return [this, name](bool finished) {
            log.push_back(name + (finished ? " done at " : " stopped at ") + elapsed());
        };
    }
};

struct StopWatcher : CAAnimationDelegate {
    std::vector<std::string> events;
    void animationDidStart(CAAnimation&) override { events.push_back("start"); }
    void animationDidStop(CAAnimation&, bool finished) override { events.push_back(finished ? "stop finished" : "stop cut"); }
};

}

TEST_F(AnimationClock, ChainedSlidesCompleteInOrderOnTheClock)
{
    auto first = UIView::make(CGRect(0, 0, 50, 50));
    auto second = UIView::make(CGRect(0, 100, 50, 50));
    auto fade = UIView::make();
    UIViewAnimation::animateWithDuration(0.3, 0, UIViewAnimationOptionCurveEaseOut, [&] { first->setOrigin({ 100, 0 }); },
        [&, done = note("first")](bool finished) {
            done(finished);
            // Starts inside the first completion, at 300 ms: 0.1 s of delay plus 0.3 s of duration
            // end it at 700 ms. The single advance below must therefore also run work that was
            // scheduled while it was under way.
            UIViewAnimation::animateWithDuration(0.3, 0.1, 0, [&] { second->setOrigin({ 100, 100 }); }, note("second"));
        });
    UIViewAnimation::animateWithDuration(0.5, 0, 0, [&] { fade->setAlpha(0.2); }, note("fade"));

    // Final states land at once.
    EXPECT_EQ(first->frame().origin.x, 100);
    EXPECT_DOUBLE_EQ(fade->alpha(), 0.2);
    advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string> { "first done at 300ms", "fade done at 500ms", "second done at 700ms" }));
    EXPECT_EQ(second->frame().origin.x, 100);

    const auto& records = UIViewAnimation::recordedAnimations();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].keyPath, "position");
    EXPECT_EQ(records[0].options, unsigned(UIViewAnimationOptionCurveEaseOut));
    EXPECT_EQ(records[1].keyPath, "opacity");
    EXPECT_DOUBLE_EQ(records[2].delay, 0.1);
    // The recorded start is the time of the call, 300 ms; the 0.1 s delay is not added to it.
    EXPECT_NEAR(records[2].startedAt - start, 0.3, 1e-6);
}

TEST_F(AnimationClock, RemovingAnimationsStopsThemUnfinishedAndOnlyOnce)
{
    auto view = UIView::make(CGRect(0, 0, 10, 10));
    // Two properties change, so the layer holds two animations, but the block has one completion.
    // Removing both must run it once with false, not once per key.
    UIViewAnimation::animateWithDuration(1, 0, 0, [&] { view->setAlpha(0); view->setSize({ 20, 20 }); }, note("grow"));
    EXPECT_EQ(view->layer().animationKeys().size(), 2u);
    advance(0.2);
    view->layer().removeAllAnimations();
    // Goes past 1 s, where the animation would have ended by itself, to show that the completion
    // does not run a second time.
    advance(2);
    EXPECT_EQ(log, (std::vector<std::string> { "grow stopped at 200ms" }));
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

// Animations switched off complete at 0 ms. Switched on but with nothing to change, a call still
// takes its full time: 0.1 + 0.4 = 500 ms for the empty block, and 200 ms for the one that sets
// the alpha to the 0.4 it already has.
TEST_F(AnimationClock, DisabledAnimationsAndBlocksWithoutChangesStillComplete)
{
    auto view = UIView::make();
    UIViewAnimation::setAnimationsEnabled(false);
    UIViewAnimation::animateWithDuration(1, 0, 0, [&] { view->setAlpha(0.5); }, note("off"));
    UIViewAnimation::setAnimationsEnabled(true);
    UIViewAnimation::performWithoutAnimation([&] {
        UIViewAnimation::animateWithDuration(1, 0, 0, [&] { view->setAlpha(0.4); }, note("without"));
    });
    UIViewAnimation::animateWithDuration(0.4, 0.1, 0, [] {}, note("empty"));
    UIViewAnimation::animateWithDuration(0.2, 0, 0, [&] { view->setAlpha(0.4); }, note("same"));
    EXPECT_TRUE(log.empty()) << "never synchronously";
    advance(1);
    EXPECT_EQ(log, (std::vector<std::string> { "off done at 0ms", "without done at 0ms", "same done at 200ms", "empty done at 500ms" }));
    EXPECT_EQ(UIViewAnimation::recordedAnimations().size(), 2u) << "only the two animated calls are recorded";
}

TEST_F(AnimationClock, LayerAnimationsRecordKeyPathValuesAndStopThroughTheDelegate)
{
    auto view = UIView::make();
    auto watcher = std::make_shared<StopWatcher>();
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->fromValue = 0.0;
    spin->toValue = 2 * M_PI;
    spin->duration = 0.8;
    spin->delegate = watcher;
    view->layer().addAnimation(spin, "spin");

    auto forever = CAKeyframeAnimation::animationWithKeyPath("opacity");
    forever->values = { 1.0, 0.3, 1.0 };
    forever->keyTimes = { 0, 0.5, 1 };
    forever->repeatCount = std::numeric_limits<double>::infinity();
    forever->delegate = watcher;
    view->layer().addAnimation(forever, "blink");

    const auto& records = UIViewAnimation::recordedAnimations();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "layer");
    EXPECT_EQ(records[0].keyPath, "transform.rotation.z");
    EXPECT_EQ(records[0].values.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<double>(records[0].values[1]), 2 * M_PI);
    EXPECT_EQ(records[1].values.size(), 3u);

    // Stops 10 ms short of the 0.8 s duration, so that the next step shows the stop arriving at
    // the end and not before.
    advance(0.79);
    EXPECT_EQ(watcher->events, (std::vector<std::string> { "start", "start" }));
    advance(0.01);
    EXPECT_EQ(watcher->events, (std::vector<std::string> { "start", "start", "stop finished" }));
    EXPECT_EQ(view->layer().animationForKey("spin"), nullptr);
    advance(100);
    EXPECT_NE(view->layer().animationForKey("blink"), nullptr) << "a repeating one runs on";

    // Another animation under the same key cuts the running one.
    auto replacement = CABasicAnimation::animationWithKeyPath("opacity");
    view->layer().addAnimation(replacement, "blink");
    EXPECT_EQ(watcher->events.back(), "stop cut");
    view->layer().removeAnimationForKey("blink");
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(AnimationClock, TransitionsKeyFramesAndTransactions)
{
    auto container = UIView::make(CGRect(0, 0, 100, 100));
    auto front = UIView::make();
    auto back = UIView::make();
    auto badge = UIView::make();
    container->addSubview(front);
    container->addSubview(badge);

    // The calls from here to the last commit are made at 0 ms, so their durations alone fix the
    // order of the log, whatever the order of the calls.
    UIViewAnimation::transitionFromView(front, back, 0.6, UIViewAnimationOptionTransitionFlipFromLeft, note("flip"));
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[0], back) << "the new view takes the old one's place";
    EXPECT_EQ(front->superview(), nullptr);

    UIViewAnimation::transitionWithView(container, 0.4, UIViewAnimationOptionTransitionCurlUp, [&] { badge->setHidden(true); }, note("curl"));
    EXPECT_TRUE(badge->isHidden());

    UIViewAnimation::animateKeyframesWithDuration(1.0, 0, 0, [&] {
        UIViewAnimation::addKeyframeWithRelativeStartTime(0, 0.5, [&] { badge->setAlpha(0.5); });
        // Start and length are shares of the 1.0 s total, so this frame runs from 0.5 s to 1.0 s.
        // Its alpha is the one the view has as soon as the outer call returns.
        UIViewAnimation::addKeyframeWithRelativeStartTime(0.5, 0.5, [&] { badge->setAlpha(0); });
    }, note("frames"));
    EXPECT_DOUBLE_EQ(badge->alpha(), 0);

    CATransaction::begin();
    // Waits for the animation added before the commit, so it runs at 700 ms with the end of the
    // pulse.
    CATransaction::setCompletionBlock([this] { log.push_back("transaction done at " + elapsed()); });
    auto pulse = CABasicAnimation::animationWithKeyPath("transform.scale");
    pulse->duration = 0.7;
    container->layer().addAnimation(pulse, "pulse");
    CATransaction::commit();

    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // With actions disabled by the enclosing transaction, the 2 s count for nothing and the
    // completion is logged at 0 ms.
    UIViewAnimation::animateWithDuration(2, 0, 0, [&] { container->setAlpha(0.1); }, note("actions off"));
    CATransaction::commit();

    advance(3);
    EXPECT_EQ(log, (std::vector<std::string> { "actions off done at 0ms", "curl done at 400ms", "flip done at 600ms",
                       "transaction done at 700ms", "frames done at 1000ms" }));
    const auto& records = UIViewAnimation::recordedAnimations();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].kind, "transition");
    EXPECT_EQ(records[0].keyPath, "flipFromLeft");
    EXPECT_EQ(records[1].keyPath, "curlUp");
    EXPECT_EQ(records[2].kind, "keyframes");
    EXPECT_EQ(records[2].values.size(), 2u);
}
