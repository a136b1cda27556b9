#include "demo/demo_backend.h"
#include "demo/areas/class_chat.h"
#include "demo/areas/verification_codes.h"

#include "demo/demo_files.h"
#include "demo/demo_support.h"

#include "platform/foundation/crypto.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/utf8.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

namespace sprout {

namespace {

using nlohmann::json;

constexpr size_t kDemoFetchLimit = 500;
// The text one page of fetched chat messages holds at most: what no number
// of long messages takes past (the rest come with the next fetch).
constexpr size_t kDemoFetchBytes = size_t(1) << 20;
// A chat text as its input bar lets a person type it.
constexpr size_t kDemoLongestChatText = 500;

// The whole text body's bound (past it a request is refused as too much
// whatever its fields): the limit of a field its route measures itself.
constexpr size_t kDemoNameCountedByItsRoute = kDemoLongestTextBody;

// The limits the screens give the texts they send, where they give one;
// every other text has kDemoLongestText.
constexpr DemoTextLimit kDemoTextLimits[] = {
    // A chat text, the whole body, as its input bar takes it (a card's body
    // is JSON, whose texts have the common limit).
    { "PUT", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", "", kDemoLongestChatText },
    // Replies under a show, a notice or an album, and to a task.
    { "POST", "/api/rest/lumo/show/v40/{showId}/reply/create", "content", 200 },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/reply/{momentId}", "content", 200 },
    { "PUT", "/api/rest/v3/school/class/moment/reply/{momentId}", "content", 200 },
    // A growth record's text.
    { "PUT", "/api/rest/lumo/show/v40/create", "content", 500 },
    // A notice's title and its pictures' captions.
    { "POST", "/api/rest/v3/school/class/moment/{classId}/create", "title", 50 },
    { "POST", "/api/rest/v3/school/class/moment/{classId}/create", "description", 1000 },
    { "POST", "/api/rest/v4/school/class/notice/{momentId}/edit", "title", 50 },
    { "POST", "/api/rest/v4/school/class/notice/{momentId}/edit", "description", 1000 },
    // The composer's title, of a topic post and of a parent-child task.
    { "POST", "/api/rest/topic/v40/create/topic_post", "title", 50 },
    { "POST", "/api/rest/topic/v40/edit/topic_post", "title", 50 },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/weektask/create", "title", 50 },
    // The captions sent with each picture of a class moment or a notice.
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/create/{momentId}/picture", "description", 1000 },
    { "PUT", "/api/rest/v4/school/class/notice/create/{momentId}/picture", "description", 1000 },
    { "POST", "/api/rest/v4/school/class/notice/edit/{pictureId}/picture", "description", 1000 },
    // The reason a class moment is deleted for.
    { "POST", "/api/rest/v3/school/class/moment/delete/{momentId}", "reason", 100 },
    // A reading experience of a picture book.
    { "POST", "/api/rest/v4/book/reply/save", "content", 500 },
    // Feedback and a consultation's message.
    { "POST", "/api/rest/v2/user/feedback", "content", 500 },
    { "PUT", "/api/rest/v4/user/feedback/send", "content", 500 },
    // A family's reply to the week's summary: cut at 300 with "..." after.
    { "POST", "/api/rest/v2/class/weeksummary/{classId}/save/{childId}", "parentSaid", 303 },
    // Names their routes count themselves, trimmed, against the shorter
    // limit of a name, and refuse in words that name the field ("名字不能超
    // 过100个字"): a name past the common limit is refused in those words too.
    { "POST", "/api/rest/v4/user/register", "displayName", kDemoNameCountedByItsRoute },
    { "PUT", "/api/rest/v1/user/displayname", "", kDemoNameCountedByItsRoute },
    { "PUT", "/api/rest/v1/relation/child/create", "displayName", kDemoNameCountedByItsRoute },
    { "POST", "/api/rest/v1/relation/child/update", "displayName", kDemoNameCountedByItsRoute },
    { "POST", "/api/rest/v1/family/join", "displayName", kDemoNameCountedByItsRoute },
    { "PUT", "/api/rest/v3/school/teacher/create", "name", kDemoNameCountedByItsRoute },
};

constexpr const char* kDemoPicturePrefix = "/demo/pictures/";

// A picture of the fixture's folder by its file name; only plain names, and
// a symbolic link only to a file of the folder itself, so no address
// reaches outside the folder.
ScriptedReply demoPicture(const std::filesystem::path& folder, std::string_view name)
{
    // The application asks for a size after "@!"; every size is the one file.
    name = name.substr(0, name.find("@!"));
    bool plain = !name.empty() && name.front() != '.'
        && std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'; });
    std::optional<std::filesystem::path> file;
    if (plain) {
        std::error_code ec;
        const auto root = std::filesystem::canonical(folder, ec);
        auto resolved = ec ? std::filesystem::path() : std::filesystem::canonical(root / std::string(name), ec);
        if (!ec && resolved.parent_path() == root)
            file = std::move(resolved);
    }
    auto bytes = file ? platform::readFileContents(*file) : std::nullopt;
    if (!bytes)
        return ScriptedReply::error(404, 404, "没有这张图片");
    return ScriptedReply::text(std::move(*bytes), 200, name.ends_with(".png") ? "image/png" : "application/octet-stream");
}

}

std::filesystem::path DemoBackend::defaultFixture()
{
    const std::filesystem::path fixture = std::filesystem::path("demo") / "school.sql";
    if (auto configured = platform::Settings::shared().value("resourcesDirectory"))
        return std::filesystem::path(*configured) / fixture;
    // An installed binary carries its resources beside it; a development
    // build reads them from the source tree.
    std::error_code ec;
    auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "resources" / fixture;
    if (!ec && std::filesystem::exists(beside, ec))
        return beside;
    return std::filesystem::path(SPROUT_SOURCE_RESOURCES) / fixture;
}

namespace {

// Runs a fixture's SQL; the reason when it does not load.
std::optional<std::string> demoRunFixture(sqlite3* db, const std::filesystem::path& file, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return std::nullopt;
    std::string reason = "the demo data " + file.string() + " does not load: " + (message ? message : "unknown error");
    sqlite3_free(message);
    return reason;
}

using DemoFixtures = std::vector<std::pair<std::filesystem::path, std::string>>;

// The school's fixture and the areas' own beside it, in name order; the
// reason when the school's is missing.
std::optional<std::string> demoListFixtures(const std::filesystem::path& fixture, std::vector<std::filesystem::path>& files)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fixture, ec))
        return "cannot read the demo data " + fixture.string();
    files.push_back(fixture);
    std::vector<std::filesystem::path> extras;
    for (const auto& entry : std::filesystem::directory_iterator(fixture.parent_path(), ec))
        if (entry.path().extension() == ".sql" && entry.path().filename() != fixture.filename())
            extras.push_back(entry.path());
    std::sort(extras.begin(), extras.end());
    files.insert(files.end(), extras.begin(), extras.end());
    return std::nullopt;
}

// The fixtures' contents, in the same order; the reason when one cannot be
// read.
std::optional<std::string> demoReadFixtures(const std::vector<std::filesystem::path>& files, DemoFixtures& fixtures)
{
    for (const auto& file : files) {
        auto sql = platform::readFileContents(file);
        if (!sql)
            return "cannot read the demo data " + file.string();
        fixtures.emplace_back(file, std::move(*sql));
    }
    return std::nullopt;
}

// A file changed less than this before now may change again without its
// modification time moving (the file system's clock ticks coarsely), so
// its contents go into the fingerprint instead.
constexpr auto kDemoFixtureSettled = std::chrono::seconds(2);

