#include "platform/ui/driver.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/dump.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scroll_view_pan.h"
#include "platform/ui/screen_picture.h"
#include "platform/ui/star_rating_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sprout::platform {

namespace {

// Longest a finger held at a list's end waits for the page it pulled: the
// request's own time-out.
constexpr auto kLongestPageWait = std::chrono::seconds(30);

bool layerCoversRoot(const CGRect& layer, const CGRect& root)
{
    return layer.minX() <= 0 && layer.minY() <= 0 && layer.maxX() >= root.size.width && layer.maxY() >= root.size.height;
}

bool rectCovers(const CGRect& rect, const CGRect& area)
{
    return rect.minX() <= area.minX() && rect.minY() <= area.minY() && rect.maxX() >= area.maxX() && rect.maxY() >= area.maxY();
}

// Whether nothing beneath the view can be seen through it over the area
// (in its superview's coordinates): it is shown at full strength over all
// of the area, and its own colour is solid or a subview of it hides all of
// it in turn. A dimming layer (a colour at half strength, a see-through
// colour, a clear view that draws a dim) lets what is beneath show.
bool hidesAllBeneath(const UIView& view, const CGRect& area)
{
    if (view.isHidden() || view.alpha() < 1 || !rectCovers(view.frame(), area))
        return false;
    if (view.backgroundColor() && view.backgroundColor()->alpha >= 1)
        return true;
    const CGRect inside = view.bounds();
    return std::any_of(view.subviews().begin(), view.subviews().end(),
        [&inside](const auto& sub) { return hidesAllBeneath(*sub, inside); });
}

// The views of the screens the window shows, the root's and each presented
// one's: a presented screen takes the place of the one beneath it, whatever
// its colour.
std::vector<const UIView*> screenViewsOf(const UIView& root)
{
    std::vector<const UIView*> views;
    auto window = dynamic_cast<const UIWindow*>(&root);
    for (auto controller = window ? window->rootViewController() : nullptr; controller;
         controller = controller->presentedViewController())
        if (controller->isViewLoaded())
            views.push_back(controller->view().get());
    return views;
}

// The controllers each screen the window shows is made of, outermost
// first: the root's and each presented one's, followed through the tab
// selected and the top of a stack.
std::vector<std::shared_ptr<UIViewController>> shownControllers(const UIView& root)
{
    std::vector<std::shared_ptr<UIViewController>> shown;
    auto window = dynamic_cast<const UIWindow*>(&root);
    for (auto presented = window ? window->rootViewController() : nullptr; presented;
         presented = presented->presentedViewController())
        for (auto controller = presented; controller && controller->isViewLoaded();) {
            shown.push_back(controller);
            if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
                controller = tabs->selectedViewController();
            else if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller))
                controller = stack->topViewController();
            else
                controller = nullptr;
        }
    return shown;
}

// The views in which a layer added beside what they show lies over it: the
// tabs' and the stacks' own views and the screens' (not one that scrolls,
// where what is added moves with the content).
std::vector<const UIView*> layerHostsOf(const UIView& root)
{
    std::vector<const UIView*> hosts;
    for (const auto& controller : shownControllers(root))
        if (!dynamic_cast<const UIScrollView*>(controller->view().get()))
            hosts.push_back(controller->view().get());
    return hosts;
}

// Whether the subview of a host is a layer over all the host shows before
// it that takes the finger there: shown, taking touches, no HUD (which
// lets them pass), and filling the host.
bool takesTouchesOver(const UIView& layer, const UIView& host)
{
    return !layer.isHidden() && layer.alpha() > 0.01 && layer.isUserInteractionEnabled()
        && !dynamic_cast<const ProgressHUD*>(&layer) && layerCoversRoot(layer.frame(), host.bounds());
}

// The subview of the host from which a finger reaches what it shows: the
// last layer over the rest, else the first.
size_t firstReachedSubview(const UIView& host)
{
    const auto& subviews = host.subviews();
    for (size_t i = subviews.size(); i-- > 0;)
        if (takesTouchesOver(*subviews[i], host))
            return i;
    return 0;
}

void findReachedInto(std::vector<std::shared_ptr<UIView>>& found, const std::shared_ptr<UIView>& view,
    const std::vector<const UIView*>& hosts, const std::function<bool(const UIView&)>& predicate)
{
    if (predicate(*view))
        found.push_back(view);
    const bool host = std::find(hosts.begin(), hosts.end(), view.get()) != hosts.end();
    const auto& subviews = view->subviews();
    for (size_t i = host ? firstReachedSubview(*view) : 0; i < subviews.size(); ++i)
        findReachedInto(found, subviews[i], hosts, predicate);
}

// Searches the layers of the root from the first one on, the root itself
// when that is the first; inside them, what a layer over a screen, its
// stack or its tabs covers is passed by as well.
std::vector<std::shared_ptr<UIView>> findViewsFromLayer(const std::shared_ptr<UIView>& root, size_t first,
    const std::function<bool(const UIView&)>& predicate, bool passCovered)
{
    std::vector<std::shared_ptr<UIView>> found;
    if (first == 0 && predicate(*root))
        found.push_back(root);
    const auto hosts = passCovered ? layerHostsOf(*root) : std::vector<const UIView*> {};
    const auto& layers = root->subviews();
    for (size_t i = first; i < layers.size(); ++i)
        findReachedInto(found, layers[i], hosts, predicate);
    return found;
}

}

