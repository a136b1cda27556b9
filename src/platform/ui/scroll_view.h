#pragma once

#include "platform/ui/observable.h"
#include "platform/ui/view.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout::platform {

class Timer;
class UIScrollView;
class RefreshHeader;
class RefreshFooter;

class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) { }
    virtual void scrollViewWillBeginDragging(UIScrollView&) { }
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) { }
    virtual void scrollViewDidEndDecelerating(UIScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) { }
    virtual bool scrollViewShouldScrollToTop(UIScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView&) { }
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(UIScrollView&, const std::shared_ptr<UIView>& /*view*/) { }
    virtual void scrollViewDidZoom(UIScrollView&) { }
    virtual void scrollViewDidEndZooming(UIScrollView&, const std::shared_ptr<UIView>& /*view*/, double /*scale*/) { }
};

enum class UIScrollViewKeyboardDismissMode { None, OnDrag, Interactive };

inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

// A view whose bounds origin is the content offset: its subviews are the
// content, moved by scrolling. A finger is played by drag(); animations
// (deceleration, animated offsets) run on the main run loop's clock in steps
// of a sixtieth of a second and also while a drag is tracked.
class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(const CGRect& frame);
    ~UIScrollView() override;

    // Content. The offset is the bounds origin; the observers of each
    // property hear old and new values.
    CGPoint contentOffset() const { return m_contentOffset.get(); }
    void setContentOffset(const CGPoint& offset);
    // Animated: moves over a quarter of a second, then tells the delegate
    // scrollViewDidEndScrollingAnimation. An offset equal to the current
    // one does nothing.
    void setContentOffset(const CGPoint& offset, bool animated);
    CGSize contentSize() const { return m_contentSize.get(); }
    void setContentSize(const CGSize& size) { m_contentSize.set(size); }
    UIEdgeInsets contentInset() const { return m_contentInset.get(); }
    void setContentInset(const UIEdgeInsets& inset) { m_contentInset.set(inset); }
    std::shared_ptr<KeyValueObservation> observeContentOffset(std::weak_ptr<const void> observer,
        ObservableProperty<CGPoint>::Handler handler);
    std::shared_ptr<KeyValueObservation> observeContentSize(std::weak_ptr<const void> observer,
        ObservableProperty<CGSize>::Handler handler);
    std::shared_ptr<KeyValueObservation> observeContentInset(std::weak_ptr<const void> observer,
        ObservableProperty<UIEdgeInsets>::Handler handler);
    // Told true when a finger starts dragging and false when it lets go,
    // before the delegate hears of the release.
    std::shared_ptr<KeyValueObservation> observeDragging(std::weak_ptr<const void> observer,
        ObservableProperty<bool>::Handler handler);
    // The offsets the content may rest at (insets included).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Behaviour.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool value) { m_alwaysBounceVertical = value; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool value) { m_alwaysBounceHorizontal = value; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool enabled) { m_directionalLock = enabled; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool value) { m_scrollsToTop = value; }
    UIScrollViewKeyboardDismissMode keyboardDismissMode() const { return m_keyboardDismissMode; }
    void setKeyboardDismissMode(UIScrollViewKeyboardDismissMode mode) { m_keyboardDismissMode = mode; }
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }

    // State of the finger and of the motion.
    bool isTracking() const { return m_dragging.get(); }
    bool isDragging() const { return m_dragging.get(); }
    bool isDecelerating() const { return m_decelerating; }
    // The pan of the drag under way or last made: the finger's movement since
    // it went down and its speed in points per second at the last move.
    CGPoint panTranslation() const { return m_panTranslation; }
    CGPoint panVelocity() const { return m_panVelocity; }

    // Zoom. The delegate's viewForZoomingInScrollView is scaled; its size at
    // scale 1 is taken when zooming first starts.
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
    double zoomScale() const { return m_zoomScale; }
    // Clamped to the limits; does nothing without a view for zooming.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle (in the zoomed view's unscaled coordinates)
    // fills the bounds as far as the limits allow, and scrolls to it.
    void zoomToRect(const CGRect& rect, bool animated);
    // A person's pinch by the factor: the delegate hears that zooming
    // begins, then the zoom changes within the limits. False when the view
    // cannot zoom (no view for zooming, no room between the limits) or
    // cannot be reached.
    bool pinchZoom(double scale);

    // Finger and status-bar actions, for drivers and tests. drag() puts a
    // finger down, moves it by (dx, dy) in steps of at most 20 points a
    // sixtieth of a second apart, with the run loop in Tracking mode, and
    // lets go; the content then decelerates (to the nearest page when
    // paging) or springs back inside its range, on the run loop, and drag()
    // pumps the loop until it rests. False when scrolling is disabled or
    // the view cannot be reached.
    bool drag(double dx, double dy);
    // The same without letting go or pumping afterwards: the finger stays
    // down until release().
    bool beginDrag(double dx, double dy);
    void release();
    // A tap on the status bar: scrolls to the top when allowed.
    bool scrollToTop();
    // Pumps the run loop until no animation of this view is running.
    void waitForScrollingToEnd();
    bool isAnimating() const { return m_animation != nullptr; }

    // Pull-to-refresh header and load-more footer; each is a subview placed
    // above or below the content. Setting one replaces the one before.
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_refreshHeader; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_refreshFooter; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    // A view behind the content that stays in place while it scrolls (lists).
    const std::shared_ptr<UIView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    std::string className() const override { return "UIScrollView"; }
    std::string describe() const override;

protected:
    // Called after every change of the offset, before its observers and the
    // delegate hear of it: subclasses realise the content now in view.
    virtual void contentOffsetDidChange() { }
    // Puts the view in the slot, in place of the one there before, as the
    // backmost or frontmost subview.
    void replaceSlotView(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view, bool atBack);
    // Keeps the background view over the visible part; subclasses call it
    // when they lay out.
    void placeBackgroundView();

private:
    struct Animation;
    void startAnimation(const CGPoint& target, double seconds, bool decelerating);
    void stopAnimation();
    void animationStep();
    void moveFinger(double dx, double dy);
    CGPoint restingOffsetAfterRelease() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    ObservableProperty<CGPoint> m_contentOffset;
    ObservableProperty<CGSize> m_contentSize;
    ObservableProperty<UIEdgeInsets> m_contentInset;
    ObservableProperty<bool> m_dragging { false };
    std::weak_ptr<UIScrollViewDelegate> m_delegate;
    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_directionalLock { false };
    bool m_showsVerticalIndicator { true };
    bool m_showsHorizontalIndicator { true };
    bool m_scrollsToTop { true };
    UIScrollViewKeyboardDismissMode m_keyboardDismissMode { UIScrollViewKeyboardDismissMode::None };
    double m_decelerationRate { UIScrollViewDecelerationRateNormal };
    bool m_decelerating { false };
    CGPoint m_panTranslation;
    CGPoint m_panVelocity;
    CGPoint m_dragStartOffset;
    double m_minimumZoomScale { 1 };
    double m_maximumZoomScale { 1 };
    double m_zoomScale { 1 };
    std::optional<CGSize> m_zoomBaseSize;
    std::unique_ptr<Animation> m_animation;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<RefreshHeader> m_refreshHeader;
    std::shared_ptr<RefreshFooter> m_refreshFooter;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIScrollView;
using platform::UIScrollViewDelegate;
}
