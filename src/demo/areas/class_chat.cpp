// The class chat's own requests: the members of a class group and of the
// teachers' group, the private chat's address book, the group mute
// settings, and the schools' class-group switches. A switch is what its
// latest change up to now says: 海湾幼儿园's fixture closes its class group
// shortly after the school is made, and from then on a message to it is
// refused; the phones learn of it with their next synchronisation. Reading
// any of it changes nothing.

#include "demo/areas/class_chat.h"
#include "demo/demo_support.h"

#include <algorithm>

namespace sprout {

namespace {

// Shown by the application as the server's own text.
constexpr int64_t kClassChatGroupClosed = 7020;

// Dated as the chat's cards are, so a phone keeps the newer of the two.
nlohmann::json classChatUserJson(const DemoStatement& row)
{
    return { { "userId", row.integer(0) }, { "userType", row.integer(1) }, { "userName", row.text(2) },
        { "userPicture", row.text(3) }, { "gender", row.integer(4) }, { "updateTime", row.integer(5) } };
}

// The class's teachers, then its children's guardians, each once.
nlohmann::json classChatClassMembers(sqlite3* db, int64_t classId)
{
    nlohmann::json members = nlohmann::json::array();
    DemoStatement rows(db,
        "SELECT id, userType, displayName, picture, gender, updateTime FROM users WHERE id IN (SELECT userId FROM teaching WHERE classId = ?) "
        "UNION ALL SELECT id, userType, displayName, picture, gender, updateTime FROM users WHERE id IN "
        "(SELECT g.userId FROM guardians g JOIN children c ON c.id = g.childId WHERE c.classId = ?) "
        "AND id NOT IN (SELECT userId FROM teaching WHERE classId = ?)",
        { classId, classId, classId });
    while (rows.step())
        members.push_back(classChatUserJson(rows));
    return members;
}

nlohmann::json classChatMuteConfig(sqlite3* db, int64_t userId, const std::string& keyword)
{
    DemoStatement row(db, "SELECT value FROM demo_chat_mute WHERE userId = ? AND keyword = ?", { userId, keyword });
    return { { "keyword", keyword }, { "value", row.step() ? row.text(0) : std::string("FALSE") } };
}

std::optional<ScriptedReply> classChatSetMute(const DemoCall& call)
{
    sqlite3* db = call.db;
    nlohmann::json body = nlohmann::json::parse(call.request.body, nullptr, false);
    if (!body.is_object() || !body["keyword"].is_string() || !body["value"].is_string())
        return ScriptedReply::error(400, 1, "缺少设置项或设置值");
    const std::string keyword = body["keyword"];
    const std::string value = body["value"];
    if ((keyword != "CLASS_GROUP" && keyword != "TEACHER_GROUP") || (value != "TRUE" && value != "FALSE"))
        return ScriptedReply::error(400, 1, "没有这项设置");
    const DemoUser& user = call.signedIn();
    DemoStatement(db, "DELETE FROM demo_chat_mute WHERE userId = ? AND keyword = ?", { user.id, keyword }).run();
    DemoStatement(db, "INSERT INTO demo_chat_mute (userId, keyword, value) VALUES (?, ?, ?)", { user.id, keyword, value }).run();
    return ScriptedReply::text("ok");
}

// The user's own mute settings, one per group the user belongs to: a
// teacher has the teachers' group besides the class groups.
std::optional<ScriptedReply> classChatMuteSettings(const DemoCall& call)
{
    const DemoUser& user = call.signedIn();
    nlohmann::json configs = nlohmann::json::array();
    if (!user.classIds.empty())
        configs.push_back(classChatMuteConfig(call.db, user.id, "CLASS_GROUP"));
    if (user.userType == kDemoTeacherType)
        configs.push_back(classChatMuteConfig(call.db, user.id, "TEACHER_GROUP"));
    return ScriptedReply::json({ { "configs", configs }, { "updateTime", demoNowMs() } });
}

std::optional<ScriptedReply> classChatMembers(const DemoCall& call)
{
    const DemoUser& user = call.signedIn();
    auto classId = call.number("classId");
    if (!classId || !user.inClass(*classId))
        return demoForbidden();
    return ScriptedReply::json({ { "members", classChatClassMembers(call.db, *classId) },
        { "config", classChatMuteConfig(call.db, user.id, "CLASS_GROUP") } });
}

std::optional<ScriptedReply> classChatTeachers(const DemoCall& call)
{
    const DemoUser& user = call.signedIn();
    if (user.userType != kDemoTeacherType)
        return demoForbidden();
    nlohmann::json members = nlohmann::json::array();
    DemoStatement rows(call.db, "SELECT id, userType, displayName, picture, gender, updateTime FROM users WHERE userType = ? AND schoolId = ? ORDER BY id",
        { kDemoTeacherType, user.schoolId });
    while (rows.step())
        members.push_back(classChatUserJson(rows));
    return ScriptedReply::json({ { "members", members }, { "config", classChatMuteConfig(call.db, user.id, "TEACHER_GROUP") } });
}

// Everyone of the user's classes but the user: teachers under "老师",
// parents under their class's name.
std::optional<ScriptedReply> classChatPeerContacts(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    nlohmann::json contacts = nlohmann::json::array();
    for (int64_t classId : user.classIds) {
        DemoStatement name(db, "SELECT className FROM classes WHERE id = ?", { classId });
        const std::string className = name.step() ? name.text(0) : std::string();
        for (const auto& member : classChatClassMembers(db, classId)) {
            if (member["userId"] == user.id)
                continue;
            const bool teacher = member["userType"] == kDemoTeacherType;
            nlohmann::json contact = member;
            contact["groupName"] = teacher ? std::string("老师") : className;
            contact["desp"] = teacher ? className + "老师" : className + "家长";
            contacts.push_back(contact);
        }
    }
    return ScriptedReply::json(contacts);
}

constexpr DemoRoute kClassChatRoutes[] = {
    { "GET", "/api/rest/v1/relation/chat/members/{classId}", classChatMembers, demoClassMembersOf("classId") },
    { "GET", "/api/rest/v1/relation/chat/teachers", classChatTeachers, DemoAccess::SignedIn },
    { "GET", "/api/rest/v1/relation/chat/peer_contacts", classChatPeerContacts, DemoAccess::SignedIn },
    { "POST", "/api/rest/v2/permission/create/config", classChatSetMute, DemoAccess::SignedIn },
    { "GET", "/api/rest/v2/permission/chat/config", classChatMuteSettings, DemoAccess::SignedIn },
};

}

// The switches of a school in force at `now`: for each keyword its latest
// change up to then.
constexpr const char* kClassChatSwitchesInForce =
    "SELECT keyword, open, updateTime FROM class_chat_school_switches s WHERE schoolId = ? AND updateTime = "
    "(SELECT max(updateTime) FROM class_chat_school_switches WHERE schoolId = s.schoolId AND keyword = s.keyword AND updateTime <= ?) "
    "ORDER BY keyword";

bool demoClassChatSwitchesNewer(sqlite3* db, const DemoUser& user, int64_t since)
{
    const int64_t now = demoNowMs();
    for (int64_t schoolId : demoSchoolsOf(db, user)) {
        DemoStatement newer(db, "SELECT 1 FROM class_chat_school_switches WHERE schoolId = ? AND updateTime > ? AND updateTime <= ? LIMIT 1",
            { schoolId, since, now });
        if (newer.step())
            return true;
    }
    return false;
}

nlohmann::json demoClassChatSwitches(sqlite3* db, const DemoUser& user, int64_t& newest)
{
    const int64_t now = demoNowMs();
    nlohmann::json switches = nlohmann::json::array();
    for (int64_t schoolId : demoSchoolsOf(db, user)) {
        DemoStatement rows(db, kClassChatSwitchesInForce, { schoolId, now });
        while (rows.step()) {
            switches.push_back({ { "schoolId", schoolId }, { "keyword", rows.text(0) }, { "open", rows.integer(1) }, { "desc", "" },
                { "keyName", "" }, { "currency", 0 }, { "range", "" }, { "indexNum", 0 }, { "todayDone", false } });
            newest = std::max(newest, rows.integer(2));
        }
    }
    return switches;
}

std::optional<ScriptedReply> demoClassGroupRefusal(sqlite3* db, int64_t receiverType, int64_t receiverId)
{
    if (receiverType != kDemoReceiverClass)
        return std::nullopt;
    // As the phone reads it: closed when the switch exists and is not 1.
    DemoStatement closed(db,
        "SELECT open FROM class_chat_school_switches WHERE keyword = 'CLASS_GROUP' AND updateTime <= ? "
        "AND schoolId = (SELECT schoolId FROM classes WHERE id = ?) ORDER BY updateTime DESC LIMIT 1",
        { demoNowMs(), receiverId });
    if (!closed.step() || closed.integer(0) == 1)
        return std::nullopt;
    return ScriptedReply::error(403, kClassChatGroupClosed, "班级群已经关闭");
}

extern const DemoArea kClassChatDemoArea { .name = "class_chat", .routes = kClassChatRoutes };

}