bool isScrolledOutSideways(const UIView& view)
{
    // The view's frame carried up through its superviews; at each scroll
    // view it must overlap across what the scroll view shows (its bounds).
    CGRect rect = view.frame();
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        const CGRect shown = parent->bounds();
        if (dynamic_cast<const UIScrollView*>(parent.get()) && rect.width() > 0 && shown.width() > 0
            && (rect.maxX() <= shown.minX() || rect.minX() >= shown.maxX()))
            return true;
        rect.origin.x += parent->frame().origin.x - shown.origin.x;
        rect.origin.y += parent->frame().origin.y - shown.origin.y;
    }
    return false;
}

std::vector<std::shared_ptr<UIView>> findUncoveredViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate)
{
    if (!root)
        return {};
    // A shown child that fills the root (a presented screen) hides what was
    // drawn before it; a HUD lies over the screen without taking its place.
    const auto& layers = root->subviews();
    size_t first = 0;
    for (size_t i = layers.size(); i-- > 0;) {
        const auto& layer = layers[i];
        // One faded out to nothing is passed by, as a finger passes it.
        if (!layer->isHidden() && layer->alpha() >= 0.01 && !dynamic_cast<const ProgressHUD*>(layer.get())
            && layerCoversRoot(layer->frame(), root->bounds())) {
            first = i;
            break;
        }
    }
    return findViewsFromLayer(root, first, predicate, true);
}

namespace {

// The layer added to the tabs' or a stack's own view of the screen the
// window layer shows that lies over the rest: it fills that view, which
// holds the bars too. The outer one is drawn over what the inner holds.
std::shared_ptr<UIView> layerOverTheBarsIn(const UIWindow& window, const UIView& screenLayer)
{
    for (const auto& controller : shownControllers(window)) {
        const auto& host = controller->view();
        if (!host->isDescendantOfView(screenLayer) || !host->isReachable())
            continue;
        std::shared_ptr<UIViewController> shown;
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
            shown = tabs->selectedViewController();
        else if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller))
            shown = stack->topViewController();
        else
            continue;
        const auto& subviews = host->subviews();
        for (size_t i = subviews.size(); i-- > 0;) {
            const auto& layer = subviews[i];
            if (shown && shown->isViewLoaded() && shown->view()->isDescendantOfView(*layer))
                break;
            if (takesTouchesOver(*layer, *host))
                return layer;
        }
    }
    return nullptr;
}

}

std::shared_ptr<UIView> layerOverTheScreen()
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return nullptr;
    const auto& layers = window->subviews();
    const auto screens = screenViewsOf(*window);
    for (size_t i = layers.size(); i-- > 0;) {
        const auto& layer = layers[i];
        if (std::find(screens.begin(), screens.end(), layer.get()) != screens.end())
            return layerOverTheBarsIn(*window, *layer);
        if (layer->isReachable() && !dynamic_cast<const ProgressHUD*>(layer.get()) && layerCoversRoot(layer->frame(), window->bounds()))
            return layer;
    }
    return nullptr;
}

std::shared_ptr<UIView> layerOverTheScreenContent()
{
    if (auto layer = layerOverTheScreen())
        return layer;
    auto window = UIApplication::sharedApplication().keyWindow();
    const auto shown = window ? shownControllers(*window) : std::vector<std::shared_ptr<UIViewController>> {};
    if (shown.empty())
        return nullptr;
    // The screen on top is the last one shown; one with a screen
    // presented over it or a layer over the window was answered above.
    const auto& host = shown.back()->view();
    if (!host->isReachable() || dynamic_cast<const UIScrollView*>(host.get()))
        return nullptr;
    const size_t first = firstReachedSubview(*host);
    const auto& subviews = host->subviews();
    // A layer dims what it lies over: one that hides all of it is the
    // screen's content itself.
    if (first == 0 || first >= subviews.size() || hidesAllBeneath(*subviews[first], host->bounds()))
        return nullptr;
    return subviews[first];
}

std::vector<std::shared_ptr<UIView>> findSeenViews(const std::shared_ptr<UIView>& root,
    const std::function<bool(const UIView&)>& predicate)
{
    if (!root)
        return {};
    const auto& layers = root->subviews();
    const auto screens = screenViewsOf(*root);
    size_t first = 0;
    for (size_t i = layers.size(); i-- > 0;) {
        const auto& layer = layers[i];
        const bool screen = std::find(screens.begin(), screens.end(), layer.get()) != screens.end();
        if ((screen && !layer->isHidden() && layerCoversRoot(layer->frame(), root->bounds())) || hidesAllBeneath(*layer, root->bounds())) {
            first = i;
            break;
        }
    }
    return findViewsFromLayer(root, first, predicate, false);
}

namespace {

// Views on screen in drawing order, the last drawn first.
std::vector<std::shared_ptr<UIView>> onScreen(const std::function<bool(const UIView&)>& predicate)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    // A person sees the screen after its layout pass.
    if (window)
        window->layoutIfNeeded();
    auto found = findUncoveredViews(window, [&predicate](const UIView& v) { return predicate(v) && !v.isHidden(); });
    std::erase_if(found, [](const auto& v) {
        for (auto p = v->superview(); p; p = p->superview())
            if (p->isHidden())
                return true;
        // A page of a sideways pager scrolled to the side is out of sight.
        return isScrolledOutSideways(*v);
    });
    return { found.rbegin(), found.rend() };
}

