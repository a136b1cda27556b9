#include "demo/demo_files.h"

#include "demo/demo_support.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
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
    // Never destroyed: a demo held by a static ends while the process
    // exits, after a static made later than it would already be gone.
    static auto* instance = new DemoFileFolders;
    return *instance;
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

// The accounts not yet members of a school, of the users table `u`: in no
// school, heading none, teaching no class, with no child in a class.
constexpr const char* kDemoNewcomer =
    "u.schoolId = 0 and u.schoolMaster = 0 and not exists (select 1 from teaching t where t.userId = u.id)"
    " and not exists (select 1 from guardians g join children k on k.id = g.childId where g.userId = u.id and k.classId <> 0)";

bool demoIsNewcomer(sqlite3* db, int64_t owner)
{
    return DemoStatement(db, (std::string("select 1 from users u where u.id = ? and ") + kDemoNewcomer).c_str(), { owner }).step();
}

// Refuses `adding` bytes of `owner` that would take the person, the new
// accounts together or the whole demo past a bound (`replaced` bytes of
// theirs going at once).
void demoAdmitUpload(sqlite3* db, int64_t owner, int64_t adding, int64_t replaced)
{
    const int64_t perPerson = demoUploadShareOf(db, owner);
    const int64_t inAll = demoBoundSetting("demoUploadBytesInAll", kDemoUploadBytesInAll);
    const int64_t mine = demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads where ownerId = ?", { owner });
    if (mine - replaced + adding > perPerson)
        throw DemoUploadRefused { ScriptedReply::error(507, kDemoUploadsFullCode,
            "你上传的文件已达" + demoMegabytes(perPerson) + "的上限，删去一些再上传") };
    const ScriptedReply full = ScriptedReply::error(507, kDemoUploadsFullCode, "演示服务器的存储空间已满，上传未能保存");
    if (demoIsNewcomer(db, owner)) {
        const int64_t newcomers = demoSum(db, (std::string("select coalesce(sum(bytes), 0) from demo_uploads where ownerId in "
                                                           "(select u.id from users u where ") + kDemoNewcomer + ")").c_str());
        if (newcomers - replaced + adding > inAll / 8)
            throw DemoUploadRefused { full };
    }
    const int64_t all = demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads");
    if (all - replaced + adding > inAll)
        throw DemoUploadRefused { full };
}

// The condition under which a row names its file, written of `row` (a
// trigger's "new" or "old", or the table itself); "1" for a column whose
// every row names it.
std::string demoNamingOf(const DemoFileColumn& named, const std::string& row)
{
    if (!named.naming)
        return "1";
    std::string condition = named.naming;
    for (size_t at = condition.find("row."); at != std::string::npos; at = condition.find("row.", at + row.size() + 1))
        condition.replace(at, 3, row);
    return "(" + condition + ")";
}

// Makes the rows of the column count the files they name: a row added,
// removed (a replacing insert too, triggers running recursively) or
// changed moves the count of the address it names. A column with a naming
// condition is recounted on any change of its row (a message deleted).
void demoCountNamesIn(sqlite3* db, const DemoFileColumn& named)
{
    const std::string table = named.table;
    const std::string column = named.column;
    const std::string trigger = "demo_uploads_" + table + "_" + column;
    const std::string up = "update demo_uploads set refs = refs + 1 where address = new." + column + " and " + demoNamingOf(named, "new") + ";";
    const std::string down = "update demo_uploads set refs = refs - 1 where address = old." + column + " and " + demoNamingOf(named, "old") + ";";
    const std::string changed = named.naming ? " after update on " : " after update of " + column + " on ";
    const std::string sql =
        "create trigger if not exists " + trigger + "_added after insert on " + table + " begin " + up + " end;"
        "create trigger if not exists " + trigger + "_removed after delete on " + table + " begin " + down + " end;"
        "create trigger if not exists " + trigger + "_changed" + changed + table + " begin " + down + up + " end;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw demoUploadFailed();
}

// The first characters of an address, as SQL: whether `what` starts with
// the kind's prefix (a prefix is the demo's own text, with no quote).
std::string demoStartsWithPrefix(const DemoUploadKind& kind, const std::string& what)
{
    return "substr(" + what + ", 1, " + std::to_string(kind.prefix.size()) + ") = '" + std::string(kind.prefix) + "'";
}

// Makes every column of the kind count its files, and a file of a kind
// kept in a table take its row with it as it goes.
void demoCountKind(sqlite3* db, const DemoUploadKind& kind)
{
    for (const auto& named : kind.namedBy)
        demoCountNamesIn(db, named);
    if (!kind.keptIn)
        return;
    const std::string table = kind.keptIn;
    const std::string sql = "create trigger if not exists demo_uploads_kept_in_" + table + " after delete on demo_uploads when "
        + demoStartsWithPrefix(kind, "old.address") + " begin delete from " + table + " where name = old.name; end;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw demoUploadFailed();
}

