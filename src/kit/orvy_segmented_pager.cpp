/*
 * Shows swipeable pages with a segmented control, optionally under a collapsing header. The
 * control and the page area are built on first use and drive each other: a tap moves the pages,
 * and a finished page move updates the selection and then tells the delegate. Asking for the
 * scroll view or a header property moves the pages into an outer scroll view. That view watches
 * scroll views inside the pages and shares one drag between header and content by undoing
 * whichever movement is not yet due. Create the objects through make(), since their setup needs
 * shared ownership.
 */
#include "kit/orvy_segmented_pager.h"

#include "kit/segment_selection_store.h"

#include "platform/ui/layout_constraint.h"
#include "platform/ui/scroll_view_pan.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sprout {

using namespace platform;

// ---- OrvyScrollView ----

std::shared_ptr<OrvyScrollView> OrvyScrollView::make(const std::shared_ptr<OrvySegmentedPager>& pager)
{
    auto scroll = UIView::make<OrvyScrollView>();
    scroll->m_segmentedPager = pager;
    scroll->setDelegate(scroll);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDirectionalLockEnabled(true);
    scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scroll->setAccessibilityIdentifier("OrvyScrollView");
    scrollViewPanGestureRecognizer(*scroll)->setDelegate(scroll);
    // The observation is stored in the view itself, so its callback holds the view weakly; a
    // strong capture would keep the view alive through its own member.
    std::weak_ptr<OrvyScrollView> weak = scroll;
    scroll->m_ownObservation = scroll->observeContentOffset(weak, [weak](const CGPoint& oldOffset, const CGPoint& newOffset) {
        if (auto self = weak.lock())
            self->ownOffsetDidChange(oldOffset, newOffset);
    });
    return scroll;
}

std::vector<std::shared_ptr<UIView>> OrvyScrollView::observedViews() const
{
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& weak : m_observedViews)
        if (auto view = weak.lock())
            views.push_back(view);
    return views;
}

// Sets an offset without the two offset handlers taking it for a user's scroll. The earlier flag
// value is put back, so a nested call leaves it as it was.
void OrvyScrollView::correct(UIScrollView& scrollView, const CGPoint& offset)
{
    bool was = m_observing;
    m_observing = false;
    scrollView.setContentOffset(offset);
    m_observing = was;
}

// Offsets rise towards minus the minimum height as the header collapses: with a minimum of 50, an
// offset of -30 is set back to -50. The header is positioned after this, so the progress reported
// belongs to the corrected offset.
void OrvyScrollView::scrollViewDidScroll(UIScrollView&)
{
    // The header never collapses past its minimum.
    // (0 - minimum: a minimum of 0 stops it at 0, not at a negative zero.)
    if (contentOffset().y >= -m_minimumHeigth)
        correct(*this, { contentOffset().x, 0 - m_minimumHeigth });
    UIScrollViewParallaxHeader::shouldPositionParallaxHeader(*this);
    if (progressBlock) {
        auto header = UIScrollViewParallaxHeader::parallaxHeader(*this);
        progressBlock(header ? header->progress() : 0);
    }
}

// Relies on m_lock, which innerOffsetDidChange() sets while the page's content is scrolled away
// from its top.
void OrvyScrollView::ownOffsetDidChange(const CGPoint& oldOffset, const CGPoint& newOffset)
{
    if (!m_observing || oldOffset.y == newOffset.y)
        return;
    // The page's content scrolls back to its top before the header opens.
    if (newOffset.y < oldOffset.y && m_lock)
        correct(*this, oldOffset);
}

// Takes the page's own inset into account when finding its top. For example, with no inset, a
// minimum of 50 and this view at -120, a page moving from 0 to 8 is put back to 0 because the
// header still has room to collapse. A page pulled to -5 is pinned at 0, which leaves that pull to
// the header.
void OrvyScrollView::innerOffsetDidChange(UIScrollView& inner, const CGPoint& oldOffset, const CGPoint& newOffset)
{
    if (!m_observing || oldOffset.y == newOffset.y)
        return;
    double top = 0 - inner.contentInset().top;
    m_lock = newOffset.y > top;
    // The header collapses before the page's content scrolls.
    if (contentOffset().y < -m_minimumHeigth && newOffset.y > oldOffset.y && m_lock)
        correct(inner, oldOffset);
    if (!m_lock)
        correct(inner, { inner.contentOffset().x, top });
}

// Watching lasts for one scroll; the next drag registers its views again in
// shouldRecognizeSimultaneouslyWithGestureRecognizer().
void OrvyScrollView::scrollViewDidEndDecelerating(UIScrollView&)
{
    m_lock = false;
    stopWatching();
}

