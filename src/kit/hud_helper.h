#pragma once

#include "platform/ui/forward.h"

#include <memory>
#include <string_view>

namespace sprout {

// Short-lived HUDs over a view: a loading HUD its caller hides, one-line
// notes gone after 1 s, icon HUDs gone after a given delay, and multi-line
// notes gone after 3 s. A null view means the key window; with no key
// window either, the HUD is made but lies on no view. Every call makes a new
// HUD, shown animated. Main thread only.
class HudHelper {
public:
    using ViewPtr = std::shared_ptr<platform::UIView>;
    using HudPtr = std::shared_ptr<platform::ProgressHUD>;

    // The text with the icon image of that resource name over a box of at
    // least 100 x 100, hidden (animated) and removed after the delay. An icon
    // that cannot be loaded leaves an empty image view; the text still shows.
    static void show(std::string_view text, std::string_view icon, const ViewPtr& view, double hideDelay);
    static void showSuccess(std::string_view text, const ViewPtr& view, double hideDelay);
    static void showError(std::string_view text, const ViewPtr& view, double hideDelay);

    // The loading HUD: a spinner with the text (none when empty), background
    // not dimmed, removed from the view when hidden. The caller keeps it and
    // hides it when its work has ended.
    static HudPtr showMessag(std::string_view text, const ViewPtr& view);

    // A one-line text-only note with a margin of 10, gone after 1 s.
    static void showMessage(std::string_view text, const ViewPtr& view);

    // A multi-line note: a white label in the system font of size 15 as the
    // HUD's custom view, 280 wide (or the given width) and as high as the
    // text measured 20 points narrower; gone after 3 s.
    static void showTextMessag(std::string_view text, const ViewPtr& view);
    static void showTextMessag(std::string_view text, double width, const ViewPtr& view);

    static constexpr const char* kSuccessIcon = "success.png";
    static constexpr const char* kErrorIcon = "error.png";
};

}
