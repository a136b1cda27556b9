#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The number a tapped phone link may dial: its digits with one leading "+",
// spaces and "-" dropped; nullopt when anything else is in it (letters,
// other signs, a "+" inside) or no digit is left, so a crafted link cannot
// dial something else.
std::optional<std::string> dialableNumber(std::string_view text);

// Asks before dialling a number a person tapped in a text: an alert without
// title, the number as message, the string table's "Cancel" and "Call";
// "Call" opens "tel://" with the dialable number. A number that is not
// dialable shows nothing. Main thread only.
void confirmCall(const std::string& number);

}
