/*
 * Shows, hides and answers the one shared edit menu. The target rectangle, the items and the copy
 * action are set first; setMenuVisible then builds a bar of buttons in the target's window, or
 * takes it away. A tapped button and answerMenu both end in chooseItem, which finds the action by
 * title.
 */
#include "platform/ui/menu_controller.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace sprout::platform {

UIMenuController& UIMenuController::sharedMenuController()
{
    static UIMenuController controller;
    return controller;
}

void UIMenuController::setTargetRect(const CGRect& rect, const std::shared_ptr<UIView>& view)
{
    m_targetRect = rect;
    m_targetView = view;
}

void UIMenuController::setMenuVisible(bool visible, bool)
{
    if (visible == m_visible)
        return;
    if (visible && visibleTitles().empty())
        return; // nothing to offer: the platform shows no menu
    auto& center = NotificationCenter::defaultCenter();
    // The "will" notification goes out while isMenuVisible() still gives the old answer; the "did"
    // one follows once the flag and the bar have changed.
    center.postNotificationName(visible ? UIMenuControllerWillShowMenuNotification : UIMenuControllerWillHideMenuNotification);
    m_visible = visible;
    if (visible) {
        placeMenuView();
    } else if (m_menuView) {
        m_menuView->removeFromSuperview();
        m_menuView.reset();
    }
    center.postNotificationName(visible ? UIMenuControllerDidShowMenuNotification : UIMenuControllerDidHideMenuNotification);
}

std::vector<std::string> UIMenuController::visibleTitles() const
{
    std::vector<std::string> titles;
    if (m_copy)
        titles.emplace_back(kCopyTitle);
    for (const auto& item : m_items)
        titles.push_back(item.title);
    return titles;
}

bool UIMenuController::chooseItem(const std::string& title)
{
    if (!m_visible)
        return false;
    std::function<void()> action;
    if (m_copy && title == kCopyTitle)
        action = m_copy;
    // The first match wins: Copy comes before a custom item of the same title, and of two custom
    // items with equal titles the earlier one runs.
    for (const auto& item : m_items)
        if (!action && item.title == title)
            action = item.action;
    if (!action)
        return false;
    // The action was copied out above, so it still runs if the items are replaced while the menu
    // hides. Hiding first also lets the action show a menu anew.
    setMenuVisible(false);
    action();
    return true;
}

void UIMenuController::placeMenuView()
{
    auto target = m_targetView.lock();
    // Without a live target in a window no bar is built, yet the menu counts as visible and its
    // items can be chosen by title.
    auto window = target ? target->window() : nullptr;
    if (!window)
        return;
    constexpr double kItemPadding = 12;
    constexpr double kBarHeight = 36;
    constexpr double kFontSize = 14;
    constexpr double kGap = 4;
    auto bar = std::make_shared<UIMenuView>(CGRect {});
    bar->setBackgroundColor(UIColor::white(0.1, 0.9));
    bar->layer().cornerRadius = 6;
    double x = 0;
    for (const auto& title : visibleTitles()) {
        // A title measuring 27.3 points gets a button 52 wide (28 + 24). After the loop x is the
        // width of the whole bar.
        const double width = std::ceil(measureText(title, kFontSize).width) + 2 * kItemPadding;
        auto button = std::make_shared<UIButton>(CGRect { x, 0, width, kBarHeight });
        button->setTitle(title, UIControlStateNormal);
        button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button->setTitleFont(UIFont::systemFontOfSize(kFontSize));
        button->addTarget([title](UIControl&) { UIMenuController::sharedMenuController().chooseItem(title); }, UIControlEventTouchUpInside);
        bar->addSubview(button);
        x += width;
    }
    // Above the target, centred on it, kept within the window.
    const CGRect area = window->bounds();
    const CGRect frame = target->frameInWindow();
    const CGRect aim { frame.origin.x + m_targetRect.origin.x, frame.origin.y + m_targetRect.origin.y, m_targetRect.width(),
        m_targetRect.height() };
    // In a window 320 wide, a bar of 100 over a target at 280 that is 40 wide would start at 250
    // and is moved to 220. The inner max keeps the upper bound from falling below 0, as std::clamp
    // requires; a bar wider than the window starts at its left edge.
    double left = std::clamp(aim.origin.x + (aim.width() - x) / 2, 0.0, std::max(0.0, area.width() - x));
    double top = aim.origin.y - kBarHeight - kGap;
    // A target starting at 50 would put the bar at 10, so it goes below the target instead, but no
    // lower than the window's bottom edge allows.
    if (top < 20)
        top = std::min(aim.maxY() + kGap, area.height() - kBarHeight);
    bar->setFrame({ left, top, x, kBarHeight });
    window->addSubview(bar);
    m_menuView = bar;
}

bool answerMenu(const std::string& title)
{
    return UIMenuController::sharedMenuController().chooseItem(title);
}

}
