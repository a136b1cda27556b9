/*
 * Checks the constraint layout by building small view trees, constraining them, running a pass and
 * comparing frames. Constraints come from visual format strings, from direct calls or from the
 * builder, and are attached once their views are in the tree. Frames are read after
 * layoutIfNeeded(), since editing a constant does not move a view by itself. The first tests cover
 * parsing, priorities, intrinsic sizes and conflicts. The later ones edit constants of a tree
 * already laid out and check that the shorter pass this allows gives the same frames, callbacks
 * and animations as a full one, with no needless layout or drawing.
 */
#include "platform/ui/animation.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_builder.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <mutex>
#include <ostream>

using namespace sprout::platform;

namespace sprout::platform {

// Frames in failure messages as numbers, not bytes.
[[maybe_unused]] static void PrintTo(const CGRect& rect, std::ostream* out)
{
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", " << rect.size.height << ")";
}

}

namespace {

using Attr = NSLayoutAttribute;
using Rel = NSLayoutRelation;

// Compares within half a point, which absorbs rounding to the pixel grid and small differences in
// text measurement. Tests that are about the rounding itself compare frames exactly instead.
void expectFrame(const UIView& view, const CGRect& expected, const std::string& context = {})
{
    CGRect f = view.frame();
    EXPECT_NEAR(f.origin.x, expected.origin.x, 0.5) << context << " x of " << view.accessibilityIdentifier();
    EXPECT_NEAR(f.origin.y, expected.origin.y, 0.5) << context << " y of " << view.accessibilityIdentifier();
    EXPECT_NEAR(f.size.width, expected.size.width, 0.5) << context << " width of " << view.accessibilityIdentifier();
    EXPECT_NEAR(f.size.height, expected.size.height, 0.5) << context << " height of " << view.accessibilityIdentifier();
}

// Turns off the translation of the autoresizing mask, since the constraints made from the initial
// empty frame would otherwise compete with those of the test. The name shows up in failure
// messages and in logged conflicts.
std::shared_ptr<UIView> constrainedView(const std::string& name)
{
    auto view = UIView::make();
    view->setAccessibilityIdentifier(name);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Collects log lines for the length of a test.
struct LogWatch {
    // Taken by both the observer and joined(), so a line logged on another thread cannot change
    // the vector while it is being read.
    std::mutex mutex;
    std::vector<std::string> lines;
    LogWatch()
    {
        setLogObserver([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    // The observer holds a pointer to this object, so it has to be taken out before the lines and
    // the mutex are destroyed.
    ~LogWatch() { setLogObserver({}); }
    std::string joined()
    {
        std::lock_guard lock(mutex);
        std::string all;
        for (const auto& line : lines)
            all += line + "\n";
        return all;
    }
};

}

// Each case lays out a bar of 320 by 50 from its format strings alone and names the frames it
// expects. Views that a case does not list in its expectations are not checked.
TEST(AutoLayout, VisualFormatLinesOfTheInputBars)
{
    struct Case {
        std::vector<std::string> formats;
        std::map<std::string, CGRect> expected;
    };
    const std::string grow = "GrowingTextView", emotion = "EmotionBtn", picture = "selectPicBtn", voice = "voiceBtn",
                      record = "startRecordBtn";
    // The flexible view gets what the fixed parts leave: with one button 320 - 5 - 5 - 35 - 5 =
    // 270, with two 230, with three 190. Buttons pinned to the bottom start at 50 - 5 - 35 = 10. A
    // bare dash is 20 at the bar's edge and 8 between views, so "a" is 320 - 20 - 8 - 60 - 20 =
    // 212 wide. In the last case the required cap of 60 beats the wish for 100, and the preferred
    // gap of 40 puts the right edge at 280, so x is 220.
    const Case cases[] = {
        { { "H:|-0-[v]-0-|", "V:|-0-[v]-0-|" }, { { "v", CGRect(0, 0, 320, 50) } } },
        { { "H:|-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-|", "V:|-5-[GrowingTextView]-5-|", "V:[EmotionBtn(35)]-5-|" },
            { { grow, CGRect(5, 5, 270, 40) }, { emotion, CGRect(280, 10, 35, 35) } } },
        { { "H:|-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|", "V:|-5-[GrowingTextView]-5-|",
              "V:[EmotionBtn(35)]-5-|", "V:[selectPicBtn(35)]-5-|" },
            { { grow, CGRect(5, 5, 230, 40) }, { emotion, CGRect(240, 10, 35, 35) }, { picture, CGRect(280, 10, 35, 35) } } },
        { { "H:|-5-[selectPicBtn(==35)]-5-[EmotionBtn(==35)]", "V:[selectPicBtn(35)]-5-|", "V:[EmotionBtn(35)]-5-|" },
            { { picture, CGRect(5, 10, 35, 35) }, { emotion, CGRect(45, 10, 35, 35) } } },
        { { "H:|-5-[voiceBtn(==35)]-5-[GrowingTextView]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|",
              "V:[voiceBtn(35)]-5-|", "V:|-5-[GrowingTextView]-5-|", "V:[EmotionBtn(35)]-5-|", "V:[selectPicBtn(35)]-5-|" },
            { { voice, CGRect(5, 10, 35, 35) }, { grow, CGRect(45, 5, 190, 40) }, { emotion, CGRect(240, 10, 35, 35) },
                { picture, CGRect(280, 10, 35, 35) } } },
        { { "H:|-5-[voiceBtn(==35)]-5-[startRecordBtn]-5-[EmotionBtn(==35)]-5-[selectPicBtn(==35)]-5-|",
              "V:|-5-[startRecordBtn(35)]", "H:[voiceBtn(35)]", "V:[voiceBtn(35)]-5-|", "V:[EmotionBtn(35)]-5-|",
              "V:[selectPicBtn(35)]-5-|" },
            { { voice, CGRect(5, 10, 35, 35) }, { record, CGRect(45, 5, 190, 35) }, { emotion, CGRect(240, 10, 35, 35) },
                { picture, CGRect(280, 10, 35, 35) } } },
        // Standard spaces, flush joins, a metric and a >= gap with a priority.
        { { "H:|-[a]-[b(==w)]-|", "V:|[a][b]|", "V:[a(20)]" },
            { { "a", CGRect(20, 0, 212, 20) }, { "b", CGRect(240, 20, 60, 30) } } },
        { { "H:|-(>=10)-[a(100@750,<=w)]-(>=10,==40@500)-|", "V:|-10-[a(==b)]", "H:[b(10)]", "V:[b(30)]" },
            { { "a", CGRect(220, 10, 60, 30) } } },
    };
    for (const auto& c : cases) {
        auto bar = UIView::make(CGRect(0, 0, 320, 50));
        LayoutViewDictionary views;
        // Every case gets the full set of views, also those its formats leave out. They must be in
        // the bar before the formats are parsed, because '|' stands for the superview of the view
        // next to it.
        for (const std::string& name : std::vector<std::string> { "v", "a", "b", grow, emotion, picture, voice, record }) {
            views[name] = constrainedView(name);
            bar->addSubview(views[name]);
        }
        std::string context;
        for (const auto& format : c.formats) {
            std::string error;
            // The metric w is 60 and is passed to every case, though only some formats name it.
            // The error string is fresh for each format, so a message cannot carry over from the
            // one before.
            auto made = NSLayoutConstraint::constraintsWithVisualFormat(format, 0, { { "w", 60 } }, views, &error);
            EXPECT_EQ(error, "") << format;
            EXPECT_FALSE(made.empty()) << format;
            NSLayoutConstraint::activateConstraints(made);
            context += format + " ";
        }
        bar->layoutIfNeeded();
        for (const auto& [name, frame] : c.expected)
            expectFrame(*views.at(name), frame, context);
    }
}

// A format that fails must return an empty list together with a message. Several of these are
// wrong only after a valid beginning such as "H:|-5-", so the constraints already read must be
// dropped and not handed back in part.
TEST(AutoLayout, VisualFormatErrorsAreReportedAndMakeNothing)
{
    auto bar = UIView::make(CGRect(0, 0, 320, 50));
    auto a = constrainedView("a");
    // Stays without a superview on purpose, and is still in the dictionary, so its format fails
    // for want of a parent and not because the name is unknown.
    auto loose = constrainedView("loose");
    bar->addSubview(a);
    LayoutViewDictionary views { { "a", a }, { "loose", loose } };
    const char* formats[] = {
        "H:|-5-[missing]",   // unknown view
        "H:|-5-[a",          // unclosed
        "H:|-5-[a(==)]",     // empty predicate
        "H:|-(5-[a]",        // unclosed predicate list
        "H:|-5-[loose]",     // '|' without a superview
        "H:[a]-5-|-",        // text after the closing bar
        "H:|-5-[a(==nope)]", // unknown metric
    };
    for (const char* format : formats) {
        std::string error;
        auto made = NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views, &error);
        EXPECT_TRUE(made.empty()) << format;
        EXPECT_FALSE(error.empty()) << format;
    }
}

TEST(AutoLayout, AViewResizedByItsPlacedParentPlacesItsContentAgain)
{
    // A placed view (a pager's scroll view) holds a view that follows its
    // width by autoresizing (a header's container), whose content is pinned
    // to its edges by constraints. The container grows only while the
    // engine sets the placed view's frame; its content grows with it.
    auto root = UIView::make(CGRect(0, 0, 0, 0));
    auto placed = constrainedView("placed");
    root->addSubview(placed);
    NSLayoutConstraint::activateConstraints({
        NSLayoutConstraint::constraintWithItem(placed, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(placed, Attr::Right, Rel::Equal, root, Attr::Right, 1, 0),
        NSLayoutConstraint::constraintWithItem(placed, Attr::Top, Rel::Equal, root, Attr::Top, 1, 0),
        NSLayoutConstraint::constraintWithItem(placed, Attr::Bottom, Rel::Equal, root, Attr::Bottom, 1, 0),
    });
    auto container = UIView::make(CGRect(0, 0, 0, 105));
    // Flexible width alone keeps the margins and takes up the parent's whole change of width: from
    // 0 to 320 the container gains 320, while its height stays 105.
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    placed->addSubview(container);
    auto content = constrainedView("content");
    container->addSubview(content);
    NSLayoutConstraint::activateConstraints({
        NSLayoutConstraint::constraintWithItem(content, Attr::Left, Rel::Equal, container, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(content, Attr::Right, Rel::Equal, container, Attr::Right, 1, 0),
        NSLayoutConstraint::constraintWithItem(content, Attr::Top, Rel::Equal, container, Attr::Top, 1, 0),
        NSLayoutConstraint::constraintWithItem(content, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 105),
    });
    // A first pass at zero width leaves the engine with a solved but empty layout. The growth that
    // follows then has to reach the content through the autoresized container, which has no
    // constraint tying it to its parent.
    root->layoutIfNeeded();
    expectFrame(*content, CGRect(0, 0, 0, 105), "before the placed view has a width");
    root->setFrame(CGRect(0, 0, 320, 568));
    // One call has to do it all: solve the placed view, resize the container with it, and solve
    // the content again against the new width. If the content were placed before the container
    // grew, it would keep a width of 0.
    root->layoutIfNeeded();
    expectFrame(*container, CGRect(0, 0, 320, 105), "autoresized");
    expectFrame(*content, CGRect(0, 0, 320, 105), "after the same pass");
    root->setFrame(CGRect(0, 0, 375, 667));
    root->layoutIfNeeded();
    expectFrame(*content, CGRect(0, 0, 375, 105), "and every later one");
}

// The steps build on one another: each changes the constraints left by the step before, lays out
// and checks one box. Reordering them changes the expected frames.
TEST(AutoLayout, PrioritiesInequalitiesEditedConstantsAndRemoval)
{
    auto container = UIView::make(CGRect(0, 0, 300, 100));
    auto box = constrainedView("box");
    container->addSubview(box);
    auto left = NSLayoutConstraint::constraintWithItem(box, Attr::Left, Rel::Equal, container, Attr::Left, 1, 10);
    auto top = NSLayoutConstraint::constraintWithItem(box, Attr::Top, Rel::Equal, container, Attr::Top, 1, 0);
    auto height = NSLayoutConstraint::constraintWithItem(box, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 20);
    auto wish = NSLayoutConstraint::constraintWithItem(box, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 400);
    // Set before the constraint is added to the container. At 750 it is a wish that the solver
    // meets as nearly as the required constraints allow.
    wish->setPriority(UILayoutPriorityDefaultHigh);
    auto inside = NSLayoutConstraint::constraintWithItem(box, Attr::Right, Rel::LessThanOrEqual, container, Attr::Right, 1, -10);
    container->addConstraints({ left, top, height, wish, inside });

    struct Step {
        const char* what;
        std::function<void()> change;
        CGRect expected;
    };
    // Declared outside the steps because one step creates it, a later one edits it and the checks
    // after the loop read it. It is null until the fourth step has run.
    std::shared_ptr<NSLayoutConstraint> floor;
    // With left at 10 and the right edge held at 290 or less, the wish for 400 ends at 280; with
    // left at 40 it ends at 250. Once the cap is gone the wish of 500 is met in full. Centred, x
    // is 150 - 250 = -100, and in the wider container 200 - 250 = -50.
    const Step steps[] = {
        { "the required <= caps the 750 wish", [] {}, CGRect(10, 0, 280, 20) },
        { "edited left constant", [&] { left->setConstant(40); }, CGRect(40, 0, 250, 20) },
        { "wish below the cap", [&] { wish->setConstant(120); }, CGRect(40, 0, 120, 20) },
        { "a >= at 1000 beats the 750 wish",
            [&] {
                // Required, so it lifts the width from the wished 120 to 200. Lowered to the low
                // priority in the next step, it loses to the 750 wish and the width falls back to
                // 120.
                floor = NSLayoutConstraint::constraintWithItem(box, Attr::Width, Rel::GreaterThanOrEqual, nullptr, Attr::NotAnAttribute, 1, 200);
                floor->setActive(true);
            },
            CGRect(40, 0, 200, 20) },
        { "a low >= loses to the wish", [&] { floor->setPriority(UILayoutPriorityDefaultLow); }, CGRect(40, 0, 120, 20) },
        { "the cap removed", [&] { container->removeConstraint(inside); wish->setConstant(500); }, CGRect(40, 0, 500, 20) },
        { "a deactivated left lets a lower priority place it",
            [&] {
                left->setActive(false);
                // The local pointer ends with this step, but the constraint still centres the box
                // in the next one, so an active constraint is kept alive without the caller
                // holding it.
                auto weakLeft = NSLayoutConstraint::constraintWithItem(box, Attr::CenterX, Rel::Equal, container, Attr::CenterX, 1, 0);
                weakLeft->setPriority(UILayoutPriorityDefaultLow);
                weakLeft->setActive(true);
            },
            CGRect(-100, 0, 500, 20) },
        { "the container grows (its frame is pinned)", [&] { container->setFrame(CGRect(0, 0, 400, 100)); }, CGRect(-50, 0, 500, 20) },
    };
    for (const auto& step : steps) {
        step.change();
        container->layoutIfNeeded();
        expectFrame(*box, step.expected, step.what);
    }
    // Two ways to the same state: left was deactivated directly, inside was taken out through
    // removeConstraint().
    EXPECT_FALSE(left->isActive());
    EXPECT_FALSE(inside->isActive());
    EXPECT_TRUE(floor->isActive());
    // A constraint on a view's own width names no second view, so it belongs to that view and not
    // to the parent.
    EXPECT_EQ(floor->owningView(), box);
}

TEST(AutoLayout, IntrinsicSizesHuggingAndCompressionResistance)
{
    auto container = UIView::make(CGRect(0, 0, 200, 60));
    auto title = UIView::make<UILabel>();
    title->setText("Title"); // 20 high at 17 points
    // Measured here instead of written as a number, so the expected frames follow the text
    // measurement in use. The size of 17 has to match the label's default font.
    const double titleWidth = measureText("Title", 17).width;
    auto value = UIView::make<UILabel>();
    value->setText("value");
    for (auto& label : { title, value }) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(label);
    }
    LayoutViewDictionary views { { "title", title }, { "value", value } };
    // Horizontally both labels and all the gaps are tied to the container's edges, so the two
    // widths must add up to 200 - 10 - 8 - 10 = 172. Vertically just the top is pinned and the
    // height comes from the text.
    for (const char* format : { "H:|-10-[title]-8-[value]-10-|", "V:|-0-[title]", "V:|-0-[value]" })
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));

    // Equal hugging: one of them stretches; a higher hugging keeps the title at its size.
    title->setContentHuggingPriority(251, UILayoutConstraintAxis::Horizontal);
    // The value starts at 10 + title + 8 and takes the rest of the 172, because its hugging is now
    // the weaker of the two.
    container->layoutIfNeeded();
    expectFrame(*title, CGRect(10, 0, titleWidth, 20), "hugging");
    expectFrame(*value, CGRect(18 + titleWidth, 0, 172 - titleWidth, 20), "hugging");

    // Too long for the line: the lower compression resistance gives way.
    title->setText("A much longer title text than the line holds");
    value->setText("value text");
    value->setContentCompressionResistancePriority(749, UILayoutConstraintAxis::Horizontal);
    container->layoutIfNeeded();
    // Guards the premise: if the text fitted its line, the squeeze below would test nothing. Being
    // wider than 200, the title takes all 172 and the value is left with 0.
    ASSERT_GT(measureText(title->text(), 17).width, 200);
    expectFrame(*title, CGRect(10, 0, 172, 20), "title keeps all it can");
    EXPECT_NEAR(value->frame().width(), 0, 0.5);

    // Buttons and image views have intrinsic sizes too.
    auto button = UIView::make<UIButton>();
    button->setTitle("OK", UIControlStateNormal); // 15 pt: 18 high
    const double buttonWidth = measureText("OK", 15).width;
    container->addSubview(button);
    // Gives two edges and no size, so width and height must come from the title: the button starts
    // at 60 - 18 = 42 and ends at the right edge.
    makeConstraints(button, [&](ConstraintMaker& make) { make.right().bottom().equalTo(container); });
    container->layoutIfNeeded();
    expectFrame(*button, CGRect(200 - buttonWidth, 42, buttonWidth, 18), "button");
}

// The height of the label depends on its width, which is known only once the constraints are
// solved. A label measured on one line would want 100 by 12; at the 80 it is given it needs two
// lines, 24 high.
TEST(AutoLayout, MultiLineLabelWrapsAtTheWidthItIsGiven)
{
    auto cell = UIView::make(CGRect(0, 0, 100, 300));
    auto body = UIView::make<UILabel>();
    // Zero means no limit on the number of lines; with a limit of one the text would be cut and
    // not wrapped.
    body->setNumberOfLines(0);
    body->setText("一二三四五六七八九十"); // ten wide characters, 10 pt each at 10 pt
    body->setFont(UIFont::systemFontOfSize(10));
    cell->addSubview(body);
    // Sets top, left and right and leaves the height open. The right offset is negative because it
    // is added to the cell's right edge: 100 - 10 = 90, which leaves 90 - 10 = 80 for the text.
    makeConstraints(body, [&](ConstraintMaker& make) {
        make.top().left().equalTo(cell).offset(10);
        make.right().equalTo(cell).offset(-10);
    });
    cell->layoutIfNeeded();
    // 80 wide: eight characters on the first line, two on the second.
    expectFrame(*body, CGRect(10, 10, 80, 24));
}

TEST(AutoLayout, BuilderMakesRemakesAndUpdates)
{
    // The chip has a plain frame away from the origin, which shows that the children's frames are
    // relative to the chip: the icon's x is 0, not 20.
    auto chip = UIView::make(CGRect(20, 30, 120, 40));
    auto root = UIView::make(CGRect(0, 0, 320, 200));
    root->addSubview(chip);
    auto icon = UIView::make();
    auto text = UIView::make();
    chip->addSubview(icon);
    chip->addSubview(text);
    makeConstraints(icon, [&](ConstraintMaker& make) {
        make.centerY().left().equalTo(chip);
        make.size().equalTo(CGSize { 15, 15 });
    });
    makeConstraints(text, [&](ConstraintMaker& make) {
        make.centerY().equalTo(chip);
        // Names an edge of another view in place of the matching one: the icon ends at 15, so the
        // text starts at 20. Centred in 40, the icon's y is 12.5 and the text's is 9.
        make.left().equalTo(LayoutItem { icon, Attr::Right }).offset(5);
        make.size().equalTo(CGSize { 32, 22 });
    });
    root->layoutIfNeeded();
    expectFrame(*icon, CGRect(0, 12.5, 15, 15), "icon");
    expectFrame(*text, CGRect(20, 9, 32, 22), "text");

    // A filled bar: width as a share of the track's.
    auto fill = UIView::make();
    chip->addSubview(fill);
    // Remaking takes the earlier set away first. Added on top of it, the second ratio would ask
    // for widths of 30 and 60 at the same time.
    auto share = [&](double ratio) {
        remakeConstraints(fill, [&](ConstraintMaker& make) {
            make.top().bottom().left().equalTo(chip);
            make.width().equalTo(chip).multipliedBy(ratio);
        });
        root->layoutIfNeeded();
    };
    share(0.25);
    expectFrame(*fill, CGRect(0, 0, 30, 40), "quarter");
    share(0.5);
    expectFrame(*fill, CGRect(0, 0, 60, 40), "half");
    // Relations between views sit on their common ancestor, sizes on the view.
    EXPECT_EQ(fill->constraints().size(), 0u);
    // Width and height of the icon. The chip's count is made of two from the icon, two from the
    // text and four from the fill; a remake that left old constraints behind would raise it.
    EXPECT_EQ(icon->constraints().size(), 2u);
    EXPECT_EQ(chip->constraints().size(), 2u + 2u + 4u);

    // Update changes the matching constraint in place.
    auto before = chip->constraints().size();
    // Matches the existing constraint by its views and edges and changes the offset from 5 to 12,
    // so the text moves to 15 + 12 = 27. The count taken before shows that nothing was added.
    updateConstraints(text, [&](ConstraintMaker& make) { make.left().equalTo(LayoutItem { icon, Attr::Right }).offset(12); });
    root->layoutIfNeeded();
    expectFrame(*text, CGRect(27, 9, 32, 22), "updated");
    EXPECT_EQ(chip->constraints().size(), before);

    // Insets and edges.
    auto cover = UIView::make();
    root->addSubview(cover);
    // A positive inset moves all four edges inwards, so the far edges need no negative offset: 320
    // - 10 = 310 and 200 - 10 = 190.
    makeConstraints(cover, [&](ConstraintMaker& make) { make.edges().equalTo(root).inset(5); });
    root->layoutIfNeeded();
    expectFrame(*cover, CGRect(5, 5, 310, 190), "inset");
}

TEST(AutoLayout, UnsatisfiableRequiredConstraintsAreLoggedAndBroken)
{
    // Must exist before the pass that meets the conflict, since it collects just the lines logged
    // while it is alive.
    LogWatch log;
    auto container = UIView::make(CGRect(0, 0, 300, 100));
    auto box = constrainedView("conflictBox");
    container->addSubview(box);
    makeConstraints(box, [&](ConstraintMaker& make) {
        make.left().top().equalTo(container);
        make.height().equalTo(10);
        make.width().equalTo(100);
    });
    // Required like the width of 100 and at odds with it, since the container is 300 wide. It is
    // activated later, and it is the one that gives way.
    auto conflicting = NSLayoutConstraint::constraintWithItem(box, Attr::Width, Rel::Equal, container, Attr::Width, 1, 0);
    conflicting->setActive(true);
    container->layoutIfNeeded();
    expectFrame(*box, CGRect(0, 0, 100, 10), "first constraint kept");
    std::string lines = log.joined();
    EXPECT_NE(lines.find("Unable to simultaneously satisfy constraints"), std::string::npos) << lines;
    // The message has to name the view by its identifier, or a conflict in a large screen could
    // not be traced to its place.
    EXPECT_NE(lines.find("conflictBox"), std::string::npos) << lines;

    // The broken one still pulls at the lowest priority once it can.
    for (const auto& c : box->constraints())
        if (c->firstAttribute() == Attr::Width)
            c->setActive(false);
    // With the width of 100 gone nothing stands against the dropped constraint, and it must hold
    // again without being activated anew.
    container->layoutIfNeeded();
    expectFrame(*box, CGRect(0, 0, 300, 10), "the broken one holds alone");

    // A constant edit into conflict is reported the same way.
    auto cap = NSLayoutConstraint::constraintWithItem(box, Attr::Width, Rel::LessThanOrEqual, nullptr, Attr::NotAnAttribute, 1, 400);
    // At 400 the cap agrees with the width of 300, so this pass meets no conflict. The edit to 250
    // then creates one in a layout that was already solved.
    cap->setActive(true);
    container->layoutIfNeeded();
    cap->setConstant(250);
    container->layoutIfNeeded();
    EXPECT_NEAR(box->frame().width(), 250, 0.5); // the broken width == container gives way
}

TEST(AutoLayout, ConstraintUpdatesRunBeforeLayoutSubviewsWhichSeesSolvedFrames)
{
    // Builds its constraints on the first update and logs both callbacks, so the events show their
    // order and the child's frame at the moment layoutSubviews runs.
    struct Panel : UIView {
        using UIView::UIView;
        std::vector<std::string> events;
        std::shared_ptr<UIView> child = UIView::make();
        NSLayoutConstraintPtr height;
        // Read by updateConstraints() alone, so a new value has no effect until the panel is
        // flagged with setNeedsUpdateConstraints().
        double wanted = 30;
        void updateConstraints() override
        {
            events.push_back("update");
            // A null height marks the first run. Without this check each update would add the
            // whole set of constraints once more; later runs change just the constant.
            if (!height) {
                addSubview(child);
                child->setTranslatesAutoresizingMaskIntoConstraints(false);
                height = NSLayoutConstraint::constraintWithItem(child, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, wanted);
                addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[c]|", 0, {}, { { "c", child } }));
                // shared_from_this() needs the panel to be owned by a shared pointer already, so
                // this code could not move into the constructor.
                addConstraint(NSLayoutConstraint::constraintWithItem(child, Attr::Top, Rel::Equal, shared_from_this(), Attr::Top, 1, 0));
                addConstraint(height);
            }
            height->setConstant(wanted);
        }
        void layoutSubviews() override
        {
            // Records the child's frame and whether the panel is still flagged. The expected text
            // has no " flagged", so the flag must be cleared before this method is called and not
            // after it.
            events.push_back("layout " + describeRect(child->frame()) + (needsLayout() ? " flagged" : ""));
            // Marking itself again from here must not loop.
            setNeedsLayout();
        }
    };
    auto panel = UIView::make<Panel>(CGRect(0, 0, 100, 100));
    panel->layoutIfNeeded();
    // Exactly two events: one update and one layout. A third would mean that the flag set in
    // layoutSubviews had started another round within the same call.
    ASSERT_EQ(panel->events.size(), 2u);
    EXPECT_EQ(panel->events[0], "update");
    EXPECT_EQ(panel->events[1], "layout (0,0,100,30)");

    panel->wanted = 45;
    // Goes the whole way from the flag through updateConstraints() to the new constant, and
    // layoutSubviews already sees the height of 45.
    panel->setNeedsUpdateConstraints();
    panel->layoutIfNeeded();
    EXPECT_EQ(panel->events.back(), "layout (0,0,100,45)");
}

TEST(AutoLayout, AnEditedConstantMovesOnlyWhatItMovesAndLaysOutOnlyWhatItResizes)
{
    // A column of rows, each below the one before, each with a child of its
    // own. Moving the first top moves every row but resizes none: no row
    // lays itself out or draws again. Growing one row lays out that one.
    struct Row : UIView {
        using UIView::UIView;
        // Counters and not flags, so the test can compare the work done before and after an edit
        // for each row, and tell one extra layout from two.
        int layouts = 0;
        int draws = 0;
        void layoutSubviews() override { ++layouts; }
        void drawRect(const CGRect&) override { ++draws; }
    };
    constexpr size_t kRows = 6;
    auto root = UIView::make(CGRect(0, 0, 320, 1000));
    std::vector<std::shared_ptr<Row>> rows;
    std::vector<std::shared_ptr<UIView>> children;
    NSLayoutConstraintPtr firstTop;
    std::vector<NSLayoutConstraintPtr> heights;
    for (size_t i = 0; i < kRows; ++i) {
        auto row = UIView::make<Row>();
        row->setAccessibilityIdentifier("row" + std::to_string(i));
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(row);
        auto child = constrainedView("child" + std::to_string(i));
        row->addSubview(child);
        // The first row hangs on the root and each later one on the bottom of the row before. Tops
        // are thus at 5, 40, 75 and so on, and one edited constant carries through the whole
        // chain.
        auto top = i == 0 ? NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, root, Attr::Top, 1, 5)
                          : NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, rows.back(), Attr::Bottom, 1, 5);
        if (i == 0)
            firstTop = top;
        heights.push_back(NSLayoutConstraint::constraintWithItem(row, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 30));
        root->addConstraints({ top, heights.back(),
            NSLayoutConstraint::constraintWithItem(row, Attr::Left, Rel::Equal, root, Attr::Left, 1, 10),
            NSLayoutConstraint::constraintWithItem(row, Attr::Right, Rel::Equal, root, Attr::Right, 1, -10) });
        // These belong to the row, not the root: the child keeps 4 points on the sides and 2 above
        // and below, so it is 292 wide and 4 less high than its row.
        row->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-4-[c]-4-|", 0, {}, { { "c", child } }));
        row->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|-2-[c]-2-|", 0, {}, { { "c", child } }));
        rows.push_back(row);
        children.push_back(child);
    }
    root->layoutIfNeeded();
    // Walks the column and adds up the heights and the gaps of 5. Passing kRows as the grown index
    // means that no row has grown, since the loop does not reach it.
    auto expectColumn = [&](double firstY, double grownHeight, size_t grown, const std::string& context) {
        double y = firstY;
        for (size_t i = 0; i < kRows; ++i) {
            double height = i == grown ? grownHeight : 30;
            expectFrame(*rows[i], CGRect(10, y, 300, height), context);
            expectFrame(*children[i], CGRect(4, 2, 292, height - 4), context);
            y += height + 5;
        }
    };
    expectColumn(5, 30, kRows, "first pass");
    auto counts = [&] {
        std::vector<std::pair<int, int>> all;
        for (const auto& row : rows)
            all.emplace_back(row->layouts, row->draws);
        return all;
    };
    // The baseline after the first pass, which lays out each row itself. What follows is judged by
    // the difference from it, not by absolute counts.
    auto before = counts();

