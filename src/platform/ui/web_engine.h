#pragma once

#include "platform/foundation/ns_error.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sprout::platform {

// What a web view asks to load.
struct NSURLRequest {
    std::string URL;
    std::string HTTPMethod { "GET" };
    // Header fields in the order they are sent.
    std::vector<std::pair<std::string, std::string>> allHTTPHeaderFields;
    std::string HTTPBody;

    static NSURLRequest requestWithURL(std::string url)
    {
        NSURLRequest request;
        request.URL = std::move(url);
        return request;
    }
};

struct WebLink {
    std::string text;  // the link's visible text, blanks collapsed
    std::string href;  // absolute, resolved against the page's address
};

// A loaded page as a person reading it in the terminal sees it.
struct WebPage {
    std::string URL;  // the address that answered (after redirects)
    int statusCode { 200 };
    std::string title;
    std::string text;  // visible text, one line per block
    std::vector<WebLink> links;
};

// One step of a load: a page, a redirect to follow, or a failure.
struct WebLoadResult {
    std::optional<WebPage> page;
    std::optional<std::string> redirectTo;  // absolute address
    std::optional<NSError> error;

    static WebLoadResult ofPage(WebPage page) { return { std::move(page), std::nullopt, std::nullopt }; }
    static WebLoadResult ofRedirect(std::string to) { return { std::nullopt, std::move(to), std::nullopt }; }
    static WebLoadResult ofError(NSError error) { return { std::nullopt, std::nullopt, std::move(error) }; }
};

// What fetches and reads pages behind a web view. `load` answers one hop
// (redirects are followed by the web view, which asks its delegate first)
// and may block; it is called off the main thread and must be thread-safe.
class WebEngine {
public:
    WebEngine() = default;
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;
    virtual ~WebEngine() = default;

    virtual WebLoadResult load(const NSURLRequest& request, std::string_view userAgent) = 0;
    // The result of a script run in the page, as text; "" when the engine
    // does not run it, with the reason in `note`.
    virtual std::string evaluateScript(const WebPage& page, std::string_view script, std::string& note) = 0;
};

// Reads an HTML document: title, visible text (scripts, styles and the head
// left out; one line per block element) and links resolved against
// `baseURL` (or the document's own <base>). The text encoding is `charset`
// when given (from the response's Content-Type), else what the document
// declares, else UTF-8 guessing. Never fails: broken markup is read as far
// as it goes.
WebPage parseHtmlPage(std::string_view html, std::string_view baseURL, std::string_view charset = {});

// An engine answering from a script, for tests: each address gives a page,
// a redirect or a failure; unknown addresses fail with "cannot find host".
class ScriptedWebEngine final : public WebEngine {
public:
    struct ScriptedPage {
        std::string title;
        std::string text;
        std::vector<WebLink> links;
        int statusCode { 200 };
        // Script text -> its result in this page.
        std::map<std::string, std::string, std::less<>> scriptResults;
        std::optional<std::string> redirectTo;
        std::optional<NSError> failure;
    };

    void setPage(std::string url, ScriptedPage page);
    void setRedirect(std::string from, std::string to);
    void setFailure(std::string url, NSError error);

    // Every request the engine was asked to load, with the user agent sent.
    struct Hit {
        NSURLRequest request;
        std::string userAgent;
    };
    std::vector<Hit> hits() const;

    WebLoadResult load(const NSURLRequest& request, std::string_view userAgent) override;
    std::string evaluateScript(const WebPage& page, std::string_view script, std::string& note) override;

private:
    mutable std::mutex m_mutex;
    // guarded by m_mutex
    std::map<std::string, ScriptedPage, std::less<>> m_pages;
    std::vector<Hit> m_hits;
};

// The engine of the running application: fetches over HTTP(S) with libcurl
// (one hop, no redirect following of its own, 30 s time-out, pages up to
// 8 MB) and reads HTML with libxml2. Scripts are not run.
class CurlWebEngine final : public WebEngine {
public:
    WebLoadResult load(const NSURLRequest& request, std::string_view userAgent) override;
    std::string evaluateScript(const WebPage& page, std::string_view script, std::string& note) override;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSURLRequest;
using platform::ScriptedWebEngine;
}
