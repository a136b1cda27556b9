#pragma once

#include "platform/ui/observable.h"
#include "platform/ui/scroll_view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class OrvyPagerView;

class OrvyPagerViewDataSource {
public:
    virtual ~OrvyPagerViewDataSource() = default;
    // Absent answers: one page, and no view.
    virtual std::optional<int64_t> numberOfPagesInPagerView(OrvyPagerView&) { return std::nullopt; }
    virtual std::shared_ptr<platform::UIView> pagerViewViewForPageAtIndex(OrvyPagerView&, int64_t /*index*/) { return nullptr; }
};

class OrvyPagerViewDelegate : public platform::UIScrollViewDelegate {
public:
    // A move toward the page has begun (the offset passed a page's middle,
    // or showPageAtIndex was asked).
    virtual void pagerViewWillMoveToPageAtIndex(OrvyPagerView&, int64_t /*index*/) { }
    // The offset came to rest on the page (also when it is the same page).
    virtual void pagerViewDidMoveToPageAtIndex(OrvyPagerView&, int64_t /*index*/) { }
};

enum class OrvyPagerTransitionStyle : int64_t { Scroll = 0, Tab = 1 };

// A horizontally paging scroll view that shows one page view per index,
// asks its data source for a page only when a move toward it begins, keeps
// only the current page (and, in the scroll style, its neighbours) attached,
// and tells its delegate when a move begins and when it has settled. Page i
// has the frame (i × width, 0, width, height, 49 less with a tab bar).
// Make it with create(), which starts the observation of its own offset and
// content size. Main thread.
class OrvyPagerView : public platform::UIScrollView {
public:
    static std::shared_ptr<OrvyPagerView> create(const platform::CGRect& frame = {});
    OrvyPagerView();
    explicit OrvyPagerView(const platform::CGRect& frame);

    std::shared_ptr<OrvyPagerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<OrvyPagerViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<OrvyPagerViewDelegate> pagerDelegate() const { return m_pagerDelegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<OrvyPagerViewDelegate> delegate);

    OrvyPagerTransitionStyle transitionStyle() const { return m_transitionStyle; }
    // The tab style turns user scrolling off.
    void setTransitionStyle(OrvyPagerTransitionStyle style);
    int64_t index() const { return m_index; }
    int64_t count() const { return m_count; }
    bool haveTabBar() const { return m_haveTabBar; }
    void setHaveTabBar(bool have) { m_haveTabBar = have; }
    bool isOffPerLoad() const { return m_isOffPerLoad; }
    void setIsOffPerLoad(bool off) { m_isOffPerLoad = off; }
    const std::map<int64_t, std::shared_ptr<platform::UIView>>& pages() const { return m_pages; }
    // The current page's view, null when it is not loaded.
    std::shared_ptr<platform::UIView> selectedPage() const;

    void setFrame(const platform::CGRect& frame) override;
    // Drops every page and loads around the current index again. The index
    // is kept within the new page count (the last page when it is past it),
    // so a shorter list never leaves the view past its content.
    void reloadData();
    // Moves to the page: loads it, tells the delegate of the move, then sets
    // the offset (animated only when asked and in the scroll style).
    void showPageAtIndex(int64_t index, bool animated);

    // Page reuse: a registered factory per identifier; dequeuing gives a
    // detached view made before under the identifier, or a new one (a plain
    // view when nothing is registered).
    using PageFactory = std::function<std::shared_ptr<platform::UIView>()>;
    void registerClass(PageFactory factory, const std::string& identifier);
    std::shared_ptr<platform::UIView> dequeueReusablePageWithIdentifier(const std::string& identifier);
    // The reuse identifier of a view this pager made.
    std::string reuseIdentifierOf(const platform::UIView& view) const;

    std::string className() const override { return "OrvyPagerView"; }

private:
    void startObserving();
    void setIndex(int64_t index);
    void willMovePageToIndex(int64_t index);
    void loadPagesAround(int64_t index);
    void loadPageAtIndex(int64_t index);
    void unLoadHiddenPages();
    void didScrollFromPosition(double from, double to);
    double pageHeight() const;

    std::weak_ptr<OrvyPagerViewDataSource> m_dataSource;
    std::weak_ptr<OrvyPagerViewDelegate> m_pagerDelegate;
    OrvyPagerTransitionStyle m_transitionStyle { OrvyPagerTransitionStyle::Scroll };
    int64_t m_index { 0 };
    int64_t m_count { 0 };
    bool m_haveTabBar { false };
    bool m_isOffPerLoad { false };
    std::map<int64_t, std::shared_ptr<platform::UIView>> m_pages;
    std::map<std::string, PageFactory> m_registration;
    std::vector<std::pair<std::string, std::shared_ptr<platform::UIView>>> m_reuseQueue;
    std::shared_ptr<platform::KeyValueObservation> m_offsetObservation;
    std::shared_ptr<platform::KeyValueObservation> m_sizeObservation;
};

}
