#include "platform/ui/screen_picture.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/driver.h"
#include "platform/ui/drawing.h"
#include "platform/ui/dump.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_bar_layout.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_range.h"
#include "platform/ui/text_view.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_snapshot.h"
#include "platform/ui/window.h"

#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace sprout::platform {

namespace {

constexpr double kStatusBarHeight = UIApplication::kStatusBarHeight;
constexpr double kNavigationBarHeight = UINavigationController::kBarHeight;
constexpr double kTabBarHeight = UITabBarController::kBarHeight;

const UIColor kInk = UIColor::rgb(34, 34, 34);
const UIColor kGreyInk = UIColor::rgb(142, 142, 147);
const UIColor kSystemBlue = UIColor::systemBlueColor();
const UIColor kBarGrey = UIColor::rgb(247, 247, 247);
const UIColor kHairline = UIColor::rgb(200, 199, 204);
// What a field's clear button takes of its right end while it shows.
constexpr double kClearButtonRoom = 25;

// What frames the screen on top: its stack's bar and the tab bar of the
// tabs it lies in, as the controller chain says.
struct ScreenChrome {
    std::shared_ptr<UINavigationController> stack;  // its bar shows
    std::shared_ptr<UITabBarController> tabs;       // its bar shows
    std::set<const UIView*> screenViews;            // the presented screens' views
    double top { kStatusBarHeight };
    double bottom { 0 };
};

ScreenChrome screenChrome(const std::shared_ptr<UIWindow>& window)
{
    ScreenChrome chrome;
    std::shared_ptr<UIViewController> presented = window->rootViewController();
    while (presented) {
        if (presented->isViewLoaded())
            chrome.screenViews.insert(presented->view().get());
        if (!presented->presentedViewController())
            break;
        presented = presented->presentedViewController();
    }
    for (auto controller = presented; controller;) {
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            chrome.stack = stack->isNavigationBarHidden() ? nullptr : stack;
            controller = stack->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            chrome.tabs = tabs->isTabBarHidden() ? nullptr : tabs;
            controller = tabs->selectedViewController();
        } else {
            controller = nullptr;
        }
    }
    // Without a bar the screen runs under the see-through status bar, as
    // its view is the whole screen's height.
    if (!chrome.stack || chrome.stack->navigationBar().screenRunsUnder())
        chrome.top = 0;
    else
        chrome.top += kNavigationBarHeight;
    if (chrome.tabs)
        chrome.bottom = kTabBarHeight;
    return chrome;
}

// A layer of the window that is a screen (or lies over one where the
// screen's coordinates place it, as the edit menu) sits below the bars.
bool layerIsBelowBars(const UIView& layer, const ScreenChrome& chrome)
{
    return chrome.screenViews.contains(&layer) || dynamic_cast<const UIMenuView*>(&layer);
}

void pictureText(CGContext& context, const std::string& text, CGPoint at, double size, const UIColor& color, bool bold = false,
    TextDirection direction = TextDirection::Natural)
{
    if (!text.empty())
        context.drawText(text, at, bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size), color, direction);
}

// The text centred in the rectangle, one line.
void pictureCentredText(CGContext& context, const std::string& text, const CGRect& rect, double size, const UIColor& color,
    bool bold = false, TextDirection direction = TextDirection::Natural)
{
    const CGSize measured = measureText(text, bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    pictureText(context, text, { rect.origin.x + (rect.width() - measured.width) / 2, rect.origin.y + (rect.height() - measured.height) / 2 },
        size, color, bold, direction);
}

bool pictureHasPixels(const UIImagePtr& image)
{
    return image && (image->bitmap || image->fillColor);
}

// A named picture the resources lack: a hairline box with its readable
// name, when the name fits, so the picture still shows what sits there.
void paintPictureStandIn(CGContext& context, const UIImagePtr& image, const CGRect& bounds)
{
    if (!image || pictureHasPixels(image) || image->name.empty() || bounds.width() < 2 || bounds.height() < 2)
        return;
    context.setStrokeColor(kGreyInk);
    context.setLineWidth(0.5);
    context.strokeRect({ bounds.origin.x + 0.25, bounds.origin.y + 0.25, bounds.width() - 0.5, bounds.height() - 0.5 });
    const std::string name = readablePictureName(image->name);
    if (const CGSize words = measureText(name, 9); words.width <= bounds.width() - 2 && words.height <= bounds.height())
        pictureCentredText(context, name, bounds, 9, kGreyInk);
}

const UIColor kTrackGrey = UIColor::rgb(229, 229, 234);
const UIColor kSwitchGreen = UIColor::rgb(76, 217, 100);

// A bar with round ends (a switch's track, a slider's), filled.
void pictureCapsule(CGContext& context, const CGRect& rect, const UIColor& color)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    context.setFillColor(color);
    context.fillEllipseInRect({ rect.origin.x, rect.origin.y, 2 * radius, rect.height() });
    context.fillEllipseInRect({ rect.maxX() - 2 * radius, rect.origin.y, 2 * radius, rect.height() });
    context.fillRect({ rect.origin.x + radius, rect.origin.y, std::max(0.0, rect.width() - 2 * radius), rect.height() });
}

// A white knob with a grey rim (a switch's, a slider's thumb).
void pictureKnob(CGContext& context, const CGRect& rect)
{
    context.setFillColor(kHairline);
    context.fillEllipseInRect(rect);
    context.setFillColor(UIColor::whiteColor());
    context.fillEllipseInRect({ rect.origin.x + 0.5, rect.origin.y + 0.5, rect.width() - 1, rect.height() - 1 });
}

void paintSegments(UISegmentedControl& control, CGContext& context, const CGRect& bounds, const std::optional<UIColor>& ambientTint)
{
    const int64_t count = control.numberOfSegments();
    if (count <= 0)
        return;
    const auto indicator = control.selectionIndicator();
    const bool platformLook = indicator == UISegmentedControlSelectionIndicator::Fill;
    const UIColor mark = control.selectionIndicatorColor(ambientTint);
    const std::vector<CGRect> slots = control.segmentFrames();
    // A row wider than the control shows the part it is scrolled to.
    context.saveGState();
    context.clipToRect(bounds);
    for (int64_t i = 0; i < count; ++i) {
        const CGRect slot = slots[size_t(i)];
        const bool selected = i == control.selectedSegmentIndex();
        if (selected && platformLook) {
            context.setFillColor(mark);
            context.fillRect(slot);
        } else if (selected && indicator == UISegmentedControlSelectionIndicator::StripeBelow) {
            const double height = control.selectionIndicatorHeight();
            context.setFillColor(mark);
            context.fillRect({ slot.origin.x, slot.maxY() - height, slot.width(), height });
        }
        if (auto image = control.imageForSegmentAtIndex(i); pictureHasPixels(image)) {
            const double side = std::min({ slot.width(), slot.height(), std::max(image->size.width, image->size.height) }) - 6;
            context.drawImage(image, { slot.origin.x + (slot.width() - side) / 2, slot.origin.y + (slot.height() - side) / 2, side, side });
        } else if (const std::string title = control.titleForSegmentAtIndex(i); !title.empty()) {
            // Each title belongs to its own segment: one wider than it runs
            // into its neighbours' titles.
            context.saveGState();
            context.noteTextOwner(slot, "UISegmentedControl segment " + std::to_string(i + 1));
            const UIFont font = control.titleFontForSegmentAtIndex(i);
            const CGSize words = measureText(title, font);
            context.drawText(title, { slot.origin.x + (slot.width() - words.width) / 2, slot.origin.y + (slot.height() - words.height) / 2 }, font,
                control.titleColorForSegmentAtIndex(i, ambientTint));
            context.restoreGState();
        }
        if (i > 0 && platformLook) {
            context.setFillColor(mark);
            context.fillRect({ slot.origin.x - 0.5, slot.origin.y, 1, slot.height() });
        }
    }
    context.restoreGState();
    if (!platformLook)
        return;
    context.setStrokeColor(mark);
    context.setLineWidth(1);
    context.strokeRect({ bounds.origin.x + 0.5, bounds.origin.y + 0.5, bounds.width() - 1, bounds.height() - 1 });
}

