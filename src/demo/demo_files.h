#pragma once

// The files the application uploads to the demo (the pictures of a growth
// record, a notice, a topic, a description page, an experience, a cover):
// kept on disk in a folder of the demo's own, one owner-only file each,
// under a name the demo makes (128 random bits, or its own number for a
// file that is replaced), never under a name a request brings, and served
// from disk. A school kept in the data home keeps its files beside it, so
// the pictures its rows name are there at the next start.
//
// A file lives as long as a row names it: each kept file is counted by the
// rows of the columns its kind names (the database's triggers keep the
// count), and once a request has ended, a file no row names any more (its
// record deleted, its cover replaced, its request undone) is removed.
//
// What one person and the whole demo keep is bounded (the settings
// "demoUploadBytesPerPerson" and "demoUploadBytesInAll"); an upload past
// either bound is refused with 507 and a text the application shows. The
// chat's files, kept in the database, count against the same bounds.

#include "demo/loopback_server.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace sprout {

// What a person may keep in uploads, and the whole demo, unless the
// settings say otherwise: far more than the pictures of a long try of the
// demo, far less than a disk.
inline constexpr int64_t kDemoUploadBytesPerPerson = int64_t(256) << 20;
inline constexpr int64_t kDemoUploadBytesInAll = int64_t(1) << 30;

// Thrown when an upload cannot be kept (past a bound, or the disk failed):
// the demo answers the request with `reply` and undoes what it changed.
struct DemoUploadRefused {
    ScriptedReply reply;
};

// A column whose rows name uploaded files by their address.
struct DemoFileColumn {
    const char* table;
    const char* column;
};

// How an area's uploads are addressed, and which rows name them.
struct DemoUploadKind {
    std::string_view prefix;     // the address up to the file's name
    std::string_view extension;  // of the file itself
    std::string_view suffix;     // what the address adds after the file's name
    std::span<const DemoFileColumn> namedBy;
};

// Keeps the files of the demo whose database is `db` in `folder` (made
// owner-only when missing); the reason when it cannot, a symbolic link in
// the folder's place included: what a link points to is not the demo's to
// change. The demo back end calls it as it starts, and the second as it
// ends.
[[nodiscard]] std::optional<std::string> demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder);
void demoForgetFileFolder(sqlite3* db);

// Writes the bytes `owner` uploaded to a new file and gives its address;
// throws DemoUploadRefused past a bound or when it cannot be written. The
// file goes once no row of the kind's columns names the address at the end
// of the request.
std::string demoKeepUpload(sqlite3* db, int64_t owner, const DemoUploadKind& kind, std::string_view bytes);
// Writes the bytes under a name the demo made from its own values,
// replacing the file of that name (kept until it is replaced again);
// throws DemoUploadRefused as demoKeepUpload.
void demoKeepFileAs(sqlite3* db, int64_t owner, std::string_view name, std::string_view bytes);
// Counts bytes `owner` keeps elsewhere (a chat's file in the database)
// under `name` against the bounds; throws DemoUploadRefused past one.
void demoCountKeptBytes(sqlite3* db, int64_t owner, std::string_view name, size_t bytes);
// Removes the files no row names any more, and those kept by a request
// that was undone. The demo calls it after each request, the database
// locked.
void demoSweepFiles(sqlite3* db) noexcept;

// Whether a kept file has that name.
bool demoHasFile(sqlite3* db, std::string_view name);
// The kept file of that name, sent from disk; nullopt when there is none
// (a name of a shape the demo never makes included).
std::optional<ScriptedReply> demoServeFile(sqlite3* db, std::string_view name, std::string contentType);

}
