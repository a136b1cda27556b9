#include "core/store/sqlite_handle.h"

#include "platform/foundation/paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sprout {

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : m_db(other.m_db)
    , m_owned(other.m_owned)
{
    other.m_db = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_owned = other.m_owned;
        other.m_db = nullptr;
    }
    return *this;
}

namespace {

// The file in the folder its path names, with every link on the way to
// that folder followed: a data home or Documents/ that is a link to a
// folder elsewhere is used where it leads (SQLite refuses a path through
// a link), while the file itself is never a link.
std::filesystem::path inResolvedFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::canonical(path.parent_path().empty() ? "." : path.parent_path(), ec);
    return ec ? path : folder / path.filename();
}

}

Connection Connection::open(const std::filesystem::path& named, int& rc)
{
    const std::filesystem::path path = inResolvedFolder(named);
    // The file is made (or narrowed) to owner-only before SQLite opens it;
    // SQLite gives its journal files the same mode. A link in the file's
    // place is neither narrowed nor opened: what it points to is not ours.
    int fd = platform::openPrivateFile(path, O_RDWR);
    if (fd < 0 && errno == ELOOP) {
        rc = SQLITE_CANTOPEN;
        return Connection();
    }
    if (fd >= 0)
        ::close(fd);
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                         nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return Connection();
    }
    sqlite3_busy_timeout(db, 5000);
    // With a write-ahead log a commit appends to the log without waiting for
    // the disk; the file stays consistent after a crash, and at worst the
    // last commits are lost on power failure, which the next sync restores.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    return Connection(db);
}

std::string Connection::errorMessage() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no connection";
}

int Connection::exec(const std::string& sql)
{
    if (!m_db)
        return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
}

void Connection::close()
{
    if (m_db && m_owned)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_owned = true;
}

Statement::Statement(const Connection& connection, std::string_view sql)
{
    prepare(connection, sql);
}

void Statement::prepare(const Connection& connection, std::string_view sql)
{
    if (!connection) {
        m_prepareCode = SQLITE_MISUSE;
        return;
    }
    m_prepareCode = sqlite3_prepare_v2(connection.get(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (m_prepareCode == SQLITE_OK && !m_stmt)
        m_prepareCode = SQLITE_ERROR; // an empty text prepares to nothing
}

Statement::Statement(StatementCache* cache, const Connection& connection, std::string_view sql)
{
    if (cache && connection) {
        m_stmt = cache->acquire(connection.get(), sql, m_prepareCode);
        if (m_stmt) {
            m_cache = cache;
            return;
        }
    }
    prepare(connection, sql);
}

Statement::~Statement()
{
    if (m_cache)
        m_cache->release(m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

sqlite3_stmt* StatementCache::acquire(sqlite3* db, std::string_view sql, int& rc)
{
    auto it = m_entries.find(std::string(sql));
    if (it == m_entries.end()) {
        if (m_entries.size() >= kLimit) {
            rc = SQLITE_OK;
            return nullptr;
        }
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK || !statement) {
            sqlite3_finalize(statement);
            if (rc == SQLITE_OK)
                rc = SQLITE_ERROR;
            return nullptr;
        }
        it = m_entries.emplace(std::string(sql), Entry { statement, false }).first;
    }
    rc = SQLITE_OK;
    if (it->second.inUse)
        return nullptr;
    it->second.inUse = true;
    return it->second.statement;
}

void StatementCache::release(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (auto& [sql, entry] : m_entries) {
        if (entry.statement == statement) {
            entry.inUse = false;
            return;
        }
    }
}

void StatementCache::clear()
{
    for (auto& [sql, entry] : m_entries)
        sqlite3_finalize(entry.statement);
    m_entries.clear();
}

int Statement::bind(const std::vector<SqlValue>& values, int first)
{
    int index = first;
    for (const SqlValue& value : values) {
        int rc = SQLITE_OK;
        if (const auto* i = std::get_if<int64_t>(&value))
            rc = sqlite3_bind_int64(m_stmt, index, *i);
        else if (const auto* d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(m_stmt, index, *d);
        else {
            const auto& text = std::get<std::string>(value);
            rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return 0;
        ++index;
    }
    return index;
}

int Statement::step() { return sqlite3_step(m_stmt); }

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

}
