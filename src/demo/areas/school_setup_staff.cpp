/*
 * Serves a kindergarten's set-up and staff management over SQLite: opening a school with its
 * principal, creating, editing and deleting classes, and deciding which teachers hold which
 * classes. The functions at the end unpack a DemoCall and hand its parts to a staffDemo function,
 * which checks rights and input before it writes. Opening a school needs no principal, since it
 * creates one. The teaching table links teachers to classes, while a class's type and status live
 * in school_setup_class_kinds, so creating or deleting a class has to keep both in step with the
 * classes table.
 */
#include "demo/areas/school_setup_staff.h"
#include "demo/areas/verification_codes.h"
#include "demo/demo_passwords.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace sprout {

using nlohmann::json;

namespace {

// Limits the sum of the counts in one batch request, not the number of classes a school may hold.
constexpr int64_t kStaffDemoMostClasses = 50;

// Name stems read as kStaffDemoGrades[type - 1]. The order must match kStaffDemoServerNames entry
// by entry: type 3 is 中班 here and MIDDLE there.
const char* const kStaffDemoGrades[] { "托班", "小班", "中班", "大班", "其他", "其他", "招生班" };
// The position gives the stored type, index plus one, so reordering or inserting entries would
// change the meaning of types already in the database.
const char* const kStaffDemoServerNames[] { "SMALL", "YOUNGER", "MIDDLE", "BIG", "KINDERGARTEN", "OTHER", "RECRUIT" };

// A missing key and a value that is not a string both come back as an empty string, so callers
// need one check for blank or unknown text.
std::string staffDemoText(const json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// SMALL gives 1 and RECRUIT gives 7. The match is exact and case-sensitive, and an unknown or
// empty name gives nullopt.
std::optional<int64_t> staffDemoType(const std::string& serverName)
{
    for (int64_t i = 0; i < 7; ++i)
        if (serverName == kStaffDemoServerNames[i])
            return i + 1;
    return std::nullopt;
}

// The role is read afresh from users, so a principal cancelled by staffDemoCancelMaster loses the
// right with the next request. A missing users row counts as no.
bool staffDemoIsPrincipal(sqlite3* db, const DemoUser& user)
{
    DemoStatement row(db, "select schoolMaster from users where id = ?", { user.id });
    return user.userType == kDemoTeacherType && user.schoolId != 0 && row.step() && row.integer(0) != 0;
}

// A class of the principal's school, or nothing.
std::optional<int64_t> staffDemoClassOfSchool(sqlite3* db, const DemoUser& user, int64_t classId)
{
    // Filtering on both columns makes another school's class look the same as one that does not
    // exist, and callers refuse both alike.
    DemoStatement row(db, "select id from classes where id = ? and schoolId = ?", { classId, user.schoolId });
    if (!row.step())
        return std::nullopt;
    return classId;
}

// Principals pass too, as they carry the teacher userType; callers that must spare them test
// further.
bool staffDemoIsTeacherOfSchool(sqlite3* db, const DemoUser& user, int64_t teacherId)
{
    DemoStatement row(db, "select 1 from users where id = ? and userType = ? and schoolId = ?", { teacherId, kDemoTeacherType, user.schoolId });
    return row.step();
}

// Shared by batch and single creation, so that a new class gets both its own row and a kind row
// with status 1. The type is not checked here; callers must pass 1 to 7.
int64_t staffDemoInsertClass(sqlite3* db, int64_t schoolId, const std::string& name, int64_t type)
{
    DemoStatement(db, "insert into classes (schoolId, className) values (?, ?)", { schoolId, name }).run();
    // Read before the second insert, which could move the connection's last row id and leave the
    // kind row pointing at the wrong class.
    const int64_t classId = sqlite3_last_insert_rowid(db);
    DemoStatement(db, "insert into school_setup_class_kinds (classId, type, status) values (?, ?, 1)", { classId, type }).run();
    return classId;
}

// Expects the columns id, displayName, account, picture in this order. The phone is the account
// column, which staffDemoOpen fills with the cellphone.
json staffDemoUser(const DemoStatement& row)
{
    return { { "userId", row.integer(0) }, { "userName", row.text(1) }, { "userPhone", row.text(2) }, { "userPicture", row.text(3) },
        { "userType", kDemoTeacherType } };
}

// A kindergarten opened with the code the demo sent to the principal's
// number: the school, its place, the principal's account and a session,
// whose key is the answer.
ScriptedReply staffDemoOpen(sqlite3* db, const RecordedRequest& request)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("请求格式错误");
    std::string name = staffDemoText(body, "fullName");
    const std::string city = staffDemoText(body, "city");
    std::string contact = staffDemoText(body, "contact");
    const std::string phone = staffDemoText(body, "cellphone");
    const std::string code = staffDemoText(body, "verificationCode");
    if (demoIsBlank(name) || demoIsBlank(contact))
        return ScriptedReply::error(400, 7101, "幼儿园名称或园长姓名不正确");
    if (auto refused = demoNameRefused(name, "幼儿园名称"))
        return *refused;
    if (auto refused = demoNameRefused(contact, "园长姓名"))
        return *refused;
    if (demoIsBlank(city))
        return ScriptedReply::error(400, 7102, "请选择幼儿园所在地区");
    if (!demoIsMobile(phone))
        return ScriptedReply::error(400, 2030, "请输入正确的手机号");
    // Looks at accounts of every user type, so a parent's number cannot open a school either.
    DemoStatement taken(db, "select 1 from users where account = ?", { phone });
    if (taken.step())
        return ScriptedReply::error(400, 2032, "该手机号已注册");
    // Comes after the other checks, so a request refused for its name, city or number does not
    // reach the code. Nothing is inserted before the code is accepted.
    if (!demoTakeVerificationCode(db, phone, "registerTeacher", code))
        return ScriptedReply::error(400, 2034, "验证码不正确");
    DemoStatement(db, "insert into schools (name) values (?)", { name }).run();
    const int64_t schoolId = sqlite3_last_insert_rowid(db);
    DemoStatement(db, "insert into school_setup_places (schoolId, shortName, address, areaCode, latitude, longitude) values (?, ?, '', ?, 0, 0)",
        { schoolId, name, city })
        .run();
    const int64_t principalId = demoNextId(db, kDemoPeopleIds);
    // The schoolMaster value 1 is what staffDemoIsPrincipal later reads. The password is random
    // text that is stored as a hash and not sent back, so the new principal gets in through the
    // session key answered below.
    DemoStatement(db,
        "insert into users (id, account, passwordHash, displayName, userType, schoolId, schoolMaster, updateTime) values (?, ?, ?, ?, ?, ?, 1, ?)",
        { principalId, phone, demoPasswordHash(demoRandomText(16)), contact, kDemoTeacherType, schoolId, demoStamp(db) })
        .run();
    const auto sessionKey = demoStartSession(db, principalId);
    if (!sessionKey)
        return ScriptedReply::error(500, 500, "注册未能保存");
    return ScriptedReply::text(*sessionKey);
}

// Goes over the list twice: the first pass checks the entries and the total, the second inserts,
// so a bad entry at the end does not leave half of the classes created.
ScriptedReply staffDemoClassCounts(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (!staffDemoIsPrincipal(db, user))
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_array() || body.empty())
        return demoBadRequest("请至少创建一个班级");
    // A total of 50 passes and 51 is refused, as with counts of 30 and 21. A single count of a
    // million adds just 51, which is already over the limit.
    int64_t total = 0;
    for (const auto& entry : body) {
        auto type = entry.is_object() ? staffDemoType(staffDemoText(entry, "classType")) : std::nullopt;
        auto number = entry.is_object() ? demoField(entry, "number") : std::nullopt;
        // Zero is allowed and creates nothing.
        if (!type || !number || *number < 0)
            return demoBadRequest("班级数量不正确");
        // Each count is bounded before it is added, so no sum of huge ones
        // wraps round to a small total.
        total += std::min(*number, kStaffDemoMostClasses + 1);
    }
    if (total > kStaffDemoMostClasses)
        return demoBadRequest("班级太多了");
    for (const auto& entry : body) {
        // The dereferences here rely on the first pass, which has returned already if an entry
        // lacked a known type or a number.
        const int64_t type = *staffDemoType(staffDemoText(entry, "classType"));
        const int64_t number = *demoField(entry, "number");
        // Numbering starts at 1 for each entry: MIDDLE with number 2 gives 中班1班 and 中班2班.
        for (int64_t i = 1; i <= number; ++i)
            staffDemoInsertClass(db, user.schoolId, std::string(kStaffDemoGrades[type - 1]) + std::to_string(i) + "班", type);
    }
    return ScriptedReply::text("ok");
}

