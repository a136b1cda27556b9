#pragma once

// The files people send in the demo's chats (voice messages, pictures,
// videos):
// kept in the database, and served back unsigned under "/demo/files/" as
// from a file host.

#include "demo/demo_support.h"

#include <string_view>

namespace sprout {

inline constexpr std::string_view kDemoChatFilePrefix = "/demo/files/";

extern const DemoArea kChatFilesDemoArea;

// Points the short-video recorder stand-in (settings "shortVideoInputFile"
// and "shortVideoThumbnailFile") at the demo's clip and its thumbnail in
// resources/demo/video, so a person can send a video in a demo run; a
// setting already given is kept.
void useDemoChatVideoFiles();

// The stored file of a "/demo/files/<id>.<ext>" address (anything after
// "@!" ignored, as the image host does); 404 for any other.
ScriptedReply demoChatFile(sqlite3* db, std::string_view path);

// Keeps the bytes (and a video's thumbnail) to be served under
// "/demo/files/<id>..."; the new file's id, or 0 when it could not be saved.
int64_t demoChatStoreFile(sqlite3* db, std::string_view bytes, std::optional<std::string_view> thumb = std::nullopt);

}
