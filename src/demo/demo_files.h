#pragma once

// The files the application uploads to the demo (the pictures of a growth
// record, a notice, a topic, a description page, an experience, a cover):
// kept on disk in a folder of the demo's own, one owner-only file each,
// under a name the demo makes (128 random bits, or its own number for a
// file that is replaced), never under a name a request brings, and served
// from disk. A school kept in the data home keeps its files beside it, so
// the pictures its rows name are there at the next start.

#include "demo/loopback_server.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace sprout {

// Keeps the files of the demo whose database is `db` in `folder` (made
// owner-only when missing); false when the folder cannot be made. The
// demo back end calls it as it starts, and the second as it ends.
[[nodiscard]] bool demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder);
void demoForgetFileFolder(sqlite3* db);

// Writes the bytes to a new file; its name (the random part, then
// `extension`), or nullopt when it could not be written.
std::optional<std::string> demoKeepFile(sqlite3* db, std::string_view bytes, std::string_view extension);
// Writes the bytes under a name the demo made from its own values,
// replacing the file of that name; false when it could not be written.
bool demoKeepFileAs(sqlite3* db, std::string_view name, std::string_view bytes);
// Whether a kept file has that name.
bool demoHasFile(sqlite3* db, std::string_view name);
// The kept file of that name, sent from disk; nullopt when there is none
// (a name of a shape the demo never makes included).
std::optional<ScriptedReply> demoServeFile(sqlite3* db, std::string_view name, std::string contentType);

}
