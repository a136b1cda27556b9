// The class chat's own requests: the members of a class group and of the
// teachers' group, the private chat's address book, and the group mute
// setting.

#include "demo/demo_support.h"

namespace sprout {

namespace {

constexpr std::string_view kClassChatRelation = "/api/rest/v1/relation/chat/";
constexpr std::string_view kClassChatMuteSet = "/api/rest/v2/permission/create/config";

nlohmann::json classChatUserJson(const DemoStatement& row)
{
    return { { "userId", row.integer(0) }, { "userType", row.integer(1) }, { "userName", row.text(2) },
        { "userPicture", row.text(3) } };
}

// The class's teachers, then its children's guardians, each once.
nlohmann::json classChatClassMembers(sqlite3* db, int64_t classId)
{
    nlohmann::json members = nlohmann::json::array();
    DemoStatement rows(db,
        "SELECT id, userType, displayName, picture FROM users WHERE id IN (SELECT userId FROM teaching WHERE classId = ?) "
        "UNION ALL SELECT id, userType, displayName, picture FROM users WHERE id IN "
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

bool classChatClaims(const RecordedRequest& request)
{
    return (request.method == "GET" && request.path.starts_with(kClassChatRelation)
               && (request.path.find("/chat/members/") != std::string::npos || request.path.ends_with("/chat/teachers")
                   || request.path.ends_with("/chat/peer_contacts")))
        || (request.method == "POST" && request.path == kClassChatMuteSet);
}

std::optional<ScriptedReply> classChatServe(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    if (request.method == "POST") {
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body["keyword"].is_string() || !body["value"].is_string())
            return ScriptedReply::error(400, 1, "keyword and value are required");
        const std::string keyword = body["keyword"];
        const std::string value = body["value"];
        if ((keyword != "CLASS_GROUP" && keyword != "TEACHER_GROUP") || (value != "TRUE" && value != "FALSE"))
            return ScriptedReply::error(400, 1, "unknown setting");
        DemoStatement(db, "DELETE FROM demo_chat_mute WHERE userId = ? AND keyword = ?", { user.id, keyword }).run();
        DemoStatement(db, "INSERT INTO demo_chat_mute (userId, keyword, value) VALUES (?, ?, ?)", { user.id, keyword, value }).run();
        return ScriptedReply::text("ok");
    }
    auto segments = demoSegments(request.path, kClassChatRelation);
    if (!segments || segments->empty())
        return std::nullopt;
    const std::string& kind = (*segments)[0];
    if (kind == "members" && segments->size() == 2) {
        auto classId = demoNumber((*segments)[1]);
        if (!classId || !user.inClass(*classId))
            return demoForbidden();
        return ScriptedReply::json({ { "members", classChatClassMembers(db, *classId) },
            { "config", classChatMuteConfig(db, user.id, "CLASS_GROUP") } });
    }
    if (kind == "teachers") {
        if (user.userType != kDemoTeacherType)
            return demoForbidden();
        nlohmann::json members = nlohmann::json::array();
        DemoStatement rows(db, "SELECT id, userType, displayName, picture FROM users WHERE userType = ? AND schoolId = ? ORDER BY id",
            { kDemoTeacherType, user.schoolId });
        while (rows.step())
            members.push_back(classChatUserJson(rows));
        return ScriptedReply::json({ { "members", members }, { "config", classChatMuteConfig(db, user.id, "TEACHER_GROUP") } });
    }
    if (kind == "peer_contacts") {
        // Everyone of the user's classes but the user: teachers under "老师",
        // parents under their class's name.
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
    return std::nullopt;
}

}

extern const DemoArea kClassChatDemoArea { "class_chat", classChatClaims, classChatServe };

}
