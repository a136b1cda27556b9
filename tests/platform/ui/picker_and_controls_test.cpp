/*
 * Exercises the picker wheels, the date picker and the smaller controls as a finger would use
 * them, and compares that with setting them from code. The recurring rule is that a finger's
 * change sends one value-changed event, while a setter, or a finger that ends where the control
 * already stands, sends none. The fixture puts a visible window up before each test, because the
 * driver calls find controls on screen by identifier, title or wheel. Handlers append to local
 * lists or counters, which the tests then compare. The last two tests are tables of colour rules,
 * checked against both the control and its text description.
 */
#include "platform/ui/picker_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/driver.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sprout::platform;
using namespace std::chrono;

namespace {

// Two wheels: years 2010..2029 and the twelve months; row views made by
// hand, counted, so reuse shows.
class MonthSource : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
    int64_t pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t component) override { return component == 0 ? years : 12; }
    // Reuses the view offered whenever it is a label and makes one otherwise. The dynamic cast
    // gives null both for no view and for a view of another kind, so one test covers both.
    std::shared_ptr<UIView> pickerViewViewForRow(UIPickerView&, int64_t row, int64_t component, const std::shared_ptr<UIView>& reusing) override
    {
        auto label = std::dynamic_pointer_cast<UILabel>(reusing);
        if (!label) {
            label = std::make_shared<UILabel>();
            ++made;
        }
        // Sets the text on reused labels too, since they still carry the row they showed before.
        // Row 5 reads 2015 on the year wheel, and row 6 reads 7 on the month wheel.
        label->setText(component == 0 ? std::to_string(2010 + row) + "年" : std::to_string(row + 1) + "月");
        return label;
    }
    double pickerViewWidthForComponent(UIPickerView&, int64_t component) override { return component == 0 ? 200 : 120; }
    void pickerViewDidSelectRow(UIPickerView&, int64_t row, int64_t component) override
    {
        // Written as component:row, so month row 6 is recorded as "1:6".
        selected.push_back(std::to_string(component) + ":" + std::to_string(row));
    }

    // Can be changed by a test, but the picker learns of it through a reload.
    int64_t years { 20 };
    int made { 0 };
    std::vector<std::string> selected;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_shared<UIWindow>();
        window->makeKeyAndVisible();
    }
    // Runs after each test, also when an ASSERT ended it early, so the next one starts from a
    // reset application.
    void TearDown() override { UIApplication::sharedApplication().reset(); }

    // Returns the view with its own type, so a test can make, show and keep a control in one line.
    template<typename T>
    std::shared_ptr<T> place(std::shared_ptr<T> view)
    {
        window->addSubview(view);
        return view;
    }

    std::shared_ptr<UIWindow> window;
};

// Fixes the day, so that dates built from different times compare by time of day alone.
UIDatePicker::Date at(int hours, int minutes)
{
    // 2026-03-01 00:00 UTC plus the time of day.
    return UIDatePicker::Date(sys_days(year(2026) / 3 / 1)) + std::chrono::hours(hours) + std::chrono::minutes(minutes);
}

}

TEST_F(ControlsTest, PickerSelectsReusesRowViewsAndTellsOnlyOnSpins)
{
    auto source = std::make_shared<MonthSource>();
    auto picker = place(std::make_shared<UIPickerView>());
    picker->setDataSource(source);
    picker->setDelegate(source);
    // Called once both the source and the delegate are set, as the row counts come from one and
    // the widths and row views from the other.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->rowSizeForComponent(1), (CGSize { 120, 32 }));

    picker->selectRow(5, 0, false);
    EXPECT_TRUE(source->selected.empty()) << "code that selects does not tell the delegate";
    // Turns the month wheel through all twelve rows, so that rows leave the view and their labels
    // come up for reuse. ASSERT stops at the first row that fails.
    for (int64_t row = 0; row < 12; ++row)
        ASSERT_TRUE(spinPicker(1, row));
    EXPECT_TRUE(spinPicker(1, 6));
    // Rows run from 0 to 11, so 12 is refused, and the selection stays at row 6 as the checks
    // below show.
    EXPECT_FALSE(spinPicker(1, 12));
    EXPECT_EQ(picker->selectedTitle(0), "2015年");
    EXPECT_EQ(picker->selectedTitle(1), "7月");
    EXPECT_EQ(source->selected.back(), "1:6");
    // Five rows on each of two wheels make 10 labels, and the limit leaves two to spare. Without
    // reuse the twelve month rows and the year rows would need more.
    EXPECT_LE(source->made, 12) << "five rows a wheel in view, views reused as it turns";
    EXPECT_NE(dumpScreen().find("selected: 5\"2015年\" 6\"7月\""), std::string::npos);

    // Fewer rows after a reload: the selection moves to the last that remains.
    source->years = 3;
    // The selected year row was 5. With three rows left the last is 2, which reads 2010 + 2 =
    // 2012.
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedTitle(0), "2012年");
}

