#pragma once

// The album part of the notices area's demo: an album's detail, creating a
// photo album (a class moment of type CLASS_ALBUM, then its pictures), a
// video album (the post, then its video with cover), editing either, the
// transfer's end and the moment events. Uploaded files are kept as the
// chats' files are (chat_files, served under /demo/files/).

#include "demo/demo_support.h"

#include <optional>

namespace sprout {

bool noticesAlbumsDemoAlbumClaims(const RecordedRequest& request);
// Nullopt for a request that is not about an album (a notice's creation
// goes on to the notice handlers).
// A reply (like or comment) as the detail lists it (notices_albums.cpp).
nlohmann::json noticesAlbumsDemoReplyJson(sqlite3* db, int64_t replyId);

std::optional<ScriptedReply> noticesAlbumsDemoAlbumServe(sqlite3* db, const RecordedRequest& request, const DemoUser& user);

}
