/*
 * Keeps one root controller per window and drives its appearance callbacks as the window is shown,
 * hidden or given another root. A window starts hidden and counts as visible only once it is both
 * unhidden and listed by the shared application, which holds the window list and the key window.
 * The calls that show a window or replace its root use shared_from_this, so a shared_ptr must
 * already own it.
 */
#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"

#include <algorithm>

namespace sprout::platform {

UIWindow::UIWindow()
    : UIView(UIScreen::mainScreen().bounds())
{
    setHidden(true);
}

UIWindow::UIWindow(const CGRect& frame)
    : UIView(frame)
{
    setHidden(true);
}

UIWindow::~UIWindow()
{
    // Passes the raw pointer because shared_from_this would throw once destruction has begun.
    UIApplication::sharedApplication().windowGone(this);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    if (controller == m_root)
        return;
    // What the old root presents leaves the screen with it; left alone it
    // would cover the new root.
    if (m_root && m_root->presentedViewController())
        m_root->dismissViewControllerAnimated(false);
    auto old = m_root;
    m_root = std::move(controller);
    bool onScreen = isVisible();
    auto self = shared_from_this();
    // Run by the transition to swap the views. The old view is removed only if it still hangs in
    // this window, and the new one goes in at index 0, below the other subviews.
    auto between = [&] {
        if (old && old->isViewLoaded() && old->view()->superview() == self)
            old->view()->removeFromSuperview();
        if (m_root) {
            auto view = m_root->view();
            view->setFrame(bounds());
            view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            insertSubview(view, 0);
        }
    };
    UIViewController::transition(old, m_root, false, onScreen, between);
}

void UIWindow::makeKeyAndVisible()
{
    auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
    // Read before unhiding, so a repeated call on a visible window sends the root no second
    // appearance.
    bool wasVisible = isVisible();
    setHidden(false);
    auto& app = UIApplication::sharedApplication();
    app.windowBecameVisible(self);
    app.windowBecameKey(self);
    if (!wasVisible && m_root) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void UIWindow::makeKeyWindow()
{
    UIApplication::sharedApplication().windowBecameKey(std::static_pointer_cast<UIWindow>(shared_from_this()));
}

bool UIWindow::isKeyWindow() const
{
    return UIApplication::sharedApplication().keyWindow().get() == this;
}

bool UIWindow::isVisible() const
{
    if (isHidden())
        return false;
    auto windows = UIApplication::sharedApplication().windows();
    return std::any_of(windows.begin(), windows.end(), [this](const auto& w) { return w.get() == this; });
}

void UIWindow::resignVisible()
{
    if (!isVisible())
        return;
    // The root disappears while the window is still shown and listed; hiding comes after.
    if (m_root) {
        m_root->beginAppearanceTransition(false, false);
        m_root->endAppearanceTransition();
    }
    setHidden(true);
    UIApplication::sharedApplication().windowGone(this);
}

}
