#pragma once

#include "kit/fenk_parallax_header.h"
#include "kit/segmented_pager_pages.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/observable.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class OrvySegmentedPager;

// Selection events and the control's height; every method is optional.
class OrvySegmentedPagerDelegate {
public:
    virtual ~OrvySegmentedPagerDelegate() = default;
    virtual void segmentedPagerDidSelectView(OrvySegmentedPager&, const std::shared_ptr<platform::UIView>&) { }
    virtual void segmentedPagerDidSelectViewWithTitle(OrvySegmentedPager&, const std::string&) { }
    virtual void segmentedPagerDidSelectViewWithIndex(OrvySegmentedPager&, int64_t) { }
    // None: the control is 44 points high.
    virtual std::optional<double> heightForSegmentedControlInSegmentedPager(OrvySegmentedPager&) { return std::nullopt; }
};

// Pages, titles and images. The first two are required; a title of none
// shows as "Page <index>", and images are shown once any page has one.
class OrvySegmentedPagerDataSource {
public:
    virtual ~OrvySegmentedPagerDataSource() = default;
    virtual int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) = 0;
    virtual std::shared_ptr<platform::UIView> segmentedPagerViewForPageAtIndex(OrvySegmentedPager&, int64_t index) = 0;
    virtual std::optional<std::string> segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t) { return std::nullopt; }
    virtual platform::UIImagePtr segmentedPagerImageForSectionAtIndex(OrvySegmentedPager&, int64_t) { return nullptr; }
};

// A page view may adopt this to keep some of its scroll views out of the
// collapsing header's coordination.
class OrvySegmentedPagerScrollingPage {
public:
    virtual ~OrvySegmentedPagerScrollingPage() = default;
    virtual bool segmentedPagerShouldScrollWithView(OrvySegmentedPager&, platform::UIView& view) = 0;
};

// The vertical scroll view that carries a segmented pager under a parallax
// header. Scrolling up first collapses the header down to its minimum and
// only then scrolls the current page's content; scrolling down first brings
// the page's content back to its top and only then opens the header. It
// watches its own offset and the offsets of the inner scroll views whose
// pans work together with its own, and corrects them as they change.
class OrvyScrollView : public platform::UIScrollView,
                       public platform::UIScrollViewDelegate,
                       public platform::UIGestureRecognizerDelegate {
public:
    static std::shared_ptr<OrvyScrollView> make(const std::shared_ptr<OrvySegmentedPager>& pager);
    OrvyScrollView() = default;

    // How far the content may go up: it stops at an offset of -minimumHeigth.
    double minimumHeigth() const { return m_minimumHeigth; }
    void setMinimumHeigth(double height) { m_minimumHeigth = height; }
    std::shared_ptr<OrvySegmentedPager> segmentedPager() const { return m_segmentedPager.lock(); }
    std::function<void(double progress)> progressBlock;
    std::vector<std::shared_ptr<platform::UIView>> observedViews() const;
    // The current page's content is scrolled away from its top.
    bool isLocked() const { return m_lock; }

    void scrollViewDidScroll(platform::UIScrollView&) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;
    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& recognizer) override;
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::UIGestureRecognizer& own,
        platform::UIGestureRecognizer& other) override;

    std::string className() const override { return "OrvyScrollView"; }

private:
    void ownOffsetDidChange(const platform::CGPoint& oldOffset, const platform::CGPoint& newOffset);
    void innerOffsetDidChange(platform::UIScrollView& inner, const platform::CGPoint& oldOffset,
        const platform::CGPoint& newOffset);
    // Sets an offset without hearing it back.
    void correct(platform::UIScrollView& scrollView, const platform::CGPoint& offset);
    void stopWatching();

    double m_minimumHeigth { 0 };
    std::weak_ptr<OrvySegmentedPager> m_segmentedPager;
    std::vector<std::weak_ptr<platform::UIView>> m_observedViews;
    std::vector<std::shared_ptr<platform::KeyValueObservation>> m_innerObservations;
    std::shared_ptr<platform::KeyValueObservation> m_ownObservation;
    bool m_observing { false };
    bool m_lock { false };
};

// A segmented control (one segment per page) above or below a paging area,
// kept in step: a tap on a segment moves the pages, a swipe moves the
// selection. The parallax part wraps both in an OrvyScrollView with a
// parallax header above them (see OrvyScrollView). Every layout pass
// reloads the pages, so a data source hands back the same page views each
// time. Main thread only.
class OrvySegmentedPager : public platform::UIView {
public:
    static constexpr double kDefaultControlHeight = 44;
    enum ControlPosition : int64_t { ControlTop = 0, ControlBottom = 1 };

    static std::shared_ptr<OrvySegmentedPager> make(const platform::CGRect& frame = {});
    explicit OrvySegmentedPager(const platform::CGRect& frame);
    ~OrvySegmentedPager() override;

    const std::shared_ptr<platform::UISegmentedControl>& segmentedControl();
    const std::shared_ptr<SegmentedPagerPages>& pager();
    int64_t count() const { return m_count; }
    std::shared_ptr<OrvySegmentedPagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OrvySegmentedPagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<OrvySegmentedPagerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<OrvySegmentedPagerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    int64_t segmentedControlPosition() const { return m_position.get(); }
    void setSegmentedControlPosition(int64_t position);
    platform::UIEdgeInsets segmentedControlEdgeInsets() const { return m_insets; }
    void setSegmentedControlEdgeInsets(const platform::UIEdgeInsets& insets);

    void reloadData();
    void scrollToPageAtIndex(int64_t index, bool animated);
    std::shared_ptr<platform::UIView> selectedPage();
    void layoutSubviews() override;
    std::string className() const override { return "OrvySegmentedPager"; }

    // The parallax part. The outer scroll view is made on the first use of
    // any of these.
    std::shared_ptr<FenkParallaxHeader> parallaxHeader();
    double minimumHeaderHeight();
    void setMinimumHeaderHeight(double height);
    std::function<void(double)> progressBlock();
    void setProgressBlock(std::function<void(double)> block);
    const std::shared_ptr<OrvyScrollView>& scrollView();
    bool changeContainerFrame() const { return m_changeContainerFrame; }
    void setParallaxHeaderView(const std::shared_ptr<platform::UIView>& view, int64_t mode, double height);
    void updateParallaxHeaderViewHeight(double height);

private:
    double controlHeight();
    void layoutWithHeight(double height);
    void changedToIndex(int64_t index);
    void pageControlValueChanged();
    void resizePageArea();
    void moveControl();

    std::shared_ptr<platform::UISegmentedControl> m_segmentedControl;
    std::shared_ptr<SegmentedPagerPages> m_pager;
    int64_t m_count { 0 };
    std::weak_ptr<OrvySegmentedPagerDelegate> m_delegate;
    std::weak_ptr<OrvySegmentedPagerDataSource> m_dataSource;
    platform::ObservableProperty<int64_t> m_position { ControlTop };
    platform::UIEdgeInsets m_insets;
    bool m_followSwipe { false };
    std::shared_ptr<OrvyScrollView> m_scrollView;
    bool m_changeContainerFrame { false };
    std::shared_ptr<platform::KeyValueObservation> m_positionObservation;
};

}
