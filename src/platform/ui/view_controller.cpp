/*
 * Runs a screen controller's life: loading its view, telling it when it comes on and goes off
 * screen, linking it to containers, and covering it with modal screens or uncovering it.
 * Appearance moves through a begin call and an end call, each passed on to the children whose
 * views lie in this one; transition() pairs those calls for two controllers, and presenting and
 * dismissing go through it. Ownership runs downwards, from container to child and from presenter
 * to presented, with weak links back up. A process-wide list guarded by a mutex holds plain
 * pointers to the controllers for memory warnings.
 */
#include "platform/ui/view_controller.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sprout::platform {

namespace {

// Every controller alive, in the order they were made, so that a memory
// warning reaches each as the system's does. Controllers can be made and
// released on any thread; warnings arrive on the main one.
struct LiveControllers {
    std::mutex mutex;
    std::vector<UIViewController*> controllers;
};

// Declared ahead because the two functions need each other: the observer set up in
// liveControllers() calls this one, which reads the list through liveControllers().
void warnLiveControllers();

LiveControllers& liveControllers()
{
    // Never destroyed: controllers held by other statics may end after it.
    static LiveControllers* live = [] {
        // The initializer of a function static runs once even when threads race to it, so there is
        // one list and one observer. The observer is registered with the first controller made.
        auto* made = new LiveControllers;
        NotificationCenter::defaultCenter().addObserver(made, UIApplicationDidReceiveMemoryWarningNotification,
            [](const Notification&) { warnLiveControllers(); });
        return made;
    }();
    return *live;
}

void warnLiveControllers()
{
    // Held strongly for the round: a controller that drops another (a
    // container letting a child go) cannot leave a dangling one in the list.
    // One already on its way out is skipped, as is one not made shared
    // (nothing could keep it alive for the call).
    std::vector<std::shared_ptr<UIViewController>> warned;
    {
        // The lock covers the copying alone. Overrides of didReceiveMemoryWarning may make or
        // release controllers, and both take this mutex, which is not recursive. The vector is
        // declared outside the block for the same reason: if it holds the last reference to a
        // controller, the destructor runs after the lock is gone.
        auto& live = liveControllers();
        std::lock_guard lock(live.mutex);
        warned.reserve(live.controllers.size());
        for (auto* controller : live.controllers)
            if (auto held = controller->weak_from_this().lock())
                warned.push_back(std::move(held));
    }
    for (const auto& controller : warned)
        controller->didReceiveMemoryWarning();
}

const UIViewController::KeyedValues& noKeyedValues()
{
    // Static because keyedValues() returns a reference; a local map would be gone by the time the
    // caller read it.
    static const UIViewController::KeyedValues none;
    return none;
}

}

UIViewController::UIViewController()
{
    auto& live = liveControllers();
    std::lock_guard lock(live.mutex);
    // The weak self-reference is filled in only after construction ends, so a warning that arrives
    // before then finds this entry and skips it.
    live.controllers.push_back(this);
}

UIViewController::~UIViewController()
{
    auto& live = liveControllers();
    std::lock_guard lock(live.mutex);
    // The latest made is usually the first to go.
    auto found = std::find(live.controllers.rbegin(), live.controllers.rend(), this);
    // A reverse iterator's base() points one element further on, so it is advanced first. With A,
    // B, C in the list and B found, found.base() is at C and std::next(found).base() is at B, the
    // one to erase.
    if (found != live.controllers.rend())
        live.controllers.erase(std::next(found).base());
}

std::shared_ptr<UIView> UIViewController::view()
{
    // An override of loadView has to set the view through setView and must not call view() before
    // that, since m_view is still null and loading would start again. If it sets none, a plain
    // view stands in. viewDidLoad runs with m_view set, so it can call view() freely.
    if (!m_view) {
        loadView();
        if (!m_view)
            m_view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        viewDidLoad();
    }
    return m_view;
}

void UIViewController::loadView()
{
    m_view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    m_view->setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    // The walk starts at the parent, so a navigation controller asking for its own gets the one
    // around it or null, not itself.
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(parent))
            return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const
{
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(parent))
            return tabs;
    return nullptr;
}

