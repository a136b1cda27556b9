#pragma once

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/scroll_view.h"

#include <memory>

namespace sprout::platform {

// The pan a scroll view drags its content by, attached to the scroll view
// so that other recognisers' delegates can see whose pan it is. Whoever
// wants a say in a scroll view's drags (usually a scroll view subclass)
// becomes the delegate of its pan: it may refuse to begin (velocityInView
// tells the finger's speed by then) or let the pan work together with
// another one.
class UIScrollViewPanGestureRecognizer : public UIPanGestureRecognizer {
public:
    using UIPanGestureRecognizer::UIPanGestureRecognizer;
};

// The scroll view's pan, made and attached on first ask.
std::shared_ptr<UIScrollViewPanGestureRecognizer> scrollViewPanGestureRecognizer(UIScrollView& scrollView);

enum class DragRelease {
    // The finger stops before it lets go: nothing glides on.
    Rest,
    // The finger lets go while moving: the content decelerates.
    Flick,
};

// A finger that goes down on the view and drags by (dx, dy) through nested
// scroll views, as the platform plays one touch to several pans. The
// innermost scroll view (the view itself or an ancestor) that can scroll
// along the drag's main axis and whose pan may begin leads; each enclosing
// scroll view takes part too when it can scroll that way, its pan may begin
// and either side's delegate lets the two work together. Every taking part
// moves its content by the finger, innermost first, in steps of at most 20
// points a sixtieth of a second apart, with the run loop in tracking mode;
// then all let go and the loop is pumped until they rest. False when no
// scroll view took the drag.
bool dragScrollViews(const std::shared_ptr<UIView>& view, double dx, double dy, DragRelease release = DragRelease::Rest);

}
