#pragma once

// What the demo's request handlers share: statements on its database, the
// signed-in user a request comes from, path and body readers, the common
// replies, and the list of areas that serve their own requests.

#include "demo/loopback_server.h"

// Handlers count and trim names and texts as the application does.
#include "platform/foundation/utf8.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sprout {

constexpr int64_t kDemoReceiverClass = 1;
constexpr int64_t kDemoReceiverSchool = 2;
constexpr int64_t kDemoReceiverPrivate = 3;
constexpr int64_t kDemoTeacherType = 2;
constexpr int64_t kDemoDayMs = 24 * 60 * 60 * 1000;
// 1900-01-01 in milliseconds since the epoch: no child's birthday comes
// before.
constexpr int64_t kDemoEarliestDay = -2'208'988'800'000;
// How long after a request that was kept the same request may come again
// as its resend: the application's 30-second time-out, then the person
// sends it again (the chat asks "重发?"). The application's requests carry
// no id of their own, so a message, a feedback or a reply that comes again
// within it, the same from the same person to the same place, is the one
// kept and is not stored twice.
constexpr int64_t kDemoResendWindowMs = 2 * 60 * 1000;
// The invitations of parents one class keeps open at once (one at a time
// or a list from the phone's contacts): several times the families of the
// largest class.
constexpr int64_t kDemoMostOpenInvitations = 500;
// The refusal of `adding` more open invitations of parents to the class
// past kDemoMostOpenInvitations; nullopt when they fit.
std::optional<ScriptedReply> demoInvitationsRefused(sqlite3* db, int64_t classId, size_t adding);

using DemoValue = std::variant<int64_t, std::string>;

// Thrown by a DemoStatement that would change the school on a connection
// that only reads (whose authorizer refuses the change): the request is
// then answered anew on the connection that writes.
struct DemoWriteNeeded {};

// One prepared statement with bound values; rows read by column index.
// Statements are kept per connection by their text and handed out again
// reset with their values cleared, so a request that runs the same queries
// as the last one does not compile them again; a text already in use (a
// query run inside a loop over its own rows) gets a statement of its own.
// A connection whose statements were kept is closed with
// demoCloseDatabase(). A statement its connection's authorizer refuses
// throws DemoWriteNeeded.
class DemoStatement {
public:
    DemoStatement(sqlite3* db, const char* sql, const std::vector<DemoValue>& values = {});
    ~DemoStatement();
    DemoStatement(const DemoStatement&) = delete;
    DemoStatement& operator=(const DemoStatement&) = delete;

