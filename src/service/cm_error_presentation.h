#pragma once

#include <functional>
#include <string>

namespace sprout {

class CMError;

// What the user is shown, or what happens, for a failed request.
struct CMErrorPresentation {
    enum class Action {
        None,            // a success: nothing to tell
        SignOut,         // HTTP 401
        NetworkMessage,  // no reply: a text HUD over the window
        ConfirmPanel,    // a confirm panel over the window: every other refusal
    };
    Action action { Action::None };
    std::string title;   // ConfirmPanel
    std::string detail;  // ConfirmPanel; the text of NetworkMessage

    // The fixed mapping from a failed request to its presentation.
    static CMErrorPresentation forError(const CMError& error);
};

// The user-visible side of the error mapping. The layers that own sign-out
// and the confirm panel fill these at start-up; an empty hook does nothing
// (sign-out is logged).
struct CMErrorHooks {
    // Called on the request's thread after the service started its own
    // sign-out (asyncLogoff); must return at once.
    std::function<void()> onSignOut;
    // Called on the main queue.
    std::function<void(const std::string& text)> onShowMessage;
    // Called on the main queue.
    std::function<void(const std::string& title, const std::string& detail)> onShowConfirm;
};

}
