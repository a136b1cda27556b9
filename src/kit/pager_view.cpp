/*
 * Drives paging from the content offset: an observation feeds each horizontal change to
 * didScrollFromPosition, which either loads pages for a move that has begun or settles on a page
 * and drops the far ones. m_index changes on settling or when a reload clamps it, so during a move
 * it still names the page being left. m_pages holds the attached views by index, and m_count
 * bounds what may be loaded. A reload rebuilds all three before the content size is set, because
 * the size observation places the offset from m_index.
 */
#include "kit/pager_view.h"

#include <algorithm>
#include <cmath>

namespace sprout {

namespace {

constexpr double kPagerTabBarHeight = 49;

}

std::shared_ptr<OrvyPagerView> OrvyPagerView::create(const CGRect& frame)
{
    auto pager = std::make_shared<OrvyPagerView>(frame);
    // Observing has to wait until a shared_ptr owns the pager: inside the constructor
    // weak_from_this() is still empty.
    pager->startObserving();
    return pager;
}

OrvyPagerView::OrvyPagerView()
    : OrvyPagerView(CGRect {})
{
}

OrvyPagerView::OrvyPagerView(const CGRect& frame)
    : UIScrollView(frame)
{
    setScrollsToTop(false);
    setPagingEnabled(true);
    setDirectionalLockEnabled(true);
    setBounces(false);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setKeyboardDismissMode(platform::UIScrollViewKeyboardDismissMode::OnDrag);
}

void OrvyPagerView::startObserving()
{
    if (m_offsetObservation)
        return;
    // The pager owns both observations, so their callbacks hold it weakly; a strong capture would
    // form a cycle.
    std::weak_ptr<UIView> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<OrvyPagerView>(weak.lock()); };
    m_offsetObservation = observeContentOffset(weak, [self](const CGPoint& from, const CGPoint& to) {
        if (auto pager = self(); pager && from.x != to.x)
            pager->didScrollFromPosition(from.x, to.x);
    });
    // A new content size puts the offset back on the current page: with index 2 and a width going
    // from 320 to 375, it becomes 750.
    m_sizeObservation = observeContentSize(weak, [self](const platform::CGSize&, const platform::CGSize&) {
        if (auto pager = self())
            pager->setContentOffset({ static_cast<double>(pager->m_index) * pager->bounds().width(), 0 });
    });
}

void OrvyPagerView::setDelegate(std::weak_ptr<OrvyPagerViewDelegate> delegate)
{
    m_pagerDelegate = delegate;
    UIScrollView::setDelegate(std::move(delegate));
}

void OrvyPagerView::setTransitionStyle(OrvyPagerTransitionStyle style)
{
    m_transitionStyle = style;
    setScrollEnabled(style != OrvyPagerTransitionStyle::Tab);
}

std::shared_ptr<UIView> OrvyPagerView::selectedPage() const
{
    auto it = m_pages.find(m_index);
    return it == m_pages.end() ? nullptr : it->second;
}

void OrvyPagerView::setFrame(const CGRect& frame)
{
    UIScrollView::setFrame(frame);
    reloadData();
}

void OrvyPagerView::reloadData()
{
    startObserving();
    for (auto& [index, page] : m_pages)
        page->removeFromSuperview();
    // The views are detached first, since clearing the map alone would leave them in the view
    // tree.
    m_pages.clear();

    m_count = 1;
    if (auto source = dataSource())
        if (auto answered = source->numberOfPagesInPagerView(*this))
            m_count = std::max<int64_t>(*answered, 0);
    // A shorter list keeps the index on its last page rather than past it.
    m_index = std::clamp<int64_t>(m_index, 0, std::max<int64_t>(m_count - 1, 0));

    // Needs the clamped index. If five pages shrink to three, index 4 becomes 2; with no pages it
    // is 0 and nothing loads.
    loadPagesAround(m_index);
    setContentSize({ bounds().width() * static_cast<double>(m_count), bounds().height() });
    double restingX = static_cast<double>(m_index) * bounds().width();
    if (contentOffset().x > restingX)
        setContentOffset({ restingX, 0 });
}

void OrvyPagerView::loadPagesAround(int64_t index)
{
    loadPageAtIndex(index);
    if (m_transitionStyle == OrvyPagerTransitionStyle::Scroll && !m_isOffPerLoad) {
        loadPageAtIndex(index - 1);
        loadPageAtIndex(index + 1);
    }
}