TEST_F(ControlsTest, DatePickerKeepsItsDateWithinLimitsAndIntervals)
{
    auto picker = place(std::make_shared<UIDatePicker>());
    picker->setDatePickerMode(UIDatePickerMode::Time);
    picker->setMinuteInterval(15);
    picker->setMinimumDate(at(8, 0));
    picker->setMaximumDate(at(20, 0));
    int changes = 0;
    picker->addTarget([&](UIControl&) { ++changes; }, UIControlEventValueChanged);

    // Pairs the date passed to setDate with the one the picker must then hold.
    struct Case {
        UIDatePicker::Date asked;
        UIDatePicker::Date shown;
    };
    // The last row leaves the picker at 12:00, which the spin to 12:05 below depends on.
    const Case cases[] = {
        { at(9, 40), at(9, 30) }, // down to the interval
        { at(6, 0), at(8, 0) }, // the minimum
        { at(23, 10), at(20, 0) }, // the maximum
        { at(12, 0), at(12, 0) },
    };
    for (const auto& c : cases) {
        picker->setDate(c.asked);
        EXPECT_EQ(picker->date(), c.shown);
    }
    EXPECT_EQ(changes, 0) << "setDate sends nothing";
    // 12:05 goes down to 12:00, the time already shown. The spin itself succeeds, but no event is
    // sent.
    EXPECT_TRUE(picker->spinTo(at(12, 5)));
    EXPECT_EQ(changes, 0) << "the same quarter hour: no change";
    EXPECT_TRUE(picker->spinTo(at(13, 0)));
    EXPECT_EQ(changes, 1);

    // An interval that does not divide 60 is ignored and the former one kept: 60 leaves 4 over
    // when divided by 7.
    picker->setMinuteInterval(7);
    EXPECT_EQ(picker->minuteInterval(), 15) << "7 does not divide the hour";
}

TEST_F(ControlsTest, SwitchSliderAndSegmentsActAsAFingerWould)
{
    auto toggle = place(std::make_shared<UISwitch>());
    toggle->setAccessibilityIdentifier("push");
    std::vector<std::string> events;
    // The sender is known to be a switch, as this handler is added to no other control. It reads
    // the state when the event arrives, so the list shows the new value.
    toggle->addTarget([&](UIControl& sender) { events.push_back(static_cast<UISwitch&>(sender).isOn() ? "on" : "off"); },
        UIControlEventValueChanged);
    EXPECT_TRUE(setSwitch("push", true));
    EXPECT_TRUE(setSwitch("push", true));
    EXPECT_TRUE(setSwitch("", false));
    // The second request for "on" succeeds but finds the switch already on, so it adds no entry.
    EXPECT_EQ(events, (std::vector<std::string> { "on", "off" }));
    toggle->setEnabled(false);
    EXPECT_FALSE(setSwitch("push", true));

    auto slider = place(std::make_shared<UISlider>());
    slider->setMaximumValue(10);
    events.clear();
    slider->addTarget([&](UIControl&) { events.push_back("down"); }, UIControlEventTouchDown);
    slider->addTarget([&](UIControl& s) { events.push_back(describeNumber(static_cast<UISlider&>(s).value())); }, UIControlEventValueChanged);
    slider->addTarget([&](UIControl&) { events.push_back("up inside"); }, UIControlEventTouchUpInside);
    slider->addTarget([&](UIControl&) { events.push_back("up outside"); }, UIControlEventTouchUpOutside);
    // The slide asks for 40 and ends at the maximum of 10. It reports four even steps of 2.50
    // between touch down and touch up, the last at the limit itself.
    EXPECT_TRUE(slide("", 40));
    EXPECT_EQ(events, (std::vector<std::string> { "down", "2.50", "5", "7.50", "10", "up inside" })) << "clamped to the maximum";
    events.clear();
    slider->setContinuous(false);
    // Not continuous, so the value is sent once, just before the finger lifts. The false makes the
    // finger lift outside the control, and the value is kept and sent all the same.
    slider->slideTo(2, false);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "2", "up outside" }));

    auto segments = place(std::make_shared<UISegmentedControl>(std::vector<std::string> { "精选", "学校", "宝宝" }));
    segments->setSelectedSegmentIndex(0);
    // Takes the state first and the index second: this turns off the third segment and no other.
    segments->setEnabled(false, 2);
    int changes = 0;
    segments->addTarget([&](UIControl&) { ++changes; }, UIControlEventValueChanged);
    EXPECT_TRUE(tapSegment("学校"));
    EXPECT_TRUE(tapSegment("学校"));
    EXPECT_FALSE(tapSegment("宝宝"));
    EXPECT_FALSE(tapSegment("没有"));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // The second tap on the chosen segment, the tap on the disabled one and the unknown title all
    // leave the count at one.
    EXPECT_EQ(changes, 1);
    EXPECT_NE(dumpScreen().find("segments: [精选] [*学校] [宝宝](off)"), std::string::npos);
    // Inserting at 0 moves every segment up by one, so the selected index goes from 1 to 2.
    segments->insertSegmentWithTitle("班级", 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2) << "the selection stays with its segment";
}

