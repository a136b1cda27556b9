#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One item of a popup menu: its title and look.
struct PopupMenuItem {
    std::string title;
    platform::UIColor foreColor { platform::UIColor::whiteColor() };
    platform::UIFont font { platform::UIFont::systemFontOfSize(16) };
    int64_t tag { 0 };
};

// A drop-down list of titled items under a rectangle of a view, one button
// per item; choosing one closes the menu and reports its index. A tap
// beside the items closes it too. Main thread only.
class PopupMenu : public platform::UIView {
public:
    static constexpr double kItemHeight = 40;
    static constexpr double kWidth = 140;
    using Selected = std::function<void(size_t index, const PopupMenuItem& item)>;

    // Shows the menu in the view below (or, without room, above) the rectangle.
    static std::shared_ptr<PopupMenu> showMenuInView(const std::shared_ptr<platform::UIView>& view, const platform::CGRect& fromRect,
                                                     std::vector<PopupMenuItem> items, Selected selected);

    PopupMenu() = default;

    const std::vector<PopupMenuItem>& items() const { return m_items; }
    const platform::UIColor& tintColor() const { return m_tint; }
    void setTintColor(const platform::UIColor& color) { m_tint = color; }
    bool hasShadow() const { return m_shadow; }
    void setHasShadow(bool shadow) { m_shadow = shadow; }
    int backgroundColorEffect() const { return m_effect; }
    void setBackgroundColorEffect(int effect) { m_effect = effect; }
    // Chooses the item: the menu leaves, then the selected block runs.
    void choose(size_t index);
    void dismiss();

    std::string className() const override { return "PopupMenu"; }

private:
    std::vector<PopupMenuItem> m_items;
    Selected m_selected;
    platform::UIColor m_tint { platform::UIColor::blackColor() };
    bool m_shadow { false };
    int m_effect { 0 };
    std::shared_ptr<platform::UIView> m_backdrop;
};

// The class-group screens' drop-down menu: white 16-point titles on the
// slate tint with a shadow.
class MenuView {
public:
    MenuView() = delete;

    static std::shared_ptr<PopupMenu> showMenuInView(const std::shared_ptr<platform::UIView>& view, const platform::CGRect& frame,
                                                     const std::vector<std::string>& menuTitles, PopupMenu::Selected selected);
};

}
