/*
 * Runs a web browser screen that hands some navigations over to native screens, payments and
 * sharing. Every navigation first passes the load policy, where interceptRequest either takes it
 * over and cancels the load, or lets it go on after a picture of the page being left is stacked.
 * The swipe back from the left edge uses that stack in three steps (start, move, end) tied
 * together by m_isSwipingBack. The load callbacks keep the progress bar, the title and the left
 * bar buttons in step with the page. The menu acts on m_currentReplacedURL, which activity() must
 * work out before the panel is shown.
 */
#include "app/common/web/my_web_view_controller.h"

#include "app/common/web/alipay_manager.h"
#include "app/common/web/web_address.h"
#include "app/common/web/wechat_pay_manager.h"

#include "app/common/app_image.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/navigation_controllers.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "kit/hud_helper.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/switch_control.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace sprout {

namespace {

constexpr double kWebProgressHeight = 2;
// Counted in characters, not bytes: a Chinese title of 50 characters takes 150 bytes in UTF-8 and
// still goes out whole.
constexpr std::size_t kWebShareDescriptionLength = 50;
// Each stacked entry holds a view, so this bounds what a long browsing session keeps in memory.
constexpr std::size_t kWebSnapshotLimit = 50;
// Points from the left edge, the limit included: a touch at 50 can start the swipe back, one at 51
// cannot.
constexpr double kWebSwipeEdge = 50;
// How far left of the centre the previous page's picture waits; it glides to the centre as the
// finger moves right.
constexpr double kWebSwipeParallax = 60;
constexpr double kWebSwipeDuration = 0.2;

// Held while the handler is replaced or copied and released before it runs, so a slow share does
// not block setShareHandler.
std::mutex s_webShareMutex;
// guarded by s_webShareMutex
MyWebViewController::ShareHandler s_webShareHandler;

// The first `count` characters of a UTF-8 text (whole code points).
std::string webLeadingCharacters(const std::string& text, std::size_t count)
{
    // i is a byte offset while seen counts characters; the loop ends at whichever limit comes
    // first, so a short text comes back whole.
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        // Bytes of the form 10xxxxxx continue a character. Taking them along keeps the cut off the
        // middle of one: for "a中b" and a count of 2, i goes to 1 and then to 4.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

// Counts the bytes that begin a character and skips the continuation bytes, so "a中b" has 5 bytes
// but gives 3.
std::size_t webCharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// A snapshot of the web view as it is on screen, after pending updates; it
// also carries the address of the page it shows, which the page's own
// pixels do not tell.
std::shared_ptr<platform::UIView> webSnapshotOf(platform::UIWebView& web)
{
    auto snapshot = web.snapshotViewAfterScreenUpdates(true);
    // The page on show comes first; the request stands in while there is no page, and with neither
    // the address is empty.
    std::string shown = web.page() ? web.page()->URL : web.request() ? web.request()->URL : std::string();
    snapshot->setAccessibilityIdentifier("snapshot " + shown);
    snapshot->setUserInteractionEnabled(false);
    return snapshot;
}

// Other navigation types, such as a reload or a step back, give false, and interceptRequest then
// drops a native call that arrives with them.
bool webNavigationByUser(UIWebViewNavigationType type)
{
    return type == UIWebViewNavigationType::LinkClicked || type == UIWebViewNavigationType::FormSubmitted;
}

}

// cleanURL has to run on the new browser itself because it also stores whether that browser gets
// the menu button. The request is just kept here; loading starts in loadView.
std::shared_ptr<MyWebViewController> MyWebViewController::initWithAddress(std::string_view address)
{
    auto browser = std::make_shared<MyWebViewController>();
    if (address.empty()) {
        // No address forms no page; the browser opens blank, without menu.
        browser->m_request = NSURLRequest::requestWithURL("about:blank");
        return browser;
    }
    browser->m_request = NSURLRequest::requestWithURL(browser->cleanURL(address));
    return browser;
}

// The request is taken as it is, without cleanURL, so the address has no say in whether the menu
// button appears.
std::shared_ptr<MyWebViewController> MyWebViewController::initWithURLRequest(NSURLRequest request)
{
    auto browser = std::make_shared<MyWebViewController>();
    browser->m_request = std::move(request);
    return browser;
}

void MyWebViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("MyWebViewController", [](const nlohmann::json& arguments) {
        std::string address;
        // A missing address, or one that is not a string, stays empty and opens the blank page.
        if (auto found = arguments.find("address"); found != arguments.end() && found->is_string())
            address = found->get<std::string>();
        auto browser = initWithAddress(address);
        // Found again by its class name, as a screen not built yet would be.
        browser->setStoryboardIdentity("", "MyWebViewController");
        browser->BaseViewController::setValue("address", address);
        return browser;
    }, { "address" });
}

