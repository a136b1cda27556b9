/*
 * Places a popup menu in a host view and closes it again. The menu and a clear backdrop are added
 * as siblings, and both buttons and backdrop reach the menu through weak pointers. A tap on an
 * item goes through choose, which dismisses the menu before reporting; a tap on the backdrop only
 * dismisses. MenuView adds a fixed look on top of this.
 */
#include "app/features/class_chat/views/menu_view.h"

namespace sprout {

std::shared_ptr<PopupMenu> PopupMenu::showMenuInView(const std::shared_ptr<platform::UIView>& view, const CGRect& fromRect,
                                                     std::vector<PopupMenuItem> items, Selected selected)
{
    if (!view || items.empty())
        return nullptr;
    auto menu = std::make_shared<PopupMenu>();
    menu->m_items = std::move(items);
    menu->m_selected = std::move(selected);
    // Counts the menu's own list, since items has been moved from by now.
    const double height = kItemHeight * static_cast<double>(menu->m_items.size());
    const CGRect bounds = view->bounds();
    // Centres the menu on the rectangle, then keeps it inside the view. In a view 320 wide, a
    // rectangle at x 280 of width 40 gives 280 + 20 - 70 = 230, which is pulled back to 320 - 140
    // = 180. The outer max wins when the view is narrower than the menu.
    double x = fromRect.origin.x + fromRect.size.width / 2 - kWidth / 2;
    x = std::max(0.0, std::min(x, bounds.size.width - kWidth));
    double y = fromRect.maxY();
    // Flips above only if the menu fits there; with room on neither side it stays below. Three
    // items need 120 points.
    if (y + height > bounds.maxY() && fromRect.origin.y - height >= bounds.origin.y)
        y = fromRect.origin.y - height;

    // A clear backdrop over the whole view: a tap beside the items closes
    // the menu.
    menu->m_backdrop = std::make_shared<platform::UIView>(bounds);
    menu->m_backdrop->setAccessibilityIdentifier("popupMenuBackdrop");
    // The menu owns the backdrop and the backdrop owns this block, so a strong pointer here would
    // keep both alive for good.
    std::weak_ptr<PopupMenu> weak = menu;
    menu->m_backdrop->onTap = [weak] {
        if (auto shown = weak.lock())
            shown->dismiss();
    };
    view->addSubview(menu->m_backdrop);

    menu->setFrame(CGRect(x, y, kWidth, height));
    for (size_t i = 0; i < menu->m_items.size(); ++i) {
        const auto& item = menu->m_items[i];
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setFrame(CGRect(0, kItemHeight * static_cast<double>(i), kWidth, kItemHeight));
        button->setTitle(item.title, platform::UIControlStateNormal);
        button->setTitleColor(item.foreColor, platform::UIControlStateNormal);
        button->setTitleFont(item.font);
        button->addTarget([weak, i](platform::UIControl&) {
            if (auto shown = weak.lock())
                shown->choose(i);
        }, platform::UIControlEventTouchUpInside);
        menu->addSubview(button);
    }
    // Added after the backdrop, so the items lie above it and get their taps first.
    view->addSubview(menu);
    return menu;
}

void PopupMenu::dismiss()
{
    if (m_backdrop)
        m_backdrop->removeFromSuperview();
    m_backdrop.reset();
    removeFromSuperview();
}

void PopupMenu::choose(size_t index)
{
    if (index >= m_items.size())
        return;
    // dismiss may release the last outside reference to the menu, and m_selected and m_items are
    // still needed after it.
    auto keep = std::static_pointer_cast<PopupMenu>(shared_from_this());
    dismiss();
    if (m_selected)
        m_selected(index, m_items[index]);
}

std::shared_ptr<PopupMenu> MenuView::showMenuInView(const std::shared_ptr<platform::UIView>& view, const CGRect& frame,
                                                    const std::vector<std::string>& menuTitles, PopupMenu::Selected selected)
{
    std::vector<PopupMenuItem> items;
    for (const auto& title : menuTitles)
        items.push_back({ title, platform::UIColor::whiteColor(), platform::UIFont::systemFontOfSize(16), 0 });
    auto menu = PopupMenu::showMenuInView(view, frame, std::move(items), std::move(selected));
    // The menu is null when there is no view or no title, and that null is passed on to the
    // caller.
    if (menu) {
        menu->setTintColor(platform::UIColor { 0.267, 0.303, 0.335, 1 });
        // Reads back the tint, so it must follow setTintColor; before that the tint is black.
        menu->setBackgroundColor(menu->tintColor());
        menu->setHasShadow(true);
        menu->setBackgroundColorEffect(1);
    }
    return menu;
}

}
