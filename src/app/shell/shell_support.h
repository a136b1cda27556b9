#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sprout {

// Whether the address is a web address (http or https, any letter case).
bool isWebAddress(std::string_view address);

// Opens an address handed over by the server (update page, advert,
// promotion) with the system, but only a web address or the application
// store's; anything else is refused with a log line. True when opened.
bool openOutsideAddress(std::string_view address);

// The time now in whole seconds since 1970, moving with the main run loop's
// clock (so a test's virtual clock moves it too) from the wall clock's
// reading at the first call.
int64_t shellWallSeconds();

// The key window's root view, where overlays and one-line notes go.
std::shared_ptr<platform::UIView> keyWindowView();

// A dashboard tab is a navigation stack so that screens can be pushed onto
// it; a scene that is not one yet is wrapped in one, which takes over the
// scene's tab item (title and unselected picture), as the tab bar shows the
// item of the stack.
std::shared_ptr<platform::UINavigationController> dashboardTabStack(std::shared_ptr<platform::UIViewController> scene);

}
