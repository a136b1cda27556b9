/*
 * Works out where the parts of a navigation bar go and how their texts are cut to share its width.
 * navigationBarLayout places the right items first, measures how little the title can live with,
 * spends the space on the left items or else the back button, and gives the title what remains.
 * The helpers at the top count whole characters, so those minimum widths are real text widths.
 * TitleViewNarrowing does the same for title views: its static narrowestWidth feeds the layout,
 * while an instance resizes the real view tree and puts the frames back when it is destroyed.
 */
#include "platform/ui/navigation_bar_layout.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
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
    // An entry that joins the previous one belongs to the same visible character, so counting just
    // the others gives whole characters.
    const auto characters = textCharacters(shown, font);
    return size_t(std::count_if(characters.begin(), characters.end(), [](const SetCharacter& c) { return !c.joinsPrevious; }));
}

// How wide the text is cut to its first `kept` characters and "…" (whole,
// where it has no more than those).
double widthOfItsStart(std::string_view text, const UIFont& font, size_t kept)
{
    const auto characters = textCharacters(text, font);
    size_t seen = 0;
    // The cut is made where character kept + 1 starts, at its byte offset. With kept = 2, "abc" is
    // measured as "ab…" once c is reached, while "ab" runs out of the loop and is measured whole,
    // without an ellipsis.
    for (const SetCharacter& c : characters) {
        if (!c.joinsPrevious && ++seen > kept)
            return measureText(std::string(text.substr(0, c.offset)) + "…", font).width;
    }
    return measureText(text, font).width;
}

constexpr size_t kTitleKeeps = 2;
constexpr size_t kLeftItemKeeps = 1;

// The one-line label of a title view that shows its text: the widest.
UILabel* widestLabel(const UIView& view)
{
    // Looks at direct subviews and not deeper. The comparison is strict, so of two equally wide
    // labels the earlier one wins.
    UILabel* widest = nullptr;
    for (const auto& sub : view.subviews())
        if (auto* label = dynamic_cast<UILabel*>(sub.get());
            label && !label->isHidden() && label->numberOfLines() == 1 && !label->text().empty()
            && (!widest || label->frame().width() > widest->frame().width()))
            widest = label;
    return widest;
}

}

double TitleViewNarrowing::narrowestWidth(const UIView& view)
{
    const double made = view.bounds().width();
    if (const auto* label = dynamic_cast<const UILabel*>(&view))
        return std::min(made, widthOfItsStart(label->text(), label->font(), kTitleKeeps));
    if (const auto* button = dynamic_cast<const UIButton*>(&view)) {
        const auto image = button->currentImage();
        return std::min(made, widthOfItsStart(button->currentTitle().value_or(""), button->titleFont(), kTitleKeeps)
                + (image ? image->size.width : 0));
    }
    // A view built around a label can shrink by what that label can give up, and the rest keeps
    // its size. A view 200 wide with a 120 wide label whose cut start needs 40 can go down to 200
    // - 120 + 40 = 120.
    if (const UILabel* label = widestLabel(view))
        return std::max(0.0,
            made - label->frame().width() + std::min(label->frame().width(), widthOfItsStart(label->text(), label->font(), kTitleKeeps)));
    // A view of no text of its own (a search bar, segments) lays itself
    // out in whatever room it gets.
    return 0;
}

// Saves the frames of the whole tree before touching anything, then resizes the view and, if its
// content still sticks out, takes the excess from one label. The saved entries are plain pointers,
// so the view and its subviews must outlive this object.
TitleViewNarrowing::TitleViewNarrowing(UIView& view, const CGSize& size)
{
    auto keep = [this](UIView& kept, auto& self) -> void {
        m_frames.emplace_back(&kept, kept.frame());
        for (const auto& sub : kept.subviews())
            self(*sub, self);
    };
    // The root is saved first and a parent comes before its subviews. shownText and the destructor
    // both rely on the root being at the front, and restoring relies on the order.
    keep(view, keep);
    const CGRect made = view.frame();
    view.setFrame({ made.origin.x, made.origin.y, size.width, size.height });
    view.layoutIfNeeded();
    if (dynamic_cast<UILabel*>(&view) || dynamic_cast<UIButton*>(&view))
        return;
    // The excess is measured after layoutIfNeeded, so subviews that already followed the new width
    // count as fitting. Hidden ones are left out because they take no visible room.
    double over = 0;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden())
            over = std::max(over, sub->frame().maxX() - size.width);
    UILabel* label = over > 0 ? widestLabel(view) : nullptr;
    if (!label)
        return;
    const CGRect text = label->frame();
    // The label cannot give more than its own width, which keeps the new width from going
    // negative. For a width of 150, a label from 20 to 140 and an icon from 144 to 164, over is
    // 14: the label becomes 106 wide and the icon moves to 130, ending at 150.
    const double given = std::min(over, text.width());
    for (const auto& sub : view.subviews())
        if (sub.get() != label && sub->frame().minX() >= text.maxX() - 0.5)
            sub->setFrame({ sub->frame().origin.x - given, sub->frame().origin.y, sub->frame().width(), sub->frame().height() });
    label->setFrame({ text.origin.x, text.origin.y, text.width() - given, text.height() });
}