void paintSwitch(UISwitch& control, CGContext& context, const CGRect& bounds)
{
    const CGRect track { bounds.origin.x, bounds.origin.y + (bounds.height() - 31) / 2, std::min(51.0, bounds.width()), 31 };
    pictureCapsule(context, track, control.isOn() ? control.onTintColor().value_or(kSwitchGreen) : kTrackGrey);
    const double knob = track.height() - 4;
    pictureKnob(context, { control.isOn() ? track.maxX() - knob - 2 : track.origin.x + 2, track.origin.y + 2, knob, knob });
}

void paintSlider(UISlider& control, CGContext& context, const CGRect& bounds)
{
    constexpr double kThumb = 28;
    const double span = control.maximumValue() - control.minimumValue();
    const double fraction = span > 0 ? std::clamp((control.value() - control.minimumValue()) / span, 0.0, 1.0) : 0;
    const double left = bounds.origin.x + kThumb / 2;
    const double width = std::max(0.0, bounds.width() - kThumb);
    const double middle = bounds.origin.y + bounds.height() / 2;
    const double at = left + width * fraction;
    pictureCapsule(context, { left, middle - 1, width, 2 }, control.maximumTrackTintColor().value_or(kTrackGrey));
    pictureCapsule(context, { left, middle - 1, at - left, 2 }, control.minimumTrackTintColor().value_or(control.tintColor().value_or(kSystemBlue)));
    pictureKnob(context, { at - kThumb / 2, middle - kThumb / 2, kThumb, kThumb });
}

void paintProgress(UIProgressView& bar, CGContext& context, const CGRect& bounds)
{
    const double height = std::clamp(bounds.height(), 1.0, 2.0);
    const CGRect track { bounds.origin.x, bounds.origin.y + (bounds.height() - height) / 2, bounds.width(), height };
    context.setFillColor(bar.trackTintColor().value_or(UIColor::rgb(183, 183, 183)));
    context.fillRect(track);
    context.setFillColor(bar.progressTintColor().value_or(bar.tintColor().value_or(kSystemBlue)));
    context.fillRect({ track.origin.x, track.origin.y, track.width() * bar.progress(), track.height() });
}

void paintPageDots(UIPageControl& control, CGContext& context, const CGRect& bounds)
{
    constexpr double kDot = 7;
    constexpr double kPitch = 16;
    const int64_t pages = control.numberOfPages();
    const double first = bounds.origin.x + (bounds.width() - (double(pages) - 1) * kPitch - kDot) / 2;
    for (int64_t page = 0; page < pages; ++page) {
        const bool current = page == control.currentPage();
        context.setFillColor(current ? control.currentPageIndicatorTintColor().value_or(UIColor::rgb(102, 102, 102))
                                     : control.pageIndicatorTintColor().value_or(UIColor::rgb(199, 199, 204)));
        context.fillEllipseInRect({ first + double(page) * kPitch, bounds.origin.y + (bounds.height() - kDot) / 2, kDot, kDot });
    }
}

