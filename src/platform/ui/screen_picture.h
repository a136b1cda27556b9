#pragma once

#include "platform/ui/drawing.h"
#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// The key window as the phone would show it, painted by the view renderer
// (renderViewInContext) with what the platform draws around the screens:
// the status bar, the navigation bar of the stack on top (its title or
// title view and its items), the tab bar (pictures, names, badges), the
// screens' views below the bars, the edit menu and HUDs, the keyboard
// while a text input has it, and alerts and action sheets over a dimmed
// screen. What a presented screen or a solid view over the whole window
// covers is left out, as on the phone; an overlay that dims the window
// (a popover's or a share panel's layer) is drawn over the screen and its
// bars, which show through it.
// The picture is the screen's size in points at the screen's scale; null
// without a key window.
UIImagePtr pictureOfScreen();

// pictureOfScreen() with where each of its texts landed in it (in points)
// and in which colour, and where each picture meant to be seen (an image
// view's, a button's, a bar item's) landed and on what; and, unless told
// not to, which text was drawn over another (DrawnText::drawnOver), which
// only `readable` asks for.
struct ScreenPictureTexts {
    UIImagePtr picture;
    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;
};
ScreenPictureTexts pictureOfScreenWithTexts(DrawnOverlaps overlaps = DrawnOverlaps::LookedFor);

// Whether the keyboard is drawn whole over the screen while a text input on
// screen has the focus: none when no such input has it, or when the
// keyboard's part of the picture (alerts aside, which lie over it) is the
// keyboard painted alone (its keys or its input view on their backdrop,
// and its accessory bar); else what is wrong: no keyboard is up for the
// input, or what is drawn over it.
std::optional<std::string> keyboardNotDrawnWhole();

// Where a view of the key window lies in pictureOfScreen(), in points: a
// screen's view lies below the bars, a HUD or overlay where it is in the
// window. What the outline prints of a view is drawn inside this rectangle.
CGRect pictureRectOfView(const UIView& view);

// The views the window's screens show over their bars, front last: a view
// added to a stack's or the tabs' own view beside the screen they show (a
// sheet, a HUD shown in the navigation controller's view). Such a view
// lies in the whole screen, from its top: the picture draws it over the
// bars, where its frame in the window says.
std::vector<std::shared_ptr<UIView>> viewsShownOverBars(const UIWindow& window);
// Whether the view is one of the key window's views shown over the bars or
// lies in one.
bool liesOverBars(const UIView& view);

// The names of the pictures the bars of the key window's screen show that
// no file draws (they are drawn as stand-ins): the navigation bar's items
// and title view, and the picture of each tab as the tab bar draws it.
std::vector<std::string> missingBarPictureNames();

// Writes pictureOfScreen() as a PNG file. False, with the reason in
// `error`, without a window or when the file cannot be written.
bool writeScreenPicture(const std::filesystem::path& file, std::string* error);

}