// Cuts the text again from the view's present size, so the answer describes the narrowed state
// just while this object lives.
std::optional<std::string> TitleViewNarrowing::shownText() const
{
    if (m_frames.empty())
        return std::nullopt;
    UIView& view = *m_frames.front().first;
    if (auto* button = dynamic_cast<UIButton*>(&view)) {
        const std::string title = button->currentTitle().value_or("");
        // A button's text gets the title rectangle inside its content, not the full bounds, since
        // an image or insets may take part of them.
        const double room = button->titleRectForContentRect(button->contentRectForBounds(button->bounds())).width();
        return title.empty() ? std::nullopt : std::optional(truncatedToWidth(title, button->titleFont(), room));
    }
    const UILabel* label = dynamic_cast<UILabel*>(&view);
    if (!label)
        label = widestLabel(view);
    return label ? std::optional(truncatedToWidth(label->text(), label->font(), label->bounds().width())) : std::nullopt;
}

TitleViewNarrowing::~TitleViewNarrowing()
{
    // Going from parent to subview matters: if setting a parent's frame resizes what is inside it,
    // the subview's own saved frame is written later and wins.
    for (const auto& [view, frame] : m_frames)
        view->setFrame(frame);
    if (!m_frames.empty())
        m_frames.front().first->layoutIfNeeded();
}

// The first kind that matches decides, so a title wins over an image. The height chosen in
// navigationBarLayout follows the same precedence, and the two have to stay in step or an item
// gets the width of one kind and the height of another.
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

