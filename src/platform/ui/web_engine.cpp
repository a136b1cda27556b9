/*
 * Loads one web address over HTTP(S) with libcurl and boils HTML down to a title, visible text and
 * links with libxml2. A transfer gathers the body and its content type through two callbacks, then
 * ends as an error, as a redirect handed back unfollowed, or as a page. HTML goes through
 * parseHtmlPage, which settles the base address and title first and then walks the tree, so links
 * resolve against the right base. The scripted engine answers from a table instead, and one mutex
 * guards that table and its record of requests.
 */
#include "platform/ui/web_engine.h"

#include "platform/media/curl_error.h"
#include "platform/media/curl_handle_pool.h"

#include "platform/media/curl_library.h"
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace sprout::platform {

namespace {

// Strings that libxml2 hands out belong to the caller and must go back through xmlFree rather than
// delete, so they are held in a unique_ptr with this deleter.
struct WebEngineXmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using WebEngineXmlText = std::unique_ptr<xmlChar, WebEngineXmlFree>;

// 8,388,608 bytes, which also keeps a downloaded page's length well inside the int that
// htmlReadMemory takes.
constexpr std::size_t kWebEngineMaxPageBytes = 8 * 1024 * 1024;
// A long, because libcurl reads this option's variadic argument as a long; an int could be
// misread.
constexpr long kWebEngineTimeoutSeconds = 30;

// Ignores ASCII case, so DIV and div match alike. A node without a name matches nothing.
bool webEngineNameIs(const xmlNode* node, const char* name)
{
    return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Elements whose whole subtree the walk leaves out, links inside them included.
bool webEngineIsHidden(const xmlNode* node)
{
    static constexpr std::array kHidden { "script", "style", "head", "noscript", "template" };
    return std::any_of(kHidden.begin(), kHidden.end(), [&](const char* name) { return webEngineNameIs(node, name); });
}

// Elements that begin and end a line of the page's text. Anything not listed, such as a span, runs
// on within the current line.
bool webEngineIsBlock(const xmlNode* node)
{
    static constexpr std::array kBlocks { "p", "div", "br", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5",
                                          "h6", "tr", "table", "section", "article", "header", "footer",
                                          "nav", "form", "blockquote", "pre", "hr", "dt", "dd", "body" };
    return std::any_of(kBlocks.begin(), kBlocks.end(), [&](const char* name) { return webEngineNameIs(node, name); });
}

// Appends text with runs of blanks folded into one, as a browser shows it.
void webEngineAppendFolded(std::string& out, std::string_view text)
{
    // A blank is added only after visible text, so none opens the output or a line: "a \n b"
    // becomes "a b". Newlines in the markup become blanks too, which leaves '\n' in the output to
    // mean a block's edge, put there by webEngineEndLine.
    for (char c : text) {
        bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (blank) {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
}

// Closes the current line, dropping its trailing blanks first. On empty output or just after a
// newline it adds nothing, so nested blocks and a childless br, which call it twice, yield one
// newline.
void webEngineEndLine(std::string& out)
{
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
}

std::string webEngineTrim(std::string text)
{
    // The parameter is unsigned char because isspace is undefined for negative values, which the
    // bytes of UTF-8 text can be where char is signed.
    auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    // The reverse search stops at the last character that is not blank, and base() points just
    // past it, so the erase starts at the trailing blanks. A string of blanks is already empty
    // here.
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    return text;
}

// Joins the text of the node and all its descendants into one line, with no breaks at block
// elements. Folding leaves at most one blank at the end, which the trim removes.
std::string webEngineNodeText(const xmlNode* node)
{
    WebEngineXmlText content(xmlNodeGetContent(node), {});
    std::string folded;
    if (content)
        webEngineAppendFolded(folded, reinterpret_cast<const char*>(content.get()));
    return webEngineTrim(folded);
}

// A missing attribute and an empty or blank one both give "", so callers need only test for empty.
std::string webEngineAttribute(const xmlNode* node, const char* name)
{
    WebEngineXmlText value(
        xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)), {});
    return value ? webEngineTrim(reinterpret_cast<const char*>(value.get())) : std::string();
}

// Resolves by the URI rules: b.html against a base ending in /docs/a.html ends in /docs/b.html.
// When libxml2 cannot build an address, the href is returned as written.
std::string webEngineResolve(const std::string& href, const std::string& base)
{
    WebEngineXmlText built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(href.c_str()), reinterpret_cast<const xmlChar*>(base.c_str())),
        {});
    return built ? std::string(reinterpret_cast<const char*>(built.get())) : href;
}

// State carried through the recursive walk: the address links resolve against, which a base
// element may change, and the page being filled. The page's own URL stays apart from the base.
struct WebEngineWalk {
    std::string base;
    WebPage page;
};

void webEngineFindBase(const xmlNode* node, std::string& base)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && webEngineNameIs(node, "base")) {
            std::string href = webEngineAttribute(node, "href");
            if (!href.empty()) {
                // The element's own href may be relative, so it is resolved against the address
                // held so far.
                base = webEngineResolve(href, base);
                return;
            }
        }
        webEngineFindBase(node->children, base);
    }
}

