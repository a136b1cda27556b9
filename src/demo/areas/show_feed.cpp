// The show feed in the demo: the show index (children's cards and banners),
// the featured list, the grids (all, teachers' picks, a school, a topic label
// or channel), the star rank, the special topics, likes of shows and replies,
// share keys and the search service's show searches (users, children, own
// and other shows) and topic searches (topic posts and users), over the tables of resources/demo/show_feed.sql. Guests
// read and search everything; likes and share keys need a signed-in user.

#include "demo/areas/social.h"
#include "demo/demo_support.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sprout {

// The show detail's requests, in show_feed_detail.cpp.
bool showDetailClaimsReport(const RecordedRequest& request);
// Declared here and not in a header, so the signature has to be kept in step by hand with the
// definition in show_feed_detail.cpp. The segments are the path parts left after the prefix that
// the caller has matched.
std::optional<ScriptedReply> showDetailAnswer(sqlite3* db, const RecordedRequest& request, int64_t viewer, const std::vector<std::string>& segments);
// Has the signature that the kShowFeedAnswers table at the end needs for its handler.
std::optional<ScriptedReply> showDetailInboxAnswer(sqlite3* db, const DemoUser& user, const DemoInboxAnswer& answer);
// The picture paths of a show's comma-separated list, without empty ones.
std::vector<std::string> showFeedPictures(const std::string& text)
{
    // The order of the text is kept, as callers take the front picture for a preview.
    // "a.png,,b.png" gives two entries and an empty text gives none; spaces are not trimmed.
    std::vector<std::string> pictures;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!item.empty())
            pictures.push_back(item);
    return pictures;
}

// The teacher show album's requests and covers, in show_feed_album.cpp.
bool showAlbumClaims(const RecordedRequest& request);
// Like the show detail's functions, answers with an optional, which showFeedAnswer passes on
// unchanged.
std::optional<ScriptedReply> showAlbumAnswer(sqlite3* db, const RecordedRequest& request, int64_t viewer);
std::optional<ScriptedReply> showAlbumCoverPage(sqlite3* db, const RecordedRequest& request);