// A finger on the title a segmented control shows (the selected segment's)
// lands on that segment: it stays selected and nothing changes, also where
// the control is the navigation bar's title; another title moves the
// selection there.
TEST_F(ControlsTest, TheSelectedSegmentTappedAgainStaysSelected)
{
    auto screen = std::make_shared<UIViewController>();
    auto titled = std::make_shared<UISegmentedControl>(std::vector<std::string> { "上周", "本周" });
    titled->setSelectedSegmentIndex(1);
    screen->navigationItem().titleView = titled;
    window->setRootViewController(UINavigationController::make(screen));
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string> { "精选", "宝宝" });
    segments->setFrame({ 0, 100, 320, 40 });
    screen->view()->addSubview(segments);
    segments->setSelectedSegmentIndex(0);
    std::vector<std::string> changes;
    // Both controls write to one list, so an event from either would show in the emptiness check
    // below.
    for (const auto& control : { segments, titled })
        control->addTarget([&](UIControl& sender) { changes.push_back(sender.displayedText()); }, UIControlEventValueChanged);

    EXPECT_TRUE(tapText("精选"));
    EXPECT_TRUE(tapText("精选"));
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    EXPECT_TRUE(tapNavigationTitle("本周"));
    EXPECT_EQ(titled->selectedSegmentIndex(), 1);
    EXPECT_TRUE(changes.empty());

    EXPECT_TRUE(tapSegment("宝宝"));
    EXPECT_TRUE(tapText("宝宝"));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // One entry for two taps: the first moved the selection, and the second fell on the segment it
    // had moved to.
    EXPECT_EQ(changes, std::vector<std::string> { "宝宝" });
}