    firstTop->setConstant(9);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    expectColumn(9, 30, kRows, "first top moved");
    EXPECT_EQ(counts(), before) << "a pure move lays out and draws nothing again";

    // Rows 3 to 5 are pushed down by 20 and keep their size; the row at index 2 is resized. Just
    // that one may count a layout more, though four rows get a new frame.
    heights[2]->setConstant(50);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    expectColumn(9, 50, 2, "third row grown");
    auto after = counts();
    for (size_t i = 0; i < kRows; ++i)
        EXPECT_EQ(after[i].first, before[i].first + (i == 2 ? 1 : 0)) << "layouts of row " << i;

    // Back again: the second edit of each constant is made in place.
    firstTop->setConstant(5);
    // Undone together with the first top in a single pass, so two edits at different places in the
    // chain must both arrive.
    heights[2]->setConstant(30);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    expectColumn(5, 30, kRows, "both edits undone");
}

namespace {

// A view whose content size changes without saying so.
struct QuietlySizedView : UIView {
    using UIView::UIView;
    // The test writes to this directly and calls nothing to invalidate the content size. The new
    // size can come through only if the pass asks intrinsicContentSize() again.
    CGSize size { 40, 12 };
    CGSize intrinsicContentSize() const override { return size; }
};

}

TEST(AutoLayout, AnEditedConstantPlacesWhatHangsOnAMovedParentAndReadsContentSizesAgain)
{
    // A panel that moves; inside it a badge held to the screen, not to the
    // panel (its own values stay, its place in the panel moves), and a tag
    // held to the panel whose content size changes without a word.
    auto root = UIView::make(CGRect(0, 0, 320, 1000));
    auto panel = constrainedView("panel");
    auto badge = constrainedView("badge");
    auto tag = UIView::make<QuietlySizedView>();
    tag->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(panel);
    panel->addSubview(badge);
    panel->addSubview(tag);
    // The one constraint that is edited. The badge's position in the panel depends on it although
    // no constraint of the badge names the panel: at a top of 30, the badge's y there is 50 - 30 =
    // 20.
    auto panelTop = NSLayoutConstraint::constraintWithItem(panel, Attr::Top, Rel::Equal, root, Attr::Top, 1, 0);
    root->addConstraints({ panelTop,
        NSLayoutConstraint::constraintWithItem(panel, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 200),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 100),
        NSLayoutConstraint::constraintWithItem(badge, Attr::Top, Rel::Equal, root, Attr::Top, 1, 50),
        NSLayoutConstraint::constraintWithItem(badge, Attr::Left, Rel::Equal, root, Attr::Left, 1, 20),
        NSLayoutConstraint::constraintWithItem(badge, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 10),
        NSLayoutConstraint::constraintWithItem(badge, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 10),
        NSLayoutConstraint::constraintWithItem(tag, Attr::Top, Rel::Equal, panel, Attr::Top, 1, 5),
        NSLayoutConstraint::constraintWithItem(tag, Attr::Left, Rel::Equal, panel, Attr::Left, 1, 5) });

    struct Step {
        const char* what;
        double top;
        CGSize tagSize;
        CGRect panel, badge, tag;
    };
    // Frames land on half points: 40.2 rounds to 40 and leaves everything where it was, 40.3
    // rounds to 40.5. The badge then has to be at 50 - 40.5 = 9.5, worked out from the panel's
    // rounded place and not from the raw constant.
    const Step steps[] = {
        { "first pass", 0, { 40, 12 }, CGRect(0, 0, 200, 100), CGRect(20, 50, 10, 10), CGRect(5, 5, 40, 12) },
        { "panel moved down", 30, { 40, 12 }, CGRect(0, 30, 200, 100), CGRect(20, 20, 10, 10), CGRect(5, 5, 40, 12) },
        { "moved again, the tag's content grown", 40, { 60, 14 }, CGRect(0, 40, 200, 100), CGRect(20, 10, 10, 10),
            CGRect(5, 5, 60, 14) },
        { "a move within a half point", 40.2, { 60, 14 }, CGRect(0, 40, 200, 100), CGRect(20, 10, 10, 10),
            CGRect(5, 5, 60, 14) },
        { "a move past a half point", 40.3, { 60, 14 }, CGRect(0, 40.5, 200, 100), CGRect(20, 9.5, 10, 10),
            CGRect(5, 5, 60, 14) },
    };
    for (const auto& step : steps) {
        panelTop->setConstant(step.top);
        // Changed in the same step as the constant, so the pass has to pick up a moved edge and a
        // new content size together.
        tag->size = step.tagSize;
        root->setNeedsLayout();
        root->layoutIfNeeded();
        // Exact comparison: expectFrame() allows half a point either way and would not notice the
        // rounding that the last two steps are about.
        EXPECT_EQ(panel->frame(), step.panel) << step.what;
        EXPECT_EQ(badge->frame(), step.badge) << step.what;
        EXPECT_EQ(tag->frame(), step.tag) << step.what;
        EXPECT_EQ(badge->frameInWindow(), CGRect(20, 50, 10, 10)) << step.what << ": the badge stays put on the screen";
    }
}

