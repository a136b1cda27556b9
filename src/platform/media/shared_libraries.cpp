#include "platform/media/shared_libraries.h"

#include <dlfcn.h>

namespace sprout::platform {

std::string sharedLibraryFile(std::string_view stem, long major)
{
    return "lib" + std::string(stem) + ".so." + std::to_string(major);
}

bool openSharedLibraries(const std::vector<std::string>& files, const std::vector<const char*>& names,
    std::vector<void*>& symbols, std::string_view what, const char* domain, std::int64_t code, NSError* error)
{
    auto fail = [&](std::string text) {
        if (error)
            *error = { domain, code, std::string(what) + std::move(text) };
        return false;
    };
    std::vector<void*> handles;
    auto closeAll = [&handles] {
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            ::dlclose(*it);
    };
    for (const std::string& file : files) {
        // Bound lazily, as the loader binds a linked program's libraries:
        // of the functions in the 28 objects libcurl comes with, few are
        // ever called, and binding every one at once cost the start about a
        // millisecond. Each function this program calls is looked up below,
        // so a missing one is still reported here, by name.
        void* handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            // dlclose below frees the text dlerror hands out, so keep a copy first.
            const char* error = ::dlerror();
            std::string reason = error ? error : "unknown reason";
            closeAll();
            return fail(": not installed (cannot load " + file + ": " + reason + ")");
        }
        handles.push_back(handle);
    }
    std::vector<void*> found;
    std::string missing;
    for (const char* name : names) {
        void* symbol = nullptr;
        for (void* handle : handles) {
            if ((symbol = ::dlsym(handle, name)))
                break;
        }
        if (!symbol)
            missing += missing.empty() ? name : std::string(", ") + name;
        found.push_back(symbol);
    }
    if (!missing.empty()) {
        closeAll();
        return fail(": the installed version is not the one this program needs (missing " + missing + ")");
    }
    symbols = std::move(found);
    return true;
}

}
