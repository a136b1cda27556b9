#include "app/shell/app_entry.h"

#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

namespace sprout {

namespace {

// Holds the window until the real start-up replaces this delegate.
class EntryDelegate : public platform::UIApplicationDelegate {
public:
    std::shared_ptr<platform::UIWindow> window() const override { return m_window; }
    void launch()
    {
        using namespace platform;
        m_window = std::make_shared<UIWindow>();
        m_window->setRootViewController(UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("login"));
        m_window->makeKeyAndVisible();
    }

private:
    std::shared_ptr<platform::UIWindow> m_window;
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