TEST(AutoLayout, RandomConstantEditsPlaceEveryViewAsAFreshLayoutDoes)
{
    // Rows below one another, each with a child inset within it and one
    // held to the screen's left; random edits of tops, heights, insets and
    // widths, laid out after each step, must give the frames a screen built
    // afresh with the same constants gets from its first pass.
    constexpr size_t kRows = 5;
    // A whole screen built from a list of constants. The test keeps one and edits it, and builds
    // others fresh from the same list as the measure of what is right.
    struct Screen {
        std::shared_ptr<UIView> root = UIView::make(CGRect(0, 0, 320, 1000));
        std::vector<std::shared_ptr<UIView>> views;
        // Kept in the order in which the constants are used up, so edited[i] is the constraint
        // that holds constants[i]. The test relies on this when it changes one by its index.
        std::vector<NSLayoutConstraintPtr> edited;
        explicit Screen(const std::vector<double>& constants)
        {
            std::shared_ptr<UIView> previous;
            size_t next = 0;
            // Takes the next constant, applies it and passes the constraint on, so it can wrap a
            // constraint inside the list below. The elements of a braced list are evaluated from
            // left to right, which fixes the order; in a plain argument list it would be open.
            auto edit = [&](NSLayoutConstraintPtr c) {
                edited.push_back(c);
                c->setConstant(constants[next++]);
                return c;
            };
            for (size_t i = 0; i < kRows; ++i) {
                auto row = constrainedView("row" + std::to_string(i));
                auto inset = constrainedView("inset" + std::to_string(i));
                auto pinned = constrainedView("pinned" + std::to_string(i));
                root->addSubview(row);
                row->addSubview(inset);
                row->addSubview(pinned);
                // Five of these go through edit(): the row's top, height and left, the inset's
                // left and the width of the pinned view. Adding or removing one changes the number
                // of constants a screen takes, and kEdited must follow.
                root->addConstraints({
                    edit(previous ? NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, previous, Attr::Bottom, 1, 0)
                                  : NSLayoutConstraint::constraintWithItem(row, Attr::Top, Rel::Equal, root, Attr::Top, 1, 0)),
                    edit(NSLayoutConstraint::constraintWithItem(row, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 0)),
                    edit(NSLayoutConstraint::constraintWithItem(row, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0)),
                    NSLayoutConstraint::constraintWithItem(row, Attr::Right, Rel::Equal, root, Attr::Right, 1, -10),
                    edit(NSLayoutConstraint::constraintWithItem(inset, Attr::Left, Rel::Equal, row, Attr::Left, 1, 0)),
                    NSLayoutConstraint::constraintWithItem(inset, Attr::Right, Rel::Equal, row, Attr::Right, 1, -4),
                    NSLayoutConstraint::constraintWithItem(inset, Attr::Top, Rel::Equal, row, Attr::Top, 1, 2),
                    NSLayoutConstraint::constraintWithItem(inset, Attr::Bottom, Rel::Equal, row, Attr::Bottom, 1, -2),
                    NSLayoutConstraint::constraintWithItem(pinned, Attr::Left, Rel::Equal, root, Attr::Left, 1, 3),
                    NSLayoutConstraint::constraintWithItem(pinned, Attr::Top, Rel::Equal, row, Attr::Top, 1, 0),
                    edit(NSLayoutConstraint::constraintWithItem(pinned, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 0)),
                    NSLayoutConstraint::constraintWithItem(pinned, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 8),
                });
                views.insert(views.end(), { row, inset, pinned });
                previous = row;
            }
            root->layoutIfNeeded();
        }
    };
    // A fixed seed gives the same edits in every run, so a failure at some step can be repeated.
    uint32_t state = 2026;
    // A linear congruential generator modulo 2^32. The low bits of such a generator repeat after
    // short periods, so the lowest eight are dropped before the remainder is taken.
    auto next = [&state](uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    // Five edited constraints for each row, in step with the calls of edit() in Screen. A smaller
    // number would make the constructor read past the end of the list.
    constexpr size_t kEdited = 5 * kRows;
    std::vector<double> constants(kEdited);
    for (size_t i = 0; i < kEdited; ++i)
        constants[i] = 10 + double(i % 5);
    Screen edited(constants);
    for (int step = 0; step < 40; ++step) {
        // One to three edits between passes. The same index may be drawn twice; the later value
        // then wins both in the list and in the constraint, so the two stay equal.
        for (uint32_t edits = 1 + next(3); edits > 0; --edits) {
            size_t which = next(kEdited);
            // Quarter points, so that edges land on and between half points.
            constants[which] = 4 + double(next(120)) / 4;
            edited.edited[which]->setConstant(constants[which]);
        }
        edited.root->setNeedsLayout();
        edited.root->layoutIfNeeded();
        {
            // Built from the list as it stands after this step's edits. Its first pass has no
            // earlier state to lean on, so a difference points to something the edited screen
            // failed to carry over.
            Screen fresh(constants);
            for (size_t i = 0; i < fresh.views.size(); ++i)
                ASSERT_EQ(edited.views[i]->frame(), fresh.views[i]->frame())
                    << "step " << step << " " << fresh.views[i]->accessibilityIdentifier();
        }
        // Building the fresh screen changed the view trees, which sends
        // every tree's next pass the whole way; one pass now, so that the
        // next step's edits take the short way.
        edited.root->setNeedsLayout();
        edited.root->layoutIfNeeded();
    }
}

