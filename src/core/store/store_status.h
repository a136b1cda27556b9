#pragma once

// What a store operation came to, with its kind: the record-shaped methods
// answer an empty list, a null record or false for "nothing there" and for
// "it failed" alike; the `try` forms say which, so a caller (and the log)
// can tell a missing row from a busy, damaged or full file.

#include <string_view>

namespace sprout {

enum class StoreError {
    None,
    NoFile,      // no file to use: the user's tables before sign-in or after sign-out
    NotFound,    // the statement ran and found no row
    Busy,        // another connection held the file past the busy time-out
    Damaged,     // the file is not a database or its structure is broken
    Io,          // the disk is full, or the file cannot be opened, read or written
    Constraint,  // a row broke a constraint of its table
    Failed,      // any other failure (a statement that does not prepare, bad values)
};

class StoreStatus {
public:
    StoreStatus() = default;
    explicit StoreStatus(StoreError kind, int sqliteCode = 0)
        : m_kind(kind)
        , m_code(sqliteCode)
    {
    }
    // The kind of an SQLite result code; SQLITE_OK, SQLITE_ROW and SQLITE_DONE
    // are success.
    static StoreStatus fromSqlite(int code);

    bool ok() const { return m_kind == StoreError::None; }
    StoreError kind() const { return m_kind; }
    // The SQLite code behind a failure (0 when none was involved).
    int sqliteCode() const { return m_code; }
    std::string_view describe() const;

private:
    StoreError m_kind { StoreError::None };
    int m_code { 0 };
};

template <class T>
struct StoreResult {
    StoreStatus status;
    T value {};

    bool ok() const { return status.ok(); }
};

}
