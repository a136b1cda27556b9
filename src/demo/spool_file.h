#pragma once

// One request body's spool file for the loopback server: owner-only and
// unlinked as soon as it is open, and counted against the server's bounds
// on spooled bytes and on descriptors, given back when it closes. Used by
// the server's I/O thread while the body is read, then by the worker that
// answers the request; never by two threads at once.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace sprout {

class SpoolFile {
public:
    enum class Write { Done, NoRoom, Failed };

    SpoolFile() = default;
    // Counts its bytes in `total`, which it keeps within `bound`, and
    // itself in `files` while open; `mayOpen` says whether another
    // descriptor may be taken now. The counters outlive the file.
    SpoolFile(std::atomic<size_t>& total, size_t bound, std::atomic<size_t>& files, std::function<bool()> mayOpen);
    ~SpoolFile();
    SpoolFile(SpoolFile&& other) noexcept;
    SpoolFile& operator=(SpoolFile&& other) noexcept;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    bool isOpen() const { return fd >= 0; }

    // Makes the file in `folder` (the system's temporary folder when
    // empty); false when no descriptor may be taken or it cannot be made.
    bool open(const std::filesystem::path& folder);
    // Appends the bytes when the bound has room for them; NoRoom as well
    // when the disk itself is full. Small pieces are gathered and written
    // together, by the time settle() is called at the latest.
    Write append(std::string_view bytes);
    // Writes what has been gathered and lets its buffer go: the file holds
    // every byte appended, and the body between two reads holds no memory.
    Write settle();
    // Closes it (what was gathered is dropped) and gives its room back.
    void close();

    int fd { -1 };
    // Bytes appended (written or gathered), taken of the bound.
    size_t length { 0 };

private:
    Write write(std::string_view bytes);

    std::atomic<size_t>* m_total { nullptr };
    size_t m_bound { 0 };
    std::atomic<size_t>* m_files { nullptr };
    std::function<bool()> m_mayOpen;
    // Appended and not yet written; empty between two turns of reading.
    std::string m_pending;
};

}
