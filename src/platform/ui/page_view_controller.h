#pragma once

#include "platform/ui/view_controller.h"

#include <functional>
#include <memory>
#include <vector>

namespace sprout::platform {

class UIPageViewController;

class UIPageViewControllerDataSource {
public:
    virtual ~UIPageViewControllerDataSource() = default;
    // The page before or after the one given; null when there is none.
    virtual std::shared_ptr<UIViewController> pageViewControllerViewControllerBeforeViewController(UIPageViewController&,
        const std::shared_ptr<UIViewController>&) = 0;
    virtual std::shared_ptr<UIViewController> pageViewControllerViewControllerAfterViewController(UIPageViewController&,
        const std::shared_ptr<UIViewController>&) = 0;
};

class UIPageViewControllerDelegate {
public:
    virtual ~UIPageViewControllerDelegate() = default;
    virtual void pageViewControllerWillTransitionToViewControllers(UIPageViewController&,
        const std::vector<std::shared_ptr<UIViewController>>& /*pending*/)
    {
    }
    virtual void pageViewControllerDidFinishAnimating(UIPageViewController&, bool /*finished*/,
        const std::vector<std::shared_ptr<UIViewController>>& /*previous*/, bool /*completed*/)
    {
    }
};

enum class UIPageViewControllerTransitionStyle { PageCurl, Scroll };
enum class UIPageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class UIPageViewControllerNavigationDirection { Forward, Reverse };

// Shows one page (a child controller) at a time. Code sets the page with
// setViewControllers (the delegate hears nothing); a swipe asks the data
// source for the neighbour and tells the delegate before and after.
class UIPageViewController : public UIViewController {
public:
    using Completion = std::function<void(bool finished)>;

    explicit UIPageViewController(UIPageViewControllerTransitionStyle style = UIPageViewControllerTransitionStyle::Scroll,
        UIPageViewControllerNavigationOrientation orientation = UIPageViewControllerNavigationOrientation::Horizontal);

    UIPageViewControllerTransitionStyle transitionStyle() const { return m_style; }
    UIPageViewControllerNavigationOrientation navigationOrientation() const { return m_orientation; }
    std::shared_ptr<UIPageViewControllerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UIPageViewControllerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    std::shared_ptr<UIPageViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIPageViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The page shown (one controller; the list form is the platform's).
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_pages; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
        UIPageViewControllerNavigationDirection direction, bool animated, Completion completion = {});

    // The way the last page change went (by code or by a swipe).
    UIPageViewControllerNavigationDirection lastNavigationDirection() const { return m_lastDirection; }

    // A finger's swipe to the next (forward) or previous page; false when
    // the data source has none.
    bool swipe(UIPageViewControllerNavigationDirection direction);

    std::string className() const override { return "UIPageViewController"; }

protected:
    void viewDidLoad() override;
    std::vector<std::shared_ptr<UIViewController>> visibleChildren() const override { return m_pages; }

private:
    void showPage(std::shared_ptr<UIViewController> page);

    UIPageViewControllerTransitionStyle m_style;
    UIPageViewControllerNavigationOrientation m_orientation;
    std::weak_ptr<UIPageViewControllerDataSource> m_dataSource;
    std::weak_ptr<UIPageViewControllerDelegate> m_delegate;
    std::vector<std::shared_ptr<UIViewController>> m_pages;
    UIPageViewControllerNavigationDirection m_lastDirection { UIPageViewControllerNavigationDirection::Forward };
};

}
