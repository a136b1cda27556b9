#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/web/my_web_view_controller.h"

#include "kit/placeholder_text_view.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/text_view.h"

#include <memory>
#include <string>

namespace sprout {

// The service's telephone, shown and dialled by the feedback and about pages.
inline constexpr const char* kServiceTelephone = "400-860-1166";

// The help page: the in-app browser on the service's help page, with a
// button to the customer-service chat and links that copy a text.
// Registered as the screen "OnlineHelpViewController" (argument
// "isFromOnlineCustomVC").
class OnlineHelpViewController : public MyWebViewController {
public:
    static constexpr const char* kHelpPath = "/app/help/index.shtml?with_authenticate=app_native";
    static constexpr const char* kCopyMarker = "ioscopy/";

    std::string className() const override { return "OnlineHelpViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isFromOnlineCustomVC() const { return m_isFromOnlineCustomVC; }
    void setIsFromOnlineCustomVC(bool value) { m_isFromOnlineCustomVC = value; }
    void rightBarBtn();

    // A copy link of a page of the web host puts its text on the pasteboard
    // instead of loading; every other address loads.
    bool webViewShouldStartLoadWithRequest(platform::UIWebView& webView, const platform::NSURLRequest& request,
        platform::UIWebViewNavigationType type) override;
    // The text a copy link carries: what follows the first "ioscopy/",
    // percent-decoded; none for an address that is not a page of the web
    // host or has no marker.
    static std::optional<std::string> copiedText(const std::string& address);

protected:
    void viewDidLoad() override;

private:
    bool m_isFromOnlineCustomVC { false };
};

// The feedback form, presented from the settings: up to 500 characters sent
// to the service; it also offers to call the service telephone.
class FeedBackViewController : public BaseTableViewController, public platform::UITextViewDelegate {
public:
    static constexpr size_t kMaxLength = 500;
    std::string className() const override { return "FeedBackViewController"; }

    const std::shared_ptr<PHTextView>& contentTV() const { return m_contentTV; }
    const std::shared_ptr<platform::UIBarButtonItem>& sendItem() const { return m_sendItem; }
    void send();
    void dismiss();
    void callService();
    void textViewDidChange(platform::UITextView& textView) override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 0; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<PHTextView> m_contentTV;
    std::shared_ptr<platform::UIBarButtonItem> m_sendItem;
    bool m_focused { false };
};

// The about page: the application, its version and the service telephone.
class AboutUsViewController : public BaseViewController {
public:
    std::string className() const override { return "AboutUsViewController"; }
    void phoneClick(platform::UIControl& sender);

protected:
    void viewDidLoad() override;
};

void registerOnlineHelpScreen();

}