// An empty handler makes the outside shares end with the failure note. A share already under way
// keeps the copy it took and is not affected.
void MyWebViewController::setShareHandler(ShareHandler handler)
{
    std::lock_guard lock(s_webShareMutex);
    s_webShareHandler = std::move(handler);
}

MyWebViewController::MyWebViewController()
{
    // The user agent is registered once for every web view of the run.
    static std::once_flag s_userAgentOnce;
    std::call_once(s_userAgentOnce, [] { userAgentAppendingCustomStr(UIWebView::effectiveUserAgent()); });
}

MyWebViewController::~MyWebViewController()
{
    // The member is read directly: webView() could build a new view and would call self(), which
    // fails once the last owner is gone. Clearing the delegate keeps a web view held elsewhere
    // from calling a destroyed browser.
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate({});
    }
}

std::shared_ptr<MyWebViewController> MyWebViewController::self()
{
    // Works only while a shared_ptr owns the browser, so neither the constructor nor the
    // destructor may call it.
    return std::static_pointer_cast<MyWebViewController>(shared_from_this());
}

void MyWebViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value of the wrong type is not applied here, but the pair still goes on to the base class.
    // "url" is merely stored; viewDidLoad cleans and loads it, so it has to be set before then.
    if (key == "url" && value.is_string())
        m_url = value.get<std::string>();
    else if (key == "haveRightItem" && value.is_boolean())
        m_haveRightItem = value.get<bool>();
    else if (key == "title" && value.is_string())
        setTitle(value.get<std::string>());
    BaseViewController::setValue(key, value);
}

const std::shared_ptr<UIWebView>& MyWebViewController::webView()
{
    // Built on first use. The delegate and the gesture both need self(), so the browser must
    // already be owned by a shared_ptr.
    if (!m_webView) {
        m_webView = std::make_shared<UIWebView>(platform::UIScreen::mainScreen().bounds());
        m_webView->setScalesPageToFit(true);
        m_webView->setAccessibilityIdentifier("webView");
        // Shares the browser's ownership count but points at its delegate base.
        std::shared_ptr<platform::UIWebViewDelegate> delegate(self(), static_cast<platform::UIWebViewDelegate*>(this));
        m_webView->setDelegate(delegate);
        // The browser owns the recognizer, so a strong pointer inside its callback would form a
        // cycle and keep the browser alive.
        std::weak_ptr<MyWebViewController> weak = self();
        m_swipePanGesture = std::make_shared<platform::UIPanGestureRecognizer>([weak](platform::UIGestureRecognizer& recognizer) {
            auto browser = weak.lock();
            if (!browser)
                return;
            auto& pan = static_cast<platform::UIPanGestureRecognizer&>(recognizer);
            const platform::UIView* web = browser->m_webView.get();
            browser->swipePanGestureHandler(pan.state(), pan.translationInView(web).x, pan.locationInView(web).x);
        });
        m_webView->addGestureRecognizer(m_swipePanGesture);
    }
    return m_webView;
}

std::string MyWebViewController::cleanURL(std::string_view url)
{
    // The session key is read anew on each call, so the same address may be cleaned differently
    // after the session changes. The call also overwrites m_haveRightItem; a caller that wants
    // another value must set it afterwards.
    CleanedWebAddress cleaned = cleanWebAddress(url, currentWebSessionKey());
    m_haveRightItem = cleaned.haveRightItem;
    return cleaned.url;
}

// The first load, refresh and payment results all pass through here, so the user agent is seen to
// before any of them reaches the web view.
void MyWebViewController::loadRequest(const NSURLRequest& request)
{
    userAgentAppendingCustomStr(UIWebView::effectiveUserAgent());
    webView()->loadRequest(request);
}