json staffDemoTeachersOfClass(sqlite3* db, int64_t classId)
{
    json teachers = json::array();
    DemoStatement rows(db, "select u.id, u.displayName, u.account, u.picture from teaching t join users u on u.id = t.userId where t.classId = ? order by u.id",
        { classId });
    while (rows.step())
        teachers.push_back(staffDemoUser(rows));
    return teachers;
}

// Principals are left out by schoolMaster = 0, so one without a class is listed under masters
// alone. Serves its own route and the noClassTeachers list of staffDemoMembers.
json staffDemoUnassigned(sqlite3* db, const DemoUser& user)
{
    json teachers = json::array();
    DemoStatement rows(db,
        "select id, displayName, account, picture from users u where userType = ? and schoolId = ? and schoolMaster = 0 "
        "and not exists (select 1 from teaching t where t.userId = u.id) order by id",
        { kDemoTeacherType, user.schoolId });
    while (rows.step())
        teachers.push_back(staffDemoUser(rows));
    return teachers;
}

ScriptedReply staffDemoMembers(sqlite3* db, const DemoUser& user)
{
    if (!staffDemoIsPrincipal(db, user))
        return demoForbidden();
    json masters = json::array();
    DemoStatement principals(db, "select id, displayName, account, picture from users where userType = ? and schoolId = ? and schoolMaster = 1 order by id",
        { kDemoTeacherType, user.schoolId });
    while (principals.step())
        masters.push_back(staffDemoUser(principals));
    json classes = json::array();
    int64_t children = 0;
    // The left join with coalesce keeps a class that has no kind row and reports it as type 0.
    // Counting children in a subquery keeps an empty class in the list with 0.
    DemoStatement rows(db,
        "select c.id, c.className, coalesce(k.type, 0), (select count(*) from children d where d.classId = c.id) from classes c "
        "left join school_setup_class_kinds k on k.classId = c.id where c.schoolId = ? order by c.id",
        { user.schoolId });
    while (rows.step()) {
        children += rows.integer(3);
        classes.push_back({ { "classId", rows.integer(0) }, { "className", rows.text(1) }, { "classType", rows.integer(2) },
            { "childCount", rows.integer(3) }, { "teachers", staffDemoTeachersOfClass(db, rows.integer(0)) } });
    }
    DemoStatement school(db, "select name from schools where id = ?", { user.schoolId });
    const std::string name = school.step() ? school.text(0) : std::string();
    // Both numbers come from the list just built: classes of 12 and 9 children give 2个班级 and
    // 21个孩子.
    const std::string summary = name + "：" + std::to_string(classes.size()) + "个班级，" + std::to_string(children) + "个孩子";
    return ScriptedReply::json({ { "summary", summary }, { "masters", masters }, { "schoolClasses", classes },
        { "noClassTeachers", staffDemoUnassigned(db, user) } });
}

