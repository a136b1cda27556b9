#pragma once

#include "platform/ui/scroll_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sprout {

class HorizontalTableView;

class HorizontalTableViewDelegate {
public:
    virtual ~HorizontalTableViewDelegate() = default;
    virtual int64_t numberOfColumnsForTableView(HorizontalTableView&) = 0;
    // A view for the column; callers first try dequeueColumnView.
    virtual std::shared_ptr<platform::UIView> tableViewViewForIndex(HorizontalTableView&, int64_t index) = 0;
    // Asked once; a column of the page's width makes one column a page.
    virtual double columnWidthForTableView(HorizontalTableView&) = 0;
    // The visible column changed.
    virtual void currentIndex(int64_t index) = 0;
};

// A horizontally paging strip of full-height columns, a sideways table:
// only the columns near the visible one have views (two on each side when
// a column is a page), removed columns go to a pool of one, and the
// delegate hears whenever the visible column changes, as soon as the left
// edge of the view crosses a column boundary. Make it with create() (it is
// its scroll view's delegate). Main thread.
class HorizontalTableView : public platform::UIView, public platform::UIScrollViewDelegate {
public:
    static std::shared_ptr<HorizontalTableView> create(const platform::CGRect& frame = {});
    HorizontalTableView();
    explicit HorizontalTableView(const platform::CGRect& frame);

    std::shared_ptr<HorizontalTableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HorizontalTableViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_scrollView; }
    // One slot per column: its view while loaded, else null.
    const std::vector<std::shared_ptr<platform::UIView>>& pageViews() const { return m_pageViews; }
    const std::vector<std::shared_ptr<platform::UIView>>& columnPool() const { return m_columnPool; }
    uint64_t currentPageIndex() const { return m_currentPageIndex; }

    // Takes the column count from the delegate again; every shown column is
    // removed (into the pool), so a deleted item leaves no stale view.
    void refreshData();
    std::shared_ptr<platform::UIView> dequeueColumnView();
    uint64_t physicalPageIndex();
    void setPhysicalPageIndex(uint64_t index);
    int64_t numberOfPages();
    double columnWidth();
    platform::CGSize pageSize() const { return m_scrollView->bounds().size; }

    void layoutSubviews() override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    std::string className() const override { return "HorizontalTableView"; }

private:
    void prepareView();
    void adoptScrollDelegate();
    std::shared_ptr<platform::UIView> viewForPhysicalPage(int64_t index);
    void layoutPhysicalPage(int64_t index);
    void removeColumn(int64_t index);
    void queueColumnView(const std::shared_ptr<platform::UIView>& view);
    void layoutPages();
    void currentPageIndexDidChange();
    // Takes the column under the offset as the visible one: tiles around it
    // and tells the delegate.
    void followOffset();

    std::weak_ptr<HorizontalTableViewDelegate> m_delegate;
    std::shared_ptr<platform::UIScrollView> m_scrollView;
    std::vector<std::shared_ptr<platform::UIView>> m_pageViews;
    std::vector<std::shared_ptr<platform::UIView>> m_columnPool;
    // The columns whose slot holds a view.
    std::set<int64_t> m_loadedColumns;
    uint64_t m_currentPageIndex { 0 };
    uint64_t m_currentPhysicalPageIndex { 0 };
    int64_t m_visibleColumnCount { 0 };
    std::optional<float> m_columnWidth;
};

}