    bool step() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    bool run() { return m_statement && sqlite3_step(m_statement) == SQLITE_DONE; }
    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const
    {
        const unsigned char* value = sqlite3_column_text(m_statement, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3_stmt* m_statement { nullptr };
    // The kept statement's mark, set while this one uses it; null for a
    // statement of its own, finalized at the end.
    bool* m_inUse { nullptr };
};

// Where one page of a list ends. The next page is asked for by the cursor
// of a page's last row (the rows after its time), so a page never ends
// inside a run of rows that share one cursor value: where its count falls
// inside a run it carries the run to its end, and where its bytes would
// pass their bound it ends before the run that passes them, unless that run
// begins the page, which then comes whole. So paging from the first page
// to the last brings every row exactly once, however many share a value.
class DemoPageCut {
public:
    explicit DemoPageCut(size_t rows, size_t bytes = SIZE_MAX);

    // Whether the page takes the next row of the list (ordered by its
    // cursor), given its cursor value and the bytes it adds. Once it answers
    // false the page is complete and the row is not in it.
    bool takes(int64_t cursor, size_t bytes = 0);
    // How many of the rows taken the page keeps: fewer than it took only
    // when its bytes ended it before a run it had begun to take.
    size_t kept() const { return m_kept; }

private:
    bool close(size_t kept);

    const size_t m_rows;
    const size_t m_bytes;
    size_t m_taken { 0 };
    size_t m_kept { 0 };
    size_t m_used { 0 };
    // Where the run of the last row taken began.
    size_t m_runStart { 0 };
    int64_t m_last { 0 };
    bool m_closed { false };
};

// One page of a list, each row made into JSON by `make`: `rows` rows and
// the rest of the run of equal cursors the last of them is in (DemoPageCut;
// fewer only at the list's end). The statement orders the list by the
// cursor in column `cursorColumn` and has no limit of its own: the page
// stops stepping it.
nlohmann::json demoPageOf(DemoStatement& list, int cursorColumn, int64_t rows, const std::function<nlohmann::json(DemoStatement&)>& make);

// Finalizes the statements kept for the connection, then closes it (with
// statements left open SQLite refuses to close it and keeps the file open).
// Returns sqlite3_close's result.
int demoCloseDatabase(sqlite3* db);

// What one signed-in user may see.
struct DemoUser {
    int64_t id { 0 };
    int64_t userType { 0 };
    int64_t schoolId { 0 };
    std::vector<int64_t> classIds;

    bool inClass(int64_t classId) const { return std::find(classIds.begin(), classIds.end(), classId) != classIds.end(); }
};

// The demo's time, in milliseconds since the epoch: the wall clock, moved
// on by demoMoveClock (a test sees a code expire, or a wait end, without
// waiting).
int64_t demoNowMs();
// Moves the demo's time on by `ms` from the wall clock (0 puts it back);
// for tests only.
void demoMoveClock(int64_t ms);
// Holds the demo's time still at `at` (nullopt lets it run again), so a
// test can make two writes in one millisecond; for tests only.
void demoHoldClock(std::optional<int64_t> at);
// The school's update clock: the value of every time a list is followed
// or paged by (a message's or a moment's update time, a person's, an inbox
// message's, a follow's), handed out on the writing connection inside the
// request's transaction as max(now, last + 1). Values never repeat and
// never go back, in the order changes are committed, however many come in
// one millisecond and wherever the demo's time was moved: a follower that
// read a page up to one value finds every row written after it above it.
// An edit, a withdrawal or a deletion takes a new value as a new row does.
// Kept in the school (demo_id_spaces), so a kept school reopened goes on
// from where it stopped. On a connection that only reads it throws
// DemoWriteNeeded, as the write that uses it would.
int64_t demoStamp(sqlite3* db);
// The newest value the update clock has handed out, as the connection's
// transaction sees the school: a page that holds everything up to now says
// so by this value, never by the demo's time, which a row committed after
// the page was read may still carry.
int64_t demoStamped(sqlite3* db);
// Moves the update clock past `at` (the newest time a school opened from
// its file holds) when it is not there already.
void demoRaiseClock(sqlite3* db, int64_t at);
// When the topic post `p` of a query was published, the time its lists
// show and are ordered by: the moment it keeps, or for a fixture post
// (which keeps none) its age before now, so the fixture always reads as
// recent while a post published in the demo ages. Binds one value, the
// demo's now, at its place in the query's text.
constexpr const char* kDemoTopicPostTime = "(case when p.createTime > 0 then p.createTime else ? - p.ageMinutes * 60000 end)";
// The moment a request's news start from, the demo's one rule for request
// times: after the sync time this server handed the phone, which marks
// exactly where its last page ended; a phone that holds none (sign-out
// empties its sync times, a new phone never had any) starts from the time
// it sends itself (`sentSince`: the newest item it keeps, the last visit
// of a list), so what it already holds is not sent, nor counted, again.
// Nullopt when either time is not a number.
std::optional<int64_t> demoSince(const RecordedRequest& request, std::optional<int64_t> sentSince);
std::string demoRandomText(size_t bytes);
// A whole number as a request gives it (an id, a time in milliseconds, a
// count): decimal digits, an optional "-", within 64 bits; nullopt for
// anything else (a 20-digit number too), which the caller refuses.
std::optional<int64_t> demoNumber(std::string_view text);
// A query parameter read by that one rule: `absent` when the request does
// not give it (nullopt: it must), nullopt when it gives something that is
// not such a number.
std::optional<int64_t> demoQueryNumber(const RecordedRequest& request, std::string_view name, std::optional<int64_t> absent = 0);
// The path's segments after the prefix, or nullopt when it does not start so.
std::optional<std::vector<std::string>> demoSegments(std::string_view path, std::string_view prefix);
// An integer member of a request body: 0 when absent, nullopt when it is
// there but not an integer.
std::optional<int64_t> demoField(const nlohmann::json& object, const char* key);
// The same, held to the values that mean something for the member (a
// 32-bit count, a switch of 0 and 1): nullopt as well when it lies outside
// least..most (0 when absent, so an absent member must be allowed 0).
std::optional<int64_t> demoField(const nlohmann::json& object, const char* key, int64_t least, int64_t most);
// Eleven digits starting with 1: what the demo takes for a mobile number.
bool demoIsMobile(std::string_view phone);
// Whether a text has nothing to see (platform::isBlankText, the screens'
// own check): nothing but white space (the ASCII spaces and line breaks,
// the no-break and ideographic spaces a Chinese input method types, the
// other Unicode spaces) and characters that show nothing (direction marks,
// zero-width ones, the Hangul fillers, the blank Braille pattern). A name,
// a title or a text of it says nothing, and is refused as an empty one is.
bool demoIsBlank(std::string_view text);
// The longest name the demo keeps, in characters. No form limits its names,
// so the bound is far past any real one (a kindergarten's full name runs to
// some twenty characters) and only keeps a pasted page out of every list.
inline constexpr size_t kDemoLongestName = 100;
// A name (of a class, a school, a person, a child) made as the demo keeps
// it: trimmed in place of the white space at its ends, so " 小一班 " and
// "小一班" are one name and no list shows stray spaces. Answers the refusal
// of one longer than kDemoLongestName characters, in words that say so
// ("班级名称不能超过100个字", `what` being "班级名称") and which the
// application shows in its panel, and of one that holds a line break
// ("名字不能换行"): every place shows a name on one line, which would show
// its first line alone; nullopt when the name is kept. A name of
// white space is refused before, by each handler in its own words
// (demoIsBlank).
std::optional<ScriptedReply> demoNameRefused(std::string& name, std::string_view what);
// The most rows one page of a list brings, whatever page size a request
// asks for: twice the largest page a screen asks (50), and far below a page
// that would make one reply heavy.
constexpr int64_t kDemoLargestPage = 100;
// The page size a list request asks by its query parameter `name`
// (`absent` when it gives none), held to kDemoLargestPage; nullopt when it
// is not a number or not above 0, which the caller refuses.
std::optional<int64_t> demoPageSize(const RecordedRequest& request, std::string_view name, int64_t absent);
ScriptedReply demoNotServed(const RecordedRequest& request);
// A refused request: 400 with the reason as the reply's "moreInfo", which
// the application shows in its panel like any refusal, so the reason is
// said to the person, in Chinese.
ScriptedReply demoBadRequest(const char* reason);
// A value a person gave that the demo will not keep (a name of white space,
// a birthday still to come, a bound reached): 400 with the code 7400, whose
// "moreInfo" the application shows in its panel, as a real server's
// refusal of what was typed. Nothing of the request is kept.
ScriptedReply demoRefused(std::string reason);
// The most comments one item keeps (a notice's, an album's, a task's, a
// show's, a growth record's, a topic post's, a news article's, a picture
// book's reviews), the answers inside its comments counted too. A screen
// that reads them whole is answered every one with the item; the bound
// keeps that answer within reason (a class's busiest notice holds a few
// dozen), and a list nothing reads back from growing without end, without
// dropping any comment once kept.
inline constexpr int64_t kDemoMostComments = 1000;
// The refusal of one more comment on an item that holds `held` already, in
// words the application shows; nullopt while there is room.
std::optional<ScriptedReply> demoCommentsRefused(int64_t held);
// The same, the comments the item holds counted by the query `count` of
// its bound `values`.
std::optional<ScriptedReply> demoCommentsRefused(sqlite3* db, const char* count, const std::vector<DemoValue>& values);
ScriptedReply demoSessionExpired();
ScriptedReply demoForbidden();

// Tables whose rows one address names by id alone: a show and a growth
// record opened as a show (its detail, likes, favourites and reports), a
// show's reply and a record's comment (liked, deleted and reported alike),
// a notice's or album's comment and a task's reply (deleted alike), and a
// child and a user (a list of messages takes either). The area that keeps
// one of them answers such a request when the id is its own, so an id held
// in two of them would reach the wrong item: the tables of one space take
// their ids from one counter, and none is ever held by two of them.
struct DemoIdSpace {
    const char* name;
    std::array<const char*, 2> tables;
};
inline constexpr DemoIdSpace kDemoShowIds { "shows", { "show_feed_shows", "growth_records" } };
inline constexpr DemoIdSpace kDemoShowReplyIds { "show replies", { "show_feed_replies", "growth_record_replies" } };
inline constexpr DemoIdSpace kDemoMomentReplyIds { "moment replies", { "notices_albums_replies", "course_tasks_replies" } };
inline constexpr DemoIdSpace kDemoPeopleIds { "people", { "users", "children" } };
// The inbox's messages, one table alone: the phone follows them by id.
inline constexpr DemoIdSpace kDemoInboxIds { "inbox", { "inbox_messages", "inbox_messages" } };
// The id a new row of one of the space's tables takes, stored with it as
// given: above every id either table holds or its counter handed out (the
// fixtures' rows, a kept school's from earlier runs) and above the last the
// space gave, so one deleted is never given again. 0 when the space's
// counter cannot be kept, which the caller refuses as a failed write.
int64_t demoNextId(sqlite3* db, const DemoIdSpace& space);

// The longest text a person can type into any field the demo keeps, in
// characters (a notice's text); a field whose screen gives a limit of its
// own has that one instead (DemoTextLimit).
constexpr size_t kDemoLongestText = 5000;
// The text one request may carry in all, its fields together (a notice
// with twenty captions is far less); files are not counted.
constexpr size_t kDemoLongestTextBody = size_t(1) << 20;

// The limit a screen gives one text field of one request: the field by its
// name (a query parameter, a member of a JSON body at any depth, a part of
// a multipart body), in characters. A screen counts UTF-16 units, one or
// two to a character, so a text it lets through is never over the limit
// here.
struct DemoTextLimit {
    std::string_view method;
    std::string_view pattern;
    std::string_view field;
    size_t characters;
};

// UTF-16 units of a UTF-8 text, as a text input counts them: the measure of
// a least length a screen asks for (more than a character count, for an
// emoji takes two).
size_t demoUtf16Units(std::string_view text);
// The refusal of a text longer than `units` characters ("字数超过200限制") or holding a
// NUL (which the store would cut it short at), or nullopt when it is sound.
// Every text a handler stores passes through it: the demo checks each
// request's texts at once (demoTextsRefused), and a handler whose text has a
// limit the request alone does not tell (the text of a chat message, not
// its other kinds) asks it itself.
std::optional<ScriptedReply> demoTextRefused(std::string_view text, size_t characters);
// The refusal of the first text in the request longer than its limit (the
// route's own for the field, else kDemoLongestText) or holding a NUL (where
// the store would cut it short), or of a request whose texts together pass
// kDemoLongestTextBody; nullopt when every text is sound. Files (a file
// part, a picture as the whole body) are not texts.
std::optional<ScriptedReply> demoTextsRefused(const RecordedRequest& request, std::span<const DemoTextLimit> limits);
// Whether the bytes of a whole body are a file the application uploads (a
// picture, a voice message), told by how such files begin.
bool demoIsFile(std::string_view bytes);
// Whether a part of a multipart body is a file: it carries a file name and
// is named as the application names the files it sends ("picture",
// "video", ...). The application gives every part a file name, its texts'
// too, so the name tells a file from a text; the bytes never do, as a text
// may begin as a picture does.
bool demoIsFilePart(const RecordedPart& part);

// The user a request's "sessionKey" names, with the classes the user
// teaches or has a child in; nullopt when it names none.
std::optional<DemoUser> demoSignedInUser(sqlite3* db, const RecordedRequest& request);
// The live sessions one account keeps: two phones and a few more.
inline constexpr int64_t kDemoSessionsPerAccount = 5;
// A new session of the user: its key, or nullopt when it could not be
// stored. Past kDemoSessionsPerAccount the account's oldest sessions end,
// so signing in again and again leaves no growing pile of keys; an ended
// key is answered as a signed-out one is.
std::optional<std::string> demoStartSession(sqlite3* db, int64_t userId);
// The user's own school (a teacher's) and the schools of the user's
// classes, each once.
std::vector<int64_t> demoSchoolsOf(sqlite3* db, const DemoUser& user);

// What a route's handler is given: the database (locked), the request, the
// user its session names (null on a route that needs none when none was
// given), the folder of the fixture, and the path's "{name}" parts.
struct DemoCall {
    sqlite3* db;
    const RecordedRequest& request;
    const DemoUser* user;
    const std::filesystem::path& fixtureFolder;
    // Each "{name}" of the pattern with its path segment, as sent (not
    // percent-decoded: a handler that takes text decodes it).
    std::vector<std::pair<std::string_view, std::string_view>> values;

    // The signed-in user of a route that needs one.
    const DemoUser& signedIn() const { return *user; }
    // The segment of "{name}"; empty when the pattern has no such part.
    std::string_view value(std::string_view name) const;
    // The segment of "{name}" as an integer; nullopt when it is not one.
    std::optional<int64_t> number(std::string_view name) const;
};

// The answer of a route whose "{name}" parts are all numbers, given them in
// order; when one is not a number, a 400 with the refusal or, without one,
// nullopt (the request passes on to the next route).
template <typename Answer>
std::optional<ScriptedReply> demoWithNumbers(const DemoCall& call, std::initializer_list<const char*> names, Answer&& answer,
    const char* refusal = nullptr)
{
    std::vector<int64_t> numbers;
    for (const char* name : names) {
        auto number = call.number(name);
        if (!number)
            return refusal ? std::optional<ScriptedReply>(demoBadRequest(refusal)) : std::nullopt;
        numbers.push_back(*number);
    }
    return answer(numbers);
}

// A reply, or nullopt to pass the request on to the next route that
// matches it (a route whose request takes a query or body it does not
// serve, a child's details another area answers), in table order.
using DemoHandler = std::optional<ScriptedReply> (*)(const DemoCall& call);

// Who may make a route's requests. The rule is checked in one place before
// the handler runs, so the handler starts from a caller the route admits
// and keeps only its finer checks (the author of a comment, a record that
// is public). Every route names its rule: a table entry without one does
// not compile.
enum class DemoWho {
    // Served with or without a session (registration, its verification
    // code, the show feed a guest browses); `user` is null without one.
    Anyone,
    // A request of a signed-in user; without a session it is refused as
    // expired (an unknown request is told apart: it matches no route).
    SignedIn,
    // A web page the in-app browser fetches (GET, outside /api/), unsigned
    // as from any web host.
    Page,
    // Files under the pattern taken as a prefix ("/demo/files/"), fetched
    // as plain addresses with no signature, as from a file host; `user` is
    // set when the request names a session that is valid, and one that names
    // a session nobody holds is refused 403 before its handler is asked.
    // The name of each file is its permission, so no such name may be
    // guessed.
    Files,
    // The rest name what they are about by a "{name}" of the pattern: a
    // child, a class, a school or a user.
    // A guardian of the child.
    Family,
    // A guardian of the child, or a teacher of the child's class.
    FamilyOrTeachers,
    // As FamilyOrTeachers, or the user the value names: a list whose
    // screen passes either a child's id or its own user's (a teacher's
    // show album lists its messages under the teacher's user id).
    FamilyTeachersOrSelf,
    // A teacher of the class (a school's master teaches each of its classes).
    ClassTeachers,
    // A teacher of the class, or a parent of a child in it.
    ClassMembers,
    // A teacher of the school, or a parent of a child in one of its classes.
    SchoolPeople,
    // The user named.
    Owner,
};

struct DemoAccess {
    DemoWho who;
    // The "{name}" part whose value names the child, class, school or user.
    std::string_view name {};
    // The query that takes that value to the child, class, school or user it
    // belongs to (a record to its child, a comment to its author); null
    // when the value names it itself. No row: the route does not know it.
    const char* owner { nullptr };

    constexpr DemoAccess(DemoWho who, std::string_view name = {}, const char* owner = nullptr)
        : who(who)
        , name(name)
        , owner(owner)
    {
    }

    constexpr bool operator==(const DemoAccess&) const = default;

    static const DemoAccess Anyone;
    static const DemoAccess SignedIn;
    static const DemoAccess Page;
    static const DemoAccess Files;
};

inline constexpr DemoAccess DemoAccess::Anyone { DemoWho::Anyone };
inline constexpr DemoAccess DemoAccess::SignedIn { DemoWho::SignedIn };
inline constexpr DemoAccess DemoAccess::Page { DemoWho::Page };
inline constexpr DemoAccess DemoAccess::Files { DemoWho::Files };

constexpr DemoAccess demoFamilyOf(std::string_view name, const char* owner = nullptr) { return { DemoWho::Family, name, owner }; }
constexpr DemoAccess demoFamilyOrTeachersOf(std::string_view name, const char* owner = nullptr)
{
    return { DemoWho::FamilyOrTeachers, name, owner };
}
constexpr DemoAccess demoFamilyTeachersOrSelf(std::string_view name, const char* owner = nullptr)
{
    return { DemoWho::FamilyTeachersOrSelf, name, owner };
}
constexpr DemoAccess demoClassTeachersOf(std::string_view name, const char* owner = nullptr)
{
    return { DemoWho::ClassTeachers, name, owner };
}
constexpr DemoAccess demoClassMembersOf(std::string_view name, const char* owner = nullptr)
{
    return { DemoWho::ClassMembers, name, owner };
}
constexpr DemoAccess demoSchoolPeopleOf(std::string_view name, const char* owner = nullptr)
{
    return { DemoWho::SchoolPeople, name, owner };
}
constexpr DemoAccess demoOwnerOf(std::string_view name, const char* owner = nullptr) { return { DemoWho::Owner, name, owner }; }

// One request the demo serves: its method, its path pattern, its handler
// and who may make it. The pattern is matched segment by segment: a
// "{name}" segment takes exactly one non-empty path segment, any other must
// be equal as sent; the query is not part of it.
struct DemoRoute {
    std::string_view method;
    std::string_view pattern;
    DemoHandler handler;
    DemoAccess access;
};

enum class DemoVerdict {
    Allowed,
    Refused,
    // The value names nothing the rule's query finds.
    Unknown,
};

// Whether the route's rule admits the user (null without a session) to a
// request whose "{name}" parts are `values`. A value that is not a number
// is left to the handler, which refuses it: it names nothing.
DemoVerdict demoCheckAccess(sqlite3* db, const DemoAccess& access, const DemoUser* user,
    const std::vector<std::pair<std::string_view, std::string_view>>& values);

// Whether the two users share a class (as a teacher of it or a parent of a
// child in it): who may chat privately.
bool demoShareAClass(sqlite3* db, int64_t first, int64_t second);

// Whether the user teaches the child's class (a school's master teaches
// each of its classes); a child in no class has no teacher.
bool demoTeachesChild(sqlite3* db, const DemoUser& user, int64_t childId);

// The "{name}" parts of the path when the pattern matches it, else
// nullopt. Anything from "?" on is left out of the match.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> demoMatchPattern(
    std::string_view pattern, std::string_view path);
// Whether the route takes the request's method and path (a Files route:
// any path under its pattern).
bool demoRouteMatches(const DemoRoute& route, std::string_view method, std::string_view path);

// An area of the application whose requests the demo serves in a file of
// its own (src/demo/areas/): its routes, asked after the core ones in the
// order of the areas and of each area's table. Extra fixture files beside
// school.sql ("*.sql", loaded in name order after it) hold the areas' own
// tables and rows.
// A column whose rows name uploaded files by their address; with `naming`,
// only rows for which that condition holds (written of `row`, as
// "row.deleted = 0") name them.
struct DemoFileColumn {
    const char* table;
    const char* column;
    const char* naming = nullptr;
};

// How an area's uploads are addressed, which rows name them, and where
// their bytes are kept: the demo's folder of files, or rows of `keptIn`
// (a table with the file's name in a column "name").
struct DemoUploadKind {
    std::string_view prefix;     // the address up to the file's name
    std::string_view extension;  // of the file itself
    std::string_view suffix;     // what the address adds after the file's name
    std::span<const DemoFileColumn> namedBy;
    const char* keptIn = nullptr;
};

// A person's answer, from the inbox, to a message about a comment: the item
// the message is about, the comment it reports (0 when it names none), the
// one who wrote that comment and the answer's text.
struct DemoInboxAnswer {
    int64_t itemId { 0 };
    int64_t commentId { 0 };
    int64_t answeredUserId { 0 };
    std::string content;
};

// How an area writes such an answer under an item of the kind the
// message's type names ("CHILD_RECORD" for "REPLY_CHILD_RECORD_REPLY"):
// through the code its own comment screens use, so it is kept and told
// to the same people as theirs. Nullopt when the item is not one the area
// keeps.
struct DemoAnswerKind {
    std::string_view kind;
    std::optional<ScriptedReply> (*write)(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer);
};

struct DemoArea {
    const char* name;
    std::span<const DemoRoute> routes {};
    // What the area prepares when a person's run starts the demo, beyond
    // its fixture (the files the recorder stand-in sends); null for none.
    void (*seed)() = nullptr;
    // The kinds of file the area keeps: each is served under its own
    // prefix only, and lives while a row of its columns names it.
    std::span<const DemoUploadKind> uploads {};
    // The kinds of item whose comments it keeps, answered from the inbox.
    std::span<const DemoAnswerKind> answers {};
};

// What a sign-in or a synchronisation hands the application for the user:
// account, profile, children and classes, with the session key.
nlohmann::json demoRelation(sqlite3* db, int64_t userId, const std::string& sessionKey);

// The routes of the sign-in, the synchronisation and the chat, asked before
// every area's.
std::span<const DemoRoute> demoCoreRoutes();

// Every area, in the order they are asked (a list generated from the files
// under demo/areas/, in name order).
std::span<const DemoArea> demoAreas();

}
