/*
 * Keeps the process-wide record of shown windows, the key window and the addresses asked to be
 * opened. Windows report here as they appear, become key and go away. They are held weakly, so
 * nothing here keeps a window alive and each read has to lock first. The key window is also where
 * the search for the controller on top begins.
 */
#include "platform/ui/application.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout::platform {

UIApplication& UIApplication::sharedApplication()
{
    // Never destroyed: windows held elsewhere may still report to it at exit.
    static UIApplication* application = new UIApplication;
    return *application;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const
{
    std::vector<std::shared_ptr<UIWindow>> live;
    // Expired entries are skipped but stay in the list; windowGone sweeps them out.
    for (const auto& weak : m_windows)
        if (auto window = weak.lock())
            live.push_back(window);
    return live;
}

void UIApplication::windowBecameVisible(const std::shared_ptr<UIWindow>& window)
{
    // A window shown again keeps its first position, and windowGone relies on this order when it
    // picks a new key window.
    for (const auto& weak : m_windows)
        if (weak.lock() == window)
            return;
    m_windows.push_back(window);
}

void UIApplication::windowBecameKey(const std::shared_ptr<UIWindow>& window)
{
    m_keyWindow = window;
}

void UIApplication::windowGone(const UIWindow* window)
{
    // A window already being destroyed can no longer be locked, so its entry goes as expired; the
    // pointer comparison catches one that is still alive. This runs before the fallback below, so
    // the leaving window can't be chosen again: with A, B, C shown and C key, losing C makes B
    // key.
    std::erase_if(m_windows, [window](const std::weak_ptr<UIWindow>& weak) {
        auto live = weak.lock();
        return !live || live.get() == window;
    });
    auto key = m_keyWindow.lock();
    if (!key || key.get() == window) {
        // The most recent remaining window takes the keyboard and events.
        auto remaining = windows();
        m_keyWindow = remaining.empty() ? std::weak_ptr<UIWindow> {} : std::weak_ptr<UIWindow>(remaining.back());
    }
}

bool UIApplication::canOpenURL(const std::string& url) const
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // The scheme is compared exactly, case included: "tel:123" gives "tel".
    std::string scheme = url.substr(0, colon);
    return std::find(m_unavailable.begin(), m_unavailable.end(), scheme) == m_unavailable.end();
}

bool UIApplication::openURL(const std::string& url)
{
    if (!canOpenURL(url))
        return false;
    m_opened.push_back(url);
    return true;
}

std::shared_ptr<UIViewController> topViewControllerFrom(std::shared_ptr<UIViewController> controller)
{
    // Each step goes one level deeper, and a presented controller wins over a container's own
    // child. A tab bar leads to its selected navigation controller and then to that one's top. An
    // empty container ends the walk and is itself the answer; null in gives null out.
    while (controller) {
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller); nav && nav->topViewController()) {
            controller = nav->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller); tabs && tabs->selectedViewController()) {
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    return controller;
}

std::shared_ptr<UIViewController> UIApplication::topViewController() const
{
    auto window = keyWindow();
    return window ? topViewControllerFrom(window->rootViewController()) : nullptr;
}

std::shared_ptr<UIView> UIApplication::firstResponder() const
{
    return UIView::currentFirstResponder();
}

void UIApplication::reset()
{
    // Drops only weak references, so windows owned elsewhere live on. The delegate stays set.
    m_windows.clear();
    m_keyWindow.reset();
    m_badge = 0;
    m_state = UIApplicationState::Active;
    m_opened.clear();
    m_unavailable.clear();
    m_statusBarHidden = false;
    m_statusBarOrientation = UIInterfaceOrientationPortrait;
    m_localNotifications.clear();
    m_notificationTypes = 0;
    m_remoteRegistrationRequested = false;
    UIKeyboard::reset();
}

}
