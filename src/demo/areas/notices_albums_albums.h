#pragma once

// The album part of the notices area's demo: an album's detail, creating a
// photo album (a class moment of type CLASS_ALBUM, then its pictures), a
// video album (the post, then its video with cover), editing either, the
// transfer's end and the moment events. Uploaded files are kept as the
// chats' files are (chat_files, served under /demo/files/).

#include "demo/demo_support.h"

#include <optional>

namespace sprout {

// A reply (like or comment) as the detail lists it (notices_albums.cpp).
nlohmann::json noticesAlbumsDemoReplyJson(sqlite3* db, int64_t replyId);

// Whether the post is in its school's archive (the kindergarten area's
// kindergarten_archive), which lists it to everyone signed in: its detail
// is read there by anyone, read-only.
bool noticesAlbumsDemoArchived(sqlite3* db, int64_t momentId);

// The album routes' handlers, listed in the area's table before the
// notices' (their creation and events share the moment paths). One that is
// not about an album passes the request on.
std::optional<ScriptedReply> noticesAlbumsDemoAlbumDetail(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoVideoPost(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoVideoUpload(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoAcknowledge(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoAlbumEdit(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoAlbumCreate(const DemoCall& call);
std::optional<ScriptedReply> noticesAlbumsDemoAlbumPicture(const DemoCall& call);

}
