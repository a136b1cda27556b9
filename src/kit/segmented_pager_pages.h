#pragma once

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sprout {

// The paging area under a segmented pager's control: the pages side by
// side in a horizontally paging scroll view. A page is asked of the hooks
// only when it comes into play: the current one at a reload, the one a
// move heads for as the move begins, and (unless `setOffPerLoad`) their
// neighbours too; once a move rests, pages other than the current one and
// its neighbours are let go. It reports the page whose middle a move
// crosses (will move) and the page a move comes to rest on (did move).
// Main thread only.
class SegmentedPagerPages : public platform::UIView, public platform::UIScrollViewDelegate {
public:
    static std::shared_ptr<SegmentedPagerPages> make();
    SegmentedPagerPages() = default;

    std::function<int64_t()> numberOfPages;
    std::function<std::shared_ptr<platform::UIView>(int64_t index)> viewForPage;
    std::function<void(int64_t index)> onWillMoveToPage;
    std::function<void(int64_t index)> onDidMoveToPage;
    // After every change of the frame.
    std::function<void()> onFrameChange;

    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_scrollView; }
    int64_t currentPage() const { return m_currentPage; }
    // The view of the current page; null without pages.
    std::shared_ptr<platform::UIView> selectedPage() const;
    // Asks the hooks again; the current page stays where it still fits.
    void reloadData();
    // True: a page's neighbours are not asked for before a move heads
    // there (for screens whose pages are heavy to build).
    void setOffPerLoad(bool off) { m_offPerLoad = off; }
    // True: each page stops 49 points above the bottom, where a tab bar
    // lies over the screen, so a list's last rows are never under it.
    bool haveTabBar() const { return m_haveTabBar; }
    void setHaveTabBar(bool have);
    // The height every page is given.
    double pageFrameHeight() const { return pageFrame(0).height(); }
    // Room at the bottom of each page's list for the part of the page that
    // lies below what a person sees (under the bars) even once the header
    // above the pages has collapsed, so the list's last rows and footer can
    // still be scrolled into sight. Given to the page when it is a scroll
    // view, else to its first subview when that is one.
    double pageBottomInset() const { return m_pageBottomInset; }
    void setPageBottomInset(double inset);
    // Animated, the pages slide there and did-move comes when they rest;
    // otherwise both reports come at once.
    void showPageAtIndex(int64_t index, bool animated);

    void setFrame(const platform::CGRect& frame) override;
    void layoutSubviews() override;
    std::string className() const override { return "SegmentedPagerPages"; }

    void scrollViewDidScroll(platform::UIScrollView&) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView&) override;

private:
    void loadAround(int64_t index);
    void loadPage(int64_t index);
    void unloadHiddenPages();
    void placePages();
    int64_t pageAtOffset() const;
    platform::CGRect pageFrame(int64_t index) const;
    void didComeToRest();
    void insetPageList(const std::shared_ptr<platform::UIView>& page);

    std::shared_ptr<platform::UIScrollView> m_scrollView;
    // One slot per page, null while the page is not loaded.
    std::vector<std::shared_ptr<platform::UIView>> m_pages;
    bool m_offPerLoad { false };
    bool m_haveTabBar { false };
    double m_pageBottomInset { 0 };
    // The lists given room, and how much each got: taken back before the
    // room changes, so it never adds up.
    std::vector<std::pair<std::weak_ptr<platform::UIScrollView>, double>> m_insetLists;
    int64_t m_currentPage { 0 };
    int64_t m_crossedPage { 0 };
};

}
