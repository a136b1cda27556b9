#pragma once

// What the class-moment, album, task and publishing tests share: the
// signed-in fixture (class 5 of school 900), pictures to upload, and a log
// of the progress callbacks an upload sequence reports.

#include "class_group_test_support.h"
#include "picture_test_support.h"

#include "platform/foundation/dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sprout {

inline constexpr const char* kMomentBase = "/api/rest/v3/school/class/moment";
inline constexpr const char* kNoticeBase = "/api/rest/v4/school/class/notice";
inline constexpr const char* kAlbumBase = "/api/rest/class/album/351";

// Every callback of an upload sequence, as "YES 0", "NO 0" or, with an id,
// "YES 0 123", and whether each came on the main thread.
class ProgressLog {
public:
    void add(bool success, uint64_t count, const std::string* id = nullptr)
    {
        std::string entry = std::string(success ? "YES " : "NO ") + std::to_string(count);
        if (id)
            entry += " " + *id;
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        m_onMain.push_back(platform::isMainThread());
    }
    auto callback()
    {
        return [this](bool success, uint64_t count) { add(success, count); };
    }
    auto idCallback()
    {
        return [this](bool success, uint64_t count, const std::string& id) { add(success, count, &id); };
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_onMain.clear();
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::vector<bool> onMain() const
    {
        std::lock_guard lock(m_mutex);
        return m_onMain;
    }

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<std::string> m_entries;
    std::vector<bool> m_onMain;
};

// "METHOD path" of every request, in order.
inline std::vector<std::string> requestLines(const FakeBackend& backend)
{
    std::vector<std::string> lines;
    for (const RecordedRequest& request : backend.requests())
        lines.push_back(request.method + " " + request.path);
    return lines;
}

// Query pairs without the signature.
}
