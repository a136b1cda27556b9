// Every screen of the composed application, opened as its opener would
// before handing it anything, shows no control a person could mean to tap
// with an empty frame: a button sized from a picture that has no size, a
// bar item whose picture or view has none. Such a control is on the screen
// and takes taps, but nobody can see or touch it.
#include "app/shell/shell_test_support.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/driver.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"

#include <set>
#include <string>

using namespace sprout;
using namespace sprout::platform;

namespace {

bool takesTaps(const UIView& view)
{
    if (auto control = dynamic_cast<const UIControl*>(&view))
        return control->isEnabled();
    if (view.onTap)
        return true;
    for (const auto& recognizer : view.gestureRecognizers())
        if (recognizer->isEnabled())
            return true;
    return false;
}

// What a person would call the view: its class, title or picture, and its
// identifier, with the classes it sits in.
std::string nameOf(const UIView& view)
{
    std::string name = view.className();
    if (auto text = view.displayedText(); !text.empty())
        name += " \"" + text + "\"";
    if (auto button = dynamic_cast<const UIButton*>(&view); button && button->currentImage())
        name += " image=" + button->currentImage()->describe();
    if (!view.accessibilityIdentifier().empty())
        name += " #" + view.accessibilityIdentifier();
    std::string path;
    for (auto parent = view.superview(); parent && path.size() < 160; parent = parent->superview())
        path = parent->className() + (path.empty() ? "" : "/") + path;
    const CGRect frame = view.frame();
    return name + " at " + std::to_string(frame.origin.x) + "," + std::to_string(frame.origin.y) + " in " + path;
}

std::string barItemFault(const UIBarButtonItem& item)
{
    if (item.isSpace() || item.systemItem() || (item.title() && !item.title()->empty()))
        return {};
    if (const auto& custom = item.customView())
        return custom->bounds().size.width > 0 && custom->bounds().size.height > 0 ? "" : "bar item " + nameOf(*custom);
    const auto& image = item.image();
    return image && image->size.width > 0 && image->size.height > 0 ? "" : "bar item " + item.describe();
}

// The controls on screen now that take taps and have no room.
std::set<std::string> emptyControlsOnScreen()
{
    std::set<std::string> faults;
    auto window = UIApplication::sharedApplication().keyWindow();
    if (!window)
        return faults;
    window->layoutIfNeeded();
    for (const auto& view : findUncoveredViews(window, [](const UIView& v) { return v.isReachable() && takesTaps(v); })) {
        const CGSize size = view->frame().size;
        if (size.width <= 0 || size.height <= 0)
            faults.insert(nameOf(*view));
    }
    if (auto top = UIApplication::sharedApplication().topViewController()) {
        for (const auto* items : { &top->navigationItem().leftBarButtonItems, &top->navigationItem().rightBarButtonItems })
            for (const auto& item : *items)
                if (auto fault = barItemFault(*item); !fault.empty())
                    faults.insert(fault);
    }
    return faults;
}

}

class ControlSizesTest : public ShellTest {
protected:
    // Shows the screen at the root of the window, in a stack of its own
    // unless it is one, and lets what it started settle.
    std::set<std::string> emptyControlsOf(const std::shared_ptr<UIViewController>& screen)
    {
        auto window = UIApplication::sharedApplication().keyWindow();
        const bool hasBars = std::dynamic_pointer_cast<UINavigationController>(screen) || std::dynamic_pointer_cast<UITabBarController>(screen);
        window->setRootViewController(hasBars ? screen : UINavigationController::make(screen));
        settle();
        auto faults = emptyControlsOnScreen();
        while (auto alert = AlertCenter::shared().topAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        window->setRootViewController(nullptr);
        settle();
        return faults;
    }
};

TEST_F(ControlSizesTest, NoScreenShowsAControlWithAnEmptyFrame)
{
    launchSignedIn(true);
    std::set<std::string> faults;
    size_t screens = 0;
    for (const auto& [storyboard, identifier] : StoryboardRegistry::shared().scenes()) {
        auto screen = StoryboardRegistry::shared().instantiate(storyboard, identifier);
        if (!screen)
            continue;
        ++screens;
        for (const auto& fault : emptyControlsOf(screen))
            faults.insert(storyboard + "/" + identifier + ": " + fault);
    }
    for (const auto& className : ScreenRegistry::shared().classNames()) {
        auto screen = ScreenRegistry::shared().instantiate(className);
        if (!screen)
            continue;
        ++screens;
        for (const auto& fault : emptyControlsOf(screen))
            faults.insert(className + ": " + fault);
    }
    EXPECT_GT(screens, 100u) << "the composed application registers its screens";
    std::string listed;
    for (const auto& fault : faults)
        listed += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " controls with an empty frame:" << listed;
}
