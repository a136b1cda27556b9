/*
 * Runs the in-app browser screen against a scripted web engine that serves prepared pages and logs
 * each request. A test registers pages with named links, opens the browser on a navigation stack,
 * clicks links or menu entries, lets pending work settle, and then looks at the engine's log, the
 * top or presented screen, and the browser's own state. Account, share handler, screen registry
 * and payment objects are shared by the process, so the fixture sets them up and clears them
 * again. Register a page before opening or clicking its address.
 */
#include "app/common/web/alipay_manager.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_address.h"

#include "web_test_support.h"

#include "service/cloud_manager.h"

#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"

#include "platform/foundation/clock.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "platform/vendor/payment_clients.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace sprout;

namespace {

constexpr const char* kHome = "http://www.corvil.com/app/home.shtml";
constexpr const char* kSecond = "http://www.corvil.com/app/second.shtml";
// A page outside the service's web host, for the cases where the service's privileges must not
// apply.
constexpr const char* kOtherHost = "http://example.com/page.html";

// The whole JSON text is percent-encoded, and the prefix stands at the very start, where the
// browser looks for it.
std::string nativeCall(const nlohmann::json& object) { return "corvil_native_call:" + platform::urlEncode(object.dump()); }

struct BrowserTest : WebScreenTest {
    BrowserTest()
    {
        // The provider asks for the cached account at each call, so a test can switch the person
        // with signIn halfway through.
        AccountInfo::setCurrentAccountProvider([] { return CloudManager::sharedInstance().cachedAccount(); });
        signIn(true, 0);
        // Registration makes the screen reachable by name; the destructor undoes it.
        MyWebViewController::registerScreen();
        // Default pages with distinct titles. A test that needs links calls setPage again for the
        // same address.
        for (const char* page : { kHome, kSecond, kOtherHost })
            engine->setPage(page, pageTitled(std::string("title of ") + page));
    }
    ~BrowserTest() override
    {
        // Pending work is finished first, while the account and handlers it may use are still in
        // place.
        settle();
        // The sharing test installs a handler that captures its locals by reference, so it must
        // not stay set for later tests.
        MyWebViewController::setShareHandler({});
        // Other suites of this binary expect the browser's placeholder.
        ScreenRegistry::shared().unregisterScreen("MyWebViewController");
        CloudManager::sharedInstance().setCurrentAccount(nullptr);
        platform::AlipayClient::defaultService().reset();
        AlipayManager::sharedManager().reset();
    }

    static ScriptedWebEngine::ScriptedPage pageTitled(std::string title, std::vector<platform::WebLink> links = {})
    {
        ScriptedWebEngine::ScriptedPage page;
        page.title = std::move(title);
        // Each link pairs a name with an address; clickLink finds it by the name.
        page.links = std::move(links);
        return page;
    }

    // Signed in (or a guest's stored account) with the key "K+1"; a
    // positive class puts the one child in it.
    static void signIn(bool signedIn, int64_t classId)
    {
        auto account = std::make_shared<AccountInfo>();
        account->loginInfo = std::make_shared<LoginResultInfo>();
        account->loginInfo->sessionKey = "K+1";
        // A guest is an account that exists and has a key but is not marked as logged in.
        account->loginInfo->isLogined = signedIn ? 1 : 0;
        account->userProfile = std::make_shared<UserProfile>();
        auto child = std::make_shared<ClassChildModel>();
        child->childId = 70;
        // 0 stands for a child in no class, which is how the class circle test tells the two cases
        // apart.
        child->classId = classId;
        account->children = { child };
        CloudManager::sharedInstance().setCurrentAccount(account);
    }

    // Pushes a browser on the address over a plain root screen.
    std::shared_ptr<MyWebViewController> open(const std::string& address, std::optional<std::string> title = std::nullopt)
    {
        // The plain root gives the browser something to return to, so that closing or popping it
        // is visible as a change of the top screen.
        showInNavigation(std::make_shared<platform::UIViewController>());
        auto browser = MyWebViewController::initWithAddress(address);
        // Without a title the setter is not called at all, which is not the same as passing an
        // empty one.
        if (title)
            browser->setTitle(title);
        navigation->pushViewController(browser, false);
        settle();
        return browser;
    }

