#pragma once

// Small owners of SQLite handles: a connection closed on destruction and a
// prepared statement finalized on destruction, with binding of SqlValues.

#include "core/store/condition.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens (creating when missing, with mode 0600) the database file.
    // On failure the connection is empty and `rc` holds the SQLite code.
    static Connection open(const std::filesystem::path& path, int& rc);
    // A handle to a connection someone else owns and closes.
    static Connection borrow(sqlite3* db)
    {
        Connection connection(db);
        connection.m_owned = false;
        return connection;
    }

    explicit operator bool() const { return m_db != nullptr; }
    sqlite3* get() const { return m_db; }
    std::string errorMessage() const;

    // Runs one statement without results (BEGIN;, COMMIT;, DDL) and returns
    // its SQLite code.
    int exec(const std::string& sql);
    void close();

private:
    explicit Connection(sqlite3* db) : m_db(db) { }
    sqlite3* m_db { nullptr };
    bool m_owned { true };
};

class Statement {
public:
    Statement(const Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_OK when the statement was prepared.
    int prepareCode() const { return m_prepareCode; }
    bool isPrepared() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    // Binds values to the placeholders from `first` (1-based) on; returns the
    // next free index, or 0 when a value could not be bound.
    int bind(const std::vector<SqlValue>& values, int first = 1);
    int step();
    void reset();

private:
    sqlite3_stmt* m_stmt { nullptr };
    int m_prepareCode { SQLITE_ERROR };
};

}
