/*
 * Plays whole gestures on views in a key window and checks which recognizers answer, in what order
 * and with what values. The fixture nests a card in a panel in a window, and attach gives a
 * recognizer a callback that writes its name and state to a shared log. A test plays a gesture,
 * then compares that log and the returned bool, which tells whether any recognizer acted. The log
 * keeps growing, so it must be cleared between gestures played in one test.
 */
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <map>

using namespace sprout::platform;

namespace {

using State = UIGestureRecognizerState;

// Looks the state up with at(), so a state absent from the table throws instead of putting a wrong
// word in the log.
const char* gestureStateName(State state)
{
    static const std::map<State, const char*> names { { State::Possible, "possible" }, { State::Began, "began" },
        { State::Changed, "changed" }, { State::Ended, "ended" }, { State::Cancelled, "cancelled" }, { State::Failed, "failed" } };
    return names.at(state);
}

// A delegate with switchable answers.
struct GestureGate : UIGestureRecognizerDelegate {
    // By default the recognizer may begin but shares with no other, so a test flips one answer at
    // a time.
    bool begin = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override { return together; }
};

// A card inside a panel inside a key window.
struct GestureScreen : ::testing::Test {
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 480));
    std::shared_ptr<UIView> panel = UIView::make(CGRect(0, 100, 320, 300));
    // Frames are relative to the parent, so the card's corner lies at (0 + 10, 100 + 10) = (10,
    // 110) in the window.
    std::shared_ptr<UIView> card = UIView::make(CGRect(10, 10, 100, 100));
    std::vector<std::string> log;

    GestureScreen()
    {
        window->addSubview(panel);
        panel->addSubview(card);
        window->makeKeyAndVisible();
    }
    // The destructor's body runs before the members are destroyed, so the window still exists when
    // it is taken off screen.
    ~GestureScreen() override { window->resignVisible(); }

    // The name is captured by value because the callback outlives the argument. The callback also
    // writes through this, so a recognizer must not fire once the fixture is gone.
    template<typename T>
    std::shared_ptr<T> attach(const std::shared_ptr<UIView>& view, const std::string& name)
    {
        auto recognizer = std::make_shared<T>([this, name](UIGestureRecognizer& r) {
            log.push_back(name + " " + gestureStateName(r.state()));
        });
        view->addGestureRecognizer(recognizer);
        return recognizer;
    }
};

}

TEST_F(GestureScreen, PanReportsStatesTranslationAndVelocity)
{
    auto recognizer = attach<UIPanGestureRecognizer>(card, "pan");
    std::vector<CGPoint> translations;
    // A second target beside the logging one. Both run at each report, so the five translations
    // line up with the five log entries.
    recognizer->addTarget([&](UIGestureRecognizer& r) {
        translations.push_back(static_cast<UIPanGestureRecognizer&>(r).translationInView(nullptr));
    });
    // Three steps split the move into 20, -10 each. The first report comes before any movement,
    // the last repeats the full distance, and the speed is 60 / 0.5 = 120 across and -30 / 0.5 =
    // -60 down.
    ASSERT_TRUE(pan(card, { 60, -30 }, 0.5, 3));
    EXPECT_EQ(log, (std::vector<std::string> { "pan began", "pan changed", "pan changed", "pan changed", "pan ended" }));
    ASSERT_EQ(translations.size(), 5u);
    EXPECT_EQ(translations[0], (CGPoint { 0, 0 }));
    EXPECT_EQ(translations[1], (CGPoint { 20, -10 }));
    EXPECT_EQ(translations[4], (CGPoint { 60, -30 }));
    EXPECT_EQ(recognizer->velocityInView(nullptr), (CGPoint { 120, -60 }));
    EXPECT_EQ(recognizer->state(), State::Possible) << "ready for the next gesture";
}