TEST_F(ControlsTest, PageControlProgressAndSpinnerKeepTheirRanges)
{
    auto pages = place(std::make_shared<UIPageControl>());
    pages->setNumberOfPages(3);
    int changes = 0;
    pages->addTarget([&](UIControl&) { ++changes; }, UIControlEventValueChanged);
    pages->tapSide(true);
    pages->tapSide(true);
    pages->tapSide(true);
    // Three taps forward from page 0 go to 1, then 2, then stay, as 2 is the last of three pages.
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(changes, 2) << "no change past the last page";
    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
    // With one page left the current page, 2 until now, has to come back to 0.
    EXPECT_EQ(pages->currentPage(), 0);

    auto progress = place(std::make_shared<UIProgressView>());
    progress->setProgress(1.5);
    EXPECT_EQ(progress->progress(), 1);

    auto spinner = place(std::make_shared<UIActivityIndicatorView>());
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Set before the stop, because it decides whether stopping hides the spinner; by default it is
    // hidden while it does not turn.
    spinner->setHidesWhenStopped(false);
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlsTest, AButtonWithoutATitleColourIsDrawnAsItsKindIs)
{
    const UIColor accent = UIColor::rgb(248, 102, 66);
    // The optional fields are the places a title colour can come from, and drawn is the one that
    // must win.
    struct Case {
        const char* what;
        UIButtonType type;
        std::optional<UIColor> titleColor;
        std::optional<UIColor> ownTint;
        std::optional<UIColor> groundTint;  // of the view the button lies in
        std::optional<UIColor> ambientTint; // of a bar that carries it
        bool enabled;
        UIColor drawn;
    };
    // The rows fix the order for an enabled system button: its title colour, its own tint, the
    // tint of the view around it, the bar's tint, then system blue. The third row sets a black bar
    // tint against the accent of the surrounding view, and the view wins. A custom button takes no
    // notice of any tint.
    const Case cases[] = {
        { "a system button in the system blue", UIButtonType::System, {}, {}, {}, {}, true, UIColor::systemBlueColor() },
        { "a system button in its tint", UIButtonType::System, {}, accent, {}, {}, true, accent },
        { "a system button in the tint of what it lies in", UIButtonType::System, {}, {}, accent, UIColor::blackColor(), true, accent },
        { "a system button on a bar in the bar's tint", UIButtonType::System, {}, {}, {}, accent, true, accent },
        { "a disabled system button in grey", UIButtonType::System, {}, accent, {}, {}, false, UIColor::rgb(142, 142, 147) },
        { "a custom button in white", UIButtonType::Custom, {}, accent, accent, accent, true, UIColor::whiteColor() },
        { "a given title colour wins", UIButtonType::System, UIColor::blackColor(), accent, {}, {}, true, UIColor::blackColor() },
    };
    for (const auto& c : cases) {
        auto ground = place(UIView::make(CGRect(0, 0, 320, 100)));
        ground->setTintColor(c.groundTint);
        auto button = UIButton::buttonWithType(c.type, CGRect(10, 10, 100, 30));
        button->setTitle(std::string("忘记密码?"), UIControlStateNormal);
        button->setTitleColor(c.titleColor, UIControlStateNormal);
        button->setTintColor(c.ownTint);
        button->setEnabled(c.enabled);
        ground->addSubview(button);
        // Asked after the button has been added, since the surrounding tint is reached through its
        // superview. Comparing hex strings makes a failure readable.
        EXPECT_EQ(button->drawnTitleColor(c.ambientTint).hex(), c.drawn.hex()) << c.what;
        // The outline says what colour a title without its own is drawn in.
        const std::string line = outlineLine(*button);
        // The outline is given no bar tint, so a row that has one could not match. In the others
        // the colour must be listed exactly when the title has none of its own.
        if (!c.ambientTint) {
            EXPECT_EQ(line.find("title-color=" + c.drawn.hex()) != std::string::npos, !c.titleColor) << c.what << ": " << line;
        }
        ground->removeFromSuperview();
    }
}

TEST_F(ControlsTest, SegmentTitlesTakeTheirStatesColoursAndTheOutlineListsThem)
{
    const UIColor accent = UIColor::rgb(248, 102, 66);
    struct Case {
        const char* what;
        std::optional<UISegmentedControlSelectionIndicator> indicator;
        std::optional<UIColor> normal;
        std::optional<UIColor> selected;
        UIColor drawnNormal;
        UIColor drawnSelected;
    };
    const Case cases[] = {
        { "the platform's look: tinted titles, the selected one white on the fill", {}, {}, {}, accent, UIColor::whiteColor() },
        { "black titles, the selected one in the accent, nothing filled", UISegmentedControlSelectionIndicator::None, UIColor::blackColor(), accent,
            UIColor::blackColor(), accent },
        { "a stripe below keeps the selected title in the normal colour unless told", UISegmentedControlSelectionIndicator::StripeBelow,
            UIColor::blackColor(), {}, UIColor::blackColor(), UIColor::blackColor() },
    };
    for (const auto& c : cases) {
        auto control = place(std::make_shared<UISegmentedControl>(std::vector<std::string> { "精选", "宝宝" }));
        control->setTintColor(accent);
        // Without an indicator the control keeps its default look, which is what the first row
        // tests.
        if (c.indicator)
            control->setSelectionIndicator(*c.indicator, accent);
        control->setTitleTextAttributes({ UIFont::systemFontOfSize(17), c.normal }, UIControlStateNormal);
        // No font is given for the selected state, so it must fall back on the 17 points of the
        // normal state. An empty colour here likewise leaves the choice to the control.
        control->setTitleTextAttributes({ std::nullopt, c.selected }, UIControlStateSelected);
        // Puts segment 0 in the normal state and segment 1 in the selected one, which the
        // index-based checks below rely on.
        control->setSelectedSegmentIndex(1);
        EXPECT_EQ(control->titleColorForSegmentAtIndex(0).hex(), c.drawnNormal.hex()) << c.what;
        EXPECT_EQ(control->titleColorForSegmentAtIndex(1).hex(), c.drawnSelected.hex()) << c.what;
        EXPECT_EQ(control->titleFontForSegmentAtIndex(1).pointSize, 17) << c.what << ": the selected title keeps the normal font";
        EXPECT_NE(control->describe().find("segments: [精选] [*宝宝] title-colors=" + c.drawnNormal.hex() + "," + c.drawnSelected.hex()),
            std::string::npos)
            << control->describe();
        control->removeFromSuperview();
    }
}
