#pragma once

// The functions are reached through the table below, never by name: curl's
// type-checking macros would turn a call through the table back into a call
// of the linked function.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include "platform/foundation/ns_error.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

// The transfer library (curl), opened by the program rather than mapped by
// the loader before main: with what it pulls in (TLS, SSH, LDAP, Kerberos,
// name and compression libraries) it is about thirty shared objects, which
// the start opens on a thread of its own while the first screen is built
// (through CurlHandlePool::shared()). Every transfer, URL parse and error text of the
// program goes through this table; each pointer has the type of the
// function it stands for.
#define SPROUT_CURL_FUNCTIONS(X) \
    X(curl_global_init) \
    X(curl_easy_init) \
    X(curl_easy_setopt) \
    X(curl_easy_perform) \
    X(curl_easy_getinfo) \
    X(curl_easy_reset) \
    X(curl_easy_cleanup) \
    X(curl_easy_strerror) \
    X(curl_share_init) \
    X(curl_share_setopt) \
    X(curl_slist_append) \
    X(curl_slist_free_all) \
    X(curl_url) \
    X(curl_url_set) \
    X(curl_url_get) \
    X(curl_url_cleanup) \
    X(curl_free)

struct CurlLibrary {
#define SPROUT_CURL_POINTER(name) decltype(&::name) name { nullptr };
    SPROUT_CURL_FUNCTIONS(SPROUT_CURL_POINTER)
#undef SPROUT_CURL_POINTER
};

// The library of the version the program was built against, loaded and
// set up (curl_global_init) on the first call, from any thread; later calls
// wait for it and share the result. Null when it or one of its functions is
// missing: `error` then says which, as it does on every later call.
const CurlLibrary* curlLibrary(NSError* error);

// The library once a handle from it exists: whoever holds a CURL* or a
// CURLU* got it from a loaded library.
const CurlLibrary& loadedCurlLibrary();

// An address parsed by curl's URL parser (with `flags`), or null when the
// text is not one or the library is missing.
using CurlUrl = std::unique_ptr<CURLU, void (*)(CURLU*)>;
CurlUrl parseCurlUrl(const std::string& text, unsigned int flags);
// One part of a parsed address as curl gives it, or "" when it has none.
std::string curlUrlPart(const CurlUrl& url, CURLUPart part);

// The file curlLibrary opens ("libcurl.so.4").
std::string curlLibraryFile();

// Opens the given files and looks the functions up in them; used by
// curlLibrary, and by tests to see a missing library reported.
bool loadCurlLibrary(const std::vector<std::string>& files, CurlLibrary& out, NSError* error);

}
