#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// The one way a screen dials a number. A number is dialled as its digits
// with an optional leading "+"; spaces and "-" are dropped; a number holding
// anything else (letters, "#", "*", a "+" inside it, a path or a query) is
// not dialled, so a text from a server or a person cannot turn the "tel:"
// address into another one.

// The number as it is dialled, or nullopt when it cannot be.
std::optional<std::string> dialableNumber(std::string_view number);

// Opens "tel://" and the dialable number; false when the number is not
// dialable or the address could not be opened. Main thread only.
bool dialPhoneNumber(std::string_view number);

// Asks first (the number as the message, "Cancel" and "Call" from the
// string table), then dials; a text that is no dialable number is not
// offered. Main thread only.
void askBeforeDialling(const std::string& number);

}