void UIViewController::adoptChild(const std::shared_ptr<UIViewController>& child)
{
    if (!child)
        return;
    // Leaving the old parent comes first, because removeFromParentViewController finds the list to
    // leave through m_parent, which is overwritten below.
    if (auto old = child->parentViewController(); old && old.get() != this)
        child->removeFromParentViewController();
    child->m_parent = weak_from_this();
}

void UIViewController::releaseChild(const std::shared_ptr<UIViewController>& child)
{
    if (child)
        child->m_parent.reset();
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child)
{
    // A controller that was its own parent would make the walks up the parent chain run for ever.
    if (!child || child.get() == this)
        return;
    adoptChild(child);
    // Adding a child again keeps its place in the list and makes no second entry, which would pass
    // it each appearance call twice.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
}

void UIViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    auto& siblings = parent->m_children;
    // A child linked by adoptChild alone is not in this list; nothing is erased then, and just the
    // link is cleared.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), shared_from_this()), siblings.end());
    m_parent.reset();
}

std::vector<std::shared_ptr<UIViewController>> UIViewController::visibleChildren() const
{
    // Plain children are on screen while their views lie in this view.
    std::vector<std::shared_ptr<UIViewController>> shown;
    for (const auto& child : m_children)
        if (child->isViewLoaded() && m_view && child->m_view->isDescendantOfView(*m_view))
            shown.push_back(child);
    return shown;
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // Keep the controller alive while its own code runs.
    auto keep = shared_from_this();
    // Kept for the end call, which takes no argument of its own and hands this to viewDidAppear or
    // viewDidDisappear.
    m_pendingAnimated = animated;
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        // Loaded before the state changes, so viewDidLoad comes before viewWillAppear.
        view();
        // The state is set before the hook runs, so a second begin in the same direction, even
        // from within the hook, returns early. The opposite direction is accepted midway:
        // Appearing can turn into Disappearing, and the end call then reports the latter.
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Asked for after the hook, so a child whose view the hook put in place is included.
    for (const auto& child : visibleChildren())
        child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition()
{
    auto keep = shared_from_this();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        // Done before viewDidAppear, so the hook already sees the final insets.
        adjustScrollViewInsetsForBars();
        viewDidAppear(m_pendingAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_pendingAnimated);
    } else {
        // An end without a begin does nothing here and is not passed to the children.
        return;
    }
    for (const auto& child : visibleChildren())
        child->endAppearanceTransition();
}

void UIViewController::setToolbarItems(std::vector<UIBarButtonItemPtr> items, bool /*animated*/)
{
    m_toolbarItems = std::move(items);
    if (auto stack = navigationController(); stack && stack->topViewController().get() == this)
        stack->toolbarItemsChanged();
}

void UIViewController::updateRoomForBars()
{
    // In other states nothing is lost: the room is measured when the appearance ends.
    if (m_appearance == Appearance::Appeared)
        adjustScrollViewInsetsForBars();
}