// Whether a name is of the shape of an upload's: 128 random bits in hex,
// and perhaps an extension.
bool demoIsUploadName(std::string_view name)
{
    const std::string_view stem = name.substr(0, name.find('.'));
    return demoFileNameIsOurs(name) && stem.size() == 32
        && std::all_of(stem.begin(), stem.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Lists the files of the kind its rows name that are not listed yet (a
// school kept from before they were, or from before its kind was): nobody's
// share, unless a count kept for its owner says whose.
void demoListNamedFiles(sqlite3* db, const std::filesystem::path& folder, const DemoUploadKind& kind)
{
    for (const auto& named : kind.namedBy) {
        const std::string column = named.column;
        const std::string sql = "select distinct " + column + " from " + named.table + " where " + demoStartsWithPrefix(kind, column)
            + " and " + column + " not in (select address from demo_uploads)";
        std::vector<std::string> addresses;
        {
            DemoStatement rows(db, sql.c_str());
            while (rows.step())
                addresses.push_back(rows.text(0));
        }
        for (const auto& address : addresses) {
            std::string_view name = std::string_view(address).substr(kind.prefix.size());
            if (!name.ends_with(kind.suffix))
                continue;
            name.remove_suffix(kind.suffix.size());
            int64_t bytes = -1;
            int64_t owner = 0;
            if (kind.keptIn) {
                name = name.substr(0, name.find('.'));
                DemoStatement kept(db, ("select length(bytes) from " + std::string(kind.keptIn) + " where name = ?").c_str(), { std::string(name) });
                if (kept.step())
                    bytes = kept.integer(0);
                DemoStatement counted(db, "select ownerId, bytes from demo_uploads where address = ?", { "database:" + std::string(name) });
                if (counted.step()) {
                    owner = counted.integer(0);
                    bytes = counted.integer(1);
                }
            } else if (demoFileNameIsOurs(name)) {
                std::error_code ec;
                const auto path = folder / std::string(name);
                if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
                    bytes = static_cast<int64_t>(std::filesystem::file_size(path, ec));
                if (ec)
                    bytes = -1;
            }
            if (bytes >= 0)
                DemoStatement(db, "insert or ignore into demo_uploads (address, name, ownerId, bytes) values (?, ?, ?, ?)",
                    { address, std::string(name), owner, bytes }).run();
        }
    }
}

// Counts anew what names each listed file, once for each column however
// many kinds name it.
void demoRecount(sqlite3* db, std::span<const DemoUploadKind> kinds)
{
    DemoStatement(db, "update demo_uploads set refs = 0").run();
    std::vector<std::string> counted;
    for (const auto& kind : kinds)
        for (const auto& named : kind.namedBy) {
            const std::string key = std::string(named.table) + "." + named.column;
            if (std::find(counted.begin(), counted.end(), key) != counted.end())
                continue;
            counted.push_back(key);
            const std::string sql = "update demo_uploads set refs = refs + n.count from (select " + std::string(named.column)
                + " as address, count(*) as count from " + named.table + " where " + demoNamingOf(named, named.table) + " group by "
                + named.column + ") as n where n.address = demo_uploads.address";
            DemoStatement(db, sql.c_str()).run();
        }
}

// Takes out what nothing lists: files of the folder of an upload's shape,
// and rows of the tables files are kept in.
void demoDropUnlisted(sqlite3* db, const std::filesystem::path& folder, std::span<const DemoUploadKind> kinds)
{
    for (const auto& kind : kinds)
        if (kind.keptIn)
            DemoStatement(db, ("delete from " + std::string(kind.keptIn) + " where name not in (select name from demo_uploads where "
                + demoStartsWithPrefix(kind, "address") + ")").c_str()).run();
    std::vector<std::string> unlisted;
    std::error_code ec;
    for (auto entry = std::filesystem::directory_iterator(folder, ec); !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        std::error_code statusError;
        if (demoIsUploadName(name) && entry->symlink_status(statusError).type() == std::filesystem::file_type::regular
            && !DemoStatement(db, "select 1 from demo_uploads where name = ?", { name }).step())
            unlisted.push_back(name);
    }
    for (const auto& name : unlisted)
        std::filesystem::remove(folder / name, ec);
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

std::optional<std::string> demoFileFolderRefusal(const std::filesystem::path& folder)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return folder.string() + " cannot be looked at (" + std::strerror(errno) + "): the demo keeps its files in a folder of that name"
                                 " (make the data home readable to you, or choose another with --home)";
    }
    if (S_ISLNK(status.st_mode))
        return folder.string() + " is a symbolic link: the demo keeps its files only in a folder of its own and changes nothing"
                                 " a link points to (remove the link or move it elsewhere, then start the demo again)";
    if (!S_ISDIR(status.st_mode))
        return folder.string() + " is a file, not a folder: the demo keeps its files in a folder of that name and removes nothing"
                                 " it did not make (move the file elsewhere or remove it, then start the demo again)";
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        return folder.string() + " cannot be read (" + std::strerror(errno) + "): the demo keeps its files in that folder"
                                 " (give it back to its owner with chmod 700, or move it elsewhere, then start the demo again)";
    return std::nullopt;
}

std::optional<std::string> demoClearFileFolder(const std::filesystem::path& folder)
{
    if (auto refusal = demoFileFolderRefusal(folder))
        return refusal;
    std::vector<std::filesystem::path> made;
    std::error_code ec;
    for (auto entry = std::filesystem::directory_iterator(folder, ec); !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
        std::error_code statusError;
        if (demoFileNameIsOurs(entry->path().filename().string())
            && entry->symlink_status(statusError).type() == std::filesystem::file_type::regular)
            made.push_back(entry->path());
    }
    for (const auto& path : made)
        std::filesystem::remove(path, ec);
    return std::nullopt;
}

std::optional<std::string> demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder, std::span<const DemoUploadKind> kinds)
{
    if (auto refusal = demoFileFolderRefusal(folder))
        return refusal;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Made owner-only through a descriptor that follows no link, so only
    // the demo's own folder ever changes.
    const int descriptor = ec ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = ec ? ec.value() : errno;
    const bool owned = descriptor >= 0 && ::fchmod(descriptor, 0700) == 0;
    const int ownError = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!owned)
        return "cannot make the demo's file folder " + folder.string() + " (" + std::strerror(descriptor < 0 ? openError : ownError)
            + "): make the data home writable to you, or choose another with --home";
    // A replacing insert removes a row as a delete does: its triggers run.
    if (sqlite3_exec(db, "PRAGMA recursive_triggers = ON;", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, kDemoUploadsSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return "cannot keep the list of the demo's files";
    {
        auto& registry = demoFileFolders();
        std::lock_guard lock(registry.mutex);
        registry.folders[db] = { folder, {} };
    }
    // The list made whole at each start: every column counts from now on,
    // what a school kept from before has is listed and counted anew, and
    // what nothing names goes (with what a run ended before removing).
    try {
        sqlite3_exec(db, "savepoint demo_files_start", nullptr, nullptr, nullptr);
        for (const auto& kind : kinds) {
            demoCountKind(db, kind);
            demoListNamedFiles(db, folder, kind);
        }
        DemoStatement(db, "delete from demo_uploads where address like 'database:%'").run();
        demoRecount(db, kinds);
        demoDropUnlisted(db, folder, kinds);
        sqlite3_exec(db, "release demo_files_start", nullptr, nullptr, nullptr);
    } catch (...) {
        sqlite3_exec(db, "rollback to demo_files_start", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "release demo_files_start", nullptr, nullptr, nullptr);
        demoForgetFileFolder(db);
        return "cannot keep the list of the demo's files";
    }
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
    demoCountKind(db, kind);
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

void demoListKeptUpload(sqlite3* db, int64_t owner, const DemoUploadKind& kind, std::string_view name,
    std::string_view address, size_t bytes)
{
    demoAdmitUpload(db, owner, static_cast<int64_t>(bytes), 0);
    demoCountKind(db, kind);
    if (!DemoStatement(db, "insert into demo_uploads (address, name, ownerId, bytes) values (?, ?, ?, ?)",
            { std::string(address), std::string(name), owner, static_cast<int64_t>(bytes) }).run())
        throw demoUploadFailed();
}

int64_t demoUploadShareOf(sqlite3* db, int64_t owner)
{
    const int64_t perPerson = demoBoundSetting("demoUploadBytesPerPerson", kDemoUploadBytesPerPerson);
    if (!demoIsNewcomer(db, owner))
        return perPerson;
    return std::min(perPerson, demoBoundSetting("demoUploadBytesPerNewcomer", kDemoUploadBytesPerNewcomer));
}

int64_t demoUploadBytesOf(sqlite3* db, std::string_view address)
{
    return demoSum(db, "select coalesce(sum(bytes), 0) from demo_uploads where address = ?", { std::string(address) });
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
        // A file kept in a table goes with its row (a trigger of its kind);
        // its random name is that of no file in the folder.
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

std::optional<ScriptedReply> demoServeUpload(sqlite3* db, const DemoUploadKind& kind, std::string_view name, std::string contentType)
{
    if (!demoFileNameIsOurs(name) || kind.keptIn)
        return std::nullopt;
    const std::string address = std::string(kind.prefix) + std::string(name) + std::string(kind.suffix);
    if (!DemoStatement(db, "select 1 from demo_uploads where address = ? and name = ?", { address, std::string(name) }).step())
        return std::nullopt;
    return demoServeFile(db, name, std::move(contentType));
}

int64_t demoBoundSetting(std::string_view key, int64_t fallback)
{
    const auto text = platform::Settings::shared().value(key);
    int64_t value = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc() || value <= 0)
        return fallback;
    return value;
}

}