void OrvyScrollView::stopWatching()
{
    for (const auto& observation : m_innerObservations)
        observation->invalidate();
    m_innerObservations.clear();
    m_observedViews.clear();
}

// Judges only this view's own pan; other recognizers may begin. Equal speeds, such as 300 both
// ways, still count as vertical.
bool OrvyScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
    if (!pan || recognizer.view().get() != this)
        return true;
    // A mainly horizontal pan belongs to the pages.
    CGPoint velocity = pan->velocityInView(this);
    return !(std::abs(velocity.x) > std::abs(velocity.y));
}

// Besides answering, this is where the views to watch are collected. A page may refuse a view,
// which is then neither scrolled along with nor observed. A view already recorded returns early,
// so its offset is not observed twice and corrected twice.
bool OrvyScrollView::shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer& other)
{
    auto view = other.view();
    if (!view)
        return false;
    if (auto pager = m_segmentedPager.lock()) {
        auto page = std::dynamic_pointer_cast<OrvySegmentedPagerScrollingPage>(pager->selectedPage());
        if (page && !page->segmentedPagerShouldScrollWithView(*pager, *view))
            return false;
    }
    for (const auto& weak : m_observedViews)
        if (weak.lock() == view)
            return true;
    m_observedViews.push_back(view);
    if (auto inner = std::dynamic_pointer_cast<UIScrollView>(view)) {
        std::weak_ptr<OrvyScrollView> weakSelf = std::static_pointer_cast<OrvyScrollView>(shared_from_this());
        std::weak_ptr<UIScrollView> weakInner = inner;
        m_innerObservations.push_back(inner->observeContentOffset(weakSelf,
            [weakSelf, weakInner](const CGPoint& oldOffset, const CGPoint& newOffset) {
                auto self = weakSelf.lock();
                auto scroll = weakInner.lock();
                if (self && scroll)
                    self->innerOffsetDidChange(*scroll, oldOffset, newOffset);
            }));
        // Other kinds of view are recorded too, but have no offset to follow, so they do not
        // switch the handlers on.
        m_observing = true;
    }
    return true;
}

// ---- OrvySegmentedPager ----

OrvySegmentedPager::OrvySegmentedPager(const CGRect& frame)
    : UIView(frame)
{
}

OrvySegmentedPager::~OrvySegmentedPager() = default;

// The lazy getters and reloadData() call shared_from_this(), which needs an object already owned
// by a shared pointer.
std::shared_ptr<OrvySegmentedPager> OrvySegmentedPager::make(const CGRect& frame)
{
    return UIView::make<OrvySegmentedPager>(frame);
}

// The first call does more than create the control: it clears the insets and runs a full
// reloadData(), which builds the page area as well. The member is assigned before that, because
// the reload calls this method again and would otherwise recurse.
const std::shared_ptr<UISegmentedControl>& OrvySegmentedPager::segmentedControl()
{
    if (m_segmentedControl)
        return m_segmentedControl;
    m_segmentedControl = UIView::make<UISegmentedControl>();
    m_segmentedControl->setAccessibilityIdentifier("OrvySegmentedPager.control");
    SegmentSelectionStore::attach(*m_segmentedControl);
    auto self = std::static_pointer_cast<OrvySegmentedPager>(shared_from_this());
    m_segmentedControl->addTarget(targetAction(self, &OrvySegmentedPager::pageControlValueChanged), UIControlEventValueChanged);
    addSubview(m_segmentedControl);
    m_followSwipe = true;
    setSegmentedControlEdgeInsets({});
    return m_segmentedControl;
}

const std::shared_ptr<SegmentedPagerPages>& OrvySegmentedPager::pager()
{
    if (m_pager)
        return m_pager;
    m_pager = SegmentedPagerPages::make();
    // The callbacks are stored in the page area, which this object owns, so they hold it weakly to
    // avoid a cycle.
    std::weak_ptr<OrvySegmentedPager> weak = std::static_pointer_cast<OrvySegmentedPager>(shared_from_this());
    m_pager->numberOfPages = [weak] {
        auto self = weak.lock();
        return self ? self->m_count : 0;
    };
    m_pager->viewForPage = [weak](int64_t index) -> std::shared_ptr<UIView> {
        auto self = weak.lock();
        auto source = self ? self->dataSource() : nullptr;
        return source ? source->segmentedPagerViewForPageAtIndex(*self, index) : nullptr;
    };
    m_pager->onWillMoveToPage = [weak](int64_t index) {
        auto self = weak.lock();
        // A tap does not bounce the selection through the pages in between.
        if (self && self->m_followSwipe)
            SegmentSelectionStore::select(*self->segmentedControl(), index);
    };
    m_pager->onDidMoveToPage = [weak](int64_t index) {
        auto self = weak.lock();
        if (!self)
            return;
        // Sets the final selection even after a tap, when following was off. Following resumes
        // only once the delegate has been told.
        SegmentSelectionStore::select(*self->segmentedControl(), index);
        self->changedToIndex(index);
        self->m_followSwipe = true;
    };
    m_pager->onFrameChange = [weak] {
        // resizePageArea() changes this same frame; the flag keeps its own change from starting it
        // again.
        if (auto self = weak.lock(); self && self->m_changeContainerFrame)
            self->resizePageArea();
    };
    addSubview(m_pager);
    return m_pager;
}

