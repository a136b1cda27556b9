#include "app/shell/app_entry.h"

#include "app/shell/app_delegate.h"
#include "app/shell/composition_root.h"

namespace sprout {

std::shared_ptr<platform::UIApplicationDelegate> startApplication()
{
    composeApplication();
    auto delegate = std::make_shared<AppDelegate>();
    platform::UIApplication::sharedApplication().setDelegate(delegate);
    (void)delegate->didFinishLaunchingWithOptions({});
    return delegate;
}

}