void paintSpinner(UIActivityIndicatorView& spinner, CGContext& context, const CGRect& bounds)
{
    const double radius = spinner.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::WhiteLarge ? 18 : 10;
    const UIColor ink = spinner.color().value_or(
        spinner.activityIndicatorViewStyle() == UIActivityIndicatorViewStyle::Gray ? UIColor::rgb(128, 128, 128) : UIColor::whiteColor());
    const CGPoint centre { bounds.origin.x + bounds.width() / 2, bounds.origin.y + bounds.height() / 2 };
    context.setLineWidth(radius / 5);
    context.setLineCap(CGLineCap::Round);
    for (int spoke = 0; spoke < 12; ++spoke) {
        const double angle = spoke * std::numbers::pi / 6;
        context.setStrokeColor(ink.colorWithAlphaComponent(0.3 + 0.7 * spoke / 11));
        context.moveToPoint(centre.x + std::cos(angle) * radius / 2, centre.y + std::sin(angle) * radius / 2);
        context.addLineToPoint(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
        context.strokePath();
    }
}

// The band the chosen rows lie in, between two hairlines; the rows
// themselves are the picker's subviews.
void paintPickerBand(UIPickerView& picker, CGContext& context, const CGRect& bounds)
{
    if (!picker.showsSelectionIndicator() || picker.numberOfComponents() == 0)
        return;
    const double row = picker.rowSizeForComponent(0).height;
    const double top = bounds.origin.y + (bounds.height() - row) / 2;
    context.setFillColor(kHairline);
    context.fillRect({ bounds.origin.x, top, bounds.width(), 0.5 });
    context.fillRect({ bounds.origin.x, top + row - 0.5, bounds.width(), 0.5 });
}

// A date picker's wheels: the chosen moment on the band, the moments a
// step before and after it fading above and below.
void paintDateWheels(UIDatePicker& picker, CGContext& context, const CGRect& bounds)
{
    const bool dayOnly = picker.datePickerMode() == UIDatePickerMode::Date;
    const char* format = dayOnly ? "%Y年%m月%d日" : picker.datePickerMode() == UIDatePickerMode::Time ? "%H:%M" : "%m月%d日 %H:%M";
    const auto step = dayOnly ? std::chrono::hours(24) : std::chrono::minutes(picker.minuteInterval());
    constexpr double kRow = 36;
    const double middle = bounds.origin.y + (bounds.height() - kRow) / 2;
    for (int offset = -2; offset <= 2; ++offset) {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(picker.date() + offset * step);
        std::tm local {};
        localtime_r(&seconds, &local);
        char text[48];
        std::strftime(text, sizeof text, format, &local);
        const CGRect slot { bounds.origin.x, middle + offset * kRow, bounds.width(), kRow };
        pictureCentredText(context, text, slot, offset == 0 ? 21 : 17, offset == 0 ? kInk : kGreyInk);
    }
    context.setFillColor(kHairline);
    context.fillRect({ bounds.origin.x, middle, bounds.width(), 0.5 });
    context.fillRect({ bounds.origin.x, middle + kRow - 0.5, bounds.width(), 0.5 });
}

// The room a one-line field leaves its text: inside its margins, left of
// a right view and of the clear button while they show.
std::pair<double, double> fieldTextRoom(UITextField& field, const CGRect& bounds)
{
    const double left = bounds.origin.x + (field.leftView() ? field.leftView()->frame().maxX() + 4 : 6);
    double right = bounds.maxX() - 6;
    if (const auto& side = field.rightView(); side && side->superview().get() == &field && !side->isHidden())
        right = std::min(right, side->frame().minX() - 4);
    if (field.isClearButtonShown())
        right -= kClearButtonRoom;
    return { left, std::max(left, right) };
}

// A secure field's text: one dot a character, as many as the room holds.
// While the field is edited the dots end where the caret is, at its right
// end once they fill it; at rest they start at its left.
void paintSecureDots(UITextField& field, CGContext& context, const CGRect& bounds)
{
    const double size = field.font().pointSize;
    // A dot about as wide as a bullet of the field's font, and its room.
    const double pitch = size * 0.6;
    const double diameter = size * 0.4;
    const auto [left, right] = fieldTextRoom(field, bounds);
    const size_t characters = utf16Length(field.text());
    const size_t fitting = std::min(characters, size_t(std::floor((right - left) / pitch + 1e-9)));
    const double width = double(fitting) * pitch;
    double x = left;
    if (fitting < characters && field.isFirstResponder())
        x = right - width;
    else if (field.textAlignment() == NSTextAlignment::Center)
        x = left + (right - left - width) / 2;
    else if (field.textAlignment() == NSTextAlignment::Right)
        x = right - width;
    const double y = bounds.origin.y + (bounds.height() - diameter) / 2;
    context.saveGState();
    context.clipToRect(bounds);
    context.setFillColor(field.textColor());
    for (size_t i = 0; i < fitting; ++i)
        context.fillEllipseInRect({ x + double(i) * pitch + (pitch - diameter) / 2, y, diameter, diameter });
    context.restoreGState();
}

// A one-line field's text (or its placeholder) in the room its side views
// leave, within the field: while the field is being edited a text longer
// than the room is laid out whole and scrolled to the caret at its end,
// which stands where the text's paragraph ends (at the right of a text
// that runs left to right, at the left of one that runs right to left);
// at rest it shows its start, cut with "…".
void paintFieldText(UITextField& field, CGContext& context, const CGRect& bounds)
{
    const bool empty = field.text().empty();
    if (!empty && field.isSecureTextEntry())
        return paintSecureDots(field, context, bounds);
    std::string shown = empty ? field.placeholder().value_or("") : field.text();
    if (shown.empty())
        return;
    const UIFont& font = field.font();
    const auto [left, right] = fieldTextRoom(field, bounds);
    const double room = right - left;
    const bool tooLong = measureText(shown, font).width > room;
    const bool scrolled = tooLong && field.isFirstResponder() && !empty;
    const TextDirection direction = paragraphDirection(shown);
    if (tooLong && !scrolled)
        shown = truncatedToWidth(shown, font, room);
    const CGSize words = measureText(shown, font);
    double x = left;
    if (scrolled) {
        if (direction == TextDirection::LeftToRight)
            x = right - words.width;
    } else if (field.textAlignment() == NSTextAlignment::Center)
        x = left + (room - words.width) / 2;
    else if (field.textAlignment() == NSTextAlignment::Right)
        x = right - words.width;
    context.saveGState();
    // What the room does not show of a scrolled text is hidden, not drawn
    // under the field's side views.
    context.clipToRect(scrolled ? CGRect(left, bounds.origin.y, room, bounds.height()) : bounds);
    // One line whatever line breaks the text holds (they draw nothing), so
    // centred down as one line.
    context.drawText(shown, { x, bounds.origin.y + (bounds.height() - lineHeightForFontSize(font.pointSize)) / 2 }, font,
        empty ? field.placeholderColor().value_or(kGreyInk) : field.textColor(), direction);
    context.restoreGState();
}

// A text view's lines, wrapped to its width, from its top inset down as far
// as its height holds whole lines; one being edited whose text holds more
// shows the lines up to the caret's, as it scrolls there. The inner view of
// a growing input shows the input's placeholder while it is empty.
void paintTextViewText(UITextView& view, CGContext& context, const CGRect& bounds)
{
    const CGRect room = view.textRect();
    const double lineHeight = lineHeightForFontSize(view.font().pointSize);
    std::vector<WrappedLine> lines = view.textLines();
    const std::string* source = &view.text();
    UIColor ink = view.textColor();
    if (auto* growing = dynamic_cast<GrowingTextView*>(view.superview().get());
        lines.empty() && growing && growing->internalTextView().get() == &view && growing->isPlaceholderShown()) {
        lines = wrapText(*growing->placeholder(), view.font(), room.width() > 0 ? room.width() : kUnlimitedWidth);
        source = &*growing->placeholder();
        ink = kGreyInk;
    }
    if (lines.empty() || lineHeight <= 0)
        return;
    const size_t fits = size_t(std::max(1.0, std::floor((bounds.maxY() - room.minY()) / lineHeight + 1e-9)));
    size_t first = 0;
    if (lines.size() > fits && view.isFirstResponder()) {
        const size_t caret = utf8OffsetOfUtf16(view.text(), view.selectedRange().location).value_or(view.text().size());
        size_t caretLine = 0;
        while (caretLine + 1 < lines.size() && lines[caretLine + 1].start <= caret)
            ++caretLine;
        first = std::min(lines.size() - fits, caretLine + 1 > fits ? caretLine + 1 - fits : 0);
    }
    context.saveGState();
    context.clipToRect(bounds);
    double y = room.minY();
    for (size_t i = first; i < lines.size() && i < first + fits; ++i, y += lineHeight)
        context.drawText(*source, lines[i], { room.minX(), y }, view.font(), ink);
    context.restoreGState();
}

// What the view renderer leaves to others: a button's background, picture
// and title, a field's text or placeholder, a text view's text, and the
// controls the platform draws itself (segments, switches, sliders, progress
// bars, page dots, spinners, wheels). Tinted content a view tree gives no
// tint takes the ambient one (a bar's, for the views it carries).
void paintTintedControlContent(UIView& view, CGContext& context, const CGRect& bounds, const std::optional<UIColor>& ambientTint)
{
    if (auto* segments = dynamic_cast<UISegmentedControl*>(&view))
        return paintSegments(*segments, context, bounds, ambientTint);
    if (auto* control = dynamic_cast<UISwitch*>(&view))
        return paintSwitch(*control, context, bounds);
    if (auto* slider = dynamic_cast<UISlider*>(&view))
        return paintSlider(*slider, context, bounds);
    if (auto* bar = dynamic_cast<UIProgressView*>(&view))
        return paintProgress(*bar, context, bounds);
    if (auto* dots = dynamic_cast<UIPageControl*>(&view))
        return paintPageDots(*dots, context, bounds);
    if (auto* spinner = dynamic_cast<UIActivityIndicatorView*>(&view))
        return paintSpinner(*spinner, context, bounds);
    if (auto* picker = dynamic_cast<UIPickerView*>(&view))
        return paintPickerBand(*picker, context, bounds);
    if (auto* date = dynamic_cast<UIDatePicker*>(&view))
        return paintDateWheels(*date, context, bounds);
    if (auto* picture = dynamic_cast<UIImageView*>(&view))
        return paintPictureStandIn(context, picture->image(), bounds);
    if (auto* button = dynamic_cast<UIButton*>(&view)) {
        if (auto background = button->backgroundImageForState(button->state()); pictureHasPixels(background))
            context.drawImage(background, bounds);
        const std::string title = button->currentTitle().value_or("");
        const UIImagePtr image = button->currentImage();
        if (title.empty())
            paintPictureStandIn(context, image, bounds);
        // Where its insets and alignments put them, as the button lays
        // itself out; a title with less room than it needs ends in "…".
        const CGRect content = button->contentRectForBounds(bounds);
        if (pictureHasPixels(image))
            context.drawSeenImage(image, button->imageRectForContentRect(content));
        if (const CGRect place = button->titleRectForContentRect(content); !title.empty() && place.width() > 0) {
            context.drawText(truncatedToWidth(title, button->titleFont(), place.width()), place.origin, button->titleFont(),
                button->drawnTitleColor(ambientTint));
        }
        return;
    }
    if (auto* field = dynamic_cast<UITextField*>(&view))
        return paintFieldText(*field, context, bounds);
    if (auto* text = dynamic_cast<UITextView*>(&view))
        return paintTextViewText(*text, context, bounds);
}

void paintControlContent(UIView& view, CGContext& context, const CGRect& bounds)
{
    paintTintedControlContent(view, context, bounds, std::nullopt);
}

// A cell's separator line over its content, as its table draws it.
void paintOverContent(UIView& view, CGContext& context, const CGRect& bounds)
{
    auto* cell = dynamic_cast<UITableViewCell*>(&view);
    if (!cell)
        return;
    auto table = std::dynamic_pointer_cast<UITableView>(cell->superview());
    if (!table || table->separatorStyle() == UITableViewCellSeparatorStyle::None)
        return;
    const UIEdgeInsets inset = cell->separatorInset();
    context.setFillColor(table->separatorColor().value_or(kDefaultSeparatorColor));
    context.fillRect({ bounds.origin.x + inset.left, bounds.maxY() - 0.5, std::max(0.0, bounds.width() - inset.left - inset.right), 0.5 });
}

// A tree of views as the screen shows it.
void paintViewTree(UIView& view, CGContext& context, const std::optional<UIColor>& ambientTint = std::nullopt)
{
    if (!ambientTint)
        return renderViewInContext(view, context, paintControlContent, paintOverContent);
    renderViewInContext(
        view, context, [&](UIView& shown, CGContext& into, const CGRect& bounds) { paintTintedControlContent(shown, into, bounds, ambientTint); },
        paintOverContent);
}

// The status bar on its bar's colour, or see-through over a screen that
// runs under it (no background), its texts then light over a dark top.
void paintStatusBar(CGContext& context, double width, const std::optional<UIColor>& background)
{
    bool dark = false;
    if (background) {
        context.setFillColor(*background);
        context.fillRect({ 0, 0, width, kStatusBarHeight });
        dark = background->red + background->green + background->blue < 1.5;
    } else if (const BitmapContext* pixels = context.pixels()) {
        double sum = 0;
        const auto under = pixels->pixelsIn(0, 0, width, kStatusBarHeight);
        for (const PixelColor& p : under)
            sum += p.red + p.green + p.blue;
        dark = !under.empty() && sum / double(under.size()) < 1.5 * 255;
    }
    const UIColor ink = dark ? UIColor::whiteColor() : kInk;
    pictureText(context, "中国移动", { 6, 3 }, 12, ink);
    pictureCentredText(context, "9:41", { 0, 0, width, kStatusBarHeight }, 12, ink, true);
    const double battery = measureText("100%", 12).width;
    pictureText(context, "100%", { width - battery - 6, 3 }, 12, ink);
}

// A bar item where the bar laid it out: its custom view, its system glyph,
// its title (as the bar cut it), else its picture, else its picture's
// readable name.
void paintBarItem(CGContext& context, const UINavigationBarLayout::PlacedItem& placed, const UIColor& barTint)
{
    const UIBarButtonItem& item = *placed.item;
    const CGRect& frame = placed.frame;
    const UIColor tint = item.tintColor().value_or(barTint);
    if (const auto& custom = item.customView()) {
        context.saveGState();
        context.translateCTM(frame.origin.x, frame.origin.y);
        paintViewTree(*custom, context, tint);
        context.restoreGState();
        return;
    }
    if (auto system = item.systemItem()) {
        if (!item.isSpace())
            UIBarButtonItem::drawSystemItem(*system, context, frame, tint);
        return;
    }
    std::string title = placed.shownTitle.value_or(item.title().value_or(""));
    if (title.empty() && pictureHasPixels(item.image())) {
        context.drawSeenImage(item.image(), frame);
        return;
    }
    if (title.empty() && item.image() && !item.image()->name.empty())
        title = readablePictureName(item.image()->name);
    // Judged by its own frame: a title drawn past it runs into the bar's
    // title.
    context.saveGState();
    context.noteTextOwner(frame, "the bar item");
    pictureText(context, title, frame.origin, UINavigationBarLayout::kItemFontSize, tint);
    context.restoreGState();
}

void paintNavigationBar(CGContext& context, UINavigationController& stack, double width)
{
    const UINavigationBarLook look = stack.navigationBar();
    const UINavigationBarLook& shared = UINavigationController::appearance();
    // A black bar's own colours, whatever the shared look says.
    const bool black = look.barStyle != 0;
    const UIColor background = look.barTintColor.value_or(black ? UIColor { 0, 0, 0, 0.75 } : shared.barTintColor.value_or(kBarGrey));
    const UIColor tint = look.tintColor.value_or(shared.tintColor.value_or(kSystemBlue));
    const UIColor titleColor = look.titleColor.value_or(black ? UIColor::whiteColor() : shared.titleColor.value_or(kInk));
    paintStatusBar(context, width, background);
    const CGRect bar { 0, kStatusBarHeight, width, kNavigationBarHeight };
    context.setFillColor(background);
    context.fillRect(bar);
    if (auto picture = look.backgroundImage || black ? look.backgroundImage : shared.backgroundImage; pictureHasPixels(picture))
        context.drawImage(picture, bar);
    context.setFillColor(kHairline);
    context.fillRect({ 0, bar.maxY() - 0.5, width, 0.5 });
    // What screens lay on the bar (a load progress line along its edge).
    if (const auto& views = stack.existingNavigationBarView()) {
        context.saveGState();
        context.translateCTM(views->frame().origin.x, views->frame().origin.y);
        paintViewTree(*views, context, tint);
        context.restoreGState();
    }
    auto top = stack.topViewController();
    if (!top)
        return;
    const UINavigationBarLayout layout = navigationBarLayout(stack, width);
    for (const auto* items : { &layout.leftItems, &layout.rightItems })
        for (const auto& placed : *items)
            paintBarItem(context, placed, tint);
    if (layout.backTitle) {
        // The chevron and the title apart: a title of another direction
        // runs its own way after the chevron, which keeps pointing back.
        context.saveGState();
        context.noteTextOwner(layout.backFrame, "the back button");
        pictureText(context, UINavigationBarLayout::kBackChevron, layout.backChevronFrame.origin, UINavigationBarLayout::kBackFontSize, tint,
            false, TextDirection::LeftToRight);
        pictureText(context, *layout.backTitle, layout.backTitleFrame.origin, UINavigationBarLayout::kBackFontSize, tint);
        context.restoreGState();
    }
    // The title's texts belong to its room: one drawn past it runs over
    // the bar's items.
    context.saveGState();
    context.noteTextOwner(layout.titleRoom, "the title's room");
    if (const auto& titleView = top->navigationItem().titleView) {
        // The picture leaves a narrowed title view the frame its screen
        // gave it.
        std::optional<TitleViewNarrowing> narrowed;
        if (layout.titleFrame.size != titleView->frame().size)
            narrowed.emplace(*titleView, layout.titleFrame.size);
        context.translateCTM(layout.titleFrame.origin.x, layout.titleFrame.origin.y);
        context.clipToRect({ 0, 0, layout.titleFrame.width(), layout.titleFrame.height() });
        const size_t first = context.drawnTexts().size();
        paintViewTree(*titleView, context, tint);
        // A label of the view still running past the room has its text cut
        // there through a glyph: `inside` names it.
        context.judgeTextsRunningPast(first, { 0, 0, layout.titleFrame.width(), layout.titleFrame.height() }, "the title's room");
    } else if (layout.title) {
        pictureText(context, *layout.title, layout.titleFrame.origin, UINavigationBarLayout::kTitleFontSize, titleColor, true);
    }
    context.restoreGState();
}

// A tab's picture as the bar draws it: one made to be drawn as it is keeps
// its colours; any other is a template, its shape filled with the tab's ink.
void paintTabPicture(CGContext& context, const UIImagePtr& picture, const CGRect& rect, const UIColor& ink)
{
    if (picture->renderingMode == UIImageRenderingMode::AlwaysOriginal) {
        context.drawImage(picture, rect);
        return;
    }
    context.saveGState();
    context.beginTransparencyLayer();
    context.drawImage(picture, rect);
    context.setBlendMode(CGBlendMode::SourceIn);
    context.setFillColor(ink);
    context.fillRect(rect);
    context.endTransparencyLayer(1);
    context.restoreGState();
}

void paintTabBar(CGContext& context, UITabBarController& tabs, double width, double height)
{
    const CGRect bar { 0, height - kTabBarHeight, width, kTabBarHeight };
    const auto& look = UITabBarController::appearance();
    context.setFillColor(look.barTintColor.value_or(kBarGrey));
    context.fillRect(bar);
    context.setFillColor(kHairline);
    context.fillRect({ 0, bar.origin.y, width, 0.5 });
    const auto& controllers = tabs.viewControllers();
    if (controllers.empty())
        return;
    const double share = width / double(controllers.size());
    const UIColor selectedInk = look.selectedImageTintColor.value_or(UITabBarController::appearanceTintColor().value_or(kSystemBlue));
    for (size_t i = 0; i < controllers.size(); ++i) {
        const UITabBarItem& item = controllers[i]->tabBarItem();
        const bool selected = i == tabs.selectedIndex();
        const CGRect slot { share * double(i), bar.origin.y, share, kTabBarHeight };
        // A selected tab without a selected picture shows its own in the tint.
        const UIImagePtr picture = selected && item.selectedImage ? item.selectedImage : item.image;
        const UIColor ink = selected ? selectedInk : kGreyInk;
        const bool drawn = pictureHasPixels(picture);
        if (drawn)
            paintTabPicture(context, picture, { slot.origin.x + (share - 28) / 2, slot.origin.y + 3, 28, 28 }, ink);
        const std::string name = tabName(*controllers[i]);
        const double size = drawn ? 10 : 13;
        const CGRect words = drawn ? CGRect { slot.origin.x, slot.origin.y + 32, share, 14 } : slot;
        pictureCentredText(context, name, words, size, ink);
        if (item.badgeValue) {
            const double badge = std::max(18.0, measureText(*item.badgeValue, 11).width + 8);
            const CGRect dot { slot.origin.x + share / 2 + 8, slot.origin.y + 2, badge, 18 };
            context.setFillColor(UIColor::rgb(255, 59, 48));
            context.fillEllipseInRect(dot);
            pictureCentredText(context, *item.badgeValue, dot, 11, UIColor::whiteColor());
        }
    }
    // What screens lay over the tabs (red dots, an extra button).
    context.saveGState();
    context.translateCTM(0, bar.origin.y);
    paintViewTree(*tabs.tabBar(), context);
    context.restoreGState();
}

const UIColor kKeyboardGrey = UIColor::rgb(209, 213, 219);

void paintKeyboard(CGContext& context, const CGRect& frame)
{
    context.setFillColor(kKeyboardGrey);
    context.fillRect(frame);
    static const char* const kRows[] = { "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM" };
    const double key = (frame.width() - 6) / 10;
    double y = frame.origin.y + 10;
    for (const char* row : kRows) {
        const std::string_view keys(row);
        double x = frame.origin.x + 3 + (10 - double(keys.size())) * key / 2;
        for (char letter : keys) {
            const CGRect cap { x + 2, y, key - 4, 40 };
            context.setFillColor(UIColor::whiteColor());
            context.fillRect(cap);
            pictureCentredText(context, std::string(1, letter), cap, 18, kInk);
            x += key;
        }
        y += 50;
    }
    const CGRect space { frame.origin.x + key * 2.5, y, key * 5, 40 };
    context.setFillColor(UIColor::whiteColor());
    context.fillRect(space);
    pictureCentredText(context, "空格", space, 14, kInk);
    const CGRect enter { space.maxX() + 4, y, frame.maxX() - space.maxX() - 8, 40 };
    context.setFillColor(UIColor::rgb(172, 179, 188));
    context.fillRect(enter);
    // The return key reads as the input being typed into asks.
    const auto* input = dynamic_cast<const UITextInputTraits*>(UIView::currentFirstResponder().get());
    pictureCentredText(context, std::string(returnKeyTitle(input ? input->returnKeyType() : UIReturnKeyType::Default)), enter, 14, kInk);
}

// The keyboard as it lies over the screen: its keys, or the input view in
// their place on the keyboard's own backdrop (what the input view leaves
// clear does not show the screen beneath), and the accessory bar on top.
void paintKeyboardWhole(CGContext& context)
{
    const CGRect keyboard = UIKeyboard::frame();
    auto accessory = UIKeyboard::shownAccessoryView();
    const double accessoryHeight = accessory ? accessory->frame().height() : 0;
    const CGRect keys { keyboard.origin.x, keyboard.minY() + accessoryHeight, keyboard.width(), keyboard.height() - accessoryHeight };
    if (auto input = UIKeyboard::shownInputView()) {
        context.setFillColor(kKeyboardGrey);
        context.fillRect(keys);
        context.saveGState();
        context.translateCTM(input->frame().origin.x, input->frame().origin.y);
        paintViewTree(*input, context);
        context.restoreGState();
    } else {
        paintKeyboard(context, keys);
    }
    if (accessory) {
        context.saveGState();
        context.translateCTM(accessory->frame().origin.x, accessory->frame().origin.y);
        paintViewTree(*accessory, context);
        context.restoreGState();
    }
}

// Whether the input the keyboard is up for is a field of an alert on
// screen: the keyboard then lies over the dimmed screen with the alert.
bool keyboardServesAlert()
{
    auto input = UIKeyboard::focusedInput();
    if (!input)
        return false;
    for (const auto& alert : AlertCenter::shared().visibleAlerts())
        if (auto* view = dynamic_cast<const UIAlertView*>(alert.get()))
            for (size_t i = 0; auto field = view->textFieldAtIndex(i); ++i)
                if (field == input)
                    return true;
    return false;
}

// A paragraph set into lines within the width by the text measure's rule,
// each line centred; returns the height used. A "\n" at its end starts no
// further line.
double paintParagraph(CGContext& context, const std::string& text, const CGRect& area, double size, const UIColor& color, bool bold,
    bool measureOnly = false)
{
    const double lineHeight = std::round(1.3 * size);
    std::vector<WrappedLine> lines = wrapText(text, bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size), area.width());
    if (!lines.empty() && lines.back().text.empty() && lines.back().start == text.size())
        lines.pop_back();
    const UIFont font = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    double y = area.origin.y;
    for (const WrappedLine& line : lines) {
        if (!measureOnly && !line.text.empty()) {
            const CGSize measured = measureText(line.text, font);
            context.drawText(text, line, { area.origin.x + (area.width() - measured.width) / 2, y + (lineHeight - measured.height) / 2 }, font, color);
        }
        y += lineHeight;
    }
    return y - area.origin.y;
}

