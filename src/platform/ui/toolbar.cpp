/*
 * Lays out a row of bar items. Setting the items builds one view for each that is not a space,
 * then lays out at once. Items, views and frames are parallel lists, so an index means the same
 * item in all three, with a null view for a space. Layout runs twice over the items: first to add
 * up the fixed widths and count the flexible spaces, then to place each item from left to right.
 */
#include "platform/ui/toolbar.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace sprout::platform {

namespace {

constexpr double kToolbarMargin = 8;
constexpr double kToolbarItemSpacing = 8;

}

UIToolbar::UIToolbar(const CGRect& frame)
    : UIView(frame)
{
}

void UIToolbar::setItems(std::vector<UIBarButtonItemPtr> items, bool)
{
    // The old views leave before the list is replaced, since afterwards nothing here could tell
    // them from other subviews.
    for (const auto& view : m_itemViews)
        if (view)
            view->removeFromSuperview();
    m_items = std::move(items);
    m_itemViews.assign(m_items.size(), nullptr);
    for (size_t i = 0; i < m_items.size(); ++i)
        if ((m_itemViews[i] = viewForItem(i)))
            addSubview(m_itemViews[i]);
    setNeedsLayout();
    // Run now so that frameForItem() answers for the new items on return. It needs a shared
    // pointer to own the bar already, so items cannot be set from a constructor.
    layoutIfNeeded();
}

std::shared_ptr<UIView> UIToolbar::viewForItem(size_t index)
{
    const auto& item = m_items[index];
    if (!item || item->isSpace())
        return nullptr;
    if (item->customView())
        return item->customView();
    // An item's title is drawn in its tint, as a system button's is.
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTintColor(item->tintColor());
    if (item->title())
        button->setTitle(*item->title(), UIControlStateNormal);
    // The bar draws a system item's glyph itself, in its tint.
    if (auto system = item->systemItem())
        button->setImage(UIBarButtonItem::systemItemImage(*system, tintColor().value_or(UIColor::systemBlueColor())), UIControlStateNormal);
    else
        button->setImage(item->image(), UIControlStateNormal);
    button->setEnabled(item->isEnabled());
    // Held weakly, so the button's action does not keep the item alive; once the item is gone a
    // tap does nothing.
    std::weak_ptr<UIBarButtonItem> weak = item;
    button->addTarget([weak](UIControl&) {
        if (auto strong = weak.lock())
            strong->tap();
    },
        UIControlEventTouchUpInside);
    // Comes after the title and image, because layout takes the button's width from this size.
    button->sizeToFit();
    return button;
}

void UIToolbar::layoutSubviews()
{
    double height = frame().height();
    std::vector<double> widths(m_items.size(), 0);
    double used = 2 * kToolbarMargin;
    int flexible = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        if (!item)
            continue;
        if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
            ++flexible;
            continue;
        }
        // A space has no view to measure, so its width must come from the item. Other items prefer
        // a width of their own and fall back on their view's.
        if (item->systemItem() == UIBarButtonSystemItem::FixedSpace)
            widths[i] = item->width();
        else
            widths[i] = item->width() > 0 ? item->width() : m_itemViews[i]->frame().width();
        used += widths[i];
        // Spaces stand for the gap themselves; other neighbours are kept apart.
        if (i > 0 && !item->isSpace() && m_items[i - 1] && !m_items[i - 1]->isSpace())
            used += kToolbarItemSpacing;
    }
    // In a bar 320 wide, items of 50 and 70 around one flexible space use 136 with the margins,
    // leaving the space 184. An overfull bar gives flexible spaces nothing.
    double share = flexible > 0 ? std::max(0.0, frame().width() - used) / flexible : 0;
    m_itemFrames.assign(m_items.size(), {});
    // Items wider than the bar leaves between its margins (a custom view as
    // wide as the screen) take the margins too and stay centred.
    double x = used > frame().width() ? (frame().width() - (used - 2 * kToolbarMargin)) / 2 : kToolbarMargin;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        if (!item)
            continue;
        // Must match the gap rule of the first loop, or the row would not fill the width worked
        // out there.
        if (i > 0 && !item->isSpace() && m_items[i - 1] && !m_items[i - 1]->isSpace())
            x += kToolbarItemSpacing;
        double width = item->systemItem() == UIBarButtonSystemItem::FlexibleSpace ? share : widths[i];
        // A custom view keeps its height (the bar is made to fit it); a
        // button is no taller than the bar.
        double itemHeight = !m_itemViews[i] ? height
            : item->customView()             ? m_itemViews[i]->frame().height()
                                             : std::min(height, m_itemViews[i]->frame().height());
        // Centred in the height: a button 30 high in a bar of 44 sits at 7, and a custom view of
        // 60 starts at -8.
        m_itemFrames[i] = { x, (height - itemHeight) / 2, width, itemHeight };
        if (m_itemViews[i])
            m_itemViews[i]->setFrame(m_itemFrames[i]);
        x += width;
    }
}

double UIToolbar::fittingHeight() const
{
    double height = kStandardHeight;
    // Buttons are left out, since layout limits them to the bar's height.
    for (const auto& item : m_items)
        if (item && item->customView())
            height = std::max(height, item->customView()->frame().height());
    return height;
}

CGRect UIToolbar::frameForItem(const UIBarButtonItemPtr& item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    // Also covers items set but not yet laid out, when the frames list may be shorter than the
    // items.
    if (it == m_items.end() || static_cast<size_t>(it - m_items.begin()) >= m_itemFrames.size())
        return {};
    return m_itemFrames[static_cast<size_t>(it - m_items.begin())];
}

}
