#include "demo/demo_files.h"

#include "demo/demo_support.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sprout {

namespace {

struct DemoFileFolder {
    std::filesystem::path path;
    // Files written by the request under way: removed after it unless a
    // row of the uploads table (which an undone request takes with it)
    // still has them.
    std::vector<std::string> written;
};

struct DemoFileFolders {
    std::mutex mutex;
    // guarded by mutex: each running demo's folder, by its database
    std::map<sqlite3*, DemoFileFolder> folders;
};

DemoFileFolders& demoFileFolders()
{
    static DemoFileFolders instance;
    return instance;
}

// Every kept file by its address: whose upload it is, its size, and how
// many rows name it (a file the demo names by its own values is pinned:
// kept whatever names it).
constexpr const char* kDemoUploadsSchema =
    "create table if not exists demo_uploads (address text primary key, name text not null, ownerId integer not null,"
    " bytes integer not null, refs integer not null default 0, pinned integer not null default 0);"
    "create index if not exists demo_uploads_by_name on demo_uploads (name);"
    "create index if not exists demo_uploads_unnamed on demo_uploads (refs) where pinned = 0;";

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
    return found->second.path / std::string(name);
}

void demoNoteWritten(sqlite3* db, std::string_view name)
{
    auto& registry = demoFileFolders();
    std::lock_guard lock(registry.mutex);
    if (auto found = registry.folders.find(db); found != registry.folders.end())
        found->second.written.emplace_back(name);
}

DemoUploadRefused demoUploadFailed()
{
    return { ScriptedReply::error(500, 500, "文件未能保存") };
}

// A bound from its setting; the default when the setting is missing or no
// positive number of bytes.
int64_t demoUploadBound(std::string_view key, int64_t fallback)
{
    const auto text = platform::Settings::shared().value(key);
    int64_t value = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc() || value <= 0)
        return fallback;
    return value;
}

// The code of a refusal past a bound: one whose text the application shows.
constexpr int64_t kDemoUploadsFullCode = 7507;

std::string demoMegabytes(int64_t bytes)
{
    if (bytes >= (int64_t(1) << 20))
        return std::to_string((bytes + (int64_t(1) << 19)) >> 20) + " MB";
    return std::to_string(std::max<int64_t>((bytes + 512) >> 10, 1)) + " KB";
}

int64_t demoSum(sqlite3* db, const char* sql, const std::vector<DemoValue>& values = {})
{
    DemoStatement sum(db, sql, values);
    return sum.step() ? sum.integer(0) : 0;
}

// Refuses `adding` bytes of `owner` that would take the person or the
// whole demo past a bound (`replaced` bytes of theirs going at once).
void demoAdmitUpload(sqlite3* db, int64_t owner, int64_t adding, int64_t replaced)
{
    const int64_t perPerson = demoUploadBound("demoUploadBytesPerPerson", kDemoUploadBytesPerPerson);
    const int64_t inAll = demoUploadBound("demoUploadBytesInAll", kDemoUploadBytesInAll);
    const int64_t mine = demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads where ownerId = ?", { owner });
    if (mine - replaced + adding > perPerson)
        throw DemoUploadRefused { ScriptedReply::error(507, kDemoUploadsFullCode,
            "你上传的文件已达" + demoMegabytes(perPerson) + "的上限，删去一些再上传") };
    const int64_t all = demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads");
    if (all - replaced + adding > inAll)
        throw DemoUploadRefused { ScriptedReply::error(507, kDemoUploadsFullCode, "演示服务器的存储空间已满，上传未能保存") };
}

// Makes the rows of the column count the files they name: a row added,
// removed (a replacing insert too, triggers running recursively) or
// changed moves the count of the address it names.
void demoCountNamesIn(sqlite3* db, const DemoFileColumn& named)
{
    const std::string table = named.table;
    const std::string column = named.column;
    const std::string trigger = "demo_uploads_" + table + "_" + column;
    const std::string up = "update demo_uploads set refs = refs + 1 where address = new." + column + ";";
    const std::string down = "update demo_uploads set refs = refs - 1 where address = old." + column + ";";
    const std::string sql =
        "create trigger if not exists " + trigger + "_added after insert on " + table + " begin " + up + " end;"
        "create trigger if not exists " + trigger + "_removed after delete on " + table + " begin " + down + " end;"
        "create trigger if not exists " + trigger + "_changed after update of " + column + " on " + table + " begin " + down + up + " end;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw demoUploadFailed();
}

void demoWrite(sqlite3* db, std::string_view name, std::string_view bytes)
{
    auto path = demoFilePath(db, name);
    if (!path)
        throw demoUploadFailed();
    demoNoteWritten(db, name);
    // Written beside it and renamed: a reader never finds half a file.
    if (!platform::writeCacheFileAtomically(*path, bytes))
        throw demoUploadFailed();
}

}