void paintAlert(CGContext& context, const AlertBase& alert, double width, double height)
{
    context.setFillColor(UIColor::blackColor().colorWithAlphaComponent(0.4));
    context.fillRect({ 0, 0, width, height });
    // An alert moves up into the room the keyboard leaves above it.
    const double room = UIKeyboard::isVisible() ? std::min(height, UIKeyboard::frame().minY()) : height;
    const long buttons = alert.numberOfButtons();
    if (auto* view = dynamic_cast<const UIAlertView*>(&alert)) {
        constexpr double kBoxWidth = 270;
        constexpr double kButtonHeight = 44;
        const CGRect text { (width - kBoxWidth) / 2 + 16, 0, kBoxWidth - 32, 0 };
        const double titleHeight = alert.title() ? paintParagraph(context, *alert.title(), text, 17, kInk, true, true) : 0;
        const double messageHeight = view->message() ? paintParagraph(context, *view->message(), text, 13, kInk, false, true) : 0;
        long fields = 0;
        while (view->textFieldAtIndex(fields))
            ++fields;
        const bool sideBySide = buttons == 2;
        const double rows = sideBySide ? 1 : double(buttons);
        const double boxHeight = 20 + titleHeight + (messageHeight > 0 ? messageHeight + 6 : 0) + double(fields) * 32 + 14 + rows * kButtonHeight;
        const CGRect box { (width - kBoxWidth) / 2, std::max(kStatusBarHeight, (room - boxHeight) / 2), kBoxWidth, boxHeight };
        context.setFillColor(UIColor::rgb(248, 248, 248));
        context.addRect(box);
        context.fillPath();
        double y = box.origin.y + 20;
        if (alert.title())
            y += paintParagraph(context, *alert.title(), { text.origin.x, y, text.width(), 0 }, 17, kInk, true);
        if (view->message())
            y += 6 + paintParagraph(context, *view->message(), { text.origin.x, y, text.width(), 0 }, 13, kInk, false);
        for (long i = 0; i < fields; ++i) {
            // The field lies where the alert shows it and draws its text as
            // every field does: its end while it is edited, cut at rest.
            auto field = view->textFieldAtIndex(size_t(i));
            const CGRect frame { text.origin.x, y + 6, text.width(), 26 };
            field->setFrame(frame);
            context.setFillColor(UIColor::whiteColor());
            context.fillRect(frame);
            context.setStrokeColor(kHairline);
            context.setLineWidth(0.5);
            context.strokeRect(frame);
            context.saveGState();
            context.translateCTM(frame.origin.x, frame.origin.y);
            paintViewTree(*field, context);
            context.restoreGState();
            y += 32;
        }
        y = box.maxY() - rows * kButtonHeight;
        for (long i = 0; i < buttons; ++i) {
            const CGRect slot = sideBySide ? CGRect { box.origin.x + double(i) * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight }
                                           : CGRect { box.origin.x, y + double(i) * kButtonHeight, kBoxWidth, kButtonHeight };
            context.setFillColor(kHairline);
            context.fillRect({ slot.origin.x, slot.origin.y, slot.width(), 0.5 });
            if (sideBySide && i == 1)
                context.fillRect({ slot.origin.x, slot.origin.y, 0.5, slot.height() });
            pictureCentredText(context, alert.buttonTitleAtIndex(i), slot, 17, kSystemBlue, i == alert.cancelButtonIndex());
        }
        return;
    }
    if (auto* custom = dynamic_cast<const CustomAlertView*>(&alert)) {
        // A centred box: the title, the message, the content view (a
        // preview) as it draws itself, and the buttons side by side in the
        // alert's own colour.
        constexpr double kBoxWidth = 270;
        constexpr double kButtonHeight = 44;
        const CGRect text { (width - kBoxWidth) / 2 + 16, 0, kBoxWidth - 32, 0 };
        const double titleHeight = alert.title() ? paintParagraph(context, *alert.title(), text, 17, kInk, true, true) : 0;
        const double messageHeight = custom->message() ? paintParagraph(context, *custom->message(), text, 13, kInk, false, true) : 0;
        const auto& content = custom->contentView();
        const double contentHeight = content ? content->frame().height() : 0;
        const double boxHeight = 20 + titleHeight + (messageHeight > 0 ? messageHeight + 6 : 0) + contentHeight + 14 + kButtonHeight;
        const CGRect box { (width - kBoxWidth) / 2, (height - boxHeight) / 2, kBoxWidth, boxHeight };
        context.setFillColor(UIColor::rgb(248, 248, 248));
        context.fillRect(box);
        double y = box.origin.y + 20;
        if (alert.title())
            y += paintParagraph(context, *alert.title(), { text.origin.x, y, text.width(), 0 }, 17, kInk, true);
        if (custom->message())
            y += 6 + paintParagraph(context, *custom->message(), { text.origin.x, y, text.width(), 0 }, 13, kInk, false);
        if (content) {
            context.saveGState();
            context.translateCTM(box.origin.x + (kBoxWidth - content->frame().width()) / 2, y);
            paintViewTree(*content, context);
            context.restoreGState();
        }
        const double buttonTop = box.maxY() - kButtonHeight;
        const double slotWidth = buttons > 0 ? kBoxWidth / double(buttons) : kBoxWidth;
        for (long i = 0; i < buttons; ++i) {
            const CGRect slot { box.origin.x + double(i) * slotWidth, buttonTop, slotWidth, kButtonHeight };
            context.setFillColor(kHairline);
            context.fillRect({ slot.origin.x, slot.origin.y, slot.width(), 0.5 });
            if (i > 0)
                context.fillRect({ slot.origin.x, slot.origin.y, 0.5, slot.height() });
            pictureCentredText(context, alert.buttonTitleAtIndex(i), slot, 17, custom->buttonTitleColor(), i == alert.cancelButtonIndex());
        }
        return;
    }
    // An action sheet: its rows from the bottom up, the title above them.
    constexpr double kRowHeight = 50;
    const double titleHeight = alert.title() ? paintParagraph(context, *alert.title(), { 16, 0, width - 32, 0 }, 13, kGreyInk, false, true) + 20 : 0;
    const double sheetHeight = titleHeight + double(buttons) * kRowHeight + 8;
    double y = height - sheetHeight;
    context.setFillColor(UIColor::rgb(248, 248, 248));
    context.fillRect({ 0, y, width, sheetHeight });
    if (alert.title())
        y += 10 + paintParagraph(context, *alert.title(), { 16, y + 10, width - 32, 0 }, 13, kGreyInk, false) + 10;
    for (long i = 0; i < buttons; ++i) {
        const bool cancel = i == alert.cancelButtonIndex();
        if (cancel)
            y += 8;
        const CGRect row { 0, y, width, kRowHeight };
        context.setFillColor(cancel ? UIColor::whiteColor() : UIColor::rgb(252, 252, 252));
        context.fillRect(row);
        context.setFillColor(kHairline);
        context.fillRect({ 0, y, width, 0.5 });
        pictureCentredText(context, alert.buttonTitleAtIndex(i), row, 20,
            i == alert.destructiveButtonIndex() ? UIColor::rgb(255, 59, 48) : kSystemBlue, cancel);
        y += kRowHeight;
    }
}

