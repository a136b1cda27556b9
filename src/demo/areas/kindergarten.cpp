/*
 * Answers the kindergarten page's requests from SQLite: the route table near the end matches a
 * method and path, a small lambda extracts the ids, and a handler reads or writes the tables and
 * returns a ScriptedReply. Handlers that edit a school first look up the principal's own school
 * and work only within it, while the two class moves check guardianship instead. No state lives
 * here between requests; what one call leaves for the next is in the database. A description page
 * has to be created by a text save before it accepts pictures or a cover, because both look up its
 * existing row.
 */
#include "demo/demo_files.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The kindergarten page's requests (resources/demo/kindergarten.sql): a
// school's profile with its three description pages, its archive paged by
// ten, the principal's class posts to add, archiving and withdrawing, the
// share key, a page's text and pictures, its cover, the profile card, a
// child joining the recruitment class and a child leaving its class. The
// pictures sent are kept in memory and served under /demo/kindergarten/.

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kKgMomentsPath = "/api/rest/v3/school/moment";
constexpr const char* kKgSaveDescriptionPath = "/api/rest/v3/school/save/description";
constexpr const char* kKgEditPath = "/api/rest/v3/school/edit";
// Both the route for fetching files and the cut in kindergartenDemoUpload use this constant. They
// must stay the same string, since the cut drops exactly as many characters as the prefix has.
constexpr const char* kKgUploadPrefix = "/demo/kindergarten/";
constexpr int64_t kKgPageSize = 10;

// The type is the key stored in kindergarten_descriptions, matched exactly by kgKind and sent back
// to the client. The name serves only as the title a page receives when kgSaveText first creates
// it.
struct KgPageKind {
    const char* type;
    const char* name;
};
// The order here is the order of schoolDescriptions in the profile reply. Changing a type string
// would cut off the rows already stored under it, as they are found by exact comparison.
constexpr std::array<KgPageKind, 3> kKgPageKinds { { { "SCHOOL_SCENERY", "园区实景" }, { "SCHOOL_TRACHER", "幼师风采" }, { "SCHOOL_STUDENT", "招生简章" } } };

// Named by 128 random bits, as every file the demo keeps: no address is
// found by counting. Each is kept while a page, a cover or a logo names it.
constexpr DemoFileColumn kKgUploadColumns[] = { { "kindergarten_description_pictures", "picture" },
    { "kindergarten_descriptions", "cover" }, { "kindergarten_profiles", "logo" } };
// Pictures, covers and logos share this one kind, both when a handler keeps a file and when it is
// served. A further table column that holds such a file belongs in the list above, because that
// list decides which files count as still named.
constexpr DemoUploadKind kKgUploads { kKgUploadPrefix, ".jpg", "", kKgUploadColumns };

