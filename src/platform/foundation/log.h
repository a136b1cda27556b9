#pragma once

#include <string>
#include <string_view>

namespace sprout::platform {

// One log line, printf-style (the original's NSLog). Lines go to standard
// error, or to the log file once it is redirected. Secrets are redacted from
// every line before it is written.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one already formatted line.
void logLine(std::string_view line);

}