// The views shown over the bars stay out of their screen's picture (hidden
// while it is painted, below the bars) and are painted after the bars,
// where they lie in the window.
class OverBarsPainting {
public:
    explicit OverBarsPainting(const UIWindow& window)
        : m_views(viewsShownOverBars(window))
    {
        for (const auto& view : m_views)
            if (!view->isHidden()) {
                view->setHidden(true);
                m_hidden.push_back(view);
            }
    }
    OverBarsPainting(const OverBarsPainting&) = delete;
    OverBarsPainting& operator=(const OverBarsPainting&) = delete;
    ~OverBarsPainting() { restore(); }

    // Paints those whose window layer the picture shows.
    void paint(CGContext& context, const std::vector<std::shared_ptr<UIView>>& layers)
    {
        restore();
        for (const auto& view : m_views) {
            if (std::none_of(layers.begin(), layers.end(), [&](const auto& layer) { return view->isDescendantOfView(*layer); }))
                continue;
            const CGRect frame = view->frameInWindow();
            context.saveGState();
            context.translateCTM(frame.origin.x, frame.origin.y);
            paintViewTree(*view, context);
            context.restoreGState();
        }
    }

private:
    void restore()
    {
        for (const auto& view : m_hidden)
            view->setHidden(false);
        m_hidden.clear();
    }