// Goes through a node and its following siblings in document order, recursing into children. Text
// is gathered raw here; parseHtmlPage tidies the lines afterwards.
void webEngineWalk(const xmlNode* node, WebEngineWalk& walk)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                webEngineAppendFolded(walk.page.text, reinterpret_cast<const char*>(node->content));
            continue;
        }
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Catches a title placed outside the head, when none was found before. Skipping its
        // children keeps it out of the visible text.
        if (webEngineNameIs(node, "title") && walk.page.title.empty()) {
            walk.page.title = webEngineNodeText(node);
            continue;
        }
        if (webEngineIsHidden(node))
            continue;
        // An href starting with '#' only moves within the page, so it is no link to load. The
        // anchor's children are still walked below, so its words appear both in the link and in
        // the page text.
        if (webEngineNameIs(node, "a")) {
            std::string href = webEngineAttribute(node, "href");
            if (!href.empty() && href.front() != '#')
                walk.page.links.push_back({ webEngineNodeText(node), webEngineResolve(href, walk.base) });
        }
        // The line is ended before the children, so text ahead of the block stays on its own line,
        // and again after them, so text following it starts a new one.
        bool block = webEngineIsBlock(node);
        if (block)
            webEngineEndLine(walk.page.text);
        webEngineWalk(node->children, walk);
        if (block)
            webEngineEndLine(walk.page.text);
    }
}

std::string webEngineLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// libcurl's write callback, called once per chunk. A body of exactly the limit still fits; the
// first chunk to pass it is refused whole.
size_t webEngineCollect(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    size_t length = size * count;
    if (body->size() + length > kWebEngineMaxPageBytes)
        return 0;  // libcurl then stops with a write error
    body->append(data, length);
    return length;
}

// libcurl's header callback, called once per header line; the data is not NUL-terminated, hence
// the string_view with a length. "content-type:" has 13 characters, so a shorter line cannot match
// and the value starts at 13. A later Content-Type replaces an earlier one. The full length must
// be returned, or libcurl aborts the transfer.
size_t webEngineHeader(char* data, size_t size, size_t count, void* user)
{
    auto* contentType = static_cast<std::string*>(user);
    std::string_view line(data, size * count);
    std::string lower = webEngineLower(line.substr(0, std::min<size_t>(line.size(), 13)));
    if (lower == "content-type:")
        *contentType = webEngineTrim(std::string(line.substr(13)));
    return size * count;
}


}

