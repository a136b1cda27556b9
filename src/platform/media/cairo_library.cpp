/*
 * Builds from one macro list of cairo function names both the names to look up and the assignments
 * that fill the matching pointers. The shared table is filled once per process, and the outcome is
 * kept: after a failure later callers get the stored error and no new attempt is made.
 */
#include "platform/media/cairo_library.h"

#include "platform/media/shared_libraries.h"

#include <mutex>

namespace sprout::platform {

namespace {

constexpr const char* kCairoLibraryErrorDomain = "SproutDrawingErrorDomain";
constexpr std::int64_t kCairoLibraryMissing = 10;
// cairo has kept this file name since its first stable release; its own
// version (1.x) is not the file's.
constexpr long kCairoFileMajor = 2;

struct LoadedCairoLibrary {
    CairoLibrary functions;
    bool loaded { false };
    NSError failure;
};

}

std::string cairoLibraryFile()
{
    return sharedLibraryFile("cairo", kCairoFileMajor);
}

bool loadCairoLibrary(const std::vector<std::string>& files, CairoLibrary& out, NSError* error)
{
    static const std::vector<const char*> s_names {
#define SPROUT_CAIRO_NAME(name) #name,
        SPROUT_CAIRO_FUNCTIONS(SPROUT_CAIRO_NAME)
#undef SPROUT_CAIRO_NAME
    };
    std::vector<void*> symbols;
    // A failure returns here before any pointer in `out` is written.
    if (!openSharedLibraries(files, s_names, symbols, "The drawing library", kCairoLibraryErrorDomain,
            kCairoLibraryMissing, error))
        return false;
    std::size_t next = 0;
// The two expansions must walk the same list, since symbols are matched to pointers by position
// alone: the third name, cairo_image_surface_get_stride, takes symbols[2].
#define SPROUT_CAIRO_RESOLVE(name) out.name = reinterpret_cast<decltype(out.name)>(symbols[next++]);
    SPROUT_CAIRO_FUNCTIONS(SPROUT_CAIRO_RESOLVE)
#undef SPROUT_CAIRO_RESOLVE
    return true;
}

const CairoLibrary* cairoLibrary(NSError* error)
{
    static LoadedCairoLibrary library;
    static std::once_flag once;
    std::call_once(once, [] {
        library.loaded = loadCairoLibrary({ cairoLibraryFile() }, library.functions, &library.failure);
    });
    if (!library.loaded) {
        if (error)
            *error = library.failure;
        return nullptr;
    }
    return &library.functions;
}

}
