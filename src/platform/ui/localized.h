#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// The application's string table: texts by key. A key that has no text is
// its own text, as the platform's lookup does.
std::string localizedString(std::string_view key);
// The key's text; nullopt when the table has none (for texts that are
// left empty rather than showing the key).
std::optional<std::string> findLocalizedString(std::string_view key);
// Replaces the table (the application loads it at start-up; tests set theirs).
void setLocalizedStrings(std::map<std::string, std::string, std::less<>> table);
// Loads the table of the language ("zh-Hans"): the resource
// "<language>.lproj/Localizable.strings". False, with the table as it was
// and a log line, when it is missing or malformed.
bool loadLocalizedStrings(std::string_view language);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::localizedString;
}