void MyWebViewController::loadView()
{
    // Without a request the screen gets the base class's plain view; viewDidLoad calls loadView
    // again once a "url" value has supplied one.
    if (!m_request) {
        BaseViewController::loadView();
        return;
    }
    // The close button stays out of the bar until the person has gone back once, by button or by
    // swipe.
    m_closeBarButtomItemShow = false;
    // The web view is the screen's whole view, so the swipe pictures added to view() lie on top of
    // the page.
    setView(webView());
    loadRequest(*m_request);
}

void MyWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    if (m_haveRightItem) {
        auto more = platform::UIBarButtonItem::withImage(appImageNamed(kMoreImage), targetAction(self(), &MyWebViewController::activity));
        navigationItem().setRightBarButtonItem(more);
    }
    if (m_url) {
        // The "url" value replaces any earlier request, and loadView is called by hand to put the
        // web view in place and start loading.
        m_request = NSURLRequest::requestWithURL(cleanURL(*m_url));
        loadView();
    }
    const double barWidth = platform::UIScreen::mainScreen().bounds().size.width;
    m_progressView = std::make_shared<platform::UIProgressView>(platform::UIProgressViewStyle::Bar);
    // The frame is in the navigation bar's coordinates: the strip starts 2 points above the bar's
    // lower edge and fills the rest.
    m_progressView->setFrame({ 0, platform::UINavigationController::kBarHeight - kWebProgressHeight, barWidth, kWebProgressHeight });
    // The flexible top margin holds the strip to the lower edge if the bar's height changes.
    m_progressView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleTopMargin);
    m_progressView->setAccessibilityIdentifier("webProgress");
}

void MyWebViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The load progress runs along the navigation bar's bottom edge.
    auto stack = navigationController();
    // A browser shown outside a navigation stack has no bar to carry the progress strip.
    if (!stack || !m_progressView)
        return;
    auto bar = stack->navigationBarView();
    // The bar belongs to the whole stack, so the strip is added when this screen appears and taken
    // off in viewWillDisappear; otherwise it would stay above other screens.
    if (m_progressView->superview() != bar)
        bar->addSubview(m_progressView);
}

void MyWebViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

void MyWebViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    dismissActivityView();
    // Dropping the panel makes the next activity() build a new one, with entries that fit the
    // sign-in state at that time.
    m_activityView.reset();
    if (m_progressView)
        m_progressView->removeFromSuperview();
}

void MyWebViewController::refresh()
{
    if (m_loadFailView)
        m_loadFailView->removeFromSuperview();
    // Loads the request the screen was opened with, not the page the person has since reached; the
    // menu's refresh entry reloads the current page instead.
    if (m_request)
        loadRequest(*m_request);
}

// --- Load policy -------------------------------------------------------------

bool MyWebViewController::webViewShouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request, UIWebViewNavigationType type)
{
    // Interception comes first so that an address opened natively leaves no picture on the stack.
    if (interceptRequest(request, type))
        return false;
    // Must happen before the load is allowed, while the web view still shows the page being left.
    pushCurrentSnapshotViewWithRequest(request);
    updateNavigationItems();
    return true;
}

