/*
 * Holds what the demo's request handlers share: compiled statements kept per connection, page
 * cutting, a clock and id counters stored in demo_id_spaces, sessions, route matching, access
 * checks and limits on texts. demoMatchPattern takes the named values out of a path, and
 * demoCheckAccess takes values of that form together with the user demoSignedInUser finds,
 * settling a route's rule by queries on teaching, guardians, children and classes. The queries run
 * through DemoStatement, which borrows from one keeper shared by the whole process. A connection
 * must therefore be closed with demoCloseDatabase, after its last DemoStatement is gone.
 */
#include "demo/demo_support.h"

#include <algorithm>

#include "platform/foundation/random.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace sprout {

using nlohmann::json;

namespace {

// The code of a value refused (demoRefused): one of the codes from 7000 on,
// whose text the application shows.
constexpr int64_t kDemoRefusedValue = 7400;

// Two digits for each byte, the high half first, so the text has a fixed length: the byte 10 gives
// "0a", not "a".
std::string demoHex(const unsigned char* bytes, size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// The statements each connection keeps, by their text.
struct DemoKeptStatement {
    sqlite3_stmt* statement { nullptr };
    // Set while a DemoStatement holds the statement. A second one with the same text, opened while
    // the first is still being read, compiles its own, since sharing would reset the rows under
    // the first.
    bool inUse { false };
};

// is_transparent lets the map be searched with a string_view, so finding a kept statement copies
// no SQL. This works because a view and a string of the same text have the same hash.
struct DemoTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using DemoKeptStatements = std::unordered_map<std::string, DemoKeptStatement, DemoTextHash, std::equal_to<>>;

// Enough for every query the demo's handlers run; texts past it (built
// with parts that vary) are compiled each time rather than kept forever.
constexpr size_t kDemoKeptStatementsPerConnection = 512;

// The mutex guards the maps and the inUse flags of every connection, but not the running of the
// statements: it is held only while one is looked up, added, given back or dropped.
struct DemoStatementKeeper {
    std::mutex mutex;
    std::unordered_map<sqlite3*, DemoKeptStatements> connections;
};

DemoStatementKeeper& demoStatementKeeper()
{
    // Never destroyed: a demo closed while the process exits still finds it.
    static auto* keeper = new DemoStatementKeeper;
    return *keeper;
}

}

// Borrows the kept statement of this text when it is free, else compiles one and keeps it if there
// is room. When compiling fails, or the text holds no statement, m_statement stays null and
// nothing is bound.
DemoStatement::DemoStatement(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    auto& keeper = demoStatementKeeper();
    {
        std::lock_guard lock(keeper.mutex);
        auto& kept = keeper.connections[db];
        if (auto it = kept.find(std::string_view(sql)); it != kept.end() && !it->second.inUse) {
            it->second.inUse = true;
            m_statement = it->second.statement;
            // The pointer stays good while other statements are added, since an unordered_map
            // leaves its elements in place when it grows. Only demoCloseDatabase takes them out.
            m_inUse = &it->second.inUse;
        }
    }
    if (!m_statement) {
        // Compiled outside the lock, so that a slow compile holds up no other connection.
        if (const int prepared = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); prepared != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            // Only a reading connection has an authorizer, which refuses
            // what would change the school.
            if (prepared == SQLITE_AUTH)
                throw DemoWriteNeeded {};
            return;
        }
        if (!m_statement)
            return;
        std::lock_guard lock(keeper.mutex);
        auto& kept = keeper.connections[db];
        // Looked up again, since the text may be kept already and in use, which is why this one
        // was compiled. It is then not added, m_inUse stays unset, and the destructor finalizes
        // it.
        if (kept.size() < kDemoKeptStatementsPerConnection && !kept.contains(std::string_view(sql))) {
            auto [it, added] = kept.emplace(sql, DemoKeptStatement { m_statement, true });
            m_inUse = &it->second.inUse;
        }
    }
    // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy each text, so the caller's
    // values may be temporaries that are gone before the first step.
    int index = 1;
    for (const auto& value : values) {
        if (const auto* number = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(m_statement, index++, *number);
        else
            sqlite3_bind_text(m_statement, index++, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
    }
}

DemoStatement::~DemoStatement()
{
    // A statement that was not kept belongs to this object alone. Finalizing a null one, after a
    // failed compile, does nothing.
    if (!m_inUse) {
        sqlite3_finalize(m_statement);
        return;
    }
    // Reset, it holds no read of the database open and no values for the
    // next request to find.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // The flag is cleared last: from then on another DemoStatement may take the statement, so the
    // reset and the clearing must be behind it.
    std::lock_guard lock(demoStatementKeeper().mutex);
    *m_inUse = false;
}

DemoPageCut::DemoPageCut(size_t rows, size_t bytes)
    : m_rows(rows)
    , m_bytes(bytes)
{
}

// Decides for each row, in order, whether the page takes it. Rows that follow each other with the
// same cursor form a run, which the row count never splits: with room for 2 rows and the cursors
// 5, 4, 4, 3 the page takes three rows and closes at the 3.
bool DemoPageCut::takes(int64_t cursor, size_t bytes)
{
    // Once closed it stays closed, so a smaller row further on cannot be taken after one was left
    // out.
    if (m_closed)
        return false;
    const bool sameRun = m_taken > 0 && cursor == m_last;
    if (m_taken > 0 && m_used + bytes > m_bytes) {
        if (!sameRun)
            return close(m_taken);
        // The bytes run out inside a run, so the page is cut back to where the run began, and rows
        // already taken fall out of m_kept: for the cursors 9, 7, 7 with the third row too large,
        // 1 row is kept. A run that began the page has nothing before it to fall back to, and goes
        // on past the byte bound.
        if (m_runStart > 0)
            return close(m_runStart);
    } else if (m_taken >= m_rows && !sameRun) {
        return close(m_taken);
    }
    // The count of rows before this one, which is what remains if its run has to be dropped.
    if (!sameRun)
        m_runStart = m_taken;
    m_last = cursor;
    m_used += bytes;
    m_kept = ++m_taken;
    return true;
}

bool DemoPageCut::close(size_t kept)
{
    m_closed = true;
    m_kept = kept;
    return false;
}

nlohmann::json demoPageOf(DemoStatement& list, int cursorColumn, int64_t rows, const std::function<nlohmann::json(DemoStatement&)>& make)
{
    auto page = nlohmann::json::array();
    // Raised to at least 1 before the cast, since a negative count would turn into a huge one as a
    // size_t.
    DemoPageCut cut(static_cast<size_t>(std::max<int64_t>(rows, 1)));
    // The row that closes the page has been stepped onto but is not made into JSON. `make` reads
    // the row the list stands on, so it must not step the list itself.
    while (list.step() && cut.takes(list.integer(cursorColumn)))
        page.push_back(make(list));
    return page;
}

// Closes the connection after finalizing its kept statements: sqlite3_close refuses with
// SQLITE_BUSY while one is left. The map entry goes too, since a later connection may get the same
// address and would find statements of the closed one. No DemoStatement of the connection may
// still live, as it would point at a finalized statement and a flag that is gone.
int demoCloseDatabase(sqlite3* db)
{
    if (!db)
        return SQLITE_OK;
    {
        auto& keeper = demoStatementKeeper();
        std::lock_guard lock(keeper.mutex);
        if (auto it = keeper.connections.find(db); it != keeper.connections.end()) {
            for (auto& [text, kept] : it->second)
                sqlite3_finalize(kept.statement);
            keeper.connections.erase(it);
        }
    }
    return sqlite3_close(db);
}

namespace {

// Atomic, like the held time below, because one thread may move the clock while others read it.
std::atomic<int64_t> s_demoClockMoved { 0 };
// Marks a clock that runs. With a value no real time takes, every ordinary time can be held, 0
// included.
constexpr int64_t kDemoClockRuns = INT64_MIN;
std::atomic<int64_t> s_demoClockHeld { kDemoClockRuns };
// The clock's row lies in the same table as the id counters, so no DemoIdSpace may carry this
// name: ids and stamps would then push each other on.
constexpr const char* kDemoUpdateClock = "update clock";

}

// A held time is given as it is; the offset of demoMoveClock counts only while the clock runs.
int64_t demoNowMs()
{
    if (const int64_t held = s_demoClockHeld.load(); held != kDemoClockRuns)
        return held;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()
        + s_demoClockMoved.load();
}

// The offset replaces the one before rather than adding to it: moving by 1000 and then by 500
// leaves the clock 500 ms ahead.
void demoMoveClock(int64_t ms)
{
    s_demoClockMoved.store(ms);
}

void demoHoldClock(std::optional<int64_t> at)
{
    s_demoClockHeld.store(at.value_or(kDemoClockRuns));
}

// Gives a write its time and records it, above the stamp before even when the clock stands still
// or goes back. With 1000 recorded, a stamp at 1000 or at 900 gives 1001, and one at 5000 gives
// 5000. Two writes in the same millisecond can thus be told apart.
int64_t demoStamp(sqlite3* db)
{
    const int64_t now = demoNowMs();
    DemoStatement stamp(db,
        "insert into demo_id_spaces (space, last) values (?, ?) on conflict (space) do update set last = max(excluded.last, last + 1) "
        "returning last",
        { std::string(kDemoUpdateClock), now });
    // A school whose clock cannot be kept cannot keep the write either.
    const int64_t stamped = stamp.step() ? stamp.integer(0) : now;
    stamp.run();
    return stamped;
}

// Reads the last stamp without moving it; 0 when none was given yet.
int64_t demoStamped(sqlite3* db)
{
    DemoStatement last(db, "select last from demo_id_spaces where space = ?", { std::string(kDemoUpdateClock) });
    return last.step() ? last.integer(0) : 0;
}

// Only ever lifts the clock: with 1000 recorded, raising it to 800 changes nothing, while raising
// it to 1500 makes the next stamp at least 1501.
void demoRaiseClock(sqlite3* db, int64_t at)
{
    DemoStatement(db, "insert into demo_id_spaces (space, last) values (?, ?) on conflict (space) do update set last = max(excluded.last, last)",
        { std::string(kDemoUpdateClock), at })
        .run();
}

// A positive syncTime wins over sentSince, and a negative sentSince counts as 0: syncTime 700 with
// sentSince 300 gives 700, syncTime 0 with sentSince -5 gives 0. When either is nullopt the result
// is too, even if the other could have served.
std::optional<int64_t> demoSince(const RecordedRequest& request, std::optional<int64_t> sentSince)
{
    const auto handedOut = demoQueryNumber(request, "syncTime");
    if (!handedOut || !sentSince)
        return std::nullopt;
    return *handedOut > 0 ? *handedOut : std::max<int64_t>(*sentSince, 0);
}

// The length is given in random bytes, not characters: 16 bytes make a text of 32 digits.
std::string demoRandomText(size_t bytes)
{
    std::vector<std::uint8_t> buffer(bytes);
    platform::randomBytes(buffer);
    return demoHex(buffer.data(), buffer.size());
}

// The whole text must be one decimal number that fits 64 bits. from_chars takes no leading space
// or "+", and the test of `end` refuses anything after the digits: "-5" gives -5, while "", "+5",
// "5a" and "9223372036854775808" give nullopt.
std::optional<int64_t> demoNumber(std::string_view text)
{
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// `absent` stands in only for a parameter that is not there. One that is there but is no number
// gives nullopt, so a mistyped value is not taken for the default.
std::optional<int64_t> demoQueryNumber(const RecordedRequest& request, std::string_view name, std::optional<int64_t> absent)
{
    auto text = request.queryValue(name);
    return text ? demoNumber(*text) : absent;
}

// Splits what follows the prefix at each "/". A slash at the end adds no segment, but a doubled
// one gives an empty segment: with the prefix "/a/", the path "/a/b//c/" gives "b", "" and "c". A
// path equal to the prefix gives an empty list, not nullopt.
std::optional<std::vector<std::string>> demoSegments(std::string_view path, std::string_view prefix)
{
    if (path.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    path.remove_prefix(prefix.size());
    std::vector<std::string> segments;
    while (!path.empty()) {
        size_t slash = path.find('/');
        segments.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// A missing or null member counts as 0, while one of another type gives nullopt: the text "3" and
// the number 3.5 are both refused.
std::optional<int64_t> demoField(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    // A number past 2^63 - 1 is read as unsigned, and would wrap to a
    // negative one.
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX)))
        return std::nullopt;
    return it->get<int64_t>();
}

// The 0 of a missing member is held to the range as well, so a `least` of 1 makes the field
// required.
std::optional<int64_t> demoField(const json& object, const char* key, int64_t least, int64_t most)
{
    auto value = demoField(object, key);
    if (!value || *value < least || *value > most)
        return std::nullopt;
    return value;
}

bool demoIsMobile(std::string_view phone)
{
    return phone.size() == 11 && phone[0] == '1' && std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool demoIsBlank(std::string_view text)
{
    return platform::isBlankText(text);
}

// Trims the caller's own string, so the length is counted without the outer white space and the
// caller goes on with the trimmed name. nullopt means the name may be used.
std::optional<ScriptedReply> demoNameRefused(std::string& name, std::string_view what)
{
    name = platform::trimmedWhiteSpace(name);
    if (platform::holdsLineBreak(name))
        return demoRefused(std::string(what) + "不能换行");
    if (platform::characterCount(name) <= kDemoLongestName)
        return std::nullopt;
    return demoRefused(std::string(what) + "不能超过" + std::to_string(kDemoLongestName) + "个字");
}

// A size past kDemoLargestPage is lowered to it rather than refused; zero, a negative number or a
// text that is no number gives nullopt.
std::optional<int64_t> demoPageSize(const RecordedRequest& request, std::string_view name, int64_t absent)
{
    auto asked = demoQueryNumber(request, name, absent);
    if (!asked || *asked <= 0)
        return std::nullopt;
    return std::min(*asked, kDemoLargestPage);
}

// Counts the invitations about to be made along with the open ones, so a batch that would pass the
// limit is refused as a whole. Reaching the limit exactly is allowed.
std::optional<ScriptedReply> demoInvitationsRefused(sqlite3* db, int64_t classId, size_t adding)
{
    DemoStatement open(db, "select count(*) from parent_invitations where classId = ?", { classId });
    if (open.step() && open.integer(0) + static_cast<int64_t>(adding) > kDemoMostOpenInvitations)
        return demoRefused("这个班级等待回应的邀请太多了，请先撤回一些");
    return std::nullopt;
}

ScriptedReply demoBadRequest(const char* reason)
{
    return ScriptedReply::error(400, 400, reason);
}

ScriptedReply demoRefused(std::string reason)
{
    return ScriptedReply::error(400, kDemoRefusedValue, std::move(reason));
}

// `held` is the count before the new comment, so it is refused as soon as the limit is reached,
// not only past it.
std::optional<ScriptedReply> demoCommentsRefused(int64_t held)
{
    if (held < kDemoMostComments)
        return std::nullopt;
    return demoRefused("评论已满" + std::to_string(kDemoMostComments) + "条，不能再评论了");
}

// Takes one more than the highest of the space's own counter, the largest id in each of its tables
// and their autoincrement counters: a counter of 5, a largest id of 7 and a sequence of 9 give 10.
// The tables of a space share one run of numbers, so an id names a row in only one of them. 0
// means that no id could be made.
int64_t demoNextId(sqlite3* db, const DemoIdSpace& space)
{
    // The table names are the space's own, never a request's; an
    // autoincrement's counter still holds the ids of rows since deleted.
    std::string sql = "select max(coalesce((select last from demo_id_spaces where space = ?), 0)";
    std::vector<DemoValue> values { std::string(space.name) };
    for (const char* table : space.tables) {
        sql += std::string(", coalesce((select max(id) from ") + table + "), 0), coalesce((select seq from sqlite_sequence where name = ?), 0)";
        values.emplace_back(std::string(table));
    }
    sql += ")";
    DemoStatement top(db, sql.c_str(), values);
    // The largest 64-bit number has no successor; adding 1 would overflow.
    if (!top.step() || top.integer(0) == INT64_MAX)
        return 0;
    const int64_t next = top.integer(0) + 1;
    // Recorded before the id is used, so that the next call gives another one even when no row has
    // been made with this one yet.
    if (!DemoStatement(db, "insert into demo_id_spaces (space, last) values (?, ?) on conflict (space) do update set last = excluded.last",
            { std::string(space.name), next })
             .run())
        return 0;
    return next;
}

// `count` must select the number of comments in its first column. A query that gives no row counts
// as none held.
std::optional<ScriptedReply> demoCommentsRefused(sqlite3* db, const char* count, const std::vector<DemoValue>& values)
{
    DemoStatement held(db, count, values);
    return demoCommentsRefused(held.step() ? held.integer(0) : 0);
}

ScriptedReply demoNotServed(const RecordedRequest& request)
{
    return ScriptedReply::error(404, 404, "演示服务器尚不支持此请求：" + request.method + " " + request.path);
}

ScriptedReply demoSessionExpired()
{
    return ScriptedReply::error(401, 401, "登录已失效，请重新登录");
}

ScriptedReply demoForbidden()
{
    return ScriptedReply::error(403, 403, "没有权限");
}

// Finds the user through the session key in the query; a session whose user is gone signs nobody
// in. The classes are read anew on each call, so a change of teaching or a child's move counts
// from the next request on, without a new sign-in.
std::optional<DemoUser> demoSignedInUser(sqlite3* db, const RecordedRequest& request)
{
    auto key = request.queryValue("sessionKey");
    if (!key || key->empty())
        return std::nullopt;
    DemoStatement session(db, "select u.id, u.userType, u.schoolId from sessions s join users u on u.id = s.userId where s.sessionKey = ?",
                          { *key });
    if (!session.step())
        return std::nullopt;
    DemoUser user { session.integer(0), session.integer(1), session.integer(2), {} };
    // For a teacher these are the classes of the teaching table alone. The other classes of a
    // school's master are not listed here; demoTeachesClass grants those by a query of its own.
    DemoStatement classes(db, user.userType == kDemoTeacherType
                                  ? "select classId from teaching where userId = ? order by classId"
                                  // A child whose application waits is in no class yet (0).
                                  : "select distinct c.classId from guardians g join children c on c.id = g.childId where g.userId = ? and c.classId != 0 order by c.classId",
                          { user.id });
    while (classes.step())
        user.classIds.push_back(classes.integer(0));
    return user;
}

std::optional<std::string> demoStartSession(sqlite3* db, int64_t userId)
{
    std::string key = demoRandomText(16);
    // The new row goes in before the old ones are deleted, so that it counts among those kept; the
    // other way round the account would end with one session too many.
    if (!DemoStatement(db, "insert into sessions (sessionKey, userId) values (?, ?)", { key, userId }).run())
        return std::nullopt;
    // A new row's rowid is above every row's still there, so the rowids
    // order an account's sessions from the oldest.
    if (!DemoStatement(db,
            "delete from sessions where userId = ? and rowid not in "
            "(select rowid from sessions where userId = ? order by rowid desc limit ?)",
            { userId, userId, kDemoSessionsPerAccount })
             .run())
        return std::nullopt;
    return key;
}

// The user's own school comes first, then those of the classes in their order, each school once. A
// schoolId of 0 means no school, and a class whose row is gone adds none.
std::vector<int64_t> demoSchoolsOf(sqlite3* db, const DemoUser& user)
{
    std::vector<int64_t> schools;
    if (user.schoolId != 0)
        schools.push_back(user.schoolId);
    for (int64_t classId : user.classIds) {
        DemoStatement row(db, "select schoolId from classes where id = ?", { classId });
        if (row.step() && std::find(schools.begin(), schools.end(), row.integer(0)) == schools.end())
            schools.push_back(row.integer(0));
    }
    return schools;
}

// A name that is not there gives an empty view, which demoNumber refuses, so number() answers
// nullopt for a missing value just as for a malformed one.
std::string_view DemoCall::value(std::string_view name) const
{
    for (const auto& [key, segment] : values)
        if (key == name)
            return segment;
    return {};
}

std::optional<int64_t> DemoCall::number(std::string_view name) const
{
    return demoNumber(value(name));
}

namespace {

// The next segment of a path or pattern after its leading "/"; the rest
// keeps its own leading "/", or is empty after the last segment.
std::string_view demoNextSegment(std::string_view& rest)
{
    // `rest` must not be empty here, as an empty view has no prefix to remove; the loop in
    // demoMatchPattern sees to that.
    rest.remove_prefix(1);
    const size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    return segment;
}

}

// Walks pattern and path side by side. A segment in braces takes any segment that is not empty,
// and others must be equal: "/class/{id}/notes" against "/class/12/notes?page=2" gives id as "12",
// while "/class//notes" does not match. The names and values are views into the two arguments and
// must not outlive them.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> demoMatchPattern(
    std::string_view pattern, std::string_view path)
{
    path = path.substr(0, path.find('?'));
    if (!pattern.starts_with('/') || !path.starts_with('/'))
        return std::nullopt;
    std::vector<std::pair<std::string_view, std::string_view>> values;
    while (!pattern.empty() && !path.empty()) {
        const std::string_view expected = demoNextSegment(pattern);
        const std::string_view segment = demoNextSegment(path);
        if (expected.size() > 2 && expected.front() == '{' && expected.back() == '}') {
            if (segment.empty())
                return std::nullopt;
            values.emplace_back(expected.substr(1, expected.size() - 2), segment);
        } else if (expected != segment) {
            return std::nullopt;
        }
    }
    // One of the two ran out first. A slash at the end counts as a further segment, so "/a/" does
    // not match the pattern "/a".
    if (!pattern.empty() || !path.empty())
        return std::nullopt;
    return values;
}

bool demoRouteMatches(const DemoRoute& route, std::string_view method, std::string_view path)
{
    if (route.method != method)
        return false;
    // For files the pattern is a plain prefix with no braces read in it, and whatever follows it
    // in the path matches, however many segments that is.
    if (route.access.who == DemoWho::Files)
        return path.substr(0, path.find('?')).starts_with(route.pattern);
    return demoMatchPattern(route.pattern, path).has_value();
}

namespace {

bool demoAnswers(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    DemoStatement row(db, sql, values);
    return row.step();
}

// A school's master is a teacher of each of its classes.
bool demoTeachesClass(sqlite3* db, const DemoUser& user, int64_t classId)
{
    // The type is asked first, so a teaching row or the master's flag gives an account of another
    // type nothing.
    return user.userType == kDemoTeacherType
        && demoAnswers(db,
            "select 1 from teaching where userId = ? and classId = ? "
            "union all select 1 from users u join classes c on c.schoolId = u.schoolId where u.id = ? and u.schoolMaster = 1 and c.id = ?",
            { user.id, classId, user.id, classId });
}

}

// Goes by the class the child is in now, so the teachers change with it. A child in no class has
// none.
bool demoTeachesChild(sqlite3* db, const DemoUser& user, int64_t childId)
{
    DemoStatement child(db, "select classId from children where id = ? and classId != 0", { childId });
    return child.step() && demoTeachesClass(db, user, child.integer(0));
}

namespace {

bool demoGuardsChild(sqlite3* db, const DemoUser& user, int64_t childId)
{
    return demoAnswers(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, childId });
}

// What `subject` is depends on the rule: a child for the family rules, a class for ClassTeachers
// and ClassMembers, a school for SchoolPeople, an account for Owner.
bool demoAdmits(sqlite3* db, DemoWho who, const DemoUser& user, int64_t subject)
{
    switch (who) {
    case DemoWho::Family:
        return demoGuardsChild(db, user, subject);
    case DemoWho::FamilyTeachersOrSelf:
        // Here the subject is compared as an account's id; below, it is read as a child's.
        if (user.id == subject)
            return true;
        [[fallthrough]];
    case DemoWho::FamilyOrTeachers: {
        return demoGuardsChild(db, user, subject) || demoTeachesChild(db, user, subject);
    }
    case DemoWho::ClassTeachers:
        return subject != 0 && demoTeachesClass(db, user, subject);
    case DemoWho::ClassMembers:
        // 0 is the class of children whose application waits. Without this test the guardian of
        // any such child would count as a member of a class 0.
        return subject != 0
            && (demoTeachesClass(db, user, subject)
                || demoAnswers(db, "select 1 from guardians g join children c on c.id = g.childId where g.userId = ? and c.classId = ?",
                    { user.id, subject }));
    case DemoWho::SchoolPeople:
        // The same test for schools: a teacher who belongs to none has the schoolId 0, which must
        // not match a subject of 0.
        return subject != 0
            && ((user.userType == kDemoTeacherType && user.schoolId == subject)
                || demoAnswers(db,
                    "select 1 from guardians g join children k on k.id = g.childId join classes c on c.id = k.classId "
                    "where g.userId = ? and c.schoolId = ?",
                    { user.id, subject }));
    case DemoWho::Owner:
        return user.id == subject;
    case DemoWho::Anyone:
    case DemoWho::SignedIn:
    case DemoWho::Page:
    case DemoWho::Files:
        // demoCheckAccess settles these before it asks. A value added to DemoWho needs a case of
        // its own above, since whatever leaves the switch is admitted.
        break;
    }
    return true;
}

}

// Settles a route's rule in steps. The open rules come first, because they must hold with no user
// signed in; then a request without a user is refused; only the rules left look at the value the
// route names and ask the database.
DemoVerdict demoCheckAccess(sqlite3* db, const DemoAccess& access, const DemoUser* user,
    const std::vector<std::pair<std::string_view, std::string_view>>& values)
{
    if (access.who == DemoWho::Anyone || access.who == DemoWho::Page || access.who == DemoWho::Files)
        return DemoVerdict::Allowed;
    if (!user)
        return DemoVerdict::Refused;
    if (access.who == DemoWho::SignedIn)
        return DemoVerdict::Allowed;
    std::optional<int64_t> value;
    for (const auto& [name, segment] : values)
        if (name == access.name)
            value = demoNumber(segment);
    if (!value)
        return DemoVerdict::Allowed;
    int64_t subject = *value;
    // The owner query leads from the value in the path to what the rule is about: for a record 12
    // that belongs to class 3, the rule is asked about 3. No row means that there is no such
    // record, which is reported apart from a refusal.
    if (access.owner) {
        DemoStatement owner(db, access.owner, { *value });
        if (!owner.step())
            return DemoVerdict::Unknown;
        subject = owner.integer(0);
    }
    return demoAdmits(db, access.who, *user, subject) ? DemoVerdict::Allowed : DemoVerdict::Refused;
}

// Joins the classes of the two accounts, those taught and those of guarded children. The numbered
// parameters let two values fill four places. Class 0 is left out, or all guardians of waiting
// children would seem to share a class.
bool demoShareAClass(sqlite3* db, int64_t first, int64_t second)
{
    return demoAnswers(db,
        "select 1 from (select classId from teaching where userId = ?1 "
        "union select k.classId from guardians g join children k on k.id = g.childId where g.userId = ?1 and k.classId != 0) mine "
        "join (select classId from teaching where userId = ?2 "
        "union select k.classId from guardians g join children k on k.id = g.childId where g.userId = ?2 and k.classId != 0) theirs "
        "on mine.classId = theirs.classId limit 1",
        { first, second });
}

json demoRelation(sqlite3* db, int64_t userId, const std::string& sessionKey)
{
    DemoStatement profile(db, "select account, displayName, userType, schoolId, schoolMaster, gender, picture, updateTime from users where id = ?",
                          { userId });
    // An unknown user gives an empty object, so a caller that reads members must look for them
    // first.
    if (!profile.step())
        return json::object();
    json result;
    result["account"] = profile.text(0);
    result["sessionKey"] = sessionKey;
    result["updateTime"] = profile.integer(7);
    result["userProfile"] = { { "id", userId },
                              { "schoolId", profile.integer(3) },
                              { "userType", profile.integer(2) },
                              { "account", profile.text(0) },
                              { "displayName", profile.text(1) },
                              { "cellphone", profile.text(0) },
                              { "picture", profile.text(6) },
                              { "gender", profile.integer(5) },
                              { "schoolMaster", profile.integer(4) != 0 } };
    json children = json::array();
    // A teacher's sign-in carries the children of the classes taught, so
    // the application treats the teacher as an account with children and
    // opens the dashboard rather than the child form.
    DemoStatement kids(db, profile.integer(2) == kDemoTeacherType
                                 ? "select c.id, c.displayName, c.picture, c.birthday, c.classId, c.gender from teaching t join children c on c.classId = t.classId where t.userId = ? order by c.id"
                                 : "select c.id, c.displayName, c.picture, c.birthday, c.classId, c.gender from guardians g join children c on c.id = g.childId where g.userId = ? order by c.id",
                       { userId });
    while (kids.step())
        children.push_back({ { "id", kids.integer(0) }, { "displayName", kids.text(1) }, { "picture", kids.text(2) },
                             { "birthday", kids.integer(3) }, { "classId", kids.integer(4) }, { "gender", kids.integer(5) } });
    result["children"] = children;
    json classes = json::array();
    // `distinct` matters for a family with two children in one class, which would otherwise be
    // listed twice. A child in no class adds none, as the join finds no class row for it.
    DemoStatement rows(db, profile.integer(2) == kDemoTeacherType
                                 ? "select c.id, c.schoolId, c.className from teaching t join classes c on c.id = t.classId where t.userId = ? order by c.id"
                                 : "select distinct c.id, c.schoolId, c.className from guardians g join children k on k.id = g.childId join classes c on c.id = k.classId where g.userId = ? order by c.id",
                       { userId });
    while (rows.step())
        classes.push_back({ { "classId", rows.integer(0) }, { "schoolId", rows.integer(1) }, { "className", rows.text(2) } });
    result["classes"] = classes;
    return result;
}

}

namespace sprout {

// Tells a file by the signature it opens with. In two forms a length comes before the telling
// word, so "ftyp" is looked for at byte 4 and "WEBP" at byte 8. The sizes are tested first because
// substr throws when its start lies past the end.
bool demoIsFile(std::string_view bytes)
{
    // The application sends text and files alike, as whole bodies or as
    // multipart parts that each carry a file name, so the bytes are all
    // there is to tell them by.
    return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n") || bytes.starts_with("GIF8")
        || bytes.starts_with("#!AMR") || bytes.starts_with("ID3") || (bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp")
        || (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP");
}

bool demoIsFilePart(const RecordedPart& part)
{
    // Every name under which the application sends a file: pictures of
    // every form, a book reply's three pictures, a chat video and its
    // thumbnail, an album video and its cover, a school's logo.
    static constexpr std::string_view kFileParts[] = {
        "picture", "Picture", "userPicture", "childPicture", "firstPicture", "secondPicture", "thirdPicture",
        "video", "thumb", "cover", "logo",
    };
    // Both are asked: a part with a file name under any other field name is still checked as text.
    // The comparison minds case, hence the two spellings of "picture".
    return !part.filename.empty() && std::find(std::begin(kFileParts), std::end(kFileParts), part.name) != std::end(kFileParts);
}

// Counts the length the text would have in UTF-16. Bytes that continue a character add nothing,
// and a character of four bytes counts as two units: an "a", a Chinese character and an emoji take
// 1 + 3 + 4 bytes and give 1 + 1 + 2 = 4. The text is expected to be valid UTF-8.
size_t demoUtf16Units(std::string_view text)
{
    size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::optional<ScriptedReply> demoTextRefused(std::string_view text, size_t characters)
{
    // SQLite takes a text up to its first NUL: the rest would be lost
    // without a word.
    if (text.find('\0') != std::string_view::npos)
        return ScriptedReply::error(400, 400, "请求中的文字含有空字符");
    // A character is never less than a byte, so a text of no more bytes is
    // within without counting.
    if (text.size() <= characters || platform::characterCount(text) <= characters)
        return std::nullopt;
    return ScriptedReply::error(400, 400, "字数超过" + std::to_string(characters) + "限制");
}

namespace {

// The texts of one request, each by the name of its field, checked against
// the route's limits as they are found.
class DemoTextCheck {
public:
    // Picks out the limits of this request's route once, so each text is then compared by field
    // name alone. It keeps pointers into `limits`, which must outlive the check.
    DemoTextCheck(const RecordedRequest& request, std::span<const DemoTextLimit> limits)
    {
        for (const auto& limit : limits)
            if (limit.method == request.method && demoMatchPattern(limit.pattern, request.path))
                m_limits.push_back(&limit);
    }

    std::optional<ScriptedReply> text(std::string_view field, std::string_view value)
    {
        // Holds for a field no limit names. When two limits name the same field, the later one
        // counts.
        size_t characters = kDemoLongestText;
        for (const DemoTextLimit* limit : m_limits)
            if (limit->field == field)
                characters = limit->characters;
        return demoTextRefused(value, characters);
    }

    // A body or part: its members when it is JSON, else the text itself.
    std::optional<ScriptedReply> content(std::string_view field, std::string_view value)
    {
        // Parsed without exceptions, so text that is no JSON comes back as discarded. A lone
        // number or quoted string does parse but has no members, and is checked as it was sent,
        // quotes included.
        json parsed = json::parse(value, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_structured())
            return text(field, value);
        // Walked without recursion: a body of deeply nested arrays costs
        // no stack.
        std::vector<std::pair<std::string, const json*>> pending { { std::string(field), &parsed } };
        // A member is checked under its own key at any depth, and an array's elements under the
        // name of the array: in {"a":{"b":["x"]}} the "x" is held to the limit of "b". The last
        // one added is looked at first, so with several texts too long the refusal need not be
        // about the first.
        while (!pending.empty()) {
            // Moved out before the pop, which destroys the pair; the additions below may also move
            // the whole vector. The nodes themselves stay put, as `parsed` is not changed.
            auto [name, node] = std::move(pending.back());
            pending.pop_back();
            if (node->is_string()) {
                if (auto refusal = text(name, node->get_ref<const std::string&>()))
                    return refusal;
            } else if (node->is_object()) {
                for (const auto& [key, member] : node->items())
                    pending.emplace_back(key, &member);
            } else if (node->is_array()) {
                for (const auto& member : *node)
                    pending.emplace_back(name, &member);
            }
        }
        return std::nullopt;
    }

private:
    std::vector<const DemoTextLimit*> m_limits;
};

}

// Checks the query first, then the body as a whole or, for a valid multipart request, part by
// part. The first text past its limit gives the refusal; nullopt means that none was found.
std::optional<ScriptedReply> demoTextsRefused(const RecordedRequest& request, std::span<const DemoTextLimit> limits)
{
    DemoTextCheck check(request, limits);
    for (const auto& [name, value] : request.query)
        if (auto refusal = check.text(name, value))
            return refusal;
    const auto tooMuch = [] { return ScriptedReply::error(400, 400, "请求中的文字太长"); };
    if (!request.multipartValid) {
        // Asked before the size, since the bound below is for texts and a picture may well be
        // larger.
        if (demoIsFile(request.body))
            return std::nullopt;
        if (request.body.size() > kDemoLongestTextBody) {
            // Past every limit: a plain text is refused with its own (a chat
            // text's), a JSON body as too much in all, without parsing it.
            size_t first = request.body.find_first_not_of(" \t\r\n");
            bool structured = first != std::string::npos && (request.body[first] == '{' || request.body[first] == '[');
            return structured ? tooMuch() : check.text("", request.body);
        }
        return check.content("", request.body);
    }
    size_t total = 0;
    for (const auto& part : request.parts) {
        if (demoIsFilePart(part))
            continue;
        // Summed over all the text parts, so many parts that are each within the bound are still
        // refused together. The sum is tested before the part is parsed, so what passes the bound
        // costs no parsing.
        total += part.content.size();
        if (total > kDemoLongestTextBody)
            return tooMuch();
        if (auto refusal = check.content(part.name, part.content))
            return refusal;
    }
    return std::nullopt;
}

}