double OrvyPagerView::pageHeight() const
{
    return bounds().height() - (m_haveTabBar ? kPagerTabBarHeight : 0);
}

void OrvyPagerView::loadPageAtIndex(int64_t index)
{
    // Neighbours are requested without a range check, so -1 and m_count end here. An index already
    // in the map keeps its view.
    if (index < 0 || index >= m_count || m_pages.contains(index))
        return;
    auto source = dataSource();
    auto page = source ? source->pagerViewViewForPageAtIndex(*this, index) : nullptr;
    // A missing page is not recorded, so the next move toward it asks the data source again.
    if (!page)
        return;
    page->setFrame({ static_cast<double>(index) * bounds().width(), 0, bounds().width(), pageHeight() });
    addSubview(page);
    m_pages[index] = page;
}

void OrvyPagerView::unLoadHiddenPages()
{
    bool keepNeighbours = m_transitionStyle != OrvyPagerTransitionStyle::Tab;
    // With index 3 the scroll style keeps 2, 3 and 4, while the tab style keeps 3 alone.
    std::erase_if(m_pages, [&](const auto& entry) {
        int64_t page = entry.first;
        bool keep = page == m_index || (keepNeighbours && (page == m_index - 1 || page == m_index + 1));
        if (!keep)
            entry.second->removeFromSuperview();
        return !keep;
    });
}

void OrvyPagerView::setIndex(int64_t index)
{
    // The index is set before the delegate is told, so index() and selectedPage() answer for the
    // new page. Pruning compares against it too.
    m_index = index;
    if (auto d = pagerDelegate())
        d->pagerViewDidMoveToPageAtIndex(*this, index);
    unLoadHiddenPages();
}

void OrvyPagerView::willMovePageToIndex(int64_t index)
{
    if (index == m_index)
        return;
    // Loading comes before the delegate call, so a page the data source supplies is already
    // attached when the delegate hears of the move.
    loadPagesAround(index);
    if (auto d = pagerDelegate())
        d->pagerViewWillMoveToPageAtIndex(*this, index);
}

void OrvyPagerView::didScrollFromPosition(double fromX, double toX)
{
    auto from = static_cast<int64_t>(fromX);
    auto to = static_cast<int64_t>(toX);
    auto width = static_cast<int64_t>(bounds().width());
    if (width <= 0)
        return;
    // Offsets are cut to whole points, and a multiple of the width counts as rest: at width 320,
    // 640 settles on page 2.
    if (to % width == 0) {
        setIndex(to / width);
        return;
    }
    for (int64_t i = 0; i < m_count; ++i) {
        // Crossing a page's middle begins a move. At width 320 the middle of page 0 is 160, so
        // going from 150 to 170 heads for page 1 and going from 170 to 150 heads for page 0.
        auto middle = static_cast<int64_t>((static_cast<double>(i) + 0.5) * frame().width());
        if (from <= middle && middle < to) {
            willMovePageToIndex(i + 1);
            return;
        }
        if (to <= middle && middle < from) {
            willMovePageToIndex(i);
            return;
        }
    }
}

void OrvyPagerView::showPageAtIndex(int64_t index, bool animated)
{
    // The page is loaded before the offset changes; the offset observation then settles the index
    // on arrival.
    willMovePageToIndex(index);
    CGPoint target { static_cast<double>(index) * frame().width(), 0 };
    if (animated && m_transitionStyle != OrvyPagerTransitionStyle::Tab)
        setContentOffset(target, true);
    else
        setContentOffset(target);
}

void OrvyPagerView::registerClass(PageFactory factory, const std::string& identifier)
{
    m_registration[identifier] = std::move(factory);
}

std::shared_ptr<UIView> OrvyPagerView::dequeueReusablePageWithIdentifier(const std::string& identifier)
{
    // The queue keeps each view it hands out, and a view is free again once it has no superview.
    // Attach one before asking for the next, or the same view comes back.
    for (const auto& [reuse, view] : m_reuseQueue)
        if (reuse == identifier && !view->superview())
            return view;
    std::shared_ptr<UIView> made;
    if (auto it = m_registration.find(identifier); it != m_registration.end() && it->second)
        made = it->second();
    if (!made)
        made = UIView::make();
    m_reuseQueue.emplace_back(identifier, made);
    return made;
}

std::string OrvyPagerView::reuseIdentifierOf(const UIView& view) const
{
    for (const auto& [reuse, made] : m_reuseQueue)
        if (made.get() == &view)
            return reuse;
    return {};
}

}
