/*
 * Answers the book list request when it asks for audio books, turning one page of rows from the
 * demo database into a JSON array; a request without that exact query value gets an empty reply.
 */
#include "demo/demo_support.h"

namespace sprout {

namespace {

constexpr const char* kDemoAudioBookList = "/api/rest/v4/book/list";
constexpr int64_t kDemoAudioBookPage = 10;

nlohmann::json demoAudioBookJson(const DemoStatement& row)
{
    return { { "bookId", row.integer(0) }, { "title", row.text(1) }, { "publisher", row.text(2) }, { "cover", row.text(3) },
        { "audio", true }, { "audiobook", row.text(4) } };
}

// The audio books only, the player's list of the catalogue's books with a
// reading; the catalogue itself, and the play information of its books,
// are the picture-book area's.
std::optional<ScriptedReply> demoMediaAudioBooks(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    if (request.queryValue("audiobookOnly") != "true")
        return std::nullopt;
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return ScriptedReply::error(400, 400, "分页位置不正确");
    // The offset counts rows, so 20 skips twenty and gives the 21st to the 30th, and one past the
    // end gives an empty array. demoAudioBookJson reads these columns by position, so both must
    // change together.
    DemoStatement rows(call.db, "select b.id, b.title, b.publisher, b.cover, b.audiobook from audio_books a "
                          "join picture_books_books b on b.id = a.bookId and b.audio = 1 order by a.sort limit ? offset ?",
        { kDemoAudioBookPage, *offset });
    auto list = nlohmann::json::array();
    while (rows.step())
        list.push_back(demoAudioBookJson(rows));
    return ScriptedReply::json(list);
}

constexpr DemoRoute kMediaDemoRoutes[] = {
    { "GET", kDemoAudioBookList, demoMediaAudioBooks, DemoAccess::SignedIn },
};

}

extern const DemoArea kMediaDemoArea { .name = "media", .routes = kMediaDemoRoutes };

}
