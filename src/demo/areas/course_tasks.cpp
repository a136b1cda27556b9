// The weekly schedule's requests: a class's week (course table and
// parent-child tasks), saving the week's table (text or picture), the
// class's common course list with creating and deleting its own courses, a
// task's detail with its replies, replying with up to three pictures,
// deleting an own reply, publishing a task with captioned pictures, and
// deleting a task with a reason.
// Tables and rows are in resources/demo/course_tasks.sql; pictures people
// send are kept among the demo's files (served under /demo/files/).

#include "demo/areas/chat_files.h"
#include "demo/areas/notices_albums_deletion.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace sprout {

using nlohmann::json;

namespace {

// A nominal week of 7 equal days. A real local week can be an hour longer or shorter when the
// clocks change, so code that steps by weeks rounds or snaps to a Monday instead of trusting exact
// multiples.
constexpr int64_t kWeekMs = 7 * kDemoDayMs;
// In characters, counted after trimming. The refusal in courseDemoCreateContent spells out the 10,
// so the two change together.
constexpr size_t kLongestCourse = 10;
// The courses one class keeps to choose from, its own and the given ones.
constexpr int64_t kMostCourses = 100;
// In characters as well, but measured on the reply as sent, without trimming.
constexpr size_t kLongestReply = 1000;
// These strings are both the answer's day names and the stored dayOfWeek values that
// courseDemoWeek matches. A changed spelling would leave rows already saved under the old one
// unread. Their order is the order of days in the answer.
constexpr std::array<const char*, 7> kDays { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
// The slot in this list is the slot in courseDemoTaskReply's picture array and so the column
// written. The two must stay the same length.
constexpr std::array<const char*, 3> kReplyParts { "firstPicture", "secondPicture", "thirdPicture" };

// Midnight at the start of the local Monday of the week holding the moment.
int64_t courseDemoMondayOf(int64_t ms)
{
    // Whole seconds are enough here, since the time of day is cleared below.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // tm_wday counts from Sunday as 0, so this steps back the days since Monday: Monday (1+6)%7 =
    // 0, Wednesday (3+6)%7 = 2, Sunday (0+6)%7 = 6. The day of the month may drop to zero or
    // below; mktime carries that into the month before.
    local.tm_mday -= (local.tm_wday + 6) % 7;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // localtime_r set this flag for the original moment, which may lie on the other side of a
    // clock change from Monday midnight. With -1, mktime works out the flag for that midnight
    // itself; a stale one could move the result by an hour.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

// How many weeks before this week the moment's week is (negative: later).
int64_t courseDemoWeeksAgo(int64_t ms)
{
    // Both ends are Mondays, so this is close to a multiple of a week, and adding half a week
    // before dividing rounds it. Two weeks and an hour gives 2. Division truncates toward zero, so
    // later weeks need the extra -1: for next week (-1 + 0.5) weeks divides to 0, and the
    // correction makes it -1.
    const int64_t difference = courseDemoMondayOf(demoNowMs()) - courseDemoMondayOf(ms);
    // Weeks across a change of daylight saving time are an hour off a whole week.
    return (difference + kWeekMs / 2) / kWeekMs - (difference < -kWeekMs / 2 ? 1 : 0);
}

// Stricter than user.inClass: the user must be a teacher and have a row in teaching for this very
// class. The table is read on each call, so a class just added or removed counts at once. The
// writing requests rely on this check, apart from replies, which are open to the whole class.
bool courseDemoTeaches(sqlite3* db, const DemoUser& user, int64_t classId)
{
    if (user.userType != kDemoTeacherType)
        return false;
    DemoStatement teaching(db, "select 1 from teaching where userId = ? and classId = ?", { user.id, classId });
    return teaching.step();
}

// The class of a task of this area; 0 when the moment is not one.
int64_t courseDemoTaskClass(sqlite3* db, int64_t momentId)
{
    // The inner join keeps out moments of other kinds, which have no row in course_tasks_moments.
    // Whether the task is complete is not asked, so pictures can be added to a task that the week
    // list does not show yet.
    DemoStatement row(db, "select m.classId from class_moments m join course_tasks_moments t on t.momentId = m.id where m.id = ?", { momentId });
    return row.step() ? row.integer(0) : 0;
}

// Goes by the opening bytes alone; the part's name and the rest of its content play no role. An
// empty part matches neither opening and is refused.
bool courseDemoIsPicture(const std::string& bytes)
{
    return bytes.starts_with("\xFF\xD8\xFF") || bytes.starts_with("\x89PNG\r\n\x1A\n");
}

// Keeps a picture among the demo's files; its address, or "" when it could
// not be stored.
std::string courseDemoStorePicture(sqlite3* db, const DemoUser& user, const std::string& bytes)
{
    return demoChatStoreFile(db, user.id, bytes, ".jpg").value_or("");
}

// Gives the first part of that name, or nullptr when there is none, so callers can tell a part
// left out from one sent empty. The pointer leads into the request's own parts and is good only as
// long as they are.
const RecordedPart* courseDemoPart(const RecordedRequest& request, std::string_view name)
{
    for (const auto& part : request.parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// Reads one reply back as JSON, both for the task's detail and as the answer to a new reply. An
// unknown id gives a JSON null.
json courseDemoReply(sqlite3* db, int64_t replyId)
{
    // The left join and the coalesce defaults keep a reply readable when its sender has no row in
    // users: it then has an empty name and picture and user type 1. The columns are read by number
    // below, so a new one belongs at the end.
    DemoStatement row(db,
        "select r.id, r.momentId, r.senderId, r.content, r.firstPicture, r.secondPicture, r.thirdPicture, r.minutesAgo, r.updateTime, "
        "coalesce(u.displayName, ''), coalesce(u.picture, ''), coalesce(u.userType, 1) "
        "from course_tasks_replies r left join users u on u.id = r.senderId where r.id = ?",
        { replyId });
    if (!row.step())
        return nullptr;
    // A stored time wins. A row with time 0 is placed relative to now: minutesAgo 90 reads as 90 *
    // 60'000 = 5,400,000 ms ago on every request. The reply order in courseDemoTask repeats this
    // rule in SQL, and the two must agree.
    const int64_t time = row.integer(8) != 0 ? row.integer(8) : demoNowMs() - row.integer(7) * 60'000;
    return { { "id", row.integer(0) }, { "momentId", row.integer(1) }, { "senderId", row.integer(2) }, { "type", 2 },
        { "content", row.text(3) }, { "firstPicture", row.text(4) }, { "secondPicture", row.text(5) }, { "thirdPicture", row.text(6) },
        { "updateTime", time }, { "senderName", row.text(9) }, { "senderPicture", row.text(10) }, { "userType", row.integer(11) } };
}

// A task as the week list and the detail give it; the detail adds the
// replies.
json courseDemoTask(sqlite3* db, int64_t momentId, bool withReplies)
{
    // The inner join limits this to tasks of this area, while a sender without a users row still
    // yields the task. The reply count comes from a subquery, so the week list can show it without
    // loading the replies.
    DemoStatement row(db,
        "select m.id, m.classId, m.senderId, m.content, t.title, t.weeksAgo, t.hoursIn, coalesce(u.displayName, ''), coalesce(u.picture, ''), "
        "(select count(*) from course_tasks_replies r where r.momentId = m.id), m.updateTime "
        "from class_moments m join course_tasks_moments t on t.momentId = m.id left join users u on u.id = m.senderId where m.id = ?",
        { momentId });
    if (!row.step())
        return nullptr;
    // One reading of the clock serves for the task's place in the week and for the order of its
    // replies.
    const int64_t now = demoNowMs();
    // A task published in the demo keeps its moment; a seeded one (time 0)
    // is placed in its week by the hour, so it always reads as recent.
    const int64_t published = row.integer(10);
    // weeksAgo counts only for a task without a time of its own: with weeksAgo 2 the moment is now
    // less 14 days, and its week's Monday is taken.
    const int64_t monday = courseDemoMondayOf(published != 0 ? published : now - row.integer(5) * kWeekMs);
    // hoursIn counts from Monday midnight, so 50 means Wednesday 02:00. Read on Tuesday at noon,
    // 36 hours in, that would lie in the future; the minimum shows it as now instead.
    const int64_t updateTime = published != 0 ? published : std::min(now, monday + row.integer(6) * 3'600'000);
    json pictures = json::array();
    // Pictures sent without an index all have position 0, and the id then keeps them in the order
    // they were added.
    DemoStatement pictureRows(db, "select id, picture, description, position from course_tasks_pictures where momentId = ? order by position, id",
        { momentId });
    while (pictureRows.step())
        pictures.push_back({ { "id", pictureRows.integer(0) }, { "momentId", momentId }, { "picture", pictureRows.text(1) },
            { "description", pictureRows.text(2) }, { "pictureIndex", pictureRows.integer(3) } });
    json task { { "id", row.integer(0) }, { "classId", row.integer(1) }, { "senderId", row.integer(2) }, { "content", row.text(3) },
        { "title", row.text(4) }, { "weekTime", monday }, { "updateTime", updateTime }, { "senderName", row.text(7) },
        { "senderPicture", row.text(8) }, { "replyCount", row.integer(9) }, { "pictureCount", pictures.size() },
        { "type", "CLASS_COURSE" }, { "momentPictures", pictures } };
    // The week list leaves the key out altogether instead of sending an empty array.
    if (withReplies) {
        json replies = json::array();
        // Newest first, by the same time that courseDemoReply shows: minutesAgo 5 sorts as now -
        // 300,000 and so ahead of minutesAgo 60 at now - 3,600,000. Equal times fall back to the
        // higher id.
        DemoStatement replyRows(db,
            "select id from course_tasks_replies where momentId = ? "
            "order by case when updateTime != 0 then updateTime else ? - minutesAgo * 60000 end desc, id desc",
            { momentId, now });
        while (replyRows.step())
            replies.push_back(courseDemoReply(db, replyRows.integer(0)));
        task["momentReplys"] = replies;
    }
    return task;
}

// Puts together one week for a member of the class: the kind of table, the courses day by day and
// the finished tasks. Any moment within a week gives the same week.
ScriptedReply courseDemoWeek(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    // A weekTime that yields no number is refused; it does not fall back to the current week.
    auto weekTime = demoQueryNumber(request, "weekTime", std::nullopt);
    if (!weekTime)
        return demoBadRequest("课程表的周时间应为毫秒数");
    if (!user.inClass(classId))
        return demoForbidden();
    // Two keys for one week: tables, courses and tasks without a time are found by their distance
    // from the current week, published tasks by real time from Monday on.
    const int64_t weeksAgo = courseDemoWeeksAgo(*weekTime);
    const int64_t monday = courseDemoMondayOf(*weekTime);
    // A week without a row here is not an error: it is answered as a text table (type 1) with no
    // picture.
    DemoStatement table(db, "select tableType, pictureUrl from course_tasks_tables where classId = ? and weeksAgo = ?", { classId, weeksAgo });
    const bool hasTable = table.step();
    json days = json::array();
    // Going through kDays, not through the rows, gives Monday to Sunday whatever order the rows
    // have; sorting the names as text would not.
    for (const char* name : kDays) {
        json morning = json::array();
        json afternoon = json::array();
        DemoStatement courses(db,
            "select halfDay, contentId, content, type from course_tasks_courses where classId = ? and weeksAgo = ? and dayOfWeek = ? "
            "order by halfDay, position",
            { classId, weeksAgo, std::string(name) });
        // 10 is the morning and any other value counts as the afternoon; courseDemoSave writes 10
        // and 11.
        while (courses.step())
            (courses.integer(0) == 10 ? morning : afternoon)
                .push_back({ { "id", courses.integer(1) }, { "content", courses.text(2) }, { "type", courses.integer(3) } });
        // A day with no courses is left out, so an empty week gives an empty array.
        if (!morning.empty() || !afternoon.empty())
            days.push_back({ { "dayOfWeek", name }, { "morning", morning }, { "afternoon", afternoon } });
    }
    json tasks = json::array();
    // complete = 1 hides a task until its pictures are in. A task with a time must fall from this
    // Monday up to, but not including, the next. Half a day (a fourteenth of a week) is added
    // before snapping to that next Monday: in a week with an extra hour, 7 * 24 hours ends on
    // Sunday at 23:00, and 12 more reach Monday 11:00, whose midnight is the right limit.
    DemoStatement taskRows(db,
        "select m.id from class_moments m join course_tasks_moments t on t.momentId = m.id "
        "where m.classId = ? and t.complete = 1 and (m.updateTime = 0 and t.weeksAgo = ? or m.updateTime >= ? and m.updateTime < ?) "
        "order by case when m.updateTime != 0 then m.updateTime else ? + t.hoursIn * 3600000 end desc, m.id desc",
        { classId, weeksAgo, monday, courseDemoMondayOf(monday + kWeekMs + kWeekMs / 14), monday });
    while (taskRows.step())
        tasks.push_back(courseDemoTask(db, taskRows.integer(0), false));
    return ScriptedReply::json({ { "momentId", 0 }, { "classCourseTableType", hasTable ? table.integer(0) : 1 },
        { "pictureUrl", hasTable ? table.text(1) : std::string() }, { "copyLastWeekCourse", false }, { "classWeekCourse", days },
        { "weekTasks", tasks } });
}

// Whether a course item of a table the class saves names a course of the
// class: one of its list, or one its tables hold (a course taken off the
// list stays in the weeks that had it, and an editor that loaded such a
// week sends it again).
bool courseDemoIsClassCourse(sqlite3* db, int64_t classId, int64_t contentId)
{
    // Both halves are tied to the class, so the id of another class's course is not accepted. One
    // match is enough, hence the limit.
    DemoStatement known(db,
        "select 1 from course_tasks_contents where classId = ? and id = ? "
        "union all select 1 from course_tasks_courses where classId = ? and contentId = ? limit 1",
        { classId, contentId, classId, contentId });
    return known.step();
}

// The refusal of a text table the week cannot hold, before anything of the
// old one goes: a day other than "星期一" to "星期日" or given twice, a
// course without words, an item whose "id" names no course of the class
// or whose "type" is neither a given course (1) nor one the teachers added
// (2), the kinds the list gives and the editor tells apart; nullopt when
// it is sound. Parents' weeks show what is kept.
std::optional<ScriptedReply> courseDemoWeekRefused(sqlite3* db, int64_t classId, const json& week)
{
    // Shared by all the days, so that a repeated one is noticed.
    std::set<std::string> seen;
    for (const auto& day : week) {
        if (!day.is_object() || !day.contains("dayOfWeek") || !day["dayOfWeek"].is_string())
            continue;
        const std::string name = day["dayOfWeek"].get<std::string>();
        // insert reports false for a name already seen, so a second "星期一" is refused. Were it let
        // through, both would be stored under one day with positions starting at 1 again, and
        // their courses would mix when read.
        if (std::find(kDays.begin(), kDays.end(), name) == kDays.end() || !seen.insert(name).second)
            return demoBadRequest("课程表的日期不正确");
        // A half day that is absent or not an array passes as having no courses.
        for (const char* key : { "morning", "afternoon" }) {
            if (!day.contains(key) || !day[key].is_array())
                continue;
            for (const auto& item : day[key]) {
                if (!item.is_object() || !item.contains("content") || !item["content"].is_string())
                    continue;
                if (demoIsBlank(item["content"].get<std::string>()))
                    return demoBadRequest("添加的课程不能为空");
                // courseDemoSave takes these two values out of their optionals without testing
                // them, so any item it stores must have passed here first.
                const auto id = demoField(item, "id", 1, INT64_MAX);
                if (!demoField(item, "type", 1, 2) || !id || !courseDemoIsClassCourse(db, classId, *id))
                    return demoBadRequest("课程表的课程不正确");
            }
        }
    }
    return std::nullopt;
}

// The save names no week: it is filed under the current one.
ScriptedReply courseDemoSave(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    // Everything that can be refused is dealt with before the first delete, so a refused save
    // leaves the week as it was.
    const RecordedPart* requestPart = courseDemoPart(request, "classCourseRequest");
    if (!requestPart)
        return demoBadRequest("缺少课程表的内容");
    // With exceptions turned off, malformed text gives a discarded value. That is not an object,
    // so the next test refuses it.
    json body = json::parse(requestPart->content, nullptr, false);
    if (!body.is_object())
        return demoBadRequest("需要班级编号，课程表类型应为1或2");
    auto classId = demoField(body, "classId");
    auto type = demoField(body, "classCourseTableType");
    if (!classId || !type || (*type != 1 && *type != 2))
        return demoBadRequest("需要班级编号，课程表类型应为1或2");
    if (!courseDemoTeaches(db, user, *classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以编辑课程表");
    std::string pictureUrl;
    // The picture is stored before the old table is touched; if storing fails, the class keeps the
    // table it had.
    if (*type == 2) {
        const RecordedPart* picture = courseDemoPart(request, "picture");
        if (!picture || !courseDemoIsPicture(picture->content))
            return demoBadRequest("课程表图片无法识别");
        pictureUrl = courseDemoStorePicture(db, user, picture->content);
        if (pictureUrl.empty())
            return ScriptedReply::error(500, 500, "课程表图片未能保存");
    } else if (!body.contains("classWeekCourse") || !body["classWeekCourse"].is_array()) {
        return demoBadRequest("文字课程表需要每周的课程");
    } else if (auto refused = courseDemoWeekRefused(db, *classId, body["classWeekCourse"])) {
        return *refused;
    }
    // Runs for both kinds, so changing to a picture also clears the text courses of the week.
    DemoStatement(db, "delete from course_tasks_courses where classId = ? and weeksAgo = 0", { *classId }).run();
    // A text table is written with an empty pictureUrl, so the address of an earlier picture does
    // not linger.
    DemoStatement(db, "insert or replace into course_tasks_tables (classId, weeksAgo, tableType, pictureUrl) values (?, 0, ?, ?)",
        { *classId, *type, pictureUrl }).run();
    if (*type == 1)
        for (const auto& day : body["classWeekCourse"]) {
            if (!day.is_object() || !day["dayOfWeek"].is_string())
                continue;
            // These codes are stored in halfDay, and courseDemoWeek tells the halves apart by
            // them.
            for (const auto& [key, halfDay] : { std::pair { "morning", 10 }, std::pair { "afternoon", 11 } }) {
                if (!day.contains(key) || !day[key].is_array())
                    continue;
                // Starts again for each half day and rises only for items that are stored, so
                // three courses get 1, 2 and 3 with no gaps.
                int64_t position = 0;
                for (const auto& item : day[key]) {
                    if (!item.is_object() || !item["content"].is_string())
                        continue;
                    // The insert names no columns, so the values must follow the order in which
                    // the table declares them. The words are stored along with the id, which is
                    // why a course deleted from the list still reads properly in this week.
                    DemoStatement(db, "insert into course_tasks_courses values (?, 0, ?, ?, ?, ?, ?, ?)",
                        { *classId, day["dayOfWeek"].get<std::string>(), int64_t { halfDay }, ++position,
                            *demoField(item, "id"), item["content"].get<std::string>(), *demoField(item, "type") })
                        .run();
                }
            }
        }
    return ScriptedReply::text("ok");
}

// The courses to choose from, given and added alike, for any member of the class. The type tells
// which of them courseDemoDeleteContent will remove.
ScriptedReply courseDemoContents(sqlite3* db, const DemoUser& user, int64_t classId)
{
    if (!user.inClass(classId))
        return demoForbidden();
    json rows = json::array();
    DemoStatement list(db, "select id, content, type from course_tasks_contents where classId = ? order by id", { classId });
    while (list.step())
        rows.push_back({ { "id", list.integer(0) }, { "content", list.text(1) }, { "type", list.integer(2) } });
    return ScriptedReply::json(rows);
}

ScriptedReply courseDemoCreateContent(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    auto classId = body.is_object() ? demoField(body, "classId") : std::nullopt;
    // body is not const, so asking for a missing "content" adds a null, which is no string and is
    // refused. The classId test comes first and stops a body that is not an object from getting
    // that far.
    if (!classId || !body["content"].is_string())
        return demoBadRequest("需要班级编号和内容");
    // Trimmed before the length and the search for the same course, so spaces around the words
    // neither use up the limit nor make a second course.
    const std::string content = platform::trimmedWhiteSpace(body["content"].get<std::string>());
    if (demoIsBlank(content))
        return demoRefused("添加的课程不能为空");
    if (platform::characterCount(content) > kLongestCourse)
        return demoRefused("最多输入10个字");
    if (!courseDemoTeaches(db, user, *classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以添加课程");
    // A course the class has already is that one (a second chip of the same
    // words would be the same course), and a class keeps a bounded list.
    DemoStatement same(db, "select id, type from course_tasks_contents where classId = ? and content = ?", { *classId, content });
    // The answer carries the existing course's own type, which may be that of a given one. Coming
    // before the count, it also works for a class whose list is full.
    if (same.step())
        return ScriptedReply::json({ { "id", same.integer(0) }, { "content", content }, { "type", same.integer(1) } });
    DemoStatement count(db, "select count(*) from course_tasks_contents where classId = ?", { *classId });
    // With 99 courses one more is taken; with 100 it is refused.
    if (count.step() && count.integer(0) >= kMostCourses)
        return demoRefused("班级的课程太多了，请先删除不用的课程");
    // Type 2 marks a course the teachers added, the only type that can be deleted again.
    if (!DemoStatement(db, "insert into course_tasks_contents (classId, content, type) values (?, ?, 2)", { *classId, content }).run())
        return ScriptedReply::error(500, 500, "课程未能保存");
    // SQLite keeps the last row id per connection, so it has to be read before anything else is
    // inserted on db.
    return ScriptedReply::json({ { "id", sqlite3_last_insert_rowid(db) }, { "content", content }, { "type", 2 } });
}

ScriptedReply courseDemoDeleteContent(sqlite3* db, const DemoUser& user, int64_t contentId)
{
    // The address names only the course; its class, and so who may delete it, comes from the row.
    DemoStatement row(db, "select classId, type from course_tasks_contents where id = ?", { contentId });
    if (!row.step())
        return ScriptedReply::error(404, 1, "课程不存在");
    if (!courseDemoTeaches(db, user, row.integer(0)))
        return ScriptedReply::error(403, 1, "只有本班老师可以删除课程");
    if (row.integer(1) != 2)
        return ScriptedReply::error(403, 1, "常用课程不能删除");
    // Only the list loses the course. Saved weeks have their own copy of the words, and
    // courseDemoIsClassCourse still accepts the id from them.
    DemoStatement(db, "delete from course_tasks_contents where id = ?", { contentId }).run();
    return ScriptedReply::text("ok");
}

// Open to every member of the class, families as well as teachers.
ScriptedReply courseDemoTaskReply(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    const int64_t classId = courseDemoTaskClass(db, momentId);
    // A task of another class gets the same answer as one that does not exist.
    if (classId == 0 || !user.inClass(classId))
        return ScriptedReply::error(404, 1, "亲子任务不存在");
    const RecordedPart* content = courseDemoPart(request, "content");
    if (!content || demoIsBlank(content->content))
        return demoBadRequest("最少输入5个字哦~~");
    if (platform::characterCount(content->content) > kLongestReply)
        return demoBadRequest("回复太长");
    // Asked before any picture is stored, so a refusal here leaves no files behind.
    if (auto refused = demoCommentsRefused(db, "select count(*) from course_tasks_replies where momentId = ?", { momentId }))
        return *refused;
    std::array<std::string, 3> pictures;
    // Each picture keeps its own slot: with only the first and third sent, the second column stays
    // empty and nothing moves up.
    for (size_t i = 0; i < kReplyParts.size(); ++i)
        if (const RecordedPart* part = courseDemoPart(request, kReplyParts[i])) {
            if (!courseDemoIsPicture(part->content))
                return demoBadRequest("回复图片无法识别");
            pictures[i] = courseDemoStorePicture(db, user, part->content);
            if (pictures[i].empty())
                return ScriptedReply::error(500, 500, "回复图片未能保存");
        }
    // Deleted at the address of a notice's comments.
    const int64_t replyId = demoNextId(db, kDemoMomentReplyIds);
    // An id of 0 means none could be had; the test stands first so that no row is written under
    // it.
    if (replyId == 0
        || !DemoStatement(db,
            "insert into course_tasks_replies (id, momentId, senderId, content, firstPicture, secondPicture, thirdPicture, updateTime) "
            "values (?, ?, ?, ?, ?, ?, ?, ?)",
            { replyId, momentId, user.id, content->content, pictures[0], pictures[1], pictures[2], demoStamp(db) })
             .run())
        return ScriptedReply::error(500, 500, "回复未能保存");
    // Read back from the table, so the sender gets the reply just as the task's detail will show
    // it.
    return ScriptedReply::json(courseDemoReply(db, replyId));
}

// The first of three steps. The task starts with complete = 0, its pictures follow one request at
// a time through courseDemoTaskPicture, and courseDemoTaskComplete then lets it appear in the
// week.
ScriptedReply courseDemoCreateTask(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    if (!courseDemoTeaches(db, user, classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以发布亲子任务");
    json body = request.jsonBody();
    if (!body.is_object() || !body["title"].is_string() || !body["content"].is_string() || demoIsBlank(body["title"].get<std::string>()))
        return demoRefused("亲子任务需要标题和内容");
    // The moment's own pictures column stays empty; a task's pictures are rows of
    // course_tasks_pictures.
    DemoStatement(db, "insert into class_moments (classId, momentType, senderId, content, pictures, updateTime) values (?, 'CLASS_COURSE', ?, ?, '', ?)",
        { classId, user.id, body["content"].get<std::string>(), demoStamp(db) }).run();
    // Taken before the next insert, which could replace the connection's last row id.
    const int64_t momentId = sqlite3_last_insert_rowid(db);
    // Whole hours since Monday midnight: Wednesday at 10:30 gives 2 * 24 + 10 = 58. It matters
    // only for a task whose updateTime is 0.
    const int64_t hoursIn = (demoNowMs() - courseDemoMondayOf(demoNowMs())) / 3'600'000;
    DemoStatement(db, "insert into course_tasks_moments (momentId, weeksAgo, hoursIn, title, complete) values (?, 0, ?, ?, 0)",
        { momentId, hoursIn, platform::trimmedWhiteSpace(body["title"].get<std::string>()) }).run();
    // The bare number is the momentId that the picture and completion addresses expect.
    return ScriptedReply::text(std::to_string(momentId));
}

ScriptedReply courseDemoTaskPicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    const int64_t classId = courseDemoTaskClass(db, momentId);
    // A member who does not teach the class gets the same answer as for an unknown task.
    if (classId == 0 || !courseDemoTeaches(db, user, classId))
        return ScriptedReply::error(404, 1, "亲子任务不存在");
    const RecordedPart* picture = courseDemoPart(request, "picture");
    if (!picture || !courseDemoIsPicture(picture->content))
        return demoBadRequest("任务图片无法识别");
    const RecordedPart* description = courseDemoPart(request, "description");
    const RecordedPart* index = courseDemoPart(request, "pictureIndex");
    // A missing index counts as 0, while one that is present but not a number is refused.
    const auto position = index ? demoNumber(index->content) : std::optional<int64_t>(0);
    if (!position)
        return demoBadRequest("图片序号不是数字");
    const std::string address = courseDemoStorePicture(db, user, picture->content);
    if (address.empty())
        return ScriptedReply::error(500, 500, "任务图片未能保存");
    // A missing description is stored as empty text; a caption is optional.
    DemoStatement(db, "insert into course_tasks_pictures (momentId, picture, description, position) values (?, ?, ?, ?)",
        { momentId, address, description ? description->content : std::string(),
            *position }).run();
    return ScriptedReply::text("ok");
}

std::optional<ScriptedReply> courseDemoTaskComplete(sqlite3* db, const DemoUser& user, int64_t momentId)
{
    // Other moments (albums, notices) finish their transfers in their areas.
    const int64_t classId = courseDemoTaskClass(db, momentId);
    if (classId == 0)
        return std::nullopt;
    if (!courseDemoTeaches(db, user, classId))
        return demoForbidden();
    // Sending this again changes nothing, so a repeated completion is harmless to the task.
    DemoStatement(db, "update course_tasks_moments set complete = 1 where momentId = ?", { momentId }).run();
    return ScriptedReply::text("ok");
}

// A task goes with its pictures and its replies, and so with every file
// they name (the teacher's pictures, the families' reply pictures); the
// reason reaches the teacher who published it.
std::optional<ScriptedReply> courseDemoTaskDelete(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    const int64_t classId = courseDemoTaskClass(db, momentId);
    if (classId == 0)
        return std::nullopt;
    const auto reason = noticesAlbumsDemoDeletionReason(request);
    if (!reason)
        return demoBadRequest("删除原因不能为空");
    if (!courseDemoTeaches(db, user, classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以删除亲子任务");
    DemoStatement title(db, "select title from course_tasks_moments where momentId = ?", { momentId });
    // Has to come before the deletes: the title is read from a row that the loop below removes.
    noticesAlbumsDemoPassOnDeletion(db, user, momentId, "【亲子任务】", title.step() ? title.text(0) : std::string(), *reason);
    // The rows that refer to the moment go first and the moment itself last. Each statement has
    // exactly one placeholder, the moment's id, so a table added here must fit that form.
    for (const char* statement : { "delete from course_tasks_replies where momentId = ?", "delete from course_tasks_pictures where momentId = ?",
             "delete from course_tasks_moments where momentId = ?", "delete from class_moments where id = ?" })
        DemoStatement(db, statement, { momentId }).run();
    return ScriptedReply::text("ok");
}

using DemoReply = std::optional<ScriptedReply>;

// The handlers from here on turn the address into numbers and leave the work to the functions
// above. Where the address belongs to this area alone, a bad number is answered with a refusal;
// where it is shared with other moments, nullopt passes the request on.
DemoReply courseDemoWeekOf(const DemoCall& call)
{
    auto classId = call.number("classId");
    return classId ? courseDemoWeek(call.db, call.request, call.signedIn(), *classId) : demoBadRequest("班级编号不正确");
}

DemoReply courseDemoContentsOf(const DemoCall& call)
{
    auto classId = call.number("classId");
    return classId ? courseDemoContents(call.db, call.signedIn(), *classId) : demoBadRequest("班级编号不正确");
}

// The class is named in the body, not in the address, so courseDemoSave checks for itself that the
// user teaches it.
DemoReply courseDemoSaveWeek(const DemoCall& call)
{
    return courseDemoSave(call.db, call.request, call.signedIn());
}

DemoReply courseDemoNewContent(const DemoCall& call)
{
    return courseDemoCreateContent(call.db, call.request, call.signedIn());
}

DemoReply courseDemoDeleteContentOf(const DemoCall& call)
{
    auto contentId = call.number("contentId");
    return contentId ? courseDemoDeleteContent(call.db, call.signedIn(), *contentId) : demoBadRequest("课程编号不正确");
}

// Moments that are not tasks of this area go on to the notices.
DemoReply courseDemoTaskDetail(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    if (!momentId || courseDemoTaskClass(call.db, *momentId) == 0)
        return std::nullopt;
    if (!call.signedIn().inClass(courseDemoTaskClass(call.db, *momentId)))
        return ScriptedReply::error(404, 1, "亲子任务不存在");
    return ScriptedReply::json(courseDemoTask(call.db, *momentId, true));
}

// Serves an address shared with the comments of notices, so a reply not found in this area's table
// is passed on instead of answered with 404.
DemoReply courseDemoDeleteReply(const DemoCall& call)
{
    auto replyId = call.number("replyId");
    if (!replyId)
        return std::nullopt;
    DemoStatement row(call.db, "select senderId from course_tasks_replies where id = ?", { *replyId });
    if (!row.step())
        return std::nullopt;
    // Only the sender may delete a reply; a teacher of the class gets no exception.
    if (row.integer(0) != call.signedIn().id)
        return ScriptedReply::error(403, 1, "只能删除自己的回复");
    DemoStatement(call.db, "delete from course_tasks_replies where id = ?", { *replyId }).run();
    return ScriptedReply::text("ok");
}

DemoReply courseDemoReplyTo(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    return momentId ? courseDemoTaskReply(call.db, call.request, call.signedIn(), *momentId) : demoBadRequest("亲子任务编号不正确");
}

// The route admits any member of the class; courseDemoCreateTask narrows that to its teachers.
DemoReply courseDemoNewTask(const DemoCall& call)
{
    auto classId = call.number("classId");
    return classId ? courseDemoCreateTask(call.db, call.request, call.signedIn(), *classId) : demoBadRequest("班级编号不正确");
}

DemoReply courseDemoTaskDone(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    return momentId ? courseDemoTaskComplete(call.db, call.signedIn(), *momentId) : std::nullopt;
}

// Moments that are not tasks of this area go on to the notices.
DemoReply courseDemoDeleteTask(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    return momentId ? courseDemoTaskDelete(call.db, call.request, call.signedIn(), *momentId) : std::nullopt;
}

DemoReply courseDemoNewTaskPicture(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    return momentId ? courseDemoTaskPicture(call.db, call.request, call.signedIn(), *momentId) : demoBadRequest("亲子任务编号不正确");
}

// The week's courses, under the old address and the new one alike.
#define SPROUT_COURSE_ROUTES(base)                                                             \
    { "GET", base "{classId}/detail", courseDemoWeekOf, demoClassMembersOf("classId") },       \
    { "GET", base "{classId}/contents", courseDemoContentsOf, demoClassMembersOf("classId") }, \
    { "POST", base "save", courseDemoSaveWeek, DemoAccess::SignedIn },                         \
    { "PUT", base "content/create", courseDemoNewContent, DemoAccess::SignedIn },              \
    { "DELETE", base "content/{contentId}/delete", courseDemoDeleteContentOf, DemoAccess::SignedIn }

// Where the address holds the class, most entries have the route check membership. The SignedIn
// entries ask only for a signed-in user, because their address holds a moment, reply or course, or
// nothing at all; their handlers must find the class or the sender and check it. A new entry of
// that kind needs such a check of its own.
constexpr DemoRoute kCourseDemoRoutes[] = {
    SPROUT_COURSE_ROUTES("/api/rest/class/course/v41/"),
    SPROUT_COURSE_ROUTES("/api/rest/class/course/351/"),
    { "GET", "/api/rest/v3/school/class/moment/{momentId}/detail", courseDemoTaskDetail, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/moment/reply/{momentId}", courseDemoReplyTo, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v3/school/class/moment/delete/reply/{replyId}", courseDemoDeleteReply, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/delete/{momentId}", courseDemoDeleteTask, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/weektask/create", courseDemoNewTask, demoClassMembersOf("classId") },
    { "POST", "/api/rest/v3/school/class/moment/{momentId}/picture/create", courseDemoNewTaskPicture, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/{momentId}", courseDemoTaskDone, DemoAccess::SignedIn },
};

#undef SPROUT_COURSE_ROUTES

}

// A const at namespace scope is visible only in its own file by default; extern lets other files
// refer to this one.
extern const DemoArea kCourseTasksDemoArea { .name = "course_tasks", .routes = kCourseDemoRoutes };

}
