#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

inline constexpr const char* UIMenuControllerWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
inline constexpr const char* UIMenuControllerDidShowMenuNotification = "UIMenuControllerDidShowMenuNotification";
inline constexpr const char* UIMenuControllerWillHideMenuNotification = "UIMenuControllerWillHideMenuNotification";
inline constexpr const char* UIMenuControllerDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

// The edit menu as it lies over the screen while shown: a dark bar of one
// button per item, above the target rectangle (below it when there is no
// room), in the target view's window. Its buttons choose the items.
class UIMenuView : public UIView {
public:
    using UIView::UIView;
    std::string className() const override { return "UIMenuView"; }
};

// A custom item of the edit menu: its title and what it does.
struct UIMenuItem {
    std::string title;
    std::function<void()> action;
};

// The edit menu over a rectangle of a view: a Copy item when the screen
// gives a copy action, then the custom items. Showing and hiding post the
// will/did notifications on the default centre; choosing an item hides the
// menu, then runs the item. While shown, the menu lies in the target view's
// window as a UIMenuView, so it is seen and tapped like any view.
class UIMenuController {
public:
    static UIMenuController& sharedMenuController();

    const std::vector<UIMenuItem>& menuItems() const { return m_items; }
    void setMenuItems(std::vector<UIMenuItem> items) { m_items = std::move(items); }
    // The standard Copy item; an empty action removes it.
    void setCopyAction(std::function<void()> action) { m_copy = std::move(action); }
    void setTargetRect(const CGRect& rect, const std::shared_ptr<UIView>& view);
    CGRect targetRect() const { return m_targetRect; }
    std::shared_ptr<UIView> targetView() const { return m_targetView.lock(); }

    bool isMenuVisible() const { return m_visible; }
    void setMenuVisible(bool visible, bool animated = false);
    // The titles shown, Copy ("拷贝") first when offered.
    std::vector<std::string> visibleTitles() const;
    // Chooses the item of this title; false when the menu is not up or has
    // no such item.
    bool chooseItem(const std::string& title);

    static constexpr const char* kCopyTitle = "拷贝";

    // The menu as it lies on screen; null while hidden.
    std::shared_ptr<UIMenuView> menuView() const { return m_menuView; }

private:
    void placeMenuView();

    std::vector<UIMenuItem> m_items;
    std::function<void()> m_copy;
    CGRect m_targetRect;
    std::weak_ptr<UIView> m_targetView;
    bool m_visible { false };
    std::shared_ptr<UIMenuView> m_menuView;
};

// The driver's step: picks the item of the edit menu on screen.
bool answerMenu(const std::string& title);

}