namespace {

using nlohmann::json;

// Paths under this prefix are cut into segments and matched by count and text in showFeedAnswer.
// The v41 paths of the route table lie outside it and have to be claimed by showAlbumClaims before
// that point.
constexpr std::string_view kShowPrefix = "/api/rest/lumo/show/v40/";
constexpr std::string_view kSharePrefix = "/api/rest/v1/share/baby_show/";
constexpr std::string_view kSearchPrefix = "/rest/search/";
constexpr std::string_view kOlderTopicsPath = "/api/rest/v3/child/show/fetch/topic";
// Page sizes of the feed's lists. The grid moves on by record time, while the searches and the
// featured list move on by a row offset.
constexpr int64_t kGridPage = 6;
constexpr int64_t kSearchPage = 10;
constexpr int64_t kFeaturedPage = 5;

std::vector<std::string> splitPictures(const std::string& text) { return showFeedPictures(text); }

// Gives an empty name when the user row is missing, so a show or reply whose sender is gone can
// still be listed.
std::string userName(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select displayName from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

std::string userPicture(sqlite3* db, int64_t userId)
{
    DemoStatement row(db, "select picture from users where id = ?", { userId });
    return row.step() ? row.text(0) : "";
}

// Expects the columns id, senderId, content, createTime, likeCount in this order. Each reply runs
// three more queries, for the viewer's like and the sender's name and picture, which suits the
// short lists it is used for here.
json replyJson(sqlite3* db, int64_t viewer, DemoStatement& row)
{
    const int64_t id = row.integer(0);
    const int64_t sender = row.integer(1);
    DemoStatement liked(db, "select 1 from show_feed_reply_likes where userId = ? and replyId = ?", { viewer, id });
    // For a guest the test on viewer ends the expression before the like query is stepped, so
    // liked is false.
    return { { "id", id }, { "senderId", sender }, { "content", row.text(2) }, { "createTime", row.integer(3) },
        { "likeCount", row.integer(4) }, { "liked", viewer != 0 && liked.step() }, { "senderName", userName(db, sender) },
        { "senderPicture", userPicture(db, sender) }, { "replySimples", json::array() } };
}

// A show of the featured list, with its first replies.
json simpleShowJson(sqlite3* db, int64_t viewer, int64_t recordId)
{
    // The inner join on children gives no row for a show whose child is missing, and the result is
    // then a null json. Purview is not tested here; featured has already chosen public shows. The
    // left join keeps a show without a channel, with an empty channel name.
    DemoStatement row(db,
                      "select s.id, s.senderId, s.content, s.label, s.channelId, s.pictures, s.flowers, c.displayName, c.birthday, "
                      "coalesce(ch.name, '') from show_feed_shows s join children c on c.id = s.childId "
                      "left join show_feed_channels ch on ch.id = s.channelId where s.id = ?",
                      { recordId });
    if (!row.step())
        return json();
    const int64_t sender = row.integer(1);
    DemoStatement liked(db, "select 1 from show_feed_likes where userId = ? and recordId = ?", { viewer, recordId });
    // Counts replies to the show itself (replyToId = 0), not answers to other replies. A count
    // query yields one row even when it finds nothing, so the result of step needs no test.
    DemoStatement replyCount(db, "select count(*) from show_feed_replies where recordId = ? and replyToId = 0", { recordId });
    replyCount.step();
    json replies = json::array();
    // The two oldest replies by id serve as a preview, while replyCount above tells the full
    // number: with 9 replies the answer holds 2 and the count 9.
    DemoStatement reply(db, "select id, senderId, content, createTime, likeCount from show_feed_replies where recordId = ? and replyToId = 0 order by id limit 2", { recordId });
    while (reply.step())
        replies.push_back(replyJson(db, viewer, reply));
    return { { "id", recordId }, { "senderId", sender }, { "senderName", userName(db, sender) }, { "senderPicture", userPicture(db, sender) },
        { "childName", row.text(7) }, { "childBirthday", row.integer(8) }, { "childInfo", row.text(7) + "的家长" },
        { "content", row.text(2) }, { "label", row.text(3) }, { "channelId", row.integer(4) }, { "channelName", row.text(9) },
        { "pictures", splitPictures(row.text(5)) }, { "likeCount", row.integer(6) }, { "replyCount", replyCount.integer(0) },
        { "liked", viewer != 0 && liked.step() }, { "replys", replies } };
}

// Row mapper for grid, tied to the column order of its query: 0 show, 1 child, 2 sender, 3
// content, 4 label, 5 pictures, 6 record time, 7 flowers, 8 child's name. A column added in the
// middle there would shift the indexes here. Purview is the constant 1 because grid selects public
// shows alone.
json childShowJson(DemoStatement& row)
{
    json pictures = json::array();
    for (const auto& picture : splitPictures(row.text(5)))
        pictures.push_back({ { "id", 0 }, { "childId", row.integer(1) }, { "childRecordId", row.integer(0) }, { "picture", picture } });
    return { { "id", row.integer(0) }, { "childId", row.integer(1) }, { "childName", row.text(8) }, { "childPicture", "" },
        { "content", row.text(3) }, { "childRecordPictures", pictures }, { "recordTime", row.integer(6) }, { "flowers", row.integer(7) },
        { "purview", 1 }, { "label", row.text(4) }, { "recorderId", row.integer(2) }, { "recorderName", "" } };
}

// Used for the index and for the route of one child's pictures. An unknown child gives a null
// json, which childPictures turns into a 404.
json childCardJson(sqlite3* db, int64_t childId)
{
    DemoStatement child(db, "select displayName, birthday, picture from children where id = ?", { childId });
    if (!child.step())
        return json();
    json pictures = json::array();
    DemoStatement shows(db, "select pictures from show_feed_shows where childId = ? and purview = 1 order by recordTime desc", { childId });
    // The limit of five is tested twice because one show can hold several pictures. With 3
    // pictures in the newest show and 4 in the next, the inner test stops after 2 of the second
    // show and the outer one ends the reading.
    while (shows.step() && pictures.size() < 5)
        for (const auto& picture : splitPictures(shows.text(0)))
            if (pictures.size() < 5)
                pictures.push_back(picture);
    return { { "childId", childId }, { "childName", child.text(0) }, { "childBirthday", child.integer(1) }, { "childPicture", child.text(2) },
        { "pictures", pictures } };
}

// The cards depend on the viewer, one for each child of whom the viewer is a guardian; the banners
// are the same for everybody.
ScriptedReply showIndex(sqlite3* db, int64_t viewer)
{
    json cards = json::array();
    DemoStatement children(db, "select childId from guardians where userId = ? order by childId", { viewer });
    while (children.step())
        cards.push_back(childCardJson(db, children.integer(0)));
    json banners = json::array();
    DemoStatement banner(db, "select imageUrl, location from show_feed_banners order by id");
    while (banner.step())
        banners.push_back({ { "imageUrl", banner.text(0) }, { "location", banner.text(1) } });
    return ScriptedReply::json({ { "childPictures", cards }, { "loopPictures", banners } });
}

ScriptedReply featured(sqlite3* db, int64_t viewer, const RecordedRequest& request)
{
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    json list = json::array();
    // With a page of 5, offset 10 gives the eleventh to fifteenth newest featured show. An offset
    // past the end gives an empty list, not an error.
    DemoStatement shows(db, "select id from show_feed_shows where featured = 1 and purview = 1 order by recordTime desc limit ? offset ?",
                        { kFeaturedPage, *offset });
    while (shows.step())
        list.push_back(simpleShowJson(db, viewer, shows.integer(0)));
    return ScriptedReply::json(list);
}

ScriptedReply grid(sqlite3* db, const RecordedRequest& request)
{
    auto schoolId = demoQueryNumber(request, "schoolId");
    auto channelId = demoQueryNumber(request, "channelId");
    // Unlike the two numbers above, whose value 0 switches a filter off, this one has no neutral
    // value: it is the upper bound of the page.
    auto recordTime = demoQueryNumber(request, "recordTime", std::nullopt);
    if (!schoolId || !channelId || !recordTime)
        return demoBadRequest("幼儿园、频道编号或记录时间不是数字");
    const bool recommend = request.queryValue("recommend") == "YES";
    // Each optional filter is written as (? = 0 or column = ?), or with '' for the label, so one
    // statement serves all combinations and such a value is bound twice. The request body is the
    // label, and an empty body means no label filter. To go on, a client sends the record time of
    // the last show it has, and the strict < leaves that show out. The left join keeps children
    // without a class when no school is asked for.
    DemoStatement shows(db,
                        "select s.id, s.childId, s.senderId, s.content, s.label, s.pictures, s.recordTime, s.flowers, c.displayName "
                        "from show_feed_shows s join children c on c.id = s.childId left join classes k on k.id = c.classId "
                        "where s.purview = 1 and s.recordTime < ? and (? = 0 or k.schoolId = ?) and (? = 0 or s.channelId = ?) "
                        "and (? = '' or s.label = ?) and (? = 0 or s.recommend = 1) order by s.recordTime desc, s.id desc",
                        { *recordTime, *schoolId, *schoolId, *channelId, *channelId, request.body, request.body, int64_t { recommend } });
    return ScriptedReply::json(demoPageOf(shows, 6, kGridPage, childShowJson));
}

// The children's rank counts the families' shows, not the teachers'.
ScriptedReply rank(sqlite3* db)
{
    json list = json::array();
    // The inner joins leave out children without a public show from a sender who is not a teacher.
    // Flowers are added up over a child's shows, so shows with 3 and 5 flowers give a total of 8,
    // and equal totals are ordered by the child's id.
    DemoStatement rows(db,
                       "select c.id, c.displayName, c.picture, c.birthday, sum(s.flowers), count(s.id) from children c "
                       "join show_feed_shows s on s.childId = c.id join users u on u.id = s.senderId "
                       "where s.purview = 1 and u.userType <> 2 group by c.id order by sum(s.flowers) desc, c.id");
    while (rows.step())
        list.push_back({ { "childId", rows.integer(0) }, { "childName", rows.text(1) }, { "childPicture", rows.text(2) },
            { "childBirthday", rows.integer(3) }, { "childRecrodPicture", "" }, { "total", rows.integer(4) }, { "sevenDayTotal", rows.integer(5) } });
    return ScriptedReply::json(list);
}

// Lists the channels from their own table, so one without public shows still appears, with empty
// images and a count of 0.
ScriptedReply topics(sqlite3* db)
{
    json list = json::array();
    DemoStatement channels(db, "select id, name from show_feed_channels order by id");
    while (channels.step()) {
        json topic { { "channelId", channels.integer(0) }, { "topicName", channels.text(1) } };
        // Collects the pictures of the whole channel, not just the first six, because
        // topicImagesCount reports the full number.
        std::vector<std::string> pictures;
        DemoStatement shows(db, "select pictures from show_feed_shows where channelId = ? and purview = 1 order by recordTime desc", { channels.integer(0) });
        while (shows.step())
            for (const auto& picture : splitPictures(shows.text(0)))
                pictures.push_back(picture);
        // The six keys topicImage1 to topicImage6 are written in every case. With 4 pictures the
        // last two are empty strings; with 9 the first six are used and the count still says 9.
        for (size_t i = 0; i < 6; ++i)
            topic["topicImage" + std::to_string(i + 1)] = i < pictures.size() ? pictures[i] : "";
        topic["topicImagesCount"] = pictures.size();
        list.push_back(topic);
    }
    return ScriptedReply::json(list);
}

// The older topic list: one topic per label of the public shows, with its
// first six pictures and the count of all of them.
ScriptedReply labelTopics(sqlite3* db)
{
    json list = json::array();
    // Labels come from the shows themselves, so a label vanishes from the list with its last
    // public show. The one with the newest show stands first, and shows without a label form no
    // topic.
    DemoStatement labels(db, "select label from show_feed_shows where purview = 1 and label <> '' group by label order by max(recordTime) desc");
    while (labels.step()) {
        json topic { { "topicName", labels.text(0) } };
        std::vector<std::string> pictures;
        DemoStatement shows(db, "select pictures from show_feed_shows where purview = 1 and label = ? order by recordTime desc", { labels.text(0) });
        while (shows.step())
            for (const auto& picture : splitPictures(shows.text(0)))
                pictures.push_back(picture);
        for (size_t i = 0; i < 6; ++i)
            topic["topicImage" + std::to_string(i + 1)] = i < pictures.size() ? pictures[i] : "";
        topic["topicImagesCount"] = pictures.size();
        list.push_back(topic);
    }
    return ScriptedReply::json(list);
}

std::optional<ScriptedReply> likeShow(sqlite3* db, int64_t viewer, int64_t recordId)
{
    // A private show is its sender's alone: to anyone else it is not there.
    DemoStatement show(db, "select flowers, senderId, case when content != '' then content else label end, pictures from show_feed_shows "
                           "where id = ? and (purview = 1 or senderId = ?)", { recordId, viewer });
    if (!show.step())
        return ScriptedReply::error(404, 404, "该数据不存在或已删除!");
    // The insert doubles as the test for a repeated like: the first adds a row, while a repeat is
    // ignored and changes nothing, which gives -1. sqlite3_changes has to be read right after this
    // insert, since a later write on the connection would replace its value. This relies on the
    // table refusing a second row for the same viewer and show.
    if (!DemoStatement(db, "insert or ignore into show_feed_likes values (?, ?)", { viewer, recordId }).run() || sqlite3_changes(db) == 0)
        return ScriptedReply::text("-1");
    // Reached for a new like only, which keeps the stored counter from growing when the same
    // viewer likes again.
    DemoStatement(db, "update show_feed_shows set flowers = flowers + 1 where id = ?", { recordId }).run();
    const auto pictures = splitPictures(show.text(3));
    // Tells the show's sender about the like, with the show's text, or its label if the text is
    // empty, and its first picture if it has one. It stands after the repeat test, so liking again
    // brings no second notice.
    demoNotify(db, { .to = show.integer(1), .from = viewer, .type = "LIKE_CHILD_RECORD", .content = {}, .dataId = recordId, .dataContent = show.text(2),
                       .dataPicture = pictures.empty() ? std::string() : pictures.front(), .source = { kDemoShowLikeSource, recordId } });
    // The row was read before the update, hence the + 1: a show that had 4 flowers answers 5.
    return ScriptedReply::text(std::to_string(show.integer(0) + 1));
}

// Works like likeShow, with -1 for a repeated like and the new count otherwise, but sends no
// notification and makes no test of purview.
std::optional<ScriptedReply> likeReply(sqlite3* db, int64_t viewer, int64_t replyId)
{
    DemoStatement reply(db, "select likeCount from show_feed_replies where id = ?", { replyId });
    if (!reply.step())
        return ScriptedReply::error(404, 404, "该评论不存在或已删除");
    if (!DemoStatement(db, "insert or ignore into show_feed_reply_likes values (?, ?)", { viewer, replyId }).run() || sqlite3_changes(db) == 0)
        return ScriptedReply::text("-1");
    DemoStatement(db, "update show_feed_replies set likeCount = likeCount + 1 where id = ?", { replyId }).run();
    return ScriptedReply::text(std::to_string(reply.integer(0) + 1));
}

std::optional<ScriptedReply> childPictures(sqlite3* db, int64_t childId)
{
    auto card = childCardJson(db, childId);
    if (card.is_null())
        return ScriptedReply::error(404, 404, "没有这个孩子");
    return ScriptedReply::json(card);
}

// Search hits by a keyword found anywhere in the name or text (instr, so
// the keyword's characters mean nothing to SQL).
json userHits(sqlite3* db, const std::string& keyword, int64_t offset, int64_t limit)
{
    json hits = json::array();
    // instr compares exactly, so upper and lower case differ, and % or _ in the keyword are
    // ordinary characters. Ordering by id keeps the pages stable from one offset to the next.
    DemoStatement rows(db, "select id, displayName, picture from users where instr(displayName, ?) > 0 order by id limit ? offset ?", { keyword, limit, offset });
    while (rows.step())
        hits.push_back({ { "id", rows.integer(0) }, { "name", rows.text(1) }, { "picture", rows.text(2) } });
    return hits;
}

// The same search as userHits over the children table, with the same result keys.
json childHits(sqlite3* db, const std::string& keyword, int64_t offset, int64_t limit)
{
    json hits = json::array();
    DemoStatement rows(db, "select id, displayName, picture from children where instr(displayName, ?) > 0 order by id limit ? offset ?", { keyword, limit, offset });
    while (rows.step())
        hits.push_back({ { "id", rows.integer(0) }, { "name", rows.text(1) }, { "picture", rows.text(2) } });
    return hits;
}

// Shows whose text holds the keyword: the viewer's own (mine) or others'.
json showHits(sqlite3* db, const std::string& keyword, int64_t viewer, bool mine, int64_t offset, int64_t limit)
{
    json hits = json::array();
    // The two texts differ just in senderId = ? against senderId <> ?, so one list of bound values
    // fits both. Both ask for purview = 1, which keeps a private show out even of its sender's own
    // hits. The label is not searched, so a show with a label and no text is not found.
    DemoStatement rows(db,
                       mine ? "select id, content, pictures, recordTime from show_feed_shows where purview = 1 and instr(content, ?) > 0 and senderId = ? "
                              "order by recordTime desc limit ? offset ?"
                            : "select id, content, pictures, recordTime from show_feed_shows where purview = 1 and instr(content, ?) > 0 and senderId <> ? "
                              "order by recordTime desc limit ? offset ?",
                       { keyword, viewer, limit, offset });
    while (rows.step()) {
        auto pictures = splitPictures(rows.text(2));
        // The first picture stands for the show, and a show without pictures gets an empty string.
        hits.push_back({ { "id", rows.integer(0) }, { "content", rows.text(1) }, { "picture", pictures.empty() ? "" : pictures.front() },
            { "create_time", rows.integer(3) } });
    }
    return hits;
}

// Topic posts of the Discover tab whose title or text holds the keyword,
// newest first, in one circle or (0) all; the posts live with the topic
// circles' tables.
json topicHits(sqlite3* db, const std::string& keyword, int64_t groupId, int64_t offset, int64_t limit)
{
    json hits = json::array();
    // Seven values are bound although the text written here holds six question marks:
    // kDemoTopicPostTime brings the first one, which takes the current time. That expression is
    // selected as shown, so the sort order and the createTime in the answer agree. Changing it or
    // the order of the conditions means changing the list of values too.
    DemoStatement rows(db,
                       (std::string("select p.id, p.title, p.content, ") + kDemoTopicPostTime
                           + " as shown, coalesce((select picture from topics_post_pictures "
                             "where postId = p.id order by sort limit 1), '') from topics_posts p where p.deleted = 0 "
                             "and (instr(p.title, ?) > 0 or instr(p.content, ?) > 0) and (? = 0 or p.circleId = ?) "
                             "order by shown desc, p.id limit ? offset ?")
                           .c_str(),
                       { demoNowMs(), keyword, keyword, groupId, groupId, limit, offset });
    while (rows.step())
        hits.push_back({ { "id", rows.integer(0) }, { "title", rows.text(1) }, { "content", rows.text(2) },
            { "createTime", rows.integer(3) }, { "picture", rows.text(4) } });
    return hits;
}

// The last path part names the kind of search and the raw request body is the keyword. The checks
// run in steps, so a kind is answered as soon as the parameters it needs have been read.
std::optional<ScriptedReply> search(sqlite3* db, const RecordedRequest& request, int64_t viewer)
{
    auto segments = demoSegments(request.path, kSearchPrefix);
    if (!segments || segments->size() != 1 || request.method != "POST")
        return std::nullopt;
    const std::string& kind = (*segments)[0];
    const std::string& keyword = request.body;
    if (keyword.empty())
        return demoBadRequest("搜索关键词不能为空");
    // The combined search gives up to three hits of each sort and is answered before groupId and
    // offset are read, so it does not depend on them. Its postSearch list is left empty; posts are
    // found through discover and topic.
    if (kind == "lumoshow")
        return ScriptedReply::json({ { "userSearch", userHits(db, keyword, 0, 3) }, { "childSearch", childHits(db, keyword, 0, 3) },
            { "mineSearch", showHits(db, keyword, viewer, true, 0, 3) }, { "otherSearch", showHits(db, keyword, viewer, false, 0, 3) },
            { "postSearch", json::array() } });
    // Checked for the remaining kinds alike, including user and child, which then make no use of
    // it. For posts, 0 means all circles.
    auto groupId = demoQueryNumber(request, "groupId");
    if (!groupId || *groupId < 0)
        return demoBadRequest("圈子编号不正确");
    // A preview from the start of both lists, so it stands before the offset is read.
    if (kind == "discover")
        return ScriptedReply::json({ { "postSearch", topicHits(db, keyword, *groupId, 0, 3) }, { "userSearch", userHits(db, keyword, 0, 3) } });
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    if (kind == "topic")
        return ScriptedReply::json(topicHits(db, keyword, *groupId, *offset, kSearchPage));
    if (kind == "user")
        return ScriptedReply::json(userHits(db, keyword, *offset, kSearchPage));
    if (kind == "child")
        return ScriptedReply::json(childHits(db, keyword, *offset, kSearchPage));
    // One call serves both kinds: the comparison gives true for the viewer's own shows and false
    // for those of others.
    if (kind == "mychildrecord" || kind == "childrecord")
        return ScriptedReply::json(showHits(db, keyword, viewer, kind == "mychildrecord", *offset, kSearchPage));
    return std::nullopt;
}

// What a guest (viewer 0) or a signed-in user asks of the feed.
std::optional<ScriptedReply> showFeedAnswer(sqlite3* db, const RecordedRequest& request, int64_t viewer)
{
    // The tests go from special paths to the general prefix. Search, album, older topics, reports
    // and sharing are settled first, because what is left must lie under kShowPrefix or goes
    // unanswered with nullopt.
    if (request.path.starts_with(kSearchPrefix))
        return search(db, request, viewer);
    if (showAlbumClaims(request))
        return showAlbumAnswer(db, request, viewer);
    if (request.path == kOlderTopicsPath)
        return request.method == "GET" ? std::optional(labelTopics(db)) : std::nullopt;
    // The dereference relies on showDetailClaimsReport accepting only paths under this prefix; for
    // another path demoSegments would have no value to give.
    if (showDetailClaimsReport(request))
        return showDetailAnswer(db, request, viewer, *demoSegments(request.path, "/api/rest/v4/report/"));
    // The path carries two parts after the prefix, but the first alone decides the key; the second
    // is required and not read.
    if (auto share = demoSegments(request.path, kSharePrefix)) {
        if (request.method != "PUT" || share->size() != 2)
            return std::nullopt;
        if (viewer == 0)
            return demoSessionExpired();
        auto recordId = demoNumber((*share)[0]);
        if (!recordId)
            return demoBadRequest("露莫秀编号不正确");
        // A show keeps the one key it was first shared with, so sharing it
        // again and again leaves no growing pile of keys.
        DemoStatement kept(db, "select shareKey from show_feed_share_keys where recordId = ?", { *recordId });
        if (kept.step())
            return ScriptedReply::text(kept.text(0));
        // ?1 is used twice, so the single bound id is looked up in both tables. A number known as
        // a show or as a growth record may be shared.
        DemoStatement known(db, "select 1 from show_feed_shows where id = ?1 union all select 1 from growth_records where id = ?1", { *recordId });
        if (!known.step())
            return ScriptedReply::error(404, 404, "没有这条成长记");
        const std::string key = demoRandomText(12);
        // Stored before it is answered, so the next request for the same record finds it in the
        // query above and returns the same key.
        DemoStatement(db, "insert into show_feed_share_keys values (?, ?)", { key, *recordId }).run();
        return ScriptedReply::text(key);
    }
    auto segments = demoSegments(request.path, kShowPrefix);
    if (!segments)
        return std::nullopt;
    const auto& s = *segments;
    const std::string& method = request.method;
    if (method == "GET" && s.size() == 1 && s[0] == "index")
        return showIndex(db, viewer);
    if (method == "GET" && s.size() == 1 && s[0] == "recommend")
        return featured(db, viewer, request);
    if (method == "POST" && s.size() == 1 && s[0] == "viewShow")
        return grid(db, request);
    if (method == "GET" && s.size() == 1 && s[0] == "rank")
        return rank(db);
    if (method == "GET" && s.size() == 1 && s[0] == "specialtopic")
        return topics(db);
    // For 7/child/pictures the id is the first part. A part that is not a number is answered as a
    // bad request instead of falling through.
    if (method == "GET" && s.size() == 3 && s[1] == "child" && s[2] == "pictures") {
        auto childId = demoNumber(s[0]);
        return childId ? childPictures(db, *childId) : demoBadRequest("孩子编号不正确");
    }
    // The method belongs to the test: a GET on the same path asks about likes and falls through to
    // showDetailAnswer below.
    const bool likeOfShow = method == "POST" && s.size() == 2 && s[1] == "liked";
    // The number of parts tells the two apart: 12/liked has two, reply/12/liked has three, and the
    // id stands first in one and second in the other.
    const bool likeOfReply = method == "POST" && s.size() == 3 && s[0] == "reply" && s[2] == "liked";
    if (likeOfShow || likeOfReply) {
        // The routes are open to guests, so the refusal has to happen here, before a like could be
        // stored under viewer 0.
        if (viewer == 0)
            return demoSessionExpired();
        auto id = demoNumber(likeOfShow ? s[0] : s[1]);
        if (!id)
            return demoBadRequest("编号不正确");
        return likeOfShow ? likeShow(db, viewer, *id) : likeReply(db, viewer, *id);
    }
    // Whatever the tests above did not take, such as detail, favourites, purview changes and
    // deletion, goes on with the same segments.
    return showDetailAnswer(db, request, viewer, s);
}

// A guest browses the feed (viewer 0); what only a signed-in user may do is
// refused to a guest as an expired session.
std::optional<ScriptedReply> showFeedRoute(const DemoCall& call)
{
    // Folds the optional user into one number, so the functions above test viewer against 0 and
    // need no user object.
    return showFeedAnswer(call.db, call.request, call.user ? call.user->id : 0);
}

std::optional<ScriptedReply> showFeedCover(const DemoCall& call)
{
    return showAlbumCoverPage(call.db, call.request);
}

// Lets requests without a session through to showFeedRoute; limits for guests are then set by the
// code that answers.
constexpr DemoAccess kGuest = DemoAccess::Anyone;

// All but the last entry lead to showFeedRoute, which works out the path again by itself. A new
// route therefore needs an entry here and a matching branch in showFeedAnswer, or in one of the
// functions it hands over to; an entry alone would end in nullopt.
constexpr DemoRoute kShowFeedRoutes[] = {
    { "GET", "/api/rest/lumo/show/v40/index", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/recommend", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/viewShow", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/rank", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/specialtopic", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/{childId}/child/pictures", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/{showId}/liked", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/reply/{replyId}/liked", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/{showId}/detail", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/{showId}/liked", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v40/reply/{showId}/list", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/{showId}/reply/create", showFeedRoute, kGuest },
    { "DELETE", "/api/rest/lumo/show/v40/reply/{replyId}/delete", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/setFavourite/{showId}", showFeedRoute, kGuest },
    { "DELETE", "/api/rest/lumo/show/v40/removeFavourite/{showId}", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v40/edit/purview/{showId}", showFeedRoute, kGuest },
    { "DELETE", "/api/rest/lumo/show/v40/delete/{showId}", showFeedRoute, kGuest },
    { "PUT", "/api/rest/v4/report/BABYSHOW/{showId}", showFeedRoute, kGuest },
    { "PUT", "/api/rest/v4/report/BABYSHOWREPLY/{replyId}", showFeedRoute, kGuest },
    { "PUT", "/api/rest/v1/share/baby_show/{showId}/{childId}", showFeedRoute, kGuest },
    { "POST", "/rest/search/lumoshow", showFeedRoute, kGuest },
    { "POST", "/rest/search/user", showFeedRoute, kGuest },
    { "POST", "/rest/search/child", showFeedRoute, kGuest },
    { "POST", "/rest/search/childrecord", showFeedRoute, kGuest },
    { "POST", "/rest/search/mychildrecord", showFeedRoute, kGuest },
    { "POST", "/rest/search/discover", showFeedRoute, kGuest },
    { "POST", "/rest/search/topic", showFeedRoute, kGuest },
    { "GET", kOlderTopicsPath, showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v41/showTeacherHouse", showFeedRoute, kGuest },
    { "GET", "/api/rest/lumo/show/v41/teacherList/{userId}", showFeedRoute, kGuest },
    { "POST", "/api/rest/lumo/show/v41/cover", showFeedRoute, kGuest },
    { "GET", "/demo/show_feed/covers/", showFeedCover, DemoAccess::Files },
};

}

// Links the kind CHILD_RECORD to showDetailInboxAnswer, so an answer given to such a message in
// the inbox is handled by the show detail's code.
constexpr DemoAnswerKind kShowFeedAnswers[] = { { "CHILD_RECORD", showDetailInboxAnswer } };

// extern is needed because a const object at namespace scope is otherwise visible in its own
// source file alone, and other files could not link to it.
extern const DemoArea kShowFeedDemoArea { .name = "show_feed", .routes = kShowFeedRoutes, .answers = kShowFeedAnswers };

}