// What the fixtures are, as one fingerprint: a kept school made from other
// fixtures (the program was updated since) is made afresh. Each file counts
// by its name, size and modification time, which every edit moves, so a
// start does not read them; one changed just now counts by its contents.
std::optional<std::string> demoFixturesFingerprint(const std::vector<std::filesystem::path>& files, std::string& fingerprint)
{
    std::string all;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& file : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        const auto modified = ec ? decltype(now)() : std::filesystem::last_write_time(file, ec);
        if (ec)
            return "cannot read the demo data " + file.string();
        all += file.filename().string() + '\n' + std::to_string(size) + '\n';
        if (now - modified < kDemoFixtureSettled) {
            auto sql = platform::readFileContents(file);
            if (!sql)
                return "cannot read the demo data " + file.string();
            all += "contents " + platform::md5Hex(*sql) + '\n';
        } else {
            all += "modified " + std::to_string(modified.time_since_epoch().count()) + '\n';
        }
    }
    fingerprint = platform::md5Hex(all);
    return std::nullopt;
}

// The fixtures write their times relative to SQLite's 'now', which each
// statement reads afresh: two rows meant to share a time (in two inserts)
// would share it or not by whether the seed crossed a millisecond (or a
// second) between them, so a list paged by time would cut its pages
// differently from one run to the next, and more often on a busy machine.
// While a seed runs on a thread, every statement of it reads the one
// instant the seed pinned; otherwise the system's clock answers.
thread_local int64_t t_seedJulianMs = 0;
sqlite3_vfs* s_systemVfs = nullptr;

// Milliseconds from the Julian day epoch to the Unix epoch.
constexpr int64_t kJulianUnixEpochMs = 210866760000000;

int demoSeedCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    if (t_seedJulianMs == 0)
        return s_systemVfs->xCurrentTimeInt64(s_systemVfs, now);
    *now = t_seedJulianMs;
    return SQLITE_OK;
}

int demoSeedCurrentTime(sqlite3_vfs* vfs, double* now)
{
    sqlite3_int64 ms = 0;
    const int rc = demoSeedCurrentTimeInt64(vfs, &ms);
    *now = static_cast<double>(ms) / 86400000.0;
    return rc;
}

// The system's file layer under another name, with the seed's clock.
const char* demoSeedVfs()
{
    static const char* name = [] {
        s_systemVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *s_systemVfs;
        vfs.zName = "sprout-demo-seed";
        vfs.pNext = nullptr;
        vfs.xCurrentTime = demoSeedCurrentTime;
        if (vfs.iVersion >= 2)
            vfs.xCurrentTimeInt64 = demoSeedCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
    }();
    return name;
}

// An empty database in memory, for a seed.
bool demoOpenSeedDatabase(sqlite3** db)
{
    return sqlite3_open_v2(":memory:", db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, demoSeedVfs()) == SQLITE_OK;
}

struct DemoSeedClock {
    explicit DemoSeedClock(int64_t unixMs) { t_seedJulianMs = unixMs + kJulianUnixEpochMs; }
    ~DemoSeedClock() { t_seedJulianMs = 0; }
    DemoSeedClock(const DemoSeedClock&) = delete;
    DemoSeedClock& operator=(const DemoSeedClock&) = delete;
};

// Seeds an empty database from the fixtures: the school's, its history
// shifted to end just before now, then the areas', all at one instant.
std::optional<std::string> demoSeed(sqlite3* db, const std::vector<std::filesystem::path>& files)
{
    DemoFixtures fixtures;
    if (auto failed = demoReadFixtures(files, fixtures))
        return failed;
    const int64_t now = demoNowMs();
    const DemoSeedClock pinned(now);
    if (auto failed = demoRunFixture(db, fixtures.front().first, fixtures.front().second))
        return failed;
    DemoStatement base(db, "select base from demo_clock");
    int64_t shift = base.step() ? now - kDemoDayMs - base.integer(0) : 0;
    for (const char* sql : { "update users set updateTime = updateTime + ?",
                             "update chat_messages set sendTime = sendTime + ?, updateTime = updateTime + ?",
                             "update class_moments set updateTime = updateTime + ?" }) {
        std::vector<DemoValue> values(std::string_view(sql).find("sendTime") != std::string_view::npos ? 2 : 1, shift);
        if (!DemoStatement(db, sql, values).run())
            return "the demo data " + fixtures.front().first.string() + " lacks its times";
    }
    // The areas' fixtures run after the shift, so their times are written
    // relative to now.
    for (size_t i = 1; i < fixtures.size(); ++i)
        if (auto failed = demoRunFixture(db, fixtures[i].first, fixtures[i].second))
            return failed;
    return std::nullopt;
}

// The fingerprint a kept school was made from; empty when the file holds
// none (not a demo school, or one from before the fingerprint).
std::string demoKeptFingerprint(sqlite3* db)
{
    DemoStatement kept(db, "select fingerprint from demo_kept");
    return kept.step() ? kept.text(0) : std::string();
}

// The port a kept school last listened on; 0 when it has none yet.
int demoKeptPort(sqlite3* db)
{
    DemoStatement kept(db, "select port from demo_port");
    return kept.step() ? static_cast<int>(kept.integer(0)) : 0;
}

// Worth keeping only as a hint: a school whose port cannot be written
// just listens elsewhere next time.
void demoKeepPort(sqlite3* db, int port)
{
    if (DemoStatement(db, "create table if not exists demo_port (port integer not null)").run()
        && DemoStatement(db, "delete from demo_port").run())
        DemoStatement(db, "insert into demo_port (port) values (?)", { int64_t(port) }).run();
}

