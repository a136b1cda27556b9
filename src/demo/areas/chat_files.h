#pragma once

// The files people send in the demo (chat voice messages, pictures and
// videos; children's, profile, album and task pictures): kept in the
// database and served back under "/demo/files/" as from a file host, each
// while a row names it.
//
// The application fetches these addresses as plain GETs, with no session
// and no signature (image loader, file download), so the address itself is
// the permission: each file is named by 128 random bits, handed only to
// those the message, child or album reaches. A request that does name a
// user (a "sessionKey") is served only when that user may see the file.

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

// The stored file of a "/demo/files/<name>.<ext>" address (anything after
// "@!" ignored, as the image host does); 404 for any other. With a viewer
// (the user a request's session names), 403 when the file went with a
// message or a child the viewer may not see.
ScriptedReply demoChatFile(sqlite3* db, std::string_view path, const DemoUser* viewer = nullptr);

// Keeps the bytes `owner` sent (and a video's thumbnail) under a new name;
// the file's address ("/demo/files/<name>" and `extension`: ".jpg", ".amr"
// or ".mp4"; a video's thumbnail is served at the video's address with
// "_thumb" added), or nullopt when it could not be saved. They count
// against what the person and the demo may keep in uploads (demo_files.h),
// past which DemoUploadRefused is thrown, and go once no message, person,
// child, album, task or help-desk message names the address.
std::optional<std::string> demoChatStoreFile(sqlite3* db, int64_t owner, std::string_view bytes, std::string_view extension,
    std::optional<std::string_view> thumb = std::nullopt);

}
