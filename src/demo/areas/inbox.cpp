#include "demo/areas/social.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

// The message inbox's part of the school: the new-message fetch and older
// pages of the user's messages, replies and deletions; a user's comments on
// shows and on topic posts with their deletion; the newer favourites list
// (the Me tab's favourites) with its deletion; and a user's topic posts (read from the topic circles'
// posts).

namespace sprout {

using nlohmann::json;

namespace {

constexpr const char* kInboxReplyPath = "/api/rest/v4/user/message/reply";
constexpr const char* kInboxPostsBySender = "/api/rest/topic/v40/post/list/bysender";
constexpr int64_t kInboxOldPage = 20;
// A page of the new-message fetch: the page the inbox keeps and shows.
constexpr int64_t kInboxSyncPage = 50;
constexpr int64_t kInboxCommentsPage = 10;
constexpr int64_t kInboxFavouritesPage = 10;
constexpr int64_t kInboxPostsPage = 2;
constexpr size_t kInboxLongestReply = 200;

constexpr const char* kInboxMessageColumns
    = "id, senderId, senderName, senderPicture, createTime, content, picture, dataId, dataContent, dataPicture, dataUrl, "
      "type, category, replyable, hasReplyed, addition, updateTime";

json inboxMessageJson(const DemoStatement& row)
{
    return { { "id", row.integer(0) }, { "senderId", row.integer(1) }, { "senderName", row.text(2) },
        { "senderPicture", row.text(3) }, { "createTime", row.integer(4) }, { "content", row.text(5) }, { "picture", row.text(6) },
        { "dataId", row.integer(7) }, { "dataContent", row.text(8) }, { "dataPicture", row.text(9) }, { "dataUrl", row.text(10) },
        { "type", row.text(11) }, { "category", row.text(12) }, { "replyable", row.integer(13) != 0 },
        { "hasReplyed", row.integer(14) != 0 }, { "addition", row.text(15) }, { "updateTime", row.integer(16) } };
}

// The messages after the newest the application holds, a page at a time,
// oldest first: the phone asks again from the newest message of a full
// page, so a long absence arrives whole. Fresh ones are stamped as their
// page brings them, so they arrive as new.
std::optional<ScriptedReply> inboxNewMessages(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    auto after = call.number("after");
    if (!after || *after < 0)
        return demoBadRequest("消息编号不对");
    int64_t last = *after;
    DemoStatement page(db, "select max(id) from (select id from inbox_messages where userId = ? and id > ? order by id limit ?)",
        { user.id, *after, kInboxSyncPage });
    if (page.step() && page.integer(0) > last)
        last = page.integer(0);
    DemoStatement fresh(db, "select 1 from inbox_messages where userId = ? and fresh = 1 and id > ? and id <= ? limit 1", { user.id, *after, last });
    if (fresh.step()) {
        const int64_t now = demoStamp(db);
        DemoStatement(db, "update inbox_messages set createTime = ?, updateTime = ?, fresh = 0 where userId = ? and fresh = 1 and id > ? and id <= ?",
            { now, now, user.id, *after, last })
            .run();
    }
    json list = json::array();
    DemoStatement rows(db,
        (std::string("select ") + kInboxMessageColumns + " from inbox_messages where userId = ? and id > ? and id <= ? order by id").c_str(),
        { user.id, *after, last });
    while (rows.step())
        list.push_back(inboxMessageJson(rows));
    // The sync time says up to when the phone holds everything: the update
    // clock's newest value as this fetch sees the school, which whatever
    // changes after it passes. With messages still to come it is the moment
    // before the oldest change among them (fresh ones are waiting anyway),
    // so the data check keeps telling the phone to fetch until it has them
    // all.
    const int64_t now = demoStamped(db);
    int64_t syncTime = now;
    DemoStatement rest(db, "select min(updateTime) from inbox_messages where userId = ? and id > ? having count(*) > 0", { user.id, last });
    if (rest.step())
        syncTime = std::clamp<int64_t>(rest.integer(0) - 1, 0, now);
    return ScriptedReply::json({ { "userMessages", list }, { "syncTime", syncTime } });
}

std::optional<ScriptedReply> inboxOldMessages(const DemoCall& call)
{
    sqlite3* db = call.db;
    const RecordedRequest& request = call.request;
    const DemoUser& user = call.signedIn();
    auto below = call.number("below");
    if (!below)
        return demoBadRequest("消息编号不对");
    const std::string category = request.queryValue("category").value_or("USER_MESSAGE");
    json list = json::array();
    DemoStatement rows(db,
        (std::string("select ") + kInboxMessageColumns
            + " from inbox_messages where userId = ? and category = ? and fresh = 0 and (? = 0 or id < ?) order by id desc limit ?")
            .c_str(),
        { user.id, category, *below, *below, kInboxOldPage });
    while (rows.step())
        list.push_back(inboxMessageJson(rows));
    return ScriptedReply::json(list);
}

std::optional<ScriptedReply> inboxDeleteMessage(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    auto id = call.number("messageId");
    if (!id)
        return demoBadRequest("消息编号不对");
    DemoStatement message(db, "select type from inbox_messages where id = ? and userId = ?", { *id, user.id });
    if (!message.step())
        return ScriptedReply::error(404, 404, "消息不存在");
    // The product's own notices stay: the demo refuses them, so a person
    // sees what a refused deletion looks like.
    if (message.text(0) == "SYSTEM_MESSAGE")
        return demoBadRequest("系统消息不能删除");
    DemoStatement(db, "delete from inbox_messages where id = ?", { *id }).run();
    return ScriptedReply::text("ok");
}

// A school's invitation, sent to the person, answered for one of their
// children in no class: "accept" places the child in the school's first
// class (the next synchronisation shows it there), "reject" changes
// nothing. The inbox message is deleted by the application afterwards.
std::optional<ScriptedReply> inboxInviteRespond(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    const std::string_view answer = call.value("answer");
    if (answer != "accept" && answer != "reject")
        return demoBadRequest("邀请的回答不对");
    auto schoolId = call.number("schoolId");
    auto childId = call.number("childId");
    if (!schoolId || !childId)
        return demoBadRequest("邀请的回答不对");
    DemoStatement child(db, "select children.classId from children join guardians on guardians.childId = children.id "
                            "where children.id = ? and guardians.userId = ?", { *childId, user.id });
    if (!child.step())
        return demoBadRequest("这不是您的孩子");
    if (child.integer(0) != 0)
        return demoBadRequest("孩子已经在班级里了");
    // The invitation reaches the parent as an inbox message; answering it is
    // the only way in, so there must be one from this school.
    DemoStatement invited(db, "select 1 from inbox_messages where userId = ? and type = 'SCHOOL_INVITE' and dataId = ?", { user.id, *schoolId });
    if (!invited.step())
        return ScriptedReply::error(403, 403, "没有这所幼儿园的邀请");
    if (answer == "reject")
        return ScriptedReply::text("ok");
    DemoStatement first(db, "select min(id) from classes where schoolId = ?", { *schoolId });
    if (!first.step() || first.integer(0) == 0)
        return ScriptedReply::error(404, 404, "幼儿园不存在");
    DemoStatement(db, "update children set classId = ? where id = ?", { first.integer(0), *childId }).run();
    // In a class now, the child waits for no teacher's answer.
    DemoStatement(db, "delete from class_applications where childId = ?", { *childId }).run();
    return ScriptedReply::text("ok");
}

// The kind of item a replyable message is about, as the areas that keep
// comments name it: "REPLY_TOPIC_POST_REPLY" is about a "TOPIC_POST".
std::string inboxAnsweredKind(std::string_view type)
{
    if (type.starts_with("REPLY_"))
        type.remove_prefix(std::string_view("REPLY_").size());
    if (type.ends_with("_REPLY"))
        type.remove_suffix(std::string_view("_REPLY").size());
    return std::string(type);
}

ScriptedReply inboxReply(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json body = request.jsonBody();
    if (!body.is_object())
        return demoBadRequest("回复不能为空");
    auto messageId = demoField(body, "messageId");
    auto content = body.contains("content") && body["content"].is_string() ? body["content"].get<std::string>() : std::string();
    if (!messageId || *messageId == 0 || demoIsBlank(content))
        return demoBadRequest("回复不能为空");
    if (platform::characterCount(content) > kInboxLongestReply)
        return demoBadRequest("字数超过200限制");
    DemoStatement message(db, "select replyable, type, dataId, commentId, senderId from inbox_messages where id = ? and userId = ?",
        { *messageId, user.id });
    if (!message.step())
        return ScriptedReply::error(404, 404, "消息不存在");
    if (message.integer(0) == 0)
        return demoBadRequest("这条消息不能回复");
    // The answer goes where the message's comment is, written by the area
    // that keeps that item's comments, which tells the one answered.
    const std::string kind = inboxAnsweredKind(message.text(1));
    const DemoInboxAnswer answer { .itemId = message.integer(2), .commentId = message.integer(3), .answeredUserId = message.integer(4),
        .content = content };
    std::optional<ScriptedReply> written;
    for (const DemoArea& area : demoAreas())
        for (const DemoAnswerKind& answers : area.answers)
            if (!written && answers.kind == kind)
                written = answers.write(db, user, answer);
    if (!written)
        return ScriptedReply::error(404, 404, "回复的内容已经删除");
    if (written->status < 200 || written->status > 299)
        return std::move(*written);
    DemoStatement(db, "insert into inbox_replies (messageId, userId, content, createTime) values (?, ?, ?, ?)",
        { *messageId, user.id, content, demoStamp(db) })
        .run();
    DemoStatement(db, "update inbox_messages set hasReplyed = 1 where id = ?", { *messageId }).run();
    return ScriptedReply::text("ok");
}

// A user's comments on shows are the replies the user wrote on the show
// feed's shows, so each row names and opens the show that holds it: the
// show's text, else its label, and its first picture.
constexpr const char* kInboxShowComments =
    "select r.id, r.content, case when instr(s.pictures, ',') > 0 then substr(s.pictures, 1, instr(s.pictures, ',') - 1) else s.pictures end, "
    "case when s.content != '' then s.content else s.label end, s.id, r.createTime "
    "from show_feed_replies r join show_feed_shows s on s.id = r.recordId "
    "where r.senderId = ?1 and (?2 = 0 or r.id < ?2) order by r.id desc limit ?3";

// A user's comments on topic posts are the replies the user wrote under the
// posts, answers inside a reply too (one written from a post or from the
// inbox alike), so each row names and opens the post: its title and first
// picture. A deleted post's are gone with it.
constexpr const char* kInboxTopicComments =
    "select r.id, r.content, coalesce((select i.picture from topics_post_pictures i where i.postId = p.id order by i.sort, i.id limit 1), ''), "
    "p.title, p.id, r.ageMinutes "
    "from topics_replies r join topics_posts p on p.id = r.postId "
    "where r.senderId = ?1 and p.deleted = 0 and (?2 = 0 or r.id < ?2) order by r.id desc limit ?3";

// A user's comments: /v4/user/house/{userId}/recordreply or /postreply,
// ten below minDataId.
ScriptedReply inboxComments(sqlite3* db, const DemoCall& call, bool records)
{
    const RecordedRequest& request = call.request;
    auto userId = call.number("userId");
    auto below = demoQueryNumber(request, "minDataId");
    if (!userId || !below)
        return demoBadRequest("评论编号不对");
    json list = json::array();
    DemoStatement rows(db, records ? kInboxShowComments : kInboxTopicComments, { *userId, *below, kInboxCommentsPage });
    while (rows.step()) {
        // A topic reply keeps only its age in minutes.
        const int64_t created = records ? rows.integer(5) : demoNowMs() - rows.integer(5) * 60000;
        list.push_back({ { "id", rows.integer(0) }, { "content", rows.text(1) }, { "picture", rows.text(2) },
            { "dataTitle", rows.text(3) }, { "dataId", rows.integer(4) }, { "createTime", created },
            { "type", records ? "CHILD_RECORD" : "TOPIC_POST" } });
    }
    return ScriptedReply::json(list);
}

// Deletes one of the user's own comments on shows, with the replies filed
// under it, as the show detail does; one no show holds passes on to
// another area.
std::optional<ScriptedReply> inboxDeleteShowComment(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    auto id = call.number("replyId");
    if (!id)
        return std::nullopt;
    DemoStatement comment(db, "select senderId from show_feed_replies where id = ?", { *id });
    if (!comment.step())
        return std::nullopt;
    if (comment.integer(0) != user.id)
        return demoForbidden();
    demoDeleteShowReply(db, *id);
    return ScriptedReply::text("ok");
}

std::optional<ScriptedReply> inboxFavourites(const DemoCall& call)
{
    sqlite3* db = call.db;
    const RecordedRequest& request = call.request;
    const DemoUser& user = call.signedIn();
    auto below = call.number("below");
    auto userId = demoQueryNumber(request, "userId", user.id);
    if (!below || !userId)
        return demoBadRequest("收藏编号不对");
    return ScriptedReply::json(demoFavouritesPage(db, *userId, *below, kInboxFavouritesPage));
}

std::optional<ScriptedReply> inboxDeleteFavourite(const DemoCall& call)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    auto id = call.number("favouriteId");
    if (!id)
        return demoBadRequest("收藏编号不对");
    return demoDeleteFavourite(db, user, *id);
}

// A user's topic posts, newest first, two a page from the offset.
ScriptedReply inboxPostsBySender(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto sender = demoQueryNumber(request, "senderId", std::nullopt);
    auto offset = demoQueryNumber(request, "offset");
    if (!sender || !offset || *offset < 0)
        return demoBadRequest("参数不对");
    json list = json::array();
    DemoStatement rows(db,
        (std::string("select p.id, p.title, p.content, p.senderId, coalesce(u.displayName, ''), coalesce(u.picture, ''), p.circleId, "
                     "coalesce(c.name, ''), p.likeCount + (select count(*) from topics_likes l where l.postId = p.id), "
                     "exists (select 1 from topics_likes l where l.postId = p.id and l.userId = ?), "
                     "(select count(*) from topics_replies r where r.postId = p.id), ")
            + kDemoTopicPostTime
            + " as shown from topics_posts p left join users u on u.id = p.senderId left join topics_circles c on c.id = p.circleId "
              "where p.senderId = ? and p.deleted = 0 order by shown desc, p.id limit ? offset ?")
            .c_str(),
        { user.id, demoNowMs(), *sender, kInboxPostsPage, *offset });
    while (rows.step()) {
        json pictures = json::array();
        DemoStatement picture(db, "select picture from topics_post_pictures where postId = ? order by sort", { rows.integer(0) });
        while (picture.step())
            pictures.push_back(picture.text(0));
        list.push_back({ { "id", rows.integer(0) }, { "title", rows.text(1) }, { "content", rows.text(2) }, { "senderId", rows.integer(3) },
            { "senderName", rows.text(4) }, { "senderPicture", rows.text(5) }, { "menuId", rows.integer(6) }, { "menuName", rows.text(7) },
            { "likeCount", rows.integer(8) }, { "liked", rows.integer(9) != 0 }, { "commentCount", rows.integer(10) },
            { "createTime", rows.integer(11) }, { "pictureList", pictures } });
    }
    return ScriptedReply::json(list);
}

constexpr DemoRoute kInboxRoutes[] = {
    { "GET", "/api/rest/v4/user/message/list/sync/new/{after}", inboxNewMessages, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/message/list/old/{below}", inboxOldMessages, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v4/user/message/delete/{messageId}", inboxDeleteMessage, DemoAccess::SignedIn },
    { "POST", kInboxReplyPath, [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return inboxReply(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/teacher/invite/respond/{schoolId}/{childId}/{answer}", inboxInviteRespond, demoFamilyOf("childId") },
    { "GET", "/api/rest/v4/user/house/{userId}/recordreply", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return inboxComments(call.db, call, true);
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/house/{userId}/postreply", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return inboxComments(call.db, call, false);
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v2/child/show/reply/{replyId}", inboxDeleteShowComment, DemoAccess::SignedIn },
    { "GET", "/api/rest/v40/user/favorite/list/{below}", inboxFavourites, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v40/user/favorite/delete/{favouriteId}", inboxDeleteFavourite, DemoAccess::SignedIn },
    { "GET", kInboxPostsBySender, [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return inboxPostsBySender(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
};

}

extern const DemoArea kInboxDemoArea { .name = "inbox", .routes = kInboxRoutes };

}
