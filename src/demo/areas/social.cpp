#include "demo/areas/social.h"

namespace sprout {

using nlohmann::json;

namespace {

int64_t socialCount(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    DemoStatement count(db, sql, values);
    return count.step() ? count.integer(0) : 0;
}

// A post's row is named by the post and its sender, a show's (of the show
// feed, or a growth record opened as a show) by its text (its label when it
// has none) and its child and sender; teacher news, of
// which the demo keeps no rows, by the texts stored with the favourite.
constexpr const char* kFavouriteRows = R"(
select f.id, f.favouriteId, f.type,
    case f.type when 'TOPIC_POST' then '育儿话题' when 'CHILD_RECORD' then '露莫秀' else '资讯' end,
    case f.type when 'TOPIC_POST' then coalesce(p.title, f.title)
        when 'CHILD_RECORD' then coalesce(nullif(s.content, ''), nullif(s.label, ''), nullif(g.content, ''), nullif(g.label, ''),
            sc.displayName, f.title) else f.title end,
    case f.type when 'TOPIC_POST' then coalesce(p.content, f.content)
        when 'CHILD_RECORD' then coalesce(sc.displayName, f.content) else f.content end,
    case f.type when 'TOPIC_POST' then coalesce((select picture from topics_post_pictures where postId = p.id order by sort limit 1), f.picture)
        when 'CHILD_RECORD' then coalesce(case when instr(s.pictures, ',') > 0 then substr(s.pictures, 1, instr(s.pictures, ',') - 1)
            else s.pictures end, (select picture from growth_record_pictures where recordId = g.id order by sort limit 1), f.picture)
        else f.picture end,
    coalesce(pu.displayName, su.displayName, f.favouriteUserName),
    coalesce(pu.picture, su.picture, f.favouriteUserPicture),
    f.updateTime
from favourites f
left join topics_posts p on f.type = 'TOPIC_POST' and p.id = f.favouriteId
left join users pu on pu.id = p.senderId
left join show_feed_shows s on f.type = 'CHILD_RECORD' and s.id = f.favouriteId
left join growth_records g on f.type = 'CHILD_RECORD' and s.id is null and g.id = f.favouriteId
left join children sc on sc.id = coalesce(s.childId, g.childId)
left join users su on su.id = coalesce(s.senderId, g.recorderId)
where f.userId = ? and (? = 0 or f.id < ?) order by f.id desc limit ?)";

}

bool demoFollows(sqlite3* db, int64_t userId, int64_t followedId)
{
    return socialCount(db, "select count(*) from profile_card_follows where userId = ? and followedId = ?", { userId, followedId }) > 0;
}

json demoUserDataSum(sqlite3* db, int64_t userId)
{
    json sum;
    sum["myAttentionCount"] = socialCount(db, "select count(*) from profile_card_follows where userId = ?", { userId });
    sum["myFansCount"] = socialCount(db, "select count(*) from profile_card_follows where followedId = ?", { userId });
    // Before the first look at the follow list all its new items are new,
    // as the list itself shows them.
    int64_t published = 0;
    DemoStatement followed(db, "select f.followedId, coalesce(v.visitTime, 0) from profile_card_follows f "
                               "left join profile_card_visits v on v.userId = f.userId where f.userId = ?", { userId });
    while (followed.step())
        published += demoNewPublicItems(db, followed.integer(0), followed.integer(1));
    sum["attentionMoment"] = published + socialCount(db,
        "select coalesce(sum(f.newItems), 0) from profile_card_follows f left join profile_card_visits v on v.userId = f.userId "
        "where f.userId = ? and (v.visitTime is null or f.newTime > v.visitTime)",
        { userId });
    sum["myFansAddCount"] = socialCount(db,
        "select count(*) from profile_card_follows f left join profile_card_fan_visits v on v.userId = f.followedId "
        "where f.followedId = ? and f.followTime > coalesce(v.visitTime, 0)",
        { userId });
    DemoStatement level(db, "select levelCount, levelAddCount from me_settings_levels where userId = ?", { userId });
    const bool hasLevel = level.step();
    sum["levelCount"] = hasLevel ? level.integer(0) : 0;
    sum["levelAddCount"] = hasLevel ? level.integer(1) : 0;
    return sum;
}

int64_t demoNewPublicItems(sqlite3* db, int64_t userId, int64_t since)
{
    // A record or topic post published now is stamped with its moment; the
    // fixture's carry none, so only what was published since it was seeded
    // is new.
    const int64_t after = std::max<int64_t>(since, 0);
    return socialCount(db, "select count(*) from growth_records where recorderId = ? and purview = 1 and createTime > ?", { userId, after })
        + socialCount(db, "select count(*) from topics_posts where senderId = ? and deleted = 0 and createTime > ?", { userId, after });
}

