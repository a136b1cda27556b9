#include "platform/ui/navigation_bar_layout.h"

#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include <algorithm>

namespace sprout::platform {

double UINavigationBarLayout::itemWidth(const UIBarButtonItem& item)
{
    if (const auto& custom = item.customView())
        return custom->bounds().width();
    if (auto system = item.systemItem())
        return *system == UIBarButtonSystemItem::FixedSpace ? std::max(0.0, item.width())
            : item.isSpace()                                ? 0
                                                            : UIBarButtonItem::systemItemSize(*system).width;
    if (const std::string title = item.title().value_or(""); !title.empty())
        return measureText(title, kItemFontSize).width;
    if (item.image() && item.image()->isPicture())
        return kPictureItemSize;
    if (item.image() && !item.image()->name.empty())
        return measureText(readablePictureName(item.image()->name), kItemFontSize).width;
    return 0;
}

UINavigationBarLayout navigationBarLayout(const UINavigationController& stack, double width)
{
    UINavigationBarLayout layout;
    auto top = stack.topViewController();
    if (!top)
        return layout;
    constexpr double kGap = UINavigationBarLayout::kItemGap;
    const double barTop = UIApplication::kStatusBarHeight;
    auto itemFrame = [&](double x, double itemWidth, double height) {
        return CGRect { x, barTop + (UINavigationController::kBarHeight - height) / 2, itemWidth, height };
    };
    auto itemHeight = [](const UIBarButtonItem& item) {
        if (const auto& custom = item.customView())
            return custom->bounds().height();
        if (auto system = item.systemItem(); system && !item.isSpace())
            return UIBarButtonItem::systemItemSize(*system).height;
        return item.title().value_or("").empty() && item.image() && item.image()->isPicture() ? UINavigationBarLayout::kPictureItemSize
                                                                                             : lineHeightForFontSize(UINavigationBarLayout::kItemFontSize);
    };
    const UINavigationItem& item = top->navigationItem();
    double left = kGap;
    if (!item.leftBarButtonItems.empty()) {
        for (const auto& button : item.leftBarButtonItems) {
            const double itemWidth = UINavigationBarLayout::itemWidth(*button);
            layout.leftItems.push_back({ button, itemFrame(left, itemWidth, itemHeight(*button)) });
            left += itemWidth + kGap;
        }
    } else if (auto back = stack.backButtonTitle()) {
        // An empty back item leaves the chevron alone.
        layout.backText = back->empty() ? "‹" : "‹ " + *back;
        const CGSize size = measureText(*layout.backText, UINavigationBarLayout::kBackFontSize);
        layout.backFrame = itemFrame(left, size.width, size.height);
        left += size.width + kGap;
    }
    double right = width - kGap;
    for (const auto& button : item.rightBarButtonItems) {
        const double itemWidth = UINavigationBarLayout::itemWidth(*button);
        layout.rightItems.push_back({ button, itemFrame(right - itemWidth, itemWidth, itemHeight(*button)) });
        right -= itemWidth + kGap;
    }
    layout.titleRoom = { left, barTop, std::max(0.0, right - left), UINavigationController::kBarHeight };
    const double room = layout.titleRoom.width();
    // Centred on the bar where the room allows, else in the room.
    auto across = [&](double titleWidth) { return std::clamp((width - titleWidth) / 2, left, std::max(left, right - titleWidth)); };
    if (item.titleView) {
        const CGSize made = item.titleView->bounds().size;
        const CGSize size { std::min(made.width, room), std::min(made.height, UINavigationController::kBarHeight) };
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    } else if (auto title = item.title ? item.title : top->title(); title && !title->empty()) {
        // The picture draws the title bold, so it is measured and cut in that face.
        const UIFont font = UIFont::boldSystemFontOfSize(UINavigationBarLayout::kTitleFontSize);
        layout.title = truncatedToWidth(*title, font, room);
        const CGSize size = measureText(*layout.title, font);
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    }
    return layout;
}

}