    // The requested addresses in the order the engine got them, so back() is the latest.
    std::vector<std::string> engineAddresses() const
    {
        std::vector<std::string> addresses;
        for (const auto& hit : engine->hits())
            addresses.push_back(hit.request.URL);
        return addresses;
    }

    std::shared_ptr<platform::UIViewController> top() const { return navigation->topViewController(); }

};

}

TEST_F(BrowserTest, ServicePagesGetTheKeyAndEveryRequestTheUserAgentMark)
{
    const std::string keyed = std::string(kHome) + "?with_authenticate=app_native&sessionKey=K%2B1";
    // The page is registered under the address with the key. Its title can show up below only if
    // the key was really added.
    engine->setPage(keyed, pageTitled("会员"));
    auto browser = open(std::string(kHome) + "?with_authenticate=app_native", "帮助");
    auto hits = engine->hits();
    // One request in all: the address without the key was never sent.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].request.URL, keyed);
    EXPECT_EQ(hits[0].userAgent, std::string(platform::UIWebView::kDefaultUserAgent) + " ios_lumokin");
    // The page's own title replaces the caller's.
    EXPECT_EQ(browser->title(), "会员");
    EXPECT_TRUE(browser->haveRightItem());
    EXPECT_NE(browser->navigationItem().rightBarButtonItem(), nullptr);

    // Another host asking for the key gets none and keeps the menu.
    auto other = open(std::string(kOtherHost) + "?with_authenticate=app_native");
    // The request for the key is left in the address as it was, and no key follows it.
    EXPECT_EQ(engineAddresses().back(), std::string(kOtherHost) + "?with_authenticate=app_native");
    EXPECT_NE(other->navigationItem().rightBarButtonItem(), nullptr);

    // A page carrying the key already shows no menu.
    auto carrying = open(keyed);
    EXPECT_EQ(carrying->navigationItem().rightBarButtonItem(), nullptr);
}

TEST_F(BrowserTest, ARegisteredCallerOpensTheBrowserOnItsAddress)
{
    // The registry hands the address over as a named parameter, as callers do that know the screen
    // by name only.
    auto screen = ScreenRegistry::shared().instantiate("MyWebViewController", { { "address", kSecond } });
    auto browser = std::dynamic_pointer_cast<MyWebViewController>(screen);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->storyboardIdentifier(), "MyWebViewController");
    ASSERT_TRUE(browser->request());
    EXPECT_EQ(browser->request()->URL, kSecond);
    // No address forms no page: a blank one, without menu.
    auto blank = MyWebViewController::initWithAddress("");
    EXPECT_EQ(blank->request()->URL, "about:blank");
    EXPECT_FALSE(blank->haveRightItem());
}

