/*
 * Drives UIWebView through whole loads and compares what its delegate heard, what it logged and
 * what page it ended up showing. Most tests use a scripted engine: they register pages, redirects
 * or failures by address, start a load, run the main loop until the view is idle, then read the
 * recorder's event list. The last two tests leave the script behind, one giving HTML straight to
 * the parser and the other loading through CurlWebEngine from a local server.
 */
#include "platform/ui/web_view.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"

#include "support/fake_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace sprout {
namespace {

// Records every delegate call as one line, and refuses addresses it is told to.
class WebViewRecorder final : public platform::UIWebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request,
                                           UIWebViewNavigationType type) override
    {
        // The number at the end is the navigation type. The loads started with loadRequest show 5,
        // which is UIWebViewNavigationType::Other.
        events.push_back("should " + request.URL + " " + std::to_string(static_cast<int>(type)));
        // The whole address is compared, so refusing one address lets the others through,
        // including one that redirects to it.
        return request.URL != refused;
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    // Reads the page out of the view, so the view must already hold the new page when it reports
    // the finish.
    void webViewDidFinishLoad(UIWebView& view) override { events.push_back("finish " + view.page()->URL); }
    void webViewDidFailLoadWithError(UIWebView&, const NSError& error) override
    {
        events.push_back("fail " + std::to_string(error.code));
    }

    std::vector<std::string> events;
    std::string refused;
};

ScriptedWebEngine::ScriptedPage webViewPage(std::string title, std::vector<platform::WebLink> links = {})
{
    ScriptedWebEngine::ScriptedPage page;
    page.title = std::move(title);
    page.links = std::move(links);
    return page;
}

// Runs the main loop until the view is no longer loading, with a limit of ten seconds. It looks
// only at isLoading, so a failed or refused load settles just as a finished one does; callers tell
// them apart by the events.
bool webViewSettle(UIWebView& view)
{
    return platform::RunLoop::main().runUntil([&] { return !view.isLoading(); }, std::chrono::seconds(10));
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Engine, view and recorder are new for each test, so scripts, hits, history and events
        // start out empty.
        engine = std::make_shared<ScriptedWebEngine>();
        view = std::make_shared<UIWebView>(platform::CGRect { 0, 0, 320, 480 }, engine);
        recorder = std::make_shared<WebViewRecorder>();
        view->setDelegate(recorder);
    }

    void load(const std::string& url)
    {
        view->loadRequest(NSURLRequest::requestWithURL(url));
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after load still run.
        ASSERT_TRUE(webViewSettle(*view));
    }

    std::shared_ptr<ScriptedWebEngine> engine;
    std::shared_ptr<UIWebView> view;
    std::shared_ptr<WebViewRecorder> recorder;
};

TEST_F(WebViewTest, FollowsARedirectAskingTheDelegateAndSendsTheRegisteredUserAgent)
{
    platform::UserDefaults::standard().registerDefaults({ { "UserAgent", "Base ios_lumokin" } });
    engine->setRedirect("http://a.test/old", "http://a.test/new");
    auto fresh = webViewPage("新页面");
    // Scripts are answered by their exact text. The title and the user agent asked for below need
    // no entry here.
    fresh.scriptResults["share()"] = "{\"t\":1}";
    engine->setPage("http://a.test/new", fresh);
    load("http://a.test/old");

    // The delegate is asked about both addresses, but the load starts and finishes once, under the
    // final address.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "should http://a.test/old 5", "start",
                                                             "should http://a.test/new 5", "finish http://a.test/new" }));
    EXPECT_EQ(view->request()->URL, "http://a.test/new");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "新页面");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("share()"), "{\"t\":1}");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), "Base ios_lumokin");
    // The view's log and the engine's hits both count the redirect as a request of its own, giving
    // two entries, and the user agent must be on the second as well as the first.
    ASSERT_EQ(view->requestLog().size(), 2u);
    for (const auto& entry : view->requestLog())
        EXPECT_EQ(entry.userAgent, "Base ios_lumokin");
    ASSERT_EQ(engine->hits().size(), 2u);
    EXPECT_EQ(engine->hits()[1].userAgent, "Base ios_lumokin");
    // Only the address where the redirect ended enters the history, so going back would not run
    // into the redirect again.
    EXPECT_EQ(view->history(), (std::vector<std::string> { "http://a.test/new" }));
}