// True means the address was dealt with here, by opening something or by dropping it, and the web
// view must not load it.
bool MyWebViewController::interceptRequest(const NSURLRequest& request, UIWebViewNavigationType type)
{
    const std::string& address = request.URL;
    // Topic pages are pages of the service; only those open natively.
    if (isServiceWebAddress(address)) {
        if (address.find("app/topic/post/group_") != std::string::npos) {
            // An address without a readable identifier opens nothing, yet its load is still
            // cancelled.
            if (auto id = getDataIdFromUrl(address, "group_"))
                openTopicColumn(webIdentifierFromText(*id));
            return true;
        }
        if (address.find("app/topic/post/create_") != std::string::npos) {
            if (auto id = getDataIdFromUrl(address, "create_"))
                openTopicComposer(webIdentifierFromText(*id));
            return true;
        }
        if (address.find("/app/topic/post/detail_") != std::string::npos) {
            if (auto id = getDataIdFromUrl(address, "detail_"))
                openTopicPost(webIdentifierFromText(*id));
            return true;
        }
    }
    if (address.find(kNewWebviewMarker) != std::string::npos) {
        auto browser = initWithAddress(replacingNewWebviewMarker(address));
        browser->setHidesBottomBarWhenPushed(true);
        // initWithAddress has just set this flag from the address; the new browser takes this
        // one's value instead.
        browser->setHaveRightItem(m_haveRightItem);
        if (auto navigation = navigationController())
            navigation->pushViewController(browser, true);
        return true;
    }
    // The prefix is looked for anywhere in the address, so one that merely contains it goes on to
    // the checks below and is not loaded either.
    if (address.find(kNativeCallPrefix) == std::string::npos)
        return false;
    // A native call is honoured only as the navigation's own address, from a
    // page of the web host, on a navigation the person started; any other
    // is dropped (and never loaded).
    std::string origin = m_webView && m_webView->page() ? m_webView->page()->URL
        : m_webView && m_webView->request()                 ? m_webView->request()->URL
                                                            : std::string();
    // Both conditions must hold: a link tapped on another host and a script's redirect on the web
    // host are each dropped. Returning true cancels the load.
    if (!webNavigationByUser(type) || !isWebHostAddress(origin)) {
        platform::NSLog("MyWebViewController: a native call not started by a person on a page of the web host is ignored");
        return true;
    }
    if (auto object = nativeCallObject(address))
        handleNativeCall(*object);
    else
        platform::NSLog("MyWebViewController: a native call that is not a JSON object is ignored");
    return true;
}

void MyWebViewController::handleNativeCall(const nlohmann::json& object)
{
    // A call without a text "action" is ignored silently. Payments receive the whole object, the
    // topic actions only its "content".
    auto actionValue = object.find("action");
    if (actionValue == object.end() || !actionValue->is_string())
        return;
    const std::string& action = actionValue->get_ref<const std::string&>();
    // A missing "content" becomes JSON null, so webIdentifier is still called with a value.
    nlohmann::json content = object.contains("content") ? object.at("content") : nlohmann::json();
    if (action == "payment")
        startPayment(false, object);
    else if (action == "payment_weixin")
        startPayment(true, object);
    else if (action == "topicpost")
        openTopicPost(webIdentifier(content));
    else if (action == "topicgroup")
        openTopicColumn(webIdentifier(content));
    else if (action == "topiccreate") {
        // When this check fails the call ends without a screen or a note.
        if (MyHelper::isVisitorLogined())
            openTopicComposer(webIdentifier(content));
    } else
        platform::NSLog("MyWebViewController: native call \"%s\" is not handled here", action.c_str());
}

void MyWebViewController::openTopicColumn(std::int64_t circleId)
{
    // Only the identifier is known here, so the name and the title are passed empty.
    auto column = ScreenRegistry::shared().instantiate("TopicCicleCloumnViewController",
        { { "isFromMenuBtn", true }, { "topicCircleMenu", { { "topicMenuId", circleId }, { "name", "" } } }, { "title", "" } });
    column->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(column, true);
}

void MyWebViewController::openTopicComposer(std::int64_t circleId)
{
    auto composer = ScreenRegistry::shared().instantiate("PublishTopicPostViewController",
        { { "isSelectTopicCircle", true }, { "groupId", circleId } });
    // Presented in a navigation controller of its own, so unlike the pushed topic screens it does
    // not need this browser to be in a stack.
    presentViewController(RootNavigationViewController::make(composer), true);
}

void MyWebViewController::openTopicPost(std::int64_t postId)
{
    auto post = ScreenRegistry::shared().instantiate("TopicPostViewController", { { "postId", postId } });
    post->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(post, true);
}

void MyWebViewController::startPayment(bool wechat, const nlohmann::json& object)
{
    // A payment can end after the browser has been closed; its result page is then dropped.
    std::weak_ptr<MyWebViewController> weak = self();
    PaymentResultBlock result = [weak](const NSURLRequest& page) {
        if (auto browser = weak.lock())
            browser->loadPaymentResult(page);
    };
    PaymentStart start = wechat ? WechatPayManager::wechatPaymentWithInfo(object, std::move(result))
                                : AlipayManager::paymentWithInfo(object, std::move(result));
    // Only a payment that could not start is reported here; the outcome of a started one arrives
    // later through the result block.
    if (start != PaymentStart::Started)
        HudHelper::showMessage(paymentStartNote(start), view());
}

