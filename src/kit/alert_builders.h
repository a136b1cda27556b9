#pragma once

#include "platform/ui/alert.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One-call action sheets and alerts that report the tapped button to one
// block. Main thread only.
struct UIActionSheetBuilder {
    // A sheet, not shown yet (the caller shows it, as a rule in its own
    // view). Buttons count from 0: the destructive one (when given), the
    // others in order, cancel last (when given; an empty cancel title is the
    // localized "Cancel").
    static std::shared_ptr<platform::UIActionSheet> pelk_actionSheetWithTitle(const std::optional<std::string>& title,
        const std::optional<std::string>& destructiveTitle, const std::vector<std::string>& otherButtonTitles,
        const std::optional<std::string>& cancelButtonTitle, platform::UIActionSheet::DidDismissBlock didDismissBlock);
};

struct UIAlertViewBuilder {
    // An alert, already shown. Button 0 is cancel when there is one, the
    // others follow in order. With neither cancel nor other titles the one
    // button reads the localized "Dismiss". A caller that asked for an input
    // style reads the fields from the alert its handler receives.
    static std::shared_ptr<platform::UIAlertView> pelk_showAlertViewWithTitle(const std::optional<std::string>& title,
        const std::optional<std::string>& message, platform::UIAlertViewStyle style,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles,
        platform::UIAlertView::DidDismissBlock handler);
};

}