TEST_F(WebViewTest, AFailedLoadReportsTheErrorAndKeepsThePageShown)
{
    engine->setPage("http://a.test/one", webViewPage("One"));
    engine->setFailure("http://a.test/down", { platform::kNSURLErrorDomain, platform::kNSURLErrorTimedOut, "timed out" });
    load("http://a.test/one");
    // Drops the events of the good load, so the list below holds just the two failures.
    recorder->events.clear();

    load("http://a.test/down");
    // This address was never given to the engine, which answers with -1003; the scripted timeout
    // before it gives -1001.
    load("http://nowhere.test/");

    EXPECT_EQ(recorder->events,
              (std::vector<std::string> { "should http://a.test/down 5", "start", "fail -1001",
                                          "should http://nowhere.test/ 5", "start", "fail -1003" }));
    EXPECT_EQ(view->page()->title, "One");
    // Neither failure was added to the history, so the first page is still its only entry.
    EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebViewTest, HistoryMovesBackForwardAndReloadWithTheirNavigationTypes)
{
    engine->setPage("http://a.test/1", webViewPage("1", { { "next", "http://a.test/2" } }));
    engine->setPage("http://a.test/2", webViewPage("2", { { "third", "http://a.test/3" } }));
    engine->setPage("http://a.test/3", webViewPage("3"));
    load("http://a.test/1");
    // A link can be named by its text, as here, or by its address, as in the click on page 3. A
    // name that matches neither returns false and sends no request.
    ASSERT_TRUE(view->clickLink("next"));
    ASSERT_TRUE(webViewSettle(*view));
    ASSERT_TRUE(view->clickLink("http://a.test/3"));
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_FALSE(view->clickLink("missing"));

    view->goBack();
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->page()->title, "2");
    EXPECT_TRUE(view->canGoForward());
    view->reload();
    ASSERT_TRUE(webViewSettle(*view));
    // The history is 1, 2, 3 and going back put the index at 1; the reload fetches page 2 again
    // without moving it or adding an entry.
    EXPECT_EQ(view->historyIndex(), 1);
    view->goForward();
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->page()->title, "3");

    // Going back, then opening a new page, drops the forward pages.
    view->goBack();
    ASSERT_TRUE(webViewSettle(*view));
    view->goBack();
    ASSERT_TRUE(webViewSettle(*view));
    // Two steps back lead from page 3 to page 1. Opening page 2 from there cuts off the old
    // entries 2 and 3 and adds the new one, leaving two.
    ASSERT_TRUE(view->clickLink("next"));
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->history(), (std::vector<std::string> { "http://a.test/1", "http://a.test/2" }));
    EXPECT_FALSE(view->canGoForward());

    std::vector<UIWebViewNavigationType> types;
    for (const auto& entry : view->requestLog())
        types.push_back(entry.navigationType);
    using T = UIWebViewNavigationType;
    // One entry for each of the nine requests in order: the first load, two clicks, back, reload,
    // forward, back twice, and the last click. The click on the missing link left none.
    EXPECT_EQ(types, (std::vector<T> { T::Other, T::LinkClicked, T::LinkClicked, T::BackForward, T::Reload,
                                       T::BackForward, T::BackForward, T::BackForward, T::LinkClicked }));
}

TEST_F(WebViewTest, ARefusedRequestOrRedirectLoadsNothing)
{
    engine->setPage("http://a.test/ok", webViewPage("ok"));
    engine->setRedirect("http://a.test/jump", "corvil_native_call:share");
    recorder->refused = "corvil_native_call:share";
    load("http://a.test/ok");
    recorder->events.clear();

    load("corvil_native_call:share");
    // A request refused at the outset never starts, so the delegate hears the question and nothing
    // else.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "should corvil_native_call:share 5" }));

    recorder->events.clear();
    load("http://a.test/jump");
    // Here the load had started before the redirect was refused. It ends with neither a finish nor
    // a failure, yet the view must stop loading, or the wait inside load would fail.
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "should http://a.test/jump 5", "start",
                                                             "should corvil_native_call:share 5" }));
    EXPECT_EQ(view->page()->title, "ok");
    // The hits are the good page and the redirecting address; the refused address never reached
    // the engine in either load.
    EXPECT_EQ(engine->hits().size(), 2u);
}

TEST_F(WebViewTest, StoppingDropsTheAnswerOfTheLoadUnderWay)
{
    engine->setPage("http://a.test/slow", webViewPage("slow"));
    view->loadRequest(NSURLRequest::requestWithURL("http://a.test/slow"));
    view->stopLoading();
    // Gives the dropped answer time to show itself. The page must still be missing and the start
    // must still be the last event, so stopping reports neither a finish nor a failure.
    platform::RunLoop::main().runFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(view->page().has_value());
    EXPECT_EQ(recorder->events.back(), "start");
}