// The list, picker or control a gesture goes to: the topmost of its kind
// whose frame is within the window's width, so a page of a horizontal
// pager scrolled to the side is passed over for the page on screen.
template<typename T>
std::shared_ptr<T> topmostOnScreen(const std::function<bool(const T&)>& predicate = {})
{
    auto window = UIApplication::sharedApplication().keyWindow();
    const double width = window ? window->bounds().width() : 0;
    auto found = onScreen([&predicate, width](const UIView& v) {
        auto typed = dynamic_cast<const T*>(&v);
        if (!typed || (predicate && !predicate(*typed)))
            return false;
        // A view of no area (a collapsed list of an overlay) is nothing a
        // finger can reach, so it does not hide the list under it.
        if (v.frame().width() <= 0 || v.frame().height() <= 0)
            return false;
        // Nor does one faded out (a bar's list kept while the bar is gone).
        for (const UIView* p = &v; p; p = p->superview().get())
            if (p->alpha() <= 0.01)
                return false;
        const CGRect frame = v.frameInWindow();
        return width <= 0 || frame.width() <= 0 || (frame.maxX() > 0 && frame.minX() < width);
    });
    return found.empty() ? nullptr : std::static_pointer_cast<T>(found.front());
}

// A row or item shows the text as a whole or in one of its views.
bool driverCellShows(const std::shared_ptr<UIView>& cell, const std::string& text)
{
    return cell->displayedText() == text
        || !findViews(cell, [&text](const UIView& v) { return !v.isHidden() && v.displayedText() == text; }).empty();
}

// Scroll views around the list that scroll up and down themselves (a
// collapsing header's above a pager's pages), innermost first.
std::vector<std::shared_ptr<UIScrollView>> enclosingVerticalScrollViews(const UIView& list)
{
    std::vector<std::shared_ptr<UIScrollView>> enclosing;
    for (auto v = list.superview(); v; v = v->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(v);
        if (!scroll)
            continue;
        const UIEdgeInsets inset = scroll->contentInset();
        if (scroll->alwaysBounceVertical() || scroll->contentSize().height + inset.top + inset.bottom > scroll->frame().height())
            enclosing.push_back(scroll);
    }
    return enclosing;
}

// A finger on a list inside such a scroll view first carries the enclosing
// one as far as it goes (the header collapses before the list moves), so
// drags go up the list until the enclosing views stop moving; the last one
// has moved the list itself.
void dragEnclosingScrollViewsToRest(const std::shared_ptr<UIScrollView>& list, const std::function<bool()>& done = {})
{
    constexpr int kMostDrags = 20;
    auto enclosing = enclosingVerticalScrollViews(*list);
    const double step = std::max(list->bounds().height(), 100.0);
    for (int drag = 0; !enclosing.empty() && drag < kMostDrags; ++drag) {
        std::vector<double> before;
        for (const auto& scroll : enclosing)
            before.push_back(scroll->contentOffset().y);
        if (!dragScrollViews(list, 0, -step) || (done && done()))
            return;
        bool moved = false;
        for (size_t i = 0; i < enclosing.size(); ++i)
            moved = moved || std::abs(enclosing[i]->contentOffset().y - before[i]) > 0.5;
        if (!moved)
            return;
    }
}

bool isInWindow(const UIView& view)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    const CGRect frame = view.frameInWindow();
    return window && frame.maxY() > 0 && frame.minY() < window->bounds().height();
}

std::shared_ptr<UITableViewCell> driverRowCell(int64_t section, int64_t row)
{
    auto table = topmostOnScreen<UITableView>();
    if (!table || section < 0 || section >= table->numberOfSections() || row < 0 || row >= table->numberOfRowsInSection(section))
        return nullptr;
    NSIndexPath indexPath { section, row };
    // A row out of sight is brought in as a person's drags would, moving
    // whatever encloses the list first.
    auto cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell || !isInWindow(*cell))
        dragEnclosingScrollViewsToRest(table);
    if (!table->cellForRowAtIndexPath(indexPath))
        table->scrollToRowAtIndexPath(indexPath, UITableViewScrollPosition::None, false);
    return table->cellForRowAtIndexPath(indexPath);
}

}

namespace {

// The common part of two rectangles; zero-sized when they do not meet.
CGRect sightOverlap(const CGRect& a, const CGRect& b)
{
    const double left = std::max(a.minX(), b.minX());
    const double top = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX());
    const double bottom = std::min(a.maxY(), b.maxY());
    return { left, top, std::max(0.0, right - left), std::max(0.0, bottom - top) };
}

// Whether the screen on top shows its tab bar: the controllers the window
// shows, followed through what they present and the stack or tab selected.
bool screenShowsTabBar(const UIWindow& window)
{
    auto controller = window.rootViewController();
    while (controller && controller->presentedViewController())
        controller = controller->presentedViewController();
    bool tabBar = false;
    while (controller) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            tabBar = !tabs->isTabBarHidden();
            controller = tabs->selectedViewController();
        } else if (auto stack = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            controller = stack->topViewController();
        } else {
            controller = nullptr;
        }
    }
    return tabBar;
}

}

