/*
 * Loads curl at run time, fills a table with pointers to its functions and keeps that table until
 * the process ends. The first request opens the file, resolves the names and runs curl's global
 * setup under a once flag; later requests get the same table, or a copy of the error stored then.
 * The URL helpers at the end call curl through that table too, and answer with an empty result
 * when it could not be loaded.
 */
#include "platform/media/curl_library.h"

#include "platform/media/shared_libraries.h"

#include <cstdlib>
#include <mutex>

namespace sprout::platform {

namespace {

constexpr const char* kCurlLibraryErrorDomain = "SproutTransferErrorDomain";
constexpr std::int64_t kCurlLibraryMissing = 10;
// libcurl has kept this file name since 7.16; its own version is not the
// file's.
constexpr long kCurlFileMajor = 4;

struct LoadedCurlLibrary {
    CurlLibrary functions;
    bool loaded { false };
    NSError failure;
};

LoadedCurlLibrary& loadedOnce()
{
    static LoadedCurlLibrary library;
    static std::once_flag once;
    std::call_once(once, [] {
        library.loaded = loadCurlLibrary({ curlLibraryFile() }, library.functions, &library.failure);
        // A failed setup clears the flag again, so the resolved pointers are not handed out even
        // though the lookup worked.
        if (library.loaded && library.functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            library.loaded = false;
            library.failure = { kCurlLibraryErrorDomain, kCurlLibraryMissing, "The transfer library: it could not be set up" };
        }
    });
    return library;
}

}

std::string curlLibraryFile()
{
    return sharedLibraryFile("curl", kCurlFileMajor);
}

bool loadCurlLibrary(const std::vector<std::string>& files, CurlLibrary& out, NSError* error)
{
    static const std::vector<const char*> s_names {
#define SPROUT_CURL_NAME(name) #name,
        SPROUT_CURL_FUNCTIONS(SPROUT_CURL_NAME)
#undef SPROUT_CURL_NAME
    };
    std::vector<void*> symbols;
    if (!openSharedLibraries(files, s_names, symbols, "The transfer library", kCurlLibraryErrorDomain,
            kCurlLibraryMissing, error))
        return false;
    // Relies on symbols standing in the order of s_names. Both come from one macro list, so
    // curl_url, the thirteenth entry, takes symbols[12]; an entry added to the list needs no
    // change here.
    std::size_t next = 0;
#define SPROUT_CURL_RESOLVE(name) out.name = reinterpret_cast<decltype(out.name)>(symbols[next++]);
    SPROUT_CURL_FUNCTIONS(SPROUT_CURL_RESOLVE)
#undef SPROUT_CURL_RESOLVE
    return true;
}

const CurlLibrary* curlLibrary(NSError* error)
{
    LoadedCurlLibrary& library = loadedOnce();
    if (!library.loaded) {
        if (error)
            *error = library.failure;
        return nullptr;
    }
    return &library.functions;
}

const CurlLibrary& loadedCurlLibrary()
{
    const CurlLibrary* library = curlLibrary(nullptr);
    // A handle cannot exist without the library that made it.
    if (!library)
        std::abort();
    return *library;
}

CurlUrl parseCurlUrl(const std::string& text, unsigned int flags)
{
    const CurlLibrary* curl = curlLibrary(nullptr);
    // The deleter is a plain function pointer without a default, so the null result needs one as
    // well; unique_ptr does not call it for null.
    if (!curl)
        return { nullptr, [](CURLU*) {} };
    CurlUrl url(curl->curl_url(), curl->curl_url_cleanup);
    if (url && curl->curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags) != CURLUE_OK)
        url.reset();
    return url;
}

std::string curlUrlPart(const CurlUrl& url, CURLUPart part)
{
    if (!url)
        return {};
    const CurlLibrary& curl = loadedCurlLibrary();
    char* value = nullptr;
    // The string belongs to curl, so it is copied first and then released with curl_free.
    if (curl.curl_url_get(url.get(), part, &value, 0) != CURLUE_OK || !value)
        return {};
    std::string text(value);
    curl.curl_free(value);
    return text;
}

}
