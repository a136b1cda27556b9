#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

class UIDatePicker;
class UIPickerView;
class UISegmentedControl;

// Drives what is on screen as a person would, for tests and for scripted
// terminal sessions. Each looks in the key window (where a view shows the
// text several times, the one drawn last, on top, wins) and answers whether
// the step could be done.

// Depth-first search from the root (included) that skips what a later
// child filling the root covers: a presented screen hides the one beneath
// it, so nothing under it can be found or touched, and an overlay over the
// whole root (a HUD aside) takes the touches meant for what it dims. The
// same holds a level down, for a layer that takes touches and fills the
// tabs' or a stack's own view (a share panel, a sheet shown there) or a
// screen's view: what it lies over is not reached.
std::vector<std::shared_ptr<UIView>> findUncoveredViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate);

// The same search over what a person sees rather than what a finger
// reaches: a later child hides what lies beneath it only when it is a
// presented screen filling the root, or it fills the root and nothing can
// be seen through it (a solid colour at full strength, itself or in a
// subview filling it). A dimming layer over the window (a popover's, a
// share panel's, a guide's) takes the touches but leaves the screen
// beneath it seen, as the picture and the outline show it.
std::vector<std::shared_ptr<UIView>> findSeenViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate);

// The layer that takes every touch meant for the screen on top, its bars
// and its tabs: the topmost one that is shown, takes touches and fills the
// key window, drawn after that screen's view (a guide, a popover's dimming
// layer, a share panel; a HUD lets them pass), or one added to the tabs'
// or a stack's own view of that screen that fills it, which the picture
// draws over the bars (the settings' share panel, a sheet shown in the
// navigation controller's view); else null. Bars and tabs are tapped by
// their items rather than found as views, so a driver asks this before it
// taps one.
std::shared_ptr<UIView> layerOverTheScreen();
// The layer that takes the touches meant for what the screen on top shows:
// the one over the screen and its bars, else one filling the screen's own
// view that takes touches and lets what it lies over be seen (a panel
// shown in the screen's view, under its bars), or null.
std::shared_ptr<UIView> layerOverTheScreenContent();

// Whether a scroll view the view lies in has scrolled it out of sight to
// the side (a page of a sideways pager other than the one shown).
bool isScrolledOutSideways(const UIView& view);

// Whether what is drawn of the view lies inside what a person sees: on the
// screen; for a view of a screen, below the status and navigation bars and
// above the tab bar; and clear of the keyboard, unless it belongs to the
// keyboard's own input view. What a scroll view or a clipping view cuts
// off does not count, and a view of which nothing shows is in sight. None
// when it is in sight, else where it lies ("under the tab bar" ...). The
// one check of the walk over every screen; checks of colour or pictures
// join it beside this one.
std::optional<std::string> whereOutOfSight(const UIView& view);

// The view on screen showing exactly this text, topmost first; null when none.
std::shared_ptr<UIView> visibleViewWithText(const std::string& text);
// Taps the view showing the text (a button title, a label, a field).
bool tapText(const std::string& text);
// Taps a view showing a text as a finger on the text would: a text that
// takes no touches itself (a label on a counter button, in a row) passes
// the touch to what holds it there. False when it takes none or something
// else lies over it.
bool tapTextView(UIView& view);
// Types into the field with this placeholder, identifier or current text
// (in the navigation bar first, then on the screen), into the growing text input with this identifier or placeholder, or into
// the text view with this identifier.
bool typeInto(const std::string& field, const std::string& text);
// What the navigation bar shows for the top controller, while its stack
// shows the bar: the title view and the items' custom views.
std::vector<std::shared_ptr<UIView>> navigationBarViews();
// The text input `typeInto` types into, by the same names: a field, a
// growing input's inner text view, or a plain multi-line input; null when
// none on screen.
std::shared_ptr<UIView> textInputNamed(const std::string& field);
// The field of the alert on top by its number from 1 or its placeholder;
// null when no alert asking for text is on top or it has no such field.
std::shared_ptr<UITextField> alertTextField(const std::string& field);
// Presses the delete key of the input (a field, a text view) `count` times,
// or until it is empty when count is none, as a held key does; the field
// loses its last characters, a text view the ones before its cursor, as
// one edit asked of the input's delegate. A delegate that refuses it is
// given the presses one at a time on the text as it was, stopping at the
// first press that leaves the text as it was (a press the delegate refuses
// but answers by setting a text of its own goes on). The text after; none
// when the input does not take the focus.
std::optional<std::string> deleteBackwardIn(const std::shared_ptr<UIView>& input, std::optional<size_t> count);
// The text an input (a field, a text view) holds; empty for another view.
std::string textOfInput(const UIView& input);
// Holds a finger on the control for that long (the run loop runs
// meanwhile): touch down, then release inside, or drag out and release
// outside. False for a view that is no enabled, reachable control.
bool holdControl(const std::shared_ptr<UIView>& view, double seconds, bool releaseInside);
// Taps the button of this title on the alert or sheet on top.
bool answerAlert(const std::string& buttonTitle);
// Types into a text field of the alert on top, as into any field (the
// field's delegate is asked, editing-changed is sent): the field with this
// placeholder, or its number from 1 ("1", "2"). False when no alert asking
// for text is on top, it has no such field, or the field refuses.
bool typeIntoAlert(const std::string& field, const std::string& text);
// Whether the field `typeIntoAlert` or `typeInto` would type into hides what
// is typed (a password field).
bool isSecureField(const std::string& field);
// Taps the left or right navigation-bar item of the top controller whose
// text (title or custom view's text) or picture's name matches; an empty
// text takes the first item that is not a space.
bool tapNavigationItem(bool left, const std::string& text);
// Taps the top controller's navigation title view when it is a control
// showing that text (a title that opens a chooser).
bool tapNavigationTitle(const std::string& text);
// Swipes the topmost table (or scroll view) on screen in the direction.
bool swipeList(unsigned direction);
// Swipes a finger over the view in the direction: a row of segments wider
// than its control that the view is or lies in moves sideways
// (UISegmentedControl::swipeRow); else a swipe recogniser on the view or
// one it lies in takes it; else the nearest scroll view it lies in that
// moves along the swipe is dragged across most of its size and let go.
// False when the view cannot be reached or nothing under it takes it.
bool swipeOver(const std::shared_ptr<UIView>& view, unsigned direction);