TEST(AutoLayout, AConstrainedViewsFrameSetByHandIsPutBackByTheNextPass)
{
    // The engine's own frames do not send the next pass the whole way; a
    // frame set from outside must, or the short way (which places only what
    // the solver moved) would leave it where the hand put it.
    auto root = UIView::make(CGRect(0, 0, 320, 480));
    auto panel = constrainedView("panel");
    auto other = constrainedView("other");
    root->addSubview(panel);
    root->addSubview(other);
    auto otherTop = NSLayoutConstraint::constraintWithItem(other, Attr::Top, Rel::Equal, root, Attr::Top, 1, 200);
    root->addConstraints({
        NSLayoutConstraint::constraintWithItem(panel, Attr::Top, Rel::Equal, root, Attr::Top, 1, 20),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Left, Rel::Equal, root, Attr::Left, 1, 10),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 100),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 40),
        otherTop,
        NSLayoutConstraint::constraintWithItem(other, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(other, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 50),
        NSLayoutConstraint::constraintWithItem(other, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 50),
    });
    root->layoutIfNeeded();
    // What the constraints give, and what the panel must return to after each case. None of its
    // own constraints is edited, so the solver has no change to report for it.
    const CGRect solved(10, 20, 100, 40);
    ASSERT_EQ(panel->frame(), solved);

    struct Case {
        const char* what;
        CGRect byHand;
        bool editOtherToo;
    };
    const Case cases[] = {
        { "moved", CGRect(60, 90, 100, 40), false },
        { "resized", CGRect(10, 20, 70, 25), false },
        { "moved while another constant was edited", CGRect(5, 5, 100, 40), true },
    };
    // Grows by 10 with each edit, so each is a real change: the first case ends at 210, the second
    // at 220 and the third, with its extra edit, at 240.
    double otherY = 200;
    for (const auto& c : cases) {
        // A pass that takes the short way first, so that the hand's frame
        // meets an engine ready for it.
        otherTop->setConstant(otherY += 10);
        root->setNeedsLayout();
        root->layoutIfNeeded();
        ASSERT_EQ(other->frame().origin.y, otherY) << c.what;

        panel->setFrame(c.byHand);
        // Mixes both causes in one pass: the other view moves because of its constant while the
        // panel has to go back for a different reason. Handling the edit alone would leave the
        // panel at (5, 5).
        if (c.editOtherToo)
            otherTop->setConstant(otherY += 10);
        root->setNeedsLayout();
        root->layoutIfNeeded();
        EXPECT_EQ(panel->frame(), solved) << c.what;
        EXPECT_EQ(other->frame(), CGRect(0, otherY, 50, 50)) << c.what;
    }
}

