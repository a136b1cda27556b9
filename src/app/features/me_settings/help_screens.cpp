/*
 * Implements a help browser, a feedback form and an about page. The help page filters each load
 * request: a copy link becomes a pasteboard write, and anything else loads. The form's text view
 * drives its send button through textViewDidChange, and the screen closes once the service has
 * accepted the text and the thank-you alert is answered. Blocks that outlive a call hold a weak
 * screen or a copied value, and both telephone buttons ask for confirmation before dialTelephone
 * runs.
 */
#include "app/features/me_settings/help_screens.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/web/web_address.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/url.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace platform;

// --- OnlineHelpViewController -------------------------------------------------------

void OnlineHelpViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value of another type under this key is passed to the base class like any foreign key. The
    // flag is read in viewDidLoad, so setting it later does not change the button.
    if (key == "isFromOnlineCustomVC" && value.is_boolean())
        m_isFromOnlineCustomVC = value.get<bool>();
    else
        MyWebViewController::setValue(key, value);
}

void OnlineHelpViewController::viewDidLoad()
{
    // The address and the right item setting are put in place before the base class's viewDidLoad,
    // so they already hold when it runs.
    setUrl(webHostBaseAddress() + kHelpPath);
    setHaveRightItem(false);
    MyWebViewController::viewDidLoad();
    // When the chat opened this page, the button that leads on to the chat is left out.
    if (!m_isFromOnlineCustomVC) {
        auto self = std::static_pointer_cast<OnlineHelpViewController>(shared_from_this());
        navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("在线客服", targetAction(self, &OnlineHelpViewController::rightBarBtn)));
    }
}

void OnlineHelpViewController::rightBarBtn()
{
    auto chat = ScreenRegistry::shared().instantiate("OnlineCustomerServiceViewController",
        { { "isFromOnlineHelpVC", true }, { "putFeedBackType", 1 } });
    // Without a navigation controller the tap shows nothing.
    if (auto navigation = navigationController())
        navigation->pushViewController(chat, true);
}

std::optional<std::string> OnlineHelpViewController::copiedText(const std::string& address)
{
    // Only the service's own pages may put text on the pasteboard.
    if (!isWebHostAddress(address))
        return std::nullopt;
    // The first marker counts, so a second one would be part of the copied text.
    auto marker = address.find(kCopyMarker);
    if (marker == std::string::npos)
        return std::nullopt;
    // The marker is 8 characters long, so an address ending in "ioscopy/a%20b" gives "a b".
    return urlDecode(std::string_view(address).substr(marker + std::string_view(kCopyMarker).size()));
}

bool OnlineHelpViewController::webViewShouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request, UIWebViewNavigationType)
{
    auto text = copiedText(request.URL);
    // No text means an ordinary link, which loads as usual.
    if (!text)
        return true;
    UIPasteboard::generalPasteboard().setString(*text);
    HudHelper::showSuccess("已复制", view(), 2);
    // Refusing the load keeps the help page on screen, since the link stands for an action and not
    // for a page.
    return false;
}

// --- FeedBackViewController ---------------------------------------------------------

void FeedBackViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle("意见反馈");
    auto self = std::static_pointer_cast<FeedBackViewController>(shared_from_this());
    m_sendItem = UIBarButtonItem::withTitle("发送", targetAction(self, &FeedBackViewController::send));
    // The form starts empty; textViewDidChange enables the item as soon as there is text.
    m_sendItem->setEnabled(false);
    navigationItem().setRightBarButtonItem(m_sendItem);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("关闭", targetAction(self, &FeedBackViewController::dismiss)));

    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 260));
    m_contentTV = UIView::make<PHTextView>(CGRect(10, 10, width - 20, 180));
    m_contentTV->setAccessibilityIdentifier("contentTV");
    m_contentTV->setPlaceholder(std::string("请留下您的宝贵意见,也可以直接与我们对话:\n☎ ") + kServiceTelephone);
    // Shares ownership with self but points at its UITextViewDelegate base, so no second reference
    // count is created for the same object.
    m_contentTV->setDelegate(std::shared_ptr<UITextViewDelegate>(self, static_cast<UITextViewDelegate*>(this)));
    header->addSubview(m_contentTV);
    auto call = UIView::make<UIButton>(CGRect(10, 205, width - 20, 40));
    call->setTitle(std::string("☎ 客服电话 ") + kServiceTelephone, UIControlStateNormal);
    call->setTitleColor(CustomAlertView::accentColor(), UIControlStateNormal);
    call->addTarget(targetAction(self, &FeedBackViewController::callService), UIControlEventTouchUpInside);
    header->addSubview(call);
    // The table reports no sections, so the header holds the whole form and the table only makes
    // it scroll.
    tableView()->setTableHeaderView(header);
}

void FeedBackViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    // exchange returns the old flag while setting it, so the keyboard comes up on the first
    // appearance only and not on later ones.
    if (!std::exchange(m_focused, true))
        m_contentTV->becomeFirstResponder();
}

