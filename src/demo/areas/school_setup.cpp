/*
 * Answers the kindergarten search, class list, child detail and class application calls from
 * SQLite, and routes the staff and class manager calls to handlers declared in the staff header.
 * Both searches read school_setup_places and narrow the rows to a place in C++, so their limits
 * are applied after that filter and not in SQL. A child's own classId and its row in
 * class_applications together give its status: the join handler writes the application, and the
 * detail handler reads it while the child has no class.
 */
#include "demo/demo_support.h"

#include "demo/areas/school_setup_staff.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>

// The school set-up area: finding kindergartens around a position or in a
// place (by keyword, ten at a time), a kindergarten's classes, a child's
// details with its pending application, and applying to or withdrawing from
// a class (resources/demo/school_setup.sql); opening a kindergarten and the
// staff and class manager (school_setup_staff.cpp).

namespace sprout {

using nlohmann::json;

namespace {

constexpr int64_t kSchoolSetupDemoPageSize = 10;
// Applied after sorting, so it keeps the nearest twenty rather than the twenty lowest ids.
constexpr int64_t kSchoolSetupDemoNearby = 20;
constexpr size_t kSchoolSetupDemoLongestKeyword = 50;

// Both searches build their rows here, so the client sees one shape. The keyword search knows no
// position and passes an empty distance.
json schoolSetupDemoHit(int64_t schoolId, const std::string& shortName, const std::string& address, const std::string& distance)
{
    return { { "id", schoolId }, { "shortName", shortName }, { "address", address }, { "distance", distance } };
}

// Kilometres between two positions on a sphere of the earth's radius.
double schoolSetupDemoKilometres(double lat1, double lng1, double lat2, double lng2)
{
    // The trigonometric functions take radians while positions are stored in degrees, hence the
    // factor on each angle.
    constexpr double kRadians = 3.14159265358979323846 / 180;
    const double dLat = (lat2 - lat1) * kRadians;
    const double dLng = (lng2 - lng1) * kRadians;
    // The haversine formula, which stays accurate for the short distances between neighbouring
    // kindergartens. The cosines shrink a difference in longitude towards the poles.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Twice the arc tangent is the angle between the points, and 6371 is the earth's mean radius
    // in kilometres. Two points one degree of latitude apart on the same meridian give about
    // 111.19.
    return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// Tells three cases apart: a missing parameter is 0, a readable number is itself, and other text
// is nullopt, which the caller turns into a bad request.
std::optional<double> schoolSetupDemoCoordinate(const RecordedRequest& request, const char* name)
{
    auto text = request.queryValue(name);
    if (!text)
        return 0.0;
    try {
        size_t used = 0;
        double value = std::stod(*text, &used);
        // stod stops at the first character it cannot use, so "12abc" gives 12 with used = 2 of 5
        // characters and is refused here. It also accepts "nan" and "inf", which would upset the
        // sorting by distance.
        if (used != text->size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (...) {
        // stod throws for text without a number and for values beyond the range of a double; both
        // count as a malformed position.
        return std::nullopt;
    }
}

// The place a search is narrowed to: a city code matches its districts too
// (the first four digits), a district code only itself.
bool schoolSetupDemoInPlace(const std::string& areaCode, const std::string& place)
{
    if (place.empty())
        return true;
    // A six-digit code ending in "00" stands for a city: "440300" matches "440305" because both
    // begin with "4403". Anything else, such as "440305" itself, has to be equal.
    if (place.size() == 6 && place.ends_with("00"))
        return areaCode.compare(0, 4, place, 0, 4) == 0;
    return areaCode == place;
}

// Around the position: the nearest kindergartens of the place (all places
// when none is named), nearest first. A position of 0, 0 is no position:
// the distances are left out.
ScriptedReply schoolSetupDemoNearby(sqlite3* db, const RecordedRequest& request)
{
    auto latitude = schoolSetupDemoCoordinate(request, "latitude");
    auto longitude = schoolSetupDemoCoordinate(request, "longitude");
    if (!latitude || !longitude)
        return demoBadRequest("位置格式不正确");
    const std::string place = request.queryValue("city").value_or("");
    // One coordinate other than zero is enough, so a point on the equator or on the prime meridian
    // still counts as a position.
    const bool known = *latitude != 0 || *longitude != 0;
    struct Hit {
        double kilometres;
        json row;
    };
    std::vector<Hit> hits;
    // The order by schoolId matters beyond the query: the stable sort below keeps it for equal
    // distances, and it is the whole order when no position is given.
    DemoStatement rows(db, "select schoolId, shortName, address, areaCode, latitude, longitude from school_setup_places order by schoolId");
    while (rows.step()) {
        if (!schoolSetupDemoInPlace(rows.text(3), place))
            continue;
        // The stored coordinates are read as text and must begin with a number, because stod
        // throws otherwise and nothing here catches it. Without a position they are not parsed at
        // all.
        const double km = known ? schoolSetupDemoKilometres(*latitude, *longitude, std::stod(rows.text(4)), std::stod(rows.text(5))) : 0;
        // Starts out empty and stays so without a position. Otherwise 111.19 becomes "111.2km";
        // the sort uses the unrounded value, so rows showing the same text may still differ in
        // distance.
        char distance[32] = "";
        if (known)
            std::snprintf(distance, sizeof distance, "%.1fkm", km);
        hits.push_back({ km, schoolSetupDemoHit(rows.integer(0), rows.text(1), rows.text(2), distance) });
    }
    // Without a position all distances are 0 and the stable sort changes nothing, which leaves the
    // list in id order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.kilometres < b.kilometres; });
    json list = json::array();
    for (size_t i = 0; i < hits.size() && static_cast<int64_t>(i) < kSchoolSetupDemoNearby; ++i)
        list.push_back(hits[i].row);
    return ScriptedReply::json(list);
}

// By keyword in the place, ten at a time after the offset. The keyword is
// matched as plain text: "%" and "_" mean themselves.
ScriptedReply schoolSetupDemoByKeyword(sqlite3* db, const RecordedRequest& request)
{
    const std::string keyword = request.queryValue("keyword").value_or("");
    const std::string place = request.queryValue("city").value_or("");
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页参数不正确");
    // The limit is compared with characterCount rather than size(), because one Chinese character
    // takes several bytes in UTF-8.
    if (platform::characterCount(keyword) > kSchoolSetupDemoLongestKeyword)
        return demoBadRequest("关键字太长");
    json list = json::array();
    // Counts matches inside the place that were passed over, not rows read. Offsets therefore
    // refer to the filtered list the client sees.
    int64_t skipped = 0;
    // The keyword may occur in the full name or the short name. instr looks for a literal
    // substring where "like" would treat some characters as wildcards, and the fixed order by id
    // keeps pages from overlapping.
    DemoStatement rows(db,
        "select p.schoolId, p.shortName, p.address, p.areaCode, s.name from school_setup_places p join schools s on s.id = p.schoolId "
        "where instr(s.name, ?) > 0 or instr(p.shortName, ?) > 0 order by p.schoolId",
        { keyword, keyword });
    while (rows.step() && static_cast<int64_t>(list.size()) < kSchoolSetupDemoPageSize) {
        if (!schoolSetupDemoInPlace(rows.text(3), place))
            continue;
        // With offset 10, the counter values 0 to 9 are skipped and the eleventh match is the
        // first one added. This test has to stay after the place filter, or rows from other places
        // would use up the offset.
        if (skipped++ < *offset)
            continue;
        list.push_back(schoolSetupDemoHit(rows.integer(0), rows.text(1), rows.text(2), ""));
    }
    return ScriptedReply::json(list);
}

// Shared by the detail and join handlers, so both go by the same guardians table.
bool schoolSetupDemoIsGuardian(sqlite3* db, const DemoUser& user, int64_t childId)
{
    DemoStatement row(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, childId });
    return row.step();
}

// The child's details: in a class (2), waiting for one (1) or neither.
ScriptedReply schoolSetupDemoChild(sqlite3* db, const DemoUser& user, int64_t childId)
{
    DemoStatement child(db, "select id, displayName, picture, classId, gender, birthday from children where id = ?", { childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "孩子不存在");
    // A guardian may see the child in whatever state it is; other users need to belong to the
    // child's class. The missing child is answered before this, as the test needs its classId.
    if (!schoolSetupDemoIsGuardian(db, user, childId) && !user.inClass(child.integer(3)))
        return demoForbidden();
    // The status starts at 0 and the class keys are left out, which is the complete answer for a
    // child that has neither a class nor an application.
    json detail { { "id", child.integer(0) }, { "displayName", child.text(1) }, { "picture", child.text(2) },
        { "gender", child.integer(4) }, { "birthday", child.integer(5) }, { "classChildStatus", 0 } };
    int64_t classId = child.integer(3);
    int64_t status = classId > 0 ? 2 : 0;
    // An application is looked up only for a child without a class, so membership wins if an
    // application row is still there. From here on classId means the class applied for.
    if (classId == 0) {
        DemoStatement application(db, "select classId from class_applications where childId = ?", { childId });
        if (application.step()) {
            classId = application.integer(0);
            status = 1;
        }
    }
    if (classId > 0) {
        DemoStatement cls(db, "select schoolId, className from classes where id = ?", { classId });
        // The school and class name are added only if the class row exists. The id and status
        // below are reported regardless, so a child pointing to a missing class still shows its
        // status.
        if (cls.step()) {
            detail["schoolId"] = cls.integer(0);
            detail["className"] = cls.text(1);
        }
        detail["classId"] = classId;
        detail["classChildStatus"] = status;
    }
    return ScriptedReply::json(detail);
}

// An unknown school gives an empty list, not an error, since the school itself is not looked up.
ScriptedReply schoolSetupDemoClasses(sqlite3* db, int64_t schoolId)
{
    json list = json::array();
    // Classes without a row in school_setup_class_kinds stay in the list through the left join and
    // get type 0 and status 1.
    DemoStatement rows(db,
        "select c.id, c.schoolId, c.className, coalesce(k.type, 0), coalesce(k.status, 1) from classes c "
        "left join school_setup_class_kinds k on k.classId = c.id where c.schoolId = ? order by c.id",
        { schoolId });
    while (rows.step())
        list.push_back({ { "id", rows.integer(0) }, { "schoolId", rows.integer(1) }, { "className", rows.text(2) },
            { "type", rows.integer(3) }, { "status", rows.integer(4) } });
    return ScriptedReply::json(list);
}

// A parent applies for a class, or withdraws the application. The answer is
// the child's profile, as the service keeps it.
ScriptedReply schoolSetupDemoJoin(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId, int64_t childId)
{
    // A missing action becomes empty text and is refused with the unknown ones, before a table is
    // touched.
    const std::string action = request.queryValue("action").value_or("");
    if (action != "apply" && action != "cancel")
        return demoBadRequest("不支持的操作");
    if (!schoolSetupDemoIsGuardian(db, user, childId))
        return demoForbidden();
    DemoStatement child(db, "select displayName, classId, gender, birthday, picture from children where id = ?", { childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "孩子不存在");
    // This holds for both actions: once the child is in a class, there is no application left to
    // make or to withdraw.
    if (child.integer(1) > 0)
        return ScriptedReply::error(400, 7001, "孩子已经加入班级");
    if (action == "apply") {
        DemoStatement cls(db, "select 1 from classes where id = ?", { classId });
        if (!cls.step())
            return ScriptedReply::error(404, 7002, "班级不存在");
        // One application per child: a new one replaces the last, and the
        // class's teachers find it in their member list.
        if (!DemoStatement(db, "insert or replace into class_applications (childId, classId, parentId) values (?, ?, ?)", { childId, classId, user.id })
                 .run())
            return ScriptedReply::error(500, 500, "申请未能保存");
    } else {
        // The class must match as well: cancelling for class 5 while the application is for class
        // 7 gives error 7003 and leaves the application in place.
        DemoStatement pending(db, "select 1 from class_applications where childId = ? and classId = ?", { childId, classId });
        if (!pending.step())
            return ScriptedReply::error(400, 7003, "没有待审核的申请");
        // The child alone is enough here, because the lookup above has confirmed the class and a
        // child has a single application.
        DemoStatement(db, "delete from class_applications where childId = ?", { childId }).run();
    }
    // Built from the row read before the change. The reply does not mention the application, so
    // the client has to ask for the child's details to see the new status.
    return ScriptedReply::json({ { "id", childId }, { "displayName", child.text(0) }, { "gender", child.integer(2) },
        { "birthday", child.integer(3) }, { "picture", child.text(4) } });
}

using DemoReply = std::optional<ScriptedReply>;

// The third column is the handler and the last one who may call it. Editing and deleting a class
// use a rule tied to {classId}, and joining one tied to {childId}, so those names must match the
// placeholders in the path.
constexpr DemoRoute kSchoolSetupDemoRoutes[] = {
    { "PUT", kSchoolSetupDemoOpenPath, schoolSetupDemoStaffOpen, DemoAccess::Anyone },
    { "PUT", kSchoolSetupDemoClassCountsPath, schoolSetupDemoStaffClassCounts, DemoAccess::SignedIn },
    { "GET", kSchoolSetupDemoMembersPath, schoolSetupDemoStaffMembers, DemoAccess::SignedIn },
    { "GET", kSchoolSetupDemoUnassignedPath, schoolSetupDemoStaffUnassigned, DemoAccess::SignedIn },
    { "PUT", kSchoolSetupDemoSingleClassPath, schoolSetupDemoStaffSingleClass, DemoAccess::SignedIn },
    { "DELETE", kSchoolSetupDemoRemovePath, schoolSetupDemoStaffRemoveTeacher, DemoAccess::SignedIn },
    { "DELETE", kSchoolSetupDemoCancelMasterPath, schoolSetupDemoStaffCancelMaster, DemoAccess::SignedIn },
    { "POST", kSchoolSetupDemoAdjustPath, schoolSetupDemoStaffAdjust, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v3/school/teacher/delete/{teacherId}", schoolSetupDemoStaffDeleteTeacher, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/{classId}/edit", schoolSetupDemoStaffEditClass, demoClassTeachersOf("classId") },
    { "DELETE", "/api/rest/v3/school/class/{classId}/delete", schoolSetupDemoStaffDeleteClass, demoClassTeachersOf("classId") },
    { "GET", "/api/rest/school/351/search/position", [](const DemoCall& call) -> DemoReply {
         return schoolSetupDemoNearby(call.db, call.request);
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/school/351/search/keyword", [](const DemoCall& call) -> DemoReply {
         return schoolSetupDemoByKeyword(call.db, call.request);
     }, DemoAccess::SignedIn },
    // A child whose application waits (the growth record tells the others).
    { "GET", "/api/rest/v1/relation/child/{childId}", [](const DemoCall& call) -> DemoReply {
         auto childId = call.number("childId");
         // An id that is not a number gives nullopt, so this area does not answer the request,
         // while the two routes below refuse such an id themselves.
         return childId ? DemoReply(schoolSetupDemoChild(call.db, call.signedIn(), *childId)) : std::nullopt;
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v2/school/{schoolId}/class", [](const DemoCall& call) -> DemoReply {
         auto schoolId = call.number("schoolId");
         return schoolId ? schoolSetupDemoClasses(call.db, *schoolId) : demoBadRequest("幼儿园编号不正确");
     }, DemoAccess::SignedIn },
    // A family's own application (apply, cancel); the class's answers are
    // other areas'.
    { "PUT", "/api/rest/v2/class/join/{classId}/{childId}", [](const DemoCall& call) -> DemoReply {
         auto classId = call.number("classId");
         auto childId = call.number("childId");
         // Both ids are checked before either is dereferenced, as reading an empty optional is
         // undefined behaviour.
         if (!classId || !childId)
             return demoBadRequest("班级或孩子编号不正确");
         return schoolSetupDemoJoin(call.db, call.request, call.signedIn(), *classId, *childId);
     }, demoFamilyOf("childId") },
};

}

// As a const object it needs extern to be visible outside this source file. The table it points to
// is constexpr at namespace scope and so lives as long as the program.
extern const DemoArea kSchoolSetupDemoArea { .name = "school_setup", .routes = kSchoolSetupDemoRoutes };

}
