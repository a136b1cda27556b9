#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The address a tapped web link opens in the in-app browser: an http(s)
// address, or one without a scheme (the browser puts "http://" before it);
// nullopt for any other scheme, which is not opened.
std::optional<std::string> webLinkAddress(std::string_view link);

// The number a tapped phone link dials: its digits with a leading "+" kept,
// spaces and "-" dropped; nullopt when anything else is in it (or no digit),
// so that nothing but a number ever reaches "tel://".
std::optional<std::string> dialableNumber(std::string_view link);

// Asks (the number as message, "Cancel" and "Call" from the string table)
// before opening "tel://NUMBER"; a link that is no number is not offered.
void askBeforeDialling(const std::string& link);

}
