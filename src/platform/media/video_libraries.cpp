/*
 * Loads the FFmpeg libraries at run time and fills a table with their functions. One macro list
 * produces both the names to look up and the assignments to the table, so the two agree in order.
 * The first request does the loading, and its outcome, table or error, is kept for every later
 * caller.
 */
#include "platform/media/video_libraries.h"

#include "platform/media/shared_libraries.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <mutex>

namespace sprout::platform {

namespace {

// The same domain text as in video_file.cpp, whose codes run from 1 to 6, so new codes must not
// collide.
constexpr const char* kVideoLibrariesErrorDomain = "SproutVideoErrorDomain";
constexpr std::int64_t kVideoLibrariesMissing = 10;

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
        sharedLibraryFile("avutil", LIBAVUTIL_VERSION_MAJOR),
        sharedLibraryFile("swscale", LIBSWSCALE_VERSION_MAJOR),
        sharedLibraryFile("avcodec", LIBAVCODEC_VERSION_MAJOR),
        sharedLibraryFile("avformat", LIBAVFORMAT_VERSION_MAJOR),
    };
}

bool loadVideoLibraries(const std::vector<std::string>& files, VideoLibraries& out, NSError* error)
{
    static const std::vector<const char*> s_names {
#define SPROUT_VIDEO_NAME(name) #name,
        SPROUT_VIDEO_FUNCTIONS(SPROUT_VIDEO_NAME)
#undef SPROUT_VIDEO_NAME
    };
    std::vector<void*> symbols;
    if (!openSharedLibraries(files, s_names, symbols, "The video libraries", kVideoLibrariesErrorDomain,
            kVideoLibrariesMissing, error))
        return false;
    // Relies on `symbols` following the order of s_names: the first macro entry takes symbols[0],
    // the next symbols[1]. `out` is left untouched when opening fails.
    std::size_t next = 0;
#define SPROUT_VIDEO_RESOLVE(name) out.name = reinterpret_cast<decltype(out.name)>(symbols[next++]);
    SPROUT_VIDEO_FUNCTIONS(SPROUT_VIDEO_RESOLVE)
#undef SPROUT_VIDEO_RESOLVE
    return true;
}

const VideoLibraries* videoLibraries(NSError* error)
{
    static LoadedVideoLibraries libraries;
    static std::once_flag once;
    // A failed load is not tried again, since call_once has then completed; its error is copied
    // out below.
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
