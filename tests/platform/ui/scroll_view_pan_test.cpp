/*
 * Tests how one drag is shared between two nested scroll views. The drag starts on the inner view,
 * which leads if it can scroll along that axis; the outer view's pan then moves only if its
 * delegate lets it begin and work together with the other. PanRules supplies those answers and
 * records what it was asked, and the virtual clock supplies the time in which drags and glides
 * run.
 */
#include "platform/ui/scroll_view_pan.h"

#include "platform/foundation/clock.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sprout::platform;

namespace {

// A delegate for a scroll view's pan: may refuse to begin, may work together.
struct PanRules : UIGestureRecognizerDelegate {
    bool begins { true };
    bool together { false };
    CGPoint seenVelocity;
    UIView* seenOther { nullptr };
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override
    {
        // The cast relies on the fixture installing this delegate on a pan recognizer and nothing
        // else.
        seenVelocity = static_cast<UIPanGestureRecognizer&>(recognizer).velocityInView(nullptr);
        return begins;
    }
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer& other) override
    {
        seenOther = other.view().get();
        return together;
    }
};

// The inner content is as wide as its view, 320, so it scrolls only vertically, by up to 2000 -
// 500 = 1500. The outer one has room both ways, 320 across and 1000 down. Only the outer pan has a
// delegate, so the rules decide whether the outer view joins.
struct NestedDragFixture : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = VirtualClock::install();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect(0, 0, 320, 568));
    std::shared_ptr<UIScrollView> outer = UIView::make<UIScrollView>(CGRect(0, 0, 320, 500));
    std::shared_ptr<UIScrollView> inner = UIView::make<UIScrollView>(CGRect(0, 0, 320, 500));
    std::shared_ptr<PanRules> rules = std::make_shared<PanRules>();

    void SetUp() override
    {
        window->makeKeyAndVisible();
        window->addSubview(outer);
        outer->addSubview(inner);
        outer->setContentSize({ 640, 1500 });
        inner->setContentSize({ 320, 2000 });
        scrollViewPanGestureRecognizer(*outer)->setDelegate(rules);
    }
};

}

TEST_F(NestedDragFixture, TheInnermostLeadsAndOthersJoinOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        bool begins;
        bool together;
        double outerY;
    };
    const Case cases[] = {
        { "alone", true, false, 0 },
        { "together", true, true, 60 },
        { "together but refusing to begin", false, true, 0 },
    };
    for (const auto& c : cases) {
        // The cases share the same two views, so both go back to zero or the offsets would add up
        // from case to case.
        outer->setContentOffset({});
        inner->setContentOffset({});
        rules->begins = c.begins;
        rules->together = c.together;
        ASSERT_TRUE(dragScrollViews(inner, 0, -60)) << c.name;
        EXPECT_EQ(inner->contentOffset().y, 60) << c.name;
        EXPECT_EQ(outer->contentOffset().y, c.outerY) << c.name;
        EXPECT_EQ(rules->seenOther, inner.get()) << c.name;
    }
    EXPECT_EQ(rules->seenVelocity, CGPoint(0, -1200)) << "the finger's speed is known when the pan is asked to begin";
}

TEST_F(NestedDragFixture, ADragAlongAnAxisTheInnerCannotScrollGoesToTheOuter)
{
    rules->together = false;
    ASSERT_TRUE(dragScrollViews(inner, -100, 0));
    EXPECT_EQ(inner->contentOffset().x, 0);
    EXPECT_EQ(outer->contentOffset().x, 100);
    // Still the initial null, as each test gets a fresh fixture and so fresh rules.
    EXPECT_EQ(rules->seenOther, nullptr) << "the outer leads, nobody asks it to join";
}

TEST_F(NestedDragFixture, ARestingFingerStopsTheContentAndAFlickGlides)
{
    ASSERT_TRUE(dragScrollViews(inner, 0, -40, DragRelease::Rest));
    EXPECT_EQ(inner->contentOffset().y, 40);
    ASSERT_TRUE(dragScrollViews(inner, 0, -40, DragRelease::Flick));
    // Two drags of 40 make 80 by the finger alone; anything beyond that is the glide after the
    // flick.
    EXPECT_GT(inner->contentOffset().y, 80);
    EXPECT_FALSE(inner->isDragging());
    EXPECT_FALSE(dragScrollViews(UIView::make<UIView>(), 0, -40)) << "no scroll view to take it";
}