void OrvySegmentedPager::setSegmentedControlPosition(int64_t position)
{
    m_position.set(position);
    // Keeps the control's present height instead of asking the delegate again.
    layoutWithHeight(segmentedControl()->frame().height());
}

void OrvySegmentedPager::setSegmentedControlEdgeInsets(const UIEdgeInsets& insets)
{
    // Making the control resets the insets; make it first so that the
    // caller's insets are the ones kept.
    if (!m_segmentedControl)
        segmentedControl();
    m_insets = insets;
    reloadData();
}

double OrvySegmentedPager::controlHeight()
{
    auto delegate = m_delegate.lock();
    auto height = delegate ? delegate->heightForSegmentedControlInSegmentedPager(*this) : std::nullopt;
    // Used both when there is no delegate and when the delegate gives no height.
    return height.value_or(kDefaultControlHeight);
}

void OrvySegmentedPager::reloadData()
{
    // Keeps this object alive while the delegate and data source run, even if they drop their last
    // reference to it.
    auto keep = shared_from_this();
    layoutWithHeight(controlHeight());
    auto source = m_dataSource.lock();
    // Without a source the count is 0, so the loop below never touches the null pointer. The page
    // area reads the same count through its callback, so it must be set before the reload at the
    // end.
    m_count = source ? std::max<int64_t>(source->numberOfPagesInSegmentedPager(*this), 0) : 0;
    std::vector<std::string> titles;
    std::vector<UIImagePtr> images;
    for (int64_t i = 0; i < m_count; ++i) {
        std::string title = "Page " + std::to_string(i);
        if (auto given = source->segmentedPagerTitleForSectionAtIndex(*this, i))
            title = *given;
        titles.push_back(title);
        if (auto image = source->segmentedPagerImageForSectionAtIndex(*this, i))
            images.push_back(image);
    }
    const auto& control = segmentedControl();
    // Read before the segments are removed, so the selection can be restored on the new ones.
    int64_t selected = control->selectedSegmentIndex();
    control->removeAllSegments();
    // A single image is enough to switch the whole control to images; titles are then not shown.
    if (!images.empty()) {
        for (size_t i = 0; i < images.size(); ++i)
            control->insertSegmentWithImage(images[i], int64_t(i));
    } else {
        for (size_t i = 0; i < titles.size(); ++i)
            control->insertSegmentWithTitle(titles[i], int64_t(i));
    }
    // With 3 segments, an old selection of 5 becomes 2 and -1 becomes 0. The check is needed
    // because std::clamp requires its upper bound not to be below the lower one.
    if (control->numberOfSegments() > 0)
        control->setSelectedSegmentIndex(std::clamp<int64_t>(selected, 0, control->numberOfSegments() - 1));
    pager()->reloadData();
}

// Both positions give the pages the same height. In a 320 by 480 frame with height 44 and insets
// of 10 above and 6 below, the pages get 420: at the top the control sits at y 10 and the pages at
// 60; at the bottom the pages sit at 0 and the control at 430.
void OrvySegmentedPager::layoutWithHeight(double height)
{
    CGSize size = frame().size;
    const UIEdgeInsets& in = m_insets;
    bool top = m_position.get() == ControlTop;
    segmentedControl()->setFrame({ in.left, top ? in.top : size.height - height - in.bottom, size.width - in.left - in.right, height });
    pager()->setFrame({ 0, top ? in.top + height + in.bottom : 0, size.width, size.height - height - in.top - in.bottom });
}

void OrvySegmentedPager::layoutSubviews()
{
    UIView::layoutSubviews();
    // Every layout pass asks the data source again for the count, titles and images, so those
    // answers should be cheap.
    reloadData();
    layoutIfNeeded();
}

void OrvySegmentedPager::scrollToPageAtIndex(int64_t index, bool animated)
{
    SegmentSelectionStore::select(*segmentedControl(), index);
    pager()->showPageAtIndex(index, animated);
}

