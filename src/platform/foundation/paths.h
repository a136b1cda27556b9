#pragma once

#include <filesystem>
#include <string>

namespace sprout::platform {

// The data home: the folder named by SPROUT_HOME, else ~/.local/share/sprout.
// It holds Documents/, Library/ and Library/Caches/, the user defaults, the
// keychain file and the log. Read afresh on every call so a test can point it
// elsewhere before the first use of any store.
std::filesystem::path dataHome();

// Creates the data home and its standard folders (mode 0700) when missing.
// Returns false when a folder cannot be created.
[[nodiscard]] bool ensureDataHome();

std::filesystem::path documentsDirectory();
std::filesystem::path libraryDirectory();
std::filesystem::path cachesDirectory();

// The version of this build, e.g. "0.1.0".
std::string appVersion();

}