std::optional<std::string> whereOutOfSight(const UIView& view)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return std::nullopt;
    const UIView* layer = &view;
    while (layer->superview() && layer->superview().get() != window.get())
        layer = layer->superview().get();
    if (layer->superview().get() != window.get())
        return std::nullopt;
    // Where the picture draws it; a screen is drawn from below its bars, by
    // as much as the picture moves it down.
    CGRect drawn = pictureRectOfView(view);
    const double belowBars = drawn.minY() - view.frameInWindow().minY();
    const auto root = window->rootViewController();
    // What a screen shows over its bars (a sheet in the stack's view) lies
    // in the whole screen, as an overlay of the window does.
    const bool ofAScreen = !liesOverBars(view) && (belowBars > 0 || (root && root->isViewLoaded() && root->view().get() == layer));
    // What is seen, top to bottom: below the bars, above the tab bar and
    // the keyboard (unless the view is part of the keyboard).
    const CGRect screen = window->bounds();
    const double top = ofAScreen ? belowBars : screen.minY();
    double bottom = screen.maxY();
    const char* bottomEdge = "past the screen's edge";
    if (ofAScreen && screenShowsTabBar(*window)) {
        bottom -= UITabBarController::kBarHeight;
        bottomEdge = "under the tab bar";
    }
    const CGRect keyboard = UIKeyboard::isVisible() ? UIKeyboard::frame() : CGRect {};
    const CGRect own = layer->frame();
    if (keyboard.height() > 0 && !(own.minY() >= keyboard.minY() && own.maxY() <= keyboard.maxY()) && keyboard.minY() < bottom) {
        bottom = keyboard.minY();
        bottomEdge = "under the keyboard";
    }
    const CGRect seen { screen.minX(), top, screen.width(), std::max(0.0, bottom - top) };
    // What a clipping view cuts off is not drawn; what a scroll view holds
    // beyond what is seen can be scrolled into sight, and a scroll view
    // itself may run on under the see-through bars.
    if (dynamic_cast<const UIScrollView*>(&view))
        drawn = sightOverlap(drawn, seen);
    for (auto parent = view.superview(); parent && parent != window; parent = parent->superview()) {
        const bool scrolls = dynamic_cast<const UIScrollView*>(parent.get()) != nullptr;
        if (!scrolls && !parent->clipsToBounds())
            continue;
        CGRect shown = parent->frameInWindow();
        shown.origin.y += belowBars;
        drawn = sightOverlap(drawn, scrolls ? sightOverlap(shown, seen) : shown);
    }
    constexpr double kSlack = 0.5;
    if (drawn.width() < kSlack || drawn.height() < kSlack)
        return std::nullopt;
    if (drawn.minX() < seen.minX() - kSlack || drawn.maxX() > seen.maxX() + kSlack)
        return "past the screen's edge";
    if (drawn.minY() < seen.minY() - kSlack)
        return !ofAScreen ? "past the screen's edge" : belowBars > UIApplication::kStatusBarHeight ? "under the navigation bar" : "under the status bar";
    if (drawn.maxY() > seen.maxY() + kSlack)
        return std::string(bottomEdge);
    return std::nullopt;
}

std::shared_ptr<UIView> visibleViewWithText(const std::string& text)
{
    auto found = onScreen([&text](const UIView& v) { return !text.empty() && v.displayedText() == text; });
    return found.empty() ? nullptr : found.front();
}

bool tapText(const std::string& text)
{
    auto view = visibleViewWithText(text);
    return view && tapTextView(*view);
}

bool tapTextView(UIView& view)
{
    if (view.tapDisplayedText())
        return true;
    // A control that refuses the tap (disabled, counting down) is what the
    // finger lands on; only a word that is no control passes it on.
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window || dynamic_cast<const UIControl*>(&view))
        return false;
    auto hit = window->hitTest(view.frameInWindow().center());
    // Only what holds the text takes the finger; anything else is over it.
    return hit && view.isDescendantOfView(*hit) && hit->tap();
}

namespace {

bool driverFieldNamed(const UIView& v, const std::string& field)
{
    auto f = dynamic_cast<const UITextField*>(&v);
    return f && (f->placeholder() == field || f->accessibilityIdentifier() == field || (!field.empty() && f->text() == field));
}

}

std::vector<std::shared_ptr<UIView>> navigationBarViews()
{
    auto top = UIApplication::sharedApplication().topViewController();
    auto stack = top ? top->navigationController() : nullptr;
    // The stack the top controller is in shows the bar for it.
    return stack && stack->topViewController() == top ? stack->shownBarViews() : std::vector<std::shared_ptr<UIView>> {};
}