TEST(AutoLayout, AnEditedConstantLaidOutInAnAnimationBlockAnimatesWhatItMoves)
{
    // Kept for the whole test, because the loop below moves it on. The records are static, so they
    // are cleared as well before anything is checked.
    auto clock = VirtualClock::install();
    UIViewAnimation::clearRecordedAnimations();
    auto root = UIView::make(CGRect(0, 0, 320, 480));
    auto panel = constrainedView("panel");
    auto still = constrainedView("still");
    root->addSubview(panel);
    root->addSubview(still);
    auto top = NSLayoutConstraint::constraintWithItem(panel, Attr::Top, Rel::Equal, root, Attr::Top, 1, 0);
    auto height = NSLayoutConstraint::constraintWithItem(panel, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 40);
    root->addConstraints({ top, height,
        NSLayoutConstraint::constraintWithItem(panel, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(panel, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 100),
        NSLayoutConstraint::constraintWithItem(still, Attr::Top, Rel::Equal, root, Attr::Top, 1, 300),
        NSLayoutConstraint::constraintWithItem(still, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(still, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 10),
        NSLayoutConstraint::constraintWithItem(still, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 10) });
    root->layoutIfNeeded();
    // The first edit of each constant takes the whole way once; these are
    // outside any block and animate nothing.
    top->setConstant(10);
    height->setConstant(50);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_TRUE(UIViewAnimation::recordedAnimations().empty());

    struct Step {
        const char* what;
        double top, height;
        std::vector<std::string> keyPaths;
    };
    // The first step keeps the height at the 50 set before, so just the position changes. When
    // both change, the two paths are expected in one record, joined by a comma, and not as two
    // records.
    const Step steps[] = {
        { "moved", 80, 50, { "position" } },
        { "moved and grown", 120, 90, { "position,bounds" } },
    };
    for (const auto& step : steps) {
        UIViewAnimation::clearRecordedAnimations();
        UIViewAnimation::animateWithDuration(0.3, 0, 0, [&] {
            top->setConstant(step.top);
            height->setConstant(step.height);
            root->setNeedsLayout();
            // The pass has to run inside the block: frames change here, not when the constants are
            // set. Laid out after the block, the panel would move without an animation.
            root->layoutIfNeeded();
        });
        EXPECT_EQ(panel->frame(), CGRect(0, step.top, 100, step.height)) << step.what << ": the final frame at once";
        std::vector<std::string> keyPaths;
        for (const auto& record : UIViewAnimation::recordedAnimations()) {
            // The record holds its view weakly, so it is locked for the comparison. The view named
            // still depends on neither constant and must not show up.
            EXPECT_EQ(record.view.lock(), panel) << step.what << ": only the view that moved";
            keyPaths.push_back(record.keyPath);
        }
        EXPECT_EQ(keyPaths, step.keyPaths) << step.what;
        // Carries the clock past the 0.3 s, so the animation is over before the next step starts
        // another one on the same panel.
        clock->advance(secondsToDuration(1));
    }
}

namespace {

// A view that does something of its own whenever its frame is set.
struct FrameWatchingView : UIView {
    using UIView::UIView;
    std::vector<CGRect> framesSet;
    void setFrame(const CGRect& frame) override
    {
        // Notes the frame and then passes it on to the base class, which still has to place the
        // view. Frames set without going through this override would be missing from the list.
        framesSet.push_back(frame);
        UIView::setFrame(frame);
    }
};

}

TEST(AutoLayout, AnEditedConstantSetsEveryMovedFrameAsSetFrameWould)
{
    // A plain view with a child that stretches with it, and a view of a
    // class that watches its frames, side by side below an edited top and
    // with an edited height: a move, a resize, and both at once must leave
    // what setFrame leaves, and a class of its own is handed every frame.
    auto root = UIView::make(CGRect(0, 0, 320, 480));
    auto plain = constrainedView("plain");
    auto stretched = UIView::make();
    // Width and height both flexible with fixed margins: the child takes up each change of its
    // parent's size in full.
    stretched->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    plain->addSubview(stretched);
    auto watching = UIView::make<FrameWatchingView>();
    watching->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(plain);
    root->addSubview(watching);
    auto top = NSLayoutConstraint::constraintWithItem(plain, Attr::Top, Rel::Equal, root, Attr::Top, 1, 10);
    auto height = NSLayoutConstraint::constraintWithItem(plain, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 40);
    root->addConstraints({ top, height,
        NSLayoutConstraint::constraintWithItem(plain, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
        NSLayoutConstraint::constraintWithItem(plain, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 100),
        NSLayoutConstraint::constraintWithItem(watching, Attr::Top, Rel::Equal, plain, Attr::Top, 1, 0),
        NSLayoutConstraint::constraintWithItem(watching, Attr::Height, Rel::Equal, plain, Attr::Height, 1, 0),
        NSLayoutConstraint::constraintWithItem(watching, Attr::Left, Rel::Equal, plain, Attr::Right, 1, 10),
        NSLayoutConstraint::constraintWithItem(watching, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 50) });
    root->layoutIfNeeded();
    // The first edit of each constant takes the whole way once.
    top->setConstant(12);
    height->setConstant(40);
    root->setNeedsLayout();
    root->layoutIfNeeded();
    ASSERT_EQ(plain->frame(), CGRect(0, 12, 100, 40));
    // Gives the child a margin of 5 on each side of a parent of 100 by 40. From then on its height
    // must be the parent's less 10, and its origin must stay at (5, 5).
    stretched->setFrame(CGRect(5, 5, 90, 30));

    struct Step {
        const char* what;
        double top, height;
    };
    // Just one of the two constants changes in three of the steps, and both change in "moved and
    // shrunk". Its top of 20.25 tests the rounding as well: doubled it is 40.5, which rounds to
    // 41, so y is 20.5.
    const Step steps[] = {
        { "moved", 30, 40 },
        { "grown in place", 30, 60 },
        { "moved and shrunk", 20.25, 35 },
        { "moved back", 12, 35 },
    };
    for (const auto& step : steps) {
        // Cleared each time, so the list holds the frames of this step's pass alone.
        watching->framesSet.clear();
        top->setConstant(step.top);
        height->setConstant(step.height);
        root->setNeedsLayout();
        root->layoutIfNeeded();
        // The same rounding to half points that the layout applies, so the exact comparisons below
        // hold for the quarter point too.
        double y = std::round(step.top * 2) / 2;
        EXPECT_EQ(plain->frame(), CGRect(0, y, 100, step.height)) << step.what;
        EXPECT_EQ(stretched->frame(), CGRect(5, 5, 90, step.height - 10)) << step.what << ": the child stretches with it";
        EXPECT_EQ(watching->frame(), CGRect(110, y, 50, step.height)) << step.what;
        // Exactly one call with the final frame, also when position and size both change. Two
        // calls, one for each, would hand the class a frame that is neither the old nor the new
        // one.
        EXPECT_EQ(watching->framesSet, std::vector<CGRect> { CGRect(110, y, 50, step.height) })
            << step.what << ": a class of its own sees the frame set";
    }
}

TEST(AutoLayout, ATreeLeftBehindByManyEditsElsewhereStillTakesItsOwn)
{
    // Only the latest constant edits are kept. A tree that was not laid
    // out while another tree's constant moved many times must still find
    // its own edit, made before those.
    auto makeTree = [](NSLayoutConstraintPtr& top) {
        auto root = UIView::make(CGRect(0, 0, 320, 480));
        auto view = constrainedView("view");
        root->addSubview(view);
        top = NSLayoutConstraint::constraintWithItem(view, Attr::Top, Rel::Equal, root, Attr::Top, 1, 10);
        root->addConstraints({ top,
            NSLayoutConstraint::constraintWithItem(view, Attr::Left, Rel::Equal, root, Attr::Left, 1, 0),
            NSLayoutConstraint::constraintWithItem(view, Attr::Width, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 40),
            NSLayoutConstraint::constraintWithItem(view, Attr::Height, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 40) });
        root->layoutIfNeeded();
        // Its first edit takes the whole way once; the next ones do not.
        top->setConstant(11);
        root->setNeedsLayout();
        root->layoutIfNeeded();
        return root;
    };
    NSLayoutConstraintPtr behindTop, busyTop;
    auto behind = makeTree(behindTop);
    auto busy = makeTree(busyTop);

    // The small number leaves the waiting edit among the recent ones; the large one is there to
    // push it out. Both must give the same result.
    for (int edits : { 10, 5000 }) {
        // Edited first and not laid out until the other tree has finished its passes, so this edit
        // is older than all of the busy ones. The top goes from 11 to 31 and then to 51.
        behindTop->setConstant(behindTop->constant() + 20);
        for (int i = 0; i < edits; ++i) {
            // Runs through 100 to 149 again and again, so each value differs from the one before
            // and no edit can be skipped as unchanged.
            busyTop->setConstant(100 + i % 50);
            busy->setNeedsLayout();
            busy->layoutIfNeeded();
        }
        behind->setNeedsLayout();
        behind->layoutIfNeeded();
        // Compares with the constraint's own constant: a lost edit would leave the view 20 points
        // too high, at its place from the pass before.
        EXPECT_EQ(behind->subviews().front()->frame().origin.y, behindTop->constant()) << edits << " edits elsewhere";
        EXPECT_EQ(busy->subviews().front()->frame().origin.y, busyTop->constant()) << edits << " edits elsewhere";
    }
}