TEST_F(BrowserTest, NativeCallsFromTheServicePageOpenScreens)
{
    struct Case {
        nlohmann::json call;
        const char* opened; // the pushed or presented scene, "" for none
        // The value expected under the opened screen's id key; null where nothing opens.
        nlohmann::json id;
    };
    // The content may be a number or a text and is read leniently, so " 12abc" opens topic 12 and
    // "abc" still opens the screen, with id 0. Action names are case-sensitive: "TopicPost" opens
    // nothing, just like an unknown action or an empty object.
    const Case cases[] = {
        { { { "action", "topicpost" }, { "content", 12 } }, "TopicPostViewController", 12 },
        { { { "action", "topicpost" }, { "content", "12" } }, "TopicPostViewController", 12 },
        { { { "action", "topicpost" }, { "content", " 12abc" } }, "TopicPostViewController", 12 },
        { { { "action", "topicpost" }, { "content", "abc" } }, "TopicPostViewController", 0 },
        { { { "action", "topicgroup" }, { "content", 5 } }, "TopicCicleCloumnViewController", 5 },
        { { { "action", "topiccreate" }, { "content", 9 } }, "PublishTopicPostViewController", 9 },
        { { { "action", "TopicPost" }, { "content", 12 } }, "", nullptr },
        { { { "action", "babyshow" }, { "content", 12 } }, "", nullptr },
        { nlohmann::json::object(), "", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.dump());
        std::string link = nativeCall(c.call);
        // The home page is registered anew for each case, with this case's call behind the same
        // link name.
        engine->setPage(kHome, pageTitled("home", { { "go", link } }));
        auto browser = open(kHome);
        // Counted after the home page has loaded, so that an unchanged number later means the link
        // itself was never requested.
        std::size_t hits = engine->hits().size();
        ASSERT_TRUE(browser->webView()->clickLink("go"));
        settle();
        // Never loaded, whatever the action.
        EXPECT_EQ(engine->hits().size(), hits);
        std::string opened = c.opened;
        if (opened.empty()) {
            EXPECT_EQ(top(), browser);
            EXPECT_EQ(navigation->presentedViewController(), nullptr);
        } else if (opened == "PublishTopicPostViewController") {
            // The composer is presented in a navigation controller of its own, while the other
            // screens are pushed onto the browser's stack. That is why the id is read from a
            // different place here.
            auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
            ASSERT_NE(presented, nullptr);
            EXPECT_EQ(presented->topViewController()->storyboardIdentifier(), opened);
            EXPECT_EQ(presented->topViewController()->valueForKey("groupId"), c.id);
        } else {
            EXPECT_EQ(top()->storyboardIdentifier(), opened);
            EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
            if (opened == "TopicPostViewController")
                EXPECT_EQ(top()->valueForKey("postId"), c.id);
            else
                EXPECT_EQ(top()->valueForKey("topicCircleMenu"), (nlohmann::json { { "topicMenuId", c.id }, { "name", "" } }));
        }
        // Takes the old stack, with a composer that may still be presented on it, out of the
        // window before the next case.
        window->setRootViewController(nullptr);
        settle();
    }
}

TEST_F(BrowserTest, NativeCallsNeedTheWebHostAPersonAndTheWholeAddress)
{
    // A call that would open topic 12 from the service page. Each part below takes away one
    // condition and expects the browser to stay on top.
    std::string link = nativeCall({ { "action", "topicpost" }, { "content", 12 } });
    // A page of another host.
    engine->setPage(kOtherHost, pageTitled("other", { { "go", link } }));
    auto browser = open(kOtherHost);
    ASSERT_TRUE(browser->webView()->clickLink("go"));
    settle();
    EXPECT_EQ(top(), browser);

    // The service page, but the navigation is no person's: a script or a
    // redirect loading the link.
    engine->setRedirect(kSecond, link);
    browser = open(kHome);
    // Loading by code sends the same address from the right page, but without a click.
    browser->webView()->loadRequest(platform::NSURLRequest::requestWithURL(link));
    settle();
    EXPECT_EQ(top(), browser);
    // Here a person does click, but on an ordinary address that redirects to the call. The click
    // does not count for the redirect's target.
    engine->setPage(kHome, pageTitled("home", { { "hop", kSecond } }));
    browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("hop"));
    settle();
    EXPECT_EQ(top(), browser);

    // The prefix inside another address's query is no native call: that
    // address loads as a page.
    std::string carrier = std::string(kOtherHost) + "?next=" + link;
    // Same text, this time as a query value on another host, so the prefix is no longer at the
    // start of the address.
    engine->setPage(carrier, pageTitled("carrier"));
    engine->setPage(kHome, pageTitled("home", { { "carry", carrier } }));
    browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("carry"));
    settle();
    EXPECT_EQ(top(), browser);
}

TEST_F(BrowserTest, ComposerNeedsASignedInAccountOnlyThroughTheNativeCall)
{
    // The guest has a stored account and a key, so the difference in what follows rests on the
    // logged-in flag.
    signIn(false, 0);
    // Two ways to the same composer: the native call asks for a signed-in person, the page address
    // does not.
    engine->setPage(kHome, pageTitled("home", { { "call", nativeCall({ { "action", "topiccreate" }, { "content", 7 } }) },
                                                { "page", "http://www.corvil.com/app/topic/post/create_7.shtml" } }));
    auto browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("call"));
    settle();
    // The guest is asked to sign in; no composer.
    auto presented = navigation->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->storyboardIdentifier(), "login");
    // The sign-in screen has to go first, or the next check would find it as the presented screen
    // instead of the composer.
    navigation->dismissViewControllerAnimated(false);
    settle();

    // The composer's page address opens it for a guest too.
    ASSERT_TRUE(browser->webView()->clickLink("page"));
    settle();
    auto composer = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->topViewController()->storyboardIdentifier(), "PublishTopicPostViewController");
    // The group id comes from the address itself: create_7 gives 7.
    EXPECT_EQ(composer->topViewController()->valueForKey("groupId"), 7);
}

