#pragma once

#include <cstdarg>
#include <string>

namespace sprout::platform {

// printf-style formatting into a std::string: the stand-in for building texts
// from the "%@"-style formats of the original code ("%@" becomes "%s" with a
// C string, "%ld" stays "%ld" with an int64 cast to long).
std::string stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string stringWithFormatV(const char* format, va_list args);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::stringWithFormat;
}
