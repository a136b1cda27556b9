#pragma once

#include "platform/ui/view_controller.h"

#include "platform/ui/color.h"
#include "platform/ui/image.h"

#include <memory>
#include <optional>
#include <vector>

namespace sprout::platform {

class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) { return true; }
    virtual void didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) { }
};

// Tabs, one controller each; the selected one's view fills the tab view.
// Each tab's item (title, pictures, badge) is its controller's tabBarItem.
class UITabBarController : public UIViewController {
public:
    static constexpr double kBarHeight = 49;

    UITabBarController() = default;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_tabs; }
    // Replaces the tabs; the selection stays at its index when it still
    // exists, else goes to the first tab.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);

    size_t selectedIndex() const { return m_selected; }
    // Selects a tab as code does: no delegate. An index past the end does
    // nothing.
    void setSelectedIndex(size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);

    // Selects a tab as a user's tap does: asks the delegate, then tells it.
    // False when refused or out of range.
    bool tapTab(size_t index);

    std::shared_ptr<UITabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // True while the selected tab's navigation stack shows a controller that
    // hides the bottom bar (any pushed above its root).
    bool isTabBarHidden() const;

    // The bar of tab buttons along the bottom (49 points high, the screen's
    // width); views laid over the tabs (red dots, an extra button) go in it.
    std::shared_ptr<UIView> tabBar();

    // The tint every tab bar takes (the appearance proxy).
    static std::optional<UIColor> appearanceTintColor();
    static void setAppearanceTintColor(std::optional<UIColor> color);
    // The rest of every tab bar's look (the appearance proxy).
    struct Look {
        std::optional<UIColor> barTintColor;
        std::optional<UIColor> selectedImageTintColor;
        UIImagePtr selectionIndicatorImage;
        UIImagePtr backgroundImage;
        UIImagePtr shadowImage;
    };
    static Look& appearance();

    std::string className() const override { return "UITabBarController"; }
    std::string describe() const override;

protected:
    std::vector<std::shared_ptr<UIViewController>> visibleChildren() const override;
    void viewDidLoad() override;

private:
    void select(size_t index);

    std::vector<std::shared_ptr<UIViewController>> m_tabs;
    size_t m_selected { 0 };
    std::weak_ptr<UITabBarControllerDelegate> m_delegate;
    std::shared_ptr<UIView> m_tabBar;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UITabBarController;
using platform::UITabBarControllerDelegate;
}
