/*
 * Sorts SQLite result codes into failure kinds and words each kind as a fixed phrase; NoFile and
 * NotFound never come from a code here.
 */
#include "core/store/store_status.h"

#include <sqlite3.h>

namespace sprout {

StoreStatus StoreStatus::fromSqlite(int code)
{
    // Extended codes keep their primary code in the low byte: SQLITE_IOERR_READ, 266, masks to 10
    // and becomes Io, while the status still holds 266.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        // Drops the code, so sqliteCode() is 0 even after SQLITE_ROW.
        return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreStatus(StoreError::Busy, code);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return StoreStatus(StoreError::Damaged, code);
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return StoreStatus(StoreError::Io, code);
    case SQLITE_CONSTRAINT:
        return StoreStatus(StoreError::Constraint, code);
    default:
        return StoreStatus(StoreError::Failed, code);
    }
}

std::string_view StoreStatus::describe() const
{
    switch (m_kind) {
    case StoreError::None:
        return "ok";
    case StoreError::NoFile:
        return "no file to use";
    case StoreError::NotFound:
        return "not found";
    case StoreError::Busy:
        return "busy";
    case StoreError::Damaged:
        return "damaged file";
    case StoreError::Io:
        return "cannot read or write the file";
    case StoreError::Constraint:
        return "constraint failed";
    case StoreError::Failed:
        break;
    }
    // Reached by Failed and by a value outside the enum.
    return "failed";
}

}
