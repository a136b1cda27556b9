#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The caches folder's place inside the data home ("Library/Caches").
std::filesystem::path cachesPathInDataHome();

// Opens the folder `relative` beneath `base` for reading its entries, one
// folder at a time, never through a symbolic link below `base` (the base is
// taken as named: the person chose it). Returns a descriptor the caller
// closes, or -1 when a folder on the way is missing, is no folder or is a
// link.
int openFolderBeneath(const std::filesystem::path& base, const std::filesystem::path& relative);

// The names in an open folder but "." and "..", read from its start.
std::vector<std::string> folderEntries(int folder);
// The folder `name` of an open folder, never through a link; a descriptor
// the caller closes, or -1.
int openChildFolder(int folder, const std::string& name);
// Removes the entry `name` of an open folder, a folder with everything in
// it (up to 128 levels deep); a link goes itself, never what it points to,
// and a folder swapped for a link meanwhile is not entered.
void removeFolderEntry(int folder, const std::string& name);

// Opens a file of the data home for writing, creating it when missing, with
// mode 0600 set on the file itself; a symbolic link in its place is refused
// (-1, errno ELOOP), never written through. `flags` adds O_TRUNC or
// O_APPEND (O_WRONLY is implied unless O_RDWR is given). Returns the
// descriptor, which the caller closes, or -1.
int openPrivateFile(const std::filesystem::path& path, int flags);
// Makes the file empty and owner-only (as openPrivateFile) for a writer
// that takes it as it finds it. False when it cannot.
[[nodiscard]] bool createPrivateFile(const std::filesystem::path& path);

// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> readFileContents(const std::filesystem::path& path);

// Replaces the file with the given bytes so that a reader sees either the old
// or the new content, never a part: the bytes go to a temporary file beside
// it (mode 0600), are flushed to disk and renamed over the file (a symbolic
// link in its place is replaced, never written through). Missing
// parent folders are created with mode 0700. Returns false, leaving the old
// file as it was, when any step fails.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// The same without waiting for the disk, for a cache whose reader drops a
// file it cannot understand and fetches it again: a crash still leaves the
// old file or the new one, and only a power loss can leave a file empty.
[[nodiscard]] bool writeCacheFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Moves a file that could not be understood out of the way (to
// "<name>.damaged-<seconds since 1970>") so that nothing in it is lost when a
// store starts afresh. Returns the new path, or nullopt when the move failed.
std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path& path);

// The extended attribute that marks a file as not to be backed up, and its
// value: the shared convention for user extended attributes that backup tools
// read ("user.xdg.robots.backup" = "false").
inline constexpr const char* kBackupAttributeName = "user.xdg.robots.backup";
inline constexpr const char* kBackupAttributeValue = "false";

// Marks an existing file as excluded from backups (the attribute above).
// Returns false, with the reason in `error` when given, when the file is
// missing or its file system keeps no user extended attributes.
[[nodiscard]] bool excludeFromBackup(const std::filesystem::path& path, std::string* error = nullptr);

// Where a resource file of the application (a picture, a string table, a
// sound) is found. The application installs its lookup at start-up, so that
// a run from any working directory finds its resources; until then, and for
// the platform alone, the name is looked for in the folder of the setting
// "resourcesDirectory", else in "resources" of the working directory.
std::filesystem::path resourcePath(std::string_view name);
// Replaces the lookup; an empty function restores the one above. Any thread.
void setResourceLocator(std::function<std::filesystem::path(std::string_view name)> locator);

// The version of this build, e.g. "0.1.0".
std::string appVersion();

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::cachesDirectory;
}
