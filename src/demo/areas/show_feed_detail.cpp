// The show detail in the demo: a show's detail with its best replies, its
// likers, the fresh replies by offset (nested replies under their top-level
// reply), writing and deleting replies, favourites, the public/private
// switch, deleting a show and reports of shows and replies. A private show
// is seen by its sender alone; only the sender changes or deletes a show,
// and only a reply's sender deletes it; a person reports only others'
// replies.

#include "demo/areas/social.h"
#include "demo/demo_support.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sprout {

namespace {

using nlohmann::json;

constexpr int64_t kReplyPage = 10;
constexpr int64_t kLikerPage = 20;
// Likes a top-level reply needs to be listed among the best in detail: 2 are enough, 1 is not.
constexpr int64_t kBestLikes = 2;
// Compared with platform::characterCount, not with the string's byte length. The refusal text in
// writeReply repeats the number 200, so change both together.
constexpr size_t kMaxReplyLength = 200;

// An id without a user row gives an empty name instead of an error, so a reply that answers nobody
// in particular can still be listed.
std::string nameOf(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select displayName from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

std::string pictureOf(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select picture from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

// One level is enough and no recursion is needed, because writeReply accepts only a top-level
// reply as parent. The parent's id is copied into each entry as replyToId.
json nestedJson(sqlite3* db, int64_t parentId)
{
    json list = json::array();
    // Every answer, in the order they came: the comment shows them all.
    DemoStatement rows(db, "select id, content, senderId, replyToUserId from show_feed_replies where replyToId = ? order by id", { parentId });
    while (rows.step())
        list.push_back({ { "id", rows.integer(0) }, { "content", rows.text(1) }, { "senderId", rows.integer(2) },
            { "senderName", nameOf(db, rows.integer(2)) }, { "replyToUserId", rows.integer(3) },
            { "replyToUserName", nameOf(db, rows.integer(3)) }, { "replyToId", parentId } });
    return list;
}

// Builds one reply with its nested replies. It checks neither that the viewer may see the show nor
// that the reply is top-level; callers settle both first. A missing reply gives a JSON null.
json topReplyJson(sqlite3* db, int64_t viewer, int64_t replyId)
{
    DemoStatement row(db, "select id, senderId, content, createTime, likeCount from show_feed_replies where id = ?", { replyId });
    if (!row.step())
        return json();
    DemoStatement liked(db, "select 1 from show_feed_reply_likes where userId = ? and replyId = ?", { viewer, replyId });
    const int64_t sender = row.integer(1);
    // For a guest the && stops before liked.step(), so the query is prepared but not run and liked
    // is false.
    return { { "id", replyId }, { "senderId", sender }, { "content", row.text(2) }, { "createTime", row.integer(3) },
        { "likeCount", row.integer(4) }, { "liked", viewer != 0 && liked.step() }, { "senderName", nameOf(db, sender) },
        { "senderPicture", pictureOf(db, sender) }, { "replySimples", nestedJson(db, replyId) } };
}

// The show as its viewer may see it: public, or private to its sender.
std::optional<int64_t> visibleSender(sqlite3* db, int64_t viewer, int64_t recordId)
{
    // Returns the sender's id, or nothing both for a missing show and for a private one seen by
    // someone else. Callers answer both cases with the same notFound, so the reply does not reveal
    // that a private show exists. Any purview other than 1 counts as private.
    DemoStatement row(db, "select senderId, purview from show_feed_shows where id = ?", { recordId });
    if (!row.step())
        return std::nullopt;
    if (row.integer(1) != 1 && row.integer(0) != viewer)
        return std::nullopt;
    return row.integer(0);
}

ScriptedReply notFound()
{
    return ScriptedReply::error(404, 404, "该数据不存在或已删除!");
}

ScriptedReply detail(sqlite3* db, int64_t viewer, int64_t recordId)
{
    if (!visibleSender(db, viewer, recordId))
        return notFound();
    // The child is joined strictly: a show whose child row is gone is answered as not found, even
    // though visibleSender accepted it. The channel is optional, and its name becomes an empty
    // string when there is none.
    DemoStatement row(db,
                      "select s.senderId, s.content, s.label, s.channelId, s.pictures, s.flowers, s.recordTime, s.purview, c.displayName, "
                      "c.birthday, coalesce(ch.name, '') from show_feed_shows s join children c on c.id = s.childId "
                      "left join show_feed_channels ch on ch.id = s.channelId where s.id = ?",
                      { recordId });
    if (!row.step())
        return notFound();
    const int64_t sender = row.integer(0);
    std::vector<std::string> pictures;
    std::stringstream stream(row.text(4));
    // The pictures are one comma-separated text. Empty items are dropped, so "a.jpg,,b.jpg" gives
    // two pictures and an empty text gives none.
    for (std::string item; std::getline(stream, item, ',');)
        if (!item.empty())
            pictures.push_back(item);
    json best = json::array();
    // Most liked first, and the lower id first on a tie. With replies 4 (3 likes), 9 (5 likes), 11
    // (3 likes) and 12 (1 like), the list is 9, 4, 11. There is no limit on its length.
    DemoStatement bestRows(db, "select id from show_feed_replies where recordId = ? and replyToId = 0 and likeCount >= ? order by likeCount desc, id",
                           { recordId, kBestLikes });
    while (bestRows.step())
        best.push_back(topReplyJson(db, viewer, bestRows.integer(0)));
    // Counts the top-level replies, the same rows that replies pages through. Best replies are
    // included in the count; nested ones are not.
    DemoStatement fresh(db, "select count(*) from show_feed_replies where recordId = ? and replyToId = 0", { recordId });
    fresh.step();
    DemoStatement liked(db, "select 1 from show_feed_likes where userId = ? and recordId = ?", { viewer, recordId });
    // True while the viewer could still start following the sender: signed in, not the sender, and
    // not following yet. It goes out under the key "fans", so true there means "not followed".
    const bool mayFollow = viewer != 0 && sender != viewer && !demoFollows(db, viewer, sender);
    // The column numbers follow the order of the select above, so a column added in the middle
    // shifts them. Column 8, the child's name, fills both childName and childInfo; column 10 is
    // the channel's name.
    return ScriptedReply::json({ { "id", recordId }, { "senderId", sender }, { "senderName", nameOf(db, sender) },
        { "senderPicture", pictureOf(db, sender) }, { "childName", row.text(8) }, { "childBirthday", row.integer(9) },
        { "childInfo", row.text(8) }, { "content", row.text(1) }, { "label", row.text(2) }, { "channelId", row.integer(3) },
        { "channelName", row.text(10) }, { "pictures", pictures }, { "likeCount", row.integer(5) },
        { "freshReplyCount", fresh.integer(0) }, { "readCount", 0 }, { "wonderfulReplys", best },
        { "favourite", viewer != 0 && demoIsFavourite(db, viewer, kDemoFavouriteShow, recordId) }, { "liked", viewer != 0 && liked.step() }, { "createTime", row.integer(6) },
        { "fans", mayFollow }, { "wonderfulReplyCount", best.size() }, { "editable", viewer != 0 && sender == viewer },
        { "purview", row.integer(7) } });
}

ScriptedReply likers(sqlite3* db, int64_t viewer, int64_t recordId, const RecordedRequest& request)
{
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    if (!visibleSender(db, viewer, recordId))
        return notFound();
    json list = json::array();
    // Likes are ordered by descending rowid, which normally puts the latest first. The offset
    // counts rows, not pages: with 20 to a page, the second page starts at offset 20. A like whose
    // user row is gone is left out by the join.
    DemoStatement rows(db, "select l.userId, u.displayName, u.picture from show_feed_likes l join users u on u.id = l.userId "
                           "where l.recordId = ? order by l.rowid desc limit ? offset ?",
                       { recordId, kLikerPage, *offset });
    while (rows.step()) {
        const int64_t userId = rows.integer(0);
        // Only public shows are counted, whoever asks, so the number does not give away how many
        // private ones a liker has.
        DemoStatement shows(db, "select count(*) from show_feed_shows where senderId = ? and purview = 1", { userId });
        shows.step();
        list.push_back({ { "id", userId }, { "userId", userId }, { "userName", rows.text(1) }, { "recordCount", shows.integer(0) },
            { "topicCount", 0 }, { "pictrue", rows.text(2) }, { "attention", viewer != 0 && demoFollows(db, viewer, userId) } });
    }
    return ScriptedReply::json(list);
}

ScriptedReply replies(sqlite3* db, int64_t viewer, int64_t recordId, const RecordedRequest& request)
{
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    if (!visibleSender(db, viewer, recordId))
        return notFound();
    json list = json::array();
    // The id settles the order of replies with the same createTime, so that offsets count through
    // a definite order. Nested replies take no place in the page; topReplyJson brings them along
    // with their parent.
    DemoStatement rows(db, "select id from show_feed_replies where recordId = ? and replyToId = 0 order by createTime desc, id desc limit ? offset ?",
                       { recordId, kReplyPage, *offset });
    while (rows.step())
        list.push_back(topReplyJson(db, viewer, rows.integer(0)));
    return ScriptedReply::json(list);
}

// A reply on a show, or inside one of its replies (`replyToId`), answering
// `replyToUserId`: kept under the show and told to its sender and to the
// one it answers.
ScriptedReply writeReply(sqlite3* db, int64_t viewer, int64_t recordId, const std::string& content, int64_t replyToId, int64_t replyToUserId)
{
    // Every refusal comes before the insert, so a refused reply leaves no row and sends no
    // message. Whether the viewer may see the show is not checked here: createReply and
    // showDetailInboxAnswer do that before calling, and a new caller must too.
    if (demoIsBlank(content))
        return demoBadRequest("评论不能为空");
    if (platform::characterCount(content) > kMaxReplyLength)
        return demoBadRequest("评论不能超过200个字");
    // The count handed over covers all replies of the show, nested ones included.
    if (auto refused = demoCommentsRefused(db, "select count(*) from show_feed_replies where recordId = ?", { recordId }))
        return *refused;
    // The parent must belong to this show and be top-level itself, which keeps threads two levels
    // deep. To answer nested reply 15 under reply 12, a client sends 12 as replyToId and names the
    // author of 15 in replyToUserId; sending 15 gives the 404.
    if (replyToId != 0) {
        DemoStatement parent(db, "select 1 from show_feed_replies where id = ? and recordId = ? and replyToId = 0", { replyToId, recordId });
        if (!parent.step())
            return ScriptedReply::error(404, 404, "该评论不存在或已删除");
    }
    const int64_t now = demoStamp(db);
    // Liked, deleted and reported at the addresses of a record's comments.
    const int64_t replyId = demoNextId(db, kDemoShowReplyIds);
    // An id of 0 means none was obtained, and the || then skips the insert. A failed insert ends
    // in the same 500, before any message is sent.
    if (replyId == 0
        || !DemoStatement(db, "insert into show_feed_replies (id, recordId, senderId, content, createTime, likeCount, replyToId, replyToUserId) "
                              "values (?, ?, ?, ?, ?, 0, ?, ?)",
                       { replyId, recordId, viewer, content, now, replyToId, replyToUserId })
             .run())
        return ScriptedReply::error(500, 500, "评论失败");
    // A nested reply comes back as the top-level reply that now holds it.
    const int64_t shown = replyToId != 0 ? replyToId : replyId;
    // The show's sender hears of the reply; the one it answers, of the answer.
    // Either may answer it from the inbox, inside the same top-level reply.
    DemoStatement show(db, "select senderId, case when content != '' then content else label end, pictures from show_feed_shows where id = ?",
        { recordId });
    if (show.step()) {
        // The first picture stands for the show. With a single picture there is no comma, find
        // gives npos and the whole text is kept.
        std::string picture = show.text(2).substr(0, show.text(2).find(','));
        // commentId names the top-level reply, so that an answer from the inbox can find its
        // thread. The source instead carries the id of the new reply, which demoDeleteShowReply
        // and deleteShow use to take the message back.
        DemoInboxNote note { .to = show.integer(0), .from = viewer, .type = "REPLY_CHILD_RECORD", .content = content, .dataId = recordId,
            .dataContent = show.text(1), .dataPicture = picture, .commentId = shown, .source = { kDemoShowReplySource, replyId } };
        // Only one who replied to the show can be answered apart from its
        // sender: the message names the show, so it reaches nobody else.
        DemoStatement replied(db, "select 1 from show_feed_replies where recordId = ? and senderId = ?", { recordId, replyToUserId });
        // If user 8 answers user 9 on a show of user 5, and 9 has replied there, then 9 gets
        // REPLY_CHILD_RECORD_REPLY here and 5 gets REPLY_CHILD_RECORD below. If 8 answers 5, this
        // branch is skipped, so 5 gets one message and not two.
        if (replyToUserId != 0 && replyToUserId != note.to && replied.step())
            demoNotify(db, { .to = replyToUserId, .from = viewer, .type = "REPLY_CHILD_RECORD_REPLY", .content = content, .dataId = recordId,
                               .dataContent = note.dataContent, .dataPicture = picture, .commentId = shown, .source = note.source });
        // When the one answered is the show's sender, their single message is marked as an answer
        // and not as a reply to the show.
        if (replyToUserId == note.to)
            note.type = "REPLY_CHILD_RECORD_REPLY";
        demoNotify(db, note);
    }
    return ScriptedReply::json(topReplyJson(db, viewer, shown));
}

ScriptedReply createReply(sqlite3* db, int64_t viewer, int64_t recordId, const RecordedRequest& request)
{
    if (!visibleSender(db, viewer, recordId))
        return notFound();
    // With exceptions turned off, a malformed body parses to a discarded value. That is not an
    // object, so it gets the same refusal as a missing or non-string content.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("content") || !body["content"].is_string())
        return demoBadRequest("缺少评论内容");
    // A missing replyToId becomes 0, which makes a new top-level reply; a missing replyToUserId
    // becomes 0, which answers nobody in particular.
    return writeReply(db, viewer, recordId, body["content"].get<std::string>(), body.value("replyToId", int64_t { 0 }),
        body.value("replyToUserId", int64_t { 0 }));
}

ScriptedReply deleteReply(sqlite3* db, int64_t viewer, int64_t replyId)
{
    // The show's visibility is not asked about, so people can still remove their own reply after
    // the show has turned private. Deleting a top-level reply also removes the nested replies that
    // others wrote under it.
    DemoStatement row(db, "select senderId from show_feed_replies where id = ?", { replyId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "该评论不存在或已删除");
    if (row.integer(0) != viewer)
        return demoForbidden();
    demoDeleteShowReply(db, replyId);
    return ScriptedReply::text("1");
}

// A reply reported is one the reporter can see and did not write.
std::optional<ScriptedReply> refusedReplyReport(sqlite3* db, int64_t viewer, int64_t replyId)
{
    // Here an empty result means the report may go ahead, the reverse of visibleSender, where
    // empty means refused. The author is checked before visibility, so reporting one's own reply
    // is forbidden even on a show that is now hidden.
    DemoStatement row(db, "select senderId, recordId from show_feed_replies where id = ?", { replyId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "该评论不存在或已删除");
    if (row.integer(0) == viewer)
        return demoForbidden();
    if (!visibleSender(db, viewer, row.integer(1)))
        return notFound();
    return std::nullopt;
}

ScriptedReply favourite(sqlite3* db, int64_t viewer, int64_t recordId, bool adding)
{
    if (!visibleSender(db, viewer, recordId))
        return notFound();
    // The same visibility check guards adding and removing, so both answer notFound for a show
    // hidden from the viewer.
    demoSetFavourite(db, viewer, kDemoFavouriteShow, recordId, adding);
    return ScriptedReply::text("1");
}

ScriptedReply purview(sqlite3* db, int64_t viewer, int64_t recordId)
{
    DemoStatement row(db, "select senderId, purview from show_feed_shows where id = ?", { recordId });
    if (!row.step())
        return notFound();
    if (row.integer(0) != viewer)
        return demoForbidden();
    // The request does not say which state is wanted; each call flips it. Public 1 becomes 0,
    // anything else becomes 1, and sending it twice restores a public show. The answer is the new
    // value, not the "1" that the other actions return.
    const int64_t next = row.integer(1) == 1 ? 0 : 1;
    DemoStatement(db, "update show_feed_shows set purview = ? where id = ?", { next, recordId }).run();
    return ScriptedReply::text(std::to_string(next));
}

ScriptedReply deleteShow(sqlite3* db, int64_t viewer, int64_t recordId)
{
    DemoStatement row(db, "select senderId from show_feed_shows where id = ?", { recordId });
    if (!row.step())
        return notFound();
    if (row.integer(0) != viewer)
        return demoForbidden();
    // The inbox messages must be taken back first, because this select finds their source ids in
    // the replies deleted below. Messages about likes are stored under the show's own id and need
    // no such lookup.
    demoTakeBack(db, kDemoShowReplySource, "select id from show_feed_replies where recordId = ?", { recordId });
    demoTakeBack(db, { kDemoShowLikeSource, recordId });
    // Nested replies carry the show's recordId as well, so this one statement removes whole
    // threads.
    DemoStatement(db, "delete from show_feed_replies where recordId = ?", { recordId }).run();
    DemoStatement(db, "delete from show_feed_likes where recordId = ?", { recordId }).run();
    demoDropFavourites(db, kDemoFavouriteShow, recordId);
    // The show goes last. The sender check at the top needs its row, so a deletion that stopped
    // halfway can be sent again.
    DemoStatement(db, "delete from show_feed_shows where id = ?", { recordId }).run();
    return ScriptedReply::text("1");
}

}

void demoDeleteShowReply(sqlite3* db, int64_t replyId)
{
    // Covers the reply and everything nested in it; ?1 is bound once and used twice. With 15 and
    // 16 under 12, deleting 12 removes all three, while deleting 15 removes only itself, since
    // nothing is nested under a nested reply.
    constexpr const char* thread = "select id from show_feed_replies where id = ?1 or replyToId = ?1";
    // This must precede the delete, because the thread query reads the rows about to go. No
    // permission is checked here; deleteReply makes sure of the sender before calling.
    demoTakeBack(db, kDemoShowReplySource, thread, { replyId });
    DemoStatement(db, "delete from show_feed_replies where id = ?1 or replyToId = ?1", { replyId }).run();
}

constexpr std::string_view kReportPrefix = "/api/rest/v4/report/";

// An answer from the inbox to a message about a show's reply: inside the
// reply the message reports, else the latest of the answerer's own replies
// that the other answered, else the latest of the other's own replies,
// else on the show itself.
std::optional<ScriptedReply> showDetailInboxAnswer(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer)
{
    // Nothing is returned when itemId is not a show at all, which differs from the notFound for a
    // show that exists but is hidden from the user.
    DemoStatement held(db, "select 1 from show_feed_shows where id = ?", { answer.itemId });
    if (!held.step())
        return std::nullopt;
    if (!visibleSender(db, user.id, answer.itemId))
        return notFound();
    // The sort keys apply in order: the reported reply, then the user's own replies, then the
    // higher id. Say user 8 answers 9, the reported reply is gone, 8 wrote 12 (answered by 9) and
    // 14 (not answered), and 9 wrote 20. Then 14 is no candidate, and 12 wins over the later 20
    // because it is the user's own. A commentId of a nested reply matches nothing, as only
    // top-level rows are considered.
    DemoStatement thread(db, "select t.id, exists (select 1 from show_feed_replies n where n.replyToId = t.id and n.senderId = ?3) as answered "
                             "from show_feed_replies t where t.recordId = ?1 and t.replyToId = 0 and (t.id = ?2 or t.senderId = ?3 "
                             "or (t.senderId = ?4 and answered)) order by t.id = ?2 desc, t.senderId = ?4 desc, t.id desc limit 1",
        { answer.itemId, answer.commentId, answer.answeredUserId, user.id });
    // Without a matching thread the parent is 0, so the answer becomes a top-level reply that
    // still names the one it answers.
    return writeReply(db, user.id, answer.itemId, answer.content, thread.step() ? thread.integer(0) : 0, answer.answeredUserId);
}

bool showDetailClaimsReport(const RecordedRequest& request)
{
    // The method is not examined; showDetailAnswer returns nothing for a report address used with
    // anything but PUT.
    auto segments = demoSegments(request.path, kReportPrefix);
    return segments && segments->size() == 2 && ((*segments)[0] == "BABYSHOW" || (*segments)[0] == "BABYSHOWREPLY");
}

// Requests of the show detail below "/lumo/show/v40/" (by their segments)
// and reports of shows and replies; nothing when the request is not one.
std::optional<ScriptedReply> showDetailAnswer(sqlite3* db, const RecordedRequest& request, int64_t viewer, const std::vector<std::string>& s)
{
    const std::string& method = request.method;
    // Whether this is a report is decided from request.path, but the kind and id are then read
    // from s. For reports the caller must therefore pass the two segments below the report prefix,
    // or s[1] may not exist.
    if (showDetailClaimsReport(request)) {
        if (method != "PUT")
            return std::nullopt;
        if (viewer == 0)
            return demoSessionExpired();
        auto id = demoNumber(s[1]);
        if (!id)
            return demoBadRequest("编号不正确");
        // The kind decides which table the id belongs to: a reply for BABYSHOWREPLY, a show for
        // BABYSHOW. The same text is stored as the report's kind, so equal numbers of the two do
        // not clash.
        if (s[0] == "BABYSHOWREPLY") {
            if (auto refused = refusedReplyReport(db, viewer, *id))
                return *refused;
        } else if (!visibleSender(db, viewer, *id)) {
            return notFound();
        }
        // One person's report of an item is kept once, however often sent.
        DemoStatement(db, "insert into show_feed_reports (userId, kind, dataId) select ?1, ?2, ?3 where not exists "
            "(select 1 from show_feed_reports where userId = ?1 and kind = ?2 and dataId = ?3)", { viewer, s[0], *id }).run();
        return ScriptedReply::text("1");
    }
    // The id sits in different places: "77/detail" and "77/liked" have it first, "reply/77/list"
    // second. Guests may read all three, with visibleSender limiting them to public shows.
    const bool readsDetail = method == "GET" && s.size() == 2 && s[1] == "detail";
    const bool readsLikers = method == "GET" && s.size() == 2 && s[1] == "liked";
    const bool readsReplies = method == "GET" && s.size() == 3 && s[0] == "reply" && s[2] == "list";
    if (readsDetail || readsLikers || readsReplies) {
        auto id = demoNumber(readsReplies ? s[1] : s[0]);
        if (!id)
            return demoBadRequest("露莫秀编号不正确");
        if (readsDetail)
            return detail(db, viewer, *id);
        return readsLikers ? likers(db, viewer, *id, request) : replies(db, viewer, *id, request);
    }
    const bool creates = method == "POST" && s.size() == 3 && s[1] == "reply" && s[2] == "create";
    const bool deletesReply = method == "DELETE" && s.size() == 3 && s[0] == "reply" && s[2] == "delete";
    const bool favours = method == "POST" && s.size() == 2 && s[0] == "setFavourite";
    const bool unfavours = method == "DELETE" && s.size() == 2 && s[0] == "removeFavourite";
    const bool switches = method == "POST" && s.size() == 3 && s[0] == "edit" && s[1] == "purview";
    const bool deletesShow = method == "DELETE" && s.size() == 2 && s[0] == "delete";
    // An unknown address leaves before the sign-in check, so a guest is told the session expired
    // only for actions that exist here.
    if (!(creates || deletesReply || favours || unfavours || switches || deletesShow))
        return std::nullopt;
    if (viewer == 0)
        return demoSessionExpired();
    // "77/reply/create" has its id first and "reply/12/delete" second; the rest, such as
    // "edit/purview/77" and "setFavourite/77", have it last. The id is a reply's only for
    // deletesReply and a show's otherwise.
    auto id = demoNumber(creates ? s[0] : (deletesReply ? s[1] : s.back()));
    if (!id)
        return demoBadRequest("编号不正确");
    if (creates)
        return createReply(db, viewer, *id, request);
    if (deletesReply)
        return deleteReply(db, viewer, *id);
    if (favours || unfavours)
        return favourite(db, viewer, *id, favours);
    // Deleting the show is what remains when no other flag matched. A new action added to the
    // flags above needs its own branch before this line, or it would delete the show.
    return switches ? purview(db, viewer, *id) : deleteShow(db, viewer, *id);
}

}
