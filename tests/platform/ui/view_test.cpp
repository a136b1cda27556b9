/*
 * Exercises taps, tree edits, autoresizing, text focus, the hierarchy dump and layout passes on
 * small view trees. A test builds its tree with UIView::make and addSubview, changes a property or
 * two, acts through calls such as tap, tapAt, typeText or layoutIfNeeded, and reads the outcome
 * straight after the call, with no run loop in between. The button tests share one tree whose tap
 * counter shows whether the action really ran, beside the value the tap returned. The layout test
 * at the end uses a view of its own that counts its passes.
 */
#include "platform/ui/control.h"
#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

#include <gtest/gtest.h>

using namespace sprout::platform;

namespace {

// A button inside a panel inside a root view, counting its taps.
struct ButtonTree {
    std::shared_ptr<UIView> root = UIView::make(CGRect(0, 0, 320, 568));
    std::shared_ptr<UIView> panel = UIView::make(CGRect(10, 100, 300, 200));
    std::shared_ptr<UIButton> button = UIView::make<UIButton>(CGRect(20, 20, 100, 44));
    int taps = 0;

    ButtonTree()
    {
        root->addSubview(panel);
        panel->addSubview(button);
        // The action holds a pointer to this very object, so a ButtonTree must stay where it was
        // built; the button of a copy would still count into the original.
        button->addTarget([this](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    }
};

// ButtonTree is a base so that test bodies can name root, panel and taps directly; gtest builds a
// new one for each test.
struct ButtonFixture : ::testing::Test, ButtonTree { };

}

TEST(View, TapIsRefusedWhenTheButtonCannotBeReached)
{
    struct Case {
        const char* name;
        std::function<void(ButtonTree&)> change;
        bool accepted;
    };
    const Case cases[] = {
        { "plain", [](ButtonTree&) {}, true },
        { "disabled", [](ButtonTree& f) { f.button->setEnabled(false); }, false },
        { "hidden", [](ButtonTree& f) { f.button->setHidden(true); }, false },
        { "parent hidden", [](ButtonTree& f) { f.panel->setHidden(true); }, false },
        { "parent transparent", [](ButtonTree& f) { f.panel->setAlpha(0); }, false },
        { "parent takes no touches", [](ButtonTree& f) { f.panel->setUserInteractionEnabled(false); }, false },
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps one change, such as a hidden panel, from deciding the
        // next case.
        ButtonTree fixture;
        c.change(fixture);
        EXPECT_EQ(fixture.button->tap(), c.accepted) << c.name;
        EXPECT_EQ(fixture.taps, c.accepted ? 1 : 0) << c.name;
    }
}

TEST_F(ButtonFixture, TapAtAPointReachesTheTopmostViewThere)
{
    // Added last, so it lies above the button. In root coordinates the cover spans (10,100) to
    // (310,150) and the button (30,120) to (130,164); the tapped point (40,130) is inside both and
    // falls at (10,10) within the button.
    auto cover = UIView::make(CGRect(0, 0, 300, 50));
    cover->setUserInteractionEnabled(false);
    panel->addSubview(cover);
    EXPECT_TRUE(root->tapAt({ 40, 130 })) << "a view that takes no touches lets them through";
    EXPECT_EQ(taps, 1);

    cover->setUserInteractionEnabled(true);
    // The cover now takes the hit. Neither it nor its ancestors have an action, and the button is
    // only its sibling, so the tap ends unanswered.
    EXPECT_FALSE(root->tapAt({ 40, 130 }));
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonFixture, TapOnALabelFallsToTheNearestAncestorWithARecognizer)
{
    auto label = UIView::make<UILabel>(CGRect(0, 0, 50, 20));
    panel->addSubview(label);
    int panelTaps = 0;
    // The recognizer sits on the panel, so the label's tap has to climb one level to find it.
    panel->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([&](UITapGestureRecognizer&) { ++panelTaps; }));
    EXPECT_FALSE(label->tap()) << "labels take no touches by default";
    label->setUserInteractionEnabled(true);
    EXPECT_TRUE(label->tap());
    EXPECT_EQ(panelTaps, 1);
}

TEST(View, TreeKeepsOneParentAndFindsTags)
{
    auto a = UIView::make();
    auto b = UIView::make();
    auto child = UIView::make();
    child->setTag(7);
    a->addSubview(child);
    // No removal comes first: adding the child to b must itself take it out of a.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b);
    EXPECT_EQ(b->viewWithTag(7), child);
    EXPECT_EQ(a->viewWithTag(7), nullptr);

    // Both calls must leave b where it is. The first would make b its own parent, the second would
    // close the loop from b to child and back to b.
    b->addSubview(b);
    child->addSubview(b);
    EXPECT_EQ(b->superview(), nullptr) << "a view never becomes its own ancestor";
}

TEST(View, AutoresizingFollowsTheParentsSize)
{
    auto parent = UIView::make(CGRect(0, 0, 100, 100));
    auto fill = UIView::make(CGRect(10, 10, 80, 80));
    fill->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto pinnedRight = UIView::make(CGRect(90, 0, 10, 10));
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    auto fixed = UIView::make(CGRect(5, 5, 10, 10));
    parent->addSubview(fill);
    parent->addSubview(pinnedRight);
    parent->addSubview(fixed);

    // The parent grows by 100 in width and 50 in height. The flexible size takes both, 80 + 100
    // and 80 + 50; the flexible left margin takes the width, 90 + 100; a view with no mask keeps
    // its frame.
    parent->setFrame(CGRect(0, 0, 200, 150));
    EXPECT_EQ(fill->frame(), CGRect(10, 10, 180, 130));
    EXPECT_EQ(pinnedRight->frame(), CGRect(190, 0, 10, 10));
    EXPECT_EQ(fixed->frame(), CGRect(5, 5, 10, 10));
}

TEST(View, OneFirstResponderAndEndEditingResignsIt)
{
    auto root = UIView::make(CGRect(0, 0, 320, 568));
    auto first = UIView::make<UITextField>(CGRect(0, 0, 100, 30));
    auto second = UIView::make<UITextField>(CGRect(0, 40, 100, 30));
    root->addSubview(first);
    root->addSubview(second);

    EXPECT_TRUE(first->tap());
    EXPECT_TRUE(first->isFirstResponder());
    // Typing makes the second field first responder without a tap, which takes that role from the
    // first.
    EXPECT_TRUE(second->typeText("hello"));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(second->text(), "hello");

    // The root is not the responder itself, so endEditing has to find the field among its
    // subviews.
    EXPECT_TRUE(root->endEditing(true));
    EXPECT_EQ(UIView::currentFirstResponder(), nullptr);

    second->setEnabled(false);
    EXPECT_FALSE(second->becomeFirstResponder());
    EXPECT_FALSE(second->typeText("x"));
    EXPECT_EQ(second->text(), "hello");
}

TEST(View, DumpShowsTheTreeIndentedWithTexts)
{
    auto root = UIView::make(CGRect(0, 0, 320, 568));
    auto label = UIView::make<UILabel>(CGRect(10, 20, 100, 18));
    label->setText("你好");
    label->setFont(UIFont::systemFontOfSize(15));
    auto button = UIView::make<UIButton>(CGRect(0, 50, 60, 44));
    button->setTitle("确定", UIControlStateNormal);
    button->setEnabled(false);
    root->addSubview(label);
    root->addSubview(button);

    EXPECT_EQ(dumpViewHierarchy(root),
        "UIView (0,0,320,568)\n"
        "  UILabel (10,20,100,18) no-touch \"你好\" font=System 15 color=#000000\n"
        "  UIButton (0,50,60,44) \"确定\" disabled title-color=#FFFFFF\n");
    EXPECT_EQ(findViewWithText(root, "确定"), button);
}

namespace {

// Lays its one child out to its own width and, on its first pass, asks for
// another pass from inside layoutSubviews, as a list that reloads does.
class ReflowingView : public UIView {
public:
    using UIView::UIView;
    int passes = 0;
    std::shared_ptr<UIView> child = UIView::make(CGRect(0, 0, 10, 10));