// Two edges, left and right, close in on the middle as parts are placed, each step moving its edge
// by the part's width plus one gap. Whether the bar is hidden plays no part in the result.
UINavigationBarLayout navigationBarLayout(const UINavigationController& stack, double width)
{
    UINavigationBarLayout layout;
    auto top = stack.topViewController();
    if (!top)
        return layout;
    constexpr double kGap = UINavigationBarLayout::kItemGap;
    const double barTop = UIApplication::kStatusBarHeight;
    // Centres a part vertically in the bar: one 24 high in the 44 point bar starts 10 below
    // barTop.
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
    // The first item in the list ends up outermost. On a 320 wide bar a 24 wide first item spans
    // 288 to 312, and the next one ends at 280.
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
    // A title of several lines shows its first on the bar's one line.
    const double titleWidth = item.titleView ? item.titleView->bounds().width()
        : title                              ? measureText(truncatedToWidth(*title, titleFont, kUnlimitedWidth), titleFont).width
                                             : 0;
    // The least room the title keeps beside the left items.
    // (A hair over, so that the title cut to it is not cut further by a
    // width summed in another order.)
    const double titleKeeps = item.titleView ? TitleViewNarrowing::narrowestWidth(*item.titleView)
        : title                              ? widthOfItsStart(*title, titleFont, kTitleKeeps) + 0.01
                                             : 0;
    double left = kGap;
    if (!item.leftBarButtonItems.empty()) {
        const UIFont itemFont = UIFont::systemFontOfSize(UINavigationBarLayout::kItemFontSize);
        const auto& buttons = item.leftBarButtonItems;
        std::vector<double> widths;
        // widths and shown run parallel to buttons; an entry in shown marks an item that has
        // already had its turn at being cut.
        std::vector<std::optional<std::string>> shown(buttons.size());
        double end = kGap;
        for (const auto& button : buttons) {
            widths.push_back(UINavigationBarLayout::itemWidth(*button));
            end += widths.back() + kGap;
        }
        // Past the title's least room the titled items give up theirs,
        // the widest first, each down to its first character and "…".
        auto titled = [&](size_t i) {
            return !buttons[i]->customView() && !buttons[i]->systemItem() && !buttons[i]->title().value_or("").empty();
        };
        // over is how far the left items reach into the title's least room. With right at 312 and
        // titleKeeps at 42 the limit is 270; items of 150 and 120 end at 294, so over is 24 and
        // the first is cut to 126 or less while the second stays whole. The tiny threshold keeps a
        // rounding remainder from cutting another item, and as an item is cut once at most, the
        // loop ends.
        for (double over = end - (right - titleKeeps); over > 1e-9;) {
            std::optional<size_t> widest;
            for (size_t i = 0; i < buttons.size(); ++i)
                if (titled(i) && !shown[i] && (!widest || widths[i] > widths[*widest]))
                    widest = i;
            // With no titled item left to cut, the remaining overlap is accepted and comes out of
            // the title's room below.
            if (!widest)
                break;
            const std::string whole = *buttons[*widest]->title();
            const double least = widthOfItsStart(whole, itemFont, kLeftItemKeeps);
            // The floor sits slightly above the measured minimum, so that rounding does not cost
            // the item its last character.
            const std::string cut = truncatedToWidth(whole, itemFont, std::max(least + 1e-6, widths[*widest] - over));
            const double cutWidth = measureText(cut, itemFont).width;
            over -= widths[*widest] - cutWidth;
            widths[*widest] = cutWidth;
            shown[*widest] = cut;
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            // An item that was never cut, or whose cut text came out equal to its title, is
            // reported as having no separate shown title.
            std::optional<std::string> cut = shown[i] != buttons[i]->title() ? shown[i] : std::nullopt;
            layout.leftItems.push_back({ buttons[i], itemFrame(left, widths[i], itemHeight(*buttons[i])), std::move(cut) });
            left += widths[i] + kGap;
        }
    } else if (auto back = stack.backButtonTitle()) {
        const UIFont backFont = UIFont::systemFontOfSize(UINavigationBarLayout::kBackFontSize);
        back = truncatedToWidth(*back, backFont, kUnlimitedWidth);
        const double chevron = measureText(UINavigationBarLayout::kBackChevron, backFont).width;
        // lead is where the back title starts, counted from the button's left edge: after the
        // chevron and a space, or just the chevron when there is no title to set apart.
        const double lead = back->empty() ? chevron : measureText(std::string(UINavigationBarLayout::kBackChevron) + " ", backFont).width;
        // The back button leaves the title its whole width, giving up its
        // own title down to the short one's width at most.
        const double shortWidth = lead + measureText(UINavigationBarLayout::kShortBackTitle, backFont).width;
        const double fullWidth = lead + measureText(*back, backFont).width;
        // With left at 8, right at 312 and a title 200 wide, the button may take 312 - 8 - 8 - 200
        // = 96. A title of 280 would leave 16, so the floor applies: the short form's width, or
        // the full one if that is smaller. Either is at least lead, so allowed - lead below is not
        // negative.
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
        // Measured again as one string after the cut, so the frames match the text that is drawn
        // and not the width that was allowed.
        const CGSize whole = measureText(shown.empty() ? std::string(chevronText) : std::string(chevronText) + " " + shown, backFont);
        layout.backTitle = shown;
        layout.backFrame = itemFrame(left, whole.width, whole.height);
        layout.backChevronFrame = itemFrame(left, chevron, whole.height);
        layout.backTitleFrame = itemFrame(left + lead, shown.empty() ? 0 : whole.width - lead, whole.height);
        const double backWidth = whole.width;
        left += backWidth + kGap;
    }
    // Both edges already include a gap, so the title stays clear of its neighbours. If they have
    // crossed, the room is 0 wide.
    layout.titleRoom = { left, barTop, std::max(0.0, right - left), UINavigationController::kBarHeight };
    const double room = layout.titleRoom.width();
    // Centred on the bar where the room allows, else in the room.
    auto across = [&](double titleWidth) { return std::clamp((width - titleWidth) / 2, left, std::max(left, right - titleWidth)); };
    if (item.titleView) {
        const CGSize made = item.titleView->bounds().size;
        // Just the size is worked out here; the title view keeps its own frame until a
        // TitleViewNarrowing is made for it.
        const CGSize size { std::min(made.width, room), std::min(made.height, UINavigationController::kBarHeight) };
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    } else if (title) {
        // The picture draws the title bold, so it is measured and cut in that face.
        layout.title = truncatedToWidth(*title, titleFont, room);
        // The cut text is measured, not the room, so a shortened title is centred by the width it
        // really has.
        const CGSize size = measureText(*layout.title, titleFont);
        layout.titleFrame = { across(size.width), barTop + (UINavigationController::kBarHeight - size.height) / 2, size.width, size.height };
    }
    return layout;
}

}
