#pragma once

// The process's memory as the benchmarks that bound it read it (Linux).

#include <fstream>
#include <string>

namespace sprout {

// A field of /proc/self/status in kB: "VmRSS:" now, "VmHWM:" at its peak.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

// Starts the peak anew at the memory held now ("5" to clear_refs).
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

}