TEST(HtmlPageTest, ReadsTitleVisibleTextAndResolvedLinks)
{
    struct Case {
        const char* html;
        const char* title;
        const char* text;
        // Expected addresses in page order, already resolved against the page's own address or its
        // base element.
        std::vector<std::string> links;
    };
    // The first case joins several rules: the title is trimmed, style and script stay out of the
    // text, blocks and br break lines, runs of spaces shrink to one, and a link to a fragment
    // keeps its text but is not listed. The second resolves an unquoted address against the base
    // element. The third leaves its tags open and resolves rel against /dir/. The last shows that
    // empty input gives an empty page.
    const Case cases[] = {
        { "<html><head><title> 露莫 幼儿园 </title><style>p{}</style><script>var a=1;</script></head>"
          "<body><h1>Hello</h1><p>one   two<br>three</p><a href='/x?a=1'>Go  on</a> "
          "<a href='#top'>top</a>\n<a href='https://b.test/y'>B</a></body></html>",
          "露莫 幼儿园", "Hello\none two\nthree\nGo on top B", { "http://h.test/x?a=1", "https://b.test/y" } },
        { "<html><head><base href='http://cdn.test/d/'></head><body><a href=p.html>p</a></body>",
          "", "p", { "http://cdn.test/d/p.html" } },
        { "<p>unclosed <b>bold <a href=rel>link", "", "unclosed bold link", { "http://h.test/dir/rel" } },
        { "", "", "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        auto page = platform::parseHtmlPage(c.html, "http://h.test/dir/index.html");
        EXPECT_EQ(page.title, c.title);
        EXPECT_EQ(page.text, c.text);
        std::vector<std::string> hrefs;
        for (const auto& link : page.links)
            hrefs.push_back(link.href);
        EXPECT_EQ(hrefs, c.links);
    }
}

TEST(CurlWebEngineTest, ReadsALocalPageFollowsItsRedirectAndRunsNoScripts)
{
    FakeBackend server;
    ASSERT_NE(server.port(), 0);
    server.setRejectUnsigned(false);
    ScriptedReply moved = ScriptedReply::text("", 302);
    // The address has no host, so it must be resolved against the server before the delegate is
    // asked about it; the third event below shows it in full.
    moved.headers.push_back({ "Location", "/page" });
    server.on("GET", "/start", moved);
    server.on("GET", "/page",
              ScriptedReply::text("<html><head><title>班级主页</title></head><body><p>欢迎 Welcome</p>"
                                  "<a href='/next'>下一页</a></body></html>",
                                  200, "text/html; charset=utf-8"));
    server.on("GET", "/next", ScriptedReply::text("plain words", 404));

    auto view = std::make_shared<UIWebView>(platform::CGRect {}, std::make_shared<platform::CurlWebEngine>());
    auto recorder = std::make_shared<WebViewRecorder>();
    view->setDelegate(recorder);
    view->loadRequest(NSURLRequest::requestWithURL(server.baseUrl() + "/start"));
    ASSERT_TRUE(webViewSettle(*view));

    ASSERT_TRUE(view->page().has_value()) << recorder->events.back();
    EXPECT_EQ(view->page()->title, "班级主页");
    EXPECT_EQ(view->page()->text, "欢迎 Welcome\n下一页");
    ASSERT_EQ(view->page()->links.size(), 1u);
    EXPECT_EQ(view->page()->links[0].href, server.baseUrl() + "/next");
    // Events 0 and 1 are the question about /start and the start itself, so index 2 is the
    // question about the redirect.
    EXPECT_EQ(recorder->events[2], "should " + server.baseUrl() + "/page 5");
    // Compared with what the view reports as its user agent, so the check holds whatever default
    // is registered at the time.
    EXPECT_EQ(server.lastRequest().header("User-Agent"), UIWebView::effectiveUserAgent());

    // With this engine a script yields an empty result, and the newest log entry gets a note
    // saying it was not run.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("window.share()"), "");
    EXPECT_NE(view->requestLog().back().note.find("not run"), std::string::npos);

    // An error status still shows the page the server sent.
    ASSERT_TRUE(view->clickLink("下一页"));
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->page()->statusCode, 404);
    EXPECT_EQ(view->page()->text, "plain words");

    // A page whose encoding only the response names.
    server.on("GET", "/gbk", ScriptedReply::text("<html><head><title>\xB0\xE0\xBC\xB6\xD6\xF7\xD2\xB3</title></head></html>", 200,
                                                 "text/html; charset=GB2312"));
    view->loadRequest(NSURLRequest::requestWithURL(server.baseUrl() + "/gbk"));
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->page()->title, "班级主页");
    // An unknown encoding name still shows the page.
    server.on("GET", "/odd", ScriptedReply::text("<title>plain</title>", 200, "text/html; charset=x-unheard-of"));
    view->loadRequest(NSURLRequest::requestWithURL(server.baseUrl() + "/odd"));
    ASSERT_TRUE(webViewSettle(*view));
    EXPECT_EQ(view->page()->title, "plain");

    // Addresses other than the web's are refused before any transfer.
    view->loadRequest(NSURLRequest::requestWithURL("file:///etc/passwd"));
    ASSERT_TRUE(webViewSettle(*view));
    // The refusal reaches the delegate as an ordinary failure, with the code for an unsupported
    // address.
    EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(platform::kNSURLErrorUnsupportedURL));
}

}
}
