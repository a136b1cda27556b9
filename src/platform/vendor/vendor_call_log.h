#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sprout::platform {

// What a vendor stand-in was asked to do, one line per call in order
// ("bindAlias:abc"), so tests and the terminal can see the traffic a real
// SDK would have sent. Thread-safe.
class VendorCallLog {
public:
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::vector<std::string> m_lines;
};

}
