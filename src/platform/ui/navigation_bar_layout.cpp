#include "platform/ui/navigation_bar_layout.h"

#include "platform/ui/application.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/view.h"

#include <algorithm>

namespace sprout::platform {

namespace {

// How many whole characters a text cut with "…" keeps of what it was cut
// from; all of them for one not cut.
size_t charactersBeforeEllipsis(std::string_view shown, const UIFont& font)
{
    constexpr std::string_view kEllipsis = "…";
    if (shown.ends_with(kEllipsis))
        shown.remove_suffix(kEllipsis.size());
    const auto characters = textCharacters(shown, font);
    return size_t(std::count_if(characters.begin(), characters.end(), [](const SetCharacter& c) { return !c.joinsPrevious; }));
}

}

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
    // The right items first: what is left of the bar is shared by the back
    // button and the title.
    double right = width - kGap;
    for (const auto& button : item.rightBarButtonItems) {
        const double itemWidth = UINavigationBarLayout::itemWidth(*button);
        layout.rightItems.push_back({ button, itemFrame(right - itemWidth, itemWidth, itemHeight(*button)) });
        right -= itemWidth + kGap;
    }
    const UIFont titleFont = UIFont::boldSystemFontOfSize(UINavigationBarLayout::kTitleFontSize);
    std::optional<std::string> title;
    if (!item.titleView)
        if (auto text = item.title ? item.title : top->title(); text && !text->empty())
            title = *text;
    const double titleWidth = item.titleView ? item.titleView->bounds().width() : title ? measureText(*title, titleFont).width : 0;
    double left = kGap;
    if (!item.leftBarButtonItems.empty()) {
        for (const auto& button : item.leftBarButtonItems) {
            const double itemWidth = UINavigationBarLayout::itemWidth(*button);
            layout.leftItems.push_back({ button, itemFrame(left, itemWidth, itemHeight(*button)) });
            left += itemWidth + kGap;
        }
    } else if (auto back = stack.backButtonTitle()) {
        const UIFont backFont = UIFont::systemFontOfSize(UINavigationBarLayout::kBackFontSize);
        const double chevron = measureText(UINavigationBarLayout::kBackChevron, backFont).width;
        const double lead = back->empty() ? chevron : measureText(std::string(UINavigationBarLayout::kBackChevron) + " ", backFont).width;
        // The back button leaves the title its whole width, giving up its
        // own title down to the short one's width at most.
        const double shortWidth = lead + measureText(UINavigationBarLayout::kShortBackTitle, backFont).width;
        const double fullWidth = lead + measureText(*back, backFont).width;
        const double allowed = std::max(std::min(fullWidth, shortWidth), right - left - kGap - titleWidth);
        std::string shown = *back;
        if (fullWidth > allowed) {
            // Cut with "…" while two characters of it stay, else the short
            // title, as a phone's bar does.
            shown = truncatedToWidth(*back, backFont, allowed - lead);
            if (charactersBeforeEllipsis(shown, backFont) < 2)
                shown = allowed >= shortWidth ? UINavigationBarLayout::kShortBackTitle : "";
        }
        const std::string_view chevronText = UINavigationBarLayout::kBackChevron;
        const CGSize whole = measureText(shown.empty() ? std::string(chevronText) : std::string(chevronText) + " " + shown, backFont);
        layout.backTitle = shown;
        layout.backFrame = itemFrame(left, whole.width, whole.height);
        layout.backChevronFrame = itemFrame(left, chevron, whole.height);
        layout.backTitleFrame = itemFrame(left + lead, shown.empty() ? 0 : whole.width - lead, whole.height);
        const double backWidth = whole.width;
        left += backWidth + kGap;
    }
    layout.titleRoom = { left, barTop, std::max(0.0, right - left), UINavigationController::kBarHeight };
    const double room = layout.titleRoom.width();
    // Centred on the bar where the room allows, else in the room.
    auto across = [&](double titleWidth) { return std::clamp((width - titleWidth) / 2, left, std::max(left, right - titleWidth)); };
    if (item.titleView) {
        const CGSize made = item.titleView->bounds().size;
        const CGSize size { std::min(made.width, room), std::min(made.height, UINavigationController::kBarHeight) };
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    } else if (title) {
        // The picture draws the title bold, so it is measured and cut in that face.
        layout.title = truncatedToWidth(*title, titleFont, room);
        const CGSize size = measureText(*layout.title, titleFont);
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    }
    return layout;
}

}
