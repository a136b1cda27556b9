/*
 * Keeps one child controller on show and swaps it for another. Both setViewControllers and swipe
 * end in showPage, which adopts the new page, records it in m_pages, hands both pages to the
 * transition and then releases the old one. A page set before the view exists waits in m_pages
 * until viewDidLoad places it.
 */
#include "platform/ui/page_view_controller.h"

namespace sprout::platform {

UIPageViewController::UIPageViewController(UIPageViewControllerTransitionStyle style, UIPageViewControllerNavigationOrientation orientation)
    : m_style(style)
    , m_orientation(orientation)
{
}

void UIPageViewController::showPage(std::shared_ptr<UIViewController> page)
{
    // Held to the end of the call, so code run during the transition cannot destroy this
    // controller by dropping its owner's reference.
    auto keep = shared_from_this();
    auto from = m_pages.empty() ? nullptr : m_pages.front();
    if (from == page)
        return;
    if (page)
        adoptChild(page);
    // Recorded before the transition, so visibleChildren and viewDidLoad already see the new page
    // if they are called during it.
    m_pages = page ? std::vector { page } : std::vector<std::shared_ptr<UIViewController>> {};
    transition(from, page, false, isViewVisible(), [&] { fillViewWithChild(page); });
    if (from)
        releaseChild(from);
}

void UIPageViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
    UIPageViewControllerNavigationDirection direction, bool, Completion completion)
{
    m_lastDirection = direction;
    showPage(controllers.empty() ? nullptr : controllers.front());
    if (completion)
        completion(true);
}

bool UIPageViewController::swipe(UIPageViewControllerNavigationDirection direction)
{
    auto dataSource = m_dataSource.lock();
    if (!dataSource || m_pages.empty() || !isViewLoaded() || !view()->isReachable())
        return false;
    auto keep = shared_from_this();
    auto current = m_pages.front();
    auto next = direction == UIPageViewControllerNavigationDirection::Forward
        ? dataSource->pageViewControllerViewControllerAfterViewController(*this, current)
        : dataSource->pageViewControllerViewControllerBeforeViewController(*this, current);
    // At either end of the pages nothing has changed yet, so the direction stays as it was and the
    // delegate hears nothing.
    if (!next)
        return false;
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->pageViewControllerWillTransitionToViewControllers(*this, { next });
    // Copied first, because showPage overwrites m_pages and the delegate is told of the old page
    // afterwards.
    auto previous = m_pages;
    m_lastDirection = direction;
    showPage(next);
    if (delegate)
        delegate->pageViewControllerDidFinishAnimating(*this, true, previous, true);
    return true;
}

void UIPageViewController::viewDidLoad()
{
    fillViewWithChild(m_pages.empty() ? nullptr : m_pages.front());
}

}
