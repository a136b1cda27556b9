#include "demo/demo_support.h"

namespace sprout {

namespace {

constexpr const char* kDemoAudioBookList = "/api/rest/v4/book/list";
constexpr const char* kDemoBookPlayInfo = "/api/rest/v4/book/{bookId}/playinfo";
constexpr int64_t kDemoAudioBookPage = 10;

nlohmann::json demoAudioBookJson(const DemoStatement& row)
{
    return { { "bookId", row.integer(0) }, { "title", row.text(1) }, { "publisher", row.text(2) }, { "cover", row.text(3) },
        { "audio", true }, { "audiobook", row.text(4) } };
}

// The audio books only; the picture books' list is another area's.
std::optional<ScriptedReply> demoMediaAudioBooks(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    if (request.queryValue("audiobookOnly") != "true")
        return std::nullopt;
    auto offset = demoNumber(request.queryValue("offset").value_or("0"));
    if (!offset || *offset < 0)
        return ScriptedReply::error(400, 400, "offset 不正确");
    DemoStatement rows(call.db, "select bookId, title, publisher, cover, audiobook from audio_books order by sort limit ? offset ?",
        { kDemoAudioBookPage, *offset });
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back(demoAudioBookJson(rows));
    return ScriptedReply::json(list);
}

std::optional<ScriptedReply> demoMediaPlayInfo(const DemoCall& call)
{
    auto bookId = call.number("bookId");
    if (!bookId)
        return ScriptedReply::error(400, 400, "绘本编号不正确");
    DemoStatement row(call.db, "select audioCanPlay, audiobook from audio_books where bookId = ?", { *bookId });
    // A book of the school's library passes on to the picture-book area.
    if (!row.step())
        return std::nullopt;
    return ScriptedReply::json({ { "bookId", *bookId }, { "audioCanPlay", row.integer(0) != 0 }, { "audiobook", row.text(1) } });
}

constexpr DemoRoute kMediaDemoRoutes[] = {
    { "GET", kDemoAudioBookList, demoMediaAudioBooks, DemoAccess::SignedIn },
    { "GET", kDemoBookPlayInfo, demoMediaPlayInfo, DemoAccess::SignedIn },
};

}

extern const DemoArea kMediaDemoArea { .name = "media", .routes = kMediaDemoRoutes };

}
