/*
 * Keeps a body in an unlinked temporary file and charges it to two shared counters, one of bytes
 * and one of open files. A successful open() comes first, since append() and settle() write to its
 * descriptor. append() reserves room in the byte counter before it gathers or writes, and settle()
 * writes out the remainder. close(), which the destructor and move assignment also run, returns
 * both charges.
 */
#include "demo/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace sprout {

namespace {

// What a spooled body gathers before it is written to its file: a body in
// small chunks costs one write per gathering, not one per chunk.
constexpr size_t kSpoolWriteBytes = 64 * 1024;

bool writeAll(int fd, std::string_view bytes)
{
    // write() may take fewer bytes than it was given, so each pass drops the part taken and offers
    // the rest.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A file for one body, owner-only and unlinked at once: nobody else opens
// it, and it is gone with its descriptor however the server ends.
int createSpoolFile(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::path base = folder.empty() ? std::filesystem::temp_directory_path(ec) : folder;
    if (ec)
        base = "/tmp";
    std::string name = (base / "sprout-body-XXXXXX").string();
    // mkostemp() puts the chosen name into the string in place of the X's, so the unlink below
    // removes the file just made.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

}

SpoolFile::SpoolFile(std::atomic<size_t>& total, size_t bound, std::atomic<size_t>& files, std::function<bool()> mayOpen)
    : m_total(&total)
    , m_bound(bound)
    , m_files(&files)
    , m_mayOpen(std::move(mayOpen))
{
}

SpoolFile::~SpoolFile()
{
    close();
}

SpoolFile::SpoolFile(SpoolFile&& other) noexcept
{
    *this = std::move(other);
}

SpoolFile& SpoolFile::operator=(SpoolFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
        // With its length zeroed, the source's own close() cannot subtract the same bytes a second
        // time.
        length = std::exchange(other.length, 0);
        m_pending = std::move(other.m_pending);
        m_total = other.m_total;
        m_bound = other.m_bound;
        m_files = other.m_files;
        m_mayOpen = std::move(other.m_mayOpen);
    }
    return *this;
}

bool SpoolFile::open(const std::filesystem::path& folder)
{
    if (!m_mayOpen || !m_mayOpen())
        return false;
    fd = createSpoolFile(folder);
    if (fd >= 0)
        ++*m_files;
    return fd >= 0;
}

SpoolFile::Write SpoolFile::append(std::string_view bytes)
{
    size_t held = m_total->load();
    do {
        // The second test catches a sum that wraps around. With a bound of 100 and 90 held, 20
        // more bytes are refused and the counter stays at 90; a failed exchange reloads `held`, so
        // the test runs again on the fresh total.
        if (held + bytes.size() > m_bound || held + bytes.size() < held)
            return Write::NoRoom;
    } while (!m_total->compare_exchange_weak(held, held + bytes.size()));
    // Counted before any write, so close() returns the reservation even if writing fails.
    length += bytes.size();
    // Large pieces skip the copy, but only with nothing gathered, or they would land ahead of
    // earlier bytes.
    if (m_pending.empty() && bytes.size() >= kSpoolWriteBytes)
        return write(bytes);
    m_pending.append(bytes);
    if (m_pending.size() < kSpoolWriteBytes)
        return Write::Done;
    Write written = write(m_pending);
    m_pending.clear();
    return written;
}

SpoolFile::Write SpoolFile::settle()
{
    Write written = m_pending.empty() ? Write::Done : write(m_pending);
    // Swapping with an empty string releases the buffer, where clear() may keep its capacity.
    std::string().swap(m_pending);
    return written;
}

void SpoolFile::close()
{
    std::string().swap(m_pending);
    if (fd >= 0) {
        ::close(std::exchange(fd, -1));
        --*m_files;
    }
    if (m_total)
        m_total->fetch_sub(std::exchange(length, 0));
}

SpoolFile::Write SpoolFile::write(std::string_view bytes)
{
    if (writeAll(fd, bytes))
        return Write::Done;
    return errno == ENOSPC || errno == EDQUOT ? Write::NoRoom : Write::Failed;
}

}
