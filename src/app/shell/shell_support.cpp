/*
 * Small helpers for the shell: checking and opening addresses, telling the time, finding the key
 * window and preparing tab stacks. Both address functions rest on the same scheme parser, so they
 * agree on what counts as a scheme. Only the clock keeps state, namely two start readings taken at
 * its first call.
 */
#include "app/shell/shell_support.h"

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace sprout {

namespace {

// The scheme in lower case, "" when the address has none or nothing after it.
std::string shellAddressScheme(std::string_view address)
{
    // "HTTP:x" gives "http", while "http:" and ":x" both give "".
    auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= address.size())
        return {};
    std::string scheme(address.substr(0, colon));
    // Taking unsigned char matters because tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}

bool isWebAddress(std::string_view address)
{
    auto scheme = shellAddressScheme(address);
    return scheme == "http" || scheme == "https";
}

bool openOutsideAddress(std::string_view address)
{
    auto scheme = shellAddressScheme(address);
    // The scheme is already in lower case, so one spelling covers every letter case.
    if (!isWebAddress(address) && scheme != "itms-apps") {
        platform::NSLog("not opening an address of scheme \"%s\"", scheme.c_str());
        return false;
    }
    return platform::UIApplication::sharedApplication().openURL(std::string(address));
}

int64_t shellWallSeconds()
{
    static const auto s_wallStart = std::chrono::system_clock::now();
    static const auto s_loopStart = platform::RunLoop::main().now();
    auto elapsed = platform::RunLoop::main().now() - s_loopStart;
    // The elapsed time is added before rounding down: a start at 100.7 s plus 0.5 s gives 101,
    // where rounding each part first would give 100.
    return std::chrono::duration_cast<std::chrono::seconds>(s_wallStart.time_since_epoch() + elapsed).count();
}

std::shared_ptr<platform::UIView> keyWindowView()
{
    return platform::UIApplication::sharedApplication().keyWindow();
}

std::shared_ptr<UINavigationController> dashboardTabStack(std::shared_ptr<UIViewController> scene)
{
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(scene))
        return navigation;
    // Copied before the scene is moved into the stack, since the pointer is empty afterwards. A
    // null scene yields a default item.
    platform::UITabBarItem item = scene ? scene->tabBarItem() : platform::UITabBarItem {};
    auto navigation = UINavigationController::make(std::move(scene));
    navigation->tabBarItem() = std::move(item);
    return navigation;
}

}
