#include "demo/demo_passwords.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>

// The people pickers' part of the school: the school's teacher list, a
// principal adding teachers (to a class or as principals), and a class's
// teacher inviting parents from the phone's contacts.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kContactsDemoAddTeachersPath = "/api/rest/v3/school/teacher/create";
// More people than a class holds is no pick a person made.
constexpr size_t kContactsDemoMostAtOnce = 200;

std::string contactsDemoText(const json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool contactsDemoIsTeacherOfSchool(const DemoUser& user, int64_t schoolId)
{
    return user.userType == kDemoTeacherType && user.schoolId != 0 && user.schoolId == schoolId;
}

// {school}/teachers: the school's teachers and principals, for a teacher of
// that school.
ScriptedReply contactsDemoTeachers(sqlite3* db, const DemoUser& user, int64_t schoolId)
{
    if (!contactsDemoIsTeacherOfSchool(user, schoolId))
        return demoForbidden();
    json teachers = json::array();
    DemoStatement rows(db, "select id, schoolMaster, userType, displayName, picture, account from users where userType = ? and schoolId = ? order by id",
        { kDemoTeacherType, schoolId });
    while (rows.step())
        teachers.push_back({ { "userId", rows.integer(0) }, { "schoolMaster", rows.integer(1) != 0 }, { "userType", rows.integer(2) },
                             { "userName", rows.text(3) }, { "userPicture", rows.text(4) }, { "userPhone", rows.text(5) } });
    return ScriptedReply::json(teachers);
}

// A principal adds teachers: each to a class of the school, or (with no
// class) as a principal. A number that is not yet an account becomes a
// teacher of the school (who would set a password through password
// recovery); a teacher of the school is added to the class; anyone else is
// refused. The answer lists the teachers as added.
ScriptedReply contactsDemoAddTeachers(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    DemoStatement master(db, "select schoolMaster from users where id = ?", { user.id });
    if (user.userType != kDemoTeacherType || user.schoolId == 0 || !master.step() || master.integer(0) == 0)
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_array() || body.empty() || body.size() > kContactsDemoMostAtOnce)
        return demoBadRequest("请求格式错误");
    // Everything is checked before anything is written, so a refused list
    // changes nothing.
    struct Addition {
        std::string name;
        std::string phone;
        int64_t classId;
        bool master;
    };
    std::vector<Addition> additions;
    for (const auto& entry : body) {
        auto classId = entry.is_object() ? demoField(entry, "classId") : std::nullopt;
        if (!classId)
            return demoBadRequest("请求格式错误");
        Addition addition { contactsDemoText(entry, "name"), contactsDemoText(entry, "phone"), *classId,
                            entry.value("schoolMaster", json(false)).is_boolean() && entry.value("schoolMaster", false) };
        if (demoIsBlank(addition.name))
            return demoRefused("老师姓名不能为空");
        if (auto refused = demoNameRefused(addition.name, "老师姓名"))
            return *refused;
        if (!demoIsMobile(addition.phone))
            return ScriptedReply::error(400, 2030, "请输入正确的手机号");
        if (addition.classId != 0) {
            DemoStatement inSchool(db, "select 1 from classes where id = ? and schoolId = ?", { addition.classId, user.schoolId });
            if (!inSchool.step())
                return demoForbidden();
        } else if (!addition.master) {
            return demoBadRequest("请选择班级");
        }
        DemoStatement existing(db, "select userType, schoolId from users where account = ?", { addition.phone });
        if (existing.step() && (existing.integer(0) != kDemoTeacherType || existing.integer(1) != user.schoolId))
            return ScriptedReply::error(400, 2032, "该手机号已是其他用户的帐号");
        additions.push_back(std::move(addition));
    }
    json added = json::array();
    const int64_t now = demoStamp(db);
    for (const auto& addition : additions) {
        DemoStatement existing(db, "select id from users where account = ?", { addition.phone });
        int64_t teacherId = existing.step() ? existing.integer(0) : 0;
        if (teacherId == 0) {
            // No password anyone knows: the new teacher sets one with a code.
            teacherId = demoNextId(db, kDemoPeopleIds);
            DemoStatement insert(db, "insert into users (id, account, passwordHash, displayName, userType, schoolId, schoolMaster, updateTime) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)",
                { teacherId, addition.phone, demoPasswordHash(demoRandomText(16)), addition.name, kDemoTeacherType, user.schoolId,
                  int64_t { addition.master ? 1 : 0 }, now });
            if (teacherId == 0 || !insert.run())
                return ScriptedReply::error(500, 500, "老师未能保存");
        } else if (addition.master) {
            DemoStatement(db, "update users set schoolMaster = 1, updateTime = ? where id = ?", { now, teacherId }).run();
        }
        if (addition.classId != 0) {
            DemoStatement already(db, "select 1 from teaching where userId = ? and classId = ?", { teacherId, addition.classId });
            if (!already.step())
                DemoStatement(db, "insert into teaching (userId, classId) values (?, ?)", { teacherId, addition.classId }).run();
            DemoStatement(db, "update users set updateTime = ? where id = ?", { now, teacherId }).run();
        }
        added.push_back({ { "teacherId", teacherId }, { "name", addition.name }, { "phone", addition.phone }, { "picture", "" },
                          { "schoolMaster", addition.master }, { "classId", addition.classId } });
    }
    return ScriptedReply::json(added);
}