    std::vector<std::shared_ptr<UIView>> m_views;
    std::vector<std::shared_ptr<UIView>> m_hidden;
};

}

std::vector<std::shared_ptr<UIView>> viewsShownOverBars(const UIWindow& window)
{
    std::vector<std::shared_ptr<UIView>> found;
    // A container's own view holds what it shows below the bars (its shown
    // child's view, a stack's toolbar); all else in it lies over them.
    auto collect = [&found](UIViewController& container, const std::shared_ptr<UIViewController>& shown, const UIView* toolbar) {
        const UIView* content = shown && shown->isViewLoaded() ? shown->view().get() : nullptr;
        for (const auto& sub : container.view()->subviews())
            if (sub.get() != content && sub.get() != toolbar)
                found.push_back(sub);
    };
    for (auto presented = window.rootViewController(); presented; presented = presented->presentedViewController())
        for (auto controller = presented; controller && controller->isViewLoaded();) {
            if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller)) {
                controller = stack->topViewController();
                collect(*stack, controller, stack->isToolbarHidden() ? nullptr : stack->toolbar().get());
            } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
                controller = tabs->selectedViewController();
                collect(*tabs, controller, nullptr);
            } else {
                controller = nullptr;
            }
        }
    return found;
}

bool liesOverBars(const UIView& view)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return false;
    const auto over = viewsShownOverBars(*window);
    return std::any_of(over.begin(), over.end(), [&](const auto& shown) { return view.isDescendantOfView(*shown); });
}

