// The composers' requests: the circles a person joined (for the circle
// chooser), creating and changing a topic post and its pictures, and
// creating and changing a class or school notice and its pictures. Posts
// and notices are the topics and notices areas' rows; pictures sent during
// the run are kept among the demo's files and served under /demo/composefiles/. A moment
// that is not a notice (an album) is passed on to the next area.

#include "demo/demo_files.h"
#include "demo/demo_support.h"


namespace sprout {

namespace {

// Answers a composer's steps as separate requests: the first stores the post or notice and returns
// its id as text, the following ones add or change pictures under that id, and a closing one ends
// the transfer. The closing request of a notice also sets its cover, so it has to come after the
// pictures; for a topic post it writes nothing. Handlers check the input and the user's right
// first and then write, leaving a line in compose_uploads for what they stored. A handler that
// returns nullopt leaves the request to another area, which is how album moments get past the
// notice code.
constexpr std::string_view kComposeFilePrefix = "/demo/composefiles/";

// By 128 random bits: a notice's pictures go to its class only, and no
// address is found by counting. Each is kept while a post's or a notice's
// picture names it, or a notice's cover (its first picture).
constexpr DemoFileColumn kComposeFileColumns[] = { { "topics_post_pictures", "picture" }, { "notices_albums_pictures", "picture" },
    { "notices_albums_moments", "cover" } };
// A table that starts to store these addresses needs its column in the list above, since a file
// counts as used only through the columns named there.
constexpr DemoUploadKind kComposeFiles { kComposeFilePrefix, "", ".jpg", kComposeFileColumns };

// The path must begin with the prefix, which the route ensures; the rest is cut down to the bare
// name that demoServeUpload looks up.
std::optional<ScriptedReply> composeServeFile(const DemoCall& call)
{
    // With neither "@!" nor a dot both searches give npos, so the whole rest stays the name.
    // "ab12.jpg@!small" is cut at the dot, the earlier of the two, and gives "ab12".
    std::string_view name = std::string_view(call.request.path).substr(kComposeFilePrefix.size());
    // The image server's scale decoration and the extension say nothing here.
    name = name.substr(0, std::min(name.find("@!"), name.find('.')));
    if (auto file = demoServeUpload(call.db, kComposeFiles, name, "image/jpeg"))
        return file;
    return ScriptedReply::error(404, 404, "没有这张图片");
}

// The first part of that name wins. The pointer leads into request.parts, so it is good only as
// long as the request is.
const RecordedPart* composePart(const RecordedRequest& request, std::string_view name)
{
    for (const auto& part : request.parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// What a picture request carries: its caption ("" without one), its bytes
// (absent for a kept picture) and its position when sent.
struct ComposePictureParts {
    std::string caption;
    // Borrowed from the request, not owned. A part that was sent but is empty is not null here, so
    // the callers test its content as well.
    const RecordedPart* picture { nullptr };
    std::optional<int64_t> position;
    // Tells a missing position from an unreadable one: both leave `position` empty, but only the
    // unreadable one makes this false, and the callers then refuse the request.
    bool positionValid { true };
};

ComposePictureParts composePictureParts(const RecordedRequest& request)
{
    ComposePictureParts parts;
    if (const auto* description = composePart(request, "description"))
        parts.caption = description->content;
    parts.picture = composePart(request, "picture");
    if (const auto* index = composePart(request, "pictureIndex")) {
        parts.position = demoNumber(index->content);
        parts.positionValid = parts.position.has_value();
    }
    return parts;
}

// Reads the first column of the first row, with 0 when there is no row. It therefore also serves
// to fetch a single number that is not a count, as composeCreateNotice does with a class's
// schoolId.
int64_t composeCount(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    DemoStatement row(db, sql, values);
    return row.step() ? row.integer(0) : 0;
}

// A pictureId of 0 stands for the post or notice itself. This is an insert too, so a caller that
// needs the id of its own new row must read sqlite3_last_insert_rowid before calling it.
void composeLog(sqlite3* db, const char* kind, int64_t postId, int64_t pictureId, const DemoUser& user)
{
    DemoStatement(db, "insert into compose_uploads (kind, postId, pictureId, userId) values (?, ?, ?, ?)",
        { std::string(kind), postId, pictureId, user.id })
        .run();
}

// The ids of a "pictureIds" text ("12,14"); nullopt when it is not such a list.
std::optional<std::vector<int64_t>> composeIdList(const nlohmann::json& body)
{
    std::vector<int64_t> ids;
    // No "pictureIds" means nothing to remove, which is not an error. The test also has to come
    // before the lookup below, because operator[] on a const json object must not be given a key
    // that is absent.
    if (!body.contains("pictureIds"))
        return ids;
    if (!body["pictureIds"].is_string())
        return std::nullopt;
    const std::string text = body["pictureIds"].get<std::string>();
    size_t start = 0;
    while (start < text.size()) {
        // The last id has no comma after it, so the search gives npos and min turns that into the
        // end of the text. For "12,14" the first round reads "12" and moves start to 3, the second
        // reads "14" and moves it to 6, past the end. A comma at the very end adds no id.
        const size_t comma = std::min(text.find(',', start), text.size());
        auto id = demoNumber(std::string_view(text).substr(start, comma - start));
        if (!id)
            return std::nullopt;
        ids.push_back(*id);
        start = comma + 1;
    }
    return ids;
}

// An absent key, or a body that is no object, reads as an empty text; nullopt is kept for a value
// of another type, null included. A missing title thus ends in the callers' "needs a title"
// refusal and not in the one for malformed content.
std::optional<std::string> composeText(const nlohmann::json& body, const char* key)
{
    if (!body.is_object() || !body.contains(key))
        return std::string();
    if (!body[key].is_string())
        return std::nullopt;
    return body[key].get<std::string>();
}

// --- Topic posts ---------------------------------------------------------------

ScriptedReply composeJoinedCircles(sqlite3* db, const DemoUser& user)
{
    // Starts as an array so that a person without circles gets an empty list and not null.
    auto list = nlohmann::json::array();
    DemoStatement rows(db,
        "select c.id, c.name, c.showType, c.editable from topics_circles c join topics_members m on m.circleId = c.id "
        "where m.userId = ? order by m.sort",
        { user.id });
    while (rows.step())
        list.push_back({ { "id", rows.integer(0) }, { "name", rows.text(1) }, { "joined", true }, { "editable", rows.integer(3) != 0 },
            { "showType", rows.integer(2) }, { "website", "" } });
    return ScriptedReply::json(list);
}

// Only a member of the circle may post in it. The reply is the new post's id as plain text, the id
// that the picture and closing requests carry in their path.
ScriptedReply composeCreateTopicPost(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    const auto body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("话题的内容不正确");
    const auto groupId = demoField(body, "groupId");
    auto title = composeText(body, "title");
    auto content = composeText(body, "content");
    if (!groupId || !title || !content)
        return demoBadRequest("话题的内容不正确");
    if (demoIsBlank(*title))
        return demoRefused("话题需要标题");
    *title = platform::trimmedWhiteSpace(*title);
    if (composeCount(db, "select count(*) from topics_members where userId = ? and circleId = ?", { user.id, *groupId }) == 0)
        return demoBadRequest("请先加入这个话题圈再发布");
    if (!DemoStatement(db, "insert into topics_posts (circleId, senderId, title, content, ageMinutes, createTime) values (?, ?, ?, ?, 0, ?)",
            { *groupId, user.id, *title, *content, demoStamp(db) })
             .run())
        return ScriptedReply::error(500, 500, "话题未能保存");
    // Read before composeLog, whose own insert would replace the connection's last row id.
    const auto postId = static_cast<int64_t>(sqlite3_last_insert_rowid(db));
    composeLog(db, "topic", postId, 0, user);
    return ScriptedReply::text(std::to_string(postId));
}

// False for a post that is missing, deleted or somebody else's alike, so the callers answer all
// three with the same refusal.
bool composeOwnsPost(sqlite3* db, int64_t postId, const DemoUser& user)
{
    return composeCount(db, "select count(*) from topics_posts where id = ? and senderId = ? and deleted = 0", { postId, user.id }) > 0;
}

// All checks come before the first update, so a refused request leaves the post as it was. Title
// and content are both replaced: a request without content stores an empty one.
ScriptedReply composeEditTopicPost(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    const auto body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("话题的内容不正确");
    const auto postId = demoField(body, "id");
    auto title = composeText(body, "title");
    auto content = composeText(body, "content");
    auto removed = composeIdList(body);
    if (!postId || !title || !content || !removed)
        return demoBadRequest("话题的内容不正确");
    if (!composeOwnsPost(db, *postId, user))
        return demoForbidden();
    if (demoIsBlank(*title))
        return demoRefused("话题需要标题");
    *title = platform::trimmedWhiteSpace(*title);
    DemoStatement(db, "update topics_posts set title = ?, content = ? where id = ?", { *title, *content, *postId }).run();
    // The postId in the condition limits the removal to this post's pictures; an id from another
    // post matches no row and is passed over silently.
    for (int64_t id : *removed)
        DemoStatement(db, "delete from topics_post_pictures where id = ? and postId = ?", { id, *postId }).run();
    composeLog(db, "topic", *postId, 0, user);
    return ScriptedReply::text(std::to_string(*postId));
}

// One function for two requests: a pictureId above 0 changes that picture and postId is not looked
// at, otherwise a new picture is added to postId. The routes pass 0 for whichever id they lack.
ScriptedReply composeTopicPicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t postId, int64_t pictureId)
{
    const ComposePictureParts parts = composePictureParts(request);
    if (!parts.positionValid)
        return demoBadRequest("图片的位置不正确");
    const auto* picture = parts.picture;
    const auto& position = parts.position;
    const std::string& caption = parts.caption;
    if (pictureId > 0) {
        // The join finds the picture's post and checks its sender in one go. The row is kept open
        // because its postId is needed for the log line at the end.
        DemoStatement owner(db, "select p.postId from topics_post_pictures p join topics_posts t on t.id = p.postId "
                                "where p.id = ? and t.senderId = ? and t.deleted = 0", { pictureId, user.id });
        if (!owner.step())
            return demoForbidden();
        DemoStatement(db, "update topics_post_pictures set description = ? where id = ?", { caption, pictureId }).run();
        // The caption is overwritten on each change, with "" when none was sent, but position and
        // picture are touched only when the request brings them. An empty picture part counts as
        // not sent, so the stored picture stays.
        if (position)
            DemoStatement(db, "update topics_post_pictures set sort = ? where id = ?", { *position, pictureId }).run();
        if (picture && !picture->content.empty())
            DemoStatement(db, "update topics_post_pictures set picture = ? where id = ?", { demoKeepUpload(db, user.id, kComposeFiles, picture->content), pictureId }).run();
        composeLog(db, "topic", owner.integer(0), pictureId, user);
        return ScriptedReply::text("ok");
    }
    if (!composeOwnsPost(db, postId, user))
        return demoForbidden();
    if (!picture || picture->content.empty())
        return demoBadRequest("没有收到图片");
    // Without a position the picture goes to the end: a post that has three pictures gives the new
    // one 4.
    const int64_t sort = position.value_or(composeCount(db, "select count(*) from topics_post_pictures where postId = ?", { postId }) + 1);
    DemoStatement(db, "insert into topics_post_pictures (postId, picture, description, sort) values (?, ?, ?, ?)",
        { postId, demoKeepUpload(db, user.id, kComposeFiles, picture->content), caption, sort })
        .run();
    // The file is stored while the insert's arguments are being built, before the insert itself
    // runs, so the last row id here is the picture's.
    composeLog(db, "topic", postId, static_cast<int64_t>(sqlite3_last_insert_rowid(db)), user);
    return ScriptedReply::text("ok");
}

// --- Notices ---------------------------------------------------------------------

// The notice (class moment of a notice kind) and whether the user may
// change it: a teacher of its class, or, for a school notice, the
// principal of its school.
bool composeMayChangeNotice(sqlite3* db, int64_t momentId, const DemoUser& user, bool* isNotice)
{
    // The left join keeps a notice that has no row in notices_albums_moments; its schoolId then
    // reads as 0. Returning false with *isNotice true means "a notice, but not yours", with
    // *isNotice false "no such notice", and the callers answer the two differently.
    DemoStatement row(db,
        "select m.classId, m.momentType, coalesce(n.schoolId, 0) from class_moments m left join notices_albums_moments n "
        "on n.momentId = m.id where m.id = ?",
        { momentId });
    *isNotice = row.step() && (row.text(1) == "CLASS_NOTICE" || row.text(1) == "SCHOOL_NOTICE");
    if (!*isNotice || user.userType != kDemoTeacherType)
        return false;
    // A class notice has its classId, a school notice has 0 there and its school in the joined
    // row, as composeCreateNotice writes them. So a notice with classId 0 and schoolId 3 can be
    // changed only by a teacher of school 3 whose schoolMaster is 1.
    if (row.integer(0) != 0)
        return user.inClass(row.integer(0));
    return row.integer(2) == user.schoolId
        && composeCount(db, "select count(*) from users where id = ? and schoolMaster = 1", { user.id }) > 0;
}

std::optional<ScriptedReply> composeCreateNotice(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t classId)
{
    // The notice arrives as JSON text in a part of its own. Parsing without exceptions turns bad
    // JSON into a value that is no object, so the type stays "" and the request is passed on like
    // any other kind.
    const auto* part = composePart(request, "ClassMoment");
    const auto moment = part ? nlohmann::json::parse(part->content, nullptr, false) : nlohmann::json();
    const std::string type = moment.is_object() && moment.value("type", nlohmann::json()).is_string() ? moment["type"].get<std::string>() : "";
    // Albums and the other kinds are another area's.
    if (type != "CLASS_NOTICE" && type != "SCHOOL_NOTICE")
        return std::nullopt;
    auto title = composeText(moment, "title");
    auto content = composeText(moment, "content");
    if (!title || !content || demoIsBlank(*title))
        return demoRefused("公告需要标题");
    *title = platform::trimmedWhiteSpace(*title);
    if (user.userType != kDemoTeacherType || !user.inClass(classId))
        return demoForbidden();
    // Stays 0 for a class notice, and that 0 decides below whether the row keeps its classId.
    int64_t schoolId = 0;
    if (type == "SCHOOL_NOTICE") {
        // Besides being a teacher of the class in the path, the sender of a school notice must be
        // a principal; the school is then taken from that class and not from the request.
        if (composeCount(db, "select count(*) from users where id = ? and schoolMaster = 1", { user.id }) == 0)
            return demoBadRequest("只有园长可以发布园区公告");
        schoolId = composeCount(db, "select schoolId from classes where id = ?", { classId });
    }
    if (!DemoStatement(db, "insert into class_moments (classId, momentType, senderId, content, pictures, updateTime) values (?, ?, ?, ?, '', ?)",
            { schoolId ? 0 : classId, type, user.id, *content, demoStamp(db) })
             .run())
        return ScriptedReply::error(500, 500, "公告未能保存");
    // Needed both as the key of the row below and as the reply, and read first because the next
    // insert changes the last row id.
    const auto momentId = static_cast<int64_t>(sqlite3_last_insert_rowid(db));
    // The cover starts empty with coverFromPictures set to 1, which is what lets
    // composeCloseNotice fill it in later.
    DemoStatement(db, "insert or replace into notices_albums_moments (momentId, title, cover, schoolId, coverFromPictures) values (?, ?, '', ?, 1)",
        { momentId, *title, schoolId })
        .run();
    composeLog(db, "notice", momentId, 0, user);
    return ScriptedReply::text(std::to_string(momentId));
}

// Works like composeTopicPicture: a pictureId above 0 changes that picture, otherwise a new one is
// added to momentId.
ScriptedReply composeNoticePicture(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId, int64_t pictureId)
{
    const ComposePictureParts parts = composePictureParts(request);
    if (!parts.positionValid)
        return demoBadRequest("图片的位置不正确");
    const auto* picture = parts.picture;
    const auto& position = parts.position;
    const std::string& caption = parts.caption;
    if (pictureId > 0) {
        DemoStatement row(db, "select momentId from notices_albums_pictures where id = ?", { pictureId });
        bool isNotice = false;
        // The right to change a picture comes from the notice it belongs to. An unknown picture
        // and one that is not a notice's get the same refusal.
        if (!row.step() || !composeMayChangeNotice(db, row.integer(0), user, &isNotice))
            return demoForbidden();
        // The edit route passes 0 as momentId, so the picture's own notice is filled in for the
        // log line.
        momentId = row.integer(0);
        DemoStatement(db, "update notices_albums_pictures set description = ?, position = ? where id = ?",
            { caption, position.value_or(0), pictureId })
            .run();
        if (picture && !picture->content.empty())
            DemoStatement(db, "update notices_albums_pictures set picture = ? where id = ?", { demoKeepUpload(db, user.id, kComposeFiles, picture->content), pictureId }).run();
    } else {
        if (!picture || picture->content.empty())
            return demoBadRequest("没有收到图片");
        const int64_t at = position.value_or(composeCount(db, "select count(*) from notices_albums_pictures where momentId = ?", { momentId }) + 1);
        DemoStatement(db, "insert into notices_albums_pictures (momentId, picture, description, position) values (?, ?, ?, ?)",
            { momentId, demoKeepUpload(db, user.id, kComposeFiles, picture->content), caption, at })
            .run();
        pictureId = static_cast<int64_t>(sqlite3_last_insert_rowid(db));
    }
    composeLog(db, "notice", momentId, pictureId, user);
    return ScriptedReply::text("ok");
}

// A notice published here shows its first picture as its cover once the
// pictures are in, after an edit too; a cover of the notice's own is no
// picture of its list, and an edit, which never names it, leaves it.
ScriptedReply composeCloseNotice(sqlite3* db, int64_t momentId)
{
    // Pictures that share a position are ordered by id, so the earlier one becomes the cover. With
    // no pictures left the cover is emptied.
    DemoStatement first(db, "select picture from notices_albums_pictures where momentId = ? order by position, id limit 1", { momentId });
    DemoStatement(db, "update notices_albums_moments set cover = ? where momentId = ? and coverFromPictures = 1",
        { first.step() ? first.text(0) : std::string(), momentId })
        .run();
    return ScriptedReply::text("ok");
}

// A body that is no object gives empty texts and an empty list, and so ends at the title check.
// The notice is looked up only after that, so a blank title is reported even for a notice that
// does not exist.
ScriptedReply composeEditNotice(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t momentId)
{
    const auto body = request.jsonBody();
    auto title = composeText(body, "title");
    auto content = composeText(body, "content");
    auto removed = composeIdList(body);
    if (!title || !content || !removed)
        return demoBadRequest("公告的内容不正确");
    if (demoIsBlank(*title))
        return demoRefused("公告需要标题");
    *title = platform::trimmedWhiteSpace(*title);
    bool isNotice = false;
    if (!composeMayChangeNotice(db, momentId, user, &isNotice))
        return isNotice ? demoForbidden() : ScriptedReply::error(404, 1, "动态不存在");
    DemoStatement(db, "update class_moments set content = ?, updateTime = ? where id = ?", { *content, demoStamp(db), momentId }).run();
    // A notice may lack its row in notices_albums_moments, and an update alone would then lose the
    // title without an error. An existing row gets only its title changed, so its cover and school
    // stay.
    if (composeCount(db, "select count(*) from notices_albums_moments where momentId = ?", { momentId }) == 0)
        DemoStatement(db, "insert into notices_albums_moments (momentId, title) values (?, ?)", { momentId, *title }).run();
    else
        DemoStatement(db, "update notices_albums_moments set title = ? where momentId = ?", { *title, momentId }).run();
    for (int64_t id : *removed)
        DemoStatement(db, "delete from notices_albums_pictures where id = ? and momentId = ?", { id, momentId }).run();
    composeLog(db, "notice", momentId, 0, user);
    return ScriptedReply::text(std::to_string(momentId));
}

// Only confirms that the post is the user's; there is no cover to set as there is for a notice.
std::optional<ScriptedReply> composeCloseTopicPost(const DemoCall& call)
{
    auto postId = call.number("postId");
    if (!postId)
        return std::nullopt;
    if (!composeOwnsPost(call.db, *postId, call.signedIn()))
        return demoForbidden();
    return ScriptedReply::text("ok");
}

// What is asked of a class moment: a notice's is this area's (refused when
// the user may not change it); another moment passes on.
std::optional<ScriptedReply> composeMomentOfNotice(const DemoCall& call, std::optional<ScriptedReply> (*answer)(const DemoCall&, int64_t))
{
    auto momentId = call.number("momentId");
    if (!momentId)
        return std::nullopt;
    bool isNotice = false;
    const bool mayChange = composeMayChangeNotice(call.db, *momentId, call.signedIn(), &isNotice);
    // Must be tested before mayChange, which is false for an album too: the other way round,
    // albums would be refused here and never reach the area that handles them.
    if (!isNotice)
        return std::nullopt;
    if (!mayChange)
        return demoForbidden();
    return answer(call, *momentId);
}

// A notice's own request: one that is no notice is refused as missing.
std::optional<ScriptedReply> composeNoticeOnly(const DemoCall& call, std::optional<ScriptedReply> (*answer)(const DemoCall&, int64_t))
{
    auto momentId = call.number("momentId");
    if (!momentId)
        return std::nullopt;
    bool isNotice = false;
    if (!composeMayChangeNotice(call.db, *momentId, call.signedIn(), &isNotice))
        return isNotice ? demoForbidden() : ScriptedReply::error(404, 1, "动态不存在");
    return answer(call, *momentId);
}

// Both helpers that call this have already checked, through composeMayChangeNotice, that the user
// may change the notice. The 0 asks for a new picture.
std::optional<ScriptedReply> composeNewNoticePicture(const DemoCall& call, int64_t momentId)
{
    return composeNoticePicture(call.db, call.request, call.signedIn(), momentId, 0);
}

std::optional<ScriptedReply> composeClosedNotice(const DemoCall& call, int64_t momentId)
{
    return composeCloseNotice(call.db, momentId);
}

// The answer may return a ScriptedReply or an optional one. An empty optional stays empty, so
// composeCreateNotice's "not mine" still passes the request on, as does an id that is not a
// number.
template <typename Number>
std::optional<ScriptedReply> composeWithId(const DemoCall& call, const char* name, Number&& answer)
{
    auto id = call.number(name);
    return id ? std::optional<ScriptedReply>(answer(*id)) : std::nullopt;
}

constexpr DemoRoute kComposeRoutes[] = {
    { "GET", "/api/rest/topic/v40/menu/joined", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return composeJoinedCircles(call.db, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/create/topic_post", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return composeCreateTopicPost(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/edit/topic_post", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return composeEditTopicPost(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/create/{postId}/picture", [](const DemoCall& call) {
         return composeWithId(call, "postId", [&](int64_t id) { return composeTopicPicture(call.db, call.request, call.signedIn(), id, 0); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/edit/{pictureId}/picture", [](const DemoCall& call) {
         return composeWithId(call, "pictureId", [&](int64_t id) { return composeTopicPicture(call.db, call.request, call.signedIn(), 0, id); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/notify_transfer_completed/{postId}", composeCloseTopicPost, DemoAccess::SignedIn },
    { "POST", "/api/rest/v3/school/class/moment/{classId}/create", [](const DemoCall& call) {
         return composeWithId(call, "classId", [&](int64_t id) { return composeCreateNotice(call.db, call.request, call.signedIn(), id); });
     }, demoClassMembersOf("classId") },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/create/{momentId}/picture", [](const DemoCall& call) {
         return call.number("classId") ? composeMomentOfNotice(call, composeNewNoticePicture) : std::nullopt;
     }, demoClassMembersOf("classId") },
    { "POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/{momentId}", [](const DemoCall& call) {
         return composeMomentOfNotice(call, composeClosedNotice);
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/school/class/moment/{classId}/event/{momentId}", [](const DemoCall& call) {
         // The id in the path decides who answers: a notice the user may change gets a plain "ok"
         // with nothing stored, and another kind of moment is passed on.
         return call.number("classId") ? composeMomentOfNotice(call, [](const DemoCall&, int64_t) -> std::optional<ScriptedReply> {
             return ScriptedReply::text("ok");
         })
                                       : std::nullopt;
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/school/class/notice/{momentId}/edit", [](const DemoCall& call) {
         return composeWithId(call, "momentId", [&](int64_t id) { return composeEditNotice(call.db, call.request, call.signedIn(), id); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/school/class/notice/edit/{pictureId}/picture", [](const DemoCall& call) {
         return composeWithId(call, "pictureId", [&](int64_t id) { return composeNoticePicture(call.db, call.request, call.signedIn(), 0, id); });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/school/class/notice/create/{momentId}/picture", [](const DemoCall& call) {
         return composeNoticeOnly(call, composeNewNoticePicture);
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/school/class/notice/notify_transfer_completed/{momentId}", [](const DemoCall& call) {
         return composeNoticeOnly(call, composeClosedNotice);
     }, DemoAccess::SignedIn },
    { "GET", kComposeFilePrefix, composeServeFile, DemoAccess::Files },
};

}

// `extern` is needed because a const at namespace scope is otherwise visible in this source file
// only. The uploads entry is a pointer and a length of one, so a second upload kind would need an
// array.
extern const DemoArea kComposeDemoArea { .name = "compose", .routes = kComposeRoutes, .uploads = { &kComposeFiles, 1 } };

}