ScriptedReply staffDemoSingleClass(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (!staffDemoIsPrincipal(db, user))
        return demoForbidden();
    json body = request.jsonBody();
    // A body that is not an object is read as one with a blank name, so it ends in the same 7111
    // answer.
    std::string name = body.is_object() ? staffDemoText(body, "className") : std::string();
    // The type read whole from one call: an optional built in two branches
    // of a conditional is one the optimiser takes for possibly unset.
    const auto type = staffDemoType(body.is_object() ? staffDemoText(body, "classType") : std::string());
    if (demoIsBlank(name) || !type)
        return ScriptedReply::error(400, 7111, "班级名称或类型不正确");
    if (auto refused = demoNameRefused(name, "班级名称"))
        return *refused;
    const int64_t classId = staffDemoInsertClass(db, user.schoolId, name, *type);
    return ScriptedReply::json({ { "id", classId }, { "schoolId", user.schoolId }, { "className", name }, { "type", *type }, { "status", 1 } });
}

ScriptedReply staffDemoEditClass(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    if (!staffDemoIsPrincipal(db, user) || !staffDemoClassOfSchool(db, user, classId))
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_object())
        return ScriptedReply::error(400, 7112, "班级名称不能为空");
    std::string name = staffDemoText(body, "className");
    const auto type = demoField(body, "type");
    const auto status = demoField(body, "status");
    if (demoIsBlank(name))
        return ScriptedReply::error(400, 7112, "班级名称不能为空");
    if (auto refused = demoNameRefused(name, "班级名称"))
        return *refused;
    // Type 0 is accepted beside 1 to 7, matching what staffDemoMembers reports for a class without
    // a kind row. Unlike creation, the type comes here as a number.
    if (!type || *type < 0 || *type > 7 || !status || *status < 0 || *status > 2)
        return ScriptedReply::error(400, 7113, "班级年级或状态不正确");
    DemoStatement kind(db, "select type from school_setup_class_kinds where classId = ?", { classId });
    const int64_t oldType = kind.step() ? kind.integer(0) : 0;
    // The rule works one way: a class of type 7 keeps that type, though its name and status may
    // change, while another class may be turned into type 7.
    if (oldType == 7 && *type != 7)
        return ScriptedReply::error(400, 7114, "招生班不能修改类型");
    DemoStatement(db, "update classes set className = ? where id = ?", { name, classId }).run();
    // Its teachers and its children's families hold the class in their
    // relation: their next synchronisation brings the new name.
    DemoStatement(db, "update users set updateTime = ? where id in (select userId from teaching where classId = ?) "
        "or id in (select g.userId from guardians g join children c on c.id = g.childId where c.classId = ?)",
        { demoStamp(db), classId, classId }).run();
    // Replaces instead of updating, so that a class still without a kind row gets one.
    DemoStatement(db, "insert or replace into school_setup_class_kinds (classId, type, status) values (?, ?, ?)", { classId, *type, *status }).run();
    return ScriptedReply::text("ok");
}