void FeedBackViewController::textViewDidChange(UITextView& textView)
{
    // Bytes are compared first because they are never fewer than UTF-16 units. 300 Chinese
    // characters are 900 bytes and reach the cut, which returns them unchanged, so the text is not
    // set again.
    if (textView.text().size() > kMaxLength) {
        auto cut = cutToUtf16Units(textView.text(), kMaxLength);
        if (cut != textView.text())
            m_contentTV->setText(cut);
    }
    // Reads the text view again, after a possible cut. Any text enables sending, even spaces; only
    // an empty field disables it.
    m_sendItem->setEnabled(!m_contentTV->text().empty());
}

void FeedBackViewController::send()
{
    const std::string text = m_contentTV->text();
    // send is public and can be called without the button, so the empty case is checked here too.
    if (text.empty())
        return;
    std::weak_ptr<FeedBackViewController> weak = std::static_pointer_cast<FeedBackViewController>(shared_from_this());
    // The reply can arrive after the screen is gone. The alerts need no screen and still show;
    // just the closing step needs the weak pointer.
    CloudManager::sharedInstance().asyncFeedBackWithContent(text, [weak](bool success, CMErrorPtr) {
        // A failure leaves the form open with its text, so the person can send it again.
        if (!success) {
            CustomAlertView::make(std::string("发送反馈失败"), std::string("连接失败，请检查您的网络设置"), localizedString("Ok"), std::nullopt)->show();
            return;
        }
        CustomAlertView::make(std::nullopt, std::string("已收录,感谢你的反馈!"), localizedString("Ok"), std::nullopt, [weak](bool, long index) {
            auto screen = weak.lock();
            // Index 0 is the alert's only button, Ok; any other index leaves the form open.
            if (!screen || index != 0)
                return;
            screen->dismiss();
        })->show();
    });
}

void FeedBackViewController::dismiss()
{
    // Gives up the keyboard before the screen goes away.
    m_contentTV->resignFirstResponder();
    dismissViewControllerAnimated(true);
}

void FeedBackViewController::callService()
{
    CustomAlertView::make(std::nullopt, std::string("客服电话：") + kServiceTelephone, localizedString("Cancel"), std::string("拨打"),
        [](bool, long index) {
            // Buttons count from 0 in the order given, so 1 is the dial button and 0 is cancel.
            if (index == 1)
                dialTelephone(kServiceTelephone);
        })
        ->show();
}

// --- AboutUsViewController ---------------------------------------------------------

void AboutUsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle("关于我们");
    MyHelper::addZadTrackCustomEvent("mine_grouplist_setting_aboutmine", std::nullopt);
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const double width = UIScreen::mainScreen().bounds().width();
    auto name = UIView::make<UILabel>(CGRect(0, 60, width, 30));
    name->setText("露莫 · 记录孩子的成长");
    name->setTextAlignment(NSTextAlignment::Center);
    name->setFont(UIFont::boldSystemFontOfSize(18));
    root->addSubview(name);
    auto version = UIView::make<UILabel>(CGRect(0, 95, width, 20));
    version->setText("版本 " + appVersion());
    version->setTextAlignment(NSTextAlignment::Center);
    version->setTextColor(UIColor::grayColor());
    root->addSubview(version);
    // Centred by hand: on a screen 320 wide the left edge is (320 - 200) / 2 = 60.
    auto phone = UIView::make<UIButton>(CGRect((width - 200) / 2, 140, 200, 40));
    phone->setTitle(std::string(kServiceTelephone), UIControlStateNormal);
    phone->setTitleColor(CustomAlertView::accentColor(), UIControlStateNormal);
    phone->addTarget(targetAction(std::static_pointer_cast<AboutUsViewController>(shared_from_this()), &AboutUsViewController::phoneClick),
        UIControlEventTouchUpInside);
    root->addSubview(phone);
}

void AboutUsViewController::phoneClick(UIControl& sender)
{
    // Targets receive a plain UIControl, while the title belongs to UIButton; a sender of another
    // kind is ignored.
    auto* button = dynamic_cast<UIButton*>(&sender);
    if (!button)
        return;
    // Taken from the button's title, so the number dialled is the one on screen. The block copies
    // it because the alert outlives this call.
    const std::string number = button->currentTitle().value_or("");
    CustomAlertView::make(std::nullopt, number, localizedString("Cancel"), localizedString("Call"), [number](bool, long index) {
        if (index == 1)
            dialTelephone(number);
    })->show();
}

void registerOnlineHelpScreen()
{
    ScreenRegistry::shared().registerScreen("OnlineHelpViewController", [](const nlohmann::json& arguments) -> UIViewControllerPtr {
        auto screen = std::make_shared<OnlineHelpViewController>();
        screen->setStoryboardIdentity("", "OnlineHelpViewController");
        // Arguments are applied before the screen is handed back, so viewDidLoad finds them set.
        // Each goes through setValue, where keys this screen does not handle pass to the base
        // class.
        for (const auto& [key, value] : arguments.items())
            screen->setValue(key, value);
        return screen;
    });
}

}
