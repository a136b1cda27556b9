#include "app/shell/app_entry.h"

#include "app/common/app_delegate_base.h"

#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

namespace sprout {

namespace {

// Holds the window until the real start-up replaces this delegate.
class EntryDelegate : public AppDelegateBase {
public:
    void launch()
    {
        using namespace platform;
        auto window = std::make_shared<UIWindow>();
        setWindow(window);
        window->setRootViewController(UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login"));
        window->makeKeyAndVisible();
    }
};

}

std::shared_ptr<platform::UIApplicationDelegate> startApplication()
{
    auto delegate = std::make_shared<EntryDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(delegate);
    delegate->launch();
    return delegate;
}

}
