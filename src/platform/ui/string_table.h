#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sprout::platform {

// Named string tables beside the code: "<name>.strings" in the resource
// folder (the setting "resourcesDirectory", default "resources" in the
// working directory), in the platform's text form:
//
//   /* a comment */
//   "key" = "text";   // another comment
//
// Texts may carry the escapes \" \\ \n \t. A table is read once, on first
// use, and kept; a missing or malformed file gives an empty table (logged).
// Any thread.

using StringTable = std::map<std::string, std::string, std::less<>>;

// The text of the key in the named table, else the default value.
std::string localizedStringFromTable(std::string_view key, std::string_view table, std::string_view defaultValue);

// Parses the text form above; nullopt, with the line and reason in error,
// when it is malformed.
std::optional<StringTable> parseStringsFile(std::string_view text, std::string* error = nullptr);

// Replaces a table for this process (tests), or, with nullopt, forgets it so
// the next lookup reads its file again.
void setStringTable(const std::string& table, std::optional<StringTable> texts);

}