void UIViewController::adjustScrollViewInsetsForBars()
{
    std::shared_ptr<UIScrollView> scroll;
    double hidden = 0;
    if (m_adjustsScrollViewInsets && m_view) {
        scroll = std::dynamic_pointer_cast<UIScrollView>(m_view);
        if (!scroll && !m_view->subviews().empty())
            scroll = std::dynamic_pointer_cast<UIScrollView>(m_view->subviews().front());
    }
    // The view is laid out below the navigation bar; a list reaching under
    // the see-through tab bar, the stack's toolbar or past the window needs
    // room to bring its end into sight.
    if (auto container = scroll ? parentViewController() : nullptr; container && container->isViewLoaded() && m_view->window()) {
        // Everything is compared in window coordinates. Say the child area ends at 568 and a
        // toolbar 44 high is showing: the visible bottom is 524, and a list reaching 568 has 44
        // hidden. A list ending at 500 gives -24, which becomes 0.
        double visibleBottom = container->m_view->frameInWindow().minY() + container->frameForChildView().maxY();
        if (auto tabs = tabBarController(); tabs && !tabs->isTabBarHidden())
            visibleBottom -= UITabBarController::kBarHeight;
        if (auto stack = std::dynamic_pointer_cast<UINavigationController>(container); stack && !stack->isToolbarHidden())
            visibleBottom -= stack->toolbarHeight();
        hidden = std::max(0.0, scroll->frameInWindow().maxY() - visibleBottom);
    }
    auto previous = std::dynamic_pointer_cast<UIScrollView>(m_barInsetView.lock());
    // Unchanged room is left alone: taking it back and giving it again would
    // move a list that stands at its end.
    if (previous == scroll && std::abs(hidden - m_barInset) < 0.5)
        return;
    // Just the share added here is taken out, so a bottom inset the screen set itself survives.
    // With 10 of its own and 44 for bars it stands at 54; if the bars grow to 60 it goes back to
    // 10 and then to 70.
    if (previous && m_barInset > 0) {
        auto inset = previous->contentInset();
        inset.bottom -= m_barInset;
        previous->setContentInset(inset);
    }
    m_barInsetView = scroll;
    m_barInset = hidden;
    if (scroll && hidden > 0) {
        auto inset = scroll->contentInset();
        inset.bottom += hidden;
        scroll->setContentInset(inset);
    }
}

void UIViewController::transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
    bool animated, bool onScreen, const std::function<void()>& between)
{
    // Moving from a controller to itself sends no appearance calls, but the step in between still
    // runs.
    onScreen = onScreen && from != to;
    // The arriving controller loads its view before anything moves.
    if (onScreen && to)
        to->view();
    // The order is: old will disappear, new will appear, views swapped, old did disappear, new did
    // appear. Either controller may be null, and its calls are then left out.
    if (onScreen && from)
        from->beginAppearanceTransition(false, animated);
    if (onScreen && to)
        to->beginAppearanceTransition(true, animated);
    if (between)
        between();
    if (onScreen && from)
        from->endAppearanceTransition();
    if (onScreen && to)
        to->endAppearanceTransition();
}

void UIViewController::fillViewWithChild(const std::shared_ptr<UIViewController>& child)
{
    if (!isViewLoaded())
        return;
    auto container = m_view;
    // Loops over a copy, since removing a subview changes the container's own list. The child's
    // view is left in place if already there, and a null child empties the container.
    for (const auto& sub : std::vector(container->subviews()))
        if (!child || !child->isViewLoaded() || sub != child->m_view)
            sub->removeFromSuperview();
    if (child) {
        auto shown = child->view();
        shown->setFrame(frameForChildView());
        shown->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (shown->superview() != container)
            container->addSubview(shown);
    }
}

CGRect UIViewController::frameForChildView() const
{
    return m_view ? m_view->bounds() : CGRect {};
}

std::shared_ptr<UIViewController> UIViewController::outermostContainer()
{
    std::shared_ptr<UIViewController> top = shared_from_this();
    while (auto parent = top->parentViewController())
        top = parent;
    return top;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated, Completion completion)
{
    // A controller that sits in a container or is already presented is refused, and completion
    // does not run.
    if (!controller || controller->parentViewController() || controller->presentingViewController())
        return;
    if (PlaceholderViewController::refusesToShow(*controller))
        return;
    auto host = outermostContainer();
    if (host->m_presented || host == controller)
        return;
    host->m_presented = controller;
    controller->m_presenting = host;
    // Read before the transition, which changes the host's state. When the host is not on screen
    // the two are still linked, but no appearance calls are sent.
    bool onScreen = host->isViewVisible();
    if (host->isViewLoaded()) {
        if (auto window = host->m_view->window()) {
            auto view = controller->view();
            view->setFrame(window->bounds());
            view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            // The view enters the window before the transition, so viewWillAppear already finds it
            // there.
            window->addSubview(view);
        }
    }
    transition(host, controller, animated, onScreen);
    if (completion)
        completion();
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion)
{
    auto keep = shared_from_this();
    // What is presented above goes first: a controller that is both presented and presenting drops
    // the one over it and stays. The walk goes up the parents because presentViewController
    // records the link on the outermost container. If neither loop finds anything, completion is
    // not run.
    for (auto v = keep; v; v = v->parentViewController())
        if (v->m_presented)
            return v->finishDismissal(animated, std::move(completion));
    for (auto v = keep; v; v = v->parentViewController())
        if (auto presenter = v->m_presenting.lock())
            return presenter->finishDismissal(animated, std::move(completion));
}