std::optional<std::string> demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(folder, ec))
        return folder.string() + " is a symbolic link: the demo keeps its files only in a folder of its own"
                                 " (remove the link, or start the demo afresh with --reset-demo)";
    std::filesystem::create_directories(folder, ec);
    // Made owner-only through a descriptor that follows no link, so only
    // the demo's own folder ever changes.
    const int descriptor = ec ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool owned = descriptor >= 0 && ::fchmod(descriptor, 0700) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!owned)
        return "cannot make the demo's file folder " + folder.string();
    // A replacing insert removes a row as a delete does: its triggers run.
    if (sqlite3_exec(db, "PRAGMA recursive_triggers = ON;", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, kDemoUploadsSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return "cannot keep the list of the demo's files";
    {
        auto& registry = demoFileFolders();
        std::lock_guard lock(registry.mutex);
        registry.folders[db] = { folder, {} };
    }
    // What a run ended before removing.
    demoSweepFiles(db);
    return std::nullopt;
}

void demoForgetFileFolder(sqlite3* db)
{
    auto& registry = demoFileFolders();
    std::lock_guard lock(registry.mutex);
    registry.folders.erase(db);
}

std::string demoKeepUpload(sqlite3* db, int64_t owner, const DemoUploadKind& kind, std::string_view bytes)
{
    demoAdmitUpload(db, owner, static_cast<int64_t>(bytes.size()), 0);
    for (const auto& named : kind.namedBy)
        demoCountNamesIn(db, named);
    std::string name = demoRandomText(16);
    name += kind.extension;
    std::string address = std::string(kind.prefix) + name + std::string(kind.suffix);
    demoWrite(db, name, bytes);
    if (!DemoStatement(db, "insert into demo_uploads (address, name, ownerId, bytes) values (?, ?, ?, ?)",
            { address, name, owner, static_cast<int64_t>(bytes.size()) }).run())
        throw demoUploadFailed();
    return address;
}

void demoKeepFileAs(sqlite3* db, int64_t owner, std::string_view name, std::string_view bytes)
{
    const std::string address(name);
    demoAdmitUpload(db, owner, static_cast<int64_t>(bytes.size()),
        demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads where address = ? and ownerId = ?", { address, owner }));
    demoWrite(db, name, bytes);
    if (!DemoStatement(db, "insert into demo_uploads (address, name, ownerId, bytes, pinned) values (?, ?, ?, ?, 1) "
                           "on conflict (address) do update set ownerId = excluded.ownerId, bytes = excluded.bytes",
            { address, address, owner, static_cast<int64_t>(bytes.size()) }).run())
        throw demoUploadFailed();
}

void demoCountKeptBytes(sqlite3* db, int64_t owner, std::string_view name, size_t bytes)
{
    demoAdmitUpload(db, owner, static_cast<int64_t>(bytes), 0);
    // Not a file of the folder: its address is no path, so the sweep never
    // looks for it there.
    const std::string address = "database:" + std::string(name);
    if (!DemoStatement(db, "insert into demo_uploads (address, name, ownerId, bytes, pinned) values (?, ?, ?, ?, 1)",
            { address, address, owner, static_cast<int64_t>(bytes) }).run())
        throw demoUploadFailed();
}

namespace {

void demoSweepNow(sqlite3* db)
{
    std::filesystem::path folder;
    std::vector<std::string> written;
    {
        auto& registry = demoFileFolders();
        std::lock_guard lock(registry.mutex);
        auto found = registry.folders.find(db);
        if (found == registry.folders.end())
            return;
        folder = found->second.path;
        written.swap(found->second.written);
    }
    std::error_code ec;
    for (const auto& name : written)
        if (!DemoStatement(db, "select 1 from demo_uploads where name = ?", { name }).step())
            std::filesystem::remove(folder / name, ec);
    std::vector<std::pair<std::string, std::string>> unnamed;
    {
        DemoStatement rows(db, "select address, name from demo_uploads where refs <= 0 and pinned = 0");
        while (rows.step())
            unnamed.emplace_back(rows.text(0), rows.text(1));
    }
    // The file first: a run that ends between the two leaves a row the next
    // sweep drops, never a file nothing lists.
    for (const auto& [address, name] : unnamed) {
        if (demoFileNameIsOurs(name))
            std::filesystem::remove(folder / name, ec);
        DemoStatement(db, "delete from demo_uploads where address = ?", { address }).run();
    }
}

}

void demoSweepFiles(sqlite3* db) noexcept
{
    // What a sweep cannot do (memory running out) waits for the next one.
    try {
        demoSweepNow(db);
    } catch (...) {
    }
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
