// The teacher show album in the demo: a teacher's album header
// ("/lumo/show/v41/showTeacherHouse"), the teacher's shows newest first and
// paged by record time ("/lumo/show/v41/teacherList/{userId}"), and the
// album cover a teacher uploads ("/lumo/show/v41/cover"), served back from
// "/demo/show_feed/covers/". A private show is listed to its sender only.

#include "demo/demo_files.h"
#include "demo/demo_support.h"

#include <string>
#include <vector>

namespace sprout {

// In show_feed.cpp.
std::vector<std::string> showFeedPictures(const std::string& text);

namespace {

using nlohmann::json;

constexpr std::string_view kAlbumPrefix = "/api/rest/lumo/show/v41/";
constexpr std::string_view kCoverPagePrefix = "/demo/show_feed/covers/";
// Shows per page. The bare 5 next to it in teacherList is the position of recordTime among the
// selected columns, so the two numbers change independently.
constexpr int64_t kAlbumPage = 5;

// A teacher's one cover among the demo's files, named by the teacher's
// number: a new one replaces it.
std::string coverFileName(int64_t userId)
{
    // Teacher 7 gets "cover-7.jpg". uploadCover stores under this name, while teacherHouse and
    // showAlbumCoverPage look it up, so all three must keep building it here.
    return "cover-" + std::to_string(userId) + ".jpg";
}

ScriptedReply teacherHouse(sqlite3* db, const RecordedRequest& request)
{
    auto userId = demoQueryNumber(request, "userId", std::nullopt);
    if (!userId)
        return demoBadRequest("用户编号不是数字");
    DemoStatement user(db, "select displayName, picture from users where id = ?", { *userId });
    if (!user.step())
        return ScriptedReply::error(404, 404, "没有这位老师");
    // An aggregate without grouping yields one row even for a teacher with no shows, and coalesce
    // turns the null sum into 0. Private shows stay out of both totals even when teachers open
    // their own album, since the viewer is not passed in here.
    DemoStatement counts(db, "select count(*), coalesce(sum(flowers), 0) from show_feed_shows where senderId = ? and purview = 1", { *userId });
    counts.step();
    std::string cover;
    // The public address differs from the stored name: "cover-7.jpg" is announced as
    // "/demo/show_feed/covers/7.jpg". With no upload yet, coverPicture stays an empty string.
    if (demoHasFile(db, coverFileName(*userId)))
        cover = std::string(kCoverPagePrefix) + std::to_string(*userId) + ".jpg";
    return ScriptedReply::json({ { "userId", *userId }, { "userName", user.text(0) }, { "userPicture", user.text(1) }, { "coverPicture", cover },
        { "replyCount", 0 }, { "flowerCount", counts.integer(1) }, { "visitorCount", 0 }, { "levelCount", counts.integer(0) } });
}

ScriptedReply teacherList(sqlite3* db, const RecordedRequest& request, int64_t viewer, const std::string& userText)
{
    auto userId = demoNumber(userText);
    auto recordTime = demoQueryNumber(request, "recordTime");
    if (!userId || !recordTime || *recordTime < 0)
        return demoBadRequest("用户编号或记录时间不是数字");
    // A recordTime of 0 starts at the newest show; any other value lists only strictly earlier
    // shows, so the show whose time is sent back is not repeated. The second senderId test lets
    // private shows through when the viewer is the teacher. The values bind by position, which is
    // why recordTime is given twice.
    DemoStatement shows(db,
                        "select id, childId, content, label, pictures, recordTime, purview, flowers from show_feed_shows "
                        "where senderId = ? and (purview = 1 or senderId = ?) and (? = 0 or recordTime < ?) "
                        "order by recordTime desc, id desc",
                        { *userId, viewer, *recordTime, *recordTime });
    // Every row has the same sender, so the name is read once before paging. An unknown teacher
    // gives an empty name here, where teacherHouse answers 404.
    const std::string senderName = [&] {
        DemoStatement user(db, "select displayName from users where id = ?", { *userId });
        return user.step() ? user.text(0) : std::string();
    }();
    return ScriptedReply::json(demoPageOf(shows, 5, kAlbumPage, [&](DemoStatement& row) -> json {
        json pictures = json::array();
        for (const auto& picture : showFeedPictures(row.text(4)))
            pictures.push_back({ { "id", 0 }, { "childId", row.integer(1) }, { "childRecordId", row.integer(0) }, { "picture", picture } });
        return { { "id", row.integer(0) }, { "childId", row.integer(1) }, { "content", row.text(2) }, { "recorderType", 2 },
            { "recorderId", *userId }, { "recordTime", row.integer(5) }, { "purview", row.integer(6) }, { "flowers", row.integer(7) },
            { "height", 0 }, { "weight", 0 }, { "pictureCount", pictures.size() }, { "label", row.text(3) }, { "recorderName", senderName },
            { "childRecordPictures", pictures } };
    }));
}

ScriptedReply uploadCover(sqlite3* db, const RecordedRequest& request, int64_t viewer)
{
    // The loop does not stop at a match, so the last part named "picture" wins. The pointer refers
    // into request.parts and is valid only as long as the request is.
    const RecordedPart* picture = nullptr;
    for (const auto& part : request.parts)
        if (part.name == "picture")
            picture = &part;
    if (!request.multipartValid || !picture || picture->content.empty())
        return demoBadRequest("没有收到封面");
    // The name comes from the signed-in viewer, not from the request, so an upload can replace
    // only the viewer's own cover.
    demoKeepFileAs(db, viewer, coverFileName(viewer), picture->content);
    return ScriptedReply::text("ok");
}

}

// Only the path is examined, not the method. A GET for "cover" is therefore claimed here, yet
// showAlbumAnswer returns nothing for it.
bool showAlbumClaims(const RecordedRequest& request)
{
    auto segments = demoSegments(request.path, kAlbumPrefix);
    if (!segments)
        return false;
    const auto& s = *segments;
    return (s.size() == 1 && (s[0] == "showTeacherHouse" || s[0] == "cover")) || (s.size() == 2 && s[0] == "teacherList");
}

// A guest (viewer 0) reads albums; only a signed-in user uploads a cover.
std::optional<ScriptedReply> showAlbumAnswer(sqlite3* db, const RecordedRequest& request, int64_t viewer)
{
    auto segments = demoSegments(request.path, kAlbumPrefix);
    if (!segments)
        return std::nullopt;
    const auto& s = *segments;
    if (request.method == "GET" && s.size() == 1 && s[0] == "showTeacherHouse")
        return teacherHouse(db, request);
    if (request.method == "GET" && s.size() == 2 && s[0] == "teacherList")
        return teacherList(db, request, viewer, s[1]);
    if (request.method == "POST" && s.size() == 1 && s[0] == "cover")
        return viewer == 0 ? demoSessionExpired() : uploadCover(db, request, viewer);
    return std::nullopt;
}

std::optional<ScriptedReply> showAlbumCoverPage(sqlite3* db, const RecordedRequest& request)
{
    if (request.method != "GET" || !request.path.starts_with(kCoverPagePrefix))
        return std::nullopt;
    std::string name = request.path.substr(kCoverPagePrefix.size());
    // For "7.jpg@!small" this leaves "7.jpg", and the next line takes "7". Without "@!" or a dot,
    // find gives npos and substr keeps the whole text. The extension is not compared, so "7.png"
    // leads to the same file.
    name = name.substr(0, name.find("@!"));
    auto userId = demoNumber(name.substr(0, name.find('.')));
    // A name that is no number and a teacher without a cover both end in the 404 below.
    if (auto file = userId ? demoServeFile(db, coverFileName(*userId), "image/jpeg") : std::nullopt)
        return file;
    return ScriptedReply::error(404, 404, "没有这张封面");
}

}
