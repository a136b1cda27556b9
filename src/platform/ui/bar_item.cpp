/*
 * Builds the items of a navigation bar or toolbar, passes taps on to them and draws the glyphs of
 * system items. Each factory fills in just the fields its kind needs, and the other methods work
 * out the kind from which fields are set, so the order of their checks decides what an item counts
 * as. Glyphs are laid out as fractions of a rectangle, which lets the same lines serve a live
 * context and the bitmap made by systemItemImage.
 */
#include "platform/ui/bar_item.h"

#include "platform/ui/drawing.h"
#include "platform/ui/image.h"

#include <cmath>

namespace sprout::platform {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::fixedSpace(double width)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = UIBarButtonSystemItem::FixedSpace;
    item->m_width = width;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::flexibleSpace()
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = UIBarButtonSystemItem::FlexibleSpace;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withSystemItem(UIBarButtonSystemItem systemItem, UIControl::Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_systemItem = systemItem;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(std::shared_ptr<UIView> view)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(std::string title, UIControl::Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_title = std::move(title);
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitleAndStyle(std::string title, UIBarButtonItemStyle style, UIControl::Action action)
{
    auto item = withTitle(std::move(title), std::move(action));
    item->m_style = style;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(UIImagePtr image, UIControl::Action action)
{
    auto item = std::make_shared<UIBarButtonItem>();
    item->m_image = std::move(image);
    item->m_action = std::move(action);
    return item;
}

// Returns whether something took the tap. A disabled item refuses before its custom view is looked
// at, and a custom view takes precedence over an action. Spaces made by the two space factories
// have neither, so they return false.
bool UIBarButtonItem::tap()
{
    if (!m_enabled)
        return false;
    if (m_customView) {
        // A custom view is usually a button or a view holding one.
        if (auto button = std::dynamic_pointer_cast<UIControl>(m_customView))
            return button->tap();
        // The first direct subview that is a control gets the tap and its answer is final: later
        // controls are not tried, and deeper levels are not searched.
        for (const auto& sub : m_customView->subviews())
            if (auto control = std::dynamic_pointer_cast<UIControl>(sub))
                return control->tap();
        return m_customView->tap();
    }
    if (!m_action)
        return false;
    // The item is not a control itself, so the action gets a temporary one as its sender. It is
    // released when this call returns unless the action takes shared ownership, so the reference
    // must not be kept.
    auto sender = std::make_shared<UIControl>();
    m_action(*sender);
    return true;
}

namespace {

const char* systemItemName(UIBarButtonSystemItem item)
{
    switch (item) {
    case UIBarButtonSystemItem::FixedSpace:
        return "UIBarButtonSystemItemFixedSpace";
    case UIBarButtonSystemItem::FlexibleSpace:
        return "UIBarButtonSystemItemFlexibleSpace";
    case UIBarButtonSystemItem::Action:
        return "UIBarButtonSystemItemAction";
    case UIBarButtonSystemItem::Search:
        return "UIBarButtonSystemItemSearch";
    }
    return "";
}

}

CGSize UIBarButtonItem::systemItemSize(UIBarButtonSystemItem item)
{
    switch (item) {
    case UIBarButtonSystemItem::Action:
        return { 22, 28 };
    case UIBarButtonSystemItem::Search:
        return { 22, 22 };
    default:
        return {};
    }
}

void UIBarButtonItem::drawSystemItem(UIBarButtonSystemItem item, CGContext& context, const CGRect& rect, const UIColor& ink)
{
    if (item == UIBarButtonSystemItem::Search) {
        // A magnifying glass: a ring at the top left, its handle to the
        // bottom right.
        const double x = rect.origin.x, y = rect.origin.y, w = rect.width(), h = rect.height();
        context.saveGState();
        context.setStrokeColor(ink);
        context.setLineWidth(1.5);
        // In a 22 by 22 rectangle the ring is 13.2 wide, centred at 8.36 with radius 6.6. It
        // crosses the diagonal near 13.03, and the handle starts at 13.2, close enough for the 1.5
        // wide strokes to join.
        context.addEllipseInRect({ x + w * 0.08, y + h * 0.08, w * 0.6, h * 0.6 });
        context.strokePath();
        context.moveToPoint(x + w * 0.6, y + h * 0.6);
        context.addLineToPoint(x + w * 0.94, y + h * 0.94);
        context.strokePath();
        context.restoreGState();
        return;
    }
    if (item != UIBarButtonSystemItem::Action)
        return;
    // A tray open at the top with an arrow rising out of it.
    const double x = rect.origin.x, y = rect.origin.y, w = rect.width(), h = rect.height();
    const double middle = x + w / 2;
    // Saving the state keeps the ink and line width set here from leaking into the caller's later
    // drawing.
    context.saveGState();
    context.setStrokeColor(ink);
    context.setLineWidth(1.5);
    // The tray's outline starts and ends short of the middle to leave a gap for the arrow. At 22
    // by 28 the gap runs from x 7.92 to 14.08, and the shaft passes through it at x 11, from y
    // 19.04 up to 1.12.
    context.moveToPoint(x + w * 0.36, y + h * 0.36);
    context.addLineToPoint(x + w * 0.12, y + h * 0.36);
    context.addLineToPoint(x + w * 0.12, y + h * 0.96);
    context.addLineToPoint(x + w * 0.88, y + h * 0.96);
    context.addLineToPoint(x + w * 0.88, y + h * 0.36);
    context.addLineToPoint(x + w * 0.64, y + h * 0.36);
    context.strokePath();
    context.moveToPoint(middle, y + h * 0.68);
    context.addLineToPoint(middle, y + h * 0.04);
    context.strokePath();
    context.moveToPoint(middle - w * 0.2, y + h * 0.2);
    context.addLineToPoint(middle, y + h * 0.04);
    context.addLineToPoint(middle + w * 0.2, y + h * 0.2);
    context.strokePath();
    context.restoreGState();
}

UIImagePtr UIBarButtonItem::systemItemImage(UIBarButtonSystemItem item, const UIColor& ink)
{
    const CGSize size = systemItemSize(item);
    constexpr double kScale = 2;
    // The bitmap is sized in pixels, the drawing below in points: a 22 by 28 glyph gets 44 by 56
    // pixels.
    auto context = CGBitmapContextCreate(static_cast<int>(std::lround(size.width * kScale)), static_cast<int>(std::lround(size.height * kScale)),
        kScale, false);
    drawSystemItem(item, *context, { 0, 0, size.width, size.height }, ink);
    auto drawn = CGBitmapContextCreateImage(*context);
    // If no image comes back, an empty one stands in, so the caller still gets a non-null picture
    // carrying the name and size.
    auto named = std::make_shared<UIImage>(drawn ? *drawn : UIImage {});
    named->name = systemItemName(item);
    named->size = size;
    return named;
}

// The first match wins, so a title hides an image. A flexible space passes both system checks and,
// with no view, title or image, ends as "[item]".
std::string UIBarButtonItem::describe() const
{
    if (m_systemItem == UIBarButtonSystemItem::FixedSpace)
        return "[space " + describeNumber(m_width) + "]";
    if (m_systemItem && !isSpace())
        return std::string("[").append(systemItemName(*m_systemItem)).append("]");
    if (m_customView) {
        std::string text = m_customView->displayedText();
        // Subviews are asked in order until one has text; if none does, the view's class name is
        // used.
        for (const auto& sub : m_customView->subviews())
            if (text.empty())
                text = sub->displayedText();
        return std::string("[").append(text.empty() ? m_customView->className() : text).append("]");
    }
    if (m_title)
        return "[" + *m_title + "]";
    return "[" + (m_image ? m_image->describe() : std::string("item")) + "]";
}

}
