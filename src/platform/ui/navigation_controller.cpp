#include "platform/ui/navigation_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/view.h"

#include <algorithm>

namespace sprout::platform {

std::shared_ptr<UINavigationController> UINavigationController::make(std::shared_ptr<UIViewController> root)
{
    auto nav = std::make_shared<UINavigationController>();
    if (root)
        nav->setViewControllers({ std::move(root) }, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    return top;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::visibleChildren() const
{
    auto top = topViewController();
    return top ? std::vector { top } : std::vector<std::shared_ptr<UIViewController>> {};
}

void UINavigationController::viewDidLoad()
{
    fillViewWithChild(topViewController());
}

void UINavigationController::changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated)
{
    auto keep = shared_from_this();
    auto oldTop = topViewController();
    for (const auto& old : m_stack)
        if (std::find(stack.begin(), stack.end(), old) == stack.end())
            releaseChild(old);
    for (const auto& controller : stack)
        adoptChild(controller);
    m_stack = std::move(stack);
    auto newTop = topViewController();
    if (oldTop == newTop)
        return;
    transition(oldTop, newTop, animated, isViewVisible(), [&] { fillViewWithChild(newTop); });
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated)
{
    // A controller may sit in one stack once only.
    std::vector<std::shared_ptr<UIViewController>> stack;
    for (auto& controller : controllers)
        if (controller && controller.get() != this && std::find(stack.begin(), stack.end(), controller) == stack.end())
            stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated);
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated)
{
    if (!controller || controller.get() == this || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    if (PlaceholderViewController::refusesToShow(*controller))
        return;
    auto stack = m_stack;
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    auto stack = m_stack;
    stack.pop_back();
    changeStack(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (it == m_stack.end())
        return {};
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, m_stack.end());
    std::vector<std::shared_ptr<UIViewController>> stack(m_stack.begin(), it + 1);
    changeStack(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

UINavigationBarLook& UINavigationController::navigationBar()
{
    if (!m_bar)
        m_bar = appearance();
    return *m_bar;
}

std::shared_ptr<UIView> UINavigationController::navigationBarView()
{
    if (!m_barView) {
        const double width = UIScreen::mainScreen().bounds().width();
        m_barView = std::make_shared<UIView>(CGRect { 0, UIApplication::kStatusBarHeight, width, kBarHeight });
    }
    return m_barView;
}

UINavigationBarLook& UINavigationController::appearance()
{
    static UINavigationBarLook s_appearance;
    return s_appearance;
}

}
