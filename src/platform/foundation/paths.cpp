/*
 * Works out where the application keeps its data and does the file work there: folders reached by
 * descriptor, owner-only files, whole-file replacement and resource lookup. The standard folders
 * are built from dataHome(), so they move together when SPROUT_HOME changes. Removal lists a
 * folder, opens its children without following links and recurses. Both atomic writers share
 * writeReplacing() and differ only in whether they wait for the disk. The resource lookup is kept
 * under its own mutex.
 */
#include "platform/foundation/paths.h"

#include "platform/foundation/settings.h"

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sprout::platform {

namespace fs = std::filesystem;

fs::path dataHome()
{
    if (const char* home = std::getenv("SPROUT_HOME"); home && *home)
        return fs::path(home);
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : "/tmp") / ".local" / "share" / "sprout";
}

fs::path documentsDirectory() { return dataHome() / "Documents"; }
fs::path libraryDirectory() { return dataHome() / "Library"; }
fs::path cachesDirectory() { return dataHome() / cachesPathInDataHome(); }
fs::path cachesPathInDataHome() { return fs::path("Library") / "Caches"; }

int openFolderBeneath(const fs::path& base, const fs::path& relative)
{
    int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Holds one descriptor at a time: for "Library/Caches" it opens Library from the base, closes
    // the base, then opens Caches from Library. A failed step leaves -1 in folder, which ends the
    // loop and is returned.
    for (const fs::path& part : relative) {
        if (folder < 0)
            break;
        if (part.empty() || part == ".")
            continue;
        // ".." would lead out of the base as surely as a link would.
        const int next = part == ".." ? -1 : ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

std::vector<std::string> folderEntries(int folder)
{
    std::vector<std::string> names;
    // closedir() closes the descriptor it was given, so the listing runs on a copy and the
    // caller's folder stays open.
    const int copy = ::dup(folder);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    // The copy shares the position of the original, which an earlier
    // listing may have moved.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

int openChildFolder(int folder, const std::string& name)
{
    return ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

namespace {

// Deeper than this a tree is left as it is: each level holds a descriptor.
constexpr int kMaxRemovedDepth = 128;

void removeFolderEntryAt(int folder, const std::string& name, int depth)
{
    // Without AT_REMOVEDIR this removes files and links; a folder answers EISDIR on Linux, EPERM
    // by POSIX. Only those two errors go on to the folder steps below.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    const int child = openChildFolder(folder, name);
    if (child < 0)
        return;
    // The entry named by the caller has depth 0. A folder at depth 128 is not emptied, so if it
    // holds anything its removal below fails, and so does that of the folders above it.
    if (depth < kMaxRemovedDepth) {
        for (const std::string& inner : folderEntries(child))
            removeFolderEntryAt(child, inner, depth + 1);
    }
    ::close(child);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

}

void removeFolderEntry(int folder, const std::string& name)
{
    removeFolderEntryAt(folder, name, 0);
}

int openPrivateFile(const fs::path& path, int flags)
{
    // O_WRONLY and O_RDWR are values of one access field, not bits to combine, so O_WRONLY is left
    // out when the caller asks for both directions.
    const int access = (flags & O_RDWR) ? 0 : O_WRONLY;
    const int fd = ::open(path.c_str(), access | flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // A file made earlier with a wider mode is narrowed; the change is made
    // on the file opened, never on what a name may point to.
    if (fd >= 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

bool ensureDataHome()
{
    // Parents come before children, so each of these folders is made on its own turn and narrowed;
    // made on the way to a deeper one it would keep the default mode.
    for (const fs::path& dir : { dataHome(), documentsDirectory(), libraryDirectory(), cachesDirectory() }) {
        std::error_code ec;
        bool created = fs::create_directories(dir, ec);
        if (ec)
            return false;
        // Only a folder we made is narrowed: SPROUT_HOME may name a folder the
        // user owns and shares on purpose.
        if (created)
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec)
            return false;
    }
    return true;
}

bool createPrivateFile(const fs::path& path)
{
    const int fd = openPrivateFile(path, O_TRUNC);
    return fd >= 0 && ::close(fd) == 0;
}

std::optional<std::string> readFileContents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    // An empty file makes this insertion set failbit on out, not badbit on in, so it yields an
    // empty string and not nullopt.
    out << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(out).str();
}

namespace {

bool writeReplacing(const fs::path& path, std::string_view bytes, bool flush)
{
    fs::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec)
                return false;
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
        }
    }

    // mkstemp creates the file with mode 0600, so the bytes are never
    // readable by others, not even for a moment.
    std::string temporary = path.string() + ".tmp-XXXXXX";
    // Fills in the X's in place, so temporary then holds the real name. Lying in the target's
    // folder keeps the rename on one file system, where it is atomic.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = true;
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    ok = ok && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // Flushed before the rename, so that the name does not reach the new file before its bytes are
    // on disk.
    ok = ok && (!flush || ::fsync(fd) == 0);
    // close() stands first so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}

bool writeFileAtomically(const fs::path& path, std::string_view bytes)
{
    return writeReplacing(path, bytes, true);
}

bool writeCacheFileAtomically(const fs::path& path, std::string_view bytes)
{
    return writeReplacing(path, bytes, false);
}

std::optional<fs::path> setAsideDamagedFile(const fs::path& path)
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    fs::path target = path;
    // += extends the file name and adds no path component: store.json becomes
    // store.json.damaged-1700000000 in the same folder.
    target += ".damaged-" + std::to_string(seconds);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec)
        return std::nullopt;
    return target;
}

bool excludeFromBackup(const fs::path& path, std::string* error)
{
    // Flags of 0 create the attribute or replace one already there, so marking a file twice
    // succeeds.
    if (::setxattr(path.c_str(), kBackupAttributeName, kBackupAttributeValue, std::strlen(kBackupAttributeValue), 0) == 0)
        return true;
    if (error)
        *error = std::strerror(errno);
    return false;
}

namespace {

struct ResourceLocator {
    std::mutex mutex;
    // guarded by mutex
    std::function<fs::path(std::string_view)> locate;
};

ResourceLocator& resourceLocator()
{
    static ResourceLocator instance;
    return instance;
}

}

fs::path resourcePath(std::string_view name)
{
    std::function<fs::path(std::string_view)> locate;
    {
        auto& locator = resourceLocator();
        std::lock_guard lock(locator.mutex);
        // Copied under the lock and called after it is released, so a lookup may itself call
        // resourcePath() or setResourceLocator() without deadlock.
        locate = locator.locate;
    }
    if (locate)
        return locate(name);
    return fs::path(Settings::shared().value("resourcesDirectory", "resources")) / fs::path(name);
}

void setResourceLocator(std::function<fs::path(std::string_view name)> locator)
{
    auto& state = resourceLocator();
    std::lock_guard lock(state.mutex);
    state.locate = std::move(locator);
}

std::string appVersion() { return SPROUT_VERSION; }

}
