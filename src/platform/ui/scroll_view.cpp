/*
 * Moves a view's content by shifting its bounds origin, driven by a simulated finger, by timed
 * animations or by direct calls. Drag steps and animation ticks both end in the one-argument
 * setContentOffset, which tells the subclass hook, then the observers, then the delegate. A drag
 * runs from beginDrag through release, which picks a resting offset and starts an animation
 * towards it; a view holds one animation at a time. Callbacks run in the middle of these methods,
 * so several of them hold a shared pointer to the view, which must therefore be owned by a
 * shared_ptr.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/refresh_control.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/timer.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

namespace {

// This is the timer interval, the time animationStep adds per tick and the divisor that turns a
// finger step into a speed, so the three stay in agreement.
constexpr double kScrollFrameSeconds = 1.0 / 60;
// The longest finger move between two frames of a drag.
constexpr double kScrollFingerStep = 20;
constexpr double kScrollAnimationSeconds = 0.25;
// Used when a released drag settles on a page or springs back from beyond an edge; a free glide
// takes the longer time below.
constexpr double kScrollSettleSeconds = 0.3;
constexpr double kScrollDecelerateSeconds = 0.5;
// Faster than this (points per second) a release flicks to the next page.
constexpr double kScrollFlickVelocity = 300;
// Never pump more frames than this while waiting for an animation.
constexpr int kScrollMaxWaitFrames = 600;

// One axis of a finger move: inside the range the content follows the
// finger, beyond an edge it follows at half the speed (rubber band) or not
// at all without bouncing.
double scrollMoveAxis(double current, double delta, double low, double high, bool bounces)
{
    double target = current - delta;
    // The limits are widened to include the current offset, so content that already lies outside
    // the range does not jump back at the first finger move; it just cannot go further out.
    if (!bounces)
        return std::clamp(target, std::min(low, current), std::max(high, current));
    // Only the part beyond the edge is halved. With low 0, current 10 and delta 30 the target is
    // -20 and the result -10. Once the content is outside, the edge is the current offset, so a
    // further delta of 20 moves it from -10 to -20.
    if (target < low) {
        double edge = std::min(current, low);
        return edge - (edge - target) * 0.5;
    }
    if (target > high) {
        double edge = std::max(current, high);
        return edge + (target - edge) * 0.5;
    }
    return target;
}

// The page a release rests on: the nearest one, one further along when the
// finger flicked, never more than one page from where the drag began.
double scrollPagedAxis(double offset, double start, double velocity, double pageSize, double low, double high)
{
    // A frame without size has no pages, and the divisions below would be by zero.
    if (pageSize <= 0)
        return std::clamp(offset, low, high);
    double startPage = std::round(start / pageSize);
    double page = std::round(offset / pageSize);
    // The flick counts only while the nearest page is still the starting one; otherwise a fast
    // long drag would gain an extra page. With pages of 320, a start of 0, an offset of 100 and a
    // velocity of 400, page 0 becomes 1 and the result is 320. Positive velocity here means a
    // growing offset.
    if (page == startPage && std::abs(velocity) > kScrollFlickVelocity)
        page += velocity > 0 ? 1 : -1;
    page = std::clamp(page, startPage - 1, startPage + 1);
    return std::clamp(page * pageSize, low, high);
}

Duration scrollFrameDuration()
{
    return secondsToDuration(kScrollFrameSeconds);
}

}

// The state of one run from one offset to another. Progress is counted in fixed frame steps in
// elapsed, not read from a clock, and the decelerating flag decides which delegate method hears of
// the end.
struct UIScrollView::Animation {
    CGPoint from;
    CGPoint to;
    double seconds { 0 };
    double elapsed { 0 };
    bool decelerating { false };
    std::shared_ptr<Timer> timer;
};

// A scroll view shows its content only within its frame: what is scrolled
// away lies under whatever borders it (a segmented strip, a bar).
UIScrollView::UIScrollView()
{
    setClipsToBounds(true);
}

UIScrollView::UIScrollView(const CGRect& frame)
    : UIView(frame)
{
    setClipsToBounds(true);
}

UIScrollView::~UIScrollView()
{
    if (m_animation && m_animation->timer)
        m_animation->timer->invalidate();
}

void UIScrollView::setContentOffset(const CGPoint& offset)
{
    // An unchanged offset notifies nobody, which also ends the recursion when a callback sets the
    // same offset again.
    if (offset == m_contentOffset.get())
        return;
    // The hook, an observer or the delegate may drop the last outside reference to this view; this
    // one keeps it alive until the method returns.
    std::shared_ptr<UIView> keep = shared_from_this();
    setBoundsOrigin(offset);
    contentOffsetDidChange();
    // The property is set after the hook, so inside contentOffsetDidChange() the bounds origin is
    // already new while contentOffset() still returns the old value.
    m_contentOffset.set(offset);
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(const CGPoint& offset, bool animated)
{
    if (!animated) {
        // Without this the next tick of a running animation would overwrite the offset just set.
        // The one-argument overload leaves animations alone, because animationStep itself calls
        // it.
        stopAnimation();
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset())
        return;
    startAnimation(offset, kScrollAnimationSeconds, false);
}

std::shared_ptr<KeyValueObservation> UIScrollView::observeContentOffset(std::weak_ptr<const void> observer,
    ObservableProperty<CGPoint>::Handler handler)
{
    return m_contentOffset.observe(std::move(observer), std::move(handler));
}

std::shared_ptr<KeyValueObservation> UIScrollView::observeContentSize(std::weak_ptr<const void> observer,
    ObservableProperty<CGSize>::Handler handler)
{
    return m_contentSize.observe(std::move(observer), std::move(handler));
}

std::shared_ptr<KeyValueObservation> UIScrollView::observeContentInset(std::weak_ptr<const void> observer,
    ObservableProperty<UIEdgeInsets>::Handler handler)
{
    return m_contentInset.observe(std::move(observer), std::move(handler));
}

std::shared_ptr<KeyValueObservation> UIScrollView::observeDragging(std::weak_ptr<const void> observer,
    ObservableProperty<bool>::Handler handler)
{
    return m_dragging.observe(std::move(observer), std::move(handler));
}

// Insets extend the range outwards: a top inset of 64 gives a minimum y of -64, which leaves 64
// points free above the content.
CGPoint UIScrollView::minimumContentOffset() const
{
    auto inset = contentInset();
    return { -inset.left, -inset.top };
}

CGPoint UIScrollView::maximumContentOffset() const
{
    auto inset = contentInset();
    auto size = contentSize();
    CGPoint low = minimumContentOffset();
    // Content of height 1000 with a bottom inset of 34 in a frame of 600 gives 434. Content
    // shorter than the frame would give less than the minimum, so the maximum is raised to it; the
    // callers' std::clamp needs low not to exceed high.
    return { std::max(low.x, size.width + inset.right - frame().width()),
        std::max(low.y, size.height + inset.bottom - frame().height()) };
}

bool UIScrollView::canScrollHorizontally() const
{
    auto inset = contentInset();
    // The bounce flag lets content that fits the frame follow the finger too; it then springs
    // back, since its minimum and maximum are equal.
    return m_alwaysBounceHorizontal || contentSize().width + inset.left + inset.right > frame().width();
}

bool UIScrollView::canScrollVertically() const
{
    auto inset = contentInset();
    return m_alwaysBounceVertical || contentSize().height + inset.top + inset.bottom > frame().height();
}

void UIScrollView::startAnimation(const CGPoint& target, double seconds, bool decelerating)
{
    stopAnimation();
    m_animation = std::make_unique<Animation>();
    m_animation->from = contentOffset();
    m_animation->to = target;
    m_animation->seconds = seconds;
    m_animation->decelerating = decelerating;
    m_decelerating = decelerating;
    // The timer's closure holds the view weakly, so a running animation does not keep a discarded
    // view alive.
    std::weak_ptr<UIView> weak = weak_from_this();
    m_animation->timer = Timer::repeating(scrollFrameDuration(), [weak] {
        if (auto self = std::static_pointer_cast<UIScrollView>(weak.lock()))
            self->animationStep();
    });
    // A drag switches the main run loop to Tracking mode; the animation has to go on ticking there
    // as well.
    m_animation->timer->setRunsInTrackingMode(true);
}

// Ends the motion where it stands. The delegate is not told, so an interrupted animation reports
// neither the end of deceleration nor the end of scrolling.
void UIScrollView::stopAnimation()
{
    if (!m_animation)
        return;
    if (m_animation->timer)
        m_animation->timer->invalidate();
    m_animation.reset();
    m_decelerating = false;
}

void UIScrollView::animationStep()
{
    if (!m_animation)
        return;
    std::shared_ptr<UIView> keep = shared_from_this();
    Animation& animation = *m_animation;
    animation.elapsed += kScrollFrameSeconds;
    double t = std::min(1.0, animation.elapsed / animation.seconds);
    // A cubic ease-out, fast at first and slow at the end: halfway through the time, 1 - 0.5^3 =
    // 0.875 of the distance is covered.
    double eased = 1 - std::pow(1 - t, 3);
    CGPoint offset { animation.from.x + (animation.to.x - animation.from.x) * eased,
        animation.from.y + (animation.to.y - animation.from.y) * eased };
    // Takes the target itself, so that rounding in the interpolation cannot leave the content a
    // fraction away from it.
    if (t >= 1)
        offset = animation.to;
    bool decelerating = animation.decelerating;
    // The finished animation is dropped before the last offset is announced, so callbacks find
    // isAnimating() false. The reference above is dead from here on, which is why the flag was
    // copied and t is tested below.
    if (t >= 1) {
        animation.timer->invalidate();
        m_animation.reset();
    }
    setContentOffset(offset);
    if (t < 1)
        return;
    m_decelerating = false;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (decelerating)
        delegate->scrollViewDidEndDecelerating(*this);
    else
        delegate->scrollViewDidEndScrollingAnimation(*this);
}

void UIScrollView::moveFinger(double dx, double dy)
{
    m_panTranslation.x += dx;
    m_panTranslation.y += dy;
    // The speed comes from the latest step alone: 20 points in a frame are 1200 points per second,
    // and a zero step brings it to 0. The translation counts the finger's way even where the
    // content cannot follow.
    m_panVelocity = { dx / kScrollFrameSeconds, dy / kScrollFrameSeconds };
    CGPoint offset = contentOffset();
    CGPoint low = minimumContentOffset();
    CGPoint high = maximumContentOffset();
    if (canScrollHorizontally())
        offset.x = scrollMoveAxis(offset.x, dx, low.x, high.x, m_bounces);
    if (canScrollVertically())
        offset.y = scrollMoveAxis(offset.y, dy, low.y, high.y, m_bounces);
    setContentOffset(offset);
}

bool UIScrollView::beginDrag(double dx, double dy)
{
    if (!m_scrollEnabled || !isReachable())
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    // The lock keeps the larger component of this call and drops the other; equal components count
    // as horizontal.
    if (m_directionalLock && dx != 0 && dy != 0) {
        if (std::abs(dx) >= std::abs(dy))
            dy = 0;
        else
            dx = 0;
    }
    // The finger catches the content wherever an animation had it.
    stopAnimation();
    // A call while the finger is already down continues the same drag: translation and start
    // offset are kept, and the delegate does not hear of a second beginning.
    if (!isDragging()) {
        m_panTranslation = {};
        m_panVelocity = {};
        m_dragStartOffset = contentOffset();
        if (m_keyboardDismissMode == UIScrollViewKeyboardDismissMode::OnDrag)
            if (auto responder = UIView::currentFirstResponder())
                responder->resignFirstResponder();
        RunLoop::main().setMode(RunLoopMode::Tracking);
        m_dragging.set(true);
        if (auto delegate = m_delegate.lock())
            delegate->scrollViewWillBeginDragging(*this);
    }
    // A move of (50, 30) gives ceil(50 / 20) = 3 steps of about (16.7, 10). A zero move still
    // makes one step, which pumps a frame and sets the velocity to 0.
    int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy)) / kScrollFingerStep)));
    for (int i = 0; i < steps; ++i) {
        RunLoop::main().runFor(scrollFrameDuration());
        moveFinger(dx / steps, dy / steps);
    }
    return true;
}

CGPoint UIScrollView::restingOffsetAfterRelease() const
{
    CGPoint offset = contentOffset();
    CGPoint low = minimumContentOffset();
    CGPoint high = maximumContentOffset();
    if (m_pagingEnabled) {
        // The finger's velocity is negated because the offset grows when the finger moves left or
        // up. A page is as large as the frame.
        return { scrollPagedAxis(offset.x, m_dragStartOffset.x, -m_panVelocity.x, frame().width(), low.x, high.x),
            scrollPagedAxis(offset.y, m_dragStartOffset.y, -m_panVelocity.y, frame().height(), low.y, high.y) };
    }
    // Content pulled past an edge springs back; otherwise it glides on by the
    // distance the deceleration rate gives the finger's speed.
    auto glide = [this](double position, double velocity, double lowEdge, double highEdge) {
        if (position < lowEdge || position > highEdge)
            return std::clamp(position, lowEdge, highEdge);
        // The rate is what remains of the speed after each millisecond, and the geometric series
        // sums to rate / (1 - rate). At 0.998 a finger speed of -1000 carries the offset on by 499
        // points, at 0.99 by 99. The rate must stay below 1 for the sum to be finite.
        double distance = -velocity * m_decelerationRate / (1 - m_decelerationRate) / 1000;
        return std::clamp(position + distance, lowEdge, highEdge);
    };
    return { canScrollHorizontally() ? glide(offset.x, m_panVelocity.x, low.x, high.x) : offset.x,
        canScrollVertically() ? glide(offset.y, m_panVelocity.y, low.y, high.y) : offset.y };
}

void UIScrollView::release()
{
    if (!isDragging())
        return;
    std::shared_ptr<UIView> keep = shared_from_this();
    RunLoop::main().setMode(RunLoopMode::Default);
    // Observers (a refresh header) hear the release first: they may change
    // the insets the content comes to rest in.
    m_dragging.set(false);
    CGPoint target = restingOffsetAfterRelease();
    // True for a spring back or a page change as well as for a glide; when the content already
    // rests at its target, the release ends here without deceleration callbacks.
    bool willDecelerate = target != contentOffset();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate)
        return;
    if (delegate)
        delegate->scrollViewWillBeginDecelerating(*this);
    bool outside = contentOffset().y < minimumContentOffset().y || contentOffset().y > maximumContentOffset().y
        || contentOffset().x < minimumContentOffset().x || contentOffset().x > maximumContentOffset().x;
    // The duration does not depend on the distance, so a longer glide simply moves faster.
    startAnimation(target, m_pagingEnabled || outside ? kScrollSettleSeconds : kScrollDecelerateSeconds, true);
}

bool UIScrollView::drag(double dx, double dy)
{
    if (!beginDrag(dx, dy))
        return false;
    release();
    waitForScrollingToEnd();
    return true;
}

void UIScrollView::waitForScrollingToEnd()
{
    std::weak_ptr<UIView> weak = weak_from_this();
    // The limit of 600 frames is about ten seconds of run loop time. An animation that a callback
    // starts when the previous one ends is waited for as well.
    for (int frame = 0; frame < kScrollMaxWaitFrames; ++frame) {
        auto self = std::static_pointer_cast<UIScrollView>(weak.lock());
        if (!self || !self->m_animation)
            return;
        // The strong reference is given up before pumping, so the loop can release the view, and
        // the next round then notices that it is gone.
        self.reset();
        RunLoop::main().runFor(scrollFrameDuration());
    }
}

bool UIScrollView::scrollToTop()
{
    if (!m_scrollsToTop)
        return false;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->scrollViewShouldScrollToTop(*this))
        return false;
    std::shared_ptr<UIView> keep = shared_from_this();
    // Only y changes, and the top includes the inset. If the content is already there, no
    // animation starts and the delegate is still told that the top was reached.
    CGPoint top { contentOffset().x, minimumContentOffset().y };
    setContentOffset(top, true);
    waitForScrollingToEnd();
    // The delegate is looked up again because it may have been replaced or destroyed while the run
    // loop was pumped.
    if (auto after = m_delegate.lock())
        after->scrollViewDidScrollToTop(*this);
    return true;
}

// The animation flag is ignored and the zoom applies at once. The inner maximum at the clamp keeps
// its bounds in order even when the minimum scale exceeds the maximum.
void UIScrollView::setZoomScale(double scale, bool)
{
    auto delegate = m_delegate.lock();
    auto view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!view)
        return;
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    if (scale == m_zoomScale)
        return;
    // The unscaled size is read from the view each time (its owner may have
    // given it a new picture and size at scale 1), except at a zero scale,
    // where the frame says nothing of it.
    if (m_zoomScale > 0 && view->frame().width() > 0 && view->frame().height() > 0)
        m_zoomBaseSize = CGSize { view->frame().width() / m_zoomScale, view->frame().height() / m_zoomScale };
    else if (!m_zoomBaseSize)
        m_zoomBaseSize = view->frame().size;
    // A view of 200 by 100 at scale 2 has a base of 100 by 50, so scale 3 gives it 300 by 150. The
    // content size follows, and with it the scroll range.
    m_zoomScale = scale;
    CGRect zoomed = view->frame();
    zoomed.size = { m_zoomBaseSize->width * scale, m_zoomBaseSize->height * scale };
    view->setFrame(zoomed);
    view->setTransform({ scale, 0, 0, scale, 0, 0 });
    setContentSize(zoomed.size);
    delegate->scrollViewDidZoom(*this);
    delegate->scrollViewDidEndZooming(*this, view, scale);
}

bool UIScrollView::pinchZoom(double scale)
{
    auto delegate = m_delegate.lock();
    auto view = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    if (!view || scale <= 0 || m_maximumZoomScale <= m_minimumZoomScale || !isReachable())
        return false;
    delegate->scrollViewWillBeginZooming(*this, view);
    // The factor is relative to the present scale: a pinch of 1.5 at scale 2 asks for 3, which is
    // then clamped.
    setZoomScale(m_zoomScale * scale);
    return true;
}

void UIScrollView::zoomToRect(const CGRect& rect, bool animated)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The smaller ratio lets the whole rectangle fit: 100 by 100 in a frame of 320 by 480 asks for
    // 3.2, not 4.8.
    setZoomScale(std::min(frame().width() / rect.width(), frame().height() / rect.height()), animated);
    // The range is read after zooming, since the zoom changed the content size. The origin is
    // multiplied by the scale actually reached, which the limits may have held below the one asked
    // for.
    CGPoint low = minimumContentOffset();
    CGPoint high = maximumContentOffset();
    setContentOffset({ std::clamp(rect.minX() * m_zoomScale, low.x, high.x), std::clamp(rect.minY() * m_zoomScale, low.y, high.y) },
        animated);
}

void UIScrollView::replaceSlotView(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view, bool atBack)
{
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    // The count is taken after the old view has left, so the index is the end of the present list.
    // A null view just empties the slot.
    if (slot)
        insertSubview(slot, atBack ? 0 : subviews().size());
    setNeedsLayout();
}

void UIScrollView::setBackgroundView(std::shared_ptr<UIView> view)
{
    replaceSlotView(m_backgroundView, std::move(view), true);
    placeBackgroundView();
}

void UIScrollView::placeBackgroundView()
{
    // The bounds origin is the content offset, so at an offset of 300 the frame starts at 300 and
    // the view appears to stand still.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
}

void UIScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header)
{
    // The old header is detached before it leaves the view, and the new one is attached once it is
    // a subview. Passing null removes the header.
    if (m_refreshHeader) {
        static_cast<RefreshComponent&>(*m_refreshHeader).detach();
        m_refreshHeader->removeFromSuperview();
    }
    m_refreshHeader = std::move(header);
    if (m_refreshHeader) {
        addSubview(m_refreshHeader);
        static_cast<RefreshComponent&>(*m_refreshHeader).attach(std::static_pointer_cast<UIScrollView>(shared_from_this()));
    }
}

void UIScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer)
{
    if (m_refreshFooter) {
        static_cast<RefreshComponent&>(*m_refreshFooter).detach();
        m_refreshFooter->removeFromSuperview();
    }
    m_refreshFooter = std::move(footer);
    if (m_refreshFooter) {
        addSubview(m_refreshFooter);
        static_cast<RefreshComponent&>(*m_refreshFooter).attach(std::static_pointer_cast<UIScrollView>(shared_from_this()));
    }
}

std::string UIScrollView::describe() const
{
    std::string line = UIView::describe();
    auto offset = contentOffset();
    auto size = contentSize();
    line += " offset=" + describeNumber(offset.x) + "," + describeNumber(offset.y);
    line += " content=" + describeNumber(size.width) + "x" + describeNumber(size.height);
    // Paging, disabled scrolling and zoom are written only when they differ from the defaults.
    if (m_pagingEnabled)
        line += " paging";
    if (!m_scrollEnabled)
        line += " no-scroll";
    if (m_zoomScale != 1)
        line += " zoom=" + describeNumber(m_zoomScale);
    return line;
}

}
