// The notices area's requests: the class and school notice lists, a
// notice's detail with its pictures and replies, replying, deleting an own
// reply, deleting a notice with a reason, the share key, and a class's
// album list. Notices are
// rows of class_moments; titles, covers, pictures, replies and deletion
// reasons are in the area's tables (resources/demo/notices_albums.sql).

#include "demo/areas/notices_albums_albums.h"
#include "demo/areas/notices_albums_deletion.h"
#include "demo/areas/social.h"
#include "demo/demo_support.h"

namespace sprout {

namespace {

// Shared by the class notices, the school notices and the albums.
constexpr int64_t kNoticesPageSize = 5;
// A comment as the messages that tell of it name it.
constexpr const char* kReplySource = "notices_albums_replies";

// What a row of class_moments and the area's tables give a notice.
constexpr const char* kNoticeColumns =
    "m.id, m.classId, m.momentType, m.senderId, m.content, m.updateTime, coalesce(n.title, ''), coalesce(n.cover, ''), "
    "coalesce(u.displayName, ''), coalesce(u.picture, ''), "
    "(select count(*) from notices_albums_replies r where r.momentId = m.id and r.type = 2) ";
// Left joins keep a moment that has no row in the area's table or whose sender is gone; the
// coalesce calls in the columns then give empty text. The trailing space matters, since the
// callers append "where" directly.
constexpr const char* kNoticeFrom =
    "from class_moments m left join notices_albums_moments n on n.momentId = m.id left join users u on u.id = m.senderId ";

// Reads the columns of kNoticeColumns by position, 0 to 10, and so fits only rows selected with
// that list.
nlohmann::json noticeJson(const DemoStatement& row)
{
    const std::string type = row.text(2);
    // A school notice is sent under the class notice's type. Its classId of 0 still tells the two
    // apart.
    return { { "id", row.integer(0) }, { "classId", row.integer(1) }, { "type", type == "SCHOOL_NOTICE" ? "CLASS_NOTICE" : type },
        { "senderId", row.integer(3) }, { "content", row.text(4) }, { "updateTime", row.integer(5) }, { "title", row.text(6) },
        { "cover", row.text(7) }, { "senderName", row.text(8) }, { "senderPicture", row.text(9) }, { "replyCount", row.integer(10) } };
}

// Whether the user may see the moment: one of the user's classes, or a
// school notice of one of the user's schools.
bool noticesMayRead(sqlite3* db, const DemoUser& user, int64_t momentId)
{
    DemoStatement row(db, "select m.classId, coalesce(n.schoolId, 0) from class_moments m left join notices_albums_moments n on n.momentId = m.id where m.id = ?",
        { momentId });
    // A moment that does not exist is simply not readable, so callers give the same 404 for it as
    // for one that is out of the user's reach.
    if (!row.step())
        return false;
    // With a class number the class alone decides. Being at the same school does not open another
    // class's moment.
    if (row.integer(0) != 0)
        return user.inClass(row.integer(0));
    // Class 0 marks a moment of the whole school. Which school it is stands in the area's table,
    // not in class_moments.
    auto schools = demoSchoolsOf(db, user);
    return std::find(schools.begin(), schools.end(), row.integer(1)) != schools.end();
}

// Joins users twice, as the writer (s) and as the person answered (a). A comment on the moment
// itself has replyId 0, matches no user and gets an empty name and type 0. An unknown reply gives
// a JSON null.
nlohmann::json replyJson(sqlite3* db, int64_t replyId)
{
    DemoStatement row(db,
        "select r.id, r.momentId, r.replyId, r.senderId, r.type, r.content, r.updateTime, coalesce(s.displayName, ''), coalesce(s.picture, ''), "
        "coalesce(s.userType, 1), coalesce(a.displayName, ''), coalesce(a.userType, 0), coalesce(a.picture, '') "
        "from notices_albums_replies r left join users s on s.id = r.senderId left join users a on a.id = r.replyId where r.id = ?",
        { replyId });
    if (!row.step())
        return nullptr;
    return { { "id", row.integer(0) }, { "momentId", row.integer(1) }, { "replyId", row.integer(2) }, { "senderId", row.integer(3) },
        { "type", row.integer(4) }, { "content", row.text(5) }, { "updateTime", row.integer(6) }, { "senderName", row.text(7) },
        { "senderPicture", row.text(8) }, { "userType", row.integer(9) }, { "replyName", row.text(10) }, { "replyUserType", row.integer(11) },
        { "replyPicture", row.text(12) } };
}

// One address serves two lists: a class number of 0 asks for the school's notices, anything else
// for that class's. Both give pages from the newest down.
ScriptedReply noticeList(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t schoolId, int64_t classId)
{
    auto cursor = demoQueryNumber(request, "minUpdateTime");
    if (!cursor)
        return demoBadRequest("分页时间不是数字");
    // Required for both lists. The school's notices are asked for as CLASS_NOTICE too, in line
    // with the type noticeJson sends for them.
    if (request.queryValue("type").value_or("") != "CLASS_NOTICE")
        return demoBadRequest("只能查看班级公告列表");
    // Zero or less means from the newest; the largest time then lets every row pass the same
    // comparison.
    const int64_t before = *cursor > 0 ? *cursor : INT64_MAX;
    if (classId != 0) {
        // In this branch the school number is not looked at; membership of the class settles the
        // right.
        if (!user.inClass(classId))
            return demoForbidden();
        DemoStatement list(db, (std::string("select ") + kNoticeColumns + kNoticeFrom
                                   + "where m.classId = ? and m.momentType = 'CLASS_NOTICE' and m.updateTime < ? order by m.updateTime desc, m.id desc").c_str(),
            { classId, before });
        // The 5 is the position of m.updateTime in kNoticeColumns and belongs with the cursor. A
        // cursor of 1000 gives notices strictly older than 1000, so the last one of a page is not
        // repeated on the next.
        return ScriptedReply::json(demoPageOf(list, 5, kNoticesPageSize, noticeJson));
    }
    auto schools = demoSchoolsOf(db, user);
    if (std::find(schools.begin(), schools.end(), schoolId) == schools.end())
        return demoForbidden();
    // The condition on n.schoolId makes the left join strict: a school notice without a row in the
    // area's table belongs to no school and is not listed.
    DemoStatement list(db, (std::string("select ") + kNoticeColumns + kNoticeFrom
                               + "where m.classId = 0 and m.momentType = 'SCHOOL_NOTICE' and n.schoolId = ? and m.updateTime < ? "
                                 "order by m.updateTime desc, m.id desc").c_str(),
        { schoolId, before });
    return ScriptedReply::json(demoPageOf(list, 5, kNoticesPageSize, noticeJson));
}

ScriptedReply noticeDetail(sqlite3* db, const DemoUser& user, int64_t momentId)
{
    // A moment named in the archive opens whatever the user's classes are. Otherwise an unreadable
    // moment is answered like a missing one, which does not reveal that it exists.
    if (!noticesMayRead(db, user, momentId) && !noticesAlbumsDemoArchived(db, momentId))
        return ScriptedReply::error(404, 1, "动态不存在");
    DemoStatement row(db, (std::string("select ") + kNoticeColumns + kNoticeFrom + "where m.id = ?").c_str(), { momentId });
    // Still needed after the test above, because an archive row may name a moment that has since
    // been deleted.
    if (!row.step())
        return ScriptedReply::error(404, 1, "动态不存在");
    nlohmann::json notice = noticeJson(row);
    nlohmann::json pictures = nlohmann::json::array();
    DemoStatement pictureRows(db, "select id, picture, description from notices_albums_pictures where momentId = ? order by position", { momentId });
    while (pictureRows.step())
        pictures.push_back({ { "id", pictureRows.integer(0) }, { "momentId", momentId }, { "picture", pictureRows.text(1) },
            { "description", pictureRows.text(2) } });
    notice["momentPictures"] = pictures;
    nlohmann::json replies = nlohmann::json::array();
    // Whole: the detail lists what it is given and pages nothing.
    DemoStatement replyRows(db, "select id from notices_albums_replies where momentId = ? and type = 2 order by updateTime desc, id desc",
        { momentId });
    // Built through replyJson one by one, so a comment looks the same here as in the answer to
    // posting it. That costs one query for each comment.
    while (replyRows.step())
        replies.push_back(replyJson(db, replyRows.integer(0)));
    notice["momentReplys"] = replies;
    // Counted from the array just built, so the number and the pictures sent always agree.
    notice["pictureCount"] = pictures.size();
    return ScriptedReply::json(notice);
}

// A like (type 1) or comment (type 2) on a moment, answering the member
// `replyId` (0: the moment itself). A comment on a class notice or album
// reaches the inbox of the member it answers, else of the one who posted
// it ("回复我:").
ScriptedReply noticeWriteReply(sqlite3* db, const DemoUser& user, int64_t momentId, int64_t type, int64_t replyId, const std::string& content)
{
    // Likes are not limited. For comments the test comes before an id is drawn or anything is
    // stored, so a refusal leaves nothing behind.
    if (type == 2) {
        if (auto refused = demoCommentsRefused(db, "select count(*) from notices_albums_replies where momentId = ? and type = 2", { momentId }))
            return *refused;
    }
    // Deleted at the address of a task's replies.
    const int64_t replyRowId = demoNextId(db, kDemoMomentReplyIds);
    // An id of 0 means that none could be had, and the || then skips the insert.
    if (replyRowId == 0
        || !DemoStatement(db, "insert into notices_albums_replies (id, momentId, senderId, replyId, type, content, updateTime) values (?, ?, ?, ?, ?, ?, ?)",
            { replyRowId, momentId, user.id, replyId, type, content, demoStamp(db) }).run())
        return ScriptedReply::error(500, 1, "评论未能保存");
    // Gathers what the message shows: the title, or the content when the title is empty; the
    // cover, or else the first picture, or else nothing. nullif turns an empty string into null so
    // that coalesce moves on to the next choice.
    DemoStatement moment(db, "select m.momentType, m.senderId, coalesce(nullif(n.title, ''), m.content), coalesce(nullif(n.cover, ''), "
                             "(select picture from notices_albums_pictures where momentId = m.id order by position limit 1), '') "
                             "from class_moments m left join notices_albums_moments n on n.momentId = m.id where m.id = ?", { momentId });
    // A like notifies nobody, and neither does a comment on another type of moment. The order
    // matters: the columns can be read only once step has succeeded.
    if (type == 2 && moment.step() && (moment.text(0) == "CLASS_NOTICE" || moment.text(0) == "CLASS_ALBUM")) {
        const std::string kind = moment.text(0);
        // Only one who commented there can be answered: the message names
        // the notice or album, so it reaches nobody else.
        DemoStatement commented(db, "select 1 from notices_albums_replies where momentId = ? and senderId = ? and type = 2", { momentId, replyId });
        // When user 9 answers user 7, the message goes to 7 if 7 has commented there, and
        // otherwise to the one who posted the moment. The writer must be ruled out by id: the
        // comment just inserted would make the query find them.
        const bool answers = replyId != 0 && replyId != user.id && commented.step();
        demoNotify(db, { .to = answers ? replyId : moment.integer(1), .from = user.id, .type = kind == "CLASS_NOTICE" ? "CLASS_NOTICE" : "CLASS_ALBUM",
                           .content = content, .dataId = momentId, .dataContent = moment.text(2), .dataPicture = moment.text(3),
                           .source = { kReplySource, replyRowId } });
    }
    // Read back from the table, so the answer carries the stored id and time along with the names.
    return ScriptedReply::json(replyJson(db, replyRowId));
}

ScriptedReply noticeReply(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    // The right comes from the moment alone. The class number in the address takes no part in it.
    if (!noticesMayRead(db, user, momentId))
        return ScriptedReply::error(404, 1, "动态不存在");
    // With the last argument false a malformed body does not throw but gives a discarded value,
    // which is no object and is refused on the next line.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return demoBadRequest("评论格式错误");
    auto type = demoField(body, "type");
    auto replyId = demoField(body, "replyId");
    // replyId is required even when nobody is answered; the client then sends 0.
    if (!type || (*type != 1 && *type != 2) || !replyId)
        return demoBadRequest("评论类型应为1或2，回复对象编号应为数字");
    // Whom a comment answers stands under it for everyone who reads the
    // moment: nobody (0) or a person there is.
    if (*replyId != 0 && !DemoStatement(db, "select 1 from users where id = ?", { *replyId }).step())
        return demoBadRequest("回复的人不存在");
    // Missing or non-text content becomes empty, which a like may have and a comment may not.
    const std::string content = body.contains("content") && body["content"].is_string() ? body["content"].get<std::string>() : std::string();
    if (*type == 2 && demoIsBlank(content))
        return demoBadRequest("评论不能为空");
    // One person's like of a moment is kept once: a second one is answered
    // with the like already stored and counts nothing.
    if (*type == 1) {
        // Looked up before writing, since noticeWriteReply inserts without asking. A repeated tap
        // gets the first like's id back and leaves the count as it was.
        DemoStatement liked(db, "select id from notices_albums_replies where momentId = ? and senderId = ? and type = 1", { momentId, user.id });
        if (liked.step())
            return ScriptedReply::json(replyJson(db, liked.integer(0)));
    }
    return noticeWriteReply(db, user, momentId, *type, *replyId, content);
}

// An answer from the inbox to a message about a notice's or album's
// comment: a comment there answering the member who wrote it.
std::optional<ScriptedReply> noticeInboxAnswer(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer)
{
    // An unknown item gives an empty optional and not an error, which keeps it apart from a moment
    // that exists but is closed to this user.
    DemoStatement held(db, "select 1 from class_moments where id = ?", { answer.itemId });
    if (!held.step())
        return std::nullopt;
    if (!noticesMayRead(db, user, answer.itemId))
        return ScriptedReply::error(404, 1, "动态不存在");
    if (demoIsBlank(answer.content))
        return demoBadRequest("评论不能为空");
    // Goes in as type 2, so the comment limit and the choice of whom to notify are the same as for
    // a comment written under the moment itself.
    return noticeWriteReply(db, user, answer.itemId, 2, answer.answeredUserId, answer.content);
}

// Likes and comments share one table, so this also takes back a like.
ScriptedReply noticeReplyDelete(sqlite3* db, const DemoUser& user, int64_t replyId)
{
    DemoStatement row(db, "select senderId from notices_albums_replies where id = ?", { replyId });
    if (!row.step())
        return ScriptedReply::error(404, 1, "评论不存在");
    // Only the writer may delete. Neither a teacher nor the one who posted the moment has a right
    // to it here.
    if (row.integer(0) != user.id)
        return demoForbidden();
    // Uses the same pair of source and id that noticeWriteReply gave the message, so the inbox
    // does not keep a message about a comment that is gone.
    demoTakeBack(db, { kReplySource, replyId });
    DemoStatement(db, "delete from notices_albums_replies where id = ?", { replyId }).run();
    return ScriptedReply::text("ok");
}

// A class notice goes by a teacher of its class; a school notice by the
// principal.
ScriptedReply noticeDelete(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    // Does half of the work on rights: for a class notice it proves membership of the class, so
    // the role test further down need only ask for a teacher.
    if (!noticesMayRead(db, user, momentId))
        return ScriptedReply::error(404, 1, "动态不存在");
    const auto reason = noticesAlbumsDemoDeletionReason(request);
    if (!reason)
        return demoBadRequest("删除原因不能为空");
    DemoStatement row(db, "select m.classId, m.momentType, m.content, coalesce(n.title, '') "
                          "from class_moments m left join notices_albums_moments n on n.momentId = m.id where m.id = ?",
        { momentId });
    const bool found = row.step();
    const int64_t classId = found ? row.integer(0) : 0;
    DemoStatement master(db, "select schoolMaster from users where id = ?", { user.id });
    // A user without a row counts as no principal.
    const bool isMaster = master.step() && master.integer(0) != 0;
    // A teacher account is needed in both cases. For class 0, a notice of the whole school, it
    // must be the principal's as well.
    if (user.userType != kDemoTeacherType || (classId == 0 && !isMaster))
        return ScriptedReply::error(403, 1, "只有本班老师或园长可以删除");
    const std::string type = found ? row.text(1) : std::string();
    // The message to the sender has to go out before the rows are deleted, because it looks the
    // sender up in class_moments. An album is named by its content and the others by their title.
    if (type == "CLASS_ALBUM")
        noticesAlbumsDemoPassOnDeletion(db, user, momentId, "【班级相册】", row.text(2), *reason);
    else if (type == "CLASS_NOTICE" || type == "SCHOOL_NOTICE")
        noticesAlbumsDemoPassOnDeletion(db, user, momentId, classId == 0 ? "【园区公告】" : "【班级公告】", row.text(3), *reason);
    else
        noticesAlbumsDemoPassOnDeletion(db, user, momentId, "", row.text(3), *reason);
    // Must run before the comments are deleted: the query finds the messages to withdraw through
    // the rows that the next statement removes.
    demoTakeBack(db, kReplySource, "select id from notices_albums_replies where momentId = ?", { momentId });
    DemoStatement(db, "delete from notices_albums_replies where momentId = ?", { momentId }).run();
    // Its pictures, cover and video go with it (a file with the last row
    // that names it).
    for (const char* statement : { "delete from notices_albums_pictures where momentId = ?", "delete from notices_albums_moments where momentId = ?",
             "delete from notices_albums_videos where momentId = ?", "delete from class_moments where id = ?" })
        DemoStatement(db, statement, { momentId }).run();
    return ScriptedReply::text("ok");
}

// A page of a class's albums: photos from the moment's picture list, the
// cover and kind from the area's table, the likes and replies counted.
ScriptedReply albumList(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    auto cursor = demoQueryNumber(request, "minUpdateTime");
    if (!cursor)
        return demoBadRequest("分页时间不是数字");
    if (!user.inClass(classId))
        return demoForbidden();
    const int64_t before = *cursor > 0 ? *cursor : INT64_MAX;
    // Columns are read by position below: 5 is the comma-separated picture list, 6 the time used
    // for paging, 9 the likes and 10 the comments.
    DemoStatement list(db,
        "select m.id, m.content, m.senderId, coalesce(u.picture, ''), coalesce(u.displayName, ''), m.pictures, m.updateTime, "
        "coalesce(n.cover, ''), coalesce(n.albumType, 0), "
        "(select count(*) from notices_albums_replies r where r.momentId = m.id and r.type = 1), "
        "(select count(*) from notices_albums_replies r where r.momentId = m.id and r.type = 2) "
        "from class_moments m left join notices_albums_moments n on n.momentId = m.id left join users u on u.id = m.senderId "
        "where m.classId = ? and m.momentType = 'CLASS_ALBUM' and m.updateTime < ? order by m.updateTime desc, m.id desc",
        { classId, before });
    // The 6 is the position of m.updateTime in this select, one further than in kNoticeColumns.
    return ScriptedReply::json(demoPageOf(list, 6, kNoticesPageSize, [](DemoStatement& row) -> nlohmann::json {
        nlohmann::json pictures = nlohmann::json::array();
        const std::string paths = row.text(5);
        // Splits the list at commas and skips empty pieces. For "a.png,,b.png" the pieces start at
        // 0, 6 and 7; the second is empty, and the last ends at 12, the length, because no comma
        // follows. `start` becomes 13 and the loop ends.
        for (size_t start = 0; start < paths.size();) {
            // find gives npos after the last comma; taking the smaller of it and the length makes
            // the end of the text close the last piece.
            const size_t comma = std::min(paths.find(',', start), paths.size());
            if (comma > start)
                pictures.push_back({ { "picture", paths.substr(start, comma - start) } });
            start = comma + 1;
        }
        // An album of nine photos is sent with pictureCount 9 and six pictures. Both times come
        // from the same column, so createTime equals updateTime.
        return { { "id", row.integer(0) }, { "content", row.text(1) }, { "senderId", row.integer(2) },
            { "senderPicture", row.text(3) }, { "senderName", row.text(4) }, { "updateTime", row.integer(6) },
            { "createTime", row.integer(6) }, { "cover", row.text(7) }, { "albumType", row.integer(8) },
            { "likeCount", row.integer(9) }, { "replyCount", row.integer(10) }, { "pictureCount", pictures.size() },
            // The list shows at most six thumbnails; the count tells the rest.
            { "momentPictures", pictures.size() > 6 ? nlohmann::json(std::vector<nlohmann::json>(pictures.begin(), pictures.begin() + 6)) : pictures } };
    }));
}

using DemoReply = std::optional<ScriptedReply>;

// The answer of a route whose "{name}" is a number, else a refusal with the
// reason.
template <typename Answer>
DemoReply noticesWith(const DemoCall& call, const char* name, const char* refusal, Answer&& answer)
{
    // The optional is tested, not the number, so an id of 0 reaches the handler.
    auto id = call.number(name);
    return id ? DemoReply(answer(*id)) : demoBadRequest(refusal);
}

// Routes marked SignedIn ask for no class or school, so the finer right is left to their handlers:
// among those defined here, noticesMayRead for a moment and the stored senderId for deleting a
// comment.
constexpr DemoRoute kNoticesRoutes[] = {
    // Albums first: their creation and events share the moment paths.
    { "GET", "/api/rest/class/album/351/{momentId}/detail", noticesAlbumsDemoAlbumDetail, DemoAccess::SignedIn },
    { "PUT", "/api/rest/class/album/351/create", noticesAlbumsDemoVideoPost, DemoAccess::SignedIn },
    { "POST", "/api/rest/class/album/351/create/video", noticesAlbumsDemoVideoUpload, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/{momentId}", noticesAlbumsDemoAcknowledge, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/event/{momentId}", noticesAlbumsDemoAcknowledge, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/{momentId}/edit", noticesAlbumsDemoAlbumEdit, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/{classId}/create", noticesAlbumsDemoAlbumCreate, demoClassMembersOf("classId") },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/create/{momentId}/picture", noticesAlbumsDemoAlbumPicture, demoClassMembersOf("classId") },
    { "GET", "/api/rest/class/album/351/{classId}/list", [](const DemoCall& call) {
         return noticesWith(call, "classId", "班级编号不正确", [&](int64_t id) { return albumList(call.db, call.request, call.signedIn(), id); });
     }, demoClassMembersOf("classId") },
    { "GET", "/api/rest/v4/school/class/notice/{schoolId}/{classId}/list", [](const DemoCall& call) -> DemoReply {
         auto schoolId = call.number("schoolId");
         auto classId = call.number("classId");
         // Tests whether both are numbers, not whether they are nonzero: a classId of 0 is valid
         // and selects the school's list.
         if (!schoolId || !classId)
             return demoBadRequest("幼儿园或班级编号不正确");
         return noticeList(call.db, call.request, call.signedIn(), *schoolId, *classId);
     }, demoSchoolPeopleOf("schoolId") },
    { "PUT", "/api/rest/v1/share/class_moment/{momentId}", [](const DemoCall& call) -> DemoReply {
         auto momentId = call.number("momentId");
         if (!momentId || !noticesMayRead(call.db, call.signedIn(), *momentId))
             return ScriptedReply::error(404, 1, "动态不存在");
         // The key is derived from the id, "moment42" for 42, and nothing is stored, so sharing
         // twice gives the same key.
         return ScriptedReply::text("moment" + std::to_string(*momentId));
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v3/school/class/moment/{momentId}/detail", [](const DemoCall& call) {
         return noticesWith(call, "momentId", "动态编号不正确", [&](int64_t id) { return noticeDetail(call.db, call.signedIn(), id); });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/reply/{momentId}", [](const DemoCall& call) {
         return noticesWith(call, "momentId", "动态编号不正确",
             [&](int64_t id) { return noticeReply(call.db, call.request, call.signedIn(), id); });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v3/school/class/moment/delete/reply/{replyId}", [](const DemoCall& call) {
         return noticesWith(call, "replyId", "评论编号不正确", [&](int64_t id) { return noticeReplyDelete(call.db, call.signedIn(), id); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/delete/{momentId}", [](const DemoCall& call) {
         return noticesWith(call, "momentId", "动态编号不正确",
             [&](int64_t id) { return noticeDelete(call.db, call.request, call.signedIn(), id); });
     }, DemoAccess::SignedIn },
};

}

std::optional<std::string> noticesAlbumsDemoDeletionReason(const RecordedRequest& request)
{
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // Reading a missing key with [] on a mutable object inserts a null, so an absent reason fails
    // the text test just as a number would.
    if (!body.is_object() || !body["reason"].is_string())
        return std::nullopt;
    std::string reason = body["reason"].get<std::string>();
    if (demoIsBlank(reason))
        return std::nullopt;
    // Returned as the user typed it; the blank test does not trim it.
    return reason;
}

void noticesAlbumsDemoPassOnDeletion(sqlite3* db, const DemoUser& by, int64_t momentId, std::string_view label,
    std::string_view subject, const std::string& reason)
{
    // Recorded first, so the reason is kept even when the message below cannot be sent.
    DemoStatement(db, "insert into notices_albums_deletions (momentId, userId, reason) values (?, ?, ?)", { momentId, by.id, reason }).run();
    // Pairs the one moment with the one user who deletes it. If either is missing there is no row
    // and no message, which is why callers must not have deleted the moment yet.
    DemoStatement names(db, "select m.senderId, coalesce(u.displayName, '') from class_moments m, users u where m.id = ? and u.id = ?",
        { momentId, by.id });
    if (!names.step())
        return;
    // A service message, which the row opens nothing from and which is not
    // answered; it still names the moment deleted, so two deletions for one
    // reason are two messages, each about its own notice.
    demoNotify(db, { .to = names.integer(0), .from = by.id, .type = "SYSTEM_MESSAGE",
        .content = names.text(1) + "删除了您发布的" + std::string(label.empty() ? "内容" : label) + "，原因：" + reason,
        .dataId = momentId, .dataContent = std::string(subject), .dataPicture = {} });
}

// Looks for an archive row and asks nothing about the user. noticeDetail uses it as a second way
// in beside noticesMayRead.
bool noticesAlbumsDemoArchived(sqlite3* db, int64_t momentId)
{
    DemoStatement row(db, "select 1 from kindergarten_archive where momentId = ?", { momentId });
    return row.step();
}

// Makes the file's private replyJson available to the area's other sources, so a reply has one
// form throughout.
nlohmann::json noticesAlbumsDemoReplyJson(sqlite3* db, int64_t replyId)
{
    return replyJson(db, replyId);
}

// The two message types that noticeWriteReply sends. Both lead to one function, which finds the
// moment by its id and does not need the type.
constexpr DemoAnswerKind kNoticesAnswers[] = { { "CLASS_NOTICE", noticeInboxAnswer }, { "CLASS_ALBUM", noticeInboxAnswer } };

// `extern` gives the constant external linkage. `.answers` connects replies written in the inbox,
// next to the routes for direct requests.
extern const DemoArea kNoticesAlbumsDemoArea { .name = "notices_albums", .routes = kNoticesRoutes, .answers = kNoticesAnswers };

}