CGRect pictureRectOfView(const UIView& view)
{
    CGRect rect = view.frameInWindow();
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return rect;
    const ScreenChrome chrome = screenChrome(window);
    const UIView* layer = &view;
    while (layer->superview() && layer->superview().get() != window.get())
        layer = layer->superview().get();
    if (layer->superview() && layerIsBelowBars(*layer, chrome) && !liesOverBars(view))
        rect.origin.y += chrome.top;
    return rect;
}

namespace {

enum class AlertsPainted { No, Yes };

ScreenPictureTexts paintScreenPicture(AlertsPainted alerts, DrawnOverlaps overlaps)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return {};
    window->layoutIfNeeded();
    const CGSize size = window->bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return {};
    const ScreenChrome chrome = screenChrome(window);
    const bool keyboardUp = UIKeyboard::isVisible();
    const bool keyboardOverAlerts = keyboardUp && keyboardServesAlert();
    const auto inputView = UIKeyboard::shownInputView();
    const auto accessoryView = UIKeyboard::shownAccessoryView();

    UIGraphicsBeginImageContextWithOptions(size, true, 0);
    CGContext& context = *UIGraphicsGetCurrentContext();
    context.noteDrawnTexts(overlaps);
    context.noteTextOwner({ 0, 0, size.width, size.height }, "the screen");
    context.setFillColor(UIColor::whiteColor());
    context.fillRect({ 0, 0, size.width, size.height });
    OverBarsPainting overBars(*window);
    // What a dimming overlay lies over is still seen through it.
    const auto layers = findSeenViews(window, [root = window.get()](const UIView& v) { return v.superview().get() == root; });
    // The screens first, below the bars; then the bars; then what floats
    // over them (HUDs, the edit menu, overlays dimming the bars too, an
    // input view).
    size_t floating = 0;
    for (size_t i = 0; i < layers.size(); ++i)
        if (chrome.screenViews.contains(layers[i].get()))
            floating = i + 1;
    auto paintLayer = [&](UIView& layer) {
        // A layer no one sees draws nothing (a player faded out and left in
        // the window); the keyboard's own views are drawn with it.
        if (layer.isHidden() || layer.alpha() < 0.01 || &layer == inputView.get() || &layer == accessoryView.get())
            return;
        const bool below = layerIsBelowBars(layer, chrome);
        context.saveGState();
        if (chrome.screenViews.contains(&layer))
            context.clipToRect({ 0, chrome.top, size.width, size.height - chrome.top - chrome.bottom });
        const CGRect frame = layer.frame();
        context.translateCTM(frame.origin.x, frame.origin.y + (below ? chrome.top : 0));
        paintViewTree(layer, context);
        context.restoreGState();
    };
    for (size_t i = 0; i < floating; ++i)
        paintLayer(*layers[i]);
    if (chrome.stack)
        paintNavigationBar(context, *chrome.stack, size.width);
    else if (!UIApplication::sharedApplication().isStatusBarHidden())
        paintStatusBar(context, size.width, std::nullopt);
    if (chrome.tabs)
        paintTabBar(context, *chrome.tabs, size.width, size.height);
    overBars.paint(context, layers);
    for (size_t i = floating; i < layers.size(); ++i)
        paintLayer(*layers[i]);
    // The keyboard lies over every view of the application; alerts lie
    // over it, but for one it is up for, which it lies over too.
    if (keyboardUp && !keyboardOverAlerts)
        paintKeyboardWhole(context);
    if (alerts == AlertsPainted::Yes || keyboardOverAlerts)
        for (const auto& alert : AlertCenter::shared().visibleAlerts())
            paintAlert(context, *alert, size.width, size.height);
    if (keyboardOverAlerts)
        paintKeyboardWhole(context);
    ScreenPictureTexts painted { UIGraphicsGetImageFromCurrentImageContext(), context.drawnTexts(), context.drawnPictures() };
    UIGraphicsEndImageContext();
    return painted;
}

}

