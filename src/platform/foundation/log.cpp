#include "platform/foundation/log.h"
#include "platform/foundation/format.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace sprout::platform {

namespace {
std::mutex s_logMutex;
}

void logLine(std::string_view line)
{
    std::lock_guard lock(s_logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = stringWithFormatV(format, args);
    va_end(args);
    logLine(line);
}

}