// {class}/list: a teacher of the class invites parents by phone number;
// an invitation already open for the number in that class is kept once.
ScriptedReply contactsDemoInviteParents(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    if (user.userType != kDemoTeacherType || !user.inClass(classId))
        return demoForbidden();
    json body = request.jsonBody();
    if (!body.is_array() || body.empty() || body.size() > kContactsDemoMostAtOnce)
        return demoBadRequest("请求格式错误");
    std::vector<std::pair<std::string, std::string>> invitees;
    std::set<std::string> phones;
    for (const auto& entry : body) {
        if (!entry.is_object())
            return demoBadRequest("请求格式错误");
        std::string phone = contactsDemoText(entry, "inviteePhone");
        std::string name = contactsDemoText(entry, "inviteeUserName");
        if (!demoIsMobile(phone))
            return ScriptedReply::error(400, 2030, "请输入正确的手机号");
        // A contact may carry no name: the invitation then names the phone.
        if (auto refused = demoNameRefused(name, "家长的名字"))
            return *refused;
        if (phones.insert(phone).second)
            invitees.emplace_back(std::move(phone), std::move(name));
    }
    if (auto refused = demoInvitationsRefused(db, classId, invitees.size()))
        return *refused;
    const int64_t now = demoNowMs();
    for (const auto& [phone, name] : invitees) {
        DemoStatement open(db, "select 1 from parent_invitations where classId = ? and phone = ?", { classId, phone });
        if (open.step())
            continue;
        if (!DemoStatement(db, "insert into parent_invitations (classId, inviterId, phone, name, inviteTime) values (?, ?, ?, ?, ?)",
                 { classId, user.id, phone, name, now })
                 .run())
            return ScriptedReply::error(500, 500, "邀请未能保存");
    }
    return ScriptedReply::text("ok");
}

constexpr DemoRoute kContactsDemoRoutes[] = {
    { "GET", "/api/rest/v1/relation/school/{schoolId}/teachers", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         auto schoolId = call.number("schoolId");
         return schoolId ? std::optional(contactsDemoTeachers(call.db, call.signedIn(), *schoolId)) : std::nullopt;
     }, demoSchoolPeopleOf("schoolId") },
    { "PUT", kContactsDemoAddTeachersPath, [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return contactsDemoAddTeachers(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/teacher/invite/add/{classId}/list", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         auto classId = call.number("classId");
         return classId ? std::optional(contactsDemoInviteParents(call.db, call.request, call.signedIn(), *classId)) : std::nullopt;
     }, demoClassTeachersOf("classId") },
};

}

extern const DemoArea kContactsDemoArea { .name = "contacts", .routes = kContactsDemoRoutes };

}