std::shared_ptr<UIView> textInputNamed(const std::string& field)
{
    // The bar lies over the screen, so a field it holds (a search field as
    // the title) is found before one of the screen's.
    for (const auto& root : navigationBarViews()) {
        auto inBar = findViews(root, [&field](const UIView& v) { return driverFieldNamed(v, field) && v.isReachable(); });
        if (!inBar.empty())
            return inBar.front();
    }
    auto found = onScreen([&field](const UIView& v) { return driverFieldNamed(v, field); });
    if (!found.empty())
        return found.front();
    // A growing text input by its identifier or placeholder: its inner text
    // view takes the keys.
    auto growing = onScreen([&field](const UIView& v) {
        auto g = dynamic_cast<const GrowingTextView*>(&v);
        return g && !field.empty() && (g->accessibilityIdentifier() == field || g->placeholder() == field);
    });
    if (!growing.empty())
        return std::static_pointer_cast<GrowingTextView>(growing.front())->internalTextView();
    // A plain multi-line input by its identifier.
    auto plain = onScreen([&field](const UIView& v) {
        auto t = dynamic_cast<const UITextView*>(&v);
        return t && t->isEditable() && !field.empty() && t->accessibilityIdentifier() == field;
    });
    return plain.empty() ? nullptr : plain.front();
}

bool typeInto(const std::string& field, const std::string& text)
{
    auto input = textInputNamed(field);
    if (auto f = std::dynamic_pointer_cast<UITextField>(input))
        return f->typeText(text);
    // A text view is focused, as a finger puts the cursor in it, then typed
    // into at its selection, as the keyboard does.
    auto t = std::dynamic_pointer_cast<UITextView>(input);
    return t && t->focus() && platform::typeText(text);
}

std::optional<std::string> deleteBackwardIn(const std::shared_ptr<UIView>& input, std::optional<size_t> count)
{
    auto field = std::dynamic_pointer_cast<UITextField>(input);
    auto text = std::dynamic_pointer_cast<UITextView>(input);
    // A field takes the focus with its first key press.
    if ((!field || !field->canBecomeFirstResponder() || !field->isReachable()) && (!text || !text->focus()))
        return std::nullopt;
    // The presses are one edit: the input and its delegate see the text
    // change once, whatever its length, where a press at a time asked and
    // told them of every character. A held key stops once the input is
    // empty, which the whole text taken back is.
    const size_t presses = count.value_or(SIZE_MAX);
    const std::string before = textOfInput(*input);
    const NSRange selection = text ? text->selectedRange() : NSRange {};
    if (field ? field->deleteBackward(presses) : text->deleteBackward(presses))
        return textOfInput(*input);
    // A delegate that refused the edit (one that answers each press with a
    // text of its own, as a filter that regroups digits does, or one that
    // takes characters back one at a time) is given the presses one by one
    // on the text as it was. A press it refuses but answers with a text of
    // its own still counts: only a press that leaves the text as it was
    // ends them.
    if (textOfInput(*input) != before) {
        if (field) {
            field->setText(before);
        } else {
            text->setText(before);
            text->setSelectedRange(selection);
        }
    }
    for (size_t i = 0; i < std::min(presses, before.size()); ++i) {
        const std::string previous = textOfInput(*input);
        if (!(field ? field->deleteBackward() : text->deleteBackward()) && textOfInput(*input) == previous)
            break;
    }
    return textOfInput(*input);
}

std::string textOfInput(const UIView& input)
{
    if (auto field = dynamic_cast<const UITextField*>(&input))
        return field->text();
    if (auto text = dynamic_cast<const UITextView*>(&input))
        return text->text();
    return {};
}

