// The topic circles of the Discover tab: circle menus and their order,
// a circle's front page and posts, a post with its replies, likes,
// favourites, reports, share keys, replies with a picture and
// deletions. Rows live in resources/demo/topics.sql.

#include "demo/areas/social.h"
#include "demo/demo_files.h"
#include "demo/demo_support.h"


namespace sprout {

namespace {

// The route table matches on this prefix and topicsServeFile cuts its length off the path, so both
// must go on using the same constant.
constexpr std::string_view kTopicsTopicFilePrefix = "/demo/topicfiles/";
// Posts are paged by offset in topicsCirclePosts, replies by the lowest id already held in
// topicsReplyList; both lists hold at most this kind of fixed number per answer, whatever the
// request asks.
constexpr int64_t kTopicsPostPage = 5;
constexpr int64_t kTopicsReplyPage = 5;
// Replies store an age in minutes rather than a moment; topicsReplyJson multiplies by this to get
// milliseconds.
constexpr int64_t kTopicsMinuteMs = 60 * 1000;
// What the messages of replies and likes name: a reply by its id, a like of
// a post by the post, of a reply by the reply (and the liker).
constexpr const char* kTopicsReplySource = "topics_replies";
// The source id is the post's own, shared by every like of it. Taking back by this source without
// naming a sender therefore reaches the messages of all its likers, which is what topicsDeletePost
// wants.
constexpr const char* kTopicsLikeSource = "topics_likes";
// Kept apart from the replies' source though both carry a reply's id: one reply can have a message
// about its text and others about its likes, so deleting it takes back both kinds.
constexpr const char* kTopicsReplyLikeSource = "topics_reply_likes";

// Pictures sent with replies, by 128 random bits, as every file the demo
// keeps: no address is found by counting. Each is kept while its reply is.
constexpr DemoFileColumn kTopicsFileColumns[] = { { "topics_replies", "picture" } };
// Used both to keep a picture (topicsCreateReply) and to serve it (topicsServeFile). The column
// list names where the pictures are referred to, so a new table that stores such addresses has to
// be added there.
constexpr DemoUploadKind kTopicsFiles { kTopicsTopicFilePrefix, "", ".jpg", kTopicsFileColumns };

// Makes a stored path absolute with the host the phone itself used. An empty path stays empty, so
// a circle without a page does not turn into a link to the bare host; without a Host header the
// path goes out as it is. Nothing is put between host and path, so the path must begin with a
// slash.
std::string topicsWebAddress(const RecordedRequest& request, const std::string& path)
{
    if (path.empty())
        return {};
    std::string host = request.header("Host");
    return host.empty() ? path : "http://" + host + path;
}

// Reduces the last part of the path to the bare name the upload is kept under: "abc.jpg@!small"
// becomes "abc.jpg" and then "abc". A name with neither decoration nor ending is looked up
// unchanged.
std::optional<ScriptedReply> topicsServeFile(const DemoCall& call)
{
    // This substr throws when the path is shorter than the prefix; the handler counts on being
    // reached only through its own route.
    std::string_view name = std::string_view(call.request.path).substr(kTopicsTopicFilePrefix.size());
    if (auto decoration = name.find("@!"); decoration != std::string_view::npos)
        name = name.substr(0, decoration);
    if (auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (auto file = demoServeUpload(call.db, kTopicsFiles, name, "image/jpeg"))
        return file;
    return ScriptedReply::error(404, 404, "没有这张图片");
}

// An id with no user row gives an empty name instead of an error, so a reply that answers nobody
// in particular gets an empty replyToUserName.
std::string topicsUserName(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select displayName from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

std::string topicsUserPicture(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select picture from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

// Only a teacher has a role text. Any other user, and an id without a row, gives an empty one; the
// step comes first in the condition because the column may be read only once there is a row.
std::string topicsUserRole(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select userType from users where id = ?", { userId });
    return row.step() && row.integer(0) == kDemoTeacherType ? "老师" : "";
}

// Reads the first column of the first row, or 0 when there is no row. It serves for any single
// number, not just counts: topicsJoinCircle gets its highest sort value through it.
int64_t topicsCount(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    DemoStatement row(db, sql, values);
    return row.step() ? row.integer(0) : 0;
}

// --- Circles -----------------------------------------------------------------

nlohmann::json topicsCircleJson(sqlite3* db, const RecordedRequest& request, const DemoStatement& row, const DemoUser& user)
{
    // The columns are read by position: id, name, showType, webPath, editable. A query that feeds
    // this function must select them in that order.
    const int64_t id = row.integer(0);
    const bool joined = topicsCount(db, "select count(*) from topics_members where userId = ? and circleId = ?", { user.id, id }) > 0;
    // The editable flag goes out under two spellings with the same value; keep them together when
    // changing either.
    return { { "id", id }, { "name", row.text(1) }, { "showType", row.integer(2) }, { "website", topicsWebAddress(request, row.text(3)) },
        { "editable", row.integer(4) != 0 }, { "editeable", row.integer(4) != 0 }, { "joined", joined } };
}

// The person's circles: joined ones in their order, then the others.
nlohmann::json topicsCircleList(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto list = nlohmann::json::array();
    // The user's id stands in the join condition, not in a where clause, which would drop the
    // circles the user has not joined. "m.sort is null" is 0 for a joined circle and 1 for
    // another, so joined ones come first by their own sort and the rest follow by the circle's.
    DemoStatement rows(db,
        "select c.id, c.name, c.showType, c.webPath, c.editable from topics_circles c "
        "left join topics_members m on m.circleId = c.id and m.userId = ? "
        "order by m.sort is null, m.sort, c.sort",
        { user.id });
    while (rows.step())
        list.push_back(topicsCircleJson(db, request, rows, user));
    return list;
}

// Replaces the user's whole membership with the list sent. The body is checked to its end before
// anything is written, so one bad entry refuses the save and leaves the old rows as they were.
ScriptedReply topicsSaveCircles(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    auto body = request.jsonBody();
    if (!body.is_array())
        return demoBadRequest("话题圈列表不正确");
    // Ids, order and joined flags come from the body; names, pages and
    // editability stay the demo's own. A fixed circle cannot be left.
    std::vector<std::pair<int64_t, bool>> order;
    for (const auto& entry : body) {
        if (!entry.is_object())
            return demoBadRequest("话题圈列表不正确");
        auto id = demoField(entry, "id");
        if (!id || *id <= 0)
            return demoBadRequest("话题圈编号不正确");
        // One unknown circle refuses the whole list rather than being skipped.
        if (topicsCount(db, "select count(*) from topics_circles where id = ?", { *id }) == 0)
            return demoBadRequest("没有这个话题圈");
        // A listed circle whose editable is 0 counts as joined even when the entry says otherwise,
        // so the flag in the body cannot leave it.
        const bool joined = entry.value("joined", false) == true
            || topicsCount(db, "select count(*) from topics_circles where id = ? and editable = 0", { *id }) > 0;
        order.emplace_back(*id, joined);
    }
    // The old rows must go first: the inserts below ignore conflicts, so a row still there could
    // keep its former sort instead of taking the new one.
    DemoStatement(db, "delete from topics_members where userId = ?", { user.id }).run();
    int64_t sort = 1;
    // Places are numbered among the joined entries alone: for 7 joined, 3 not joined, 5 joined,
    // circle 7 gets sort 1 and circle 5 gets sort 2. Circle 3 gets no row and falls back to the
    // default order in topicsCircleList.
    for (const auto& [id, joined] : order)
        if (joined)
            DemoStatement(db, "insert or ignore into topics_members (userId, circleId, sort) values (?, ?, ?)", { user.id, id, sort++ }).run();
    // The list is read back from the tables, so the answer shows what was really saved, including
    // circles the body did not mention.
    return ScriptedReply::json(topicsCircleList(db, request, user));
}

// The member count is the circle's stored outsideMembers plus the demo's own member rows. Rows of
// user 0, the guest, are left out: they only give a guest a set of joined circles and stand for no
// person.
ScriptedReply topicsCircleIndex(sqlite3* db, int64_t circleId, const DemoUser& user)
{
    DemoStatement row(db,
        "select id, name, showType, logo, banner, shortDesp, longDesp, "
        "outsideMembers + (select count(*) from topics_members m where m.circleId = topics_circles.id and m.userId <> 0) "
        "from topics_circles where id = ?",
        { circleId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "没有这个话题圈");
    auto banners = nlohmann::json::array();
    DemoStatement rows(db, "select imageUrl, location from topics_banners where circleId = ? order by sort", { circleId });
    while (rows.step())
        banners.push_back({ { "imageUrl", rows.text(0) }, { "location", rows.text(1) } });
    const bool joined = topicsCount(db, "select count(*) from topics_members where userId = ? and circleId = ?", { user.id, circleId }) > 0;
    // The posts array is sent empty, since the posts themselves come page by page from
    // topicsCirclePosts; topicCount counts just those that list can show, the ones not deleted.
    return ScriptedReply::json({ { "id", circleId }, { "name", row.text(1) }, { "showType", row.integer(2) }, { "logo", row.text(3) },
        { "banner", row.text(4) }, { "shortDesp", row.text(5) }, { "longDesp", row.text(6) }, { "memberCount", row.integer(7) },
        { "topicCount", topicsCount(db, "select count(*) from topics_posts where circleId = ? and deleted = 0", { circleId }) },
        { "joined", joined }, { "loopPictures", banners }, { "topicposts", nlohmann::json::array() } });
}

// Joins or leaves by the flag. Both ways answer "ok" when there is nothing to change, such as
// leaving a circle the user is not in.
ScriptedReply topicsJoinCircle(sqlite3* db, int64_t circleId, bool join, const DemoUser& user)
{
    DemoStatement row(db, "select editable, sort from topics_circles where id = ?", { circleId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "没有这个话题圈");
    if (join) {
        // A newly joined circle goes to the end of the user's order: after places 1, 2 and 5 it
        // gets 6, and with no rows yet coalesce gives 0, so the first gets 1.
        const int64_t last = topicsCount(db, "select coalesce(max(sort), 0) from topics_members where userId = ?", { user.id });
        DemoStatement(db, "insert or ignore into topics_members (userId, circleId, sort) values (?, ?, ?)", { user.id, circleId, last + 1 }).run();
    } else {
        // Only leaving asks whether the circle is editable; joining a fixed one is allowed.
        if (row.integer(0) == 0)
            return ScriptedReply::error(400, 400, "这个话题圈不能退出");
        DemoStatement(db, "delete from topics_members where userId = ? and circleId = ?", { user.id, circleId }).run();
    }
    return ScriptedReply::text("ok");
}

// --- Posts -------------------------------------------------------------------

std::vector<std::string> topicsPostPictures(sqlite3* db, int64_t postId)
{
    std::vector<std::string> pictures;
    DemoStatement rows(db, "select picture from topics_post_pictures where postId = ? order by sort", { postId });
    while (rows.step())
        pictures.push_back(rows.text(0));
    return pictures;
}

// The base is the post's stored likeCount, which liking never changes here; likes made in the demo
// are rows added on top. A base of 12 with 3 rows gives 15. Raising the column on a like as well
// would count it twice.
int64_t topicsLikeCount(sqlite3* db, int64_t postId, int64_t base)
{
    return base + topicsCount(db, "select count(*) from topics_likes where postId = ?", { postId });
}

ScriptedReply topicsCirclePosts(sqlite3* db, const RecordedRequest& request, int64_t circleId, const DemoUser& user)
{
    // The offset counts posts, not pages: with five to a page the phone asks for 0, 5, 10 and so
    // on. One past the end gives an empty list, as does a circle that does not exist.
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    auto list = nlohmann::json::array();
    // The values are bound by position, and the time expression spliced into the order takes the
    // current moment between the circle and the limit. Moving that expression in the text means
    // moving its value too. The id breaks ties between posts of the same time, so the pages keep
    // one order.
    DemoStatement rows(db,
        (std::string("select p.id, p.title, p.content, p.senderId, p.likeCount, c.id, c.name from topics_posts p "
                     "join topics_circles c on c.id = p.circleId where p.circleId = ? and p.deleted = 0 order by ")
            + kDemoTopicPostTime + " desc, p.id limit ? offset ?")
            .c_str(),
        { circleId, demoNowMs(), kTopicsPostPage, *offset });
    while (rows.step()) {
        const int64_t id = rows.integer(0);
        // commentCount takes in the answers nested inside replies, unlike the counts of
        // topicsPostDetail, which cover top replies alone.
        list.push_back({ { "id", id }, { "title", rows.text(1) }, { "content", rows.text(2) }, { "senderId", rows.integer(3) },
            { "senderName", topicsUserName(db, rows.integer(3)) }, { "senderPicture", topicsUserPicture(db, rows.integer(3)) },
            { "menuId", rows.integer(5) }, { "menuName", rows.text(6) },
            { "liked", topicsCount(db, "select count(*) from topics_likes where postId = ? and userId = ?", { id, user.id }) > 0 },
            { "likeCount", topicsLikeCount(db, id, rows.integer(4)) },
            { "commentCount", topicsCount(db, "select count(*) from topics_replies where postId = ?", { id }) },
            { "pictureList", topicsPostPictures(db, id) } });
    }
    return ScriptedReply::json(list);
}

// Builds a top reply with its answers, which form a single level: an answer's own id is never
// looked up as a parent. Each name, role and like is a query of its own, so the cost grows with
// the number of answers.
nlohmann::json topicsReplyJson(sqlite3* db, const DemoStatement& row, const DemoUser& user)
{
    // Columns: id, senderId, content, picture, ageMinutes, shielded, likeCount.
    const int64_t id = row.integer(0);
    auto nested = nlohmann::json::array();
    // Answers run oldest first, so a thread reads downwards, while the top replies that hold them
    // are listed newest first.
    DemoStatement answers(db,
        "select id, senderId, content, picture, replyToUserId, shielded from topics_replies where parentId = ? order by id", { id });
    while (answers.step()) {
        nested.push_back({ { "id", answers.integer(0) }, { "senderId", answers.integer(1) }, { "senderName", topicsUserName(db, answers.integer(1)) },
            { "senderRole", topicsUserRole(db, answers.integer(1)) }, { "content", answers.text(2) }, { "picture", answers.text(3) },
            { "replyToUserId", answers.integer(4) }, { "replyToUserName", topicsUserName(db, answers.integer(4)) },
            { "shielded", answers.integer(5) != 0 } });
    }
    // The time is worked out from the stored age at each reading: an age of 90 minutes gives now
    // minus 5,400,000 ms. The like count, as for posts, is the stored base plus the demo's rows.
    return { { "id", id }, { "senderId", row.integer(1) }, { "senderName", topicsUserName(db, row.integer(1)) },
        { "senderPicture", topicsUserPicture(db, row.integer(1)) }, { "content", row.text(2) }, { "picture", row.text(3) },
        { "createTime", demoNowMs() - row.integer(4) * kTopicsMinuteMs }, { "shielded", row.integer(5) != 0 },
        { "likeCount", row.integer(6) + topicsCount(db, "select count(*) from topics_reply_likes where replyId = ?", { id }) },
        { "liked", topicsCount(db, "select count(*) from topics_reply_likes where replyId = ? and userId = ?", { id, user.id }) > 0 },
        { "replySimples", nested } };
}

// The column order is the one topicsReplyJson reads by position, so the two change together. The
// space at the end is needed, as callers append their "where" directly.
constexpr const char* kTopicsReplyColumns = "select id, senderId, content, picture, ageMinutes, shielded, likeCount from topics_replies ";

ScriptedReply topicsPostDetail(sqlite3* db, int64_t postId, const DemoUser& user)
{
    DemoStatement row(db,
        (std::string("select p.id, p.title, p.content, p.senderId, ") + kDemoTopicPostTime
            + ", p.readCount, p.likeCount, c.id, c.name from topics_posts p "
              "join topics_circles c on c.id = p.circleId where p.id = ? and p.deleted = 0")
            .c_str(),
        { demoNowMs(), postId });
    // A post that never was and one marked deleted are answered alike, with the same code the
    // other post requests give.
    if (!row.step())
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    // The row above was read before this update, so its readCount is the old one, and the answer
    // adds 1 to it: a stored 41 becomes 42 and 42 is sent. Rereading the row after the update
    // would make that 1 too many.
    DemoStatement(db, "update topics_posts set readCount = readCount + 1 where id = ?", { postId }).run();
    const int64_t senderId = row.integer(3);
    auto pictures = nlohmann::json::array();
    DemoStatement pictureRows(db, "select id, picture, description from topics_post_pictures where postId = ? order by sort", { postId });
    while (pictureRows.step())
        pictures.push_back({ { "id", pictureRows.integer(0) }, { "postId", postId }, { "picture", pictureRows.text(1) },
            { "description", pictureRows.text(2) }, { "senderId", senderId } });
    // Featured replies come all at once, without paging. They also appear in topicsReplyList,
    // which does not leave them out.
    auto featured = nlohmann::json::array();
    DemoStatement best(db, (std::string(kTopicsReplyColumns) + "where postId = ? and parentId = 0 and best = 1 order by id desc").c_str(), { postId });
    while (best.step())
        featured.push_back(topicsReplyJson(db, best, user));
    const bool follows = demoFollows(db, user.id, senderId);
    DemoStatement senderRow(db, "select userType from users where id = ?", { senderId });
    const bool teacher = senderRow.step() && senderRow.integer(0) == kDemoTeacherType;
    // "fans" is true while the reader neither follows the sender nor is the sender, the opposite
    // of what the name suggests. freshReplys is sent empty because topicsReplyList delivers those,
    // yet freshReplyCount counts every top reply, the featured ones included.
    return ScriptedReply::json({ { "id", postId }, { "title", row.text(1) }, { "content", row.text(2) }, { "senderId", senderId },
        { "senderName", topicsUserName(db, senderId) }, { "senderPicture", topicsUserPicture(db, senderId) }, { "tags", teacher ? "老师" : "" },
        { "fans", !follows && senderId != user.id }, { "readCount", row.integer(5) + 1 },
        { "createTime", row.integer(4) },
        { "favourite", demoIsFavourite(db, user.id, kDemoFavouriteTopicPost, postId) },
        { "liked", topicsCount(db, "select count(*) from topics_likes where postId = ? and userId = ?", { postId, user.id }) > 0 },
        { "likeCount", topicsLikeCount(db, postId, row.integer(6)) }, { "menuId", row.integer(7) }, { "menuName", row.text(8) },
        { "imageTextList", pictures }, { "wonderfulReplys", featured }, { "freshReplys", nlohmann::json::array() },
        { "wonderfulReplyCount", topicsCount(db, "select count(*) from topics_replies where postId = ? and parentId = 0 and best = 1", { postId }) },
        { "freshReplyCount", topicsCount(db, "select count(*) from topics_replies where postId = ? and parentId = 0", { postId }) } });
}

// Pages by id instead of offset, so replies written meanwhile do not shift the next page. With
// replies 1 to 12 and nothing filtered, minDataId 0 gives 12 to 8, then 8 gives 7 to 3, then 3
// gives 2 and 1.
ScriptedReply topicsReplyList(sqlite3* db, const RecordedRequest& request, int64_t postId, const DemoUser& user)
{
    auto minDataId = demoQueryNumber(request, "minDataId");
    if (!minDataId || *minDataId < 0)
        return demoBadRequest("分页编号不正确");
    // Only the exact text "true" switches a filter on; a missing or different value leaves it off.
    const bool onlySender = request.queryValue("isSender") == "true";
    const bool onlyPicture = request.queryValue("isPicture") == "true";
    DemoStatement post(db, "select senderId from topics_posts where id = ? and deleted = 0", { postId });
    if (!post.step())
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    const int64_t senderId = post.integer(0);
    auto list = nlohmann::json::array();
    // Each filter is written as "(? = 0 or ...)", so a 0 bound to it lets every row through and
    // one statement serves all combinations. That is why minDataId is bound twice and the flags
    // are bound as numbers. The sender filter keeps the replies of the post's own sender.
    DemoStatement rows(db,
        (std::string(kTopicsReplyColumns)
            + "where postId = ? and parentId = 0 and (? = 0 or id < ?) and (? = 0 or senderId = ?) and (? = 0 or picture <> '') "
              "order by id desc limit ?")
            .c_str(),
        { postId, *minDataId, *minDataId, int64_t(onlySender), senderId, int64_t(onlyPicture), kTopicsReplyPage });
    while (rows.step())
        list.push_back(topicsReplyJson(db, rows, user));
    return ScriptedReply::json(list);
}

// What someone did with a post or one of its replies, in the inbox of the
// person it was done to, naming the post (its title and first picture).
// A reply's message names the reply that holds it (`thread`), where an
// answer from the inbox goes.
void topicsTell(sqlite3* db, int64_t to, const DemoUser& from, const char* type, int64_t postId, DemoInboxSource source,
    const std::string& content = {}, int64_t thread = 0)
{
    // The picture falls back to an empty text for a post without pictures. When the post has no
    // row, nothing is sent.
    DemoStatement post(db, "select title, coalesce((select picture from topics_post_pictures where postId = topics_posts.id order by sort limit 1), '') "
                           "from topics_posts where id = ?", { postId });
    // demoNotify drops a message to user 0 or to the one who acted, so callers pass the recipient
    // without checking for a like of one's own post or a reply to oneself.
    if (post.step())
        demoNotify(db, { .to = to, .from = from.id, .type = type, .content = content, .dataId = postId, .dataContent = post.text(0),
                           .dataPicture = post.text(1), .commentId = thread, .source = source });
}

// Checks the post as well as the id, so a reply cannot be hung into another post's thread, and
// wants parentId 0, which keeps threads one level deep: topicsReplyJson would never show anything
// deeper.
bool topicsIsTopReply(sqlite3* db, int64_t replyId, int64_t postId)
{
    return topicsCount(db, "select count(*) from topics_replies where id = ? and postId = ? and parentId = 0", { replyId, postId }) > 0;
}

// A reply under a post, or inside one of its replies (`replyToId`),
// answering `replyToUserId`: told to the one it answers and the post's
// sender.
ScriptedReply topicsWriteReply(sqlite3* db, const DemoUser& user, int64_t postId, const std::string& content, const std::string& picturePath,
    int64_t replyToId, int64_t replyToUserId)
{
    // The limit is judged on all replies of the post, nested ones included, before anything is
    // written.
    if (auto refused = demoCommentsRefused(topicsCount(db, "select count(*) from topics_replies where postId = ?", { postId })))
        return *refused;
    int64_t parentId = 0;
    // topicsCreateReply has already checked this, but topicsInboxAnswer comes here directly. A
    // replyToId of 0 or less means a reply straight under the post.
    if (replyToId > 0) {
        if (!topicsIsTopReply(db, replyToId, postId))
            return demoBadRequest("要回复的评论不存在");
        parentId = replyToId;
    }
    if (!DemoStatement(db,
            "insert into topics_replies (postId, parentId, senderId, content, picture, replyToUserId, ageMinutes) values (?, ?, ?, ?, ?, ?, 0)",
            { postId, parentId, user.id, content, picturePath, replyToUserId })
             .run())
        return ScriptedReply::error(500, 500, "回复未能保存");
    // The new id must be taken right after the insert: the messages sent below insert rows through
    // the same connection, and the last row id would then be theirs.
    const DemoInboxSource written { kTopicsReplySource, static_cast<int64_t>(sqlite3_last_insert_rowid(db)) };
    // An answer inside a reply comes back as that reply with its answers.
    const int64_t shown = parentId > 0 ? parentId : written.id;
    // An answer is told to the one it answers, a reply to the post's sender.
    DemoStatement sender(db, "select senderId from topics_posts where id = ?", { postId });
    // 0 when there is no such row; demoNotify sends nothing to 0.
    const int64_t postSender = sender.step() ? sender.integer(0) : 0;
    // An answer inside a reply reaches only its post's sender or one who
    // replied under the post: the message names the post.
    const bool replied = topicsCount(db, "select count(*) from topics_replies where postId = ? and senderId = ?", { postId, replyToUserId }) > 0;
    // Say A sent the post, and B answers C inside a thread. If C has written a reply there, C is
    // told of the answer and A of the reply. If C has not, answered is 0 and only A is told. If B
    // answers A, answered is A, who gets the one message about the answer.
    const int64_t answered = parentId > 0 && (replyToUserId == postSender || replied) ? replyToUserId : 0;
    if (answered != 0)
        topicsTell(db, answered, user, "REPLY_TOPIC_POST_REPLY", postId, written, content, shown);
    // Skipped when the post's sender was just told as the one answered, so nobody gets two
    // messages for one reply.
    if (postSender != answered)
        topicsTell(db, postSender, user, "REPLY_TOPIC_POST", postId, written, content, shown);
    // Read after the insert, so the thread sent back already holds the new answer.
    DemoStatement row(db, (std::string(kTopicsReplyColumns) + "where id = ?").c_str(), { shown });
    if (!row.step())
        return ScriptedReply::error(500, 500, "回复未能保存");
    return ScriptedReply::json(topicsReplyJson(db, row, user));
}

// Takes the text and its target from a JSON part and the picture from a part of its own, then
// checks everything before keeping the file; the writing and the messages are left to
// topicsWriteReply.
ScriptedReply topicsCreateReply(sqlite3* db, const RecordedRequest& request, int64_t postId, const DemoUser& user)
{
    if (!request.multipartValid)
        return demoBadRequest("回复内容不正确");
    if (topicsCount(db, "select count(*) from topics_posts where id = ? and deleted = 0", { postId }) == 0)
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    nlohmann::json body;
    std::string picture;
    // Parts may come in any order and unknown ones are passed over. An empty picture part counts
    // as none; of two parts with the same name the later one wins.
    for (const auto& part : request.parts) {
        // Parsing without exceptions gives a discarded value for broken JSON, and a missing part
        // leaves the body null. Neither is an object, so one check below catches both.
        if (part.name == "topicPostReply")
            body = nlohmann::json::parse(part.content, nullptr, false);
        else if (part.name == "picture" && !part.content.empty())
            picture = part.content;
    }
    if (!body.is_object())
        return demoBadRequest("回复内容不正确");
    // The type is looked at first because value() with a string default throws on a number or an
    // object. Content of another type counts as empty, which a picture can still make up for.
    const std::string content = body.value("content", nlohmann::json("")).is_string() ? body.value("content", std::string()) : "";
    auto replyToId = demoField(body, "replyToId");
    auto replyToUserId = demoField(body, "replyToUserId");
    if (!replyToId || !replyToUserId)
        return demoBadRequest("回复对象不正确");
    // Text or picture alone is enough; only a reply with neither is refused.
    if (demoIsBlank(content) && picture.empty())
        return demoBadRequest("回复内容不能为空");
    // Counted in characters, not bytes, so Chinese text gets the same room as Latin: 3000 pass,
    // 3001 do not.
    if (platform::characterCount(content) > 3000)
        return demoBadRequest("回复太长了");
    // Refused before the picture is kept.
    if (*replyToId > 0 && !topicsIsTopReply(db, *replyToId, postId))
        return demoBadRequest("要回复的评论不存在");
    // Without a picture the column holds an empty text, which the picture filter of
    // topicsReplyList tests for.
    const std::string picturePath = picture.empty() ? "" : demoKeepUpload(db, user.id, kTopicsFiles, picture);
    return topicsWriteReply(db, user, postId, content, picturePath, *replyToId, *replyToUserId);
}

// An answer from the inbox to a message about a post's reply: inside the
// reply the message reports, else the latest of the answerer's own replies
// that the other answered, else the latest of the other's own replies,
// else under the post.
std::optional<ScriptedReply> topicsInboxAnswer(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer)
{
    // No post of this id at all is answered with nothing, which declines the message; a post that
    // exists but is deleted gets the error below. The two checks must keep this order.
    if (topicsCount(db, "select count(*) from topics_posts where id = ?", { answer.itemId }) == 0)
        return std::nullopt;
    if (topicsCount(db, "select count(*) from topics_posts where id = ? and deleted = 0", { answer.itemId }) == 0)
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    // The reported reply wins by its id. Otherwise "t.senderId = ?4 desc" puts the answerer's own
    // replies ahead of the other's, newest first in each group: with own reply 10 answered by the
    // other and the other's reply 14, 10 is taken. SQLite lets the where clause use the alias
    // "answered".
    DemoStatement thread(db, "select t.id, exists (select 1 from topics_replies n where n.parentId = t.id and n.senderId = ?3) as answered "
                             "from topics_replies t where t.postId = ?1 and t.parentId = 0 and (t.id = ?2 or t.senderId = ?3 "
                             "or (t.senderId = ?4 and answered)) order by t.id = ?2 desc, t.senderId = ?4 desc, t.id desc limit 1",
        { answer.itemId, answer.commentId, answer.answeredUserId, user.id });
    // With no fitting thread the 0 puts the answer straight under the post. Going through
    // topicsWriteReply gives it the same limit and messages as a reply written at the post.
    return topicsWriteReply(db, user, answer.itemId, answer.content, "", thread.step() ? thread.integer(0) : 0, answer.answeredUserId);
}

// --- Serving -------------------------------------------------------------------

using DemoReply = std::optional<ScriptedReply>;

// A guest reads circles, columns and posts as the user 0, whose joined
// circles the fixture seeds; everything else needs an account.
template <typename Answer>
DemoReply topicsAs(const DemoCall& call, Answer&& answer)
{
    // The answer gets the user by reference, and the guest lives only until this returns, so an
    // answer must not keep that reference.
    const DemoUser guest;
    return answer(call.db, call.request, call.user ? *call.user : guest);
}

// The answer of a route whose "{name}" is a number; one that is not is no
// request the demo serves.
template <typename Answer>
DemoReply topicsWithId(const DemoCall& call, const char* name, Answer&& answer)
{
    // The name must be spelled as in the braces of the route's path, since the number is looked up
    // by it.
    auto id = call.number(name);
    if (!id)
        return demoNotServed(call.request);
    const DemoUser guest;
    return answer(call.db, call.request, call.user ? *call.user : guest, *id);
}

// A post has one share key, made at the first request and handed out again at each later one,
// whoever asks, so keys already shared stay the post's current key.
DemoReply topicsSharePost(sqlite3* db, const RecordedRequest&, const DemoUser&, int64_t postId)
{
    if (topicsCount(db, "select count(*) from topics_posts where id = ? and deleted = 0", { postId }) == 0)
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    DemoStatement existing(db, "select publicKey from topics_share_keys where postId = ?", { postId });
    if (existing.step())
        return ScriptedReply::text(existing.text(0));
    // The post's id inside the key keeps keys of different posts recognisable, and the random end
    // keeps a key from following from the id: post 42 gets "topic42" and a random text.
    std::string key = "topic" + std::to_string(postId) + demoRandomText(6);
    DemoStatement(db, "insert into topics_share_keys (postId, publicKey) values (?, ?)", { postId, key }).run();
    return ScriptedReply::text(key);
}

DemoReply topicsReport(const DemoCall& call, const char* kind)
{
    // The lambda keeps the pointer to the kind, not a copy of its text, so callers must pass a
    // text that lives on, as the literals in the route table do.
    return topicsWithId(call, "dataId", [kind](sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t dataId) -> DemoReply {
        // A report names a post or a reply there is; one person's report of
        // it is kept once, however often it is sent.
        const bool post = std::string_view(kind) == "TOPIC";
        // A post must still stand to be reported; a reply only has to have a row.
        if (topicsCount(db, post ? "select count(*) from topics_posts where id = ? and deleted = 0" : "select count(*) from topics_replies where id = ?",
                { dataId }) == 0)
            return post ? ScriptedReply::error(404, 1001, "该帖子已删除") : ScriptedReply::error(404, 404, "评论不存在");
        // The check and the insert are one statement, with the numbered placeholders reused in
        // both halves. A repeated report inserts nothing and is still answered "ok".
        DemoStatement(db, "insert into topics_reports (kind, dataId, userId) select ?1, ?2, ?3 where not exists "
            "(select 1 from topics_reports where kind = ?1 and dataId = ?2 and userId = ?3)", { std::string(kind), dataId, user.id }).run();
        return ScriptedReply::text("ok");
    });
}

// Answers with the new total as text, or "-1" when this user already likes the post. The repeat
// returns before the insert and the message, so the sender is told of a person's like once.
DemoReply topicsLikePost(sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t postId)
{
    DemoStatement post(db, "select likeCount from topics_posts where id = ? and deleted = 0", { postId });
    if (!post.step())
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    if (topicsCount(db, "select count(*) from topics_likes where postId = ? and userId = ?", { postId, user.id }) > 0)
        return ScriptedReply::text("-1");
    DemoStatement(db, "insert into topics_likes (postId, userId) values (?, ?)", { postId, user.id }).run();
    DemoStatement sender(db, "select senderId from topics_posts where id = ?", { postId });
    if (sender.step())
        topicsTell(db, sender.integer(0), user, "LIKE_TOPIC_POST", postId, { kTopicsLikeSource, postId });
    // The stored base comes from the row read at the start, and the count includes the like just
    // added: a base of 10 with two earlier likes answers 13.
    return ScriptedReply::text(std::to_string(topicsLikeCount(db, postId, post.integer(0))));
}

// Works as topicsLikePost does, with two differences: success answers "ok" instead of a total, and
// the message opens the post the reply stands under while its source names the reply.
DemoReply topicsLikeReply(sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t replyId)
{
    if (topicsCount(db, "select count(*) from topics_replies where id = ?", { replyId }) == 0)
        return ScriptedReply::error(404, 404, "评论不存在");
    if (topicsCount(db, "select count(*) from topics_reply_likes where replyId = ? and userId = ?", { replyId, user.id }) > 0)
        return ScriptedReply::text("-1");
    DemoStatement(db, "insert into topics_reply_likes (replyId, userId) values (?, ?)", { replyId, user.id }).run();
    DemoStatement reply(db, "select senderId, postId from topics_replies where id = ?", { replyId });
    if (reply.step())
        topicsTell(db, reply.integer(0), user, "LIKE_TOPIC_POST_REPLY", reply.integer(1), { kTopicsReplyLikeSource, replyId });
    return ScriptedReply::text("ok");
}

// Adds or removes by the flag, and either way the post must still stand. An unreadable id is
// answered like a deleted post; the check for it comes first because the query uses the number.
DemoReply topicsFavourite(const DemoCall& call, bool set)
{
    const DemoUser& user = call.signedIn();
    auto postId = call.number("postId");
    if (!postId || topicsCount(call.db, "select count(*) from topics_posts where id = ? and deleted = 0", { *postId }) == 0)
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    demoSetFavourite(call.db, user.id, kDemoFavouriteTopicPost, *postId, set);
    return ScriptedReply::text("ok");
}

DemoReply topicsDeletePost(sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t postId)
{
    DemoStatement post(db, "select senderId from topics_posts where id = ? and deleted = 0", { postId });
    if (!post.step())
        return ScriptedReply::error(404, 1001, "该帖子已删除");
    if (post.integer(0) != user.id)
        return demoForbidden();
    // The row is only marked, not removed, so every query that shows posts has to ask for "deleted
    // = 0". The replies keep their rows too, which the queries below read to find their messages.
    DemoStatement(db, "update topics_posts set deleted = 1 where id = ?", { postId }).run();
    // What was said and liked there no longer stands: its messages not yet
    // fetched go.
    constexpr const char* replies = "select id from topics_replies where postId = ?";
    // The query finds replies of every sender, top ones and answers alike. Its single "?" becomes
    // parameter 1, and demoTakeBack numbers its own parameters after the values passed here.
    demoTakeBack(db, kTopicsReplySource, replies, { postId });
    demoTakeBack(db, kTopicsReplyLikeSource, replies, { postId });
    // Likes of the post are found by the post's id, with no sender given, so the waiting messages
    // of all likers go.
    demoTakeBack(db, { kTopicsLikeSource, postId });
    // A deleted post is shown nowhere: its pictures, and those of its
    // replies, go with it.
    DemoStatement(db, "delete from topics_post_pictures where postId = ?", { postId }).run();
    // The replies stay as rows, so their pictures are let go by emptying the column that refers to
    // them.
    DemoStatement(db, "update topics_replies set picture = '' where postId = ? and picture != ''", { postId }).run();
    return ScriptedReply::text("ok");
}

// Deletes a reply together with the answers inside it, also those other people wrote. Only the
// reply's own sender may do so; the post's sender has no say here.
DemoReply topicsDeleteReply(sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t replyId)
{
    DemoStatement reply(db, "select senderId from topics_replies where id = ?", { replyId });
    if (!reply.step())
        return ScriptedReply::error(404, 404, "评论不存在");
    if (reply.integer(0) != user.id)
        return demoForbidden();
    // "?1" is used twice so that one value is enough. Two plain "?" would take numbers 1 and 2,
    // and the second would collide with the kind, which demoTakeBack places right after the values
    // it is given.
    constexpr const char* thread = "select id from topics_replies where id = ?1 or parentId = ?1";
    // Both calls must come before the delete: their query reads the reply rows, and afterwards it
    // would find none and leave the messages waiting.
    demoTakeBack(db, kTopicsReplySource, thread, { replyId });
    demoTakeBack(db, kTopicsReplyLikeSource, thread, { replyId });
    // As threads are one level deep, the reply and the rows naming it as parent are the whole
    // thread.
    DemoStatement(db, "delete from topics_replies where id = ? or parentId = ?", { replyId, replyId }).run();
    return ScriptedReply::text("ok");
}

// Serves both menu addresses with the same list, since each circle carries its own joined flag.
DemoReply topicsCircles(const DemoCall& call)
{
    return topicsAs(call, [](sqlite3* db, const RecordedRequest& request, const DemoUser& user) -> DemoReply {
        return ScriptedReply::json(topicsCircleList(db, request, user));
    });
}

constexpr DemoAccess kTopicsGuest = DemoAccess::Anyone;

// Each entry pairs a method and path with its handler and who may call it. A handler that calls
// signedIn() belongs under SignedIn, while those open to guests get user 0 from topicsAs or
// topicsWithId. The name in braces and the one given to topicsWithId must match.
constexpr DemoRoute kTopicsRoutes[] = {
    { "GET", "/api/rest/topic/v40/menus", topicsCircles, kTopicsGuest },
    { "GET", "/api/rest/topic/v40/menus/all", topicsCircles, kTopicsGuest },
    { "POST", "/api/rest/topic/v40/menu/save", [](const DemoCall& call) -> DemoReply {
         return topicsSaveCircles(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/topic/v40/menu/{circleId}/index", [](const DemoCall& call) {
         return topicsWithId(call, "circleId", [](sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsCircleIndex(db, id, user);
         });
     }, kTopicsGuest },
    { "GET", "/api/rest/topic/v40/menu/{circleId}/posts", [](const DemoCall& call) {
         return topicsWithId(call, "circleId", [](sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsCirclePosts(db, request, id, user);
         });
     }, kTopicsGuest },
    { "POST", "/api/rest/topic/v40/join/{circleId}", [](const DemoCall& call) {
         return topicsWithId(call, "circleId", [](sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsJoinCircle(db, id, true, user);
         });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/quit/{circleId}", [](const DemoCall& call) {
         return topicsWithId(call, "circleId", [](sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsJoinCircle(db, id, false, user);
         });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/topic/v40/post/{postId}/detail", [](const DemoCall& call) {
         return topicsWithId(call, "postId", [](sqlite3* db, const RecordedRequest&, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsPostDetail(db, id, user);
         });
     }, kTopicsGuest },
    { "GET", "/api/rest/topic/v40/{postId}/reply/list", [](const DemoCall& call) {
         return topicsWithId(call, "postId", [](sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsReplyList(db, request, id, user);
         });
     }, kTopicsGuest },
    { "POST", "/api/rest/topic/v40/reply/create/{postId}", [](const DemoCall& call) {
         return topicsWithId(call, "postId", [](sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t id) -> DemoReply {
             return topicsCreateReply(db, request, id, user);
         });
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/topic/v40/like/{postId}", [](const DemoCall& call) { return topicsWithId(call, "postId", topicsLikePost); }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/topic/v40/reply/like/{replyId}", [](const DemoCall& call) { return topicsWithId(call, "replyId", topicsLikeReply); }, DemoAccess::SignedIn },
    { "POST", "/api/rest/topic/v40/set_favourite/{postId}", [](const DemoCall& call) { return topicsFavourite(call, true); }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/topic/v40/remove_favourite/{postId}", [](const DemoCall& call) { return topicsFavourite(call, false); }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/topic/v40/delete/{postId}", [](const DemoCall& call) { return topicsWithId(call, "postId", topicsDeletePost); }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/topic/v40/reply/delete/{replyId}", [](const DemoCall& call) { return topicsWithId(call, "replyId", topicsDeleteReply); }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v1/share/topic_post/{postId}", [](const DemoCall& call) { return topicsWithId(call, "postId", topicsSharePost); }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/report/TOPIC/{dataId}", [](const DemoCall& call) { return topicsReport(call, "TOPIC"); }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/report/TOPICREPLY/{dataId}", [](const DemoCall& call) { return topicsReport(call, "TOPICREPLY"); }, DemoAccess::SignedIn },
    { "GET", kTopicsTopicFilePrefix, topicsServeFile, DemoAccess::Files },
};

}

// Offers topicsInboxAnswer for answers written in the inbox to messages about posts; it may still
// decline by returning nothing.
constexpr DemoAnswerKind kTopicsAnswers[] = { { "TOPIC_POST", topicsInboxAnswer } };

// A const object at namespace scope is private to its source file unless declared extern, so
// without the word other files could not link to this area. It points into the constant tables
// above, which live as long as the program.
extern const DemoArea kTopicsDemoArea { .name = "topics", .routes = kTopicsRoutes, .uploads = { &kTopicsFiles, 1 }, .answers = kTopicsAnswers };

}
