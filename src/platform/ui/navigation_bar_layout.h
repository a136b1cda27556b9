#pragma once

#include "platform/ui/bar_item.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sprout::platform {

class UINavigationController;

// Where a navigation bar shows what it shows of its top controller's item,
// in the window's coordinates (the bar lies under the status bar): the
// items from each end at their own widths, 8 apart (left items or the
// back button, right items); between them the title's room, where the
// title lies centred on the bar while the room allows, else as near the
// centre as it does. A back button gives up its title for the screen's
// (down to the short back title's width), so a long back title does not
// push the title out of view. Left items keep their widths while the
// title keeps the room for its first two characters and "…"; past that
// a titled left item gives up its title, cut with "…" down to its first
// character, the widest first. A text title longer than its room is cut
// with "…" to it; a title view wider or higher than the room is narrowed
// to it while it is drawn (TitleViewNarrowing). The picture draws the
// bar from this, and the check of the picture's texts judges the title
// by its room.
struct UINavigationBarLayout {
    struct PlacedItem {
        UIBarButtonItemPtr item;
        CGRect frame;
        // A titled item's title as drawn where the bar cut it for the
        // screen's title; none where it is drawn as it is.
        std::optional<std::string> shownTitle {};
    };
    std::vector<PlacedItem> leftItems;
    std::vector<PlacedItem> rightItems;
    // The back button where the bar shows one: its title as drawn (cut
    // with "…" where the screen's title needs the room, or the short
    // title), empty for the chevron alone; the whole button, the chevron
    // at its leading edge and the title after it. The chevron always
    // points back and stands first, whatever the direction of the title,
    // which is drawn in its own.
    std::optional<std::string> backTitle;
    CGRect backFrame;
    CGRect backChevronFrame;
    CGRect backTitleFrame;
    CGRect titleRoom;
    // The text title as drawn (cut to its room); none where a title view
    // stands or the screen has no title.
    std::optional<std::string> title;
    // The title's or the title view's frame as drawn.
    CGRect titleFrame;

    static constexpr double kItemGap = 8;
    static constexpr double kTitleFontSize = 17;
    static constexpr double kItemFontSize = 16;
    static constexpr double kBackFontSize = 17;
    static constexpr double kPictureItemSize = 24;
    static constexpr const char* kBackChevron = "‹";
    static constexpr const char* kShortBackTitle = "返回";

    // How wide a bar draws the item: a custom view's width, a system item's
    // glyph, a fixed space's width, a title, else a picture (24 points),
    // else its picture's readable name; 0 for nothing to show.
    static double itemWidth(const UIBarButtonItem& item);
};

// The layout of the stack's bar at the width for its top controller;
// empty without one.
UINavigationBarLayout navigationBarLayout(const UINavigationController& stack, double width);

// A title view given a narrower room than its screen made it, for as long
// as the narrowing lives: the view takes the narrower frame (a view that
// follows its frame, a label, a button, a search bar, lays itself out in
// it), and where its subviews still run past it, its widest one-line
// label gives up the difference, the views after it moving up, so the
// label cuts its text with "…" between whole characters, in the text's
// own direction, rather than the bar's edge cutting through a glyph.
// Every frame it changed is given back at the end.
class TitleViewNarrowing {
public:
    TitleViewNarrowing(UIView& view, const CGSize& size);
    ~TitleViewNarrowing();
    TitleViewNarrowing(const TitleViewNarrowing&) = delete;
    TitleViewNarrowing& operator=(const TitleViewNarrowing&) = delete;

    // The narrowest the view can be made so: its text down to its first
    // two characters and "…".
    static double narrowestWidth(const UIView& view);
    // The text the narrowed view shows (its label's or button's title, cut
    // as drawn); none for a view without one.
    std::optional<std::string> shownText() const;

private:
    std::vector<std::pair<UIView*, CGRect>> m_frames;
};

}