TEST_F(GestureScreen, DiscreteAndContinuousGesturesFindTheirRecognizer)
{
    attach<UISwipeGestureRecognizer>(card, "swipe")->direction = UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionUp;
    // Sits on the panel while the presses are played on the card, so the touch has to be offered
    // to the views above the one it hits. Of the two presses, 0.5 falls short of 1.0 and 1.2
    // passes it.
    attach<UILongPressGestureRecognizer>(panel, "press")->minimumPressDuration = 1.0;
    auto pinchRecognizer = attach<UIPinchGestureRecognizer>(panel, "pinch");
    struct Case {
        const char* name;
        std::function<bool()> play;
        bool recognised;
        std::vector<std::string> log;
    };
    // The order matters: pinch comes last, and the checks after the loop read the values it left
    // on its recognizer.
    const Case cases[] = {
        { "swipe left", [&] { return swipe(card, UISwipeGestureRecognizerDirectionLeft); }, true, { "swipe ended" } },
        { "swipe right is not asked for", [&] { return swipe(card, UISwipeGestureRecognizerDirectionRight); }, false, {} },
        { "short press", [&] { return longPress(card, 0.5); }, false, {} },
        { "long enough press reaches the panel", [&] { return longPress(card, 1.2); }, true, { "press began", "press ended" } },
        { "pinch", [&] { return pinch(card, 2.0, 0.5); }, true, { "pinch began", "pinch changed", "pinch changed", "pinch ended" } },
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(c.play(), c.recognised) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
    EXPECT_DOUBLE_EQ(pinchRecognizer->scale, 2.0);
    // The scale grows from 1.0 to 2.0 in 0.5 seconds, which makes (2.0 - 1.0) / 0.5 = 2.0 per
    // second.
    EXPECT_DOUBLE_EQ(pinchRecognizer->velocity, 2.0);

    card->setHidden(true);
    log.clear();
    EXPECT_FALSE(swipe(card, UISwipeGestureRecognizerDirectionLeft)) << "hidden views take no gestures";
}

TEST_F(GestureScreen, DelegateDecidesBeginningAndSharing)
{
    auto gate = std::make_shared<GestureGate>();
    auto inner = attach<UIPanGestureRecognizer>(card, "inner");
    auto outer = attach<UIPanGestureRecognizer>(panel, "outer");
    // Only the inner recognizer gets the gate. Its yes alone is enough later for both to act,
    // although the outer one has no delegate to ask.
    inner->setDelegate(gate);

    EXPECT_TRUE(pan(card, { 10, 0 }, 0.25, 1));
    EXPECT_EQ(log, (std::vector<std::string> { "inner began", "inner changed", "inner ended" })) << "the innermost wins alone";

    log.clear();
    gate->together = true;
    EXPECT_TRUE(pan(card, { 10, 0 }, 0.25, 1));
    EXPECT_EQ(log, (std::vector<std::string> { "inner began", "inner changed", "inner ended", "outer began", "outer changed", "outer ended" }));

    log.clear();
    gate->begin = false;
    EXPECT_TRUE(pan(card, { 10, 0 }, 0.25, 1));
    EXPECT_EQ(log, (std::vector<std::string> { "outer began", "outer changed", "outer ended" })) << "a refused one lets the other act";

    log.clear();
    // The gate still refuses the inner recognizer, so with the outer one disabled nobody is left
    // and the pan reports false.
    outer->setEnabled(false);
    EXPECT_FALSE(pan(card, { 10, 0 }, 0.25, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureScreen, TouchesCarryTapCountAndLocationAndTapRecognizersCountTaps)
{
    struct TouchPad : UIView {
        using UIView::UIView;
        std::vector<std::string> seen;
        void touchesBegan(const std::vector<UITouch>& touches) override
        {
            seen.push_back("began " + std::to_string(touches.front().tapCount) + " at " + describeNumber(touches.front().location.x)
                + "," + describeNumber(touches.front().location.y));
        }
        void touchesEnded(const std::vector<UITouch>& touches) override
        {
            seen.push_back("ended " + std::to_string(touches.front().tapCount));
        }
        // A larger touch area than the frame: 20 points all around.
        bool pointInside(const CGPoint& p) const override
        {
            return p.x >= -20 && p.y >= -20 && p.x < frame().width() + 20 && p.y < frame().height() + 20;
        }
    };
    // The pad's corner is at (150, 110) in the window, and its widened area runs from x 130 up to,
    // but not including, 210.
    auto pad = UIView::make<TouchPad>(CGRect(150, 10, 40, 40));
    panel->addSubview(pad);
    auto single = attach<UITapGestureRecognizer>(pad, "single");
    auto twice = attach<UITapGestureRecognizer>(pad, "double");
    twice->numberOfTapsRequired = 2;

    EXPECT_TRUE(touchAt({ 160, 120 }, 1));
    // In the pad's coordinates this is (140 - 150, 105 - 110) = (-10, -5). The panel starts at y
    // 100, so there the same point is (140, 5), as the checks below expect.
    EXPECT_TRUE(touchAt({ 140, 105 }, 2)) << "just outside the frame, inside the touch area";
    EXPECT_EQ(pad->seen, (std::vector<std::string> { "began 1 at 10,10", "ended 1", "began 2 at -10,-5", "ended 2" }));
    // Each recognizer wants its exact count: one tap leaves the double silent, and two taps do not
    // fire the single as well.
    EXPECT_EQ(log, (std::vector<std::string> { "single ended", "double ended" }));
    EXPECT_EQ(twice->locationInView(pad.get()), (CGPoint { -10, -5 }));
    EXPECT_EQ(twice->locationInView(panel.get()), (CGPoint { 140, 5 }));

    // A plain view passes raw touches up to its superview.
    auto plate = UIView::make(CGRect(0, 0, 10, 10));
    pad->addSubview(plate);
    pad->seen.clear();
    // Lands at 5,5 on the plate, which covers the pad's first 10 points each way. The pad records
    // it only because the plate does not handle touches itself.
    EXPECT_TRUE(touchAt({ 155, 115 }, 1));
    EXPECT_EQ(pad->seen.front(), "began 1 at 5,5");
}
