/*
 * Builds the list of places to which the signed-in user may forward a card, with entries of one
 * shape made by shareDemoTarget. The groups of the user's classes come first, then the teachers'
 * group, then the people of those classes, so groups stand before private chats. The database is
 * read and not changed.
 */
#include "demo/demo_support.h"

#include <set>

namespace sprout {

namespace {

using nlohmann::json;

json shareDemoTarget(int64_t type, int64_t id, const std::string& title, const std::string& picture, const std::string& desp)
{
    return { { "dataId", id }, { "dataType", type }, { "title", title }, { "picture", picture }, { "desp", desp }, { "updateTime", 0 } };
}

// Where the user may forward a card: the class groups of the user's
// classes, the teachers' group for a teacher, and the other teachers and
// parents of those classes as private chats.
std::optional<ScriptedReply> shareDemoServe(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    json targets = json::array();
    std::string schoolName;
    {
        DemoStatement school(db, "select name from schools where id = ?", { user.schoolId });
        if (school.step())
            schoolName = school.text(0);
    }
    for (int64_t classId : user.classIds) {
        // The inner join drops a class whose school row is missing. The class name becomes the
        // title and the school name the description.
        DemoStatement row(db, "select c.className, s.name from classes c join schools s on s.id = c.schoolId where c.id = ?", { classId });
        if (row.step())
            targets.push_back(shareDemoTarget(kDemoReceiverClass, classId, row.text(0), "", row.text(1)));
    }
    if (user.userType == kDemoTeacherType && user.schoolId != 0)
        targets.push_back(shareDemoTarget(kDemoReceiverSchool, user.schoolId, "老师群", "", schoolName));
    // Starts with the user's own id, so that users are not offered a chat with themselves. Someone
    // found in two classes, such as a teacher of both, is added with the first and skipped at the
    // second, where insert reports false.
    std::set<int64_t> seen { user.id };
    for (int64_t classId : user.classIds) {
        DemoStatement people(db,
                             "select u.id, u.displayName, u.picture, u.userType from users u where u.id in ("
                             "select userId from teaching where classId = ? union "
                             "select g.userId from guardians g join children k on k.id = g.childId where k.classId = ?) order by u.userType desc, u.id",
                             { classId, classId });
        while (people.step()) {
            if (!seen.insert(people.integer(0)).second)
                continue;
            targets.push_back(shareDemoTarget(kDemoReceiverPrivate, people.integer(0), people.text(1), people.text(2),
                                              people.integer(3) == kDemoTeacherType ? "老师" : "家长"));
        }
    }
    return ScriptedReply::json({ { "shareEnable", true }, { "shareableModels", targets } });
}

constexpr DemoRoute kShareDemoRoutes[] = {
    { "GET", "/api/rest/v1/relation/share/contacts", shareDemoServe, DemoAccess::SignedIn },
};

}

extern const DemoArea kShareDemoArea { .name = "share", .routes = kShareDemoRoutes };

}
