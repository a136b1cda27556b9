#include "demo/areas/social.h"
#include "demo/demo_backend.h"
#include "demo/demo_files.h"
#include "demo/demo_support.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/url.h"

namespace sprout {

namespace {

constexpr const char* kUploadPrefix = "/demo/growth_record/uploads/";
constexpr const char* kMusicPath = "/music/gita.mp3";
constexpr const char* kFamilyMergePath = "/api/rest/v1/family/joinmerge";
constexpr int64_t kMessagePage = 10;
constexpr int64_t kRecordPage = 10;
constexpr int64_t kFirstRecordId = 15000;
constexpr size_t kLongestRecordReply = 200;
constexpr const char* kRecordLabels = "亲子时光,才艺展示,成长瞬间";

// A record's pictures and a child's cover: each kept while its row names it.
constexpr DemoFileColumn kUploadColumns[] = { { "growth_record_pictures", "picture" }, { "growth_record_covers", "cover" } };
constexpr DemoUploadKind kUploads { kUploadPrefix, ".jpg", "", kUploadColumns };

bool isGuardian(sqlite3* db, int64_t userId, int64_t childId)
{
    DemoStatement row(db, "select 1 from guardians where userId = ? and childId = ?", { userId, childId });
    return row.step();
}

bool childExists(sqlite3* db, int64_t childId)
{
    DemoStatement row(db, "select 1 from children where id = ?", { childId });
    return row.step();
}

// A record kept to the family ("purview" 0) is its child's family's alone
// (and its author's), with its comments, likes and visits; a public one is
// everyone's.
enum class RecordAccess { Missing, Hidden, Open };

RecordAccess recordAccess(sqlite3* db, const DemoUser& user, int64_t recordId)
{
    DemoStatement record(db, "select childId, purview, recorderId from growth_records where id = ?", { recordId });
    if (!record.step())
        return RecordAccess::Missing;
    const bool open = record.integer(1) == 1 || record.integer(2) == user.id || isGuardian(db, user.id, record.integer(0));
    return open ? RecordAccess::Open : RecordAccess::Hidden;
}

// The answer about a record the user may see; a refusal otherwise.
template <typename Answer>
ScriptedReply withVisibleRecord(sqlite3* db, const DemoUser& user, int64_t recordId, Answer&& answer)
{
    switch (recordAccess(db, user, recordId)) {
    case RecordAccess::Missing:
        return ScriptedReply::error(404, 404, "没有这条成长记");
    case RecordAccess::Hidden:
        return ScriptedReply::error(403, 403, "这条成长记仅家人可见");
    case RecordAccess::Open:
        break;
    }
    return answer();
}

nlohmann::json recordJson(sqlite3* db, const DemoStatement& row)
{
    const int64_t recordId = row.integer(0);
    auto pictures = nlohmann::json::array();
    DemoStatement picture(db, "select picture from growth_record_pictures where recordId = ? order by sort", { recordId });
    while (picture.step())
        pictures.push_back({ { "picture", picture.text(0) }, { "childRecordId", recordId } });
    return { { "id", recordId }, { "childId", row.integer(1) }, { "content", row.text(2) }, { "label", row.text(3) },
        { "recorderType", row.integer(4) }, { "recorderId", row.integer(5) }, { "recorderName", row.text(6) },
        { "recordTime", row.integer(7) }, { "purview", row.integer(8) }, { "flowers", row.integer(9) }, { "height", row.integer(10) },
        { "weight", row.integer(11) }, { "childRecordPictures", pictures } };
}

std::string displayNameOf(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select displayName from users where id = ?", { userId });
    return row.step() ? row.text(0) : std::string();
}

ScriptedReply showHouse(sqlite3* db, const RecordedRequest& request)
{
    auto childId = demoQueryNumber(request, "childId", std::nullopt);
    if (!childId || *childId <= 0)
        return demoBadRequest("孩子编号不正确");
    DemoStatement child(db, "select displayName, picture, birthday, gender, coalesce((select cover from growth_record_covers where childId = children.id), '') "
                            "from children where id = ?", { *childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "没有这个孩子");
    DemoStatement counts(db,
        "select coalesce(sum(flowers), 0), "
        "(select count(*) from growth_record_visits where childId = ?), "
        "(select count(*) from growth_record_replies where recordId in (select id from growth_records where childId = ?)) "
        "from growth_records where childId = ?", { *childId, *childId, *childId });
    counts.step();
    return ScriptedReply::json({ { "childProfile", { { "id", *childId }, { "displayName", child.text(0) }, { "picture", child.text(1) },
                                                       { "birthday", child.integer(2) }, { "gender", child.integer(3) }, { "recordCover", child.text(4) } } },
        { "flowerCount", counts.integer(0) }, { "visitorCount", counts.integer(1) }, { "replyCount", counts.integer(2) }, { "levelCount", 0 } });
}

ScriptedReply fetchRecords(sqlite3* db, const DemoUser& user, int64_t childId, const RecordedRequest& request)
{
    auto recordTime = demoQueryNumber(request, "recordTime");
    if (!recordTime || *recordTime < 0)
        return demoBadRequest("记录时间不正确");
    const int64_t before = *recordTime == 0 ? INT64_MAX : *recordTime;
    const int64_t onlyPublic = isGuardian(db, user.id, childId) ? 0 : 1;
    DemoStatement rows(db,
        "select id, childId, content, label, recorderType, recorderId, recorderName, recordTime, purview, flowers, height, weight "
        "from growth_records where childId = ? and recordTime < ? and (? = 0 or purview = 1 or recorderId = ?) order by recordTime desc, id desc",
        { childId, before, onlyPublic, user.id });
    return ScriptedReply::json(demoPageOf(rows, 7, kRecordPage, [db](DemoStatement& row) { return recordJson(db, row); }));
}

// A message about a record, named in the inbox by the record's text (its
// label when it has none) and first picture; addressed by the caller.
DemoInboxNote recordNote(sqlite3* db, int64_t from, int64_t recordId, const char* type, const std::string& content)
{
    DemoStatement record(db, "select case when content != '' then content else label end, "
                             "coalesce((select picture from growth_record_pictures where recordId = growth_records.id order by sort limit 1), '') "
                             "from growth_records where id = ?", { recordId });
    record.step();
    return { .to = 0, .from = from, .type = type, .content = content, .dataId = recordId, .dataContent = record.text(0),
        .dataPicture = record.text(1) };
}

// A record's comment and a record's like, as the messages that tell of
// them name them (a like by its record and its liker).
constexpr const char* kReplySource = "growth_record_replies";
constexpr const char* kLikeSource = "growth_record_likes";

// What someone did with a record, in the inbox of each of the child's
// family and of the record's author (a teacher's record), but the one who
// did it and the `spared` (told otherwise already).
void tellRecordFamily(sqlite3* db, int64_t from, int64_t recordId, const char* type, const std::string& content, DemoInboxSource source,
    int64_t spared = 0)
{
    DemoInboxNote note = recordNote(db, from, recordId, type, content);
    note.source = source;
    DemoStatement people(db, "select userId from guardians where childId = (select childId from growth_records where id = ?1) "
                             "union select recorderId from growth_records where id = ?1", { recordId });
    while (people.step())
        if (people.integer(0) != spared) {
            note.to = people.integer(0);
            demoNotify(db, note);
        }
}

// A person likes a record once: a repeat is answered "-1" and counts
// nothing; a first like tells the family.
ScriptedReply like(sqlite3* db, const DemoUser& user, int64_t recordId)
{
    DemoStatement record(db, "select flowers from growth_records where id = ?", { recordId });
    if (!record.step())
        return ScriptedReply::error(404, 404, "没有这条成长记");
    if (!DemoStatement(db, "insert or ignore into growth_record_likes (recordId, userId, createTime) values (?, ?, ?)",
            { recordId, user.id, demoStamp(db) }).run()
        || sqlite3_changes(db) == 0)
        return ScriptedReply::text("-1");
    DemoStatement(db, "update growth_records set flowers = flowers + 1 where id = ?", { recordId }).run();
    tellRecordFamily(db, user.id, recordId, "LIKE_CHILD_RECORD", "", { kLikeSource, recordId });
    return ScriptedReply::text(std::to_string(record.integer(0) + 1));
}

bool offersLabel(std::string_view label)
{
    const std::string_view labels = kRecordLabels;
    for (size_t start = 0; start <= labels.size();) {
        const size_t end = std::min(labels.find(',', start), labels.size());
        if (labels.substr(start, end - start) == label)
            return true;
        start = end + 1;
    }
    return false;
}

ScriptedReply createRecord(sqlite3* db, const DemoUser& user, const RecordedRequest& request)
{
    auto body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("成长记的内容不正确");
    auto childId = demoField(body, "childId");
    auto recordTime = demoField(body, "recordTime");
    auto purview = demoField(body, "purview");
    if (!childId || !recordTime || !purview || *childId <= 0)
        return demoBadRequest("成长记的内容不正确");
    // The composer puts a day after today back to now: a record is of a day
    // that has come (a day's margin for the phone's clock), and of one the
    // record's clock counts from 1970 on; a time before, -1 above all, is
    // no record's.
    if (*recordTime > demoNowMs() + kDemoDayMs || *recordTime < 0)
        return demoRefused("请选择正确时间");
    // Public (1) or the family's own (0): any other value is shown as
    // neither, and a family's list would not know whom it is for.
    if (*purview != 0 && *purview != 1)
        return demoRefused("成长记的公开设置不正确");
    // A family writes about its own child, a teacher about a child of the
    // class she teaches ("来自:老师").
    const bool family = isGuardian(db, user.id, *childId);
    if (!childExists(db, *childId) || (!family && !demoTeachesChild(db, user, *childId)))
        return ScriptedReply::error(403, 403, "只能给自己的孩子或本班的孩子发表成长记");
    const std::string content = body.value("content", nlohmann::json("")).is_string() ? body.value("content", std::string()) : std::string();
    if (platform::characterCount(content) > kDemoLongestText)
        return demoBadRequest("成长记的文字太长");
    const std::string label = body.contains("label") && body["label"].is_string() ? body["label"].get<std::string>() : std::string();
    // A public record is offered to the show feed under one of the labels
    // the label list gives.
    if (!label.empty() && !offersLabel(label))
        return demoRefused("成长记的标签不正确");
    // A record is opened, liked and reported at the show's addresses too.
    const int64_t recordId = demoNextId(db, kDemoShowIds);
    DemoStatement insert(db,
        "insert into growth_records (id, childId, content, label, recorderType, recorderId, recorderName, recordTime, purview, createTime) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { recordId, *childId, content, label, int64_t { family ? 1 : 2 }, user.id, displayNameOf(db, user.id), *recordTime,
            *purview == 1 ? 1 : 0, demoStamp(db) });
    if (recordId == 0 || !insert.run())
        return ScriptedReply::error(500, 500, "成长记未能保存");
    return ScriptedReply::text(std::to_string(recordId));
}

ScriptedReply createPicture(sqlite3* db, const DemoUser& user, const RecordedRequest& request)
{
    const std::string ids = request.queryValue("childRecordIds").value_or("");
    auto recordId = demoNumber(ids);
    if (!recordId)
        return demoBadRequest("成长记编号不正确");
    // The pictures of a new record come from its author (a family's, or a
    // teacher's for a child of her class) or from the child's family.
    DemoStatement record(db, "select childId, recorderId from growth_records where id = ?", { *recordId });
    if (!record.step() || (record.integer(1) != user.id && !isGuardian(db, user.id, record.integer(0))))
        return ScriptedReply::error(404, 404, "没有这条成长记");
    const RecordedPart* picture = nullptr;
    for (const auto& part : request.parts)
        if (part.name == "picture")
            picture = &part;
    if (!request.multipartValid || !picture || picture->content.empty())
        return demoBadRequest("没有收到图片");
    // A picture may belong to a record only its family sees: its name is
    // 128 random bits, so no one reaches it without being handed the address.
    const auto path = demoKeepUpload(db, user.id, kUploads, picture->content);
    DemoStatement(db, "insert into growth_record_pictures (recordId, picture, sort) values (?, ?, (select count(*) from growth_record_pictures where recordId = ?))",
        { *recordId, path, *recordId }).run();
    return ScriptedReply::text("ok");
}

ScriptedReply postCover(sqlite3* db, const DemoUser& user, int64_t childId, const RecordedRequest& request)
{
    if (!isGuardian(db, user.id, childId))
        return ScriptedReply::error(403, 403, "只能更换自己孩子的封面");
    if (request.body.empty())
        return demoBadRequest("没有收到封面");
    const auto path = demoKeepUpload(db, user.id, kUploads, request.body);
    DemoStatement(db, "insert or replace into growth_record_covers (childId, cover) values (?, ?)", { childId, path }).run();
    return ScriptedReply::text("ok");
}

// A parent as the child's card shows them; the phone number only to the
// child's own family.
nlohmann::json parentJson(sqlite3* db, int64_t childId, const char* relation, bool withPhone)
{
    DemoStatement row(db, "select users.id, users.displayName, users.picture, users.account, users.gender from guardians "
                          "join users on users.id = guardians.userId where guardians.childId = ? and guardians.relation = ?",
        { childId, std::string(relation) });
    if (!row.step())
        return nullptr;
    nlohmann::json parent { { "userId", row.integer(0) }, { "userName", row.text(1) }, { "userPicture", row.text(2) },
        { "gender", row.integer(4) }, { "userType", 1 } };
    if (withPhone)
        parent["userPhone"] = row.text(3);
    return parent;
}

ScriptedReply childDetail(sqlite3* db, const DemoUser& user, int64_t childId)
{
    DemoStatement child(db, "select children.displayName, children.picture, children.birthday, children.gender, children.classId, "
                            "coalesce(classes.schoolId, 0), coalesce(classes.className, ''), "
                            "coalesce((select cover from growth_record_covers where childId = children.id), ''), children.interesting "
                            "from children left join classes on classes.id = children.classId where children.id = ?", { childId });
    if (!child.step())
        return ScriptedReply::error(404, 404, "没有这个孩子");
    auto pictures = nlohmann::json::array();
    DemoStatement picture(db, "select picture from growth_record_pictures join growth_records on growth_records.id = recordId "
                              "where growth_records.childId = ? and growth_records.purview = 1 order by recordTime desc limit 3", { childId });
    while (picture.step())
        pictures.push_back({ { "picture", picture.text(0) } });
    const bool family = isGuardian(db, user.id, childId);
    return ScriptedReply::json({ { "id", childId }, { "displayName", child.text(0) }, { "picture", child.text(1) }, { "birthday", child.integer(2) },
        { "gender", child.integer(3) }, { "classId", child.integer(4) }, { "classChildStatus", child.integer(4) > 0 ? 2 : 0 },
        { "schoolId", child.integer(5) }, { "className", child.text(6) }, { "recordCover", child.text(7) }, { "recordPictures", pictures },
        { "interesting", child.text(8) }, { "father", parentJson(db, childId, "FATHER", family) },
        { "mother", parentJson(db, childId, "MOTHER", family) } });
}

// A record and what hangs on it; its pictures go with their rows, and the
// messages of its comments and likes its family has not fetched yet.
void deleteRecord(sqlite3* db, int64_t recordId)
{
    demoTakeBack(db, kReplySource, "select id from growth_record_replies where recordId = ?", { recordId });
    demoTakeBack(db, { kLikeSource, recordId });
    for (const char* statement : { "delete from growth_record_pictures where recordId = ?", "delete from growth_record_likes where recordId = ?",
             "delete from growth_record_visits where recordId = ?",
             "delete from growth_record_reply_likes where replyId in (select id from growth_record_replies where recordId = ?)",
             "delete from growth_record_replies where recordId = ?", "delete from growth_records where id = ?" })
        DemoStatement(db, statement, { recordId }).run();
    demoDropFavourites(db, kDemoFavouriteShow, recordId);
}

ScriptedReply deleteChild(sqlite3* db, const DemoUser& user, int64_t childId)
{
    if (!isGuardian(db, user.id, childId))
        return ScriptedReply::error(403, 403, "只能删除自己的孩子");
    DemoStatement(db, "delete from guardians where userId = ? and childId = ?", { user.id, childId }).run();
    // The last guardian takes the child with them: its records, their
    // pictures and its cover go, and no one reads them any more.
    if (!DemoStatement(db, "select 1 from guardians where childId = ?", { childId }).step()) {
        std::vector<int64_t> records;
        for (DemoStatement rows(db, "select id from growth_records where childId = ?", { childId }); rows.step();)
            records.push_back(rows.integer(0));
        for (int64_t recordId : records)
            deleteRecord(db, recordId);
        DemoStatement(db, "delete from growth_record_covers where childId = ?", { childId }).run();
        // An application for a child nobody has any more is one no teacher
        // can answer.
        DemoStatement(db, "delete from class_applications where childId = ?", { childId }).run();
        DemoStatement(db, "delete from children where id = ?", { childId }).run();
    }
    return ScriptedReply::text("ok");
}

ScriptedReply inviteFamily(sqlite3* db, const DemoUser& user, const std::string& phone)
{
    if (!demoIsMobile(phone))
        return ScriptedReply::error(400, 2030, "手机号不正确");
    DemoStatement invited(db, "select id, gender from users where account = ?", { phone });
    DemoStatement me(db, "select gender from users where id = ?", { user.id });
    me.step();
    if (!invited.step())
        return ScriptedReply::json({ { "result", "ok" } });
    DemoStatement family(db, "select count(*) from guardians where userId = ?", { invited.integer(0) });
    if (family.step() && family.integer(0) > 0)
        return ScriptedReply::json({ { "result", "normal" } });
    if (invited.integer(1) == me.integer(0))
        return ScriptedReply::json({ { "result", "gender" } });
    return ScriptedReply::json({ { "result", "ok" } });
}

// One page of likes, visits or comments: `sql` selects the message id (the
// cursor), its time, who, the record, the comment text, the user's name and
// picture, and the record's first picture, filtered by its own values; it
// ends with the cursor's two values and the page size.
// What a page of messages keeps to: those of the source (its rows named
// m, each with its sid and createTime) older than the cursor's row, newest
// first. Ties in time go by sid, so a page never ends inside a run of equal
// times; a cursor whose row is gone pages by sid alone.
constexpr const char* kMessageOrder =
    "and (? = 0 or (? = 0 and m.sid < ?) or (? = 1 and (m.createTime < ? or (m.createTime = ? and m.sid < ?)))) "
    "order by m.createTime desc, m.sid desc limit ?";

ScriptedReply messagePage(sqlite3* db, const char* source, const std::string& sql, std::vector<DemoValue> values, int64_t type, int64_t before)
{
    DemoStatement cursor(db, (std::string("select createTime from (") + source + ") where sid = ?").c_str(), { before });
    const int64_t known = before != 0 && cursor.step() ? 1 : 0;
    const int64_t cursorTime = known ? cursor.integer(0) : 0;
    values.insert(values.end(), { before, known, before, known, cursorTime, cursorTime, before, kMessagePage });
    DemoStatement rows(db, (sql + kMessageOrder).c_str(), values);
    auto list = nlohmann::json::array();
    while (rows.step()) {
        nlohmann::json message { { "id", rows.integer(0) }, { "updateTime", rows.integer(1) },
            { "userId", rows.integer(2) }, { "childRecordId", rows.integer(3) }, { "visitType", type }, { "userName", rows.text(5) },
            { "userPicture", rows.text(6) } };
        if (!rows.text(7).empty())
            message["childRecordPicture"] = rows.text(7);
        if (type == 3)
            message["message"] = rows.text(4);
        list.push_back(message);
    }
    return ScriptedReply::json(list);
}

// Likes (1), visits (2) or comments (3) of a child's records, newest first,
// ten to a page before the cursor. A reader outside the family (a teacher
// of the class) meets those of the records served to them: the public
// ones and their own.
ScriptedReply visitMessages(sqlite3* db, const DemoUser& reader, int64_t childId, int64_t recordId, int64_t type, int64_t before)
{
    static const char* const sources[] = {
        "select rowid as sid, createTime, userId, recordId, '' as body from growth_record_likes",
        "select id as sid, createTime, userId, recordId, '' as body from growth_record_visits",
        "select id as sid, createTime, userId, recordId, content as body from growth_record_replies",
    };
    if (type < 1 || type > 3)
        return demoBadRequest("消息类型不正确");
    const int64_t family = isGuardian(db, reader.id, childId) ? 1 : 0;
    const std::string sql = std::string("select m.sid, m.createTime, m.userId, m.recordId, m.body, users.displayName, users.picture, "
                                        "coalesce((select picture from growth_record_pictures where recordId = growth_records.id order by sort limit 1), '') "
                                        "from (") + sources[type - 1] + ") m join growth_records on growth_records.id = m.recordId "
        "join users on users.id = m.userId where growth_records.childId = ? and (? = 0 or m.recordId = ?) "
        "and (? = 1 or growth_records.purview = 1 or growth_records.recorderId = ?) ";
    return messagePage(db, sources[type - 1], sql, { childId, recordId, recordId, family, reader.id }, type, before);
}

// What others did with the user's own shows (a teacher's show album):
// likes and comments; visits of shows are not kept, so that page is empty.
ScriptedReply ownShowMessages(sqlite3* db, int64_t userId, int64_t recordId, int64_t type, int64_t before)
{
    static const char* const sources[] = {
        "select l.rowid as sid, s.recordTime as createTime, l.userId, l.recordId, '' as body from show_feed_likes l "
        "join show_feed_shows s on s.id = l.recordId",
        nullptr,
        "select r.id as sid, r.createTime, r.senderId as userId, r.recordId, r.content as body from show_feed_replies r "
        "join show_feed_shows s on s.id = r.recordId",
    };
    if (type < 1 || type > 3)
        return demoBadRequest("消息类型不正确");
    if (!sources[type - 1])
        return ScriptedReply::json(nlohmann::json::array());
    const std::string sql = std::string("select m.sid, m.createTime, m.userId, m.recordId, m.body, users.displayName, users.picture, "
                                        "case when instr(shows.pictures, ',') > 0 then substr(shows.pictures, 1, instr(shows.pictures, ',') - 1) "
                                        "else shows.pictures end from (") + sources[type - 1] + ") m join show_feed_shows shows on shows.id = m.recordId "
        "join users on users.id = m.userId where shows.senderId = ? and m.userId != shows.senderId and (? = 0 or m.recordId = ?) ";
    return messagePage(db, sources[type - 1], sql, { userId, recordId, recordId }, type, before);
}

ScriptedReply visitors(sqlite3* db, const DemoUser& user, const RecordedRequest& request, int64_t recordId, int64_t before)
{
    auto childId = demoQueryNumber(request, "childId");
    auto pageSize = demoPageSize(request, "pageSize", 50);
    if (!childId || !pageSize)
        return demoBadRequest("访客的查询不正确");
    // The visits of a record kept to the family are the family's to see.
    DemoStatement rows(db, "select v.id, v.recordId, v.userId, v.createTime, users.displayName, users.picture from growth_record_visits v "
                           "join users on users.id = v.userId left join growth_records r on r.id = v.recordId "
                           "where (? = 0 or v.recordId = ?) and (? = 0 or v.childId = ?) and (? = 0 or v.createTime < ?) "
                           "and (r.purview = 1 or r.recorderId = ? or v.childId in (select childId from guardians where userId = ?)) "
                           "order by v.createTime desc, v.id desc",
        { recordId, recordId, *childId, *childId, before, before, user.id, user.id });
    return ScriptedReply::json(demoPageOf(rows, 3, *pageSize, [](DemoStatement& row) -> nlohmann::json {
        return { { "recordVisitorId", row.integer(0) }, { "childRecordId", row.integer(1) }, { "userId", row.integer(2) },
            { "createTime", row.integer(3) }, { "type", 2 }, { "userName", row.text(4) }, { "userPicture", row.text(5) } };
    }));
}

ScriptedReply replies(sqlite3* db, const RecordedRequest& request, int64_t recordId, int64_t before)
{
    auto pageSize = demoPageSize(request, "pageSize", 50);
    if (!pageSize)
        return demoBadRequest("评论的查询不正确");
    DemoStatement rows(db, "select r.id, r.recordId, r.userId, r.replyUserId, r.createTime, r.content, u.displayName, u.picture, "
                           "coalesce(p.displayName, ''), coalesce(p.picture, '') from growth_record_replies r join users u on u.id = r.userId "
                           "left join users p on p.id = r.replyUserId where r.recordId = ? and (? = 0 or r.id < ?) order by r.id desc limit ?",
        { recordId, before, before, *pageSize });
    auto list = nlohmann::json::array();
    while (rows.step()) {
        nlohmann::json reply { { "id", rows.integer(0) }, { "childRecordId", rows.integer(1) }, { "userId", rows.integer(2) },
            { "replyUserId", rows.integer(3) }, { "createTime", rows.integer(4) }, { "content", rows.text(5) }, { "userName", rows.text(6) },
            { "userPicture", rows.text(7) } };
        reply["replyUserName"] = rows.integer(3) ? nlohmann::json(rows.text(8)) : nlohmann::json(nullptr);
        reply["replyUserPicture"] = rows.text(9);
        list.push_back(reply);
    }
    return ScriptedReply::json(list);
}

ScriptedReply visit(sqlite3* db, const DemoUser& user, int64_t recordId)
{
    DemoStatement record(db, "select childId from growth_records where id = ?", { recordId });
    if (!record.step())
        return ScriptedReply::error(404, 404, "没有这条成长记");
    // A visitor is listed once, at the last visit: opening a record again
    // moves its visit, so the visits stay one for each person.
    DemoStatement(db, "delete from growth_record_visits where recordId = ? and userId = ?", { recordId, user.id }).run();
    DemoStatement(db, "insert into growth_record_visits (recordId, childId, userId, createTime) values (?, ?, ?, ?)",
        { recordId, record.integer(0), user.id, demoStamp(db) }).run();
    return ScriptedReply::text("ok");
}

using DemoReply = std::optional<ScriptedReply>;

// A child's details: a child in no class yet (an application may wait) is
// the school search's to tell.
DemoReply childDetailOf(const DemoCall& call)
{
    auto childId = call.number("childId");
    if (!childId)
        return std::nullopt;
    DemoStatement inClass(call.db, "select classId from children where id = ?", { *childId });
    if (inClass.step() && inClass.integer(0) == 0)
        return std::nullopt;
    return childDetail(call.db, call.signedIn(), *childId);
}

// The answer to a family-merge request the inbox brought the user. Either
// answer takes the request away, so it is answered once; "同意" makes the
// two families one: each parent becomes a guardian of the other's children,
// in the relation they have to their own.
DemoReply mergeFamily(const DemoCall& call)
{
    auto body = call.request.jsonBody();
    if (!body.is_object() || !body.contains("results") || !body.contains("userId"))
        return demoBadRequest("合并请求的内容不正确");
    const auto& results = body["results"];
    const bool agreed = results == true || results == "true";
    if (!agreed && results != false && results != "false")
        return demoBadRequest("合并请求的内容不正确");
    // Only a user the inviter asked answers, as the inbox message brought
    // the request to them.
    const int64_t asked = call.signedIn().id;
    auto inviter = demoField(body, "userId");
    DemoStatement request(call.db, "select id from inbox_messages where userId = ? and senderId = ? and type = 'FAMILY_MERGE_INVITE'",
        { asked, inviter.value_or(0) });
    if (!inviter || *inviter == 0 || !request.step())
        return ScriptedReply::error(403, 403, "没有这个合并家庭的请求");
    const int64_t requestId = request.integer(0);
    if (agreed) {
        for (auto [joining, family] : { std::pair { asked, *inviter }, std::pair { *inviter, asked } })
            DemoStatement(call.db,
                "insert into guardians (userId, childId, relation) "
                "select ?1, g.childId, coalesce((select relation from guardians where userId = ?1 limit 1), 'OTHER') from guardians g "
                "where g.userId = ?2 and not exists (select 1 from guardians h where h.userId = ?1 and h.childId = g.childId)",
                { joining, family })
                .run();
        DemoStatement(call.db, "update users set updateTime = ? where id in (?, ?)", { demoStamp(call.db), asked, *inviter }).run();
    }
    DemoStatement(call.db, "delete from inbox_messages where id = ?", { requestId }).run();
    return ScriptedReply::text("ok");
}

DemoReply report(const DemoCall& call)
{
    auto itemId = call.number("itemId");
    if (!itemId)
        return demoBadRequest("成长记编号不正确");
    // A report names a record or a show there is; one person's report of
    // it is kept once, however often it is sent.
    DemoStatement known(call.db, "select 1 from growth_records where id = ?1 union all select 1 from show_feed_shows where id = ?1", { *itemId });
    if (!known.step())
        return ScriptedReply::error(404, 404, "没有这条成长记");
    DemoStatement(call.db, "insert into growth_record_reports (userId, kind, itemId) select ?1, 'BABYSHOW', ?2 where not exists "
        "(select 1 from growth_record_reports where userId = ?1 and kind = 'BABYSHOW' and itemId = ?2)", { call.signedIn().id, *itemId }).run();
    return ScriptedReply::text("ok");
}

DemoReply messagesOf(const DemoCall& call)
{
    auto childId = call.number("childId");
    auto recordId = call.number("recordId");
    auto type = demoQueryNumber(call.request, "type", std::nullopt);
    auto before = demoQueryNumber(call.request, "minDataId");
    if (!childId || !recordId || !type || !before)
        return demoBadRequest("消息的查询不正确");
    // The rule let in the child's family and teachers, or the user the id
    // names, whose own shows' messages these are.
    if (*childId == call.signedIn().id && !childExists(call.db, *childId))
        return ownShowMessages(call.db, *childId, *recordId, *type, *before);
    return visitMessages(call.db, call.signedIn(), *childId, *recordId, *type, *before);
}

DemoReply recordsOf(const DemoCall& call)
{
    auto childId = call.number("childId");
    if (!childId || !childExists(call.db, *childId))
        return ScriptedReply::error(404, 404, "没有这个孩子");
    return fetchRecords(call.db, call.signedIn(), *childId, call.request);
}

// Likes of the growth records (ids from 15000); the show feed's own shows
// are liked through its area.
DemoReply likeRecord(const DemoCall& call)
{
    auto recordId = call.number("recordId");
    // A show of the show feed (a teacher's from 25000 on too) is its area's.
    if (!recordId || *recordId < kFirstRecordId || recordAccess(call.db, call.signedIn(), *recordId) == RecordAccess::Missing)
        return std::nullopt;
    return withVisibleRecord(call.db, call.signedIn(), *recordId, [&] { return like(call.db, call.signedIn(), *recordId); });
}

// The show detail of a growth record: a show is the child record behind
// it, so the detail pager opened from a timeline or a record's messages
// asks the show routes about a record. Shows of the show feed's own table
// (and a teacher's from 25000 on) are passed on to its area.
std::optional<int64_t> growthRecordShow(const DemoCall& call)
{
    auto recordId = call.number("recordId");
    DemoUser nobody;
    if (!recordId || *recordId < kFirstRecordId
        || recordAccess(call.db, call.user ? *call.user : nobody, *recordId) == RecordAccess::Missing)
        return std::nullopt;
    return recordId;
}

// Whether the user may change or delete the record: its author, or its
// child's family for a record the family wrote.
bool mayEditRecord(sqlite3* db, int64_t userId, int64_t recordId)
{
    DemoStatement record(db, "select childId, recorderType, recorderId from growth_records where id = ?", { recordId });
    return userId != 0 && record.step()
        && (record.integer(2) == userId || (record.integer(1) == 1 && isGuardian(db, userId, record.integer(0))));
}

ScriptedReply showDetailOfRecord(sqlite3* db, int64_t viewer, int64_t recordId)
{
    DemoStatement row(db, "select r.recorderId, r.recorderName, r.content, r.label, r.recordTime, r.purview, r.flowers, c.displayName, c.birthday "
                          "from growth_records r join children c on c.id = r.childId where r.id = ?", { recordId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "该数据不存在或已删除!");
    auto pictures = nlohmann::json::array();
    DemoStatement picture(db, "select picture from growth_record_pictures where recordId = ? order by sort", { recordId });
    while (picture.step())
        pictures.push_back(picture.text(0));
    DemoStatement replies(db, "select count(*) from growth_record_replies where recordId = ?", { recordId });
    replies.step();
    DemoStatement liked(db, "select 1 from growth_record_likes where recordId = ? and userId = ?", { recordId, viewer });
    const int64_t sender = row.integer(0);
    return ScriptedReply::json({ { "id", recordId }, { "senderId", sender }, { "senderName", row.text(1) },
        { "senderPicture", "" }, { "childName", row.text(7) }, { "childBirthday", row.integer(8) }, { "childInfo", row.text(7) },
        { "content", row.text(2) }, { "label", row.text(3) }, { "channelId", 0 }, { "channelName", "" }, { "pictures", pictures },
        { "likeCount", row.integer(6) }, { "freshReplyCount", replies.integer(0) }, { "readCount", 0 },
        { "wonderfulReplys", nlohmann::json::array() }, { "wonderfulReplyCount", 0 },
        { "favourite", viewer != 0 && demoIsFavourite(db, viewer, kDemoFavouriteShow, recordId) },
        { "liked", viewer != 0 && liked.step() }, { "createTime", row.integer(4) }, { "fans", false },
        { "editable", mayEditRecord(db, viewer, recordId) }, { "purview", row.integer(5) } });
}

// A record's comment as a show's reply (a comment answering another stands
// on its own: the record's comments are one flat list).
constexpr const char* kRecordReplyRows =
    "select r.id, r.userId, r.content, r.createTime, u.displayName, u.picture, "
    "(select count(*) from growth_record_reply_likes where replyId = r.id), "
    "exists (select 1 from growth_record_reply_likes where replyId = r.id and userId = ?) "
    "from growth_record_replies r join users u on u.id = r.userId ";

nlohmann::json recordReplyJson(const DemoStatement& row)
{
    return { { "id", row.integer(0) }, { "senderId", row.integer(1) }, { "content", row.text(2) }, { "createTime", row.integer(3) },
        { "likeCount", row.integer(6) }, { "liked", row.integer(7) != 0 }, { "senderName", row.text(4) }, { "senderPicture", row.text(5) },
        { "replySimples", nlohmann::json::array() } };
}

// The record's comments as the show's fresh replies, newest first.
ScriptedReply showRepliesOfRecord(sqlite3* db, int64_t viewer, int64_t recordId, const RecordedRequest& request)
{
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    DemoStatement rows(db, (std::string(kRecordReplyRows) + "where r.recordId = ? order by r.createTime desc, r.id desc limit 10 offset ?").c_str(),
        { viewer, recordId, *offset });
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back(recordReplyJson(rows));
    return ScriptedReply::json(list);
}

// A comment on a record: kept with the record's comments (the family's
// 收到的评论) and told to the family, and to the one it answers as an
// answer.
ScriptedReply writeRecordReply(sqlite3* db, const DemoUser& user, int64_t recordId, const std::string& content, int64_t answered)
{
    if (demoIsBlank(content))
        return demoBadRequest("评论不能为空");
    if (platform::characterCount(content) > kLongestRecordReply)
        return demoBadRequest("字数超过200限制");
    if (auto refused = demoCommentsRefused(db, "select count(*) from growth_record_replies where recordId = ?", { recordId }))
        return *refused;
    // Liked, deleted and reported at the addresses of a show's replies.
    const int64_t replyId = demoNextId(db, kDemoShowReplyIds);
    if (replyId == 0
        || !DemoStatement(db, "insert into growth_record_replies (id, recordId, userId, replyUserId, content, createTime) values (?, ?, ?, ?, ?, ?)",
            { replyId, recordId, user.id, answered, content, demoStamp(db) }).run())
        return ScriptedReply::error(500, 500, "评论失败");
    // Only the record's author or one who commented on it can be answered:
    // the message names the record, so it reaches nobody else.
    DemoStatement there(db, "select 1 from growth_records where id = ?1 and recorderId = ?2 "
                            "union all select 1 from growth_record_replies where recordId = ?1 and userId = ?2 and id != ?3",
        { recordId, answered, replyId });
    if (answered != 0 && there.step()) {
        DemoInboxNote answer = recordNote(db, user.id, recordId, "REPLY_CHILD_RECORD_REPLY", content);
        answer.to = answered;
        answer.source = { kReplySource, replyId };
        demoNotify(db, answer);
    }
    tellRecordFamily(db, user.id, recordId, "REPLY_CHILD_RECORD", content, { kReplySource, replyId }, answered);
    DemoStatement row(db, (std::string(kRecordReplyRows) + "where r.id = ?").c_str(), { user.id, replyId });
    row.step();
    return ScriptedReply::json(recordReplyJson(row));
}

// A comment written in the show detail of a record.
ScriptedReply replyToRecord(sqlite3* db, const DemoUser& user, int64_t recordId, const RecordedRequest& request)
{
    const auto body = request.jsonBody();
    if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
        return demoBadRequest("评论不能为空");
    auto answered = demoField(body, "replyToUserId");
    if (!answered)
        return demoBadRequest("回复对象不正确");
    return writeRecordReply(db, user, recordId, body["content"].get<std::string>(), *answered);
}

// A comment of a record: its id, its record and its author; nothing when
// the comment is not one of a record's (a show's comments are the show
// feed's).
struct RecordReply {
    int64_t id;
    int64_t recordId;
    int64_t author;
};

std::optional<RecordReply> recordReplyOf(const DemoCall& call)
{
    auto replyId = call.number("replyId");
    if (!replyId)
        return std::nullopt;
    DemoStatement row(call.db, "select recordId, userId from growth_record_replies where id = ?", { *replyId });
    return row.step() ? std::optional(RecordReply { *replyId, row.integer(0), row.integer(1) }) : std::nullopt;
}

// A like of a record's comment, once per person ("-1" again).
DemoReply likeRecordReply(const DemoCall& call)
{
    auto reply = recordReplyOf(call);
    if (!reply)
        return std::nullopt;
    return withVisibleRecord(call.db, call.signedIn(), reply->recordId, [&] {
        if (!DemoStatement(call.db, "insert or ignore into growth_record_reply_likes (userId, replyId) values (?, ?)", { call.signedIn().id, reply->id }).run()
            || sqlite3_changes(call.db) == 0)
            return ScriptedReply::text("-1");
        DemoStatement count(call.db, "select count(*) from growth_record_reply_likes where replyId = ?", { reply->id });
        count.step();
        return ScriptedReply::text(std::to_string(count.integer(0)));
    });
}

// Only a comment's author deletes it.
DemoReply deleteRecordReply(const DemoCall& call)
{
    auto reply = recordReplyOf(call);
    if (!reply)
        return std::nullopt;
    if (reply->author != call.signedIn().id)
        return demoForbidden();
    demoTakeBack(call.db, { kReplySource, reply->id });
    DemoStatement(call.db, "delete from growth_record_reply_likes where replyId = ?", { reply->id }).run();
    DemoStatement(call.db, "delete from growth_record_replies where id = ?", { reply->id }).run();
    return ScriptedReply::text("1");
}

// A report of another's comment on a record the reporter may see.
DemoReply reportRecordReply(const DemoCall& call)
{
    auto reply = recordReplyOf(call);
    if (!reply)
        return std::nullopt;
    if (reply->author == call.signedIn().id)
        return demoForbidden();
    return withVisibleRecord(call.db, call.signedIn(), reply->recordId, [&] {
        DemoStatement(call.db, "insert into growth_record_reports (userId, kind, itemId) select ?1, 'BABYSHOWREPLY', ?2 where not exists "
            "(select 1 from growth_record_reports where userId = ?1 and kind = 'BABYSHOWREPLY' and itemId = ?2)", { call.signedIn().id, reply->id }).run();
        return ScriptedReply::text("1");
    });
}

ScriptedReply showLikersOfRecord(sqlite3* db, int64_t recordId, const RecordedRequest& request)
{
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    DemoStatement rows(db, "select l.userId, u.displayName, u.picture from growth_record_likes l join users u on u.id = l.userId "
                           "where l.recordId = ? order by l.rowid desc limit 20 offset ?", { recordId, *offset });
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back({ { "id", rows.integer(0) }, { "userId", rows.integer(0) }, { "userName", rows.text(1) }, { "recordCount", 0 },
            { "topicCount", 0 }, { "pictrue", rows.text(2) }, { "attention", false } });
    return ScriptedReply::json(list);
}

// A show route about a growth record: the answer for one the viewer may see
// (a guest only a public one), a refusal for one kept from the viewer.
template <typename Answer>
DemoReply withRecordShow(const DemoCall& call, Answer&& answer)
{
    auto recordId = growthRecordShow(call);
    if (!recordId)
        return std::nullopt;
    DemoUser nobody;
    return withVisibleRecord(call.db, call.user ? *call.user : nobody, *recordId, [&] { return answer(*recordId); });
}

DemoReply deleteRecordShow(const DemoCall& call)
{
    return withRecordShow(call, [&](int64_t recordId) {
        if (!mayEditRecord(call.db, call.signedIn().id, recordId))
            return ScriptedReply::error(403, 403, "只能删除自己家的成长记");
        deleteRecord(call.db, recordId);
        return ScriptedReply::text("1");
    });
}

DemoReply switchRecordShowPurview(const DemoCall& call)
{
    return withRecordShow(call, [&](int64_t recordId) {
        if (!mayEditRecord(call.db, call.signedIn().id, recordId))
            return ScriptedReply::error(403, 403, "只能修改自己家的成长记");
        DemoStatement(call.db, "update growth_records set purview = 1 - purview where id = ?", { recordId }).run();
        DemoStatement purview(call.db, "select purview from growth_records where id = ?", { recordId });
        purview.step();
        return ScriptedReply::text(std::to_string(purview.integer(0)));
    });
}

// A route whose "{recordId}" must be a number, else a refusal with the
// reason.
template <typename Answer>
DemoReply withRecord(const DemoCall& call, const char* name, const char* refusal, Answer&& answer)
{
    auto id = call.number(name);
    if (!id)
        return demoBadRequest(refusal);
    return answer(*id);
}

DemoReply growthRecordMusic(const DemoCall&)
{
    auto music = platform::readFileContents(DemoBackend::defaultFixture().parent_path() / "pictures" / "audio-book-1.mp3");
    if (!music)
        return ScriptedReply::error(404, 404, "没有这首音乐");
    return ScriptedReply::text(std::move(*music), 200, "audio/mpeg");
}

// The uploaded pictures, fetched unsigned as from the image host: the
// address is the permission. A request that names a user is served only
// when that user may see the record the picture is of (one naming a
// session nobody holds is refused before it comes here).
DemoReply growthRecordUpload(const DemoCall& call)
{
    std::string name = call.request.path.substr(std::string_view(kUploadPrefix).size());
    name = name.substr(0, name.find("@!"));
    if (call.user) {
        DemoStatement records(call.db, "select recordId from growth_record_pictures where picture = ?", { std::string(kUploadPrefix) + name });
        while (records.step())
            if (recordAccess(call.db, *call.user, records.integer(0)) == RecordAccess::Hidden)
                return demoForbidden();
    }
    if (auto file = demoServeUpload(call.db, kUploads, name, "image/jpeg"))
        return std::move(*file);
    return ScriptedReply::error(404, 404, "没有这张图片");
}

// An answer from the inbox to a message about a record's comment, written
// as the record's show detail writes one; a show of the show feed's own is
// left to its area.
std::optional<ScriptedReply> answerRecordComment(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer)
{
    if (answer.itemId < kFirstRecordId || recordAccess(db, user, answer.itemId) == RecordAccess::Missing)
        return std::nullopt;
    return withVisibleRecord(db, user, answer.itemId,
        [&] { return writeRecordReply(db, user, answer.itemId, answer.content, answer.answeredUserId); });
}

constexpr DemoAnswerKind kGrowthRecordAnswers[] = { { "CHILD_RECORD", answerRecordComment } };

constexpr DemoRoute kGrowthRecordRoutes[] = {
    { "GET", "/api/rest/v2/child/show/fetch/reply/{recordId}/{before}", [](const DemoCall& call) -> DemoReply {
         auto recordId = call.number("recordId");
         auto before = call.number("before");
         if (!recordId)
             return demoBadRequest("成长记编号不正确");
         if (!before)
             return demoBadRequest("评论的查询不正确");
         return withVisibleRecord(call.db, call.signedIn(), *recordId, [&] { return replies(call.db, call.request, *recordId, *before); });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v2/child/show/flowers/{recordId}", [](const DemoCall& call) {
         return withRecord(call, "recordId", "成长记编号不正确", [&](int64_t id) {
             return withVisibleRecord(call.db, call.signedIn(), id, [&] { return like(call.db, call.signedIn(), id); });
         });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v2/child/show/visitor/{recordId}", [](const DemoCall& call) {
         return withRecord(call, "recordId", "成长记编号不正确", [&](int64_t id) {
             return withVisibleRecord(call.db, call.signedIn(), id, [&] { return visit(call.db, call.signedIn(), id); });
         });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/report/BABYSHOW/{itemId}", report, DemoAccess::SignedIn },
    { "PUT", kFamilyMergePath, mergeFamily, DemoAccess::SignedIn },
    { "GET", "/api/rest/v1/family/edit/{phone}", [](const DemoCall& call) -> DemoReply {
         return inviteFamily(call.db, call.signedIn(), platform::urlDecode(call.value("phone")));
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v2/child/show/fetch/visitor/{recordId}/{before}", [](const DemoCall& call) -> DemoReply {
         auto recordId = call.number("recordId");
         auto before = call.number("before");
         if (!recordId || !before)
             return demoBadRequest("访客的查询不正确");
         if (*recordId == 0)
             return visitors(call.db, call.signedIn(), call.request, 0, *before);
         return withVisibleRecord(call.db, call.signedIn(), *recordId,
             [&] { return visitors(call.db, call.signedIn(), call.request, *recordId, *before); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v1/relation/child/{childId}", childDetailOf, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v1/child/delete/{childId}", [](const DemoCall& call) {
         return withRecord(call, "childId", "孩子编号不正确", [&](int64_t id) { return deleteChild(call.db, call.signedIn(), id); });
     }, demoFamilyOf("childId") },
    { "POST", "/api/rest/v1/child/recordcover/{childId}", [](const DemoCall& call) {
         return withRecord(call, "childId", "孩子编号不正确", [&](int64_t id) { return postCover(call.db, call.signedIn(), id, call.request); });
     }, demoFamilyOf("childId") },
    { "GET", "/api/rest/lumo/show/v40/{childId}/{recordId}/messages", messagesOf, demoFamilyTeachersOrSelf("childId") },
    { "GET", "/api/rest/lumo/show/v40/showHouse", [](const DemoCall& call) -> DemoReply { return showHouse(call.db, call.request); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/lumo/show/v40/label", [](const DemoCall&) -> DemoReply { return ScriptedReply::text(kRecordLabels); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/lumo/show/v40/fetch/{childId}", recordsOf, DemoAccess::SignedIn },
    { "POST", "/api/rest/lumo/show/v40/{recordId}/liked", likeRecord, DemoAccess::SignedIn },
    { "GET", "/api/rest/lumo/show/v40/{recordId}/detail", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) { return showDetailOfRecord(call.db, call.user ? call.user->id : 0, recordId); });
     }, DemoAccess::Anyone },
    { "GET", "/api/rest/lumo/show/v40/{recordId}/liked", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) { return showLikersOfRecord(call.db, recordId, call.request); });
     }, DemoAccess::Anyone },
    { "GET", "/api/rest/lumo/show/v40/reply/{recordId}/list", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) {
             return showRepliesOfRecord(call.db, call.user ? call.user->id : 0, recordId, call.request);
         });
     }, DemoAccess::Anyone },
    { "POST", "/api/rest/lumo/show/v40/{recordId}/reply/create", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) { return replyToRecord(call.db, call.signedIn(), recordId, call.request); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/lumo/show/v40/reply/{replyId}/liked", likeRecordReply, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/lumo/show/v40/reply/{replyId}/delete", deleteRecordReply, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/report/BABYSHOWREPLY/{replyId}", reportRecordReply, DemoAccess::SignedIn },
    { "POST", "/api/rest/lumo/show/v40/setFavourite/{recordId}", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) {
             demoSetFavourite(call.db, call.signedIn().id, kDemoFavouriteShow, recordId, true);
             return ScriptedReply::text("1");
         });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/lumo/show/v40/removeFavourite/{recordId}", [](const DemoCall& call) -> DemoReply {
         return withRecordShow(call, [&](int64_t recordId) {
             demoSetFavourite(call.db, call.signedIn().id, kDemoFavouriteShow, recordId, false);
             return ScriptedReply::text("1");
         });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/lumo/show/v40/delete/{recordId}", deleteRecordShow, DemoAccess::SignedIn },
    { "POST", "/api/rest/lumo/show/v40/edit/purview/{recordId}", switchRecordShowPurview, DemoAccess::SignedIn },
    { "POST", "/api/rest/lumo/show/v40/create/picture", [](const DemoCall& call) -> DemoReply {
         return createPicture(call.db, call.signedIn(), call.request);
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/lumo/show/v40/create", [](const DemoCall& call) -> DemoReply {
         return createRecord(call.db, call.signedIn(), call.request);
     }, DemoAccess::SignedIn },
    { "GET", kMusicPath, growthRecordMusic, DemoAccess::Page },
    { "GET", kUploadPrefix, growthRecordUpload, DemoAccess::Files },
};

}

extern const DemoArea kGrowthRecordDemoArea { .name = "growth_record", .routes = kGrowthRecordRoutes, .uploads = { &kUploads, 1 },
    .answers = kGrowthRecordAnswers };

}
