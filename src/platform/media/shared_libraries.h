#pragma once

#include "platform/foundation/ns_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

// Libraries the program opens itself the first time they are needed (the
// video libraries, the drawing library, the transfer library) rather than
// having the loader map them, and everything they pull in, before main.

// "lib<stem>.so.<major>", the file name the loader looks for.
std::string sharedLibraryFile(std::string_view stem, long major);

// Opens the files in order (dependencies first) and looks up every name in
// them; `symbols` gets one address per name, in the order of `names`. On
// success the libraries stay open for the life of the process. On failure
// nothing stays open, `symbols` is untouched and `error` (in `domain`, with
// `code`) names what is missing: "<what>: not installed (cannot load
// <file>: <reason>)" or "<what>: the installed version is not the one this
// program needs (missing <name>, <name>)".
bool openSharedLibraries(const std::vector<std::string>& files, const std::vector<const char*>& names,
    std::vector<void*>& symbols, std::string_view what, const char* domain, std::int64_t code, NSError* error);

}
