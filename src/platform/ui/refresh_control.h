#pragma once

#include "platform/ui/observable.h"
#include "platform/ui/view.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sprout::platform {

class UIScrollView;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

// What the pull-down header and the load-more footer share: a state, a title
// per state, and the action run when refreshing begins. Installed on a scroll
// view (UIScrollView::setRefreshHeader / setRefreshFooter), which owns it.
class RefreshComponent : public UIView {
public:
    using Action = std::function<void()>;

    RefreshState state() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    // How many times refreshing has begun, for drivers that must tell
    // whether their gesture started it.
    int refreshCount() const { return m_refreshCount; }
    // Enters the refreshing state and runs the action; does nothing while
    // already refreshing or with no more data.
    virtual void beginRefreshing();
    virtual void endRefreshing();

    void setTitle(std::string title, RefreshState state);
    std::string titleForState(RefreshState state) const;
    std::string displayedText() const override { return titleForState(m_state); }
    std::string describe() const override;
    // The title of the present state, one line centred in the grey the
    // lists' hints use.
    void drawRect(const CGRect& rect) override;
    static constexpr double kTitleFontSize = 14;

    // The action; called on the main thread each time refreshing begins.
    Action refreshingBlock;

protected:
    friend class UIScrollView;
    explicit RefreshComponent(Action action, double height);
    std::shared_ptr<UIScrollView> scrollView() const { return m_scrollView.lock(); }
    virtual void attach(const std::shared_ptr<UIScrollView>& scrollView);
    virtual void detach();
    void setState(RefreshState state);
    // The title is centred again at the new width.
    void layoutSubviews() override { setNeedsDisplay(); }

    std::weak_ptr<UIScrollView> m_scrollView;
    std::vector<std::shared_ptr<KeyValueObservation>> m_observations;
    double m_height;

private:
    RefreshState m_state { RefreshState::Idle };
    int m_refreshCount { 0 };
    std::map<RefreshState, std::string> m_titles;
};

// The pull-down header: sits above the content; a drag that pulls the content
// down past its height and lets go begins refreshing. While refreshing the
// header stays in view (the top inset grows by its height).
class RefreshHeader : public RefreshComponent {
public:
    static constexpr double kHeight = 54;
    static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(Action action);
    explicit RefreshHeader(Action action);

    void beginRefreshing() override;
    void endRefreshing() override;

    std::string className() const override { return "RefreshHeader"; }

protected:
    void attach(const std::shared_ptr<UIScrollView>& scrollView) override;
    void detach() override;

private:
    void offsetChanged();
    void draggingChanged(bool dragging);
    bool m_insetAdded { false };
};

// The automatic load-more footer: sits below the content (the bottom inset
// grows by its height) and begins refreshing by itself when a scroll brings
// it fully into view, or on a tap. It loads once each time a pull (a drag
// and the glide after it) brings it into view: a page that leaves it in
// view (an empty one, for a list with no end) is asked again only by the
// next drag or tap, while one that moves it below new rows lets the same
// glide reach it again. With no more data it stays quiet until reset.
class RefreshFooter : public RefreshComponent {
public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<RefreshFooter> footerWithRefreshingBlock(Action action);
    explicit RefreshFooter(Action action);

    void endRefreshingWithNoMoreData();
    void resetNoMoreData();

    std::string className() const override { return "RefreshFooter"; }

protected:
    void attach(const std::shared_ptr<UIScrollView>& scrollView) override;
    void detach() override;
    bool handleTap() override;

private:
    void placeBelowContent();
    void offsetChanged();
    void draggingChanged(bool dragging);
    void loadOncePerPull();

    // Set once the footer began loading, until the next drag begins or it
    // leaves the view.
    bool m_loadedThisPull { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::RefreshFooter;
using platform::RefreshHeader;
}
