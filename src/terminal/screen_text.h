#pragma once

#include "platform/ui/forward.h"

namespace sprout::platform {
class UIWebView;
}

#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Something on screen a person can act on, with the short number the
// terminal shows beside it (from 1, in drawing order).
struct ScreenTarget {
    int number { 0 };
    std::shared_ptr<platform::UIView> view;
    bool typeable { false };  // a text field: `type` goes here
};

// The visible, reachable things on the key window that take a tap (enabled
// controls, views with a tap handler or recogniser) or typing (fields).
std::vector<ScreenTarget> screenTargets();

// The key window's screen as the terminal prints it: the controller chain,
// the view outline with each target's number in front of its line, the
// alerts and the HUD. Session keys (in a browser's address, a screen's
// values) are shown as "***": a screen is read over shoulders and pasted
// into reports.
std::string renderScreen(const std::vector<ScreenTarget>& targets);

// The window's layers a person sees (a presented screen or a solid view
// that fills the window hides the layers under it; a dimming overlay does
// not), bottom first.
std::vector<std::shared_ptr<platform::UIView>> visibleLayers(const std::shared_ptr<platform::UIView>& window);

// The text with the value of every "sessionKey=" replaced by "***".
std::string withoutSessionKeys(std::string text);

// One line naming a target: its number, kind and what it shows.
std::string describeTarget(const ScreenTarget& target);

// The web view a person reads on screen (the first uncovered one with a
// page), or null.
std::shared_ptr<platform::UIWebView> visibleWebView();

// The page of the visible web view as the terminal prints it: its address,
// title, text and numbered links; empty when no page is on screen.
std::string renderWebPage();

// The visible HUD's text and progress ("正在登录… 40%"), empty when none.
std::string visibleHudLine();

}