void UIViewController::finishDismissal(bool animated, Completion completion)
{
    auto keep = shared_from_this();
    std::vector<std::shared_ptr<UIViewController>> chain;
    // Collects the whole stack above this controller. If A presents B and B presents C, dismissing
    // from A gives B, C; C is the one leaving the screen and A the one coming back. The vector
    // also keeps them alive while their links are cut below.
    for (auto p = m_presented; p; p = p->m_presented)
        chain.push_back(p);
    if (chain.empty())
        return;
    transition(chain.back(), keep, animated, chain.back()->isViewVisible());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& presented = *it;
        // Controllers under the top one are already off screen; make sure.
        if (presented->m_appearance != Appearance::Disappeared) {
            presented->beginAppearanceTransition(false, animated);
            presented->endAppearanceTransition();
        }
        if (presented->isViewLoaded())
            presented->m_view->removeFromSuperview();
        presented->m_presenting.reset();
        presented->m_presented.reset();
    }
    // Cleared before completion runs, so that completion can present another controller from here.
    m_presented.reset();
    if (completion)
        completion();
}

void UIViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (!m_values)
        m_values = std::make_unique<KeyedValues>();
    (*m_values)[key] = value;
}

std::optional<nlohmann::json> UIViewController::valueForKey(const std::string& key) const
{
    // A key set to JSON null returns a value holding null; a key that was not set returns nullopt.
    if (m_values)
        if (auto it = m_values->find(key); it != m_values->end())
            return it->second;
    return std::nullopt;
}

const UIViewController::KeyedValues& UIViewController::keyedValues() const
{
    // Before the first setValue this refers to the shared empty map, so a reference taken then
    // does not show values set later.
    return m_values ? *m_values : noKeyedValues();
}

void UIViewController::setStoryboardIdentity(std::string storyboard, std::string identifier)
{
    m_storyboardName = std::move(storyboard);
    m_storyboardIdentifier = std::move(identifier);
}

std::string UIViewController::describe() const
{
    std::string line = className();
    if (!m_storyboardIdentifier.empty())
        line += " scene=" + m_storyboardName + "/" + m_storyboardIdentifier;
    if (auto t = title())
        line += " title=\"" + *t + "\"";
    if (m_hidesBottomBarWhenPushed)
        line += " hides-bottom-bar";
    // The map is sorted by key, so the line comes out the same whatever order the values were set
    // in, for example: UIViewController scene=Main/Cart title="Cart" count=2. The replace handler
    // matters for text that is not valid UTF-8, on which dump would otherwise throw.
    for (const auto& [key, value] : keyedValues())
        line += " " + key + "=" + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return line;
}

bool UIViewController::performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<void>& sender)
{
    auto found = StoryboardRegistry::shared().segue(m_storyboardName, identifier);
    if (!found)
        return false;
    auto navigation = navigationController();
    // Checked before the destination is made, so a push without a stack has no side effects.
    if (found->kind == UIStoryboardSegueKind::Show && !navigation)
        return false;
    // An empty destination storyboard means the scene is in this controller's own storyboard.
    const std::string& storyboard = found->destinationStoryboard.empty() ? m_storyboardName : found->destinationStoryboard;
    auto destination = StoryboardRegistry::shared().instantiate(storyboard, found->destinationIdentifier);
    UIStoryboardSegue segue(identifier, shared_from_this(), destination);
    // Runs before the destination is pushed or presented, so what it hands over is there by the
    // time the destination appears.
    prepareForSegue(segue, sender);
    m_performedSegues.push_back(identifier);
    if (found->kind == UIStoryboardSegueKind::Show)
        navigation->pushViewController(destination, true);
    else
        presentViewController(destination, true);
    return true;
}

}
