/*
 * Plays one finger dragging across nested scroll views. dragScrollViews walks from the touched
 * view up through its superviews, collects the scroll views whose pan recognizer begins, moves
 * them step by step in turn, then lets go of them all and waits for them to rest. The innermost
 * participant leads; an outer one joins only if a delegate allows both pans together.
 */
#include "platform/ui/scroll_view_pan.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sprout::platform {

namespace {

constexpr double kNestedDragFingerStep = 20;
constexpr double kNestedDragFramesPerSecond = 60;

// Looks only along the drag's main axis, so a list that scrolls vertically stays out of a
// horizontal drag.
bool nestedDragCanScroll(const UIScrollView& scrollView, bool horizontal)
{
    if (!scrollView.isScrollEnabled() || !scrollView.isReachable())
        return false;
    UIEdgeInsets inset = scrollView.contentInset();
    CGSize size = scrollView.contentSize();
    if (horizontal)
        return scrollView.alwaysBounceHorizontal() || size.width + inset.left + inset.right > scrollView.frame().width();
    return scrollView.alwaysBounceVertical() || size.height + inset.top + inset.bottom > scrollView.frame().height();
}

// One delegate's consent is enough; a recognizer without a delegate gives none.
bool nestedDragTogether(UIGestureRecognizer& a, UIGestureRecognizer& b)
{
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        || (db && db->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a));
}

struct NestedDragParticipant {
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UIScrollViewPanGestureRecognizer> pan;
    CGPoint start;
};

}

std::shared_ptr<UIScrollViewPanGestureRecognizer> scrollViewPanGestureRecognizer(UIScrollView& scrollView)
{
    // The recognizer is created on first request; later calls find it among the view's
    // recognizers.
    for (const auto& recognizer : scrollView.gestureRecognizers())
        if (auto pan = std::dynamic_pointer_cast<UIScrollViewPanGestureRecognizer>(recognizer))
            return pan;
    auto pan = std::make_shared<UIScrollViewPanGestureRecognizer>();
    scrollView.addGestureRecognizer(pan);
    return pan;
}

bool dragScrollViews(const std::shared_ptr<UIView>& view, double dx, double dy, DragRelease release)
{
    if (!view || (dx == 0 && dy == 0))
        return false;
    bool horizontal = std::abs(dx) >= std::abs(dy);
    int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy)) / kNestedDragFingerStep)));
    double stepX = dx / steps;
    double stepY = dy / steps;
    // A dy of -50 gives 3 steps of about -16.7, hence -1000 points per second.
    CGPoint velocity { stepX * kNestedDragFramesPerSecond, stepY * kNestedDragFramesPerSecond };

    std::vector<NestedDragParticipant> taking;
    for (auto v = view; v; v = v->superview()) {
        auto scrollView = std::dynamic_pointer_cast<UIScrollView>(v);
        if (!scrollView || !nestedDragCanScroll(*scrollView, horizontal))
            continue;
        auto pan = scrollViewPanGestureRecognizer(*scrollView);
        if (!pan->isEnabled())
            continue;
        pan->reset();
        // Set before the delegates are asked below, so they can judge by the drag's speed.
        pan->setVelocity(velocity);
        if (!taking.empty() && !nestedDragTogether(*taking.front().pan, *pan))
            continue;
        CGPoint start { scrollView->bounds().width() / 2, scrollView->bounds().height() / 2 };
        if (!pan->begin(start)) {
            pan->reset();
            continue;
        }
        taking.push_back({ scrollView, pan, start });
    }
    if (taking.empty())
        return false;

    for (int i = 1; i <= steps; ++i) {
        for (auto& part : taking) {
            part.scrollView->beginDrag(stepX, stepY);
            // The recognizer gets the finger's absolute position, whereas beginDrag takes the step
            // alone.
            part.pan->change({ part.start.x + stepX * i, part.start.y + stepY * i });
        }
    }
    // A zero step clears the velocity, so the release neither glides nor flicks to another page.
    if (release == DragRelease::Rest) {
        for (auto& part : taking)
            part.scrollView->beginDrag(0, 0);
    }
    for (auto& part : taking) {
        part.pan->end();
        part.pan->reset();
        part.scrollView->release();
    }
    // Waiting starts after all are released, so their decelerations overlap.
    for (auto& part : taking)
        part.scrollView->waitForScrollingToEnd();
    return true;
}

}
