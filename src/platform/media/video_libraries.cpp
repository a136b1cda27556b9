#include "platform/media/video_libraries.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace sprout::platform {

namespace {

constexpr const char* kVideoLibrariesErrorDomain = "SproutVideoErrorDomain";
constexpr std::int64_t kVideoLibrariesMissing = 10;

#define SPROUT_STRINGIFY_VALUE(x) #x
#define SPROUT_SONAME(stem, major) "lib" stem ".so." SPROUT_STRINGIFY_VALUE(major)

void librariesError(NSError* error, std::string text)
{
    if (error)
        *error = { kVideoLibrariesErrorDomain, kVideoLibrariesMissing, std::move(text) };
}

struct LoadedVideoLibraries {
    VideoLibraries functions;
    bool loaded { false };
    NSError failure;
};

}

std::vector<std::string> videoLibraryFiles()
{
    // Dependencies first, so each opens against the one already loaded.
    return {
        SPROUT_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
        SPROUT_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
        SPROUT_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        SPROUT_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
}

bool loadVideoLibraries(const std::vector<std::string>& files, VideoLibraries& out, NSError* error)
{
    std::vector<void*> handles;
    auto closeAll = [&handles] {
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            ::dlclose(*it);
    };
    for (const std::string& file : files) {
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            librariesError(error, "The video libraries are not installed: cannot load " + file + " ("
                    + (reason ? reason : "unknown reason") + ")");
            closeAll();
            return false;
        }
        handles.push_back(handle);
    }
    VideoLibraries found;
    std::string missing;
    auto resolve = [&](auto& pointer, const char* name) {
        for (void* handle : handles) {
            if (void* symbol = ::dlsym(handle, name)) {
                pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
                return;
            }
        }
        missing += missing.empty() ? name : std::string(", ") + name;
    };
#define SPROUT_VIDEO_RESOLVE(name) resolve(found.name, #name);
    SPROUT_VIDEO_FUNCTIONS(SPROUT_VIDEO_RESOLVE)
#undef SPROUT_VIDEO_RESOLVE
    if (!missing.empty()) {
        librariesError(error, "The video libraries installed are not the ones this program needs: missing " + missing);
        closeAll();
        return false;
    }
    out = found;
    return true;
}

const VideoLibraries* videoLibraries(NSError* error)
{
    static LoadedVideoLibraries libraries;
    static std::once_flag once;
    std::call_once(once, [] {
        libraries.loaded = loadVideoLibraries(videoLibraryFiles(), libraries.functions, &libraries.failure);
        if (libraries.loaded)
            libraries.functions.av_log_set_level(AV_LOG_QUIET);
    });
    if (!libraries.loaded) {
        if (error)
            *error = libraries.failure;
        return nullptr;
    }
    return &libraries.functions;
}

}