TEST_F(BrowserTest, TopicAddressesComeBeforeTheNewBrowserMarker)
{
    // The first link satisfies both rules, a topic address and the marker. The topic rule has to
    // be tried first, or the post would open as a web page in a new browser.
    engine->setPage(kHome, pageTitled("home", { { "post", "http://www.corvil.com/app/topic/post/detail_42.shtml?new_webview=true" },
                                                { "new", std::string(kSecond) + "?a=1&new_webview=true&b=new_webview=true" } }));
    auto browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("post"));
    settle();
    EXPECT_EQ(top()->storyboardIdentifier(), "TopicPostViewController");
    EXPECT_EQ(top()->valueForKey("postId"), 42);
    // Back to the browser, whose second link is clicked next.
    navigation->popViewControllerAnimated(false);

    // Changed from the default so that the new browser's value can only have come from this one.
    browser->setHaveRightItem(false);
    ASSERT_TRUE(browser->webView()->clickLink("new"));
    settle();
    auto opened = std::dynamic_pointer_cast<MyWebViewController>(top());
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, browser);
    // Each marker has become 1=1. If one were left, the new browser would meet it again while
    // loading this address.
    EXPECT_EQ(opened->request()->URL, std::string(kSecond) + "?a=1&1=1&b=1=1");
    // The new browser takes the menu setting of the one it came from.
    EXPECT_FALSE(opened->haveRightItem());
    // Neither click loaded anything in the first browser: its history still holds the home page
    // alone.
    EXPECT_EQ(browser->webView()->history(), std::vector<std::string> { kHome });
}

TEST_F(BrowserTest, BackAndCloseFollowThePageHistory)
{
    engine->setPage(kHome, pageTitled("home", { { "next", kSecond } }));
    auto browser = open(kHome);
    // A page that never navigated shows the system back button alone.
    EXPECT_TRUE(browser->navigationItem().leftBarButtonItems.empty());

    ASSERT_TRUE(browser->webView()->clickLink("next"));
    settle();
    // With a page behind it, the browser's back item steps back in the web history and does not
    // leave the screen.
    EXPECT_TRUE(platform::tapNavigationItem(true, "返回"));
    settle();
    // Having gone back once is what brings up the close item. Back on the first page it stands
    // alone, next to the system back button, which the supplement flag keeps visible.
    EXPECT_TRUE(browser->closeBarButtomItemShow());
    ASSERT_EQ(browser->navigationItem().leftBarButtonItems.size(), 1u);
    EXPECT_EQ(browser->navigationItem().leftBarButtonItems[0]->title(), "关闭");
    EXPECT_TRUE(browser->leftItemsSupplementBackButton());
    EXPECT_EQ(browser->webView()->historyIndex(), 0);

    // Forward again: back and close side by side.
    ASSERT_TRUE(browser->webView()->clickLink("next"));
    settle();
    std::vector<std::string> left;
    // An item without a title is the spacer in front, recorded as "space" so that the order can be
    // compared.
    for (const auto& item : browser->navigationItem().leftBarButtonItems)
        left.push_back(item->title().value_or("space"));
    EXPECT_EQ(left, (std::vector<std::string> { "space", "返回", "关闭" }));
    // Close leaves the browser at once, although its history still has a page to go back to.
    EXPECT_TRUE(platform::tapNavigationItem(true, "关闭"));
    settle();
    EXPECT_NE(top(), browser);
}