void MyWebViewController::loadPaymentResult(const NSURLRequest& request)
{
    // Checked again here: only a page of the web host receives the key.
    if (!isWebHostAddress(request.URL)) {
        platform::NSLog("MyWebViewController: a payment result page off the web host is not loaded");
        return;
    }
    loadRequest(request);
}

// --- Loading -----------------------------------------------------------------

void MyWebViewController::webViewDidStartLoad(UIWebView&)
{
    // Shows at once that a load has begun. No steps are reported in between: the bar goes from
    // here straight to full.
    setProgress(0.1);
    updateNavigationItems();
}

void MyWebViewController::webViewDidFinishLoad(UIWebView&)
{
    setProgress(1.0);
    updateTitleFromPage(true);
    updateNavigationItems();
}

void MyWebViewController::webViewDidFailLoadWithError(UIWebView&, const platform::NSError&)
{
    // A failed load fills the bar too, or it would stay at a tenth.
    setProgress(1.0);
    updateNavigationItems();
}

void MyWebViewController::setProgress(double progress)
{
    // The bar does not exist before viewDidLoad, but the title is read again even then.
    if (m_progressView)
        m_progressView->setProgress(progress, true);
    updateTitleFromPage(false);
}

void MyWebViewController::updateTitleFromPage(bool navigationTitleOnlyWhenEmpty)
{
    // m_noUpdateTitle keeps the title the screen was given, whatever the page calls itself.
    if (m_noUpdateTitle || !m_webView)
        return;
    std::string title = m_webView->stringByEvaluatingJavaScriptFromString("document.title");
    // A page without a title leaves the previous one standing.
    if (title.empty())
        return;
    // The screen's title and its navigation title are one value here.
    if (!navigationTitleOnlyWhenEmpty || !this->title() || this->title()->empty() || this->title() != title)
        setTitle(title);
}

// --- Navigation items ----------------------------------------------------------

void MyWebViewController::updateNavigationItems()
{
    if (!m_webView)
        return;
    // Three cases: with history the custom back button replaces the system one; once the history
    // is used up, the close button stands beside the system one; a first page that was never left
    // keeps the bar as it is.
    if (m_webView->canGoBack()) {
        if (!m_customBackBarItem)
            m_customBackBarItem = platform::UIBarButtonItem::withTitle("返回", targetAction(self(), &MyWebViewController::customBackBarAction));
        if (!m_closeBarButtonItem)
            m_closeBarButtonItem = platform::UIBarButtonItem::withTitle("关闭", targetAction(self(), &MyWebViewController::closeButtonTapped));
        m_leftItemsSupplementBackButton = false;
        // The negative space moves the back button 6.5 points closer to the screen's edge.
        std::vector<platform::UIBarButtonItemPtr> items { platform::UIBarButtonItem::fixedSpace(-6.5), m_customBackBarItem };
        if (m_closeBarButtomItemShow)
            items.push_back(m_closeBarButtonItem);
        navigationItem().leftBarButtonItems = items;
        navigationItem().hidesBackButton = true;
    } else if (!navigationItem().leftBarButtonItems.empty()) {
        if (!m_closeBarButtonItem)
            m_closeBarButtonItem = platform::UIBarButtonItem::withTitle("关闭", targetAction(self(), &MyWebViewController::closeButtonTapped));
        navigationItem().leftBarButtonItems = { m_closeBarButtonItem };
        // Without this the close button would take the system back button's place instead of
        // standing next to it.
        m_leftItemsSupplementBackButton = true;
        navigationItem().hidesBackButton = false;
    }
}

void MyWebViewController::customBackBarAction()
{
    if (m_webView && m_webView->canGoBack()) {
        // Set before goBack, because stepping back runs the load policy at once and that rebuilds
        // the buttons from this flag.
        m_closeBarButtomItemShow = true;
        m_webView->goBack();
    }
    updateNavigationItems();
}

