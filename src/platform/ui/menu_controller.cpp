#include "platform/ui/menu_controller.h"

#include "platform/foundation/notification_center.h"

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
    center.postNotificationName(visible ? UIMenuControllerWillShowMenuNotification : UIMenuControllerWillHideMenuNotification);
    m_visible = visible;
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
    for (const auto& item : m_items)
        if (!action && item.title == title)
            action = item.action;
    if (!action)
        return false;
    setMenuVisible(false);
    action();
    return true;
}

bool answerMenu(const std::string& title)
{
    return UIMenuController::sharedMenuController().chooseItem(title);
}

}
