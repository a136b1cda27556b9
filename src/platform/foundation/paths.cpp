#include "platform/foundation/paths.h"

#include <cstdlib>
#include <system_error>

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
fs::path cachesDirectory() { return libraryDirectory() / "Caches"; }

bool ensureDataHome()
{
    for (const fs::path& dir : { dataHome(), documentsDirectory(), libraryDirectory(), cachesDirectory() }) {
        std::error_code ec;
        bool created = fs::create_directories(dir, ec);
        if (ec)
            return false;
        // Only a folder we made is narrowed: SPROUT_HOME may name a folder the
        // user owns and shares on purpose.
        if (created || dir == dataHome())
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec)
            return false;
    }
    return true;
}

std::string appVersion() { return SPROUT_VERSION; }

}