json demoFavouritesPage(sqlite3* db, int64_t userId, int64_t below, int64_t pageSize)
{
    json page = json::array();
    DemoStatement rows(db, kFavouriteRows, { userId, below, below, pageSize });
    while (rows.step())
        page.push_back({ { "id", rows.integer(0) }, { "favouriteId", rows.integer(1) }, { "userId", userId }, { "type", rows.text(2) },
            { "typeName", rows.text(3) }, { "title", rows.text(4) }, { "content", rows.text(5) }, { "picture", rows.text(6) },
            { "favouriteUserName", rows.text(7) }, { "favouriteUserPicture", rows.text(8) }, { "updateTime", rows.integer(9) },
            { "createTime", rows.integer(9) } });
    return page;
}

bool demoIsFavourite(sqlite3* db, int64_t userId, const std::string& type, int64_t itemId)
{
    return socialCount(db, "select count(*) from favourites where userId = ? and type = ? and favouriteId = ?", { userId, type, itemId }) > 0;
}

void demoSetFavourite(sqlite3* db, int64_t userId, const std::string& type, int64_t itemId, bool favourite)
{
    if (favourite)
        DemoStatement(db, "insert or ignore into favourites (userId, type, favouriteId, updateTime) values (?, ?, ?, ?)",
            { userId, type, itemId, demoStamp(db) })
            .run();
    else
        DemoStatement(db, "delete from favourites where userId = ? and type = ? and favouriteId = ?", { userId, type, itemId }).run();
}

void demoDropFavourites(sqlite3* db, const std::string& type, int64_t itemId)
{
    DemoStatement(db, "delete from favourites where type = ? and favouriteId = ?", { type, itemId }).run();
}

ScriptedReply demoDeleteFavourite(sqlite3* db, const DemoUser& user, int64_t id)
{
    DemoStatement favourite(db, "select userId from favourites where id = ?", { id });
    if (!favourite.step())
        return ScriptedReply::error(404, 404, "收藏不存在");
    if (favourite.integer(0) != user.id)
        return demoForbidden();
    DemoStatement(db, "delete from favourites where id = ?", { id }).run();
    return ScriptedReply::text("ok");
}

void demoNotify(sqlite3* db, const DemoInboxNote& note)
{
    if (note.to == 0 || note.to == note.from)
        return;
    // Fresh: the fetch that brings it stamps it, as the inbox's own waiting
    // messages are, so it is newer than anything the phone holds. The phone
    // asks for the messages after the newest id it holds, so an id is never
    // given again, not even that of the newest message once deleted.
    const int64_t now = demoStamp(db);
    const int64_t id = demoNextId(db, kDemoInboxIds);
    if (id == 0)
        return;
    DemoStatement(db,
        "insert into inbox_messages (id, userId, senderId, senderName, senderPicture, createTime, content, dataId, dataContent, dataPicture, "
        "type, category, replyable, fresh, updateTime, commentId, sourceKind, sourceId) "
        "select ?, ?, id, displayName, picture, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ? from users where id = ?",
        { id, note.to, now, note.content, note.dataId, note.dataContent, note.dataPicture, std::string(note.type), std::string(note.category),
            int64_t { std::string_view(note.category) == "USER_MESSAGE" && !std::string_view(note.type).starts_with("LIKE_")
                && std::string_view(note.type) != "SYSTEM_MESSAGE" },
            now, note.commentId, std::string(note.source.kind), note.source.id, note.from })
        .run();
}

void demoTakeBack(sqlite3* db, const char* kind, const char* ids, const std::vector<DemoValue>& values, int64_t from)
{
    // Fresh: not yet brought by its owner's fetch, which clears the mark.
    // The source's own values come first, then the kind and the sender.
    std::vector<DemoValue> all = values;
    all.insert(all.end(), { std::string(kind), from, from });
    const std::string at = std::to_string(values.size() + 1);
    DemoStatement(db, (std::string("delete from inbox_messages where fresh = 1 and sourceId in (") + ids + ") and sourceKind = ?" + at
                          + " and (?" + std::to_string(values.size() + 2) + " = 0 or senderId = ?" + std::to_string(values.size() + 3) + ")")
                          .c_str(),
        all)
        .run();
}

void demoTakeBack(sqlite3* db, const DemoInboxSource& source, int64_t from)
{
    demoTakeBack(db, source.kind, "select ?1", { source.id }, from);
}

}
