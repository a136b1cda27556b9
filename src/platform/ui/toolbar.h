#pragma once

#include "platform/ui/bar_item.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

namespace sprout::platform {

// A bar of items laid out left to right: fixed spaces keep their width,
// flexible spaces share what is left equally, titled and pictured items
// become buttons (tapping one runs the item's action) and custom views keep
// their size, centred in the bar's height.
class UIToolbar : public UIView {
public:
    static constexpr double kStandardHeight = 44;

    explicit UIToolbar(const CGRect& frame = CGRect(0, 0, 320, kStandardHeight));

    const std::vector<UIBarButtonItemPtr>& items() const { return m_items; }
    void setItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    std::optional<UIColor> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<UIColor> color) { m_barTintColor = color; }
    // The frame of the item in the bar after the last layout; zero for an
    // item that is not in the bar.
    CGRect frameForItem(const UIBarButtonItemPtr& item) const;
    // The height the bar needs to hold its items: the standard height, or
    // the tallest custom view's where that is taller.
    double fittingHeight() const;

    void layoutSubviews() override;
    std::string className() const override { return "UIToolbar"; }

private:
    // The view shown for an item, or null for a space.
    std::shared_ptr<UIView> viewForItem(size_t index);

    std::vector<UIBarButtonItemPtr> m_items;
    std::vector<std::shared_ptr<UIView>> m_itemViews;
    std::vector<CGRect> m_itemFrames;
    std::optional<UIColor> m_barTintColor;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIToolbar;
}
