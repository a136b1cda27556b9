#include "demo/demo_files.h"

#include "demo/demo_support.h"

#include "platform/foundation/paths.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <sys/stat.h>

namespace sprout {

namespace {

struct DemoFileFolders {
    std::mutex mutex;
    // guarded by mutex: each running demo's folder, by its database
    std::map<sqlite3*, std::filesystem::path> folders;
};

DemoFileFolders& demoFileFolders()
{
    static DemoFileFolders instance;
    return instance;
}

// Names the demo makes: letters, digits, '-' and '_', and one extension;
// nothing that could name another folder or a hidden file.
bool demoFileNameIsOurs(std::string_view name)
{
    if (name.empty() || name.size() > 80 || name.front() == '.' || std::count(name.begin(), name.end(), '.') > 1)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

// The file of that name in the demo's folder; nullopt for a demo without
// one or a name it never makes.
std::optional<std::filesystem::path> demoFilePath(sqlite3* db, std::string_view name)
{
    if (!demoFileNameIsOurs(name))
        return std::nullopt;
    auto& registry = demoFileFolders();
    std::lock_guard lock(registry.mutex);
    auto found = registry.folders.find(db);
    if (found == registry.folders.end())
        return std::nullopt;
    return found->second / std::string(name);
}

}

bool demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || ::chmod(folder.c_str(), 0700) != 0)
        return false;
    auto& registry = demoFileFolders();
    std::lock_guard lock(registry.mutex);
    registry.folders[db] = folder;
    return true;
}

void demoForgetFileFolder(sqlite3* db)
{
    auto& registry = demoFileFolders();
    std::lock_guard lock(registry.mutex);
    registry.folders.erase(db);
}

std::optional<std::string> demoKeepFile(sqlite3* db, std::string_view bytes, std::string_view extension)
{
    std::string name = demoRandomText(16);
    name += extension;
    if (!demoKeepFileAs(db, name, bytes))
        return std::nullopt;
    return name;
}

bool demoKeepFileAs(sqlite3* db, std::string_view name, std::string_view bytes)
{
    auto path = demoFilePath(db, name);
    // Written beside it and renamed: a reader never finds half a file.
    return path && platform::writeCacheFileAtomically(*path, bytes);
}

bool demoHasFile(sqlite3* db, std::string_view name)
{
    auto path = demoFilePath(db, name);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

std::optional<ScriptedReply> demoServeFile(sqlite3* db, std::string_view name, std::string contentType)
{
    if (!demoHasFile(db, name))
        return std::nullopt;
    return ScriptedReply::fromFile(*demoFilePath(db, name), std::move(contentType));
}

}
