#pragma once

#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// What screens of every area read and write on the application delegate.
// The shell's delegate derives from it; areas reach it through
// sharedAppDelegate() without knowing the shell.
class AppDelegateBase : public platform::UIApplicationDelegate {
public:
    std::shared_ptr<platform::UIWindow> window() const override { return m_window; }
    void setWindow(std::shared_ptr<platform::UIWindow> window) { m_window = std::move(window); }

    // The sign-in hand-over: registration, the invited-profile screen and
    // family activation leave an account and a password for the sign-in
    // screen, which takes and clears them. The password lives only here, in
    // memory, until it is used.
    std::optional<std::string> account;
    std::optional<std::string> password;
    // The session key of a principal whose kindergarten was just opened; the
    // sign-in screen signs in with it and clears it. Kept apart from
    // `account`, which always holds an account name.
    std::optional<std::string> sessionKey;

private:
    std::shared_ptr<platform::UIWindow> m_window;
};

// The running application's delegate, or null before start-up.
inline std::shared_ptr<AppDelegateBase> sharedAppDelegate()
{
    return std::dynamic_pointer_cast<AppDelegateBase>(platform::UIApplication::sharedApplication().delegate());
}

}
