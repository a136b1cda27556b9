#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The one check a tapped link (in a message, a notice, a post) passes before
// it opens. The address it opens in the in-app browser: an http(s)
// address, or one without a scheme (the browser puts "http://" before it);
// nullopt for any other scheme, which is not opened.
std::optional<std::string> webLinkAddress(std::string_view link);

}
