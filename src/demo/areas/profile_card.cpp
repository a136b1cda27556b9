#include "demo/areas/social.h"
#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The profile card's part of the school: a user's house profile (counters,
// follow state, whether a private chat is open, the teacher's album, the
// children's growth pictures and the latest topic posts), follow and
// unfollow (the one note of a follow, demo/areas/social.h), the follow and
// fan lists page by page, and the recommendations.

namespace sprout {

using nlohmann::json;

namespace {

constexpr int64_t kProfileCardListPage = 5;
constexpr int64_t kProfileCardTopicPosts = 3;

int64_t profileCardCount(sqlite3* db, const char* sql, const std::vector<DemoValue>& values)
{
    DemoStatement count(db, sql, values);
    return count.step() ? count.integer(0) : 0;
}

struct ProfileCardLines {
    std::string title;
    std::string description;
};

// What the lists say under a person of a school, made from the rows the
// class lists read: a teacher by the classes she teaches ("小一班老师"), a
// parent by a child ("张小明的爸爸") and its class. Nothing for a person
// with neither, who keeps the lines stored for her.
std::optional<ProfileCardLines> profileCardSchoolLines(sqlite3* db, int64_t userId)
{
    std::vector<std::string> classes;
    DemoStatement taught(db, "select c.className from teaching t join classes c on c.id = t.classId where t.userId = ? order by c.id", { userId });
    while (taught.step())
        classes.push_back(taught.text(0));
    if (!classes.empty()) {
        std::string all;
        for (const auto& name : classes)
            all += (all.empty() ? "" : "、") + name;
        return ProfileCardLines { classes.front() + "老师", all + "的老师" };
    }
    DemoStatement child(db,
        "select ch.displayName, g.relation, coalesce(c.className, '') from guardians g join children ch on ch.id = g.childId "
        "left join classes c on c.id = ch.classId where g.userId = ? order by c.id is null, ch.id limit 1",
        { userId });
    if (!child.step())
        return std::nullopt;
    const std::string relation = child.text(1);
    const char* role = relation == "FATHER" ? "的爸爸" : relation == "MOTHER" ? "的妈妈" : "的家长";
    const std::string className = child.text(2);
    return ProfileCardLines { child.text(0) + role, className.empty() ? std::string("家长") : className + "家长" };
}

ProfileCardLines profileCardLines(sqlite3* db, int64_t userId, const std::string& title, const std::string& description)
{
    if (auto school = profileCardSchoolLines(db, userId))
        return *school;
    return { title, description };
}

json profileCardPictures(sqlite3* db, const char* sql, int64_t id)
{
    json pictures = json::array();
    DemoStatement rows(db, sql, { id });
    while (rows.step())
        pictures.push_back({ { "id", rows.integer(0) }, { "picture", rows.text(1) } });
    return pictures;
}

json profileCardTopicPosts(sqlite3* db, int64_t userId, const std::string& name, const std::string& picture)
{
    json posts = json::array();
    // The topic circle owns the posts; without its table the card has none.
    DemoStatement rows(db,
        (std::string("select p.id, p.title, p.content, ") + kDemoTopicPostTime
            + " as shown, (select count(*) from topics_replies r where r.postId = p.id) "
              "from topics_posts p where p.senderId = ? and p.deleted = 0 order by shown desc, p.id limit ?")
            .c_str(),
        { demoNowMs(), userId, kProfileCardTopicPosts });
    while (rows.step()) {
        const int64_t time = rows.integer(3);
        json post = { { "id", rows.integer(0) }, { "title", rows.text(1) }, { "content", rows.text(2) }, { "createTime", time },
            { "updateTime", time }, { "commentCount", rows.integer(4) }, { "senderId", userId }, { "senderName", name },
            { "senderPicture", picture }, { "senderRole", userId == 20008 ? "SYSTEM_ADMIN" : "" }, { "best", false } };
        post["imageTextList"] = profileCardPictures(db,
            "select id, picture from topics_post_pictures where postId = ? order by sort", rows.integer(0));
        posts.push_back(post);
    }
    return posts;
}

std::optional<ScriptedReply> profileCardHouse(sqlite3* db, int64_t userId, const DemoUser& user)
{
    DemoStatement person(db, "select displayName, picture, userType from users where id = ?", { userId });
    if (!person.step())
        return ScriptedReply::error(404, 404, "没有这个用户");
    const std::string name = person.text(0);
    const std::string picture = person.text(1);
    const int64_t userType = person.integer(2);

    json reply;
    reply["userProfile"] = { { "id", userId }, { "displayName", name }, { "picture", picture }, { "userType", userType } };
    // The card's counters are the Me tab's, counted from the same rows.
    const json sum = demoUserDataSum(db, userId);
    for (const char* counter : { "myAttentionCount", "myFansCount", "levelCount" })
        reply[counter] = sum[counter];
    reply["topicPostCount"] = profileCardCount(db, "select count(*) from topics_posts where senderId = ? and deleted = 0", { userId });
    reply["favouriteCount"] = profileCardCount(db, "select count(*) from favourites where userId = ?", { userId });
    const bool follows = demoFollows(db, user.id, userId);
    reply["attentionStatus"] = follows ? "attention" : "noAttention";
    reply["chatEnable"] = userId != user.id && demoShareAClass(db, user.id, userId);

    json albums = json::array();
    if (userType == kDemoTeacherType) {
        json pictures = profileCardPictures(db, "select rowid, picture from profile_card_teacher_albums where userId = ? order by sort", userId);
        if (!pictures.empty())
            albums.push_back({ { "childId", 0 }, { "childName", name }, { "childRecordPictures", pictures } });
    }
    reply["teacherAlbum"] = albums;

    json children = json::array();
    DemoStatement rows(db,
        "select children.id, children.displayName from guardians join children on children.id = guardians.childId "
        "where guardians.userId = ? order by children.id",
        { userId });
    while (rows.step())
        children.push_back({ { "childId", rows.integer(0) }, { "childName", rows.text(1) },
            { "childRecordPictures", profileCardPictures(db,
                                         "select rowid, picture from profile_card_growth_pictures where childId = ? order by sort", rows.integer(0)) } });
    reply["houseChildItems"] = children;
    reply["topicPosts"] = profileCardTopicPosts(db, userId, name, picture);
    return ScriptedReply::json(reply);
}

// One page of a follow list: the users userId follows (fans false) or the
// users following userId, newest first, below the cursor when one is given.
ScriptedReply profileCardList(sqlite3* db, const RecordedRequest& request, const DemoUser& user, int64_t userId, bool fans)
{
    auto cursor = demoQueryNumber(request, "minDataTime");
    auto visit = demoQueryNumber(request, "updateTime");
    if (!cursor || !visit)
        return demoBadRequest("分页时间不是数字");
    const int64_t before = *cursor > 0 ? *cursor : INT64_MAX;
    const char* sql = fans
        ? "select f.userId, u.displayName, u.picture, coalesce(p.title, ''), f.followTime, 0, 0 from profile_card_follows f "
          "join users u on u.id = f.userId left join profile_card_people p on p.userId = f.userId "
          "where f.followedId = ? and f.followTime < ? order by f.followTime desc, f.userId desc"
        : "select f.followedId, u.displayName, u.picture, coalesce(p.title, ''), f.followTime, f.newItems, f.newTime "
          "from profile_card_follows f join users u on u.id = f.followedId left join profile_card_people p on p.userId = f.followedId "
          "where f.userId = ? and f.followTime < ? order by f.followTime desc, f.followedId desc";
    // New items are counted only for one's own follows: those since the
    // visit the application sends, and all of them before the first visit
    // the demo has seen (the sign-in's synchronisation stamps the stored
    // visit time with its own moment); beside the fixture's, the public
    // items the followed person published since that visit.
    const bool own = !fans && userId == user.id;
    const auto sinceAsked = demoSince(request, *visit);
    if (!sinceAsked)
        return demoBadRequest("分页时间不是数字");
    const int64_t since = *sinceAsked;
    const bool firstVisit = own && profileCardCount(db, "select count(*) from profile_card_visits where userId = ?", { user.id }) == 0;
    if (own && *cursor == 0)
        DemoStatement(db, "insert or replace into profile_card_visits (userId, visitTime) values (?, ?)", { user.id, demoStamp(db) }).run();
    // A look at one's own fans makes those there no longer new.
    if (fans && userId == user.id && *cursor == 0)
        DemoStatement(db, "insert or replace into profile_card_fan_visits (userId, visitTime) values (?, ?)", { user.id, demoStamp(db) }).run();
    DemoStatement rows(db, sql, { userId, before });
    return ScriptedReply::json(demoPageOf(rows, 4, kProfileCardListPage, [&](DemoStatement& row) -> json {
        const int64_t newItems = own ? ((firstVisit || row.integer(6) > since) ? row.integer(5) : 0) + demoNewPublicItems(db, row.integer(0), since) : 0;
        return { { "attentionUserId", row.integer(0) }, { "attentionUserName", row.text(1) },
            { "attentionUserPicture", row.text(2) }, { "attentionTitle", profileCardLines(db, row.integer(0), row.text(3), "").title },
            { "attentionSource", "" }, { "linked", "" },
            { "updateTime", row.integer(4) }, { "newestMsgCount", newItems } };
    }));
}

ScriptedReply profileCardRecommendations(sqlite3* db, const DemoUser& user)
{
    json list = json::array();
    DemoStatement rows(db,
        "select p.userId, u.displayName, u.picture, coalesce(p.description, '') from profile_card_people p join users u on u.id = p.userId "
        "where p.recommended = 1 and p.userId <> ? "
        "and p.userId not in (select followedId from profile_card_follows where userId = ?) order by p.userId",
        { user.id, user.id });
    while (rows.step())
        list.push_back({ { "attentionUserId", rows.integer(0) }, { "attentionUserName", rows.text(1) },
            { "attentionUserPicture", rows.text(2) },
            { "attentionDescription", profileCardLines(db, rows.integer(0), "", rows.text(3)).description } });
    return ScriptedReply::json(list);
}

// A follow (join) or its end (undo) of the user the path names.
std::optional<ScriptedReply> profileCardFollow(const DemoCall& call, bool undo)
{
    sqlite3* db = call.db;
    const DemoUser& user = call.signedIn();
    auto userId = call.number("userId");
    if (!userId)
        return demoNotServed(call.request);
    if (*userId == user.id || profileCardCount(db, "select count(*) from users where id = ?", { *userId }) == 0)
        return demoBadRequest("不能关注这个用户");
    if (profileCardCount(db, "select count(*) from profile_card_people where userId = ? and acceptsFollows = 0", { *userId }) > 0)
        return demoBadRequest("这个账号不接受关注");
    if (undo) {
        DemoStatement(db, "delete from profile_card_follows where userId = ? and followedId = ?", { user.id, *userId }).run();
        return ScriptedReply::text("ok");
    }
    DemoStatement(db, "insert or ignore into profile_card_follows (userId, followedId, followTime) values (?, ?, ?)",
        { user.id, *userId, demoStamp(db) })
        .run();
    return ScriptedReply::text("ok");
}

// The follow list of the user the path names: whom they follow, or their
// fans.
std::optional<ScriptedReply> profileCardListOf(const DemoCall& call, bool fans)
{
    auto userId = call.number("userId");
    if (!userId)
        return demoNotServed(call.request);
    return profileCardList(call.db, call.request, call.signedIn(), *userId, fans);
}

// The follow lists' addresses end in "/", as the service sends them.
constexpr DemoRoute kProfileCardRoutes[] = {
    { "GET", "/api/rest/v4/user/house/new/{userId}", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         auto userId = call.number("userId");
         return userId ? profileCardHouse(call.db, *userId, call.signedIn()) : demoNotServed(call.request);
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/attention/recommend", [](const DemoCall& call) -> std::optional<ScriptedReply> {
         return profileCardRecommendations(call.db, call.signedIn());
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/attention/{userId}/", [](const DemoCall& call) { return profileCardListOf(call, false); }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/user/attention/fans/{userId}/", [](const DemoCall& call) { return profileCardListOf(call, true); }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/user/attention/join/{userId}", [](const DemoCall& call) { return profileCardFollow(call, false); }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/user/attention/undo/{userId}", [](const DemoCall& call) { return profileCardFollow(call, true); }, DemoAccess::SignedIn },
};

}

extern const DemoArea kProfileCardDemoArea { .name = "profile_card", .routes = kProfileCardRoutes };

}