bool holdControl(const std::shared_ptr<UIView>& view, double seconds, bool releaseInside)
{
    auto control = std::dynamic_pointer_cast<UIControl>(view);
    if (!control || !control->isEnabled() || !control->isReachable())
        return false;
    control->sendActionsForControlEvents(UIControlEventTouchDown);
    if (!releaseInside)
        control->sendActionsForControlEvents(UIControlEventTouchDragOutside);
    RunLoop::main().runFor(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    control->sendActionsForControlEvents(releaseInside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
    return true;
}

bool answerAlert(const std::string& buttonTitle)
{
    return AlertCenter::shared().answer(buttonTitle);
}

std::shared_ptr<UITextField> alertTextField(const std::string& field)
{
    auto alert = std::dynamic_pointer_cast<UIAlertView>(AlertCenter::shared().topAlert());
    if (!alert)
        return nullptr;
    for (size_t i = 0; auto input = alert->textFieldAtIndex(i); ++i)
        if (field == std::to_string(i + 1) || (!field.empty() && input->placeholder() == field))
            return input;
    return nullptr;
}

bool typeIntoAlert(const std::string& field, const std::string& text)
{
    // A delegate that turns the edit down leaves the field as it was.
    auto input = alertTextField(field);
    return input && input->typeText(text) && input->text() == text;
}

bool isSecureField(const std::string& field)
{
    if (auto input = alertTextField(field))
        return input->isSecureTextEntry();
    auto input = std::dynamic_pointer_cast<UITextField>(textInputNamed(field));
    return input && input->isSecureTextEntry();
}

bool tapNavigationItem(bool left, const std::string& text)
{
    auto top = UIApplication::sharedApplication().topViewController();
    if (!top)
        return false;
    const auto& items = left ? top->navigationItem().leftBarButtonItems : top->navigationItem().rightBarButtonItems;
    for (const auto& item : items) {
        if (item->isSpace())
            continue;
        std::string shown = item->describe();
        // A pictured item is named by its picture, whatever size it has.
        const bool pictured = !text.empty() && !item->title() && item->image() && item->image()->name == text;
        if (text.empty() || shown == "[" + text + "]" || pictured)
            return item->tap();
    }
    return false;
}

bool tapNavigationTitle(const std::string& text)
{
    auto top = UIApplication::sharedApplication().topViewController();
    if (!top || text.empty())
        return false;
    auto control = std::dynamic_pointer_cast<UIControl>(top->navigationItem().titleView);
    if (!control || !control->isEnabled() || control->displayedText() != text)
        return false;
    return control->tapDisplayedText();
}

bool swipeList(unsigned direction)
{
    auto list = topmostOnScreen<UIScrollView>();
    if (list && swipe(list, static_cast<UISwipeGestureRecognizerDirection>(direction)))
        return true;
    // No recogniser takes it: a sideways pager under the finger turns a
    // page, as a finger dragged across it and let go.
    const bool sideways = direction & (UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionRight);
    auto pager = sideways ? topmostOnScreen<UIScrollView>([](const UIScrollView& v) {
        return v.isPagingEnabled() && v.contentSize().width > v.bounds().width();
    })
                          : nullptr;
    if (!pager)
        return false;
    const double before = pager->contentOffset().x;
    const double across = pager->bounds().width() * 0.6;
    pager->drag(direction & UISwipeGestureRecognizerDirectionLeft ? -across : across, 0);
    return pager->contentOffset().x != before;
}

bool tapRow(int64_t section, int64_t row)
{
    auto cell = driverRowCell(section, row);
    return cell && cell->tap();
}

bool tapRowWithText(const std::string& text)
{
    auto table = topmostOnScreen<UITableView>();
    if (!table || text.empty())
        return false;
    for (const auto& cell : table->visibleCells())
        if (driverCellShows(cell, text))
            return cell->tap();
    // A row further down (or up) is looked for as a person scrolls to it,
    // one row after the other, in a list of menu size.
    constexpr int64_t kMostRowsLookedAt = 200;
    int64_t looked = 0;
    for (int64_t section = 0; section < table->numberOfSections(); ++section)
        for (int64_t row = 0; row < table->numberOfRowsInSection(section) && looked < kMostRowsLookedAt; ++row, ++looked)
            if (auto cell = driverRowCell(section, row); cell && driverCellShows(cell, text))
                return cell->tap();
    return false;
}

bool swipeToDelete(int64_t section, int64_t row)
{
    auto cell = driverRowCell(section, row);
    auto table = topmostOnScreen<UITableView>();
    if (!cell || !table || !table->swipeToDeleteRowAtIndexPath({ section, row }))
        return false;
    auto button = cell->deleteConfirmationButton();
    return button && button->tap();
}

bool chooseSectionIndexTitle(const std::string& title)
{
    auto table = topmostOnScreen<UITableView>([&title](const UITableView& v) {
        const auto titles = v.sectionIndexTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    });
    if (!table || !table->isReachable())
        return false;
    const auto titles = table->sectionIndexTitles();
    return table->tapSectionIndex(std::find(titles.begin(), titles.end(), title) - titles.begin());
}

bool pullToRefresh()
{
    auto scroll = topmostOnScreen<UIScrollView>([](const UIScrollView& v) { return v.refreshHeader() && !v.refreshHeader()->isHidden(); });
    if (!scroll)
        return false;
    auto header = scroll->refreshHeader();
    int before = header->refreshCount();
    // Past the top edge the content follows the finger at half speed.
    double toTop = scroll->contentOffset().y - scroll->minimumContentOffset().y;
    scroll->drag(0, toTop + 3 * RefreshHeader::kHeight);
    return header->refreshCount() > before;
}

bool scrollToEnd()
{
    auto scroll = topmostOnScreen<UIScrollView>([](const UIScrollView& v) { return v.refreshFooter() && !v.refreshFooter()->isHidden(); });
    if (!scroll)
        scroll = topmostOnScreen<UIScrollView>();
    if (!scroll)
        return false;
    auto footer = scroll->refreshFooter();
    int before = footer ? footer->refreshCount() : 0;
    // A drag that reaches the footer on the way has loaded more already.
    dragEnclosingScrollViewsToRest(scroll, [&footer, before] { return footer && footer->refreshCount() > before; });
    if (footer && footer->refreshCount() > before)
        return true;
    // Beyond a screen from the end a person flings: the content glides in
    // a bounded time however tall the list, showing rows on its way as each
    // frame reaches them; the finger then drags the last screen and pulls
    // the footer, which a glide never does.
    const double lastStretch = scroll->bounds().height();
    const double glideTo = scroll->maximumContentOffset().y - lastStretch;
    if (scroll->isScrollEnabled() && scroll->isReachable() && glideTo > scroll->contentOffset().y) {
        scroll->setContentOffset({ scroll->contentOffset().x, glideTo }, true);
        scroll->waitForScrollingToEnd();
    }
    double toEnd = scroll->maximumContentOffset().y - scroll->contentOffset().y;
    if (!scroll->beginDrag(0, -(toEnd + RefreshFooter::kHeight)))
        return false;
    // The finger stays at the end until the page the pull asked for has
    // come, then lets go: let go at once, the content would spring back
    // while the page is on its way, and whether its rows landed before the
    // spring had ended (so that the glide on brings the footer into view
    // for one more page) would be a matter of how quickly the machine
    // answers. So a pull pages the same on any machine.
    if (footer && footer->refreshCount() > before)
        RunLoop::main().runUntil([&footer] { return !footer->isRefreshing(); }, kLongestPageWait);
    scroll->release();
    scroll->waitForScrollingToEnd();
    if (footer)
        return footer->refreshCount() > before;
    return scroll->contentOffset().y >= scroll->maximumContentOffset().y;
}

bool tapItem(int64_t section, int64_t item)
{
    auto collection = topmostOnScreen<UICollectionView>();
    if (!collection || item < 0 || item >= collection->numberOfItemsInSection(section))
        return false;
    NSIndexPath indexPath { section, item };
    if (!collection->cellForItemAtIndexPath(indexPath))
        collection->scrollToItemAtIndexPath(indexPath, UICollectionViewScrollPositionNone, false);
    auto cell = collection->cellForItemAtIndexPath(indexPath);
    return cell && cell->tap();
}

bool tapItemWithText(const std::string& text)
{
    auto collection = topmostOnScreen<UICollectionView>();
    if (!collection || text.empty())
        return false;
    for (const auto& cell : collection->visibleCells())
        if (driverCellShows(cell, text))
            return cell->tap();
    return false;
}

namespace {

// Whether a finger moving along that axis moves the scroll view: it is
// longer than its frame that way, or bounces that way whatever its size.
bool driverTakesDragAlong(const UIScrollView& scroll, bool horizontal)
{
    if (!scroll.isScrollEnabled())
        return false;
    const UIEdgeInsets inset = scroll.contentInset();
    if (horizontal)
        return scroll.alwaysBounceHorizontal() || scroll.contentSize().width + inset.left + inset.right > scroll.frame().width();
    return scroll.alwaysBounceVertical() || scroll.contentSize().height + inset.top + inset.bottom > scroll.frame().height();
}

}

bool scrollBy(double dx, double dy)
{
    // A finger that lands on a strip moving only sideways (a header's
    // banners, a row of pictures) and drags up or down carries the list
    // under it, as the strip leaves such a drag alone; the topmost scroll
    // view that moves along the drag is the one a person drags.
    const bool horizontal = std::abs(dx) >= std::abs(dy);
    auto scroll = topmostOnScreen<UIScrollView>([horizontal](const UIScrollView& v) { return driverTakesDragAlong(v, horizontal); });
    if (!scroll)
        scroll = topmostOnScreen<UIScrollView>();
    if (!scroll)
        return false;
    // Inside a scroll view that moves with it the finger carries both.
    if (!enclosingVerticalScrollViews(*scroll).empty())
        return dragScrollViews(scroll, dx, dy, DragRelease::Flick);
    return scroll->drag(dx, dy);
}

bool dragListBy(double dx, double dy)
{
    auto scroll = topmostOnScreen<UIScrollView>();
    return scroll && dragScrollViews(scroll, dx, dy, DragRelease::Rest);
}

namespace {

// The segment of that title on the topmost segmented control that has one;
// a control standing in the navigation bar as the title first.
std::pair<std::shared_ptr<UISegmentedControl>, int64_t> driverSegmentTitled(const std::string& title)
{
    auto indexIn = [&title](const UISegmentedControl& control) -> std::optional<int64_t> {
        for (int64_t i = 0; i < control.numberOfSegments(); ++i)
            if (control.titleForSegmentAtIndex(i) == title)
                return i;
        return std::nullopt;
    };
    if (auto top = UIApplication::sharedApplication().topViewController())
        if (auto titled = std::dynamic_pointer_cast<UISegmentedControl>(top->navigationItem().titleView); titled && titled->isEnabled())
            if (auto index = indexIn(*titled))
                return { titled, *index };
    auto control = topmostOnScreen<UISegmentedControl>([&indexIn](const UISegmentedControl& c) { return indexIn(c).has_value(); });
    if (!control)
        return { nullptr, UISegmentedControlNoSegment };
    return { control, *indexIn(*control) };
}

}

bool tapSegment(const std::string& title)
{
    auto [control, index] = driverSegmentTitled(title);
    if (!control)
        return false;
    // A finger first swipes a scrolling row until the segment shows.
    control->scrollSegmentToVisible(index);
    return control->tapSegment(index);
}

std::shared_ptr<UISegmentedControl> segmentRowShowing(const std::string& title)
{
    auto [control, index] = driverSegmentTitled(title);
    if (!control)
        return nullptr;
    const CGRect segment = control->segmentFrames()[size_t(index)];
    const CGRect shown = control->bounds();
    return segment.maxX() > shown.minX() && segment.minX() < shown.maxX() ? control : nullptr;
}

bool swipeOver(const std::shared_ptr<UIView>& view, unsigned direction)
{
    if (!view || !view->isReachable())
        return false;
    const bool sideways = direction & (UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionRight);
    // A row of segments wider than its control moves under the finger
    // itself; it takes no swipe up or down.
    for (auto at = view; sideways && at; at = at->superview())
        if (auto row = std::dynamic_pointer_cast<UISegmentedControl>(at); row && row->rowScrolls())
            return row->swipeRow(direction & UISwipeGestureRecognizerDirectionLeft);
    if (swipe(view, static_cast<UISwipeGestureRecognizerDirection>(direction)))
        return true;
    // Else the nearest scroll view it lies in that moves along the swipe,
    // as a finger dragged across most of it and let go.
    for (auto at = view; at; at = at->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(at);
        if (!scroll || !driverTakesDragAlong(*scroll, sideways))
            continue;
        const double across = 0.6 * (sideways ? scroll->bounds().width() : scroll->bounds().height());
        const double sign = direction & (UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionUp) ? -1 : 1;
        return scroll->drag(sideways ? sign * across : 0, sideways ? 0 : sign * across);
    }
    return false;
}

bool spinPicker(int64_t component, int64_t row)
{
    auto picker = topmostOnScreen<UIPickerView>();
    return picker && picker->spin(component, row);
}

std::shared_ptr<UIPickerView> topmostPicker()
{
    return topmostOnScreen<UIPickerView>();
}

std::string pickerRowTitle(UIPickerView& picker, int64_t row, int64_t component)
{
    if (auto shown = picker.viewForRow(row, component))
        return shownText(*shown);
    auto delegate = picker.delegate();
    if (!delegate)
        return {};
    if (auto title = delegate->pickerViewTitleForRow(picker, row, component))
        return *title;
    // A row out of view has no view yet: the one the picker would make for
    // it says what it would show.
    auto made = delegate->pickerViewViewForRow(picker, row, component, nullptr);
    return made ? shownText(*made) : std::string();
}

std::optional<int64_t> pickerRowWithTitle(UIPickerView& picker, int64_t component, const std::string& title)
{
    for (int64_t row = 0; row < picker.numberOfRowsInComponent(component); ++row)
        if (pickerRowTitle(picker, row, component) == title)
            return row;
    return std::nullopt;
}

std::shared_ptr<UIDatePicker> topmostDatePicker()
{
    return topmostOnScreen<UIDatePicker>();
}

bool spinDatePicker(std::chrono::system_clock::time_point date)
{
    auto picker = topmostDatePicker();
    return picker && picker->spinTo(date);
}

bool setSwitch(const std::string& identifier, bool on)
{
    auto control = topmostOnScreen<UISwitch>([&identifier](const UISwitch& s) { return identifier.empty() || s.accessibilityIdentifier() == identifier; });
    if (!control)
        return false;
    return control->isOn() == on || control->tap();
}

bool slide(const std::string& identifier, double value)
{
    auto control = topmostOnScreen<UISlider>([&identifier](const UISlider& s) { return identifier.empty() || s.accessibilityIdentifier() == identifier; });
    return control && control->slideTo(value);
}

namespace {

// The key-window point of a point in the view, when a finger there would
// reach the view itself.
std::optional<CGPoint> driverReachablePoint(const std::shared_ptr<UIView>& view, const CGPoint& local)
{
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window || !view->isReachable())
        return std::nullopt;
    CGRect frame = view->frameInWindow();
    CGPoint at { frame.origin.x + local.x - view->bounds().origin.x, frame.origin.y + local.y - view->bounds().origin.y };
    if (window->hitTest(at) != view)
        return std::nullopt;
    return at;
}

std::shared_ptr<StarRatingControl> driverStarControl(const std::string& identifier)
{
    return topmostOnScreen<StarRatingControl>([&identifier](const StarRatingControl& c) {
        return identifier.empty() || c.accessibilityIdentifier() == identifier;
    });
}

}

bool tapTextSegment(const std::string& text)
{
    if (text.empty())
        return false;
    auto labels = onScreen([&text](const UIView& v) {
        auto label = dynamic_cast<const RichTextLabel*>(&v);
        return label && std::any_of(label->segments().begin(), label->segments().end(), [&text](const auto& s) { return s.text == text; });
    });
    for (const auto& view : labels) {
        auto label = std::static_pointer_cast<RichTextLabel>(view);
        for (size_t i = 0; i < label->segments().size(); ++i) {
            if (label->segments()[i].text != text)
                continue;
            auto point = label->pointOfSegment(i);
            if (point && driverReachablePoint(label, *point))
                return label->tapSegment(i);
        }
    }
    return false;
}

bool tapStar(const std::string& identifier, int star)
{
    auto control = driverStarControl(identifier);
    if (!control || star < 1 || star > control->maximumRating())
        return false;
    auto at = driverReachablePoint(control, control->centreOfStar(star));
    return at && touchAt(*at);
}

bool dragStars(const std::string& identifier, int fromStar, int toStar)
{
    auto control = driverStarControl(identifier);
    if (!control || !control->isEnabled() || !driverReachablePoint(control, control->centreOfStar(fromStar)))
        return false;
    fromStar = std::clamp(fromStar, 1, control->maximumRating());
    toStar = std::clamp(toStar, 1, control->maximumRating());
    auto touch = [&control](int star) { return std::vector<UITouch> { { control, control->centreOfStar(star), 1 } }; };
    control->touchesBegan(touch(fromStar));
    int step = toStar >= fromStar ? 1 : -1;
    for (int star = fromStar; star != toStar; ) {
        star += step;
        control->touchesMoved(touch(star));
    }
    control->touchesEnded(touch(toStar));
    return true;
}

}
