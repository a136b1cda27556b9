#pragma once

#include "platform/ui/view.h"

#include <memory>

namespace sprout::platform {

// A window: the root of a view tree on screen. Its root controller's view
// fills it; controllers presented modally lie over it in order.
class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    const std::shared_ptr<UIViewController>& rootViewController() const { return m_root; }
    // Replaces the root controller; on a visible window the old root
    // disappears and the new one appears.
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Shows the window, makes it the application's key window and lets its
    // root controller appear.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Shown and known to the application.
    bool isVisible() const;
    // Takes the window off screen: its controllers disappear.
    void resignVisible();

    double windowLevel() const { return m_level; }
    void setWindowLevel(double level) { m_level = level; }

    std::string className() const override { return "UIWindow"; }

private:
    std::shared_ptr<UIViewController> m_root;
    double m_level { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIWindow;
}