// Makes the school in the file afresh: seeded in memory (marked with the
// fixtures' fingerprint when one is given) and written whole to a file
// beside it that then takes its name, so a start that fails half-way
// never leaves a half-made school behind; then opens it.
std::optional<std::string> demoMakeSchool(sqlite3** db, const std::filesystem::path& file,
    const std::vector<std::filesystem::path>& fixtures, const std::string* fingerprint)
{
    std::error_code ec;
    if (!demoOpenSeedDatabase(db))
        return "cannot open the demo database";
    if (auto failed = demoSeed(*db, fixtures))
        return failed;
    if (fingerprint
        && (!DemoStatement(*db, "create table demo_kept (fingerprint text not null)").run()
            || !DemoStatement(*db, "insert into demo_kept (fingerprint) values (?)", { *fingerprint }).run()))
        return "cannot mark the demo database";
    std::filesystem::path fresh = file;
    fresh += ".new";
    std::filesystem::remove(fresh, ec);
    // Made empty and owner-only first, as the rest of the data home is:
    // the copy takes the file as it finds it.
    (void)platform::createPrivateFile(fresh);
    if (!DemoStatement(*db, "vacuum into ?", { fresh.string() }).run())
        return "cannot write the demo database " + fresh.string();
    demoCloseDatabase(*db);
    *db = nullptr;
    // A log left by the school being replaced must not be read into the new one.
    std::filesystem::remove(file.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    std::filesystem::rename(fresh, file, ec);
    if (ec)
        return "cannot keep the demo database " + file.string() + ": " + ec.message();
    if (sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return "cannot open the demo database " + file.string();
    return std::nullopt;
}

// Opens the school kept in the file when it was made from these fixtures;
// else makes it afresh.
std::optional<std::string> demoOpenKept(sqlite3** db, const std::filesystem::path& file,
    const std::vector<std::filesystem::path>& fixtures, bool& resumed)
{
    std::string fingerprint;
    if (auto failed = demoFixturesFingerprint(fixtures, fingerprint))
        return failed;
    std::error_code ec;
    resumed = false;
    if (std::filesystem::exists(file, ec)) {
        if (sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && demoKeptFingerprint(*db) == fingerprint) {
            resumed = true;
            return std::nullopt;
        }
        demoCloseDatabase(*db);
        *db = nullptr;
    }
    return demoMakeSchool(db, file, fixtures, &fingerprint);
}

// The times the update clock hands out, by table and column. The clock
// starts past every one of them: a school kept from an earlier run, whose
// clock may have run ahead of the wall's or been moved by a test, or
// fixtures that date a row a moment ahead, never see a later change dated
// before what a phone already holds. A table an area's fixtures lack adds
// nothing.
constexpr std::pair<const char*, const char*> kDemoStampedTimes[] = {
    { "users", "updateTime" },
    { "chat_messages", "updateTime" },
    { "chat_messages", "sendTime" },
    { "class_moments", "updateTime" },
    { "inbox_messages", "updateTime" },
    { "inbox_messages", "createTime" },
    { "inbox_replies", "createTime" },
    { "notices_albums_replies", "updateTime" },
    { "course_tasks_replies", "updateTime" },
    { "favourites", "updateTime" },
    { "launch_promotions", "updateTime" },
    { "picture_books_replies", "updateTime" },
    { "kindergarten_descriptions", "updateTime" },
    { "kindergarten_profiles", "updateTime" },
    { "growth_records", "createTime" },
    { "growth_record_likes", "createTime" },
    { "growth_record_visits", "createTime" },
    { "growth_record_replies", "createTime" },
    { "show_feed_replies", "createTime" },
    { "topics_posts", "createTime" },
    { "profile_card_follows", "followTime" },
    { "profile_card_visits", "visitTime" },
    { "profile_card_fan_visits", "visitTime" },
};

void demoStartClock(sqlite3* db)
{
    int64_t newest = 0;
    for (const auto& [table, column] : kDemoStampedTimes) {
        DemoStatement stored(db, (std::string("select max(") + column + ") from " + table).c_str());
        if (stored.step())
            newest = std::max(newest, stored.integer(0));
    }
    demoRaiseClock(db, newest);
}

// Every kind of file the areas keep.
std::vector<DemoUploadKind> demoUploadKinds()
{
    std::vector<DemoUploadKind> kinds;
    for (const auto& area : demoAreas())
        kinds.insert(kinds.end(), area.uploads.begin(), area.uploads.end());
    return kinds;
}

// The temporary folders of a school of one run and of its files: the
// prefix and mkdtemp's six letters.
constexpr std::string_view kDemoTemporaryPrefixes[] = { "sprout-demo-school-", "sprout-demo-files-" };
// Made in such a folder once its lock is held.
constexpr const char* kDemoHeldMark = "held";

bool demoIsTemporaryName(std::string_view name)
{
    for (std::string_view prefix : kDemoTemporaryPrefixes)
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            return true;
    return false;
}

// A temporary folder of this run's own, locked for as long as `lock` is
// held (a lock goes with its process, however that ends) and marked once
// locked: a folder found unmarked may be one being made, or one of a demo
// that kept no lock, and is left alone.
std::optional<std::filesystem::path> demoMakeTemporaryFolder(std::string_view prefix, FileHandle& lock)
{
    std::error_code ec;
    std::string folder = (std::filesystem::temp_directory_path(ec) / (std::string(prefix) + "XXXXXX")).string();
    if (ec || !::mkdtemp(folder.data()))
        return std::nullopt;
    lock = FileHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int mark = lock.isOpen() && ::flock(lock.fd(), LOCK_EX) == 0
        ? ::openat(lock.fd(), kDemoHeldMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR)
        : -1;
    if (mark < 0) {
        std::filesystem::remove_all(folder, ec);
        lock = FileHandle();
        return std::nullopt;
    }
    ::close(mark);
    return std::filesystem::path(folder);
}

// Removes the temporary folders of demos whose process is gone (killed
// with -9, say, which leaves a school of about 10 MB): only folders of
// those names, this user's, never through a link, marked as held and
// held by no one now. The mark goes last, so a removal cut short is
// finished by the next start.
void demoRemoveAbandonedFolders()
{
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    const int parent = ec ? -1 : ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    for (const std::string& name : platform::folderEntries(parent)) {
        if (!demoIsTemporaryName(name))
            continue;
        const FileHandle folder(platform::openChildFolder(parent, name));
        struct stat own {};
        struct stat mark {};
        if (!folder.isOpen() || ::fstat(folder.fd(), &own) != 0 || own.st_uid != ::geteuid()
            || ::flock(folder.fd(), LOCK_EX | LOCK_NB) != 0
            || ::fstatat(folder.fd(), kDemoHeldMark, &mark, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(mark.st_mode))
            continue;
        for (const std::string& entry : platform::folderEntries(folder.fd()))
            if (entry != kDemoHeldMark)
                platform::removeFolderEntry(folder.fd(), entry);
        ::unlinkat(folder.fd(), kDemoHeldMark, 0);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
    ::close(parent);
}

// How long a connection waits for the school's file when another holds it
// (a reader beginning as the log is checkpointed, say).
constexpr int kDemoBusyMs = 5000;

// The write-ahead log's bound (the setting "demoLogFoldBytes"): past it the
// log is folded into the school's file and cut to nothing, new reads held
// back for the moment that takes.
constexpr int64_t kDemoLogFoldBytes = 8 << 20;
// What the log's file keeps when it starts over by itself (SQLite cuts it
// back to this at the next commit), so it does not stay at its largest.
constexpr int kDemoLogKeptBytes = 4 << 20;
// The length, in frames, at which a commit copies what it can of the log
// into the file without waiting for anyone (SQLite's own default).
constexpr int kDemoLogCopyFrames = 1000;
// How long a fold waits for the reads open to end; when they have not, the
// log is folded once it has grown by as much again.
constexpr auto kDemoFoldPatience = std::chrono::seconds(2);

// A reader's authorizer: what only reads passes; anything else marks the
// reader as having wanted to write and is refused, so its statement is not
// made (DemoStatement throws DemoWriteNeeded).
int demoReaderAuthorizer(void* wanted, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    default:
        *static_cast<bool*>(wanted) = true;
        return SQLITE_DENY;
    }
}

}

struct DemoBackend::Reader {
    sqlite3* db { nullptr };
    // Whether the request being answered tried to change the school.
    bool wantedWrite { false };
};

namespace {

// The sessions whose users are known, bounded: past so many, what is known
// starts afresh, and the requests of a session not known again meanwhile
// wait in its own queue.
constexpr size_t kDemoPeopleKept = 1 << 16;
// The most of a sign-in's body read on the I/O thread for the account it names.
constexpr size_t kDemoSignInBodyLooked = 4096;
constexpr const char* kDemoSignInPath = "/api/rest/v4/login";

bool demoIsSignIn(const RecordedRequest& request)
{
    return request.method == "PUT" && request.path == kDemoSignInPath;
}

}

class DemoBackend::People {
public:
    void noteSession(const std::string& sessionKey, int64_t userId)
    {
        std::lock_guard lock(m_mutex);
        if (m_bySession.size() >= kDemoPeopleKept && !m_bySession.contains(sessionKey))
            m_bySession.clear();
        m_bySession[sessionKey] = userId;
    }
    bool knowsSession(const std::string& sessionKey)
    {
        std::lock_guard lock(m_mutex);
        return m_bySession.contains(sessionKey);
    }

    // Who a request is for: the user of its session, as far as the
    // sessions seen say, or the account a sign-in names, whether or not
    // there is one (its sign-ins wait behind each other however they end);
    // "" otherwise.
    std::string personOf(const RecordedRequest& request)
    {
        if (auto session = request.queryValue("sessionKey")) {
            std::lock_guard lock(m_mutex);
            auto found = m_bySession.find(*session);
            return found == m_bySession.end() ? std::string() : "user " + std::to_string(found->second);
        }
        if (!demoIsSignIn(request) || request.body.size() > kDemoSignInBodyLooked)
            return {};
        const json body = request.jsonBody();
        if (!body.is_object() || !body.value("account", json()).is_string())
            return {};
        return "account " + body["account"].get<std::string>();
    }

private:
    std::mutex m_mutex;
    // guarded by m_mutex
    std::unordered_map<std::string, int64_t> m_bySession;
};

DemoBackend::DemoBackend()
    : m_people(std::make_unique<People>())
{
}

std::unique_ptr<DemoBackend> DemoBackend::start(const std::filesystem::path& fixture, std::string* error,
    const std::filesystem::path& keptFile, const LoopbackLimits& limits)
{
    auto fail = [error](std::string reason) -> std::unique_ptr<DemoBackend> {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    std::vector<std::filesystem::path> fixtures;
    if (auto failed = demoListFixtures(fixture, fixtures))
        return fail(*failed);
    demoRemoveAbandonedFolders();
    std::unique_ptr<DemoBackend> demo(new DemoBackend());
    if (keptFile.empty()) {
        // A school of this run alone is a file too, in a folder of its own
        // that goes with the demo, so that its reads run side by side.
        auto folder = demoMakeTemporaryFolder(kDemoTemporaryPrefixes[0], demo->m_schoolFolderLock);
        if (!folder)
            return fail("cannot make a folder for the demo's school");
        demo->m_schoolFolder = *folder;
        demo->m_schoolFile = demo->m_schoolFolder / "school.sqlite";
        if (auto failed = demoMakeSchool(&demo->m_db, demo->m_schoolFile, fixtures, nullptr))
            return fail(*failed);
    } else if (auto failed = demoOpenKept(&demo->m_db, keptFile, fixtures, demo->m_resumed)) {
        return fail(*failed);
    } else {
        demo->m_schoolFile = keptFile;
    }
    // Each request is its own transaction: with a write-ahead log and
    // normal syncing a commit appends to the log without waiting for the
    // disk, and a killed process still keeps every committed change; only
    // a power loss can drop the last few, which for a demo school is fine.
    // A school of this run alone needs no syncing at all. The log also lets
    // readers read while a change is made.
    const char* journal = keptFile.empty() ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
                                           : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
    sqlite3_exec(demo->m_db, journal, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(demo->m_db, kDemoBusyMs);
    sqlite3_exec(demo->m_db, ("PRAGMA journal_size_limit = " + std::to_string(kDemoLogKeptBytes)).c_str(), nullptr, nullptr, nullptr);
    {
        DemoStatement pageSize(demo->m_db, "pragma page_size");
        const int64_t bytes = pageSize.step() ? std::max<int64_t>(pageSize.integer(0), 512) : 4096;
        const int64_t foldBytes = std::min<int64_t>(demoBoundSetting("demoLogFoldBytes", kDemoLogFoldBytes), int64_t { 1 } << 30);
        demo->m_logFramesBound = static_cast<int>(std::max<int64_t>(foldBytes / bytes, 1));
        demo->m_logFramesToFold = demo->m_logFramesBound;
    }
    sqlite3_wal_hook(demo->m_db, &DemoBackend::logCommitted, demo.get());
    demoStartClock(demo->m_db);
    // Uploaded files live beside a kept school (and go with it when it is
    // made afresh), else in a folder of this run's own.
    if (keptFile.empty()) {
        auto folder = demoMakeTemporaryFolder(kDemoTemporaryPrefixes[1], demo->m_filesFolderLock);
        if (!folder)
            return fail("cannot make a folder for the demo's files");
        demo->m_filesFolder = *folder;
        demo->m_filesTemporary = true;
    } else {
        demo->m_filesFolder = keptFilesIn(keptFile.parent_path());
        // The files of the school replaced go with it; anything else found
        // there (a file, a link in the folder's place) stays, and stops it.
        if (!demo->m_resumed)
            if (auto failed = demoClearFileFolder(demo->m_filesFolder))
                return fail(*failed);
    }
    if (auto failed = demoUseFileFolder(demo->m_db, demo->m_filesFolder, demoUploadKinds()))
        return fail(*failed);
    // A fresh salt each run: nothing secret is built in, and the
    // application is handed the same one.
    demo->m_fixtureFolder = fixture.parent_path();
    DemoBackend* self = demo.get();
    // A kept school listens where it listened last when it can: the
    // addresses of its pictures are then the same from run to run, so the
    // application's picture cache finds them instead of fetching and
    // storing each again under a new port.
    const int lastPort = keptFile.empty() ? 0 : demoKeptPort(demo->m_db);
    demo->m_server = std::make_unique<LoopbackServer>(demoRandomText(7), [self](const RecordedRequest& request) { return self->handle(request); },
        limits, lastPort);
    if (demo->m_server->port() == 0)
        return fail("the demo back end cannot listen on 127.0.0.1");
    if (!keptFile.empty() && demo->m_server->port() != lastPort)
        demoKeepPort(demo->m_db, demo->m_server->port());
    // A person's requests wait behind each other, whichever of their
    // sessions or sign-ins they come by, and their replies hold one share
    // of the server's memory. The sessions a kept school holds from before
    // are theirs from the start (an account holds a few at most).
    {
        DemoStatement sessions(demo->m_db, "select sessionKey, userId from sessions");
        while (sessions.step())
            demo->m_people->noteSession(sessions.text(0), sessions.integer(1));
    }
    demo->m_server->setPersonOf([self](const RecordedRequest& request) { return self->m_people->personOf(request); });
    // Its pictures, files and pages are fetched as plain addresses (GET or
    // HEAD outside the API, with no body); every other request unsigned is
    // refused by the server itself, an upload before its body is read.
    demo->m_server->setUnsignedAllowed([](const RecordedRequest& head) {
        const std::string length = head.header("Content-Length");
        return (head.method == "GET" || head.method == "HEAD") && !head.path.starts_with("/api/") && (length.empty() || length == "0")
            && !head.hasHeader("Transfer-Encoding");
    });
    return demo;
}

DemoBackend::~DemoBackend()
{
    m_server.reset();
    // The readers first: the last connection to close folds the log into
    // the school's file.
    for (const auto& reader : m_readers) {
        demoForgetFileFolder(reader->db);
        demoCloseDatabase(reader->db);
    }
    m_readers.clear();
    demoForgetFileFolder(m_db);
    if (m_db)
        demoCloseDatabase(m_db);
    std::error_code ec;
    if (m_filesTemporary)
        std::filesystem::remove_all(m_filesFolder, ec);
    if (!m_schoolFolder.empty())
        std::filesystem::remove_all(m_schoolFolder, ec);
}

DemoBackend::Reader* DemoBackend::takeReader()
{
    {
        std::lock_guard lock(m_readersMutex);
        if (!m_freeReaders.empty()) {
            Reader* reader = m_freeReaders.back();
            m_freeReaders.pop_back();
            return reader;
        }
    }
    auto reader = std::make_unique<Reader>();
    if (sqlite3_open_v2(m_schoolFile.c_str(), &reader->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(reader->db);
        return nullptr;
    }
    sqlite3_busy_timeout(reader->db, kDemoBusyMs);
    {
        // Its kept files are found as the writing connection's are; the
        // list is made whole as at the start, with nothing changing it
        // meanwhile, so it finds it whole and changes nothing.
        std::lock_guard lock(m_dbMutex);
        if (auto failed = demoUseFileFolder(reader->db, m_filesFolder, demoUploadKinds())) {
            demoCloseDatabase(reader->db);
            return nullptr;
        }
    }
    sqlite3_exec(reader->db, "PRAGMA query_only = ON;", nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(reader->db, demoReaderAuthorizer, &reader->wantedWrite);
    std::lock_guard lock(m_readersMutex);
    m_readers.push_back(std::move(reader));
    return m_readers.back().get();
}

void DemoBackend::giveBack(Reader* reader)
{
    std::lock_guard lock(m_readersMutex);
    m_freeReaders.push_back(reader);
}

void DemoBackend::beginReading()
{
    std::unique_lock lock(m_readingMutex);
    m_readingChanged.wait(lock, [this] { return !m_folding; });
    ++m_reading;
}

void DemoBackend::endReading()
{
    {
        std::lock_guard lock(m_readingMutex);
        --m_reading;
    }
    m_readingChanged.notify_all();
}

int DemoBackend::logCommitted(void* context, sqlite3* db, const char*, int frames)
{
    auto* demo = static_cast<DemoBackend*>(context);
    if (frames >= demo->m_logFramesToFold)
        demo->foldLog();
    else if (frames >= kDemoLogCopyFrames)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void DemoBackend::foldLog()
{
    std::unique_lock lock(m_readingMutex);
    m_folding = true;
    bool folded = false;
    if (m_readingChanged.wait_for(lock, kDemoFoldPatience, [this] { return m_reading == 0; })) {
        // No read is open and none begins: the whole log is copied and cut,
        // which also means a reader never waits on the log's length.
        lock.unlock();
        folded = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
        lock.lock();
    }
    m_folding = false;
    lock.unlock();
    m_readingChanged.notify_all();
    int frames = 0;
    if (!folded)
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
    m_logFramesToFold = folded ? m_logFramesBound : std::max(frames, 0) + m_logFramesBound;
}

void pointHostSettingsAt(const std::string& host, int port)
{
    auto& settings = platform::Settings::shared();
    std::string portText = std::to_string(port);
    settings.set("apiHost", host);
    settings.set("apiPort", portText);
    settings.set("webHost", host);
    settings.set("webPort", portText);
    settings.set("imageHostBase", "http://" + host + ":" + portText);
    settings.set("fileHostBase", "http://" + host + ":" + portText);
}

void DemoBackend::useAsServer() const
{
    pointHostSettingsAt(LoopbackServer::host(), port());
    platform::Settings::shared().set("signSalt", salt());
}

std::vector<DemoAccount> DemoBackend::accounts() const
{
    std::lock_guard lock(m_dbMutex);
    std::vector<DemoAccount> found;
    DemoStatement rows(m_db, "select role, account, password from demo_accounts order by rowid");
    while (rows.step())
        found.push_back({ rows.text(0), rows.text(1), rows.text(2) });
    return found;
}

std::vector<std::string> DemoBackend::messageContents(int64_t receiverType, int64_t receiverId) const
{
    std::lock_guard lock(m_dbMutex);
    std::vector<std::string> found;
    DemoStatement rows(m_db, "select content from chat_messages where receiverType = ? and receiverId = ? order by id",
                       { receiverType, receiverId });
    while (rows.step())
        found.push_back(rows.text(0));
    return found;
}

namespace {

const char* const kDemoTimeRefused = "消息时间不对";

// The request handlers, each with the database locked.
class DemoRoutes {
public:
    explicit DemoRoutes(sqlite3* db)
        : m_db(db)
    {
    }

    json relation(int64_t userId, const std::string& sessionKey) { return demoRelation(m_db, userId, sessionKey); }

    ScriptedReply signIn(const RecordedRequest& request)
    {
        json body = request.jsonBody();
        if (!body.is_object() || !body.value("account", json()).is_string() || !body.value("password", json()).is_string())
            return ScriptedReply::error(400, 400, "请输入手机号和密码");
        const ScriptedReply wrong = ScriptedReply::error(400, 2001, "手机号或密码错误");
        int64_t userId = 0;
        if (DemoStatement user(m_db, "select id from users where account = ?", { body["account"].get<std::string>() }); user.step())
            userId = user.integer(0);
        if (userId == 0)
            return wrong;
        if (auto refused = demoTryPassword(m_db, userId, body["password"].get<std::string>(), wrong))
            return *refused;
        const auto key = demoStartSession(m_db, userId);
        if (!key)
            return ScriptedReply::error(500, 500, "登录未能保存");
        // The sign-in dates the relation a step before the stored one, so the
        // synchronisation that follows brings the classes in full and the
        // application builds their class-group menus.
        json result = relation(userId, *key);
        result["updateTime"] = result.value("updateTime", int64_t { 1 }) - 1;
        return ScriptedReply::json({ { "loginType", "USER_LOGIN" }, { "userLoginResult", result } });
    }

    ScriptedReply syncRelation(const RecordedRequest& request, const DemoUser& user)
    {
        const auto since = demoQueryNumber(request, "updateTime");
        if (!since)
            return demoBadRequest(kDemoTimeRefused);
        json result = relation(user.id, request.queryValue("sessionKey").value_or(""));
        // Nothing changed since the caller's copy: an empty object.
        if (*since != 0 && result.value("updateTime", int64_t { 0 }) <= *since)
            return ScriptedReply::json(json::object());
        return ScriptedReply::json(result);
    }

    // Whether any of the user's conversations changed after `since`.
    bool hasMessagesAfter(const DemoUser& user, int64_t since)
    {
        bool any = false;
        forEachVisibleMessage(user, since, 1, [&any](DemoStatement&) {
            any = true;
            return false;
        });
        return any;
    }

    // Inbox messages the user's copy lacks: any when it never fetched, else
    // any changed after its sync time, which the last fetch set before the
    // oldest message it left to come. A message waiting for its fetch
    // counts from when it was made: one made in the very millisecond of the
    // fetch that handed out `since` still comes, and a cursor past every
    // change (a phone that holds more than this school sent it) finds
    // nothing more, where counting every waiting message would send it to
    // fetch again and again pages that stay empty. The inbox area keeps
    // them in its own table; without that table there are none.
    bool hasUserMessagesAfter(const DemoUser& user, int64_t since)
    {
        DemoStatement newer(m_db,
            "select 1 from inbox_messages where userId = ? and (? = 0 or updateTime > ? or (fresh = 1 and updateTime = ?)) limit 1",
            { user.id, since, since, since });
        return newer.step();
    }

    ScriptedReply checkData(const RecordedRequest& request, const DemoUser& user)
    {
        const ScriptedReply malformed = ScriptedReply::error(400, 400, "请求格式错误");
        json body = request.jsonBody();
        if (!body.is_object())
            return malformed;
        // Every time the check carries is a sync time the phone was handed,
        // never below 0 (0: it holds none yet).
        auto cursor = [](const json& object, const char* key) { return demoField(object, key, 0, INT64_MAX); };
        auto chatTime = cursor(body, "chatMessage");
        if (!chatTime)
            return malformed;
        json changedClasses = json::array();
        if (auto classes = body.find("classesData"); classes != body.end()) {
            if (!classes->is_array())
                return malformed;
            for (const auto& row : *classes) {
                auto classId = row.is_object() ? demoField(row, "dataId") : std::nullopt;
                auto syncTime = row.is_object() ? cursor(row, "syncTime") : std::nullopt;
                if (!classId || !syncTime)
                    return malformed;
                if (!user.inClass(*classId))
                    continue;
                DemoStatement newer(m_db, "select 1 from class_moments where classId = ? and updateTime > ? limit 1", { *classId, *syncTime });
                if (newer.step())
                    changedClasses.push_back(*classId);
            }
        }
        const auto permissionTime = cursor(body, "appPermission");
        const auto messageTime = cursor(body, "userMessage");
        if (!permissionTime || !messageTime)
            return malformed;
        const bool switches = demoClassChatSwitchesNewer(m_db, user, *permissionTime);
        return ScriptedReply::json({ { "userAttention", false }, { "appPermission", switches }, { "schoolActivity", false },
                                     { "userMessage", hasUserMessagesAfter(user, *messageTime) },
                                     { "chatMessage", hasMessagesAfter(user, *chatTime) },
                                     { "classesData", changedClasses } });
    }

    ScriptedReply classGroupMenu(const RecordedRequest& request, const DemoUser& user, int64_t classId)
    {
        if (!user.inClass(classId))
            return demoForbidden();
        // The newest item the phone keeps in any class's menus.
        const auto asked = demoSince(request, demoQueryNumber(request, "updateTime"));
        if (!asked)
            return demoBadRequest(kDemoTimeRefused);
        const int64_t since = *asked;
        json menus = json::array();
        int64_t newest = since;
        DemoStatement rows(m_db,
                           "select m.momentType, count(*), max(m.updateTime), "
                           "(select content from class_moments n where n.classId = m.classId and n.momentType = m.momentType order by n.updateTime desc limit 1) "
                           "from class_moments m where m.classId = ? and m.updateTime > ? group by m.momentType order by max(m.updateTime)",
                           { classId, since });
        while (rows.step()) {
            menus.push_back({ { "classId", classId }, { "momentType", rows.text(0) }, { "count", rows.integer(1) },
                              { "updateTime", rows.integer(2) }, { "content", rows.text(3) } });
            newest = std::max(newest, rows.integer(2));
        }
        return ScriptedReply::json({ { "menuList", menus }, { "syncTime", newest } });
    }

    json userCard(int64_t userId)
    {
        DemoStatement card(m_db, "select userType, displayName, picture, gender, updateTime from users where id = ?", { userId });
        if (!card.step())
            return nullptr;
        // No phone number: the cards go to every member of a group.
        return { { "userId", userId }, { "userType", card.integer(0) }, { "userName", card.text(1) },
                 { "userPicture", card.text(2) }, { "gender", card.integer(3) }, { "updateTime", card.integer(4) } };
    }

    json messageJson(DemoStatement& row)
    {
        json message { { "id", row.integer(0) },          { "receiverType", row.integer(1) }, { "receiverId", row.integer(2) },
                       { "senderId", row.integer(3) },    { "contentType", row.integer(4) },  { "content", row.text(5) },
                       { "contentDuration", row.integer(6) }, { "sendTime", row.integer(7) }, { "updateTime", row.integer(8) },
                       { "messageRevoked", row.integer(9) != 0 }, { "deleted", row.integer(10) != 0 } };
        message["sender"] = userCard(row.integer(3));
        if (row.integer(1) == kDemoReceiverPrivate)
            message["receiver"] = userCard(row.integer(2));
        return message;
    }

    // Hands `each` the messages after `since` the user may see, by update
    // time, until it answers false; at most `limit` of them (-1: no limit).
    void forEachVisibleMessage(const DemoUser& user, int64_t since, int64_t limit, const std::function<bool(DemoStatement&)>& each)
    {
        // Class groups of the classes the user teaches or has a child in,
        // the school's teachers' group for a teacher, and the user's own
        // private conversations.
        static constexpr const char* kVisible =
            "select id, receiverType, receiverId, senderId, contentType, substr(content, 1, ?), contentDuration, sendTime, updateTime, messageRevoked, deleted "
            "from chat_messages where updateTime > ? and ("
            "(receiverType = 1 and (receiverId in (select classId from teaching where userId = ?)"
            " or receiverId in (select k.classId from guardians g join children k on k.id = g.childId where g.userId = ?)))"
            " or (receiverType = 2 and receiverId = ? and ? = 2)"
            " or (receiverType = 3 and (receiverId = ? or senderId = ?))"
            ") order by updateTime, id limit ?";
        DemoStatement rows(m_db, kVisible,
                           { static_cast<int64_t>(kDemoLongestText), since, user.id, user.id, user.schoolId, user.userType, user.id,
                             user.id, limit });
        while (rows.step() && each(rows)) {
        }
    }

    ScriptedReply fetchChat(const RecordedRequest& request, const DemoUser& user, int64_t fromUpdateTime)
    {
        const auto asked = demoSince(request, fromUpdateTime);
        if (!asked)
            return demoBadRequest(kDemoTimeRefused);
        const int64_t since = *asked;
        json messages = json::array();
        // The next fetch asks for the messages after this page's sync time,
        // so the page ends between two update times (DemoPageCut).
        DemoPageCut cut(kDemoFetchLimit, kDemoFetchBytes);
        forEachVisibleMessage(user, since, -1, [&](DemoStatement& row) {
            if (!cut.takes(row.integer(8), row.text(5).size()))
                return false;
            messages.push_back(messageJson(row));
            return true;
        });
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(cut.kept()), messages.end());
        const int64_t newest = messages.empty() ? since : messages.back()["updateTime"].get<int64_t>();
        return ScriptedReply::json({ { "syncTime", newest }, { "chatMsgs", messages } });
    }

    bool maySendTo(const DemoUser& user, int64_t receiverType, int64_t receiverId)
    {
        switch (receiverType) {
        case kDemoReceiverClass:
            return user.inClass(receiverId);
        case kDemoReceiverSchool:
            return user.userType == kDemoTeacherType && user.schoolId == receiverId;
        case kDemoReceiverPrivate:
            // As the profile card's "chatEnable" says: people who share a class.
            return receiverId != user.id && demoShareAClass(m_db, user.id, receiverId);
        default:
            return false;
        }
    }

    ScriptedReply sendChat(const RecordedRequest& request, const DemoUser& user, int64_t receiverType, int64_t receiverId)
    {
        if (!maySendTo(user, receiverType, receiverId))
            return demoForbidden();
        if (auto refusal = demoClassGroupRefusal(m_db, receiverType, receiverId))
            return *refusal;
        const auto type = demoQueryNumber(request, "type", 1);
        if (!type)
            return demoBadRequest("消息类型不对");
        if (*type != 1 && *type != 5)
            return demoNotServed(request);
        if (request.body.empty())
            return ScriptedReply::error(400, 400, "消息内容不能为空");
        if (!platform::isValidUtf8(request.body))
            return ScriptedReply::error(400, 400, "请求中的文字不是有效的UTF-8编码");
        // Line breaks are a chat text's own, as its input bar takes them.
        if (*type == 1 && platform::isBlankText(request.body, platform::LineBreaks::Kept))
            return ScriptedReply::error(400, 400, "消息内容不能为空");
        // A text as its input bar takes it; a card's texts, cut by the share
        // panel, are far shorter together than any typed text.
        if (auto refusal = demoTextRefused(request.body, *type == 1 ? kDemoLongestChatText : kDemoLongestText))
            return *refusal;
        if (auto kept = keptResend(user, receiverType, receiverId, *type, request.body, demoNowMs()))
            return ScriptedReply::json(std::move(*kept));
        // One value for both times: the chat shows, sorts and pages by
        // either, and the update clock keeps them in the order sent.
        const int64_t now = demoStamp(m_db);
        // The stored row comes back from the insert itself; the second step
        // ends the statement, which commits it, so a commit that fails is
        // never answered as a message sent.
        DemoStatement row(m_db,
                          "insert into chat_messages (receiverType, receiverId, senderId, contentType, content, sendTime, updateTime) values (?, ?, ?, ?, ?, ?, ?) "
                          "returning id, receiverType, receiverId, senderId, contentType, content, contentDuration, sendTime, updateTime, messageRevoked, deleted",
                          { receiverType, receiverId, user.id, *type, request.body, now, now });
        if (!row.step())
            return ScriptedReply::error(500, 500, "消息未能保存");
        json message = messageJson(row);
        if (!row.run())
            return ScriptedReply::error(500, 500, "消息未能保存");
        return ScriptedReply::json(std::move(message));
    }

    // The message a send repeats, when it is one: the application sends a
    // message with no id of its own and offers a failed one again, so when
    // a send was kept but its answer lost (the time-out), the same bytes
    // come again. The conversation's newest message, when it is the
    // sender's own of the same kind and bytes, sent within the resend
    // window and still shown, is taken for it: the answer is that message
    // and nothing is stored twice. A person who says the same words again
    // after anyone else spoke, or after the window, says them anew.
    std::optional<json> keptResend(const DemoUser& user, int64_t receiverType, int64_t receiverId, int64_t type, const std::string& body,
                                   int64_t now)
    {
        // Every message of the window has an update time inside it too,
        // which the index finds.
        DemoStatement newest(m_db,
                             "select id, receiverType, receiverId, senderId, contentType, content, contentDuration, sendTime, updateTime, "
                             "messageRevoked, deleted from chat_messages where updateTime >= ?1 and sendTime >= ?1 and receiverType = ?2 and "
                             "(?2 <> 3 and receiverId = ?3 or ?2 = 3 and (senderId = ?4 and receiverId = ?3 or senderId = ?3 and receiverId = ?4)) "
                             "order by id desc limit 1",
                             { now - kDemoResendWindowMs, receiverType, receiverId, user.id });
        if (!newest.step() || newest.integer(3) != user.id || newest.integer(4) != type || newest.text(5) != body || newest.integer(9) != 0
            || newest.integer(10) != 0)
            return std::nullopt;
        return messageJson(newest);
    }

    // Withdrawing or deleting a message: only its sender may, and the change
    // reaches every member with the next fetch, as an updated message.
    ScriptedReply changeChat(const DemoUser& user, int64_t messageId, const char* sql)
    {
        DemoStatement sender(m_db, "select senderId from chat_messages where id = ?", { messageId });
        if (!sender.step())
            return ScriptedReply::error(404, 404, "消息不存在");
        if (sender.integer(0) != user.id)
            return demoForbidden();
        DemoStatement change(m_db, sql, { demoStamp(m_db), messageId });
        if (!change.run())
            return ScriptedReply::error(500, 500, "消息未能保存");
        return ScriptedReply::text("OK");
    }

private:
    sqlite3* m_db;
};

}

namespace {

// Every text the demo may store, checked here once for every route: the
// query, and the body or each of its parts unless it is a file.
bool demoTextIsUtf8(const RecordedRequest& request)
{
    for (const auto& [name, value] : request.query)
        if (!platform::isValidUtf8(name) || !platform::isValidUtf8(value))
            return false;
    if (!request.multipartValid)
        return demoIsFile(request.body) || platform::isValidUtf8(request.body);
    for (const auto& part : request.parts)
        if (!platform::isValidUtf8(part.filename) || (!demoIsFilePart(part) && !platform::isValidUtf8(part.content)))
            return false;
    return true;
}

}

namespace {

using DemoReply = std::optional<ScriptedReply>;

// Only its sender withdraws or deletes a message.
constexpr DemoAccess kDemoOwnMessage = demoOwnerOf("messageId", "select senderId from chat_messages where id = ?");

// The routes of the sign-in, the synchronisation and the chat, asked before
// the areas' own.
constexpr DemoRoute kDemoCoreRoutes[] = {
    // Pictures are fetched as plain addresses, unsigned, as from any image
    // host; everything under the API must be signed.
    { "GET", kDemoPicturePrefix, [](const DemoCall& call) -> DemoReply {
         return demoPicture(call.fixtureFolder / "pictures", std::string_view(call.request.path).substr(std::string_view(kDemoPicturePrefix).size()));
     }, DemoAccess::Files },
    { "PUT", kDemoSignInPath, [](const DemoCall& call) -> DemoReply { return DemoRoutes(call.db).signIn(call.request); }, DemoAccess::Anyone },
    // A guest's dashboard says it is there; the guest stays without a
    // session, so there is nothing to hand back.
    { "POST", "/api/rest/visitor/login", [](const DemoCall&) -> DemoReply { return ScriptedReply::text("ok"); }, DemoAccess::Anyone },
    { "GET", "/api/rest/version", [](const DemoCall&) -> DemoReply {
         return ScriptedReply::json({ { "version", platform::appVersion() }, { "revision", "0" }, { "minSupport", "0" } });
     }, DemoAccess::Anyone },
    { "GET", "/api/rest/v1/relation/syncdata", [](const DemoCall& call) -> DemoReply {
         return DemoRoutes(call.db).syncRelation(call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/checkdata", [](const DemoCall& call) -> DemoReply {
         return DemoRoutes(call.db).checkData(call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v1/classgroup/menu/{schoolId}/{classId}/profile", [](const DemoCall& call) -> DemoReply {
         auto classId = call.number("classId");
         return classId ? DemoReply(DemoRoutes(call.db).classGroupMenu(call.request, call.signedIn(), *classId)) : std::nullopt;
     }, demoClassMembersOf("classId") },
    { "GET", "/api/rest/v1/chat/fetch/update/{fromUpdateTime}/profile", [](const DemoCall& call) -> DemoReply {
         auto fromUpdateTime = call.number("fromUpdateTime");
         if (!fromUpdateTime)
             return demoBadRequest(kDemoTimeRefused);
         return DemoRoutes(call.db).fetchChat(call.request, call.signedIn(), *fromUpdateTime);
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v1/chat/send/{receiverType}/{receiverId}", [](const DemoCall& call) -> DemoReply {
         auto type = call.number("receiverType");
         auto id = call.number("receiverId");
         return type && id ? DemoReply(DemoRoutes(call.db).sendChat(call.request, call.signedIn(), *type, *id)) : std::nullopt;
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v1/chat/revoke/{messageId}", [](const DemoCall& call) -> DemoReply {
         auto id = call.number("messageId");
         return id ? DemoReply(DemoRoutes(call.db).changeChat(call.signedIn(), *id,
                         "update chat_messages set messageRevoked = 1, updateTime = ? where id = ?"))
                   : std::nullopt;
     }, kDemoOwnMessage },
    { "DELETE", "/api/rest/v1/chat/delete/{messageId}", [](const DemoCall& call) -> DemoReply {
         auto id = call.number("messageId");
         return id ? DemoReply(DemoRoutes(call.db).changeChat(call.signedIn(), *id,
                         "update chat_messages set deleted = 1, updateTime = ? where id = ?"))
                   : std::nullopt;
     }, kDemoOwnMessage },
};

// Takes back everything since the request's savepoint, and ends it.
void demoUndoRequest(sqlite3* db)
{
    sqlite3_exec(db, "rollback to demo_request", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "release demo_request", nullptr, nullptr, nullptr);
}

// The reply `answer` makes on the writing connection as one savepoint: a
// request changes the school whole or not at all, so one that fails
// half-way (memory running out in its handler, an upload refused) leaves
// it as it was; with `keep` false (a HEAD) it is left as it was anyway.
template <typename Answer>
DemoReply demoAnswerWhole(sqlite3* db, bool keep, Answer&& answer)
{
    sqlite3_exec(db, "savepoint demo_request", nullptr, nullptr, nullptr);
    try {
        DemoReply reply = answer();
        if (keep)
            sqlite3_exec(db, "release demo_request", nullptr, nullptr, nullptr);
        else
            demoUndoRequest(db);
        return reply;
    } catch (const DemoUploadRefused& refused) {
        demoUndoRequest(db);
        return refused.reply;
    } catch (...) {
        demoUndoRequest(db);
        throw;
    }
}

// Every route in the order it is asked: the core ones, then each area's.
template <typename Each>
void demoForEachRoute(Each&& each)
{
    for (const auto& route : kDemoCoreRoutes)
        each(route);
    for (const auto& area : demoAreas())
        for (const auto& route : area.routes)
            each(route);
}

}

std::span<const DemoRoute> demoCoreRoutes()
{
    return kDemoCoreRoutes;
}

std::optional<ScriptedReply> DemoBackend::handle(const RecordedRequest& request)
{
    rememberSession(request);
    if (demoIsSignIn(request))
        return signIn(request);
    // A HEAD gets the status and headers its GET would get (the server
    // leaves the body out), so every route, its rules and handler are asked
    // as for that GET; what the GET would mark as fetched stays unmarked.
    if (request.method == "HEAD") {
        RecordedRequest get = request;
        get.method = "GET";
        if (auto read = answerReading(get))
            return std::move(*read);
        return answerOn(m_db, Connection::Writing, get, Changes::Undone);
    }
    if (request.method == "GET")
        if (auto read = answerReading(request))
            return std::move(*read);
    return answerOn(m_db, Connection::Writing, request);
}

void DemoBackend::rememberSession(const RecordedRequest& request)
{
    auto session = request.queryValue("sessionKey");
    if (!session || session->empty() || !request.signatureValid || m_people->knowsSession(*session))
        return;
    Reader* reader = takeReader();
    if (!reader)
        return;
    beginReading();
    if (DemoStatement row(reader->db, "select userId from sessions where sessionKey = ?", { *session }); row.step())
        m_people->noteSession(*session, row.integer(0));
    endReading();
    giveBack(reader);
}

std::optional<ScriptedReply> DemoBackend::signIn(const RecordedRequest& request)
{
    // The hashing takes milliseconds; under the lock, every sign-in waited
    // for each before it, one at a time, whatever the workers.
    std::optional<DemoPasswordTriedAhead> tried;
    int64_t userId = 0;
    const json body = request.signatureValid && request.reqtimeValid ? request.jsonBody() : json();
    if (body.is_object() && body.value("account", json()).is_string() && body.value("password", json()).is_string()) {
        if (Reader* reader = takeReader()) {
            // Its reads count as any other reader's for the log's fold.
            beginReading();
            userId = demoTryPasswordAhead(reader->db, body["account"].get<std::string>(), body["password"].get<std::string>(), tried);
            endReading();
            giveBack(reader);
        }
    }
    auto reply = answerOn(m_db, Connection::Writing, request);
    if (userId != 0 && reply && reply->status == 200) {
        const json answered = json::parse(reply->body, nullptr, false);
        const json result = answered.is_object() ? answered.value("userLoginResult", json()) : json();
        if (result.is_object() && result.value("sessionKey", json()).is_string())
            m_people->noteSession(result["sessionKey"].get<std::string>(), userId);
    }
    return reply;
}

std::optional<std::optional<ScriptedReply>> DemoBackend::answerReading(const RecordedRequest& request)
{
    Reader* reader = takeReader();
    if (!reader)
        return std::nullopt;
    // One read transaction: the request sees the school as one moment left
    // it, whatever is written meanwhile.
    struct Transaction {
        DemoBackend& demo;
        Reader* reader;
        Transaction(DemoBackend& demo_, Reader* reader_)
            : demo(demo_)
            , reader(reader_)
        {
            reader->wantedWrite = false;
            demo.beginReading();
            sqlite3_exec(reader->db, "begin", nullptr, nullptr, nullptr);
        }
        ~Transaction()
        {
            sqlite3_exec(reader->db, "rollback", nullptr, nullptr, nullptr);
            demo.endReading();
            demo.giveBack(reader);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    } transaction(*this, reader);
    std::optional<ScriptedReply> reply;
    try {
        reply = answerOn(reader->db, Connection::Reading, request);
    } catch (const DemoWriteNeeded&) {
        return std::nullopt;
    } catch (const DemoUploadRefused& refused) {
        if (reader->wantedWrite)
            return std::nullopt;
        return std::optional<ScriptedReply>(refused.reply);
    } catch (...) {
        if (reader->wantedWrite)
            return std::nullopt;
        throw;
    }
    // A handler that went on past a change refused to it answered wrongly.
    if (reader->wantedWrite)
        return std::nullopt;
    return reply;
}

std::optional<ScriptedReply> DemoBackend::answerOn(sqlite3* db, Connection connection, const RecordedRequest& request, Changes changes)
{
    // The writing connection is shared, a reader is this request's own.
    auto locked = [&] { return connection == Connection::Writing ? std::unique_lock(m_dbMutex) : std::unique_lock<std::mutex>(); };
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (method == "GET" && !path.starts_with("/api/")) {
        std::optional<ScriptedReply> reply;
        demoForEachRoute([&](const DemoRoute& route) {
            const DemoWho who = route.access.who;
            if (reply || (who != DemoWho::Files && who != DemoWho::Page) || !demoRouteMatches(route, method, path))
                return;
            auto lock = locked();
            auto values = who == DemoWho::Page ? demoMatchPattern(route.pattern, path) : std::nullopt;
            // A file's random name is its permission; a request that names a
            // user is checked as that user, and one that names a session
            // nobody holds (signed out, made up) gets no file at all.
            auto viewer = who == DemoWho::Files ? demoSignedInUser(db, request) : std::nullopt;
            if (who == DemoWho::Files && !viewer && request.queryValue("sessionKey")) {
                reply = demoForbidden();
                return;
            }
            auto answer = [&] {
                return route.handler({ db, request, viewer ? &*viewer : nullptr, m_fixtureFolder, values ? std::move(*values) : decltype(DemoCall::values) {} });
            };
            reply = connection == Connection::Writing && changes == Changes::Undone ? demoAnswerWhole(db, false, answer) : answer();
        });
        if (reply)
            return reply;
    }
    if (!request.signatureValid || !request.reqtimeValid)
        return ScriptedReply::json(json::object(), 403);
    // Text that is not UTF-8 would be stored, then break every reply that
    // carries it; files (a multipart file part, a picture sent as the whole
    // body) are bytes and pass.
    if (!demoTextIsUtf8(request))
        return ScriptedReply::error(400, 400, "请求中的文字不是有效的UTF-8编码");
    // No text longer than a person could type is kept: one member's text
    // must never make what every member fetches too large to answer.
    if (auto refusal = demoTextsRefused(request, kDemoTextLimits))
        return refusal;

    if (connection == Connection::Reading)
        return answerSigned(db, request);
    std::lock_guard lock(m_dbMutex);
    // The files the request kept or let go of go, or stay, as it ended.
    struct SweepAfter {
        sqlite3* db;
        ~SweepAfter() { demoSweepFiles(db); }
    } sweep { db };
    return demoAnswerWhole(db, changes == Changes::Kept, [&] { return answerSigned(db, request); });
}

std::optional<ScriptedReply> DemoBackend::answerSigned(sqlite3* db, const RecordedRequest& request)
{
    const std::string& path = request.path;
    const std::string& method = request.method;
    std::vector<const DemoRoute*> candidates;
    demoForEachRoute([&](const DemoRoute& route) {
        const DemoWho who = route.access.who;
        if (who != DemoWho::Page && who != DemoWho::Files && demoRouteMatches(route, method, path))
            candidates.push_back(&route);
    });
    // A request no route takes is unknown; one that only a signed-in user
    // may make tells a missing or expired session apart.
    if (candidates.empty())
        return demoNotServed(request);

    auto user = demoSignedInUser(db, request);
    // Every route that matches is asked in turn until one answers: a route
    // may pass a request on (a child's details: the growth record for a
    // child in a class, the school search for one whose application waits),
    // and so does one whose rule does not admit the caller, to a route of
    // the same address that may.
    bool refused = false;
    bool unknown = false;
    for (const DemoRoute* route : candidates) {
        if (!user && route->access.who != DemoWho::Anyone)
            continue;
        auto values = demoMatchPattern(route->pattern, path);
        switch (demoCheckAccess(db, route->access, user ? &*user : nullptr, *values)) {
        case DemoVerdict::Refused:
            refused = true;
            continue;
        case DemoVerdict::Unknown:
            unknown = true;
            continue;
        case DemoVerdict::Allowed:
            break;
        }
        if (auto reply = route->handler({ db, request, user ? &*user : nullptr, m_fixtureFolder, std::move(*values) }))
            return reply;
    }
    if (!user)
        return demoSessionExpired();
    if (refused)
        return demoForbidden();
    if (unknown)
        return ScriptedReply::error(404, 404, "没有这项内容");
    return demoNotServed(request);
}

void DemoBackend::seedAreas() const
{
    for (const auto& area : demoAreas())
        if (area.seed)
            area.seed();
}

}
