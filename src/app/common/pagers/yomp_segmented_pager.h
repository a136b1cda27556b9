#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/page_view_controller.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A page that gives a segment title other than its own title.
class YompSegmentedPageViewControllerDelegate {
public:
    virtual ~YompSegmentedPageViewControllerDelegate() = default;
    // None: the page's title is used.
    virtual std::optional<std::string> viewControllerTitle() { return std::nullopt; }
};

// A screen base that shows its child screens ("pages") one at a time in a
// page view controller under a segmented control of their titles. Tapping a
// segment turns to that page; swiping turns the page and moves the
// selection, unless disableSlide is set (before the base's viewDidLoad).
// Subclasses fill pages() after the base's viewDidLoad. The control sits in
// the top 40 points and the pages fill the rest, unless the subclass sets
// its own control and container before viewDidLoad. Main thread only.
class YompSegmentedPager : public BaseViewController,
                           public platform::UIPageViewControllerDataSource,
                           public platform::UIPageViewControllerDelegate {
public:
    static constexpr double kControlHeight = 40;

    const std::shared_ptr<platform::UIPageViewController>& pageViewController() const { return m_pageViewController; }
    bool disableSlide() const { return m_disableSlide; }
    void setDisableSlide(bool disable) { m_disableSlide = disable; }
    std::shared_ptr<platform::UISegmentedControl> pageControl() const { return m_pageControl; }
    void setPageControl(std::shared_ptr<platform::UISegmentedControl> control) { m_pageControl = std::move(control); }
    std::shared_ptr<platform::UIView> contentContainer() const { return m_contentContainer; }
    void setContentContainer(std::shared_ptr<platform::UIView> container) { m_contentContainer = std::move(container); }
    std::vector<std::shared_ptr<platform::UIViewController>>& pages() { return m_pages; }

    // An index not below the number of pages (a negative one included)
    // changes nothing.
    void setSelectedPageIndex(int64_t index, bool animated);
    std::shared_ptr<platform::UIViewController> selectedController() const;
    void updateTitleLabels();
    std::vector<std::string> titleLabels() const;
    // Only for a screen made from a storyboard: appends each identifier's
    // scene of that storyboard that exists.
    void setupPagesFromStoryboardWithIdentifiers(const std::vector<std::string>& identifiers);
    void setPageControlHidden(bool hidden, bool animated);

    std::shared_ptr<platform::UIViewController> pageViewControllerViewControllerBeforeViewController(
        platform::UIPageViewController&, const std::shared_ptr<platform::UIViewController>& page) override;
    std::shared_ptr<platform::UIViewController> pageViewControllerViewControllerAfterViewController(
        platform::UIPageViewController&, const std::shared_ptr<platform::UIViewController>& page) override;
    void pageViewControllerDidFinishAnimating(platform::UIPageViewController& pageViewController, bool finished,
        const std::vector<std::shared_ptr<platform::UIViewController>>& previous, bool completed) override;

    std::string className() const override { return "YompSegmentedPager"; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void pageControlValueChanged();
    int64_t selectedIndex() const;
    int64_t indexOfPage(const std::shared_ptr<platform::UIViewController>& page) const;

    std::shared_ptr<platform::UIPageViewController> m_pageViewController;
    bool m_disableSlide { false };
    std::shared_ptr<platform::UISegmentedControl> m_pageControl;
    std::shared_ptr<platform::UIView> m_contentContainer;
    std::vector<std::shared_ptr<platform::UIViewController>> m_pages;
};

}