    void layoutSubviews() override
    {
        ++passes;
        child->setFrame(CGRect(0, 0, frame().size.width, 10));
        // Only the first pass marks the view again. Marking on every pass would leave it marked
        // for good, and the test could never see a call that runs no pass.
        if (passes == 1)
            setNeedsLayout();
    }
};

}

TEST(View, LayoutPassRunsOnlyWhenMarkedAndReachesSubviews)
{
    auto root = UIView::make(CGRect(0, 0, 320, 568));
    auto reflowing = UIView::make<ReflowingView>(CGRect(0, 0, 100, 100));
    reflowing->addSubview(reflowing->child);
    root->addSubview(reflowing);

    root->layoutIfNeeded();
    // The mark set from inside the pass survives it, for the next pass.
    EXPECT_EQ(reflowing->passes, 1);
    EXPECT_TRUE(reflowing->needsLayout());
    // This call uses up the mark left by the first pass and sets no new one, so the call after it
    // leaves the count at 2.
    root->layoutIfNeeded();
    EXPECT_EQ(reflowing->passes, 2);
    root->layoutIfNeeded();
    EXPECT_EQ(reflowing->passes, 2);

    // A new size marks the view; the same size does not.
    reflowing->setFrame(CGRect(0, 0, 100, 100));
    root->layoutIfNeeded();
    EXPECT_EQ(reflowing->passes, 2);
    reflowing->setFrame(CGRect(0, 0, 200, 100));
    root->layoutIfNeeded();
    EXPECT_EQ(reflowing->passes, 3);
    EXPECT_EQ(reflowing->child->frame(), CGRect(0, 0, 200, 10));
}