TEST_F(BrowserTest, MenuSharesThePageWithoutItsKey)
{
    const std::string keyed = std::string(kHome) + "?sessionKey=K&a=1";
    // 51 characters, one more than the description may have, so the cut is visible while the title
    // stays whole.
    engine->setPage(keyed, pageTitled(std::string(51, 'T')));
    auto browser = open(std::string(kHome) + "?a=1");
    // The page with the key is loaded directly, since opening the address would add no key: it
    // does not ask for one.
    browser->webView()->loadRequest(platform::NSURLRequest::requestWithURL(keyed));
    settle();

    std::mutex mutex;
    std::vector<WebShareRequest> shared;
    MyWebViewController::setShareHandler([&](const WebShareRequest& request) {
        std::lock_guard lock(mutex);
        shared.push_back(request);
    });
    // The menu is opened anew before each choice.
    browser->activity();
    // The key is gone and the from mark shows that one was removed. Copying, opening in Safari and
    // sharing below all hand out this same address, so the key does not leave with it.
    EXPECT_EQ(browser->currentReplacedURL(), std::string(kHome) + "?a=1&from=corvil");
    ASSERT_TRUE(platform::tapText("复制链接"));
    EXPECT_EQ(platform::UIPasteboard::generalPasteboard().string(), std::string(kHome) + "?a=1&from=corvil");

    browser->activity();
    ASSERT_TRUE(platform::tapText("Safari打开"));
    EXPECT_EQ(platform::UIApplication::sharedApplication().openedURLs().back(), std::string(kHome) + "?a=1&from=corvil");

    browser->activity();
    ASSERT_TRUE(platform::tapText("微信好友"));
    settle();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].shareType, 0);
    EXPECT_EQ(shared[0].title, std::string(51, 'T'));
    // The page offers no description here, and the text used is the first 50 characters of its
    // title.
    EXPECT_EQ(shared[0].description, std::string(50, 'T'));
    EXPECT_EQ(shared[0].url, std::string(kHome) + "?a=1&from=corvil");
    EXPECT_EQ(shared[0].thumbImageName, "icon_share_default");
    // One message from copying and one from sharing; opening in Safari shows none.
    EXPECT_EQ(hudTexts(), (std::vector<std::string> { "已复制", "正在加载…" }));
}

TEST_F(BrowserTest, TheClassCircleShareNeedsAnAccountInAClass)
{
    signIn(false, 0);
    auto browser = open(kHome);
    browser->activity();
    // Finding another entry first proves that the menu is open; otherwise the missing class circle
    // entry would prove nothing.
    EXPECT_TRUE(platform::visibleViewWithText("QQ空间"));
    EXPECT_FALSE(platform::visibleViewWithText("班级圈"));
    navigation->popViewControllerAnimated(false);
    settle();

    // Signed in but in no class: offered, and tapping it explains.
    signIn(true, 0);
    // A new browser is opened for each person, and the menu is built for the account stored at
    // that time.
    browser = open(kHome);
    browser->activity();
    ASSERT_TRUE(platform::tapText("班级圈"));
    auto alert = platform::AlertCenter::shared().topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "您还没有加入班级圈，无法分享到班级圈！");
    // The alert is answered so that it does not lie over the next browser.
    platform::AlertCenter::shared().answer(0);

    // In a class: the forwarding screen gets the card.
    signIn(true, 3);
    browser = open(kHome);
    browser->activity();
    ASSERT_TRUE(platform::tapText("班级圈"));
    settle();
    EXPECT_EQ(top()->storyboardIdentifier(), "InsideForwardSelectViewController");
    EXPECT_EQ(top()->valueForKey("shareCardFromType"), 7);
    // The card carries the plain address: with no key to remove, no from mark is added either.
    EXPECT_EQ((*top()->valueForKey("shareCardInfo"))["shareUrl"], kHome);
}