ScreenPictureTexts pictureOfScreenWithTexts(DrawnOverlaps overlaps)
{
    return paintScreenPicture(AlertsPainted::Yes, overlaps);
}

std::optional<std::string> keyboardNotDrawnWhole()
{
    auto responder = UIView::currentFirstResponder();
    if (!dynamic_cast<const UITextInputTraits*>(responder.get()) || !liesOnScreen(*responder))
        return std::nullopt;
    const std::string input = responder->className() + " " + describeRect(responder->frame());
    if (UIKeyboard::focusedInput() != responder)
        return "no keyboard is up for the focused " + input;
    // Alerts lie over the keyboard (but for one it is up for, which the
    // picture then paints beneath it), so what they cover counts as drawn.
    auto screen = paintScreenPicture(AlertsPainted::No, DrawnOverlaps::NotLookedFor).picture;
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!screen || !screen->bitmap || !window)
        return "there is no screen to paint";
    const CGSize size = window->bounds().size;
    UIGraphicsBeginImageContextWithOptions(size, true, 0);
    CGContext& context = *UIGraphicsGetCurrentContext();
    context.setFillColor(UIColor::whiteColor());
    context.fillRect({ 0, 0, size.width, size.height });
    paintKeyboardWhole(context);
    auto alone = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!alone || !alone->bitmap || alone->bitmap->width() != screen->bitmap->width() || alone->bitmap->height() != screen->bitmap->height())
        return "the keyboard cannot be painted alone";
    const Image& drawn = *screen->bitmap;
    const Image& keys = *alone->bitmap;
    const double scale = double(drawn.width()) / size.width;
    const CGRect keyboard = UIKeyboard::frame();
    const int left = std::max(0, int(std::floor(keyboard.minX() * scale)));
    const int right = std::min(drawn.width(), int(std::ceil(keyboard.maxX() * scale)));
    const int top = std::max(0, int(std::floor(keyboard.minY() * scale)));
    const int bottom = std::min(drawn.height(), int(std::ceil(keyboard.maxY() * scale)));
    long differing = 0;
    int minX = right, minY = bottom, maxX = left, maxY = top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!(drawn.pixel(x, y) == keys.pixel(x, y))) {
                ++differing;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x + 1);
                maxY = std::max(maxY, y + 1);
            }
    if (differing == 0)
        return std::nullopt;
    const CGRect spread { minX / scale, minY / scale, (maxX - minX) / scale, (maxY - minY) / scale };
    return "the keyboard " + describeRect(keyboard) + " for the focused " + input + " is not drawn whole: " + std::to_string(differing)
        + " pixels differ within " + describeRect(spread);
}

std::vector<std::string> missingBarPictureNames()
{
    std::vector<std::string> names;
    auto add = [&](std::string name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    auto note = [&](const UIImagePtr& image) {
        if (image && !image->isPicture())
            add(image->name.empty() ? image->describe() : image->name);
    };
    auto noteTree = [&](const std::shared_ptr<UIView>& view) {
        if (view)
            for (auto& name : missingPictureNames(*view))
                add(std::move(name));
    };
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return names;
    const ScreenChrome chrome = screenChrome(window);
    if (chrome.stack) {
        noteTree(chrome.stack->existingNavigationBarView());
        if (auto top = chrome.stack->topViewController()) {
            const UINavigationItem& item = top->navigationItem();
            for (const auto* items : { &item.leftBarButtonItems, &item.rightBarButtonItems })
                for (const auto& button : *items) {
                    if (button->customView())
                        noteTree(button->customView());
                    else if (!button->systemItem() && button->title().value_or("").empty())
                        note(button->image());
                }
            noteTree(item.titleView);
        }
    }
    if (chrome.tabs) {
        const auto& controllers = chrome.tabs->viewControllers();
        for (size_t i = 0; i < controllers.size(); ++i) {
            const UITabBarItem& item = controllers[i]->tabBarItem();
            note(i == chrome.tabs->selectedIndex() && item.selectedImage ? item.selectedImage : item.image);
        }
    }
    return names;
}

UIImagePtr pictureOfScreen()
{
    return pictureOfScreenWithTexts(DrawnOverlaps::NotLookedFor).picture;
}

bool writeScreenPicture(const std::filesystem::path& file, std::string* error)
{
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    auto picture = pictureOfScreen();
    if (!picture || !picture->bitmap)
        return fail("there is no screen to paint");
    auto png = encodePng(*picture->bitmap);
    if (!png)
        return fail("the picture cannot be made");
    const auto& bytes = png.value();
    if (!writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return fail("cannot write " + file.string());
    return true;
}

}
