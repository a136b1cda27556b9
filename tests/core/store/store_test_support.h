#pragma once

// Shared set-up of the store tests. Every test starts with a data home of its
// own and the store's files closed, so the store starts unprepared.

#include "core/model/login_result_info.h"
#include "core/store/db_manager.h"

#include "platform/foundation/paths.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sprout::testing {

// Stores a signed-in login row for the user and forgets the prepared user
// file, as sign-in does.
inline void signIn(int64_t userId)
{
    auto& db = DBManager::sharedInstance();
    LoginResultInfo row;
    row.userId = userId;
    row.isLogined = 1;
    row.sessionKey = "key";
    (void)db.cleanTableData<LoginResultInfo>();
    (void)db.saveData(row);
    db.enterLogoffState();
}

// Runs statements on a database file directly, outside the store.
inline void execRaw(const std::filesystem::path& path, const std::vector<std::string>& statements)
{
    std::filesystem::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (const auto& sql : statements) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error(sql + ": " + message);
        }
    }
    sqlite3_close(db);
}

// The rows of a query as texts, one vector per row.
inline std::vector<std::vector<std::string>> queryRaw(const std::filesystem::path& path, const std::string& sql)
{
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

inline std::string tableSQL(const std::filesystem::path& path, const std::string& table)
{
    auto rows = queryRaw(path, "select sql from sqlite_master where type='table' and name='" + table + "'");
    return rows.empty() ? std::string() : rows[0][0];
}

}