TEST_F(BrowserTest, APaymentLoadsItsResultPageInTheSameBrowser)
{
    // An answer is prepared, but neither payment in this test is expected to get as far as the
    // client; the empty call log at the end checks both.
    platform::AlipayClient::defaultService().setScriptedResult(platform::AlipayPayResult { 9000, "", "" });
    // No merchant key is configured: the payment fails plainly and the
    // failed result page loads.
    nlohmann::json call { { "action", "payment" },
        { "content", { { "tradeNumber", "A1" }, { "subject", "S" }, { "price", 1 }, { "notifyUrl", "/n" }, { "returnUrl", "/app/pay/r.shtml" } } } };
    // The return path is joined to the web host with its port, then come the result, the trade
    // number as order number, and the encoded session key.
    const std::string failed = "http://www.corvil.com:80/app/pay/r.shtml?result=failed&orderNumber=A1&sessionKey=K%2B1";
    engine->setPage(failed, pageTitled("支付失败"));
    engine->setPage(kHome, pageTitled("home", { { "pay", nativeCall(call) } }));
    auto browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("pay"));
    settle();
    // The result page loads in the browser that started the payment, so its title and message
    // appear there too.
    EXPECT_EQ(engineAddresses().back(), failed);
    EXPECT_EQ(browser->title(), "支付失败");
    EXPECT_EQ(hudTexts().back(), "支付失败");

    // A return path off the web host is refused before anything is signed.
    call["content"]["returnUrl"] = "//evil.test/r";
    // Two leading slashes would name another host if the path were taken as a relative address.
    // The order is refused and no result page is loaded, unlike the failed payment above.
    engine->setPage(kHome, pageTitled("home", { { "pay", nativeCall(call) } }));
    browser = open(kHome);
    // Counted after the page is open, so the comparison below covers the click alone.
    std::size_t hits = engine->hits().size();
    ASSERT_TRUE(browser->webView()->clickLink("pay"));
    settle();
    EXPECT_EQ(engine->hits().size(), hits);
    EXPECT_EQ(hudTexts().back(), "订单信息有误，无法支付");
    EXPECT_TRUE(platform::AlipayClient::defaultService().callLog().lines().empty());
}

TEST_F(BrowserTest, SnapshotsSkipRepeatsAndBlankPages)
{
    auto browser = open(kHome);
    // The same address again directly after itself: no second entry.
    browser->webView()->reload();
    settle();
    // The blank page leaves no entry, yet the page after it is recorded as usual.
    browser->webView()->loadRequest(platform::NSURLRequest::requestWithURL("about:blank"));
    settle();
    browser->webView()->loadRequest(platform::NSURLRequest::requestWithURL(kSecond));
    settle();
    EXPECT_EQ(browser->snapshotAddresses(), (std::vector<std::string> { kHome, kSecond }));
}

