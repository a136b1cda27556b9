#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <optional>
#include <vector>

namespace sprout::platform {

// How a navigation bar looks: what each controller's bar takes unless it
// sets its own (the appearance), or its own settings.
struct UINavigationBarLook {
    UIImagePtr backgroundImage;
    UIImagePtr shadowImage;
    std::optional<UIColor> barTintColor;
    std::optional<UIColor> tintColor;
    std::optional<UIColor> titleColor;
    std::optional<UIFont> titleFont;
    // The bar's own state: faded (controls of a full-screen viewer), see-
    // through, and its style (0 default, 1 black, 2 black translucent).
    double alpha { 1 };
    bool translucent { true };
    int barStyle { 0 };

    // A black see-through bar with no picture of its own lies over the
    // screen, which then runs up under it and the status bar (a full-screen
    // viewer's); any other bar has the screen start below it.
    bool screenRunsUnder() const { return translucent && barStyle != 0 && !backgroundImage; }
};

// A stack of controllers; the top one's view fills what is seen of the
// navigation view: the stack's view is the whole screen, drawn from below
// the status bar and the navigation bar, so the top view is as high as the
// screen less those bars (unless the bar lets the screen run under it); a
// tab bar, see-through, lies over its foot. A view is made at the screen's
// size and resized as it is placed, its subviews following their
// autoresizing masks. The stack's own toolbar, while shown, lies along the
// foot of what is seen (above a tab bar) over the top view and holds the
// top controller's toolbar items, as high as they need (44 at least). The
// controllers that come and go appear and disappear in the platform's
// order when the stack is on screen: the leaving one's will-disappear, the
// arriving one's will-appear, then the leaving one's did-disappear and the
// arriving one's did-appear.
class UINavigationController : public UIViewController {
public:
    static constexpr double kBarHeight = 44;

    UINavigationController() = default;
    // Call init after construction through make().
    static std::shared_ptr<UINavigationController> make(std::shared_ptr<UIViewController> root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // The popped controller; null when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    // The popped controllers, nearest the root first.
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& controller, bool animated);

    // The title of the back button the bar shows for the top screen: the
    // title of the back item the screen under it offers, else "返回";
    // nullopt when the bar shows none (the root is on top, or the top
    // screen hides it or puts its own left items in its place).
    std::optional<std::string> backButtonTitle() const;
    // The back item the screen under the top one offers; null when it
    // offers none (or the root is on top).
    UIBarButtonItemPtr offeredBackItem() const;

    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The toolbar, hidden until asked for (as the platform's).
    bool isToolbarHidden() const { return m_toolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);
    const std::shared_ptr<UIToolbar>& toolbar();
    // The toolbar's height as placed: what the top controller's items need.
    double toolbarHeight() const;
    // Puts the top controller's changed toolbar items in the toolbar, which
    // takes their height.
    void toolbarItemsChanged() { placeToolbar(); }
    // Lays the top view and the toolbar out again in the room the bars
    // leave (the bars changed: the tab bar hid, a bar's style changed).
    void layoutForBars();

    // This stack's bar; its settings start from the appearance's.
    UINavigationBarLook& navigationBar();
    // The bar's look as it is now, without making it the stack's own.
    const UINavigationBarLook& navigationBarLook() const { return m_bar ? *m_bar : appearance(); }
    // The bar as a view, the screen's width and kBarHeight high, placed in
    // the window under the status bar: views a screen lays on the bar (a
    // load progress line along its bottom edge) go in it.
    std::shared_ptr<UIView> navigationBarView();
    // Null until a screen asked for it.
    const std::shared_ptr<UIView>& existingNavigationBarView() const { return m_barView; }
    // What the bar shows of the top controller's item as views, while the
    // bar is shown: the title view and the items' custom views. They lie in
    // no window; the bar draws them.
    std::vector<std::shared_ptr<UIView>> shownBarViews() const;
    // The look every navigation bar takes when it is made.
    static UINavigationBarLook& appearance();

    std::string className() const override { return "UINavigationController"; }

protected:
    std::vector<std::shared_ptr<UIViewController>> visibleChildren() const override;
    void viewDidLoad() override;
    CGRect frameForChildView() const override;

private:
    void placeToolbar();

    // Replaces the stack and moves the shown view from the old top to the new.
    void changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated);

    std::vector<std::shared_ptr<UIViewController>> m_stack;
    bool m_barHidden { false };
    bool m_toolbarHidden { true };
    std::shared_ptr<UIToolbar> m_toolbar;
    std::optional<UINavigationBarLook> m_bar;
    std::shared_ptr<UIView> m_barView;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UINavigationController;
}
