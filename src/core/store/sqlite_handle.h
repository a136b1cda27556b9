#pragma once

// Small owners of SQLite handles: a connection closed on destruction, a
// prepared statement finalized on destruction (or handed back to the cache
// it came from), with binding of SqlValues, and the cache of one
// connection's statements.

#include "core/store/condition.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The statements one connection has prepared, by their text, kept for the
// next operation that runs the same text: the store runs a few dozen texts
// over and over, and preparing one costs as much as running it. Used only by
// whoever holds the connection; clear it before the connection closes.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement of the text, prepared on first use; null (with the code
    // in `rc`) when it cannot be prepared or is in use already (the caller
    // then prepares one of its own).
    sqlite3_stmt* acquire(sqlite3* db, std::string_view sql, int& rc);
    // Hands a statement back, reset and unbound.
    void release(sqlite3_stmt* statement);
    void clear();
    size_t size() const { return m_entries.size(); }

    // Texts beyond this many are prepared for one use only: a caller that
    // builds texts from changing counts must not grow the cache for ever.
    static constexpr size_t kLimit = 200;

private:
    struct Entry {
        sqlite3_stmt* statement { nullptr };
        bool inUse { false };
    };
    std::unordered_map<std::string, Entry> m_entries;
};

class Statement {
public:
    Statement(const Connection& connection, std::string_view sql);
    // Takes the statement from the cache when it can, else prepares its own.
    Statement(StatementCache* cache, const Connection& connection, std::string_view sql);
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
    void prepare(const Connection& connection, std::string_view sql);

    sqlite3_stmt* m_stmt { nullptr };
    int m_prepareCode { SQLITE_ERROR };
    StatementCache* m_cache { nullptr }; // set when m_stmt came from it
};

}
