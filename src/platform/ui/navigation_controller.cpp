/*
 * Keeps a stack of screens and shows the last one, together with an optional toolbar and the
 * settings of the navigation bar. Push, pop and replace each prepare a new list and hand it to
 * changeStack, the one place that writes m_stack, which runs the transition and lets go of the
 * controllers that left. Changes to the bars lead on to placeToolbar, which does nothing until the
 * view is loaded. The toolbar, the bar's own look and the bar's view are created when first asked
 * for.
 */
#include "platform/ui/navigation_controller.h"

#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view.h"

#include <algorithm>

namespace sprout::platform {

std::shared_ptr<UINavigationController> UINavigationController::make(std::shared_ptr<UIViewController> root)
{
    // The root is set after make_shared because changeStack calls shared_from_this, which needs an
    // owning shared_ptr to exist already. A null root gives an empty stack.
    auto nav = std::make_shared<UINavigationController>();
    if (root)
        nav->setViewControllers({ std::move(root) }, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

UIBarButtonItemPtr UINavigationController::offeredBackItem() const
{
    if (m_stack.size() < 2)
        return nullptr;
    // The back item belongs to the screen one goes back to, second from the end, and not to the
    // one on top.
    return m_stack[m_stack.size() - 2]->navigationItem().backBarButtonItem;
}

std::optional<std::string> UINavigationController::backButtonTitle() const
{
    if (m_stack.size() < 2)
        return std::nullopt;
    const UINavigationItem& top = m_stack.back()->navigationItem();
    if (top.hidesBackButton || !top.leftBarButtonItems.empty())
        return std::nullopt;
    // An offered item without a title gives an empty string, not nullopt: navigationBarLayout then
    // draws the chevron alone, whereas nullopt leaves the back button out.
    if (auto offered = offeredBackItem())
        return offered->title().value_or(std::string());
    return "返回";
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    return top;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::visibleChildren() const
{
    auto top = topViewController();
    return top ? std::vector { top } : std::vector<std::shared_ptr<UIViewController>> {};
}

void UINavigationController::viewDidLoad()
{
    // The screen goes in before the toolbar, so that the toolbar ends up above it.
    fillViewWithChild(topViewController());
    placeToolbar();
}

CGRect UINavigationController::frameForChildView() const
{
    CGRect room = UIViewController::frameForChildView();
    // The view starts below the status bar and the bar (where the screen is
    // drawn from), so only its height gives way to them. The tab bar is
    // see-through and lies over the view's foot, as the screens expect
    // (a pager's pages are made 49 points shorter to end above it).
    if (!m_barHidden && !(m_bar ? *m_bar : appearance()).screenRunsUnder())
        room.size.height = std::max(0.0, room.size.height - UIApplication::kStatusBarHeight - kBarHeight);
    return room;
}


void UINavigationController::layoutForBars()
{
    // Acts just when the top view already sits in this stack's view. Before that there is nothing
    // to resize, and viewDidLoad or changeStack will place it.
    auto top = topViewController();
    if (!isViewLoaded() || !top || !top->isViewLoaded() || top->view()->superview() != view())
        return;
    top->view()->setFrame(frameForChildView());
    placeToolbar();
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // Leaving early on an unchanged state avoids a needless layout and keyboard update. The
    // animated flag is not used, so the change is immediate.
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    layoutForBars();
    // A field the bar holds comes or goes with it.
    UIKeyboard::followFocusedInput();
}

void UINavigationController::setToolbarHidden(bool hidden, bool)
{
    // There is no early return for an unchanged value, so asking again for a shown toolbar reloads
    // its items and places it anew.
    m_toolbarHidden = hidden;
    placeToolbar();
}

const std::shared_ptr<UIToolbar>& UINavigationController::toolbar()
{
    // Starts at the standard height and is not yet in any view; placeToolbar gives it its real
    // frame and adds it.
    if (!m_toolbar)
        m_toolbar = UIView::make<UIToolbar>(CGRect(0, 0, frameForChildView().width(), UIToolbar::kStandardHeight));
    return m_toolbar;
}

double UINavigationController::toolbarHeight() const
{
    // Reads the member and not toolbar(), so asking for the height does not create one.
    return m_toolbar ? m_toolbar->frame().height() : UIToolbar::kStandardHeight;
}

void UINavigationController::placeToolbar()
{
    if (!isViewLoaded())
        return;
    auto top = topViewController();
    if (m_toolbarHidden) {
        // The top screen is told about its room just when a toolbar really went away, not on each
        // call while it is hidden.
        if (m_toolbar && m_toolbar->superview()) {
            m_toolbar->removeFromSuperview();
            if (top)
                top->updateRoomForBars();
        }
        return;
    }
    const auto& bar = toolbar();
    const CGRect room = frameForChildView();
    // On the foot of what is seen: above the tab bar when one shows.
    double bottom = room.maxY();
    // The tab bar counts when this very stack is the selected tab and the tab bar is showing;
    // otherwise the toolbar sits at the bottom of the room.
    if (auto tabs = tabBarController(); tabs && tabs->selectedViewController().get() == this && !tabs->isTabBarHidden())
        bottom -= UITabBarController::kBarHeight;
    // The items have to be set before fittingHeight is asked, since the height depends on them.
    // With the bottom at 600 and a fitting height of 44, the toolbar starts at 556.
    bar->setItems(top ? top->toolbarItems() : std::vector<UIBarButtonItemPtr> {});
    // As high as its items need: a custom bar taller than the standard one
    // is not cut.
    const double height = bar->fittingHeight();
    bar->setFrame(CGRect(room.minX(), bottom - height, room.width(), height));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // Over the top view, which the stack puts back on each change.
    if (bar->superview() == view())
        bar->removeFromSuperview();
    view()->addSubview(bar);
    // Told last, when the toolbar's new frame and parent are in place for the screen to measure
    // against.
    if (top)
        top->updateRoomForBars();
}

void UINavigationController::changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated)
{
    // Holds a reference to the stack for the whole call, because the appearance callbacks run
    // outside code that might drop the last other one.
    auto keep = shared_from_this();
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<UIViewController>> leaving;
    // Collected while m_stack still holds the old list; after the move below, the leaving
    // controllers could no longer be told apart.
    for (const auto& old : m_stack)
        if (std::find(stack.begin(), stack.end(), old) == stack.end())
            leaving.push_back(old);
    for (const auto& controller : stack)
        adoptChild(controller);
    m_stack = std::move(stack);
    auto newTop = topViewController();
    // A leaving controller still has its stack while it disappears (it
    // hides the stack's toolbar, say); it lets go afterwards.
    if (oldTop != newTop)
        transition(oldTop, newTop, animated, isViewVisible(), [&] {
            fillViewWithChild(newTop);
            placeToolbar();
        });
    for (const auto& old : leaving)
        if (old->parentViewController().get() == this)
            releaseChild(old);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated)
{
    // A controller may sit in one stack once only.
    std::vector<std::shared_ptr<UIViewController>> stack;
    // Null entries and the stack itself are dropped, and a repeated controller keeps its first
    // place: A, B, A becomes A, B with B on top.
    for (auto& controller : controllers)
        if (controller && controller.get() != this && std::find(stack.begin(), stack.end(), controller) == stack.end())
            stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated);
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated)
{
    // Pushing a controller that is already in the stack does nothing; it is not moved to the top.
    // The null test comes first because refusesToShow below is given the dereferenced pointer.
    if (!controller || controller.get() == this || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    if (PlaceholderViewController::refusesToShow(*controller))
        return;
    auto stack = m_stack;
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    // Works on a copy, since changeStack compares the new list with the untouched m_stack to find
    // who leaves.
    auto stack = m_stack;
    stack.pop_back();
    changeStack(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated)
{
    // For a stack A, B, C, D, popping to B returns C, D and keeps A, B. A controller not in the
    // stack changes nothing and returns an empty list, and so does the one already on top.
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (it == m_stack.end())
        return {};
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, m_stack.end());
    std::vector<std::shared_ptr<UIViewController>> stack(m_stack.begin(), it + 1);
    changeStack(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    // The argument refers to an element inside m_stack, which changeStack replaces.
    // popToViewController must therefore finish using it before making that call, as it does now.
    return popToViewController(m_stack.front(), animated);
}

UINavigationBarLook& UINavigationController::navigationBar()
{
    // The first call copies the appearance, and later changes to the appearance no longer reach
    // this stack. Code that just reads the look should use navigationBarLook, which makes no copy.
    if (!m_bar)
        m_bar = appearance();
    return *m_bar;
}

std::shared_ptr<UIView> UINavigationController::navigationBarView()
{
    if (!m_barView) {
        // The width is taken from the screen when the view is first made and is not updated here
        // afterwards.
        const double width = UIScreen::mainScreen().bounds().width();
        m_barView = std::make_shared<UIView>(CGRect { 0, UIApplication::kStatusBarHeight, width, kBarHeight });
    }
    return m_barView;
}

std::vector<std::shared_ptr<UIView>> UINavigationController::shownBarViews() const
{
    auto top = topViewController();
    if (!top || m_barHidden)
        return {};
    const UINavigationItem& item = top->navigationItem();
    std::vector<std::shared_ptr<UIView>> views;
    if (item.titleView)
        views.push_back(item.titleView);
    for (const auto* items : { &item.leftBarButtonItems, &item.rightBarButtonItems })
        for (const auto& barItem : *items)
            if (barItem->customView())
                views.push_back(barItem->customView());
    return views;
}

UINavigationBarLook& UINavigationController::appearance()
{
    // One object shared by all stacks and handed out by reference, so a change shows at once in
    // those without a look of their own.
    static UINavigationBarLook s_appearance;
    return s_appearance;
}

}