// Lists. Each acts on the topmost table (or scroll view) on screen.
// Taps the row, scrolling it into view first; false when there is no such row.
bool tapRow(int64_t section, int64_t row);
// Taps the row on screen that shows the text (its text, detail text or any
// label in it).
bool tapRowWithText(const std::string& text);
// Swipes the row to the left and taps its delete button; false when the row
// cannot be deleted.
bool swipeToDelete(int64_t section, int64_t row);
// Touches the title in the section index of the topmost table on screen
// that has it, as a finger on the strip at the right edge does; false when
// no table on screen shows that title.
bool chooseSectionIndexTitle(const std::string& title);
// Pulls the list down past its refresh header and lets go; true when that
// began a refresh.
bool pullToRefresh();
// Drags the list up to its end, as a person reaching the bottom does; true
// when that began a load of more (or, with no load-more footer, when the end
// was reached). A long way is flung: however tall the list, it takes a
// bounded number of frames, and rows come into view along the way as a fling
// shows them.
bool scrollToEnd();
// Taps the item of the topmost collection on screen, scrolling it into view
// first; or the item on screen that shows the text.
bool tapItem(int64_t section, int64_t item);
bool tapItemWithText(const std::string& text);
// Drags the topmost scroll view that moves along the drag (else the
// topmost one) with a finger moving by (dx, dy) and waits for it to rest:
// a negative dy pushes the content up, bringing what lies below into view.
bool scrollBy(double dx, double dy);
// The same drag with a finger that stops before it lets go: the list moves
// by just (dx, dy) (less where it reaches an end) and glides no further.
bool dragListBy(double dx, double dy);

// Controls. An empty identifier takes the topmost control of its kind.
// Taps the segment of this title on the segmented control that has it.
bool tapSegment(const std::string& title);
// The segmented control on screen with a segment of this title, where that
// segment shows in it (a finger can land on it); null when none does.
std::shared_ptr<UISegmentedControl> segmentRowShowing(const std::string& title);
// Spins the wheel of the topmost picker to the row.
bool spinPicker(int64_t component, int64_t row);
// The topmost picker of wheels on screen, or null.
std::shared_ptr<UIPickerView> topmostPicker();
// What the picker shows on a wheel's row: its title, else the text of the
// view the picker's delegate makes for it; empty when neither.
std::string pickerRowTitle(UIPickerView& picker, int64_t row, int64_t component);
// The first row of the wheel showing exactly the text, or none.
std::optional<int64_t> pickerRowWithTitle(UIPickerView& picker, int64_t component, const std::string& title);
// The topmost date picker on screen, or null.
std::shared_ptr<UIDatePicker> topmostDatePicker();
// Spins the topmost date picker's wheels to the date (kept within its
// limits); false when no date picker takes a finger.
bool spinDatePicker(std::chrono::system_clock::time_point date);
// Taps the switch when it is not already in the state asked for.
bool setSwitch(const std::string& identifier, bool on);
// Slides the slider to the value and lets go on it.
bool slide(const std::string& identifier, double value);

// Rich text and stars.
// Taps the segment showing exactly this text on a rich-text label on
// screen (the topmost label first), at its first character; false when
// none shows it, or something covers that point.
bool tapTextSegment(const std::string& text);
// Taps the star (1 ... maximum) of the star rating control at its centre,
// through hit-testing as a finger would.
bool tapStar(const std::string& identifier, int star);
// Drags a finger along the stars from one star to the other, moving one
// star at a time, and lifts it there.
bool dragStars(const std::string& identifier, int fromStar, int toStar);

}