std::shared_ptr<UIView> OrvySegmentedPager::selectedPage()
{
    return pager()->selectedPage();
}

void OrvySegmentedPager::pageControlValueChanged()
{
    // Must precede the move, whose callbacks read the flag; the end of the move sets it again.
    m_followSwipe = false;
    pager()->showPageAtIndex(segmentedControl()->selectedSegmentIndex(), true);
}

// Holds the delegate strongly across the three calls, so it cannot disappear between them.
void OrvySegmentedPager::changedToIndex(int64_t index)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    delegate->segmentedPagerDidSelectViewWithIndex(*this, index);
    delegate->segmentedPagerDidSelectViewWithTitle(*this, segmentedControl()->titleForSegmentAtIndex(index));
    delegate->segmentedPagerDidSelectView(*this, selectedPage());
}

// The first call changes the view hierarchy: the pages move from this view into the new scroll
// view, and the control goes with them only when it is at the top.
const std::shared_ptr<OrvyScrollView>& OrvySegmentedPager::scrollView()
{
    if (m_scrollView)
        return m_scrollView;
    auto self = std::static_pointer_cast<OrvySegmentedPager>(shared_from_this());
    m_scrollView = OrvyScrollView::make(self);
    m_scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(m_scrollView);
    m_scrollView->addSubview(pager());
    if (m_position.get() == ControlTop)
        m_scrollView->addSubview(segmentedControl());
    LayoutViewDictionary views { { "v", m_scrollView } };
    // The constraints tie the scroll view to this view's edges, so it must already be a subview.
    for (const char* format : { "H:|-0-[v]-0-|", "V:|-0-[v]-0-|" })
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    std::weak_ptr<OrvySegmentedPager> weak = self;
    m_positionObservation = m_position.observe(weak, [weak](const int64_t&, const int64_t&) {
        if (auto pager = weak.lock())
            pager->moveControl();
    });
    // Set last, once m_scrollView exists, because resizePageArea() reads it.
    m_changeContainerFrame = true;
    return m_scrollView;
}

void OrvySegmentedPager::resizePageArea()
{
    m_changeContainerFrame = false;
    const auto& pages = pager();
    double controlHeight = segmentedControl()->frame().height();
    CGRect f = pages->frame();
    // The pages fill what is left when the header is at its minimum: a scroll view of 600 with a
    // control of 44, a minimum of 50 and no insets leaves 506.
    double height = m_scrollView->frame().height() - controlHeight - m_scrollView->minimumHeigth() - m_insets.top - m_insets.bottom;
    pages->setFrame({ f.origin.x, f.origin.y, f.width(), height });
    auto header = UIScrollViewParallaxHeader::parallaxHeader(*m_scrollView);
    double headerHeight = header ? header->frame().height() : 0;
    // The extra content height is the distance the header can collapse: a frame of 600 with a
    // header of 200 and a minimum of 50 gives 750.
    m_scrollView->setContentSize({ frame().width(), frame().height() + headerHeight - m_scrollView->minimumHeigth() });
    m_changeContainerFrame = true;
}

// Runs when the position changes after scrollView() has been built. Adding the control to its new
// parent also takes it out of the old one.
void OrvySegmentedPager::moveControl()
{
    // At the bottom the control stays put while the content scrolls.
    if (m_position.get() == ControlBottom)
        addSubview(segmentedControl());
    else
        scrollView()->addSubview(segmentedControl());
}

// Like the other header accessors below, this builds the outer scroll view if needed, so even
// reading a value moves the pages into it.
std::shared_ptr<FenkParallaxHeader> OrvySegmentedPager::parallaxHeader()
{
    return UIScrollViewParallaxHeader::parallaxHeader(*scrollView());
}

double OrvySegmentedPager::minimumHeaderHeight()
{
    return scrollView()->minimumHeigth();
}

void OrvySegmentedPager::setMinimumHeaderHeight(double height)
{
    scrollView()->setMinimumHeigth(height);
}

std::function<void(double)> OrvySegmentedPager::progressBlock()
{
    return scrollView()->progressBlock;
}

void OrvySegmentedPager::setProgressBlock(std::function<void(double)> block)
{
    scrollView()->progressBlock = std::move(block);
}

void OrvySegmentedPager::setParallaxHeaderView(const std::shared_ptr<UIView>& view, int64_t mode, double height)
{
    UIScrollViewParallaxHeader::setParallaxHeaderView(*scrollView(), view, mode, height);
}

void OrvySegmentedPager::updateParallaxHeaderViewHeight(double height)
{
    UIScrollViewParallaxHeader::updateParallaxHeaderViewHeight(*scrollView(), height);
}

}
