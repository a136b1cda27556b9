#pragma once

// The first `cores` of the processors in `allowed`: where a test or a
// benchmark runs the demo on fewer processors than the machine has, as a
// small machine would. Header-only.

#include <sched.h>

namespace sprout {

inline cpu_set_t firstCoresOf(const cpu_set_t& allowed, int cores)
{
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    }
    return kept;
}

}
