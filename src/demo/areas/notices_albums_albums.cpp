/*
 * Serves the demo's class albums from SQLite: reading one with its pictures and replies, creating
 * photo and video albums, adding pictures or a video, and editing. The exported handlers at the
 * end unpack the call and hand it to a worker, which looks up the album's class, checks the user,
 * validates the input and only then writes. An empty optional passes the request on to another
 * handler, while a ScriptedReply, errors included, ends it. Pictures live both as rows and as a
 * comma-separated list on the moment, so whatever changes the rows must rebuild the list
 * afterwards.
 */
#include "demo/areas/notices_albums_albums.h"

#include "demo/areas/chat_files.h"

namespace sprout {

namespace {

// Creation stores this value and the lookup filters on it, so changing it would hide albums
// already in the database.
constexpr const char* kAlbumType = "CLASS_ALBUM";
// The recorder's minute of video at 800 kbit/s is about 6 MB; pictures are
// scaled to 1280 before they are sent.
constexpr size_t kAlbumLargestFile = 8 * 1024 * 1024;
// Compared with characterCount rather than the byte size, so Chinese text is not cut to a third;
// exactly 5000 still passes.
constexpr size_t kAlbumLongestText = 5000;

// The class of an album, or nullopt when the moment is no album.
std::optional<int64_t> albumClassOf(sqlite3* db, int64_t momentId)
{
    // Filtering on the type as well as the id makes a notice's id look the same as an unknown one,
    // which lets callers treat both as "not an album".
    DemoStatement row(db, "select classId from class_moments where id = ? and momentType = ?", { momentId, std::string(kAlbumType) });
    if (!row.step())
        return std::nullopt;
    return row.integer(0);
}

bool albumMayChange(const DemoUser& user, int64_t classId)
{
    // Both conditions are needed: a parent in the class and a teacher of another class are each
    // refused.
    return user.userType == kDemoTeacherType && user.inClass(classId);
}

// Keeps the list's picture column (what the album list and other areas
// read) in step with the album's picture rows.
void albumSyncPictures(sqlite3* db, int64_t momentId)
{
    // Rebuilds the whole list from the rows instead of patching it. group_concat gives null when
    // no rows are left, and coalesce turns that into the empty string.
    DemoStatement(db,
        "update class_moments set pictures = coalesce((select group_concat(picture, ',') from "
        "(select picture from notices_albums_pictures where momentId = ? order by position, id)), '') where id = ?",
        { momentId, momentId }).run();
}

// Albums seeded with only the list's picture column get picture rows (with
// ids a later edit can name) the first time they are read.
void albumAdoptListPictures(sqlite3* db, int64_t momentId)
{
    // Existing rows win, so the list is split at most while the album has none. An album whose
    // pictures were all removed is not refilled, because the sync emptied its list too.
    DemoStatement held(db, "select count(*) from notices_albums_pictures where momentId = ?", { momentId });
    if (!held.step() || held.integer(0) > 0)
        return;
    DemoStatement row(db, "select pictures from class_moments where id = ?", { momentId });
    if (!row.step())
        return;
    const std::string paths = row.text(0);
    int64_t position = 0;
    for (size_t start = 0; start < paths.size();) {
        // When no comma is left, find returns npos and min turns it into the end of the text, so
        // the last path is taken as well.
        const size_t comma = std::min(paths.find(',', start), paths.size());
        // Empty items are skipped without using up a position: "a,,b" gives a at 0 and b at 1.
        if (comma > start)
            DemoStatement(db, "insert into notices_albums_pictures (momentId, picture, position) values (?, ?, ?)",
                { momentId, paths.substr(start, comma - start), position++ }).run();
        start = comma + 1;
    }
}

ScriptedReply albumDetail(sqlite3* db, const DemoUser& user, int64_t momentId)
{
    auto classId = albumClassOf(db, momentId);
    // An outsider gets the same 404 as for an album that does not exist, unless the post is
    // archived, in which case class membership is not required.
    if (!classId || (!user.inClass(*classId) && !noticesAlbumsDemoArchived(db, momentId)))
        return ScriptedReply::error(404, 1, "相册不存在");
    // The left joins keep an album that has no extra row, video or known sender; coalesce then
    // supplies empty texts and type 0. The reads below go by column index, so the select order and
    // the indexes must change together.
    DemoStatement row(db,
        "select m.id, m.content, m.senderId, coalesce(u.picture, ''), coalesce(u.displayName, ''), m.updateTime, coalesce(n.cover, ''), "
        "coalesce(n.albumType, 0), coalesce(v.video, '') from class_moments m left join notices_albums_moments n on n.momentId = m.id "
        "left join notices_albums_videos v on v.momentId = m.id left join users u on u.id = m.senderId where m.id = ?",
        { momentId });
    if (!row.step())
        return ScriptedReply::error(404, 1, "相册不存在");
    nlohmann::json album { { "id", row.integer(0) }, { "content", row.text(1) }, { "senderId", row.integer(2) }, { "senderPicture", row.text(3) },
        { "senderName", row.text(4) }, { "updateTime", row.integer(5) }, { "createTime", row.integer(5) }, { "cover", row.text(6) },
        { "albumType", row.integer(7) }, { "video", row.text(8) } };
    // Has to run before the picture query, or an album with only the list column would show no
    // pictures on its first read. This means that reading a detail can write to the database.
    albumAdoptListPictures(db, momentId);
    nlohmann::json pictures = nlohmann::json::array();
    DemoStatement pictureRows(db, "select id, picture from notices_albums_pictures where momentId = ? order by position, id", { momentId });
    while (pictureRows.step())
        pictures.push_back({ { "id", pictureRows.integer(0) }, { "momentId", momentId }, { "picture", pictureRows.text(1) } });
    album["momentPictures"] = pictures;
    album["pictureCount"] = pictures.size();
    // Likes in the order they came, then the comments newest first.
    nlohmann::json replies = nlohmann::json::array();
    // Type 1 marks a like and type 2 a comment; the id settles the order of replies with equal
    // times.
    DemoStatement likes(db, "select id from notices_albums_replies where momentId = ? and type = 1 order by updateTime, id", { momentId });
    while (likes.step())
        replies.push_back(noticesAlbumsDemoReplyJson(db, likes.integer(0)));
    DemoStatement comments(db, "select id from notices_albums_replies where momentId = ? and type = 2 order by updateTime desc, id desc",
        { momentId });
    while (comments.step())
        replies.push_back(noticesAlbumsDemoReplyJson(db, comments.integer(0)));
    album["momentReplys"] = replies;
    return ScriptedReply::json(album);
}

std::optional<std::string> albumText(const nlohmann::json& body, const char* key)
{
    // The contains check must precede the indexing, since operator[] on a const json object is
    // undefined for a missing key. Text that failed to parse is a discarded value, not an object,
    // and ends here too.
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return std::nullopt;
    return body[key].get<std::string>();
}

// Inserts the album's moment row; its id, or 0.
int64_t albumInsert(sqlite3* db, const DemoUser& user, int64_t classId, const std::string& content, int64_t albumType)
{
    if (!DemoStatement(db, "insert into class_moments (classId, momentType, senderId, content, pictures, updateTime) values (?, ?, ?, ?, '', ?)",
            { classId, std::string(kAlbumType), user.id, content, demoStamp(db) }).run())
        return 0;
    // Read before the next insert, which would replace the connection's last rowid with its own.
    const int64_t momentId = sqlite3_last_insert_rowid(db);
    DemoStatement(db, "insert into notices_albums_moments (momentId, albumType) values (?, ?)", { momentId, albumType }).run();
    return momentId;
}

// A photo album: the multipart "ClassMoment" record, type CLASS_ALBUM.
std::optional<ScriptedReply> albumCreateMoment(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    std::string record;
    // If several parts carry the name, the last one counts. With none, the empty record fails to
    // parse, the type does not match and the request is passed on.
    for (const auto& part : request.parts)
        if (part.name == "ClassMoment")
            record = part.content;
    // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
    nlohmann::json body = nlohmann::json::parse(record, nullptr, false);
    if (albumText(body, "type").value_or("") != kAlbumType)
        return std::nullopt;
    if (!albumMayChange(user, classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以发布相册");
    const std::string content = albumText(body, "content").value_or("");
    if (demoIsBlank(content) || platform::characterCount(content) > kAlbumLongestText)
        return demoBadRequest("相册描述不能为空");
    const int64_t momentId = albumInsert(db, user, classId, content, 0);
    if (momentId == 0)
        return ScriptedReply::error(500, 1, "相册未能保存");
    return ScriptedReply::text(std::to_string(momentId));
}

std::optional<ScriptedReply> albumAddPicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    auto classId = albumClassOf(db, momentId);
    if (!classId)
        return std::nullopt;
    if (!albumMayChange(user, *classId))
        return demoForbidden();
    if (request.body.empty() || request.body.size() > kAlbumLargestFile)
        return demoBadRequest("需要一张图片，不能超过8MB");
    // The file is stored first, so a picture row is written only once there is a path for it.
    const auto stored = demoChatStoreFile(db, user.id, request.body, ".jpg");
    if (!stored)
        return ScriptedReply::error(500, 1, "图片未能保存");
    const std::string& path = *stored;
    // The new picture goes last: max is null for an album without rows, so -1 + 1 gives position
    // 0; with positions 0 and 2 left after a removal, the next is 3.
    DemoStatement(db,
        "insert into notices_albums_pictures (momentId, picture, position) values (?, ?, "
        "(select coalesce(max(position), -1) + 1 from notices_albums_pictures where momentId = ?))",
        { momentId, path, momentId }).run();
    albumSyncPictures(db, momentId);
    DemoStatement(db, "update class_moments set updateTime = ? where id = ?", { demoStamp(db), momentId }).run();
    return ScriptedReply::text("ok");
}

// The edit of a photo or video album: its text, and the pictures named in
// "momentPictureIds" taken out.
std::optional<ScriptedReply> albumEdit(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    auto momentId = body.is_object() ? demoField(body, "id") : std::nullopt;
    // A body without a usable id, or with id 0, names no existing album and is left to another
    // handler.
    if (!momentId || *momentId == 0)
        return std::nullopt;
    auto classId = albumClassOf(db, *momentId);
    if (!classId)
        return std::nullopt;
    if (!albumMayChange(user, *classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以修改相册");
    const std::string content = albumText(body, "content").value_or("");
    if (demoIsBlank(content))
        return demoBadRequest("相册描述不能为空");
    std::vector<int64_t> removed;
    const std::string ids = request.queryValue("momentPictureIds").value_or("");
    // All ids are parsed before anything is written, so one bad item rejects the edit as a whole.
    // For "3,5" the loop takes 3, moves start to 2, takes 5, and stops with start at 4. An empty
    // parameter removes nothing.
    for (size_t start = 0; start < ids.size();) {
        const size_t comma = std::min(ids.find(',', start), ids.size());
        auto id = demoNumber(std::string_view(ids).substr(start, comma - start));
        if (!id)
            return demoBadRequest("图片编号应为用逗号隔开的数字");
        removed.push_back(*id);
        start = comma + 1;
    }
    // Must come before the deletes and the sync: without rows for a list-only album, the sync
    // would blank its picture column.
    albumAdoptListPictures(db, *momentId);
    // Matching the momentId too means an id belonging to another album deletes nothing.
    for (int64_t id : removed)
        DemoStatement(db, "delete from notices_albums_pictures where id = ? and momentId = ?", { id, *momentId }).run();
    DemoStatement(db, "update class_moments set content = ?, updateTime = ? where id = ?", { content, demoStamp(db), *momentId }).run();
    albumSyncPictures(db, *momentId);
    return ScriptedReply::text("ok");
}

ScriptedReply albumCreateVideoPost(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return demoBadRequest("班级编号应为数字，相册类型应为1");
    auto classId = demoField(body, "classId");
    auto albumType = demoField(body, "albumType");
    // Only type 1, the video album, is accepted here; photo albums are inserted with type 0 by
    // albumCreateMoment.
    if (!classId || !albumType || *albumType != 1)
        return demoBadRequest("班级编号应为数字，相册类型应为1");
    if (!albumMayChange(user, *classId))
        return ScriptedReply::error(403, 1, "只有本班老师可以发布相册");
    const std::string content = albumText(body, "content").value_or("");
    if (demoIsBlank(content))
        return demoBadRequest("相册描述不能为空");
    // The post exists without a video until albumUploadVideo adds it under the returned id; until
    // then the detail gives empty video and cover texts.
    const int64_t momentId = albumInsert(db, user, *classId, content, 1);
    if (momentId == 0)
        return ScriptedReply::error(500, 1, "相册未能保存");
    return ScriptedReply::text(std::to_string(momentId));
}

ScriptedReply albumUploadVideo(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    // These are views into the request's parts, so large files are not copied; they are valid only
    // as long as the request is.
    std::optional<std::string_view> video;
    std::optional<std::string_view> cover;
    std::optional<int64_t> momentId;
    for (const auto& part : request.parts) {
        if (part.name == "video")
            video = part.content;
        else if (part.name == "cover")
            cover = part.content;
        else if (part.name == "momentId")
            momentId = demoNumber(part.content);
    }
    if (!momentId)
        return demoBadRequest("相册编号不正确");
    auto classId = albumClassOf(db, *momentId);
    if (!classId)
        return ScriptedReply::error(404, 1, "相册不存在");
    if (!albumMayChange(user, *classId))
        return demoForbidden();
    if (!video || !cover || video->empty() || cover->empty() || video->size() > kAlbumLargestFile || cover->size() > kAlbumLargestFile)
        return demoBadRequest("需要视频和封面，各不能超过8MB");
    // An MP4 normally opens with a four-byte box length followed by "ftyp". The length test comes
    // first because substr throws when its start lies beyond the end.
    if (video->size() < 8 || video->substr(4, 4) != "ftyp")
        return demoBadRequest("视频必须是MP4文件");
    const auto stored = demoChatStoreFile(db, user.id, *video, ".mp4", *cover);
    if (!stored)
        return ScriptedReply::error(500, 1, "视频未能保存");
    const std::string& path = *stored;
    // An earlier video's row is replaced only where momentId is a unique key of the table.
    DemoStatement(db, "insert or replace into notices_albums_videos (momentId, video) values (?, ?)", { *momentId, path }).run();
    // The cover has no path of its own from the store: it is addressed as the video's path plus
    // "_thumb". Setting type 1 also turns a photo album into a video album.
    DemoStatement(db, "update notices_albums_moments set cover = ?, albumType = 1 where momentId = ?", { path + "_thumb", *momentId }).run();
    DemoStatement(db, "update class_moments set updateTime = ? where id = ?", { demoStamp(db), *momentId }).run();
    return ScriptedReply::text("ok");
}

// The transfer's end and the moment events only inform the server.
std::optional<ScriptedReply> albumAcknowledge(sqlite3* db, const DemoUser& user, std::string_view id)
{
    auto momentId = demoNumber(id);
    auto classId = momentId ? albumClassOf(db, *momentId) : std::nullopt;
    if (!classId)
        return std::nullopt;
    if (!albumMayChange(user, *classId))
        return demoForbidden();
    return ScriptedReply::text("ok");
}

}

std::optional<ScriptedReply> noticesAlbumsDemoAlbumDetail(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    // A missing number is answered with an error here, whereas the create and picture handlers
    // below pass the request on.
    return momentId ? albumDetail(call.db, call.signedIn(), *momentId) : demoBadRequest("相册编号不正确");
}

std::optional<ScriptedReply> noticesAlbumsDemoVideoPost(const DemoCall& call)
{
    return albumCreateVideoPost(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> noticesAlbumsDemoVideoUpload(const DemoCall& call)
{
    return albumUploadVideo(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> noticesAlbumsDemoAcknowledge(const DemoCall& call)
{
    return albumAcknowledge(call.db, call.signedIn(), call.value("momentId"));
}

std::optional<ScriptedReply> noticesAlbumsDemoAlbumEdit(const DemoCall& call)
{
    return albumEdit(call.db, call.request, call.signedIn());
}

std::optional<ScriptedReply> noticesAlbumsDemoAlbumCreate(const DemoCall& call)
{
    auto classId = call.number("classId");
    return classId ? albumCreateMoment(call.db, call.request, call.signedIn(), *classId) : std::nullopt;
}

std::optional<ScriptedReply> noticesAlbumsDemoAlbumPicture(const DemoCall& call)
{
    auto momentId = call.number("momentId");
    // classId only has to be present as a number; the permission check uses the class stored on
    // the album's row.
    return call.number("classId") && momentId ? albumAddPicture(call.db, call.request, call.signedIn(), *momentId) : std::nullopt;
}

}
