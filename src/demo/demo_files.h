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
// "demoUploadBytesPerPerson" and "demoUploadBytesInAll"); an account just
// made, not yet a member of a school, has a small share of its own
// ("demoUploadBytesPerNewcomer"), and such accounts together an eighth of
// the whole. An upload past a bound is refused with 507 and a text the
// application shows. The chat's files, kept in the database, are listed
// and bounded the same way.

#include "demo/demo_support.h"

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
// What an account keeps until it is used as a member of a school (it
// teaches or heads one, or has a child in a class): registering costs a
// stranger nothing, so new accounts may not take the school's room.
inline constexpr int64_t kDemoUploadBytesPerNewcomer = int64_t(16) << 20;

// Thrown when an upload cannot be kept (past a bound, or the disk failed):
// the demo answers the request with `reply` and undoes what it changed.
struct DemoUploadRefused {
    ScriptedReply reply;
};

// The reason the demo cannot keep its files at `folder` and the way out
// (a file, a symbolic link or a folder it cannot read in the place of its
// folder: none of them is the demo's to remove or change); nullopt when the
// folder is there or nothing is.
[[nodiscard]] std::optional<std::string> demoFileFolderRefusal(const std::filesystem::path& folder);
// Empties the folder of a school made afresh of the files the demo makes
// (names of its own shape), leaving anything else there as it is; the
// reason when the folder is not the demo's to use.
[[nodiscard]] std::optional<std::string> demoClearFileFolder(const std::filesystem::path& folder);

// Keeps the files of the demo whose database is `db` in `folder` (made
// owner-only when missing); the reason when it cannot (see
// demoFileFolderRefusal). `kinds` are every kind of file the areas keep:
// their columns count the files they name from now on, files of a school
// kept from before that rows name are listed (nobody's share), and files
// no row names go. The demo back end calls it as it starts, and the
// second as it ends.
[[nodiscard]] std::optional<std::string> demoUseFileFolder(sqlite3* db, const std::filesystem::path& folder,
    std::span<const DemoUploadKind> kinds = {});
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
// Lists a file of a kind kept in its table (`name` the row's, `address`
// what rows name it by) as `owner`'s, of `bytes`, against the bounds;
// throws DemoUploadRefused past one. Its row goes when the file does.
void demoListKeptUpload(sqlite3* db, int64_t owner, const DemoUploadKind& kind, std::string_view name,
    std::string_view address, size_t bytes);
// What `owner` may keep in uploads: a member's share, or a newcomer's.
int64_t demoUploadShareOf(sqlite3* db, int64_t owner);

// A bound of the demo's from its setting (the environment's
// SPROUT_DEMO_... as any setting); `fallback` when the setting is missing
// or no positive number.
int64_t demoBoundSetting(std::string_view key, int64_t fallback);
// The bytes the kept file of that address counts; 0 for none.
int64_t demoUploadBytesOf(sqlite3* db, std::string_view address);
// Removes the files no row names any more, and those kept by a request
// that was undone. The demo calls it after each request, the database
// locked; a handler may call it before it keeps a file of its own, so
// that what it let go of no longer counts against the bounds.
void demoSweepFiles(sqlite3* db) noexcept;

// Whether a kept file has that name.
bool demoHasFile(sqlite3* db, std::string_view name);
// The kept file of that name, sent from disk; nullopt when there is none
// (a name of a shape the demo never makes included). For the files the
// demo names by its own values.
std::optional<ScriptedReply> demoServeFile(sqlite3* db, std::string_view name, std::string contentType);
// The upload of that name sent from disk, only when it is a file of that
// kind (listed under the kind's address): a file is served under the
// prefix of the area that keeps it, with that area's checks, and no other.
std::optional<ScriptedReply> demoServeUpload(sqlite3* db, const DemoUploadKind& kind, std::string_view name, std::string contentType);

}
