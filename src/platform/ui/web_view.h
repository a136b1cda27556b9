#pragma once

#include "platform/ui/view.h"
#include "platform/ui/web_engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

class UIWebView;

enum class UIWebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// Optional methods have empty bodies; every call comes on the main thread.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // Asked before every load, redirects included; false cancels it quietly.
    virtual bool webViewShouldStartLoadWithRequest(UIWebView&, const NSURLRequest&, UIWebViewNavigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) { }
    virtual void webViewDidFinishLoad(UIWebView&) { }
    virtual void webViewDidFailLoadWithError(UIWebView&, const NSError&) { }
};

// A page view. Loads go through a WebEngine off the main thread (the
// installed default engine unless one is given) and report to the delegate
// on the main queue: should-start (also for each redirect hop, as Other),
// did-start, then did-finish or did-fail. A new load, stop() or the view's
// end drops the one under way without further calls.
class UIWebView : public UIView {
public:
    // Sent when nothing is registered under "UserAgent" in the user defaults.
    static constexpr std::string_view kDefaultUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13E230";
    static constexpr int kMaxRedirects = 16;

    // The engine new web views use; the real one unless a test installs
    // another. Null restores the real one.
    static void setDefaultEngine(std::shared_ptr<WebEngine> engine);
    static std::shared_ptr<WebEngine> defaultEngine();

    // The user agent every web view sends: "UserAgent" of the user defaults
    // (the registration domain included), else kDefaultUserAgent.
    static std::string effectiveUserAgent();

    explicit UIWebView(const CGRect& frame = {}, std::shared_ptr<WebEngine> engine = nullptr);

    // The delegate is held weakly.
    void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadRequest(const NSURLRequest& request);
    // Shows the markup without fetching anything; the base address resolves
    // its links. Reports start and finish like a load.
    void loadHTMLString(std::string_view html, std::string_view baseURL);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    // Follows the link with that visible text (else that address) of the
    // page shown, as a tap would. False when the page has no such link.
    bool clickLink(std::string_view textOrHref);
    // Sends a form of the page shown.
    void submitForm(const NSURLRequest& request);

    bool isLoading() const { return m_loading; }
    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex + 1 < static_cast<std::int64_t>(m_history.size()); }
    // The request of the page shown (or being loaded), if any.
    const std::optional<NSURLRequest>& request() const { return m_request; }
    // The page shown; null before the first finished load.
    const std::optional<WebPage>& page() const { return m_page; }
    // Addresses of the pages visited, oldest first, and the one shown.
    std::vector<std::string> history() const;
    std::int64_t historyIndex() const { return m_historyIndex; }

    // Answers "navigator.userAgent" and "document.title" itself and passes
    // any other script to the engine; "" when the engine does not run it
    // (noted in the request log).
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);

    // What this view sent, in order: each request handed to the engine with
    // the user agent it carried, and notes on scripts not run.
    struct LogEntry {
        std::string URL;
        std::string method;
        std::string userAgent;
        UIWebViewNavigationType navigationType { UIWebViewNavigationType::Other };
        std::string note;
    };
    const std::vector<LogEntry>& requestLog() const { return m_log; }

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }

    // The page's scroll view: a plain view keeping the scrolling values the
    // screens set.
    class ScrollView : public UIView {
    public:
        CGPoint contentOffset;
        CGSize contentSize;
        bool scrollEnabled { true };
        bool bounces { true };
        bool scrollsToTop { true };
        std::string className() const override { return "UIScrollView"; }
    };
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }

    std::string className() const override { return "UIWebView"; }
    std::string displayedText() const override;
    std::string describe() const override;

private:
    void startLoad(NSURLRequest request, UIWebViewNavigationType type, bool recordInHistory,
                   std::optional<std::int64_t> historyTarget);
    void fetch(std::uint64_t generation, NSURLRequest request, UIWebViewNavigationType type, int redirects);
    void finished(std::uint64_t generation, const NSURLRequest& request, UIWebViewNavigationType type, int redirects,
                  WebLoadResult result);
    void fail(const NSError& error);
    std::shared_ptr<UIWebViewDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<WebEngine> m_engine;
    std::weak_ptr<UIWebViewDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::optional<NSURLRequest> m_request;
    std::optional<WebPage> m_page;
    std::vector<NSURLRequest> m_history;
    std::int64_t m_historyIndex { -1 };
    // Where the load under way lands in the history: a new entry, or a
    // move to an existing one (back, forward, reload).
    bool m_pendingRecord { false };
    std::optional<std::int64_t> m_pendingHistoryTarget;
    std::vector<LogEntry> m_log;
    std::uint64_t m_generation { 0 };
    bool m_loading { false };
    bool m_scalesPageToFit { false };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UIWebView;
using platform::UIWebViewNavigationType;
}
