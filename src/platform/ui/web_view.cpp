/*
 * Runs a web view's navigation: asking the delegate, loading, following redirects and keeping
 * history. A request passes from startLoad to fetch, which runs the engine on a background queue
 * and brings the answer back to finished on the main queue. Each load takes a new number from
 * m_generation, and an answer bearing an older number is dropped, so a newer load or a stop
 * cancels without interrupting the engine. The position in history moves only when a load
 * finishes. HTML strings skip the engine and are parsed on the spot.
 */
#include "platform/ui/web_view.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

#include <mutex>

namespace sprout::platform {

namespace {

std::mutex s_webViewEngineMutex;
std::shared_ptr<WebEngine> s_webViewEngine;  // guarded by s_webViewEngineMutex


}

// Affects views built afterwards, since each view keeps the engine it got at construction. Setting
// null makes the next defaultEngine call create a libcurl engine.
void UIWebView::setDefaultEngine(std::shared_ptr<WebEngine> engine)
{
    std::lock_guard lock(s_webViewEngineMutex);
    s_webViewEngine = std::move(engine);
}

std::shared_ptr<WebEngine> UIWebView::defaultEngine()
{
    // Held over both the check and the creation, so two threads asking first get the same engine.
    std::lock_guard lock(s_webViewEngineMutex);
    if (!s_webViewEngine)
        s_webViewEngine = std::make_shared<CurlWebEngine>();
    return s_webViewEngine;
}

// Read afresh for each fetch, so a changed setting takes effect from the next hop. An empty
// setting counts as none.
std::string UIWebView::effectiveUserAgent()
{
    auto registered = UserDefaults::standard().stringForKey("UserAgent");
    return registered && !registered->empty() ? *registered : std::string(kDefaultUserAgent);
}

// A null engine means the shared default one.
UIWebView::UIWebView(const CGRect& frame, std::shared_ptr<WebEngine> engine)
    : UIView(frame)
    , m_engine(engine ? std::move(engine) : defaultEngine())
    , m_scrollView(std::make_shared<ScrollView>())
{
    m_scrollView->setFrame({ 0, 0, frame.size.width, frame.size.height });
}

std::vector<std::string> UIWebView::history() const
{
    std::vector<std::string> urls;
    for (const auto& entry : m_history)
        urls.push_back(entry.URL);
    return urls;
}

void UIWebView::loadRequest(const NSURLRequest& request)
{
    startLoad(request, UIWebViewNavigationType::Other, true, std::nullopt);
}

// Finishes before it returns, so both delegate calls happen inside it. The delegate is not asked
// for permission and history is left alone. The new generation makes the answer of any load under
// way stale.
void UIWebView::loadHTMLString(std::string_view html, std::string_view baseURL)
{
    ++m_generation;
    m_request = NSURLRequest::requestWithURL(std::string(baseURL));
    m_loading = true;
    if (auto receiver = delegate())
        receiver->webViewDidStartLoad(*this);
    m_page = parseHtmlPage(html, baseURL);
    m_loading = false;
    if (auto receiver = delegate())
        receiver->webViewDidFinishLoad(*this);
}

void UIWebView::reload()
{
    // The index is -1 until a first load has been recorded.
    if (m_historyIndex < 0)
        return;
    // The current index is passed as the target, so finishing rewrites that entry and adds none.
    startLoad(m_history[static_cast<size_t>(m_historyIndex)], UIWebViewNavigationType::Reload, false, m_historyIndex);
}

// The page shown and the history stay as they are, and the delegate is not told.
void UIWebView::stopLoading()
{
    // The load under way answers into a generation nobody waits for.
    ++m_generation;
    m_loading = false;
}

void UIWebView::goBack()
{
    if (!canGoBack())
        return;
    // The index itself does not move yet. With three entries and index 2, this asks for entry 1;
    // if the load fails or is refused, the view still stands at 2.
    startLoad(m_history[static_cast<size_t>(m_historyIndex - 1)], UIWebViewNavigationType::BackForward, false,
              m_historyIndex - 1);
}

void UIWebView::goForward()
{
    if (!canGoForward())
        return;
    startLoad(m_history[static_cast<size_t>(m_historyIndex + 1)], UIWebViewNavigationType::BackForward, false,
              m_historyIndex + 1);
}

// Needs an exact match with a link's text or its resolved address; the first in document order
// wins. True means a link was found, even if the delegate then refuses the load.
bool UIWebView::clickLink(std::string_view textOrHref)
{
    if (!m_page)
        return false;
    for (const auto& link : m_page->links) {
        if (link.text == textOrHref || link.href == textOrHref) {
            startLoad(NSURLRequest::requestWithURL(link.href), UIWebViewNavigationType::LinkClicked, true, std::nullopt);
            return true;
        }
    }
    return false;
}

void UIWebView::submitForm(const NSURLRequest& request)
{
    startLoad(request, UIWebViewNavigationType::FormSubmitted, true, std::nullopt);
}

void UIWebView::startLoad(NSURLRequest request, UIWebViewNavigationType type, bool recordInHistory,
                          std::optional<std::int64_t> historyTarget)
{
    // Asked before any state changes, so a refusal leaves a load already under way untouched.
    if (auto receiver = delegate(); receiver && !receiver->webViewShouldStartLoadWithRequest(*this, request, type))
        return;
    std::uint64_t generation = ++m_generation;
    // One set of pending fields is enough: they belong to the newest generation, and older answers
    // never get as far as reading them.
    m_pendingRecord = recordInHistory;
    m_pendingHistoryTarget = historyTarget;
    m_request = request;
    m_loading = true;
    if (auto receiver = delegate())
        receiver->webViewDidStartLoad(*this);
    // The delegate may have started another load or stopped this one.
    if (generation != m_generation)
        return;
    fetch(generation, std::move(request), type, 0);
}

// Does one hop. The generation and the count of redirects travel with the request, so finished can
// judge the answer without looking them up.
void UIWebView::fetch(std::uint64_t generation, NSURLRequest request, UIWebViewNavigationType type, int redirects)
{
    std::string agent = effectiveUserAgent();
    m_log.push_back({ request.URL, request.HTTPMethod, agent, type, {} });
    // The weak pointer lets the view go away during a load, whose answer is then dropped. The
    // engine is held strongly, because the worker may still be inside it by then.
    std::weak_ptr<UIView> weakSelf = weak_from_this();
    std::shared_ptr<WebEngine> engine = m_engine;
    dispatchAsyncGlobal([weakSelf, engine, generation, request = std::move(request), type, redirects,
                         agent = std::move(agent)]() mutable {
        WebLoadResult result = engine->load(request, agent);
        // View state is touched only back on the main queue, which is why it needs no lock.
        dispatchAsyncMain([weakSelf, generation, request = std::move(request), type, redirects,
                           result = std::move(result)]() mutable {
            if (auto self = std::static_pointer_cast<UIWebView>(weakSelf.lock()))
                self->finished(generation, request, type, redirects, std::move(result));
        });
    });
}

void UIWebView::finished(std::uint64_t generation, const NSURLRequest& request, UIWebViewNavigationType type,
                         int redirects, WebLoadResult result)
{
    if (generation != m_generation)
        return;
    if (result.error) {
        fail(*result.error);
        return;
    }
    if (result.redirectTo) {
        // Counts the hops already followed: after kMaxRedirects of them, one more redirect ends
        // the load as a failure.
        if (redirects >= kMaxRedirects) {
            fail({ kNSURLErrorDomain, kNSURLErrorHTTPTooManyRedirects, "too many HTTP redirects" });
            return;
        }
        // Built from the address alone, so the method is GET again and the body is empty.
        NSURLRequest next = NSURLRequest::requestWithURL(*result.redirectTo);
        // A redirected form is fetched again with GET, as browsers do.
        next.allHTTPHeaderFields = request.allHTTPHeaderFields;
        if (auto receiver = delegate();
            receiver && !receiver->webViewShouldStartLoadWithRequest(*this, next, UIWebViewNavigationType::Other)) {
            // A refused hop ends the load quietly, with neither a finish nor a failure call, and
            // the old page stays.
            m_loading = false;
            return;
        }
        // The delegate may have begun another load or stopped this one while being asked.
        if (generation != m_generation)
            return;
        m_request = next;
        // Keeps the generation and the pending history fields, so the whole chain makes one
        // history entry, holding the last address.
        fetch(generation, std::move(next), type, redirects + 1);
        return;
    }
    NSURLRequest shown = request;
    m_page = std::move(result.page);
    if (m_page)
        m_scrollView->contentOffset = {};
    if (m_pendingRecord) {
        // A new page drops the pages one could have gone forward to.
        m_history.resize(static_cast<size_t>(m_historyIndex + 1));
        m_history.push_back(shown);
        m_historyIndex = static_cast<std::int64_t>(m_history.size()) - 1;
    } else if (m_pendingHistoryTarget) {
        // The target is still in range: whatever changes history starts a new generation, and this
        // answer would then have been dropped. The entry is overwritten because a redirect may
        // have led elsewhere.
        m_historyIndex = *m_pendingHistoryTarget;
        m_history[static_cast<size_t>(m_historyIndex)] = shown;
    }
    // Cleared before the delegate hears of it, so a load started from within the callback keeps
    // its own loading state.
    m_loading = false;
    if (auto receiver = delegate())
        receiver->webViewDidFinishLoad(*this);
}

// Leaves the page and the history alone, so a failed load keeps showing what was there before.
void UIWebView::fail(const NSError& error)
{
    m_loading = false;
    NSLog("web view: load of %s failed: %s (%lld)", m_request ? m_request->URL.c_str() : "", error.localizedDescription.c_str(),
          static_cast<long long>(error.code));
    if (auto receiver = delegate())
        receiver->webViewDidFailLoadWithError(*this, error);
}

// Answers two common scripts itself, so they work with an engine that runs none; the user agent is
// known even before a page has loaded. Other scripts go to the engine, and its note on why one was
// not run lands in the log with the script's first 80 characters.
std::string UIWebView::stringByEvaluatingJavaScriptFromString(std::string_view script)
{
    if (script == "navigator.userAgent")
        return effectiveUserAgent();
    if (!m_page)
        return {};
    if (script == "document.title")
        return m_page->title;
    std::string note;
    std::string result = m_engine->evaluateScript(*m_page, script, note);
    if (!note.empty())
        m_log.push_back({ m_page->URL, "SCRIPT", {}, UIWebViewNavigationType::Other,
                          note + ": " + std::string(script.substr(0, 80)) });
    return result;
}

std::string UIWebView::displayedText() const
{
    return m_page ? m_page->title : std::string();
}

// Appends only what applies. A view still loading, with an earlier page titled News and entries on
// both sides, ends in: loading title="News" <>
std::string UIWebView::describe() const
{
    std::string line = UIView::describe();
    if (m_request)
        line += " url=" + m_request->URL;
    if (m_loading)
        line += " loading";
    if (m_page && !m_page->title.empty())
        line += " title=\"" + m_page->title + "\"";
    line += std::string(" ") + (canGoBack() ? "<" : "") + (canGoForward() ? ">" : "");
    return line;
}

}
