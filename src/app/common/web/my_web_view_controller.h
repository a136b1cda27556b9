#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/icon_button_panel.h"
#include "platform/ui/web_view.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {
class UIButton;
class UIProgressView;
}

namespace sprout {

// What the browser's menu asks the outside-share service to share.
struct WebShareRequest {
    int shareType { 0 }; // 0 WeChat friend, 1 moments, 2 QQ friend, 3 Qzone, 4 Weibo
    std::string url;
    std::string title;
    std::string description;
    std::string thumbImageName;
};

// The in-app browser: shows a page, gives pages of the service's own hosts
// the session key when they ask for it, sends the user agent with
// " ios_lumokin", takes over native-call links, topic page addresses and the
// new-browser marker instead of loading them, keeps back and close items in
// step with the page history, and offers a menu to refresh, copy, open
// outside and share the page.
//
// Create it with initWithAddress (cleaned) and push it; the screen registry
// also makes it as "MyWebViewController" with the argument "address".
// Main thread only.
class MyWebViewController : public BaseViewController, public platform::UIWebViewDelegate {
public:
    static constexpr std::string_view kMoreImage = "MyWebViewController.bundle/Session_Multi_More";
    static constexpr std::string_view kLoadFailImage = "MyWebViewController.bundle/WebView_LoadFail_Refresh_Icon";

    // The address cleaned (cleanURL); an address that is no URL at all
    // opens a blank page with the menu off.
    static std::shared_ptr<MyWebViewController> initWithAddress(std::string_view address);
    static std::shared_ptr<MyWebViewController> initWithURL(std::string_view url) { return initWithAddress(url); }
    // The request as it is, not cleaned; the menu stays off unless set.
    static std::shared_ptr<MyWebViewController> initWithURLRequest(platform::NSURLRequest request);
    // Registers "MyWebViewController" (argument "address") with the screen
    // registry.
    static void registerScreen();

    // The service that shares a page to WeChat, QQ and Weibo; without one a
    // share shows "分享失败". May be called on a background queue.
    using ShareHandler = std::function<void(const WebShareRequest& request)>;
    static void setShareHandler(ShareHandler handler);

    MyWebViewController();
    ~MyWebViewController() override;

    std::string className() const override { return "MyWebViewController"; }

    // An address that replaces the initial request; set before the view loads.
    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url) { m_url = std::move(url); }
    bool haveRightItem() const { return m_haveRightItem; }
    void setHaveRightItem(bool have) { m_haveRightItem = have; }
    bool noUpdateTitle() const { return m_noUpdateTitle; }
    void setNoUpdateTitle(bool value) { m_noUpdateTitle = value; }
    bool isFromTeacherCollect() const { return m_isFromTeacherCollect; }
    void setIsFromTeacherCollect(bool value) { m_isFromTeacherCollect = value; }
    const std::optional<platform::NSURLRequest>& request() const { return m_request; }
    const std::shared_ptr<platform::UIWebView>& webView();
    bool closeBarButtomItemShow() const { return m_closeBarButtomItemShow; }
    bool leftItemsSupplementBackButton() const { return m_leftItemsSupplementBackButton; }

    // The address rewriting before a load; sets haveRightItem.
    std::string cleanURL(std::string_view url);
    void loadRequest(const platform::NSURLRequest& request);
    void refresh();
    // The share address of the page shown (computed into currentReplacedURL).
    const std::string& configReplacedUrl();
    const std::string& currentReplacedURL() const { return m_currentReplacedURL; }
    // Shows the operations menu.
    void activity();
    void sharedTopicPostWithShareType(int shareType);
    // Loads a payment's result page in this web view, when it is a page of
    // the web host.
    void loadPaymentResult(const platform::NSURLRequest& request);

    // The swipe-back snapshots: the addresses recorded, oldest first.
    std::vector<std::string> snapshotAddresses() const;

    // Swipe back over the page history: a pan that first moves right from
    // at most 50 points off the web view's left edge drags the page off to
    // reveal the previous page's snapshot; let go at half the width or more
    // and the web view goes back one page.
    void swipePanGestureHandler(platform::UIGestureRecognizerState state, double translationX, double locationX);
    void startPopSnapshotView();
    void popSnapShotViewWithPanGestureDistance(double distance);
    void endPopSnapShotView();
    bool isSwipingBack() const { return m_isSwipingBack; }
    const std::shared_ptr<platform::UIView>& currentSnapShotView() const { return m_currentSnapShotView; }
    const std::shared_ptr<platform::UIView>& prevSnapShotView() const { return m_prevSnapShotView; }
    const std::shared_ptr<platform::UIView>& swipintBackgroundView() const { return m_swipintBackgroundView; }

    void setValue(const std::string& key, const nlohmann::json& value) override;

    // Web view delegate. Subclasses may replace the load policy.
    bool webViewShouldStartLoadWithRequest(platform::UIWebView& webView, const platform::NSURLRequest& request,
        platform::UIWebViewNavigationType type) override;
    void webViewDidStartLoad(platform::UIWebView& webView) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void webViewDidFailLoadWithError(platform::UIWebView& webView, const platform::NSError& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The interception rules; true when the address was taken over.
    bool interceptRequest(const platform::NSURLRequest& request, platform::UIWebViewNavigationType type);
    void pushCurrentSnapshotViewWithRequest(const platform::NSURLRequest& request);
    void updateNavigationItems();
    void customBackBarAction();
    void closeButtonTapped();

private:
    void setProgress(double progress);
    void updateTitleFromPage(bool navigationTitleOnlyWhenEmpty);
    void handleNativeCall(const nlohmann::json& object);
    void openTopicColumn(std::int64_t circleId);
    void openTopicComposer(std::int64_t circleId);
    void openTopicPost(std::int64_t postId);
    void startPayment(bool wechat, const nlohmann::json& object);
    void buildActivityView();
    void dismissActivityView();
    std::shared_ptr<MyWebViewController> self();

    std::optional<std::string> m_url;
    bool m_haveRightItem { false };
    bool m_noUpdateTitle { false };
    bool m_isFromTeacherCollect { false };
    bool m_closeBarButtomItemShow { false };
    bool m_leftItemsSupplementBackButton { true };
    std::optional<platform::NSURLRequest> m_request;
    std::shared_ptr<platform::UIWebView> m_webView;
    std::shared_ptr<platform::UIProgressView> m_progressView;
    std::shared_ptr<platform::UIView> m_loadFailView;
    std::shared_ptr<platform::IconButtonPanel> m_activityView;
    platform::UIBarButtonItemPtr m_customBackBarItem;
    platform::UIBarButtonItemPtr m_closeBarButtonItem;
    std::string m_currentReplacedURL;
    struct SnapShot {
        platform::NSURLRequest request;
        std::shared_ptr<platform::UIView> snapShotView;
    };
    std::vector<SnapShot> m_snapShots;
    std::shared_ptr<platform::UIView> m_currentSnapShotView;
    std::shared_ptr<platform::UIView> m_prevSnapShotView;
    std::shared_ptr<platform::UIView> m_swipintBackgroundView;
    std::shared_ptr<platform::UIPanGestureRecognizer> m_swipePanGesture;
    bool m_isSwipingBack { false };
    // Where the pan under way began, until its first move decides whether
    // it is a swipe back.
    std::optional<double> m_swipeBeganAt;
};

}