ScriptedReply staffDemoDeleteClass(sqlite3* db, const DemoUser& user, int64_t classId)
{
    if (!staffDemoIsPrincipal(db, user) || !staffDemoClassOfSchool(db, user, classId))
        return demoForbidden();
    DemoStatement kind(db, "select 1 from school_setup_class_kinds where classId = ? and type = 7", { classId });
    if (kind.step())
        return ScriptedReply::error(400, 7117, "招生班不能删除哦!");
    // Children block the deletion, since their classId would name a class that is gone. Teachers
    // do not, because their teaching rows are removed below.
    DemoStatement children(db, "select count(*) from children where classId = ?", { classId });
    if (children.step() && children.integer(0) > 0)
        return ScriptedReply::error(400, 7115, "班级里还有孩子，不能删除");
    DemoStatement(db, "delete from teaching where classId = ?", { classId }).run();
    DemoStatement(db, "delete from school_setup_class_kinds where classId = ?", { classId }).run();
    DemoStatement(db, "delete from classes where id = ?", { classId }).run();
    return ScriptedReply::text("ok");
}

ScriptedReply staffDemoDeleteTeacher(sqlite3* db, const DemoUser& user, int64_t teacherId)
{
    if (!staffDemoIsPrincipal(db, user) || !staffDemoIsTeacherOfSchool(db, user, teacherId) || teacherId == user.id)
        return demoForbidden();
    // A row from either half refuses: a teaching row in some class, or the principal's flag. A
    // fellow principal must therefore first lose the role through staffDemoCancelMaster.
    DemoStatement busy(db, "select 1 from teaching where userId = ? union select 1 from users where id = ? and schoolMaster = 1",
        { teacherId, teacherId });
    if (busy.step())
        return ScriptedReply::error(400, 7116, "只能删除未分配班级的老师");
    // Sessions go first, so that no session is left for a deleted account.
    DemoStatement(db, "delete from sessions where userId = ?", { teacherId }).run();
    DemoStatement(db, "delete from users where id = ?", { teacherId }).run();
    return ScriptedReply::text("ok");
}

// Takes a teacher out of one class and leaves their other classes alone. A pair without a teaching
// row deletes nothing and still answers ok.
ScriptedReply staffDemoRemoveTeacher(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto classId = demoQueryNumber(request, "classId", std::nullopt);
    auto teacherId = demoQueryNumber(request, "teacherId", std::nullopt);
    if (!classId || !teacherId)
        return demoBadRequest("班级或老师编号不正确");
    if (!staffDemoIsPrincipal(db, user) || !staffDemoClassOfSchool(db, user, *classId))
        return demoForbidden();
    DemoStatement(db, "delete from teaching where classId = ? and userId = ?", { *classId, *teacherId }).run();
    return ScriptedReply::text("ok");
}