WebPage parseHtmlPage(std::string_view html, std::string_view baseURL, std::string_view charset)
{
    WebEngineWalk walk;
    walk.base = std::string(baseURL);
    walk.page.URL = std::string(baseURL);
    // The page then carries just its address and the default status 200.
    if (html.empty())
        return walk.page;
    // A copy, since the name may be replaced below and libxml2 needs it NUL-terminated, which a
    // string_view does not promise.
    std::string encoding(charset);
    // libxml2 knows the common Chinese encodings by these names.
    if (webEngineLower(encoding) == "gb2312")
        encoding = "GBK";
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), walk.base.c_str(),
                                   encoding.empty() ? nullptr : encoding.c_str(),
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc && !encoding.empty()) {
        // An encoding libxml2 does not know: read the bytes as the document says.
        doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), walk.base.c_str(), nullptr,
                             HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    }
    if (!doc)
        return walk.page;
    // Frees the tree on every return. The page holds its own copies of all strings, so it outlives
    // the tree.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> owner(doc, xmlFreeDoc);
    // May be null for a document without elements; the base search and the walk then do nothing.
    const xmlNode* root = xmlDocGetRootElement(doc);
    // Must come before the walk, which resolves each link as it meets it.
    webEngineFindBase(root, walk.base);
    // The title lives in the head, which the text walk skips.
    for (const xmlNode* child = root ? root->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !webEngineNameIs(child, "head"))
            continue;
        for (const xmlNode* item = child->children; item; item = item->next)
            if (item->type == XML_ELEMENT_NODE && webEngineNameIs(item, "title") && walk.page.title.empty())
                walk.page.title = webEngineNodeText(item);
    }
    webEngineWalk(root, walk);
    std::string text;
    // Drop blank lines and blanks at the line ends.
    size_t start = 0;
    // A reference into the page's text, so the result is built in a separate string and moved over
    // it only after the loop.
    const std::string& raw = walk.page.text;
    while (start <= raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string::npos)
            end = raw.size();
        // Each line is trimmed and the kept ones are joined by single newlines, with none at the
        // end: "a\n b \n" becomes "a\nb".
        std::string line = webEngineTrim(raw.substr(start, end - start));
        if (!line.empty()) {
            if (!text.empty())
                text.push_back('\n');
            text += line;
        }
        // When no newline is left, end is raw.size(), so start passes the size and the loop ends.
        start = end + 1;
    }
    walk.page.text = std::move(text);
    return walk.page;
}

void ScriptedWebEngine::setPage(std::string url, ScriptedPage page)
{
    std::lock_guard lock(m_mutex);
    // Setting an address again replaces its whole entry, script results included.
    m_pages.insert_or_assign(std::move(url), std::move(page));
}

// Stored as a page entry whose redirectTo makes load answer with a redirect. The lock is taken in
// setPage; taking it here as well would deadlock on the non-recursive mutex.
void ScriptedWebEngine::setRedirect(std::string from, std::string to)
{
    ScriptedPage page;
    page.statusCode = 302;
    page.redirectTo = std::move(to);
    setPage(std::move(from), std::move(page));
}

void ScriptedWebEngine::setFailure(std::string url, NSError error)
{
    ScriptedPage page;
    page.failure = std::move(error);
    setPage(std::move(url), std::move(page));
}

// Returns a copy made under the lock, so the caller can read it while other threads go on loading.
std::vector<ScriptedWebEngine::Hit> ScriptedWebEngine::hits() const
{
    std::lock_guard lock(m_mutex);
    return m_hits;
}

WebLoadResult ScriptedWebEngine::load(const NSURLRequest& request, std::string_view userAgent)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the lookup, so requests for unknown addresses are counted as well.
    m_hits.push_back({ request, std::string(userAgent) });
    auto found = m_pages.find(request.URL);
    if (found == m_pages.end())
        return WebLoadResult::ofError(
            { kNSURLErrorDomain, kNSURLErrorCannotFindHost, "A server with the specified hostname could not be found." });
    const ScriptedPage& scripted = found->second;
    // A failure wins over a redirect, and a redirect over page content, when an entry has more
    // than one set.
    if (scripted.failure)
        return WebLoadResult::ofError(*scripted.failure);
    if (scripted.redirectTo)
        return WebLoadResult::ofRedirect(*scripted.redirectTo);
    return WebLoadResult::ofPage({ request.URL, scripted.statusCode, scripted.title, scripted.text, scripted.links });
}

std::string ScriptedWebEngine::evaluateScript(const WebPage& page, std::string_view script, std::string& note)
{
    std::lock_guard lock(m_mutex);
    // Results are looked up by the page's address and then by the exact script text; a miss in
    // either gives the note and an empty result.
    auto found = m_pages.find(page.URL);
    if (found != m_pages.end()) {
        auto result = found->second.scriptResults.find(script);
        if (result != found->second.scriptResults.end())
            return result->second;
    }
    note = "no scripted result";
    return {};
}