// Returns the first part with that name, or null when there is none. The pointer leads into
// request.parts, so it must not outlive the request.
const RecordedPart* kgPart(const RecordedRequest& request, const char* name)
{
    for (const auto& part : request.parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// The school whose principal the user is; nothing for anyone else.
std::optional<int64_t> kgPrincipalSchool(sqlite3* db, const DemoUser& user)
{
    // The school comes from the user's stored row and not from the request, so a principal cannot
    // choose another school by sending its id. A zero in either column means there is no school to
    // manage.
    DemoStatement row(db, "select schoolMaster, schoolId from users where id = ?", { user.id });
    if (!row.step() || row.integer(0) == 0 || row.integer(1) == 0)
        return std::nullopt;
    return row.integer(1);
}

// One shared refusal, so that each editing handler gives a non-principal the same status, code and
// words.
ScriptedReply kgNotPrincipal()
{
    return ScriptedReply::error(403, 7010, "只有园长可以修改园区档案");
}

// A page nobody has written yet still yields an object with the same keys, with momentId 0 and an
// empty picture list, so the client needs no special case for it. Pictures are sorted by position,
// and by id where positions are equal.
json kgDescription(sqlite3* db, int64_t schoolId, const KgPageKind& kind)
{
    DemoStatement row(db, "select momentId, title, cover, content, updateTime from kindergarten_descriptions where schoolId = ? and type = ?",
        { schoolId, std::string(kind.type) });
    if (!row.step())
        return { { "momentId", 0 }, { "title", "" }, { "cover", "" }, { "type", kind.type }, { "content", "" },
            { "descriptionPictures", json::array() }, { "updateTime", 0 } };
    const int64_t momentId = row.integer(0);
    json pictures = json::array();
    DemoStatement picture(db, "select id, picture, description from kindergarten_description_pictures where momentId = ? order by position, id",
        { momentId });
    while (picture.step())
        pictures.push_back({ { "id", picture.integer(0) }, { "momentId", momentId }, { "picture", picture.text(1) }, { "description", picture.text(2) } });
    return { { "momentId", momentId }, { "title", row.text(1) }, { "cover", row.text(2) }, { "type", kind.type }, { "content", row.text(3) },
        { "descriptionPictures", pictures }, { "updateTime", row.integer(4) } };
}

// The school's recruitment class while parents may join it, else 0.
int64_t kgOpenRecruitClass(sqlite3* db, int64_t schoolId)
{
    // Uses the same open = 1 test as kgJoinRecruit, so the class offered on the profile is one
    // that joining will not refuse as closed.
    DemoStatement row(db, "select classId from rewards_recruitment where schoolId = ? and open = 1", { schoolId });
    return row.step() ? row.integer(0) : 0;
}

ScriptedReply kgProfile(sqlite3* db, int64_t schoolId)
{
    // The school row is what must exist; the profile card is optional. Without a card the reply
    // keeps the defaults set below, so a school that has never saved its profile still answers
    // with a complete object.
    DemoStatement school(db, "select name from schools where id = ?", { schoolId });
    if (!school.step())
        return ScriptedReply::error(404, 7011, "幼儿园不存在");
    json profile { { "id", schoolId }, { "fullName", school.text(0) }, { "telephone", "" }, { "address", "" }, { "website", "" }, { "city", "" },
        { "logo", "" }, { "childNum", 0 }, { "recruitClassId", 0 }, { "updateTime", 0 }, { "deleted", false } };
    DemoStatement card(db, "select telephone, address, website, city, logo, childNum, updateTime from kindergarten_profiles where schoolId = ?",
        { schoolId });
    if (card.step()) {
        profile["telephone"] = card.text(0);
        profile["address"] = card.text(1);
        profile["website"] = card.text(2);
        profile["city"] = card.text(3);
        profile["logo"] = card.text(4);
        profile["childNum"] = card.integer(5);
        profile["updateTime"] = card.integer(6);
    }
    // The principal's switch decides: a recruitment class switched off is
    // no longer offered.
    profile["recruitClassId"] = kgOpenRecruitClass(db, schoolId);
    // One entry per page kind, written or not, so the list has three entries for every school.
    json pages = json::array();
    for (const auto& kind : kKgPageKinds)
        pages.push_back(kgDescription(db, schoolId, kind));
    profile["schoolDescriptions"] = pages;
    return ScriptedReply::json(profile);
}

// The archive of a school, or the principal's posts not yet in it: albums
// and notices of the school's classes, newest first, ten after the cursor.
ScriptedReply kgPosts(sqlite3* db, int64_t schoolId, bool archived, const RecordedRequest& request)
{
    // The cursor is the id after which the list continues, and 0 asks for the newest posts. If the
    // last row received had id 57, sending 57 returns up to ten posts with ids below 57.
    auto cursor = demoQueryNumber(request, "minDataId");
    if (!cursor || *cursor < 0)
        return demoBadRequest("分页参数不正确");
    // The cursor is bound twice: once for the "= 0" test that switches the limit off, once for the
    // comparison. The "in" test yields 1 or 0 and is compared with the archived flag, so one query
    // serves both lists. The left join keeps posts that have no kindergarten_posts row, and
    // coalesce turns their missing title and cover into empty strings.
    DemoStatement rows(db,
        "select m.id, m.momentType, m.content, m.pictures, m.updateTime, coalesce(p.title, ''), coalesce(p.cover, '') "
        "from class_moments m join classes c on c.id = m.classId left join kindergarten_posts p on p.momentId = m.id "
        "where c.schoolId = ? and m.momentType in ('CLASS_ALBUM', 'CLASS_NOTICE') "
        "and (m.id in (select momentId from kindergarten_archive)) = ? and (? = 0 or m.id < ?) order by m.id desc limit ?",
        { schoolId, int64_t { archived ? 1 : 0 }, *cursor, *cursor, kKgPageSize });
    json list = json::array();
    while (rows.step()) {
        const std::string type = rows.text(1);
        std::string cover = rows.text(6);
        const std::string pictures = rows.text(3);
        // An album without a cover of its own borrows its first picture. From "a.jpg,b.jpg" the
        // comma is found at 5 and "a.jpg" is taken; with no comma, find returns npos and substr
        // takes the whole string. A notice keeps its empty cover.
        if (cover.empty() && type == "CLASS_ALBUM")
            cover = pictures.substr(0, pictures.find(','));
        std::string title = rows.text(5);
        if (title.empty() && type == "CLASS_NOTICE")
            title = "班级公告";
        list.push_back({ { "id", rows.integer(0) }, { "archived", archived }, { "createTime", rows.integer(4) }, { "title", title },
            { "content", rows.text(2) }, { "cover", cover }, { "type", type } });
    }
    return ScriptedReply::json(list);
}

ScriptedReply kgArchive(sqlite3* db, const DemoUser& user, int64_t momentId, bool archive)
{
    auto school = kgPrincipalSchool(db, user);
    if (!school)
        return kgNotPrincipal();
    // The join to classes ties the post to the principal's own school, and the type list is the
    // same as in kgPosts, so only posts that can appear in the lists can be archived or withdrawn.
    DemoStatement post(db, "select 1 from class_moments m join classes c on c.id = m.classId "
                           "where m.id = ? and c.schoolId = ? and m.momentType in ('CLASS_ALBUM', 'CLASS_NOTICE')",
        { momentId, *school });
    if (!post.step())
        return ScriptedReply::error(404, 7012, "没有这条班级动态");
    // Withdrawing a post that is not in the archive deletes no row and still answers with success,
    // so repeating the request does no harm.
    if (archive)
        DemoStatement(db, "insert or replace into kindergarten_archive values (?, ?)", { momentId, demoNowMs() }).run();
    else
        DemoStatement(db, "delete from kindergarten_archive where momentId = ?", { momentId }).run();
    return ScriptedReply::json(json::object());
}

// Returns an entry of the constant table, valid for the whole run, or null for an unknown type.
// The callers use null to refuse types the page does not have.
const KgPageKind* kgKind(const std::string& type)
{
    for (const auto& kind : kKgPageKinds)
        if (type == kind.type)
            return &kind;
    return nullptr;
}

// Saves a page's text and removes the pictures the editor dropped, creating the page on its first
// save. All input is checked before the first write, so a refused request changes nothing.
ScriptedReply kgSaveText(sqlite3* db, const DemoUser& user, const RecordedRequest& request)
{
    auto school = kgPrincipalSchool(db, user);
    if (!school)
        return kgNotPrincipal();
    const json body = request.jsonBody();
    if (!body.is_object() || !body.contains("type") || !body["type"].is_string())
        return demoBadRequest("页面类型不正确");
    const KgPageKind* kind = kgKind(body["type"].get<std::string>());
    if (!kind)
        return demoBadRequest("不支持的页面类型");
    // Content that is missing or not a string is taken as empty text, and is then saved as such.
    const std::string content = body.contains("content") && body["content"].is_string() ? body["content"].get<std::string>() : "";
    std::vector<int64_t> deleted;
    const std::string ids = request.queryValue("pictureIds").value_or("");
    size_t start = 0;
    // Splits the comma-separated ids. For "12,15" the first comma is at 2, giving "12" and start
    // 3; no further comma is found, so "15" runs to the end and the loop breaks. A trailing comma,
    // as in "12,", leaves start equal to the size and simply ends the loop.
    while (start < ids.size()) {
        const size_t comma = ids.find(',', start);
        auto id = demoNumber(ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!id)
            return demoBadRequest("图片编号不正确");
        deleted.push_back(*id);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    DemoStatement found(db, "select momentId from kindergarten_descriptions where schoolId = ? and type = ?", { *school, std::string(kind->type) });
    int64_t momentId = 0;
    // An existing page changes only its text and time, so its title and cover survive the save.
    // The title is written once, when the page is inserted.
    if (found.step()) {
        momentId = found.integer(0);
        DemoStatement(db, "update kindergarten_descriptions set content = ?, updateTime = ? where momentId = ?", { content, demoStamp(db), momentId }).run();
    } else {
        // The inner max is the aggregate over the table, the outer one picks the larger of two
        // numbers. An empty table gives max(23500, 1) = 23500; once 23500 is the highest id, the
        // next page gets 23501.
        DemoStatement next(db, "select max(23500, coalesce(max(momentId), 0) + 1) from kindergarten_descriptions");
        momentId = next.step() ? next.integer(0) : 23500;
        DemoStatement(db, "insert into kindergarten_descriptions (momentId, schoolId, type, title, cover, content, updateTime) values (?, ?, ?, ?, '', ?, ?)",
            { momentId, *school, std::string(kind->type), std::string(kind->name), content, demoStamp(db) })
            .run();
    }
    // The momentId condition limits the removal to this page: an id belonging to another page's
    // picture matches no row and is passed over without an error.
    for (int64_t id : deleted)
        DemoStatement(db, "delete from kindergarten_description_pictures where id = ? and momentId = ?", { id, momentId }).run();
    // The page's id goes back as plain text. It is the number the picture route takes as
    // {momentId}, which matters most after a first save, when the client had only 0.
    return ScriptedReply::text(std::to_string(momentId));
}

// Handles one picture per request, either a new one with its file or an existing one with a
// changed caption. The page must exist and belong to the principal's school before the parts are
// looked at.
ScriptedReply kgSavePicture(sqlite3* db, const DemoUser& user, const RecordedRequest& request, int64_t momentId)
{
    auto school = kgPrincipalSchool(db, user);
    if (!school)
        return kgNotPrincipal();
    DemoStatement page(db, "select 1 from kindergarten_descriptions where momentId = ? and schoolId = ?", { momentId, *school });
    if (!page.step())
        return ScriptedReply::error(404, 7013, "页面不存在");
    const RecordedPart* described = kgPart(request, "momentPicture");
    // With exceptions switched off, malformed JSON gives a discarded value, and a missing part
    // gives null. Neither is an object, so the one check below refuses both.
    json item = described ? json::parse(described->content, nullptr, false) : json();
    if (!request.multipartValid || !item.is_object())
        return demoBadRequest("图片信息不正确");
    auto id = demoField(item, "id");
    if (!id)
        return demoBadRequest("图片编号不正确");
    const std::string caption = item.contains("description") && item["description"].is_string() ? item["description"].get<std::string>() : "";
    // Each picture sent moves to the end, so the pictures end in the order
    // the save sent them.
    DemoStatement last(db, "select coalesce(max(position), 0) + 1 from kindergarten_description_pictures where momentId = ?", { momentId });
    // With positions 1, 2 and 3 stored, the next picture sent gets 4 and the one after it 5, even
    // if it held position 1 before. Gaps are left behind, which does not matter because positions
    // are only sorted by.
    const int64_t position = last.step() ? last.integer(0) : 1;
    // A positive id means a picture already on the page: its caption and place change and its file
    // stays, so no upload is needed. An id of 0 or below falls through to the insert.
    if (*id > 0) {
        // Confirms that the picture is on this page. The update below matches by id alone and
        // relies on this check.
        DemoStatement kept(db, "select 1 from kindergarten_description_pictures where id = ? and momentId = ?", { *id, momentId });
        if (!kept.step())
            return ScriptedReply::error(404, 7014, "图片不存在");
        DemoStatement(db, "update kindergarten_description_pictures set description = ?, position = ? where id = ?", { caption, position, *id }).run();
        return ScriptedReply::text("ok");
    }
    // A new picture needs its bytes. This is tested before demoKeepUpload runs, so a refused
    // request leaves no file behind.
    const RecordedPart* picture = kgPart(request, "picture");
    if (!picture || picture->content.empty())
        return demoBadRequest("缺少图片");
    DemoStatement(db, "insert into kindergarten_description_pictures (momentId, picture, description, position) values (?, ?, ?, ?)",
        { momentId, demoKeepUpload(db, user.id, kKgUploads, picture->content), caption, position })
        .run();
    // The application takes a picture as saved only from a text answer.
    return ScriptedReply::text("ok");
}

ScriptedReply kgSaveCover(sqlite3* db, const DemoUser& user, const RecordedRequest& request, const std::string& type)
{
    auto school = kgPrincipalSchool(db, user);
    if (!school)
        return kgNotPrincipal();
    if (!kgKind(type))
        return demoBadRequest("不支持的页面类型");
    const RecordedPart* cover = kgPart(request, "cover");
    if (!request.multipartValid || !cover || cover->content.empty())
        return demoBadRequest("缺少封面图片");
    // A cover cannot create a page, so the text must have been saved first. The lookup also comes
    // before the upload is kept, so no file is stored for a page that does not exist.
    DemoStatement page(db, "select momentId from kindergarten_descriptions where schoolId = ? and type = ?", { *school, type });
    if (!page.step())
        return ScriptedReply::error(404, 7013, "页面还没有创建");
    DemoStatement(db, "update kindergarten_descriptions set cover = ? where momentId = ?", { demoKeepUpload(db, user.id, kKgUploads, cover->content), page.integer(0) }).run();
    return ScriptedReply::json(json::object());
}

// Saves the card that kgProfile reads. City is not written here, so a value already stored stays
// as it is.
ScriptedReply kgSaveProfile(sqlite3* db, const DemoUser& user, const RecordedRequest& request)
{
    auto school = kgPrincipalSchool(db, user);
    if (!school)
        return kgNotPrincipal();
    const RecordedPart* described = kgPart(request, "schoolProfile");
    json profile = described ? json::parse(described->content, nullptr, false) : json();
    if (!request.multipartValid || !profile.is_object())
        return demoBadRequest("幼儿园资料不正确");
    // A key that is missing or not a string becomes empty text. A save therefore replaces all
    // three text fields, and one left out of the request is cleared.
    auto text = [&](const char* key) { return profile.contains(key) && profile[key].is_string() ? profile[key].get<std::string>() : std::string(); };
    // The school's page shows the count to everyone, and the application
    // keeps it in 32 bits: a larger one would read as another number. The
    // editor tells the principal the same words when the typed count does
    // not fit.
    auto childNum = demoField(profile, "childNum", 0, std::numeric_limits<int32_t>::max());
    if (!childNum)
        return demoRefused("孩子人数应在0到2147483647之间");
    // Makes sure the row exists, so that the update below has something to change on a school's
    // first save. On later saves the insert is ignored and the stored logo is kept.
    DemoStatement(db, "insert or ignore into kindergarten_profiles (schoolId, updateTime) values (?, ?)", { *school, demoStamp(db) }).run();
    DemoStatement(db, "update kindergarten_profiles set telephone = ?, address = ?, website = ?, childNum = ?, updateTime = ? where schoolId = ?",
        { text("telephone"), text("address"), text("website"), *childNum, demoStamp(db), *school })
        .run();
    // The logo is optional: only a part with content replaces the stored one, so saving just the
    // texts leaves it alone.
    if (const RecordedPart* logo = kgPart(request, "logo"); logo && !logo->content.empty())
        DemoStatement(db, "update kindergarten_profiles set logo = ? where schoolId = ?", { demoKeepUpload(db, user.id, kKgUploads, logo->content), *school }).run();
    return ScriptedReply::json(json::object());
}

// The first request creates the key and later ones return the stored one, so links already shared
// with it do not change when the route is called again.
ScriptedReply kgShareKey(sqlite3* db, int64_t schoolId)
{
    DemoStatement school(db, "select 1 from schools where id = ?", { schoolId });
    if (!school.step())
        return ScriptedReply::error(404, 7011, "幼儿园不存在");
    DemoStatement kept(db, "select sharedKey from kindergarten_share_keys where schoolId = ?", { schoolId });
    if (kept.step())
        return ScriptedReply::text(kept.text(0));
    const std::string key = demoRandomText(12);
    DemoStatement(db, "insert into kindergarten_share_keys values (?, ?)", { schoolId, key }).run();
    return ScriptedReply::text(key);
}

// Both class moves call this before reading anything else, so a user who is not the child's
// guardian gets the same refusal whether or not the child or class exists.
bool kgIsGuardian(sqlite3* db, const DemoUser& user, int64_t childId)
{
    DemoStatement row(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, childId });
    return row.step();
}

// The family's next synchronisation hands the child's new class over.
void kgFamilyChanged(sqlite3* db, int64_t childId)
{
    // Stamps every guardian of the child and not just the one who sent the request, so the other
    // parents learn of the move as well.
    DemoStatement(db, "update users set updateTime = ? where id in (select userId from guardians where childId = ?)", { demoStamp(db), childId }).run();
}

// Reads the child again from the table, so when called after an update the reply carries the new
// classId. The two callers have already found the child, so the empty object is only a fallback.
json kgChild(sqlite3* db, int64_t childId)
{
    DemoStatement child(db, "select displayName, classId, gender, birthday, picture from children where id = ?", { childId });
    if (!child.step())
        return json::object();
    return { { "id", childId }, { "displayName", child.text(0) }, { "classId", child.integer(1) }, { "gender", child.integer(2) },
        { "birthday", child.integer(3) }, { "picture", child.text(4) } };
}

// Puts a child straight into a recruitment class. The checks run from the class to the child, and
// the writes start only when all have passed: the class is set, old applications go, the guardians
// are stamped, and the child is read back for the reply.
ScriptedReply kgJoinRecruit(sqlite3* db, const DemoUser& user, int64_t classId, int64_t childId)
{
    if (!kgIsGuardian(db, user, childId))
        return demoForbidden();
    DemoStatement recruit(db, "select open from rewards_recruitment where classId = ?", { classId });
    if (!recruit.step())
        return ScriptedReply::error(404, 7015, "招生班不存在");
    // A class that was never a recruitment class answered 404 above; one that is known but
    // switched off answers 400, so the client can tell the two apart.
    if (recruit.integer(0) != 1)
        return ScriptedReply::error(400, 7017, "该招生班已停止招生");
    DemoStatement child(db, "select classId from children where id = ?", { childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "孩子不存在");
    // A classId of 0 means the child has no class. A child already placed must leave first through
    // kgQuit, which sets it back to 0.
    if (child.integer(0) > 0)
        return ScriptedReply::error(400, 7001, "孩子已经加入班级");
    DemoStatement(db, "update children set classId = ? where id = ?", { classId, childId }).run();
    // Placed without approval: an application the child still had waits
    // for nobody now.
    DemoStatement(db, "delete from class_applications where childId = ?", { childId }).run();
    kgFamilyChanged(db, childId);
    return ScriptedReply::json(kgChild(db, childId));
}

ScriptedReply kgQuit(sqlite3* db, const DemoUser& user, int64_t classId, int64_t childId)
{
    if (!kgIsGuardian(db, user, childId))
        return demoForbidden();
    DemoStatement child(db, "select classId from children where id = ?", { childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "孩子不存在");
    // The class in the path must be the child's present one, so a late or repeated request cannot
    // take the child out of a class joined since. The test for 0 is needed because a child without
    // a class has classId 0, and a path with class 0 would otherwise match it.
    if (child.integer(0) != classId || classId == 0)
        return ScriptedReply::error(400, 7016, "孩子不在这个班级");
    DemoStatement(db, "update children set classId = 0 where id = ?", { childId }).run();
    kgFamilyChanged(db, childId);
    return ScriptedReply::json(kgChild(db, childId));
}

using DemoReply = std::optional<ScriptedReply>;

// A route whose "{name}" parts must all be numbers, else a refusal with the
// reason.
template <typename Answer>
DemoReply kgWithNumbers(const DemoCall& call, std::initializer_list<const char*> names, const char* refusal, Answer&& answer)
{
    // The numbers arrive in the order of the names, and the callers index them by place: with {
    // "classId", "childId" }, ids[0] is the class and ids[1] the child. Reordering the names
    // without the indexes would swap the two.
    return demoWithNumbers(call, names, std::forward<Answer>(answer), refusal);
}

DemoReply kgSchoolPage(const DemoCall& call, bool profile)
{
    // Unlike the routes using kgWithNumbers, a schoolId that is no number gives an empty reply
    // here and not a refusal with a reason.
    auto schoolId = call.number("schoolId");
    if (!schoolId)
        return std::nullopt;
    return profile ? kgProfile(call.db, *schoolId) : kgPosts(call.db, *schoolId, true, call.request);
}

// Archiving and withdrawing differ only in the flag, so both routes share the number check and the
// ownership check in kgArchive.
DemoReply kgArchiveOf(const DemoCall& call, bool archive)
{
    return kgWithNumbers(call, { "momentId" }, "动态编号不正确",
        [&](const std::vector<int64_t>& ids) { return kgArchive(call.db, call.signedIn(), ids[0], archive); });
}

// The pictures sent for description pages, covers and logos, fetched
// unsigned as from the image host (any size after "@!" is the one file).
DemoReply kindergartenDemoUpload(const DemoCall& call)
{
    // The prefix has 19 characters, so "/demo/kindergarten/abc.jpg@!200" becomes "abc.jpg@!200",
    // and the cut at "@!" leaves "abc.jpg". A name without "@!" stays whole, because find then
    // returns npos.
    std::string name = call.request.path.substr(std::string_view(kKgUploadPrefix).size());
    name = name.substr(0, name.find("@!"));
    if (auto file = demoServeUpload(call.db, kKgUploads, name, "image/jpeg"))
        return std::move(*file);
    return ScriptedReply::error(404, 404, "没有这张图片");
}

// Routes that take ids from the path check them here and hand plain numbers to the handlers, which
// in turn check what the user may do with those rows.
constexpr DemoRoute kKindergartenRoutes[] = {
    { "GET", kKgMomentsPath, [](const DemoCall& call) -> DemoReply {
         // The school is the principal's own, as the path carries no id. The false asks kgPosts
         // for the posts not yet archived.
         auto school = kgPrincipalSchool(call.db, call.signedIn());
         return school ? kgPosts(call.db, *school, false, call.request) : kgNotPrincipal();
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/school/{schoolId}/profile", [](const DemoCall& call) { return kgSchoolPage(call, true); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/school/{schoolId}/archives", [](const DemoCall& call) { return kgSchoolPage(call, false); }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/set/{momentId}/archived", [](const DemoCall& call) { return kgArchiveOf(call, true); }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/cancel/{momentId}/archived", [](const DemoCall& call) { return kgArchiveOf(call, false); }, DemoAccess::SignedIn },
    { "POST", kKgSaveDescriptionPath, [](const DemoCall& call) -> DemoReply { return kgSaveText(call.db, call.signedIn(), call.request); }, DemoAccess::SignedIn },
    { "POST", kKgEditPath, [](const DemoCall& call) -> DemoReply { return kgSaveProfile(call.db, call.signedIn(), call.request); }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/save/description/{momentId}/picture", [](const DemoCall& call) {
         return kgWithNumbers(call, { "momentId" }, "页面编号不正确",
             [&](const std::vector<int64_t>& ids) { return kgSavePicture(call.db, call.signedIn(), call.request, ids[0]); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/save/{type}/cover", [](const DemoCall& call) -> DemoReply {
         return kgSaveCover(call.db, call.signedIn(), call.request, std::string(call.value("type")));
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v1/share/school_archived/{schoolId}", [](const DemoCall& call) {
         return kgWithNumbers(call, { "schoolId" }, "幼儿园编号不正确", [&](const std::vector<int64_t>& ids) { return kgShareKey(call.db, ids[0]); });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/{classId}/join/{childId}/recruit", [](const DemoCall& call) {
         return kgWithNumbers(call, { "classId", "childId" }, "班级或孩子编号不正确",
             [&](const std::vector<int64_t>& ids) { return kgJoinRecruit(call.db, call.signedIn(), ids[0], ids[1]); });
     }, demoFamilyOf("childId") },
    // Leaving a class; the other answers to a class are another area's.
    { "PUT", "/api/rest/v2/class/join/{classId}/{childId}", [](const DemoCall& call) -> DemoReply {
         // A missing action also differs from "quit", since an empty optional is unequal to any
         // value. Both cases return no reply, leaving the request to the area that owns the other
         // actions.
         if (call.request.queryValue("action") != "quit")
             return std::nullopt;
         return kgWithNumbers(call, { "classId", "childId" }, "班级或孩子编号不正确",
             [&](const std::vector<int64_t>& ids) { return kgQuit(call.db, call.signedIn(), ids[0], ids[1]); });
     }, demoFamilyOf("childId") },
    { "GET", kKgUploadPrefix, kindergartenDemoUpload, DemoAccess::Files },
};

}

// A const object at namespace scope is private to its source file by default; extern makes this
// one visible to the rest of the program. The upload kind is passed as a list of one, by address,
// beside the routes.
extern const DemoArea kKindergartenDemoArea { .name = "kindergarten", .routes = kKindergartenRoutes, .uploads = { &kKgUploads, 1 } };

}