TEST_F(BrowserTest, SwipingBackRevealsThePreviousPageAndStepsBack)
{
    using State = platform::UIGestureRecognizerState;
    engine->setPage(kHome, pageTitled("home", { { "next", kSecond } }));
    auto browser = open(kHome);
    ASSERT_TRUE(browser->webView()->clickLink("next"));
    settle();
    ASSERT_TRUE(browser->webView()->canGoBack());

    // Too far from the left edge, or leftwards first: no swipe.
    browser->swipePanGestureHandler(State::Began, 0, 51);
    // The handler takes the distance moved and then the finger's x in the view. A start at x 51 is
    // refused and one at 10 is accepted; where the finger is later does not matter.
    browser->swipePanGestureHandler(State::Changed, 10, 61);
    EXPECT_FALSE(browser->isSwipingBack());
    browser->swipePanGestureHandler(State::Ended, 10, 61);
    browser->swipePanGestureHandler(State::Began, 0, 10);
    browser->swipePanGestureHandler(State::Changed, -5, 5);
    // The first movement went left and settles the matter for this gesture. Moving right
    // afterwards does not start a swipe; a new one has to begin.
    browser->swipePanGestureHandler(State::Changed, 10, 20);
    EXPECT_FALSE(browser->isSwipingBack());
    browser->swipePanGestureHandler(State::Ended, 10, 20);

    // Dragged 100 points: the page moves with the finger over the previous
    // page's snapshot.
    browser->swipePanGestureHandler(State::Began, 0, 10);
    browser->swipePanGestureHandler(State::Changed, 100, 110);
    ASSERT_TRUE(browser->isSwipingBack());
    // The snapshot is named after its page, which tells that the previous page lies underneath and
    // not the current one.
    EXPECT_EQ(browser->prevSnapShotView()->accessibilityIdentifier(), std::string("snapshot ") + kHome);
    // The snapshots are pictures of the web view, the size of its bounds.
    auto* picture = dynamic_cast<platform::UIImageView*>(browser->currentSnapShotView().get());
    ASSERT_TRUE(picture && picture->image() && picture->image()->bitmap);
    EXPECT_EQ(picture->image()->size, browser->webView()->bounds().size);
    // The current page follows the finger one to one: 160 + 100.
    EXPECT_EQ(browser->currentSnapShotView()->center().x, 260);
    // The previous page starts 60 points to the left and reaches its place as the drag reaches the
    // full width. With 220 of 320 points still to go it is at 160 - 41.25 = 118.75, and the shade
    // over it has faded by the same share, to 0.6875.
    EXPECT_DOUBLE_EQ(browser->prevSnapShotView()->center().x, 160 - 60.0 * 220 / 320);
    EXPECT_DOUBLE_EQ(browser->swipintBackgroundView()->alpha(), 220.0 / 320);

    // Let go just short of half the width: the page returns.
    browser->swipePanGestureHandler(State::Changed, 159, 169);
    browser->swipePanGestureHandler(State::Ended, 159, 169);
    // The page slides back within 0.2 s. The swipe counts as running until then, and after that
    // the snapshot views are detached.
    clock->advance(platform::secondsToDuration(0.2));
    settle();
    EXPECT_FALSE(browser->isSwipingBack());
    EXPECT_EQ(browser->currentSnapShotView()->superview(), nullptr);
    // Still on the second page: a swipe that is given up does not touch the history.
    EXPECT_EQ(browser->webView()->historyIndex(), 1);

    // At half the width: the web view goes back and the snapshot is used up.
    browser->swipePanGestureHandler(State::Began, 0, 10);
    // 160 of 320 is exactly half and already counts as going back, while 159 above did not.
    browser->swipePanGestureHandler(State::Changed, 160, 170);
    browser->swipePanGestureHandler(State::Ended, 160, 170);
    EXPECT_TRUE(browser->closeBarButtomItemShow());
    // Touches are off while the pages slide, so that no tap or second swipe can come in before the
    // history has moved. They must come back when the animation ends, as checked below, or the
    // screen would stay dead.
    EXPECT_FALSE(browser->view()->isUserInteractionEnabled());
    clock->advance(platform::secondsToDuration(0.2));
    settle();
    EXPECT_FALSE(browser->isSwipingBack());
    EXPECT_TRUE(browser->view()->isUserInteractionEnabled());
    EXPECT_EQ(browser->webView()->historyIndex(), 0);
    // The second page's entry is gone, and the page now shown is the one left.
    EXPECT_EQ(browser->snapshotAddresses(), std::vector<std::string> { kHome });
}

TEST_F(BrowserTest, AnAddressSetBeforeLoadingReplacesTheRequestAndKeepsTheMenuDecision)
{
    // As the help page does: a plain browser given `url`, with the menu
    // switched off before the view loads.
    const std::string keyed = std::string(kHome) + "?with_authenticate=app_native&sessionKey=K%2B1";
    engine->setPage(keyed, pageTitled("帮助"));
    // The browser starts with a request for the second page, which the url set next must replace
    // before it is sent.
    auto browser = MyWebViewController::initWithURLRequest(platform::NSURLRequest::requestWithURL(kSecond));
    browser->setUrl(std::string(kHome) + "?with_authenticate=app_native");
    // The setters run while the view is not loaded yet. Pushing the browser below is what loads
    // the view and starts the request.
    browser->setHaveRightItem(false);
    showInNavigation(std::make_shared<platform::UIViewController>());
    navigation->pushViewController(browser, false);
    settle();
    // The `url` page loads (with the key), and the more button stays off
    // although cleaning would allow it.
    auto hits = engine->hits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().request.URL, keyed);
    // One entry: the second page was never loaded, not even briefly before the address that was
    // set.
    EXPECT_EQ(browser->webView()->history(), std::vector<std::string> { keyed });
    EXPECT_EQ(browser->title(), "帮助");
    // The caller's choice wins over the cleaned address, which on its own would allow the menu, as
    // in the first test of this suite.
    EXPECT_EQ(browser->navigationItem().rightBarButtonItem(), nullptr);
}