ScriptedReply staffDemoCancelMaster(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto masterId = demoQueryNumber(request, "masterId", std::nullopt);
    if (!masterId)
        return demoBadRequest("园长编号不正确");
    if (!staffDemoIsPrincipal(db, user) || !staffDemoIsTeacherOfSchool(db, user, *masterId))
        return demoForbidden();
    // Because callers cannot cancel themselves, the school keeps at least one principal.
    if (*masterId == user.id)
        return ScriptedReply::error(400, 7117, "不能取消自己的园长角色");
    DemoStatement(db, "update users set schoolMaster = 0 where id = ?", { *masterId }).run();
    return ScriptedReply::text("ok");
}

// Replaces the teacher's classes instead of adding to them: with 1 and 2 held and [2, 3] sent, 2
// and 3 remain. An empty list is refused, so taking away the last class is left to
// staffDemoRemoveTeacher.
ScriptedReply staffDemoAdjust(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto teacherId = demoQueryNumber(request, "teacherId", std::nullopt);
    if (!teacherId)
        return demoBadRequest("老师编号不正确");
    if (!staffDemoIsPrincipal(db, user) || !staffDemoIsTeacherOfSchool(db, user, *teacherId))
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_array() || body.empty())
        return demoBadRequest("请选择老师要管理的班级");
    // A set, so [4, 4, 5] gives one teaching row each for 4 and 5. The whole list is checked
    // before the old rows go, and a refused list changes nothing.
    std::set<int64_t> classes;
    for (const auto& entry : body) {
        if (!entry.is_number_integer() || !staffDemoClassOfSchool(db, user, entry.get<int64_t>()))
            return demoBadRequest("班级不属于本园");
        classes.insert(entry.get<int64_t>());
    }
    DemoStatement(db, "delete from teaching where userId = ? and classId in (select id from classes where schoolId = ?)",
        { *teacherId, user.schoolId })
        .run();
    for (int64_t classId : classes)
        DemoStatement(db, "insert into teaching (userId, classId) values (?, ?)", { *teacherId, classId }).run();
    return ScriptedReply::text("ok");
}

}

std::optional<ScriptedReply> schoolSetupDemoStaffOpen(const DemoCall& call)
{
    return staffDemoOpen(call.db, call.request);
}

std::optional<ScriptedReply> schoolSetupDemoStaffClassCounts(const DemoCall& call)
{
    return staffDemoClassCounts(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffMembers(const DemoCall& call)
{
    return staffDemoMembers(call.db, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffUnassigned(const DemoCall& call)
{
    return staffDemoIsPrincipal(call.db, call.signedIn()) ? ScriptedReply::json(staffDemoUnassigned(call.db, call.signedIn())) : demoForbidden();
}

std::optional<ScriptedReply> schoolSetupDemoStaffSingleClass(const DemoCall& call)
{
    return staffDemoSingleClass(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffRemoveTeacher(const DemoCall& call)
{
    return staffDemoRemoveTeacher(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffCancelMaster(const DemoCall& call)
{
    return staffDemoCancelMaster(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffAdjust(const DemoCall& call)
{
    return staffDemoAdjust(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> schoolSetupDemoStaffDeleteTeacher(const DemoCall& call)
{
    auto teacherId = call.number("teacherId");
    // A path part that is not a number is a bad request here, while the two class routes below
    // return nullopt for it.
    return teacherId ? staffDemoDeleteTeacher(call.db, call.signedIn(), *teacherId) : demoBadRequest("老师编号不正确");
}

std::optional<ScriptedReply> schoolSetupDemoStaffEditClass(const DemoCall& call)
{
    auto classId = call.number("classId");
    // Wrapped in std::optional because a reply and nullopt have no common type for the
    // conditional.
    return classId ? std::optional(staffDemoEditClass(call.db, call.request, call.signedIn(), *classId)) : std::nullopt;
}

std::optional<ScriptedReply> schoolSetupDemoStaffDeleteClass(const DemoCall& call)
{
    auto classId = call.number("classId");
    return classId ? std::optional(staffDemoDeleteClass(call.db, call.signedIn(), *classId)) : std::nullopt;
}

}
