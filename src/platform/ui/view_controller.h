#pragma once

#include "platform/ui/bar_item.h"
#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout::platform {

// A screen. Its view is made on first access (loadView, then viewDidLoad);
// it appears and disappears in the platform's order (will, then did) as it
// comes on and off screen through a window, a navigation stack, a tab bar or
// a modal presentation. Controllers are shared; parents and presenters are
// referenced weakly from below.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    using Completion = std::function<void()>;

    using KeyedValues = std::map<std::string, nlohmann::json>;

    UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;
    virtual ~UIViewController();

    // The view, loaded on first access.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<UIView> view) { m_view = std::move(view); }

    std::optional<std::string> title() const { return m_navigationItem.title; }
    void setTitle(std::optional<std::string> title) { m_navigationItem.title = std::move(title); }
    UINavigationItem& navigationItem() { return m_navigationItem; }
    const UINavigationItem& navigationItem() const { return m_navigationItem; }
    UITabBarItem& tabBarItem() { return m_tabBarItem; }
    const UITabBarItem& tabBarItem() const { return m_tabBarItem; }
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }
    // True (the default): as the screen comes on, a scroll view that is its
    // view, or the first subview of it, gets room at the bottom for what of
    // it lies under its stack's toolbar (or, laid out taller than the room
    // its container gives, under the tab bar), so its last rows can still
    // be scrolled into sight.
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_adjustsScrollViewInsets = adjusts; }
    // The items its navigation controller's toolbar shows while this
    // controller is on top of the stack.
    const std::vector<UIBarButtonItemPtr>& toolbarItems() const { return m_toolbarItems; }
    void setToolbarItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
    // A bar over the shown screen came, went or changed its height: the
    // screen's list is given room for the bars again.
    void updateRoomForBars();

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    // The nearest navigation or tab bar controller above this one.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();

    // Modal presentation: the presented controller covers the window; the
    // controller that presents is the outermost container of this one.
    // Refused (completion not run) while that container already presents one.
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated, Completion completion = {});
    // Dismisses what this controller presents, or, when it presents nothing,
    // this controller itself from its presenter.
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<UIViewController> presentingViewController() const { return m_presenting.lock(); }

    // The appearance state and a shorthand for "on screen now".
    Appearance appearance() const { return m_appearance; }
    bool isViewVisible() const { return m_appearance == Appearance::Appeared; }

    // Values set by key (storyboard and routing code). The base keeps every
    // value it is given so that callers can read them back; screens that map
    // keys to their own fields override and call the base for the rest.
    virtual void setValue(const std::string& key, const nlohmann::json& value);
    std::optional<nlohmann::json> valueForKey(const std::string& key) const;
    const KeyedValues& keyedValues() const;

    // Called on every live controller, loaded or not, when the application
    // receives a memory warning: drop what can be made again. Delivered on
    // the main thread, to controllers held by a shared pointer.
    virtual void didReceiveMemoryWarning() { }

    // The storyboard and scene this controller was made from, if any.
    const std::string& storyboardName() const { return m_storyboardName; }
    const std::string& storyboardIdentifier() const { return m_storyboardIdentifier; }
    void setStoryboardIdentity(std::string storyboard, std::string identifier);

    // Performs a segue of this controller's storyboard: makes the
    // destination, lets prepareForSegue hand it what it needs, then pushes it
    // on the navigation stack (or presents it). False, and nothing shown,
    // when the storyboard has no such segue or a push has no stack to go on.
    bool performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<void>& sender = nullptr);
    virtual void prepareForSegue(UIStoryboardSegue& /*segue*/, const std::shared_ptr<void>& /*sender*/) { }
    // Every segue performed here, in order, for tests and the terminal.
    const std::vector<std::string>& performedSegues() const { return m_performedSegues; }

    // The class name shown in dumps and used by tests to tell screens apart.
    virtual std::string className() const { return "UIViewController"; }
    virtual std::string describe() const;

    // Appearance transitions, as containers drive them for their children:
    // begin (will appear / will disappear), then end (did ...). Each
    // forwards to the children that are on screen with it.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // Moves the appearance from one controller to another when on screen;
    // the step in between (swapping the views) runs in any case.
    static void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
        bool animated, bool onScreen, const std::function<void()>& between = {});

protected:
    // Makes the view; the default is a plain view filling the screen.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool /*animated*/) { }
    virtual void viewDidAppear(bool /*animated*/) { }
    virtual void viewWillDisappear(bool /*animated*/) { }
    virtual void viewDidDisappear(bool /*animated*/) { }
    // The children that come on and off screen with this controller.
    virtual std::vector<std::shared_ptr<UIViewController>> visibleChildren() const;
    // Links a child without adding it to the children list (containers keep
    // their own lists).
    void adoptChild(const std::shared_ptr<UIViewController>& child);
    static void releaseChild(const std::shared_ptr<UIViewController>& child);
    // Makes the child's view fill the room this view gives it (once it is
    // loaded), removing any other subview.
    void fillViewWithChild(const std::shared_ptr<UIViewController>& child);
    // The frame, in this view, of what a container shows of its child: the
    // whole view unless bars of its own lie over part of it.
    virtual CGRect frameForChildView() const;

private:
    std::shared_ptr<UIViewController> outermostContainer();
    void finishDismissal(bool animated, Completion completion);
    void adjustScrollViewInsetsForBars();

    std::shared_ptr<UIView> m_view;
    UINavigationItem m_navigationItem;
    UITabBarItem m_tabBarItem;
    bool m_hidesBottomBarWhenPushed { false };
    bool m_adjustsScrollViewInsets { true };
    std::vector<UIBarButtonItemPtr> m_toolbarItems;
    // The scroll view given room for the bars, and how much: taken back
    // before it is measured again, so the room never adds up.
    std::weak_ptr<UIView> m_barInsetView;
    double m_barInset { 0 };
    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    Appearance m_appearance { Appearance::Disappeared };
    bool m_pendingAnimated { false };
    // Made by the first setValue: most controllers are given none, and the
    // map's value type stays out of this header.
    std::unique_ptr<KeyedValues> m_values;
    std::string m_storyboardName;
    std::string m_storyboardIdentifier;
    std::vector<std::string> m_performedSegues;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIViewController;
}
