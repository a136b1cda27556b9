#pragma once

#include <filesystem>
#include <string>

namespace sprout {

// The prompt's line history, kept in a file of the data home between runs.
// A symbolic link in the file's place is neither read nor written: what it
// points to is not the application's to change. Both return false with the
// reason in `why` when they leave the file alone or cannot read or write it;
// a missing file loads as an empty history.
bool loadHistory(const std::filesystem::path& path, std::string& why);
// Writes every line of the history, replacing the file whole (mode 0600).
bool saveHistory(const std::filesystem::path& path, std::string& why);

}
