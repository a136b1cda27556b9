/*
 * Lays pages out one width apart in a scroll view and turns page numbers into offsets and back.
 * m_currentPage changes when a move rests or a reload clamps it, while m_crossedPage follows the
 * offset during a move so that a crossing is reported once. Reloads, showPageAtIndex and the
 * scroll callbacks all load through loadAround; didComeToRest then settles both indexes, lets far
 * pages go and reports. numberOfPages and viewForPage have to be set before reloadData, which
 * empties the slots and asks them again.
 */
#include "kit/segmented_pager_pages.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

namespace {

constexpr double kTabBarHeight = 49;

}

std::shared_ptr<SegmentedPagerPages> SegmentedPagerPages::make()
{
    auto pages = UIView::make<SegmentedPagerPages>();
    pages->m_scrollView = UIView::make<UIScrollView>();
    pages->m_scrollView->setPagingEnabled(true);
    pages->m_scrollView->setShowsHorizontalScrollIndicator(false);
    pages->m_scrollView->setDelegate(pages);
    pages->m_scrollView->setAccessibilityIdentifier("SegmentedPagerPages.scroll");
    pages->addSubview(pages->m_scrollView);
    return pages;
}

std::shared_ptr<UIView> SegmentedPagerPages::selectedPage() const
{
    if (m_currentPage < 0 || m_currentPage >= int64_t(m_pages.size()))
        return nullptr;
    return m_pages[size_t(m_currentPage)];
}

void SegmentedPagerPages::reloadData()
{
    // A page that has since been put into some other view is left there.
    for (const auto& page : m_pages)
        if (page && page->superview() == m_scrollView)
            page->removeFromSuperview();
    m_pages.clear();
    int64_t count = numberOfPages ? std::max<int64_t>(numberOfPages(), 0) : 0;
    m_pages.resize(size_t(count));
    // Five pages shrinking to three take index 4 to 2. The inner max keeps the upper bound at 0
    // when there are no pages, as clamp needs a range that is not reversed.
    m_currentPage = std::clamp<int64_t>(m_currentPage, 0, std::max<int64_t>(count - 1, 0));
    // Set before placePages moves the offset, so that landing on the current page does not count
    // as a crossing.
    m_crossedPage = m_currentPage;
    loadAround(m_currentPage);
    placePages();
}

// Neighbours past either end need no check here, since loadPage ignores an index outside the
// slots.
void SegmentedPagerPages::loadAround(int64_t index)
{
    loadPage(index);
    if (!m_offPerLoad) {
        loadPage(index - 1);
        loadPage(index + 1);
    }
}

void SegmentedPagerPages::loadPage(int64_t index)
{
    if (index < 0 || index >= int64_t(m_pages.size()) || m_pages[size_t(index)])
        return;
    // Without a hook, or when it returns null, an empty view fills the slot, so the hook is not
    // asked again while that slot stays loaded.
    auto page = viewForPage ? viewForPage(index) : nullptr;
    if (!page)
        page = UIView::make<UIView>();
    page->setFrame(pageFrame(index));
    m_scrollView->addSubview(page);
    m_pages[size_t(index)] = page;
    insetPageList(page);
}

void SegmentedPagerPages::insetPageList(const std::shared_ptr<UIView>& page)
{
    auto list = std::dynamic_pointer_cast<UIScrollView>(page);
    if (!list && !page->subviews().empty())
        list = std::dynamic_pointer_cast<UIScrollView>(page->subviews().front());
    if (!list)
        return;
    // Entries outlive the page's slot for as long as the list itself lives. A list handed back
    // after an unload is thus found again and gets no second helping of room.
    std::erase_if(m_insetLists, [](const auto& e) { return e.first.expired(); });
    auto entry = std::find_if(m_insetLists.begin(), m_insetLists.end(), [&list](const auto& e) { return e.first.lock() == list; });
    if (entry == m_insetLists.end())
        entry = m_insetLists.insert(m_insetLists.end(), { list, 0.0 });
    // Changes under half a point are skipped without touching the remembered amount, so small
    // steps still add up to a change that counts.
    if (std::abs(entry->second - m_pageBottomInset) < 0.5)
        return;
    // Only the difference is added, which keeps the list's own inset: a bottom of 10 with room 34
    // becomes 44, and room 20 later adds 20 - 34 = -14, giving 30.
    auto inset = list->contentInset();
    inset.bottom += m_pageBottomInset - entry->second;
    entry->second = m_pageBottomInset;
    list->setContentInset(inset);
}

void SegmentedPagerPages::setPageBottomInset(double inset)
{
    m_pageBottomInset = std::max(0.0, inset);
    for (const auto& page : m_pages)
        if (page)
            insetPageList(page);
}

