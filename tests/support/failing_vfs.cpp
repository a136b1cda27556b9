/*
 * Passes SQLite's file operations on to the file system that was the default before, except that a
 * write or sync first asks the one FailingVfs whether to return an error instead. Registration
 * saves that earlier default in s_realVfs, fills the two method tables and makes the shim the new
 * default. A database opened afterwards goes through shimOpen, which pairs each shim file with a
 * real one, so install() must come before the open. Tests and the shim share only the atomic
 * fields of FailingVfs.
 */
#include "failing_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace sprout::testing {

namespace {

// The file of the shim: SQLite's own file of the wrapped system, followed by
// a pointer to it, so every method forwards to the real one.
struct ShimFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, and realOf casts it to
    // ShimFile.
    sqlite3_file base;
    // Owned by the shim file: allocated in shimOpen, freed in shimClose.
    sqlite3_file* real;
};

// Set by registerShim before the shim is registered; the functions below use it unchecked.
sqlite3_vfs* s_realVfs = nullptr;
sqlite3_vfs s_shimVfs;
sqlite3_io_methods s_shimMethods;

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

int shimClose(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    // The real file is closed before its memory is freed, and the close result is kept to return.
    int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    // Asked before the real write, so nothing of a failed write reaches the file.
    if (FailingVfs::install().shouldFail(FailingVfs::Operation::Write))
        return SQLITE_FULL;
    sqlite3_file* real = realOf(file);
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

// Not counted as a write: it goes through even while writes are set to fail.
int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}

int shimSync(sqlite3_file* file, int flags)
{
    // What was written before a failed sync stays in the real file; only the sync is left out.
    if (FailingVfs::install().shouldFail(FailingVfs::Operation::Sync))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

int shimLock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xLock(real, level);
}

int shimUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnlock(real, level);
}

int shimCheckReservedLock(sqlite3_file* file, int* result)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, result);
}

int shimFileControl(sqlite3_file* file, int op, void* arg)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, op, arg);
}

int shimSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int shimDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// The four shared memory methods serve write-ahead logging. SQLite changes the mapped memory
// directly, so those changes never pass shimWrite and use up no countdown.
int shimShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** memory)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmMap(real, page, size, extend, memory);
}

int shimShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void shimShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    real->pMethods->xShmBarrier(real);
}

int shimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Null until the open has succeeded: SQLite closes a file whose open failed if its methods are
    // set, and shimClose would then free the real file a second time.
    shim->base.pMethods = nullptr;
    // The size of the real file is known only at run time, so it gets an allocation of its own
    // rather than a place in ShimFile.
    shim->real = static_cast<sqlite3_file*>(sqlite3_malloc(s_realVfs->szOsFile));
    if (!shim->real)
        return SQLITE_NOMEM;
    // Zeroed so that the methods read as null below if the real open fails before setting them.
    std::memset(shim->real, 0, static_cast<size_t>(s_realVfs->szOsFile));
    int rc = s_realVfs->xOpen(s_realVfs, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite calls xClose only on a file whose methods are set.
        if (shim->real->pMethods)
            shim->real->pMethods->xClose(shim->real);
        sqlite3_free(shim->real);
        shim->real = nullptr;
        return rc;
    }
    shim->base.pMethods = &s_shimMethods;
    return SQLITE_OK;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir) { return s_realVfs->xDelete(s_realVfs, name, syncDir); }

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return s_realVfs->xAccess(s_realVfs, name, flags, result);
}

int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return s_realVfs->xFullPathname(s_realVfs, name, size, out);
}

void* shimDlOpen(sqlite3_vfs*, const char* name) { return s_realVfs->xDlOpen(s_realVfs, name); }
void shimDlError(sqlite3_vfs*, int size, char* message) { s_realVfs->xDlError(s_realVfs, size, message); }
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return s_realVfs->xDlSym(s_realVfs, handle, symbol); }
void shimDlClose(sqlite3_vfs*, void* handle) { s_realVfs->xDlClose(s_realVfs, handle); }
int shimRandomness(sqlite3_vfs*, int size, char* out) { return s_realVfs->xRandomness(s_realVfs, size, out); }
int shimSleep(sqlite3_vfs*, int micros) { return s_realVfs->xSleep(s_realVfs, micros); }
int shimCurrentTime(sqlite3_vfs*, double* now) { return s_realVfs->xCurrentTime(s_realVfs, now); }
int shimGetLastError(sqlite3_vfs*, int size, char* out) { return s_realVfs->xGetLastError(s_realVfs, size, out); }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return s_realVfs->xCurrentTimeInt64(s_realVfs, now); }

void registerShim()
{
    // Makes SQLite register its built-in file systems, so the lookup below finds the default. That
    // lookup must come before the shim is registered, or the shim would forward to itself.
    sqlite3_initialize();
    s_realVfs = sqlite3_vfs_find(nullptr);
    // Version 2 ends with the shared memory methods. The two nulls belong to version 3,
    // memory-mapped reads, so SQLite does not call them and reads through shimRead.
    s_shimMethods = sqlite3_io_methods {
        2, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
        shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
        shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, nullptr, nullptr,
    };
    s_shimVfs = sqlite3_vfs {};
    s_shimVfs.iVersion = 2;
    // SQLite allocates this many bytes for each file it opens; the real file's bytes come from
    // shimOpen.
    s_shimVfs.szOsFile = sizeof(ShimFile);
    s_shimVfs.mxPathname = s_realVfs->mxPathname;
    s_shimVfs.zName = "sprout-failing";
    s_shimVfs.xOpen = shimOpen;
    s_shimVfs.xDelete = shimDelete;
    s_shimVfs.xAccess = shimAccess;
    s_shimVfs.xFullPathname = shimFullPathname;
    s_shimVfs.xDlOpen = shimDlOpen;
    s_shimVfs.xDlError = shimDlError;
    s_shimVfs.xDlSym = shimDlSym;
    s_shimVfs.xDlClose = shimDlClose;
    s_shimVfs.xRandomness = shimRandomness;
    s_shimVfs.xSleep = shimSleep;
    s_shimVfs.xCurrentTime = shimCurrentTime;
    s_shimVfs.xGetLastError = shimGetLastError;
    s_shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // The 1 makes it the default, used by opens that name no file system.
    sqlite3_vfs_register(&s_shimVfs, 1);
}

}

// shimWrite and shimSync also come through here on each call; call_once makes the later calls skip
// the registration.
FailingVfs& FailingVfs::install()
{
    static FailingVfs s_instance;
    static std::once_flag s_once;
    std::call_once(s_once, registerShim);
    return s_instance;
}

void FailingVfs::failFrom(Operation operation, int after)
{
    m_failures = 0;
    m_operation = static_cast<int>(operation);
    m_countdown = after;
    // Set last, so a call that finds the shim newly armed also finds the operation and countdown
    // in place.
    m_armed = true;
}

void FailingVfs::disarm() { m_armed = false; }

bool FailingVfs::shouldFail(Operation operation)
{
    // Calls of the other operation return here and leave the countdown alone.
    if (!m_armed || m_operation != static_cast<int>(operation))
        return false;
    // fetch_sub gives the value before the subtraction. With after = 2, two calls see 2 and 1 and
    // pass; the third sees 0 and fails, and later ones see negative values and fail too.
    if (m_countdown.fetch_sub(1) > 0)
        return false;
    ++m_failures;
    return true;
}

}