void MyWebViewController::closeButtonTapped()
{
    // Leaves the browser altogether, however many pages its history still holds.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void MyWebViewController::pushCurrentSnapshotViewWithRequest(const NSURLRequest& request)
{
    if (request.URL == "about:blank")
        return;
    // A reload adds no second entry. The same test serves the swipe back: with entries for A and
    // B, the swipe removes B, and the step back to A then finds A already last.
    if (!m_snapShots.empty() && m_snapShots.back().request.URL == request.URL)
        return;
    // Only the newest pages are kept; the oldest go first.
    if (m_snapShots.size() >= kWebSnapshotLimit)
        m_snapShots.erase(m_snapShots.begin());
    // The entry joins the address being opened to the picture of the page being left. Going from A
    // to B stores B with A's picture, so while B is on show the last entry holds what a swipe back
    // should reveal.
    m_snapShots.push_back({ request, webSnapshotOf(*webView()) });
}

// Oldest first. These are the addresses navigated to, not those of the pages in the pictures.
std::vector<std::string> MyWebViewController::snapshotAddresses() const
{
    std::vector<std::string> addresses;
    for (const auto& entry : m_snapShots)
        addresses.push_back(entry.request.URL);
    return addresses;
}

void MyWebViewController::swipePanGestureHandler(platform::UIGestureRecognizerState state, double translationX, double locationX)
{
    using State = platform::UIGestureRecognizerState;
    switch (state) {
    case State::Began:
        // Location minus translation gives the point first touched: a finger at 70 that has moved
        // 30 began at 40, within the edge.
        m_swipeBeganAt = locationX - translationX;
        // A pan is recognised only after some movement, so its beginning may already count as the
        // first move.
        if (translationX > 0)
            swipePanGestureHandler(State::Changed, translationX, locationX);
        break;
    case State::Changed:
        // The first move decides: rightwards, near the left edge.
        if (m_swipeBeganAt) {
            // A touch at 40 moving right starts the swipe; one at 60, or one moving left, does
            // not. The reset below means later moves are not tested again, and
            // popSnapShotViewWithPanGestureDistance ignores them while no swipe is running.
            bool starts = translationX > 0 && *m_swipeBeganAt <= kWebSwipeEdge;
            m_swipeBeganAt.reset();
            if (starts)
                startPopSnapshotView();
        }
        popSnapShotViewWithPanGestureDistance(translationX);
        break;
    case State::Ended:
    case State::Cancelled:
        // Clears the start point of a gesture that ended before any move was judged.
        m_swipeBeganAt.reset();
        endPopSnapShotView();
        break;
    default:
        break;
    }
}

void MyWebViewController::startPopSnapshotView()
{
    // m_isSwipingBack stays set until the closing animation has finished, so a second swipe cannot
    // begin during it.
    if (m_isSwipingBack || !m_webView || !m_webView->canGoBack() || m_snapShots.empty())
        return;
    m_isSwipingBack = true;
    const platform::CGRect bounds = view()->bounds();
    const double W = bounds.size.width;
    const double H = bounds.size.height;
    // Taken before the other pictures are added, or they would appear in it.
    m_currentSnapShotView = webSnapshotOf(*m_webView);
    m_currentSnapShotView->setCenter({ W / 2, H / 2 });
    m_prevSnapShotView = m_snapShots.back().snapShotView;
    m_prevSnapShotView->setCenter({ W / 2 - kWebSwipeParallax, H / 2 });
    m_prevSnapShotView->setAlpha(1);
    if (!m_swipintBackgroundView) {
        m_swipintBackgroundView = std::make_shared<platform::UIView>(platform::CGRect { 0, 0, W, H });
        m_swipintBackgroundView->setBackgroundColor(platform::UIColor::blackColor());
        m_swipintBackgroundView->setAlpha(0.3);
    }
    // The order matters: the previous page lies lowest, the dark layer above it and the current
    // page on top, together hiding the live page.
    view()->addSubview(m_prevSnapShotView);
    view()->addSubview(m_swipintBackgroundView);
    view()->addSubview(m_currentSnapShotView);
}

void MyWebViewController::popSnapShotViewWithPanGestureDistance(double distance)
{
    // A finger that moves back past its starting point leaves the pictures where they last were.
    if (!m_isSwipingBack || distance <= 0)
        return;
    const platform::CGRect bounds = view()->bounds();
    const double W = bounds.size.width;
    const double H = bounds.size.height;
    // With a width of 400 and a distance of 100, the current page's centre is at 300, the previous
    // page's at 200 - 60 * 300 / 400 = 155, and the dark layer's alpha is 0.75.
    m_currentSnapShotView->setCenter({ W / 2 + distance, H / 2 });
    m_prevSnapShotView->setCenter({ W / 2 - kWebSwipeParallax * (W - distance) / W, H / 2 });
    m_swipintBackgroundView->setAlpha((W - distance) / W);
}

void MyWebViewController::endPopSnapShotView()
{
    if (!m_isSwipingBack)
        return;
    // Touches stay off until finish turns them on again, so the page cannot be used under the
    // moving pictures.
    view()->setUserInteractionEnabled(false);
    const platform::CGRect bounds = view()->bounds();
    const double W = bounds.size.width;
    const double H = bounds.size.height;
    // The animation may outlast the browser; finish then does nothing.
    std::weak_ptr<MyWebViewController> weak = self();
    auto finish = [weak](bool wentBack) {
        auto browser = weak.lock();
        if (!browser)
            return;
        for (const auto& view : { browser->m_prevSnapShotView, browser->m_swipintBackgroundView, browser->m_currentSnapShotView })
            if (view)
                view->removeFromSuperview();
        if (wentBack) {
            // The entry goes first: stepping back asks the load policy at
            // once, which must compare with the page before it.
            if (!browser->m_snapShots.empty())
                browser->m_snapShots.pop_back();
            browser->m_webView->goBack();
        }
        browser->view()->setUserInteractionEnabled(true);
        browser->m_isSwipingBack = false;
    };
    // The centre starts at half the width, so it reaches W once the page has been dragged half the
    // width: with 400, from 200 to 400. A cancelled gesture is judged by the same rule.
    if (m_currentSnapShotView->center().x >= W) {
        platform::UIViewAnimation::animateWithDuration(kWebSwipeDuration, 0, platform::UIViewAnimationOptionCurveEaseInOut,
            [this, W, H] {
                // A centre at one and a half widths puts the page just beyond the right edge.
                m_currentSnapShotView->setCenter({ W * 3 / 2, H / 2 });
                m_prevSnapShotView->setCenter({ W / 2, H / 2 });
                m_swipintBackgroundView->setAlpha(0);
            },
            [finish](bool) { finish(true); });
        m_closeBarButtomItemShow = true;
        updateNavigationItems();
    } else {
        platform::UIViewAnimation::animateWithDuration(kWebSwipeDuration, 0, platform::UIViewAnimationOptionCurveEaseInOut,
            [this, W, H] {
                // Both pictures return to their starting places; finish(false) keeps the stack
                // entry, so the swipe can be tried again.
                m_currentSnapShotView->setCenter({ W / 2, H / 2 });
                m_prevSnapShotView->setCenter({ W / 2 - kWebSwipeParallax, H / 2 });
                m_prevSnapShotView->setAlpha(1);
            },
            [finish](bool) { finish(false); });
    }
}

// --- Menu and sharing ----------------------------------------------------------

const std::string& MyWebViewController::configReplacedUrl()
{
    std::string address;
    // The web view's present request is preferred, so the result follows the person's browsing;
    // the opening request serves until there is one.
    if (m_webView && m_webView->request())
        address = m_webView->request()->URL;
    else if (m_request)
        address = m_request->URL;
    m_currentReplacedURL = sharedWebAddress(address);
    return m_currentReplacedURL;
}

void MyWebViewController::activity()
{
    // Worked out at every opening, even when the panel already exists, because the menu actions
    // read the stored address when tapped.
    configReplacedUrl();
    if (!m_activityView)
        buildActivityView();
    m_activityView->show();
}

void MyWebViewController::dismissActivityView()
{
    if (m_activityView)
        m_activityView->hide();
}

void MyWebViewController::buildActivityView()
{
    struct MenuEntry {
        const char* text;
        const char* image;
        // The browser is passed in at the tap rather than captured, so the panel it owns does not
        // keep it alive.
        std::function<void(MyWebViewController&)> action;
    };
    auto account = CloudManager::sharedInstance().currentAccount();
    // Read when the panel is built; signing in while the same panel is kept does not add the class
    // entry.
    bool signedIn = account && account->loginInfo && account->loginInfo->isLogined != 0;
    std::vector<MenuEntry> entries {
        { "刷新", "网页刷新", [](MyWebViewController& browser) { browser.webView()->reload(); } },
        { "复制链接", "网址复制",
            [](MyWebViewController& browser) {
                platform::UIPasteboard::generalPasteboard().setString(browser.m_currentReplacedURL);
                HudHelper::showSuccess("已复制", browser.view(), 2);
            } },
        { "Safari打开", "浏览器",
            [](MyWebViewController& browser) {
                // Only a web address leaves the application this way.
                auto parts = webAddressParts(browser.m_currentReplacedURL);
                if (parts && (parts->scheme == "http" || parts->scheme == "https"))
                    platform::UIApplication::sharedApplication().openURL(browser.m_currentReplacedURL);
            } },
    };
    if (!m_isFromTeacherCollect && signedIn)
        entries.push_back({ "班级圈", "share_platform_insider_share", [](MyWebViewController& browser) { browser.sharedTopicPostWithShareType(7); } });
    // The position in this list is the share type, so the order must match
    // sharedTopicPostWithShareType, where 2 and 3 are the two QQ shares.
    const std::pair<const char*, const char*> outside[] = { { "微信好友", "share_platform_wechat" },
        { "微信朋友圈", "share_platform_wechat_moment" }, { "QQ好友", "share_platform_qqfriend" }, { "QQ空间", "share_platform_qqZone" },
        { "新浪微博", "share_platform_sina" } };
    for (int type = 0; type < 5; ++type)
        entries.push_back({ outside[type].first, outside[type].second,
            [type](MyWebViewController& browser) { browser.sharedTopicPostWithShareType(type); } });

    m_activityView = std::make_shared<platform::IconButtonPanel>("操作", view());
    m_activityView->setNumberOfButtonsPerLine(3);
    std::weak_ptr<MyWebViewController> weak = self();
    for (auto& entry : entries)
        m_activityView->addButton(entry.text, appImageNamed(entry.image), [weak, action = std::move(entry.action)] {
            if (auto browser = weak.lock())
                action(*browser);
        });
}

void MyWebViewController::sharedTopicPostWithShareType(int shareType)
{
    std::string title = this->title().value_or("");
    // A title of 60 characters gives its first 50 as the description; one of exactly 50 is used
    // unchanged.
    std::string description = webCharacterCount(title) > kWebShareDescriptionLength
        ? webLeadingCharacters(title, kWebShareDescriptionLength)
        : title;
    std::string address = m_currentReplacedURL;

    // The class share stays inside the application and does not use the installed handler.
    if (shareType == 7) {
        auto account = CloudManager::sharedInstance().currentAccount();
        if (!account || !account->isInClass()) {
            platform::UIAlertView::make("您还没有加入班级圈，无法分享到班级圈！", std::nullopt, platform::localizedString("Ok"))->show();
            return;
        }
        auto forward = ScreenRegistry::shared().instantiate("InsideForwardSelectViewController",
            { { "shareCardFromType", 7 },
                { "shareCardInfo", { { "title", title }, { "content", address }, { "shareUrl", address } } } });
        if (auto navigation = navigationController())
            navigation->pushViewController(forward, true);
        return;
    }
    // Types 0 to 4 are the outside services; any other number ends here without a note.
    if (shareType < 0 || shareType > 4)
        return;

    WebShareRequest request { shareType, address, title, description, "icon_share_default" };
    ShareHandler handler;
    {
        std::lock_guard lock(s_webShareMutex);
        // Copied under the lock and called after it is released, so replacing the handler
        // meanwhile cannot disturb this share.
        handler = s_webShareHandler;
    }
    if (!handler) {
        platform::NSLog("MyWebViewController: no outside share service is installed");
        HudHelper::showMessage("分享失败", view());
        return;
    }
    if (shareType == 2 || shareType == 3) {
        handler(request);
        return;
    }
    // WeChat and Weibo shares prepare their picture off the main thread.
    auto note = HudHelper::showMessag("正在加载…", view());
    // The handler and the request are captured by value, so the share can finish even if the
    // browser is gone by then.
    platform::dispatchAsyncGlobal([handler, request, note] {
        handler(request);
        // The note is a view and must be hidden on the main thread. This is queued after the
        // handler returns, so the note stays up for as long as that call takes.
        platform::dispatchAsyncMain([note] {
            if (note)
                note->hide(true);
        });
    });
}

}