// A neighbour loaded on the way stays, even when neighbours are not loaded
// in advance: swiping back to it then costs nothing.
void SegmentedPagerPages::unloadHiddenPages()
{
    for (int64_t i = 0; i < int64_t(m_pages.size()); ++i) {
        auto& page = m_pages[size_t(i)];
        if (!page || std::abs(i - m_currentPage) <= 1)
            continue;
        if (page->superview() == m_scrollView)
            page->removeFromSuperview();
        // Emptying the slot makes loadPage ask viewForPage again when the page is next needed.
        // With page 2 current, pages 1 to 3 keep their slots.
        page.reset();
    }
}

void SegmentedPagerPages::placePages()
{
    CGSize size = bounds().size;
    m_scrollView->setFrame({ 0, 0, size.width, size.height });
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i])
            m_pages[i]->setFrame(pageFrame(int64_t(i)));
    m_scrollView->setContentSize({ double(m_pages.size()) * size.width, size.height });
    // A layout pass during a slide or a drag leaves the pages where they are.
    if (!m_scrollView->isAnimating() && !m_scrollView->isDragging())
        m_scrollView->setContentOffset({ double(m_currentPage) * size.width, 0 });
}

CGRect SegmentedPagerPages::pageFrame(int64_t index) const
{
    // At 320 by 480 with a tab bar, page 2 gets x 640 and height 480 - 49 = 431. The max keeps the
    // height from going negative before the view has a size.
    CGSize size = bounds().size;
    double height = std::max(0.0, size.height - (m_haveTabBar ? kTabBarHeight : 0));
    return { double(index) * size.width, 0, size.width, height };
}

void SegmentedPagerPages::setHaveTabBar(bool have)
{
    if (have == m_haveTabBar)
        return;
    m_haveTabBar = have;
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i])
            m_pages[i]->setFrame(pageFrame(int64_t(i)));
}

void SegmentedPagerPages::showPageAtIndex(int64_t index, bool animated)
{
    if (index < 0 || index >= int64_t(m_pages.size()))
        return;
    // The page is there before the pages move toward it.
    loadAround(index);
    CGPoint target { double(index) * bounds().width(), 0 };
    // With the offset already on target there is no slide whose end could be waited for, so that
    // case takes the immediate path and did-move is still reported.
    if (animated && target != m_scrollView->contentOffset()) {
        m_scrollView->setContentOffset(target, true);
        return;
    }
    m_scrollView->setContentOffset(target, false);
    // Setting the offset may already have run scrollViewDidScroll and reported this page; the
    // check keeps will-move from coming twice.
    if (m_crossedPage != index) {
        m_crossedPage = index;
        if (onWillMoveToPage)
            onWillMoveToPage(index);
    }
    didComeToRest();
}

void SegmentedPagerPages::setFrame(const CGRect& frame)
{
    UIView::setFrame(frame);
    if (onFrameChange)
        onFrameChange();
}

void SegmentedPagerPages::layoutSubviews()
{
    placePages();
}

int64_t SegmentedPagerPages::pageAtOffset() const
{
    double width = bounds().width();
    if (width <= 0 || m_pages.empty())
        return 0;
    // Rounding switches pages at the half: with width 320, offset 159 is page 0 and 160 is page 1.
    // The clamp holds a bounce past either end on the first or last page.
    auto page = int64_t(std::lround(m_scrollView->contentOffset().x / width));
    return std::clamp<int64_t>(page, 0, int64_t(m_pages.size()) - 1);
}

void SegmentedPagerPages::scrollViewDidScroll(UIScrollView&)
{
    int64_t page = pageAtOffset();
    if (page == m_crossedPage)
        return;
    m_crossedPage = page;
    loadAround(page);
    if (onWillMoveToPage)
        onWillMoveToPage(page);
}

void SegmentedPagerPages::didComeToRest()
{
    // The index is settled first, because unloadHiddenPages measures its distance from
    // m_currentPage.
    m_currentPage = pageAtOffset();
    m_crossedPage = m_currentPage;
    loadAround(m_currentPage);
    unloadHiddenPages();
    if (onDidMoveToPage)
        onDidMoveToPage(m_currentPage);
}

void SegmentedPagerPages::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate)
{
    // A drag that goes on gliding is reported by scrollViewDidEndDecelerating instead, so one move
    // gives one did-move.
    if (!willDecelerate)
        didComeToRest();
}

void SegmentedPagerPages::scrollViewDidEndDecelerating(UIScrollView&)
{
    didComeToRest();
}

void SegmentedPagerPages::scrollViewDidEndScrollingAnimation(UIScrollView&)
{
    didComeToRest();
}

}
