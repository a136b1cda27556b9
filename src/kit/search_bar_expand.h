#pragma once

#include "platform/ui/text_field.h"

#include <memory>
#include <string>

namespace sprout {

struct UISearchBarExpand {
    // The navigation bar's search bar: screen-wide, 64 high, minimal style,
    // clear background, with the delegate and placeholder; its field has a
    // grey (226) background, a 1-point border (220) and corners of 5. A bar
    // that may not be edited has its field disabled and its placeholder in
    // dark grey (55).
    static std::shared_ptr<platform::UISearchBar> searchBarOfGeneralNavWithPlaceholder(const std::string& placeholder,
        std::weak_ptr<platform::UISearchBarDelegate> delegate, bool canEdit);
};

}
