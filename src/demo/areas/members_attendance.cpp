// The class members, contact book, attendance and recipe requests: a
// teacher's member list with invitations and join requests, inviting,
// re-inviting and withdrawing a parent, answering a join request, moving a
// child between the teacher's classes; a family's weekly contact book with
// its history and reply, a child's check-ins of a month and the school's
// menu of the week; and the two web pages these screens open.

#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <string>
#include <vector>

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kMembersDemoClassesPath = "/api/rest/v3/school/class/list";
constexpr const char* kMembersDemoInvitePagePrefix = "/invite/class/";
constexpr const char* kMembersDemoRulesPage = "/xieyi/week_summary.html";
// A nominal week. Two local Mondays can lie an hour nearer or further apart across a clock change,
// which is why membersDemoWeeksAgo rounds after dividing by it.
constexpr int64_t kMembersDemoWeekMs = 7 * kDemoDayMs;
constexpr size_t kMembersDemoHistoryPage = 10;
// Compared with platform::characterCount rather than the byte size, and a reply of exactly 1000
// passes.
constexpr size_t kMembersDemoReplyLimit = 1000;

// Two conditions must hold: the account is of the teacher type and a teaching row ties it to this
// class. A teaching row alone is not enough.
bool membersDemoTeaches(sqlite3* db, const DemoUser& user, int64_t classId)
{
    if (user.userType != kDemoTeacherType)
        return false;
    DemoStatement teaching(db, "select 1 from teaching where userId = ? and classId = ?", { user.id, classId });
    return teaching.step();
}

// The child's class when the user teaches it or is one of its guardians; 0
// otherwise.
int64_t membersDemoChildClass(sqlite3* db, const DemoUser& user, int64_t childId)
{
    // A child that does not exist gives the same 0 as one the user has no tie to, so callers
    // answer both with the same refusal.
    DemoStatement child(db, "select classId from children where id = ?", { childId });
    if (!child.step())
        return 0;
    const int64_t classId = child.integer(0);
    if (membersDemoTeaches(db, user, classId))
        return classId;
    // Asked only after the teaching test has failed. A teacher of another class still gets through
    // here when the child is their own.
    DemoStatement guardian(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, childId });
    return guardian.step() ? classId : 0;
}

