#include "demo/demo_support.h"

namespace sprout {

namespace {

constexpr const char* kDemoAudioBookList = "/api/rest/v4/book/list";
constexpr const char* kDemoBookPrefix = "/api/rest/v4/book/";
constexpr int64_t kDemoAudioBookPage = 10;

nlohmann::json demoAudioBookJson(const DemoStatement& row)
{
    return { { "bookId", row.integer(0) }, { "title", row.text(1) }, { "publisher", row.text(2) }, { "cover", row.text(3) },
        { "audio", true }, { "audiobook", row.text(4) } };
}

bool demoMediaClaims(const RecordedRequest& request)
{
    if (request.method != "GET")
        return false;
    if (request.path == kDemoAudioBookList)
        return request.queryValue("audiobookOnly") == "true";
    auto segments = demoSegments(request.path, kDemoBookPrefix);
    return segments && segments->size() == 2 && (*segments)[1] == "playinfo";
}

std::optional<ScriptedReply> demoMediaServe(sqlite3* db, const RecordedRequest& request, const DemoUser&)
{
    if (request.path == kDemoAudioBookList) {
        auto offset = demoNumber(request.queryValue("offset").value_or("0"));
        if (!offset || *offset < 0)
            return ScriptedReply::error(400, 400, "offset 不正确");
        DemoStatement rows(db, "select bookId, title, publisher, cover, audiobook from audio_books order by sort limit ? offset ?",
            { kDemoAudioBookPage, *offset });
        auto list = nlohmann::json::array();
        while (rows.step())
            list.push_back(demoAudioBookJson(rows));
        return ScriptedReply::json(list);
    }
    auto segments = demoSegments(request.path, kDemoBookPrefix);
    auto bookId = segments ? demoNumber((*segments)[0]) : std::nullopt;
    if (!bookId)
        return ScriptedReply::error(400, 400, "绘本编号不正确");
    DemoStatement row(db, "select audioCanPlay, audiobook from audio_books where bookId = ?", { *bookId });
    if (!row.step())
        return ScriptedReply::error(404, 404, "没有这本绘本");
    return ScriptedReply::json({ { "bookId", *bookId }, { "audioCanPlay", row.integer(0) != 0 }, { "audiobook", row.text(1) } });
}

}

extern const DemoArea kMediaDemoArea { "media", demoMediaClaims, demoMediaServe };

}
