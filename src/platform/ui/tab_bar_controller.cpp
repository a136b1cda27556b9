/*
 * Keeps a row of child controllers and shows the selected one's view. Setting the tabs, selecting
 * in code and tapping a tab end in the same step: note the old selection, change m_tabs or
 * m_selected, note the new one, then pass both to transition with a callback that fills the view.
 * Taps go through the delegate first, while selection from code does not. The selected controller
 * is looked up from m_selected on each call, so the index and the list must be changed before it
 * is asked for again.
 */
#include "platform/ui/tab_bar_controller.h"

#include "platform/ui/image.h"
#include "platform/ui/screen.h"

#include "platform/ui/navigation_controller.h"

#include <algorithm>

namespace sprout::platform {

// Null entries and the controller itself are skipped, so a later tab can end up at a lower index
// than it had in the list passed in.
void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool)
{
    auto keep = shared_from_this();
    // The old selection and the visibility are read before m_tabs changes, since
    // selectedViewController looks in that list.
    auto oldSelected = selectedViewController();
    bool onScreen = isViewVisible();
    for (const auto& old : m_tabs)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            releaseChild(old);
    m_tabs.clear();
    for (auto& controller : controllers) {
        if (!controller || controller.get() == this)
            continue;
        adoptChild(controller);
        m_tabs.push_back(std::move(controller));
    }
    // With tab 2 selected and only two tabs in the new list, the selection falls back to 0; with
    // three or more it stays at 2, whichever controller is there now.
    if (m_selected >= m_tabs.size())
        m_selected = 0;
    auto newSelected = selectedViewController();
    transition(oldSelected, newSelected, false, onScreen, [&] { fillViewWithChild(newSelected); });
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const
{
    return m_selected < m_tabs.size() ? m_tabs[m_selected] : nullptr;
}

// The range check belongs here because select itself does not check its index.
void UITabBarController::setSelectedIndex(size_t index)
{
    if (index < m_tabs.size())
        select(index);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller)
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), controller);
    if (it != m_tabs.end())
        select(static_cast<size_t>(it - m_tabs.begin()));
}

void UITabBarController::select(size_t index)
{
    if (index == m_selected)
        return;
    auto keep = shared_from_this();
    auto from = selectedViewController();
    m_selected = index;
    auto to = selectedViewController();
    transition(from, to, false, isViewVisible(), [&] { fillViewWithChild(to); });
}

// A tap on the tab already selected still asks and tells the delegate, although select then
// returns without a transition.
bool UITabBarController::tapTab(size_t index)
{
    if (index >= m_tabs.size())
        return false;
    auto target = m_tabs[index];
    auto d = delegate();
    if (d && !d->shouldSelectViewController(*this, target))
        return false;
    select(index);
    if (d)
        d->didSelectViewController(*this, target);
    return true;
}

// The root is left out of the search: for a stack of root, A and B only A and B are asked. An
// empty stack starts at its end, so nothing is read.
bool UITabBarController::isTabBarHidden() const
{
    auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController());
    if (!nav)
        return false;
    const auto& stack = nav->viewControllers();
    return std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
        [](const auto& controller) { return controller->hidesBottomBarWhenPushed(); });
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::visibleChildren() const
{
    auto selected = selectedViewController();
    return selected ? std::vector { selected } : std::vector<std::shared_ptr<UIViewController>> {};
}

void UITabBarController::viewDidLoad()
{
    fillViewWithChild(selectedViewController());
}

// With Home selected and a badge of 3 on Chat, the added part reads " tabs: *[Home] [Chat (3)]".
std::string UITabBarController::describe() const
{
    std::string line = UIViewController::describe() + " tabs:";
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        const auto& item = m_tabs[i]->tabBarItem();
        line += i == m_selected ? " *[" : " [";
        std::string label = item.title.value_or(m_tabs[i]->title().value_or(""));
        // A tab drawn as a picture alone is named by its picture, so a
        // person can still tell the tabs apart.
        const auto& picture = item.image ? item.image : item.selectedImage;
        if (label.empty() && picture && !picture->name.empty())
            label = "image " + picture->name;
        line += label;
        if (item.badgeValue)
            line += " (" + *item.badgeValue + ")";
        line += "]";
    }
    if (isTabBarHidden())
        line += " bar-hidden";
    return line;
}

namespace {

std::optional<UIColor>& tabBarAppearanceTint()
{
    static std::optional<UIColor> s_tint;
    return s_tint;
}

}

// The bar is made on the first call and the same view is returned afterwards, so views laid on it
// stay. The appearance tint is read at that first call.
std::shared_ptr<UIView> UITabBarController::tabBar()
{
    if (!m_tabBar) {
        auto screen = UIScreen::mainScreen().bounds();
        m_tabBar = std::make_shared<UIView>(CGRect { 0, screen.size.height - 49, screen.size.width, 49 });
        m_tabBar->setTintColor(appearanceTintColor());
    }
    return m_tabBar;
}

std::optional<UIColor> UITabBarController::appearanceTintColor() { return tabBarAppearanceTint(); }

void UITabBarController::setAppearanceTintColor(std::optional<UIColor> color) { tabBarAppearanceTint() = color; }

UITabBarController::Look& UITabBarController::appearance()
{
    static Look s_look;
    return s_look;
}

}
