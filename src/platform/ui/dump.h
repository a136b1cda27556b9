#pragma once

#include "platform/ui/forward.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

// A view tree as indented text, one view per line (its outline line), two
// spaces per level; hidden subtrees are included and marked.
std::string dumpViewHierarchy(const std::shared_ptr<UIView>& view);

// A view's line in the outline: its describe(), then what the picture shows
// of it that the description leaves out: the colour a button's title is
// drawn in when the button gives none ("title-color="), a table's separator
// colour ("separator="), "clips" for a view that clips to its bounds, and
// "over-bars" for a view a screen shows over its bars (its frame counts
// from the screen's top; viewsShownOverBars, screen_picture.h).
std::string outlineLine(const UIView& view);

// What a view shows as one line: its own text, else the texts and picture
// names ("[name]") of its shown subviews in drawing order. Empty when it
// shows neither.
std::string shownText(const UIView& view);

// A short name a person can read for a picture known by its name: the
// words that say where it sits or which state it shows dropped
// ("底部导航_成长记_选中" is "成长记", "tab_home_normal@2x.png" is "home").
std::string readablePictureName(const std::string& name);

// The name a tab goes by: its item's title, else its screen's title, else
// the readable name of its picture, else its stack's first screen's title.
std::string tabName(const UIViewController& tab);

// The key window's screen as text: the controller chain from the root to
// the top (with navigation items and tabs), the window's view tree, and the
// alerts on screen. What the terminal shows and what tests may print.
std::string dumpScreen();

// dumpScreen()'s parts around the view tree, for a caller that prints the
// views its own way: the "controllers:" block (empty without a key
// window), the "keyboard:" line (its frame, what it shows: the return
// key's title or the input view in its place, and the input it is up for;
// empty while it is down) and the "alerts:" block (empty when no alert is
// on screen).
std::string dumpControllerChain();
std::string dumpKeyboard();
std::string dumpAlerts();

// Depth-first search from the view (included).
std::vector<std::shared_ptr<UIView>> findViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate);
// The first view showing exactly this text (label, button title, field,
// HUD label), or null.
std::shared_ptr<UIView> findViewWithText(const std::shared_ptr<UIView>& root, const std::string& text);
std::shared_ptr<UIView> findViewWithIdentifier(const std::shared_ptr<UIView>& root, const std::string& identifier);

template<typename T>
std::vector<std::shared_ptr<T>> findViewsOfType(const std::shared_ptr<UIView>& root)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& view : findViews(root, [](const UIView& v) { return dynamic_cast<const T*>(&v) != nullptr; }))
        found.push_back(std::static_pointer_cast<T>(view));
    return found;
}

}