// Blocks until the single hop is done. An HTTP error status such as 404 still gives a page,
// carrying that status; an error result means the transfer itself failed.
WebLoadResult CurlWebEngine::load(const NSURLRequest& request, std::string_view userAgent)
{
    CurlLease curl(request.URL);
    // Tells apart a libcurl that could not be loaded, whose own message is passed on, from a
    // handle that could not be had.
    if (!curl) {
        NSError missing;
        if (!curlLibrary(&missing))
            return WebLoadResult::ofError({ kNSURLErrorDomain, kNSURLErrorUnknown, missing.localizedDescription });
        return WebLoadResult::ofError({ kNSURLErrorDomain, kNSURLErrorUnknown, "could not start a transfer" });
    }
    const CurlLibrary& curlApi = loadedCurlLibrary();
    // libcurl keeps plain pointers to body, contentType and errorText, so they must stay alive
    // until the transfer has ended.
    std::string body;
    std::string contentType;
    std::string agent(userAgent);
    std::array<char, CURL_ERROR_SIZE> errorText {};
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_URL, request.URL.c_str());
    // Only web addresses: a page must not make the engine read local files.
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are handed back instead, so that the web view can ask its delegate before each
    // hop.
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kWebEngineTimeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which matters because loads run on worker
    // threads.
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, webEngineCollect);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, webEngineHeader);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &contentType);
    curlApi.curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText.data());
    curl_slist* headers = nullptr;
    // curl_slist_append copies the text, so the temporary string may go at once.
    for (const auto& [name, value] : request.allHTTPHeaderFields)
        headers = curlApi.curl_slist_append(headers, (name + ": " + value).c_str());
    // libcurl does not copy the list, so the owner has to outlive curl_easy_perform.
    std::unique_ptr<curl_slist, decltype(curlApi.curl_slist_free_all)> headerOwner(headers, curlApi.curl_slist_free_all);
    if (headers)
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    if (request.HTTPMethod == "POST") {
        // The body is not copied either; request keeps it alive. The explicit size lets it contain
        // NUL bytes, and the cast matters because the LARGE option reads a curl_off_t.
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, request.HTTPBody.data());
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
    } else if (request.HTTPMethod != "GET") {
        curlApi.curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, request.HTTPMethod.c_str());
    }
    CURLcode code = curlApi.curl_easy_perform(curl.get());
    if (code != CURLE_OK)
        return WebLoadResult::ofError(nsErrorFromCurl(code, errorText.data()));
    curl.keep();
    long status = 0;
    curlApi.curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    // With following switched off, libcurl still works out the absolute address it would have gone
    // to. The string belongs to the handle, and ofRedirect copies it.
    curlApi.curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
    // A 3xx answer without a target, such as 304, falls through and is treated as a page.
    if (status >= 300 && status < 400 && location)
        return WebLoadResult::ofRedirect(location);
    char* effective = nullptr;
    curlApi.curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effective);
    std::string url = effective ? effective : request.URL;
    WebPage page;
    std::string type = webEngineLower(contentType);
    std::string charset;
    // "charset=" has 8 characters. From text/html; charset="gbk"; x=1 the steps take "gbk"; x=1,
    // then "gbk", then gbk without its quotes.
    if (auto at = type.find("charset="); at != std::string::npos) {
        charset = type.substr(at + 8);
        charset = charset.substr(0, charset.find_first_of("; "));
        std::erase(charset, '"');
    }
    // An answer without a content type is read as HTML.
    if (type.empty() || type.find("html") != std::string::npos) {
        page = parseHtmlPage(body, url, charset);
    } else {
        // Plain text and other kinds are shown as they came.
        page.URL = url;
        // Tests for a prefix. Other kinds, such as images, leave the text empty and give just the
        // address and status.
        if (type.rfind("text/", 0) == 0)
            page.text = webEngineTrim(body);
    }
    // Set last, because parseHtmlPage builds a fresh page with the default status.
    page.statusCode = static_cast<int>(status);
    return WebLoadResult::ofPage(std::move(page));
}

std::string CurlWebEngine::evaluateScript(const WebPage&, std::string_view, std::string& note)
{
    note = "scripts are not run by this engine";
    return {};
}

}
