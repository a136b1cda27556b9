#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

enum class UIBarButtonSystemItem { FixedSpace, FlexibleSpace, Action, Search };

// The style a titled item asks for: plain, bordered, or the bar's
// confirming item. The screen's picture draws them alike.
enum class UIBarButtonItemStyle { Plain, Bordered, Done };

// An item of a navigation bar: a fixed space, a custom view, a titled or
// pictured item with an action, or a system item with an action, whose
// glyph the bar draws itself at the system's size.
class UIBarButtonItem {
public:
    static std::shared_ptr<UIBarButtonItem> fixedSpace(double width);
    static std::shared_ptr<UIBarButtonItem> withSystemItem(UIBarButtonSystemItem item, UIControl::Action action);
    // Takes an equal share of the room the other items of a toolbar leave.
    static std::shared_ptr<UIBarButtonItem> flexibleSpace();
    static std::shared_ptr<UIBarButtonItem> withCustomView(std::shared_ptr<UIView> view);
    static std::shared_ptr<UIBarButtonItem> withTitle(std::string title, UIControl::Action action);
    // A titled item of that style; a back item needs no action, as the bar
    // pops the screen itself.
    static std::shared_ptr<UIBarButtonItem> withTitleAndStyle(std::string title, UIBarButtonItemStyle style, UIControl::Action action = {});
    static std::shared_ptr<UIBarButtonItem> withImage(UIImagePtr image, UIControl::Action action);

    std::optional<UIBarButtonSystemItem> systemItem() const { return m_systemItem; }
    // A fixed or flexible space: room, nothing to see or tap.
    bool isSpace() const { return m_systemItem == UIBarButtonSystemItem::FixedSpace || m_systemItem == UIBarButtonSystemItem::FlexibleSpace; }
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    const std::shared_ptr<UIView>& customView() const { return m_customView; }
    const std::optional<std::string>& title() const { return m_title; }
    const UIImagePtr& image() const { return m_image; }
    UIBarButtonItemStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // The item's own tint, over the bar's.
    const std::optional<UIColor>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<UIColor> color) { m_tintColor = color; }

    // A tap on the item: its action, or a tap on the custom view.
    bool tap();
    std::string describe() const;

    // The glyph of a drawn system item: its size in points, and its lines
    // in the bar's tint within a rectangle of that size.
    static CGSize systemItemSize(UIBarButtonSystemItem item);
    static void drawSystemItem(UIBarButtonSystemItem item, CGContext& context, const CGRect& rect, const UIColor& ink);
    // The glyph as a picture in that tint, named after the item.
    static UIImagePtr systemItemImage(UIBarButtonSystemItem item, const UIColor& ink);

private:
    std::optional<UIBarButtonSystemItem> m_systemItem;
    double m_width { 0 };
    std::shared_ptr<UIView> m_customView;
    std::optional<std::string> m_title;
    UIImagePtr m_image;
    UIControl::Action m_action;
    UIBarButtonItemStyle m_style { UIBarButtonItemStyle::Plain };
    bool m_enabled { true };
    std::optional<UIColor> m_tintColor;
};

using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

// What a controller shows in the navigation bar while it is on top.
struct UINavigationItem {
    std::optional<std::string> title;
    std::shared_ptr<UIView> titleView;
    std::vector<UIBarButtonItemPtr> leftBarButtonItems;
    std::vector<UIBarButtonItemPtr> rightBarButtonItems;
    bool hidesBackButton { false };
    // What the bar shows as the back button of a screen pushed over this
    // one (its title; the bar pops whatever the item's action); null for
    // the bar's own "返回".
    UIBarButtonItemPtr backBarButtonItem;

    UIBarButtonItemPtr leftBarButtonItem() const { return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front(); }
    UIBarButtonItemPtr rightBarButtonItem() const { return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front(); }
    void setLeftBarButtonItem(UIBarButtonItemPtr item) { leftBarButtonItems = item ? std::vector { item } : std::vector<UIBarButtonItemPtr> {}; }
    void setRightBarButtonItem(UIBarButtonItemPtr item) { rightBarButtonItems = item ? std::vector { item } : std::vector<UIBarButtonItemPtr> {}; }
};

// What a controller shows in a tab bar.
struct UITabBarItem {
    std::optional<std::string> title;
    UIImagePtr image;
    UIImagePtr selectedImage;
    std::optional<std::string> badgeValue;
    int64_t tag { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIBarButtonItem;
}
