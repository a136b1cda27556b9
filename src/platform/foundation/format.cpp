/*
 * Formats printf-style text in two passes, one to measure and one to fill; an error or empty
 * result gives "".
 */
#include "platform/foundation/format.h"

#include <cstdio>

namespace sprout::platform {

std::string stringWithFormatV(const char* format, va_list args)
{
    // Measuring consumes a va_list, so it works on a copy.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string stringWithFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = stringWithFormatV(format, args);
    va_end(args);
    return out;
}

}
