/*
 * Shows a horizontal strip of columns in a paging scroll view and keeps views only for columns
 * near the current one. refreshData empties the strip and sizes m_pageViews to the delegate's
 * column count; layout and scrolling then turn the offset into a page index and tile around it.
 * m_loadedColumns lists the columns that hold a view, so clearing and trimming need not walk every
 * slot. A removed view may wait in a pool of one for the delegate to reuse.
 */
#include "kit/horizontal_table_view.h"

#include <algorithm>
#include <set>

namespace sprout {

std::shared_ptr<HorizontalTableView> HorizontalTableView::create(const CGRect& frame)
{
    auto view = std::make_shared<HorizontalTableView>(frame);
    // Done after construction because adoptScrollDelegate calls shared_from_this, which does not
    // work inside a constructor.
    view->adoptScrollDelegate();
    return view;
}

HorizontalTableView::HorizontalTableView()
{
    prepareView();
}

HorizontalTableView::HorizontalTableView(const CGRect& frame)
    : UIView(frame)
{
    prepareView();
}

void HorizontalTableView::prepareView()
{
    m_columnPool.reserve(1);
    m_columnWidth.reset();
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
    m_scrollView = std::make_shared<platform::UIScrollView>(bounds());
    m_scrollView->setBackgroundColor(platform::UIColor::clearColor());
    m_scrollView->setAutoresizesSubviews(true);
    m_scrollView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(true);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setAlwaysBounceVertical(false);
    addSubview(m_scrollView);
}

void HorizontalTableView::adoptScrollDelegate()
{
    // A delegate that is already set is kept; the strip then follows scrolling only if that
    // delegate passes it on, or at the next layout.
    if (m_scrollView->delegate())
        return;
    auto self = std::static_pointer_cast<HorizontalTableView>(shared_from_this());
    m_scrollView->setDelegate(std::static_pointer_cast<platform::UIScrollViewDelegate>(self));
}

void HorizontalTableView::refreshData()
{
    // A strip made without create takes the delegate role here, provided a shared pointer owns it;
    // without one, shared_from_this would throw.
    if (!weak_from_this().expired())
        adoptScrollDelegate();
    // Loops over a copy because removeColumn erases from the set, and runs before the slots are
    // reassigned because removeColumn indexes them.
    for (int64_t column : std::set<int64_t>(m_loadedColumns))
        removeColumn(column);
    m_pageViews.assign(static_cast<size_t>(std::max<int64_t>(numberOfPages(), 0)), nullptr);
    setNeedsLayout();
}

std::shared_ptr<UIView> HorizontalTableView::dequeueColumnView()
{
    if (m_columnPool.empty())
        return nullptr;
    auto view = m_columnPool.back();
    m_columnPool.pop_back();
    return view;
}

uint64_t HorizontalTableView::physicalPageIndex()
{
    // The width is asked for here too: a strip is usually put on its column
    // before its first layout, and that column is the one to tile around.
    double width = columnWidth();
    if (width <= 0)
        return 0;
    double index = m_scrollView->contentOffset().x / width;
    // Rounds down: at a width of 320 an offset of 650 is page 2. A negative offset from bouncing
    // at the left edge counts as page 0.
    return index <= 0 ? 0 : static_cast<uint64_t>(index);
}

void HorizontalTableView::setPhysicalPageIndex(uint64_t index)
{
    m_scrollView->setContentOffset({ static_cast<double>(index) * pageSize().width, 0 });
}

int64_t HorizontalTableView::numberOfPages()
{
    auto d = delegate();
    return d ? d->numberOfColumnsForTableView(*this) : 0;
}

double HorizontalTableView::columnWidth()
{
    if (!m_columnWidth) {
        auto d = delegate();
        // The 0 is not cached, so the width is asked for again once there is a delegate.
        if (!d)
            return 0;
        m_columnWidth = static_cast<float>(d->columnWidthForTableView(*this));
    }
    return *m_columnWidth;
}

void HorizontalTableView::layoutSubviews()
{
    layoutPages();
    // An offset set while there was no delegate to measure columns is caught
    // up with here, so the first tiling is around the column on screen.
    if (physicalPageIndex() != m_currentPhysicalPageIndex)
        followOffset();
    else
        currentPageIndexDidChange();
}

void HorizontalTableView::layoutPages()
{
    // Sized before tiling: 3 columns of 320 make the content 960 wide.
    m_scrollView->setContentSize({ static_cast<double>(m_pageViews.size()) * columnWidth(), bounds().height() });
}

void HorizontalTableView::currentPageIndexDidChange()
{
    double width = columnWidth();
    if (width <= 0)
        return;
    m_visibleColumnCount = static_cast<int64_t>(pageSize().width / width + 2);
    auto slots = static_cast<int64_t>(m_pageViews.size());
    std::optional<int64_t> first;
    int64_t last = 0;
    // With page and column both 320 wide the count is 3, so i runs from -2 to 2 and page 5 tiles
    // columns 3 to 7. Columns outside the strip are skipped.
    for (int64_t i = -2; i < m_visibleColumnCount; ++i) {
        int64_t column = static_cast<int64_t>(m_currentPhysicalPageIndex) + i;
        if (column < 0 || column >= slots)
            continue;
        layoutPhysicalPage(column);
        last = column;
        if (!first)
            first = column;
    }
    // Only the columns that hold a view are visited, so a page change costs
    // the same however many columns the strip has.
    std::vector<int64_t> leaving;
    // Collected first, as removeColumn erases from the set being walked. If no column was in
    // range, every loaded one leaves.
    for (int64_t column : m_loadedColumns)
        if (!first || column < *first || column > last)
            leaving.push_back(column);
    for (int64_t column : leaving)
        removeColumn(column);
}

void HorizontalTableView::layoutPhysicalPage(int64_t index)
{
    auto view = viewForPhysicalPage(index);
    if (view)
        view->setFrame({ static_cast<double>(index) * bounds().width(), 0, bounds().width(), pageSize().height });
}

std::shared_ptr<UIView> HorizontalTableView::viewForPhysicalPage(int64_t index)
{
    auto& slot = m_pageViews[static_cast<size_t>(index)];
    if (slot)
        return slot;
    auto d = delegate();
    auto view = d ? d->tableViewViewForIndex(*this, index) : nullptr;
    // The slot stays empty when the delegate gives no view, so it is asked again on the next pass.
    if (!view)
        return nullptr;
    slot = view;
    m_loadedColumns.insert(index);
    m_scrollView->addSubview(view);
    return view;
}

void HorizontalTableView::removeColumn(int64_t index)
{
    auto& slot = m_pageViews[static_cast<size_t>(index)];
    m_loadedColumns.erase(index);
    if (!slot)
        return;
    // Offered to the pool while the slot still holds the view; clearing the slot first would leave
    // nothing to queue or detach.
    queueColumnView(slot);
    slot->removeFromSuperview();
    slot = nullptr;
}

void HorizontalTableView::queueColumnView(const std::shared_ptr<UIView>& view)
{
    // One spare is enough for the pool; further views are let go.
    if (m_columnPool.empty())
        m_columnPool.push_back(view);
}

void HorizontalTableView::scrollViewDidScroll(platform::UIScrollView&)
{
    if (physicalPageIndex() != m_currentPhysicalPageIndex)
        followOffset();
}

void HorizontalTableView::followOffset()
{
    uint64_t index = physicalPageIndex();
    // Set before tiling, which centres on this index. The delegate is told last, when the columns
    // around the new page have been tiled.
    m_currentPhysicalPageIndex = index;
    m_currentPageIndex = index;
    currentPageIndexDidChange();
    if (auto d = delegate())
        d->currentIndex(static_cast<int64_t>(index));
}

}
