/*
 * Opens the font matching and shaping libraries together and fills one table with pointers to
 * their functions. The first request does the loading under a once flag; later ones get the same
 * table or a copy of the stored error. The two succeed or fail as a pair: if either cannot be
 * used, the caller gets no table at all.
 */
#include "platform/media/font_libraries.h"

#include "platform/media/shared_libraries.h"

#include <mutex>

namespace sprout::platform {

namespace {

constexpr const char* kFontLibraryErrorDomain = "SproutDrawingErrorDomain";
constexpr std::int64_t kFontLibraryMissing = 11;
// The file names both libraries have kept since their first stable
// releases.
constexpr long kFontconfigFileMajor = 1;
constexpr long kHarfBuzzFileMajor = 0;

struct LoadedFontLibraries {
    FontLibraries functions;
    bool loaded { false };
    NSError failure;
};

}

std::vector<std::string> fontLibraryFiles()
{
    return { sharedLibraryFile("fontconfig", kFontconfigFileMajor), sharedLibraryFile("harfbuzz", kHarfBuzzFileMajor) };
}

bool loadFontLibraries(const std::vector<std::string>& files, FontLibraries& out, NSError* error)
{
    static const std::vector<const char*> s_names {
#define SPROUT_FONT_NAME(name) #name,
        SPROUT_FONTCONFIG_FUNCTIONS(SPROUT_FONT_NAME) SPROUT_HARFBUZZ_FUNCTIONS(SPROUT_FONT_NAME)
#undef SPROUT_FONT_NAME
    };
    std::vector<void*> symbols;
    if (!openSharedLibraries(files, s_names, symbols, "The font libraries", kFontLibraryErrorDomain, kFontLibraryMissing, error))
        return false;
    // One index runs through both lists, in the order that built s_names. The 17 Fontconfig names
    // take symbols[0] to symbols[16], and the first HarfBuzz one takes symbols[17]; swapping the
    // lists in one place only would give pointers to the wrong functions.
    std::size_t next = 0;
#define SPROUT_FONT_RESOLVE(name) out.name = reinterpret_cast<decltype(out.name)>(symbols[next++]);
    SPROUT_FONTCONFIG_FUNCTIONS(SPROUT_FONT_RESOLVE)
    SPROUT_HARFBUZZ_FUNCTIONS(SPROUT_FONT_RESOLVE)
#undef SPROUT_FONT_RESOLVE
    return true;
}

const FontLibraries* fontLibraries(NSError* error)
{
    static LoadedFontLibraries library;
    static std::once_flag once;
    std::call_once(once, [] {
        library.loaded = loadFontLibraries(fontLibraryFiles(), library.functions, &library.failure);
    });
    if (!library.loaded) {
        if (error)
            *error = library.failure;
        return nullptr;
    }
    return &library.functions;
}

}