// Midnight at the start of the local Monday of the week holding the moment.
int64_t membersDemoMondayOf(int64_t ms)
{
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // tm_wday counts from Sunday as 0. Adding 6 modulo 7 makes Monday 0 and Sunday 6, so a Sunday
    // belongs to the week that began six days earlier.
    const int sinceMonday = (local.tm_wday + 6) % 7;
    // The day may fall to zero or below: Wednesday the 1st becomes day -1. mktime normalises that
    // into the month before, so no month arithmetic is needed here.
    local.tm_mday -= sinceMonday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // The flag copied from the original moment may be wrong for Monday's midnight when the clocks
    // changed in between; -1 lets mktime work it out for the new date.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

// The fixture's week 1 is the week the contact book opens on: the week
// before until Thursday, this week from Friday. So the latest book is always
// the one a family finds first, whatever day the demo runs.
int64_t membersDemoFixtureShift()
{
    // Monday to Thursday less than four days have passed, which gives 0, and week 1 is the
    // calendar week before. Friday 00:00 is exactly four days in an ordinary week, which gives 1,
    // and week 1 is the current week.
    const int64_t sinceMonday = demoNowMs() - membersDemoMondayOf(demoNowMs());
    return sinceMonday < 4 * kDemoDayMs ? 0 : 1;
}

// The fixture week of a moment; a clock change inside the span is rounded
// away.
int64_t membersDemoWeeksAgo(int64_t ms)
{
    // Both ends are Mondays at midnight, so every moment of one week gives the same span and finds
    // the same row.
    const int64_t span = membersDemoMondayOf(demoNowMs()) - membersDemoMondayOf(ms);
    // Half a week is added so that the division rounds to the nearest week. With an hour lost to a
    // clock change, last week's span is 167 hours: (167 + 84) / 168 is 1, where 167 / 168 would be
    // 0. The shift then turns calendar weeks into fixture weeks.
    return (span + kMembersDemoWeekMs / 2) / kMembersDemoWeekMs + membersDemoFixtureShift();
}

// Noon on the Wednesday of a fixture week.
int64_t membersDemoWeekTime(int64_t weeksAgo)
{
    // The reverse of membersDemoWeeksAgo: fixture week 1 is one calendar week back while the shift
    // is 0, and the current week while it is 1.
    const int64_t actual = weeksAgo - membersDemoFixtureShift();
    // Two days and twelve hours after Monday's midnight. The middle of the week leaves room on
    // both sides, so a clock change of an hour cannot push the moment into a neighbouring week,
    // and a client that sends it back reaches the same row as long as the shift has not changed.
    return membersDemoMondayOf(demoNowMs() - actual * kMembersDemoWeekMs) + 2 * kDemoDayMs + 12 * 60 * 60 * 1000;
}

// 09:00 local time of the day so many days before today.
int64_t membersDemoCheckTime(int64_t daysAgo)
{
    std::time_t seconds = static_cast<std::time_t>(demoNowMs() / 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    // On the 3rd, five days ago is day -2, which mktime reads as the third day from the end of the
    // month before.
    local.tm_mday -= static_cast<int>(daysAgo);
    // The hour is set on the calendar date instead of subtracting multiples of 24 hours, so the
    // check-in stays at 09:00 when the clocks changed in between.
    local.tm_hour = 9;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000;
}

// Finds the guardian of one relation, "FATHER" or "MOTHER" in the calls below. Where several share
// it, the lowest user id is taken, so the answer stays the same from one request to the next.
json membersDemoParent(sqlite3* db, int64_t childId, const char* relation, bool withPhone)
{
    DemoStatement parent(db,
        "select u.id, u.displayName, u.account, u.picture, u.gender, u.updateTime from guardians g join users u on u.id = g.userId "
        "where g.childId = ? and g.relation = ? order by u.id limit 1",
        { childId, std::string(relation) });
    // Becomes a JSON null, so the child's "father" or "mother" key is present even when nobody
    // holds the relation.
    if (!parent.step())
        return nullptr;
    // Dated as the chat's cards are, so a phone keeps the newer of the two.
    json row { { "userId", parent.integer(0) }, { "userType", 1 }, { "userName", parent.text(1) }, { "userPicture", parent.text(3) },
        { "gender", parent.integer(4) }, { "updateTime", parent.integer(5) } };
    // A withheld number leaves the key out altogether instead of sending an empty string.
    if (withPhone)
        row["userPhone"] = parent.text(2);
    return row;
}

// A child with its parents; their phone numbers go to the class's teachers
// and to the child's own family only (`phonesFor`: the reader, 0 for a
// teacher of the class).
json membersDemoChild(sqlite3* db, int64_t id, const std::string& name, const std::string& picture, int64_t phonesFor = 0)
{
    // Decided child by child: in one class list a parent with id 7 gets the numbers for the
    // children that have a guardian row for 7 and none for their classmates. With 0 the query is
    // not run at all.
    const bool withPhones = phonesFor == 0
        || DemoStatement(db, "select 1 from guardians where userId = ? and childId = ?", { phonesFor, id }).step();
    return { { "id", id }, { "displayName", name }, { "picture", picture }, { "father", membersDemoParent(db, id, "FATHER", withPhones) },
             { "mother", membersDemoParent(db, id, "MOTHER", withPhones) } };
}

// The default of 0 includes the phone numbers. Call it without the last argument only after the
// user is known to teach the class; otherwise pass the reader's id.
json membersDemoChildrenOfClass(sqlite3* db, int64_t classId, int64_t phonesFor = 0)
{
    json children = json::array();
    DemoStatement rows(db, "select id, displayName, picture from children where classId = ? order by id", { classId });
    while (rows.step())
        children.push_back(membersDemoChild(db, rows.integer(0), rows.text(1), rows.text(2), phonesFor));
    return children;
}

ScriptedReply membersDemoTeacherView(sqlite3* db, const DemoUser& user, int64_t classId)
{
    // Must stay ahead of the lists: both the applying and the enrolled children are built below
    // with the default `phonesFor`, which includes their parents' numbers.
    if (!membersDemoTeaches(db, user, classId))
        return demoForbidden();
    json invitees = json::array();
    // An invitation has no state of its own here. It is open as long as its row exists, and
    // cancelling deletes the row.
    DemoStatement invites(db, "select id, inviterId, name, phone, inviteTime from parent_invitations where classId = ? order by id", { classId });
    while (invites.step())
        invitees.push_back({ { "id", invites.integer(0) }, { "teacherId", invites.integer(1) }, { "classId", classId },
                             { "inviteeUserName", invites.text(2) }, { "inviteePhone", invites.text(3) }, { "createTime", invites.integer(4) } });
    json applying = json::array();
    // An application is a row beside the child, whose own classId does not change until a teacher
    // approves. One whose child no longer exists drops out through the join.
    DemoStatement requests(db,
        "select c.id, c.displayName, c.picture from class_applications r join children c on c.id = r.childId where r.classId = ? order by c.id",
        { classId });
    while (requests.step())
        applying.push_back(membersDemoChild(db, requests.integer(0), requests.text(1), requests.text(2)));
    DemoStatement school(db, "select s.name from classes c join schools s on s.id = c.schoolId where c.id = ?", { classId });
    // A class without a school row gives an empty name, and the rest of the view is still sent.
    const std::string schoolName = school.step() ? school.text(0) : std::string();
    // The address for class 12 is "/invite/class/12.html", which the invitation page route at the
    // end of the table answers. Change the prefix and that route together.
    return ScriptedReply::json({ { "invitees", invitees }, { "applingMembers", applying },
        { "childMembers", membersDemoChildrenOfClass(db, classId) },
        { "sharedInviteModel", { { "schoolName", schoolName }, { "desp", "邀请您加入班级，和老师一起记录宝宝的成长。" },
                                   { "inviteUrl", std::string(kMembersDemoInvitePagePrefix) + std::to_string(classId) + ".html" },
                                   { "schoolPicture", "/demo/pictures/moment-1.png" } } } });
}

ScriptedReply membersDemoParentView(sqlite3* db, const DemoUser& user, int64_t classId)
{
    if (!user.inClass(classId))
        return demoForbidden();
    // A teacher of the class may read this view too and is passed as 0, which shows every number.
    // Anyone else goes in under their own id and sees their own children's numbers.
    return ScriptedReply::json(membersDemoChildrenOfClass(db, classId, membersDemoTeaches(db, user, classId) ? 0 : user.id));
}

// Checks run from the right to invite, through the shape of the body, to what the database already
// holds. Nothing is written until all of them pass.
ScriptedReply membersDemoInvite(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    if (!membersDemoTeaches(db, user, classId))
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    // The first `value` call takes a JSON default, so it accepts a member of whatever type and its
    // type can be tested. Asking directly for a string would throw on a number. A missing or
    // non-text phone ends up empty and is refused below.
    const std::string phone = body.value("inviteePhone", json("")).is_string() ? body.value("inviteePhone", std::string()) : std::string();
    std::string name = body.value("inviteeUserName", json("")).is_string() ? body.value("inviteeUserName", std::string()) : std::string();
    // A code of 7000 and above is one whose text the application shows.
    if (!demoIsMobile(phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    if (demoIsBlank(name))
        return ScriptedReply::error(400, 7002, "请输入家长的名字");
    if (auto refused = demoNameRefused(name, "家长的名字"))
        return *refused;
    // Unique by class and phone: the same number may be invited to another class, and to this one
    // again once the earlier invitation is cancelled.
    DemoStatement open(db, "select 1 from parent_invitations where classId = ? and phone = ?", { classId, phone });
    if (open.step())
        return ScriptedReply::error(400, 7003, "这位家长已经邀请过了");
    // Comes after the duplicate test, so inviting the same parent twice is reported as a duplicate
    // and not as a reached limit.
    if (auto refused = demoInvitationsRefused(db, classId, 1))
        return *refused;
    if (!DemoStatement(db, "insert into parent_invitations (classId, inviterId, phone, name, inviteTime) values (?, ?, ?, ?, ?)",
            { classId, user.id, phone, name, demoNowMs() }).run())
        return ScriptedReply::error(500, 500, "邀请未能保存");
    return ScriptedReply::text("ok");
}

// The class of an invitation the user sent or may manage; 0 otherwise.
int64_t membersDemoInvitationClass(sqlite3* db, const DemoUser& user, int64_t inviteId)
{
    DemoStatement invite(db, "select classId from parent_invitations where id = ?", { inviteId });
    // The row must be stepped before its column is read, which the order of the || ensures. What
    // counts is teaching the invitation's class, not having sent it, so a colleague of the same
    // class may re-invite or cancel as well.
    if (!invite.step() || !membersDemoTeaches(db, user, invite.integer(0)))
        return 0;
    return invite.integer(0);
}

ScriptedReply membersDemoJoinAnswer(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId, int64_t childId)
{
    if (!membersDemoTeaches(db, user, classId))
        return demoForbidden();
    const auto action = request.queryValue("action").value_or("");
    // Prepared here but stepped only for the two known actions, so an unknown action gets the bad
    // request answer without a look at the applications.
    DemoStatement waiting(db, "select 1 from class_applications where classId = ? and childId = ?", { classId, childId });
    if (action == "approve" || action == "reject") {
        // The application row is deleted once answered, so a second tap, or a second teacher
        // answering later, finds nothing and ends here.
        if (!waiting.step())
            return ScriptedReply::error(404, 7004, "这个申请已经处理过了");
        if (action == "approve") {
            // The child is moved before the application is deleted. If the update fails, the
            // application is still there and can be answered again.
            if (!DemoStatement(db, "update children set classId = ? where id = ?", { classId, childId }).run())
                return ScriptedReply::error(500, 500, "未能加入班级");
            // The family's next synchronisation hands the child's class over.
            DemoStatement(db, "update users set updateTime = ? where id in (select userId from guardians where childId = ?)", { demoStamp(db), childId })
                .run();
        }
        // Shared by both actions. For a rejection this is the only change, and the child keeps the
        // class it had.
        DemoStatement(db, "delete from class_applications where classId = ? and childId = ?", { classId, childId }).run();
        return ScriptedReply::text("ok");
    }
    // The route passes on nothing but approve and reject, so this refusal serves direct callers of
    // the function.
    return demoBadRequest("不认识的操作");
}

ScriptedReply membersDemoChangeClass(sqlite3* db, const DemoUser& user, int64_t fromClass, int64_t childId, int64_t toClass)
{
    // The route's rule names the class the child leaves. The right to the class it enters is
    // tested here and nowhere else.
    if (!membersDemoTeaches(db, user, fromClass) || !membersDemoTeaches(db, user, toClass))
        return demoForbidden();
    // The class in the address may be stale: if the child was moved meanwhile, the request is
    // refused and does not pull it out of its present class.
    DemoStatement child(db, "select 1 from children where id = ? and classId = ?", { childId, fromClass });
    if (!child.step())
        return ScriptedReply::error(404, 7005, "这个孩子不在这个班级");
    if (fromClass == toClass)
        return ScriptedReply::error(400, 7006, "孩子已经在这个班级了");
    DemoStatement(db, "update children set classId = ? where id = ?", { toClass, childId }).run();
    return ScriptedReply::text("ok");
}

// Selected through the teaching rows, so a user without any gets an empty array, not a refusal.
ScriptedReply membersDemoClasses(sqlite3* db, const DemoUser& user)
{
    json classes = json::array();
    DemoStatement rows(db, "select c.id, c.schoolId, c.className from classes c join teaching t on t.classId = c.id where t.userId = ? order by c.id",
        { user.id });
    while (rows.step())
        classes.push_back({ { "id", rows.integer(0) }, { "schoolId", rows.integer(1) }, { "className", rows.text(2) }, { "type", 1 }, { "status", 1 } });
    return ScriptedReply::json(classes);
}

// membersDemoSummary reads these by position, from id at 0 to status at 12. Add a new column at
// the end, or move the indexes after it as well.
const char* kMembersDemoSummaryColumns
    = "id, childId, classId, weeksAgo, weekDetail, weekDesp, teacherSaid, byTeacher, byTeacherName, parentSaid, byParent, byParentName, status";

// Turns a stored row into the record sent. The table holds a distance in weeks, so weekTime is
// worked out anew for each answer and moves along with the calendar.
json membersDemoSummary(const DemoStatement& row)
{
    return { { "id", row.integer(0) }, { "childId", row.integer(1) }, { "classId", row.integer(2) },
             { "weekTime", membersDemoWeekTime(row.integer(3)) }, { "weekDetail", row.text(4) }, { "weekDesp", row.text(5) },
             { "teacherSaid", row.text(6) }, { "byTeacher", row.integer(7) }, { "byTeacherName", row.text(8) },
             { "parentSaid", row.text(9) }, { "byParent", row.integer(10) }, { "byParentName", row.text(11) }, { "status", row.integer(12) } };
}

ScriptedReply membersDemoSummaryDetail(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t childId)
{
    // The class is kept, not just tested, because the answer for a week without a book still names
    // it.
    const int64_t classId = membersDemoChildClass(db, user, childId);
    if (classId == 0)
        return demoForbidden();
    // A missing weekTime is refused instead of standing for some default week.
    auto weekTime = demoQueryNumber(request, "weekTime", std::nullopt);
    if (!weekTime)
        return demoBadRequest("缺少周时间");
    const std::string sql = std::string("select ") + kMembersDemoSummaryColumns + " from members_week_summaries where childId = ? and weeksAgo = ?";
    // The moment need not be the one the server sent: any time from Monday 00:00 to the end of
    // Sunday leads to the same fixture week.
    DemoStatement row(db, sql.c_str(), { childId, membersDemoWeeksAgo(*weekTime) });
    if (row.step())
        return ScriptedReply::json(membersDemoSummary(row));
    // A week without a contact book: a record without a child.
    return ScriptedReply::json({ { "childId", 0 }, { "classId", classId }, { "weekTime", *weekTime } });
}

ScriptedReply membersDemoSummaryList(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t childId)
{
    if (membersDemoChildClass(db, user, childId) == 0)
        return demoForbidden();
    auto cursor = demoQueryNumber(request, "minWeekTime");
    if (!cursor || *cursor < 0)
        return demoBadRequest("游标不对");
    // Newest first; a page holds the weeks older than the cursor's week.
    const int64_t after = *cursor == 0 ? -1 : membersDemoWeeksAgo(*cursor);
    // Ordering by weeksAgo upwards puts the newest week first. A cursor in fixture week 10 gives
    // weeks 11 and up, ten rows at most. Without a cursor the bound is -1, so that week 0 also
    // passes the strict comparison. Weeks no teacher has written are left out.
    const std::string sql = std::string("select ") + kMembersDemoSummaryColumns
        + " from members_week_summaries where childId = ? and weeksAgo > ? and byTeacher > 0 order by weeksAgo limit ?";
    DemoStatement rows(db, sql.c_str(), { childId, after, static_cast<int64_t>(kMembersDemoHistoryPage) });
    json page = json::array();
    while (rows.step())
        page.push_back(membersDemoSummary(rows));
    return ScriptedReply::json(page);
}

ScriptedReply membersDemoSummaryReply(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t childId)
{
    // Needed before the next test, because membersDemoChildClass admits the class's teachers. It
    // goes by the account type, so a teacher who is also the child's guardian is refused too.
    if (user.userType == kDemoTeacherType)
        return ScriptedReply::error(403, 7007, "老师不能替家长回复");
    // Teachers are already turned away, so what remains of this test is the guardian row.
    if (membersDemoChildClass(db, user, childId) == 0)
        return demoForbidden();
    json body = request.jsonBody();
    // `contains` has to come first: reading a missing key of a mutable JSON object with [] would
    // insert it. Text such as "123" and fractions are refused along with a missing time.
    if (!body.is_object() || !body.contains("weekTime") || !body["weekTime"].is_number_integer())
        return demoBadRequest("请求格式错误");
    // The same two-step read as for an invitation: a reply that is not text becomes empty and is
    // refused as blank.
    const std::string reply = body.value("parentSaid", json("")).is_string() ? body.value("parentSaid", std::string()) : std::string();
    if (demoIsBlank(reply))
        return ScriptedReply::error(400, 7008, "回复不能为空");
    if (platform::characterCount(reply) > kMembersDemoReplyLimit)
        return ScriptedReply::error(400, 7009, "回复太长了");
    const int64_t weeksAgo = membersDemoWeeksAgo(body["weekTime"].get<int64_t>());
    DemoStatement row(db, "select byTeacher, byParent from members_week_summaries where childId = ? and weeksAgo = ?", { childId, weeksAgo });
    // A week without a row and a row without a teacher's entry get the same answer: there is
    // nothing yet to reply to.
    if (!row.step() || row.integer(0) <= 0)
        return ScriptedReply::error(404, 7010, "老师还没有写这周的联系册");
    // byParent doubles as the sign that a reply exists. The row is shared by the whole family, so
    // once one parent has replied the other cannot.
    if (row.integer(1) > 0)
        return ScriptedReply::error(400, 7011, "这周已经回复过了");
    // The name is copied into the row next to the id, so the book goes on showing the name the
    // parent had when replying.
    DemoStatement name(db, "select displayName from users where id = ?", { user.id });
    const std::string parentName = name.step() ? name.text(0) : std::string();
    // The text, its author and status 2 are set in one statement, so a book cannot show a reply
    // without its author.
    if (!DemoStatement(db, "update members_week_summaries set parentSaid = ?, byParent = ?, byParentName = ?, status = 2 where childId = ? and weeksAgo = ?",
            { reply, user.id, parentName, childId, weeksAgo }).run())
        return ScriptedReply::error(500, 500, "回复未能保存");
    return ScriptedReply::text("ok");
}

ScriptedReply membersDemoChecks(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t childId)
{
    if (membersDemoChildClass(db, user, childId) == 0)
        return demoForbidden();
    auto start = demoQueryNumber(request, "startTime", std::nullopt);
    auto end = demoQueryNumber(request, "endTime", std::nullopt);
    if (!start || !end || *end < *start)
        return demoBadRequest("时间不对");
    // The end names the month's last day at 00:00: that day is counted whole.
    const int64_t until = *end + kDemoDayMs;
    json checks = json::array();
    // No date can be asked for in the query, since the table stores days before today. The child's
    // rows are all read, the oldest first, and the month is cut out in the loop.
    DemoStatement rows(db,
        "select k.id, k.classId, k.daysAgo, k.type, k.content, c.displayName, c.picture from members_child_checks k join children c on c.id = k.childId where k.childId = ? order by k.daysAgo desc",
        { childId });
    while (rows.step()) {
        const int64_t time = membersDemoCheckTime(rows.integer(2));
        // The start belongs to the range and `until` does not. With the end given as the 31st at
        // 00:00, a check at 09:00 on the 31st is kept and one on the 1st is dropped.
        if (time < *start || time >= until)
            continue;
        json check { { "id", rows.integer(0) }, { "classId", rows.integer(1) }, { "childId", childId }, { "type", rows.text(3) },
                     { "checkTime", time }, { "childName", rows.text(5) }, { "childPicture", rows.text(6) } };
        // A missing reason is sent as null, as the service does.
        check["content"] = rows.text(4).empty() ? json(nullptr) : json(rows.text(4));
        checks.push_back(std::move(check));
    }
    return ScriptedReply::json(checks);
}

// The menus of the school the address names, which the route's rule
// admitted the reader to: a menu is the school's whose teacher published it.
// Newest first, a page at a time before `minUpdateTime` (0: from the newest).
ScriptedReply membersDemoRecipes(sqlite3* db, const RecordedRequest& request, int64_t schoolId)
{
    auto cursor = demoQueryNumber(request, "minUpdateTime");
    if (!cursor)
        return demoBadRequest("分页时间不是数字");
    // Zero and negative cursors both mean no bound, expressed as the largest time there is so that
    // one query serves every page.
    const int64_t before = *cursor > 0 ? *cursor : INT64_MAX;
    // A class number of 0 marks a row meant for the whole school. The row does not say which
    // school, so it is taken from its sender.
    DemoStatement rows(db,
        "select m.id, m.content, m.updateTime, m.senderId, u.displayName from class_moments m join users u on u.id = m.senderId "
        "where m.momentType = 'SCHOOL_FOOD' and m.classId = 0 and u.schoolId = ? and m.updateTime < ? order by m.updateTime desc, m.id desc",
        { schoolId, before });
    // The 2 is the position of m.updateTime in the select, the column the cursor is compared with.
    // Keep it in step when the columns change.
    return ScriptedReply::json(demoPageOf(rows, 2, kDemoLargestPage, [](DemoStatement& row) -> json {
        return { { "id", row.integer(0) }, { "classId", 0 }, { "type", "SCHOOL_FOOD" }, { "title", "本周食谱" }, { "content", row.text(1) },
            { "updateTime", row.integer(2) }, { "senderId", row.integer(3) }, { "senderName", row.text(4) } };
    }));
}

// Both arguments go into the markup as they stand, which is how `body` can carry tags. The calls
// below pass fixed text.
ScriptedReply membersDemoHtml(const std::string& title, const std::string& body)
{
    return ScriptedReply::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title
            + "</h1>" + body + "</body></html>",
        200, "text/html;charset=UTF-8");
}

using DemoReply = std::optional<ScriptedReply>;

using MembersNumbers = const std::vector<int64_t>&;

// demoWithNumbers hands over the path's numbers in the order of the names listed, so n[0] is the
// first name and not the first placeholder. Handlers that return an empty optional leave the
// request unanswered by this area.
constexpr DemoRoute kMembersDemoRoutes[] = {
    { "GET", kMembersDemoClassesPath, [](const DemoCall& call) -> DemoReply { return membersDemoClasses(call.db, call.signedIn()); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v1/relation/class/{classId}/members/teacher", [](const DemoCall& call) {
         return demoWithNumbers(call, { "classId" }, [&](MembersNumbers n) { return membersDemoTeacherView(call.db, call.signedIn(), n[0]); });
     }, demoClassTeachersOf("classId") },
    { "GET", "/api/rest/v1/relation/class/{classId}/members/parent", [](const DemoCall& call) {
         return demoWithNumbers(call, { "classId" }, [&](MembersNumbers n) { return membersDemoParentView(call.db, call.signedIn(), n[0]); });
     }, demoClassMembersOf("classId") },
    { "PUT", "/api/rest/v4/teacher/invite/add/{classId}/single", [](const DemoCall& call) {
         return demoWithNumbers(call, { "classId" }, [&](MembersNumbers n) { return membersDemoInvite(call.db, call.request, call.signedIn(), n[0]); });
     }, demoClassTeachersOf("classId") },
    { "POST", "/api/rest/v4/teacher/invite/resend/{inviteId}", [](const DemoCall& call) {
         return demoWithNumbers(call, { "inviteId" }, [&](MembersNumbers n) {
             // Re-inviting changes no row and keeps the original inviteTime. The call comes down
             // to the test of the right.
             return membersDemoInvitationClass(call.db, call.signedIn(), n[0]) != 0 ? ScriptedReply::text("ok") : demoForbidden();
         });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v4/teacher/invite/cancel/{inviteId}", [](const DemoCall& call) {
         return demoWithNumbers(call, { "inviteId" }, [&](MembersNumbers n) {
             // An invitation that is already gone gives 0 as well, so a second cancel is answered
             // as forbidden.
             if (membersDemoInvitationClass(call.db, call.signedIn(), n[0]) == 0)
                 return demoForbidden();
             DemoStatement(call.db, "delete from parent_invitations where id = ?", { n[0] }).run();
             return ScriptedReply::text("ok");
         });
     }, DemoAccess::SignedIn },
    // A family's own application (apply, cancel) is the school search's.
    { "PUT", "/api/rest/v2/class/join/{classId}/{childId}", [](const DemoCall& call) -> DemoReply {
         const auto action = call.request.queryValue("action").value_or("");
         // A missing action was turned into an empty string above, so it is left to the other area
         // together with apply and cancel.
         if (action != "approve" && action != "reject")
             return std::nullopt;
         return demoWithNumbers(call, { "classId", "childId" },
             [&](MembersNumbers n) { return membersDemoJoinAnswer(call.db, call.request, call.signedIn(), n[0], n[1]); });
     }, demoClassTeachersOf("classId") },
    { "POST", "/api/rest/v3/school/class/{fromClassId}/change/{childId}/{toClassId}", [](const DemoCall& call) {
         return demoWithNumbers(call, { "fromClassId", "childId", "toClassId" },
             [&](MembersNumbers n) { return membersDemoChangeClass(call.db, call.signedIn(), n[0], n[1], n[2]); });
     }, demoClassTeachersOf("fromClassId") },
    { "GET", "/api/rest/v2/class/weeksummary/child/{childId}/detail", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](MembersNumbers n) { return membersDemoSummaryDetail(call.db, call.request, call.signedIn(), n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "GET", "/api/rest/v2/class/weeksummary/child/{childId}/list", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](MembersNumbers n) { return membersDemoSummaryList(call.db, call.request, call.signedIn(), n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "POST", "/api/rest/v2/class/weeksummary/{classId}/save/{childId}", [](const DemoCall& call) {
         // The class in the path is not read. The class that decides the right comes from the
         // child's own row.
         return demoWithNumbers(call, { "childId" }, [&](MembersNumbers n) { return membersDemoSummaryReply(call.db, call.request, call.signedIn(), n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "GET", "/api/rest/v2/child/check/query/child/{childId}", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](MembersNumbers n) { return membersDemoChecks(call.db, call.request, call.signedIn(), n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    // The school's recipes; the other moments are other areas'.
    { "GET", "/api/rest/v3/school/class/moment/{schoolId}/{classId}/list", [](const DemoCall& call) -> DemoReply {
         // A request without a type compares unequal as well, so it is passed on.
         if (call.request.queryValue("type") != "SCHOOL_FOOD")
             return std::nullopt;
         return demoWithNumbers(call, { "schoolId" }, [&](MembersNumbers n) { return membersDemoRecipes(call.db, call.request, n[0]); });
     }, demoSchoolPeopleOf("schoolId") },
    { "GET", kMembersDemoRulesPage, [](const DemoCall&) -> DemoReply {
         return membersDemoHtml("周联系册评分规则",
             "<p>老师每周从吃饭、喝水、睡觉、便便、运动、学习、情绪七个方面给宝宝打分。</p>"
             "<p>1星 要加油，2星 有进步，3星 不错哟，4星 好棒啊，5星 非常棒。</p>"
             "<p>家长可以在老师写好总结后回复一次。</p>");
     }, DemoAccess::Page },
    { "GET", "/invite/class/{page}", [](const DemoCall& call) -> DemoReply {
         const std::string_view page = call.value("page");
         // The suffix test guarantees at least five characters, which keeps the subtraction from
         // wrapping below zero. "12.html" leaves "12". The number is not looked up, so the page
         // reads the same for every class.
         if (!page.ends_with(".html") || !demoNumber(page.substr(0, page.size() - 5)))
             return std::nullopt;
         return membersDemoHtml("阳光幼儿园邀请您加入班级", "<p>下载 Sprout，和老师一起记录宝宝的成长。</p>");
     }, DemoAccess::Page },
};

}

// `extern` is required: a const object at namespace scope is otherwise private to its source file,
// and code elsewhere could not link to it.
extern const DemoArea kMembersAttendanceDemoArea { .name = "members_attendance", .routes = kMembersDemoRoutes };

}
