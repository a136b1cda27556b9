#pragma once

#include "app/common/web/web_address.h"

#include "app/common/base_view_controller.h"
#include "app/common/comment_bar/comment_tool_view.h"

#include "platform/ui/table_view.h"
#include "platform/ui/web_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sprout {

// One news article of the web host shown as the header of a table, with an
// optional title-link row above it and, at the bottom, a comment bar (type
// 2, moved with the keyboard) or one action button (type 3). The page stays on the article it first
// loads: a link to another article goes to moreNewsDetailHandler; picture
// links open the photo viewer. After each load the page's share title,
// description and picture are read. Main thread only.
class LumoDetailWebViewController : public BaseViewController,
                                    public platform::UIWebViewDelegate,
                                    public platform::UITableViewDataSource,
                                    public platform::UITableViewDelegate {
public:
    static constexpr int kCommentBarType = 2;
    static constexpr int kButtonBarType = 3;
    static constexpr std::size_t kCommentLimit = 200;

    // The address is loaded as it is: no cleaning, no session key.
    static std::shared_ptr<LumoDetailWebViewController> initWithAddress(std::string_view address, bool haveTitleLink,
        int toolBarViewType);
    // Registers "LumoDetailWebViewController" (arguments "address", or
    // "path" for a page of the web host, "haveTitleLink", "toolBarViewType")
    // with the screen registry.
    static void registerScreen();

    std::string className() const override { return "LumoDetailWebViewController"; }

    std::function<void()> moreNewsDetailHandler;

    // The title-link row: the logo picture (scale rule 4), the title and
    // what a tap on the row does.
    void logo(std::string_view logoAddress, std::string_view title, std::function<void()> action);
    // The bottom button's text and what a tap on the bar does.
    void toolBarBtnViewTitle(std::string_view title, std::function<void()> action);
    // Hiding the bottom bar lengthens the table by 54 points; showing it
    // shortens it again.
    void toolBarBtnViewHiden(bool hidden);
    // The comment bar's send: a text over 200 characters (UTF-16 units) is
    // refused with a note and stays in the bar; a shorter one goes to the
    // kept article's replies, and once the service has it the page says
    // "评论成功", empties the bar and puts the keyboard away. A page that
    // holds no article sends nothing.
    void sendComment(std::string_view text);

    const std::optional<platform::NSURLRequest>& request() const { return m_request; }
    const std::shared_ptr<platform::UIWebView>& webView();
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<CommentToolView>& toolView() const { return m_toolView; }
    const std::shared_ptr<platform::UIView>& titleLinkView() const { return m_titleLinkView; }
    const std::shared_ptr<platform::UIView>& toolBarBtnView() const { return m_toolBarBtnView; }
    std::int64_t newId() const { return m_newId; }
    std::int64_t prevNewsId() const { return m_prevNewsId; }
    // The keyboard has moved the comment bar up.
    bool isChangeToolViewF() const { return m_isChangeToolViewF; }
    const WebImageUrls& webImageUrl() const { return m_webImageUrl; }
    const std::string& sharedTitle() const { return m_sharedTitle; }
    const std::string& sharedDesp() const { return m_sharedDesp; }
    const std::string& sharedImgUrl() const { return m_sharedImgUrl; }

    bool webViewShouldStartLoadWithRequest(platform::UIWebView& webView, const platform::NSURLRequest& request,
        platform::UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void webViewDidFailLoadWithError(platform::UIWebView& webView, const platform::NSError& error) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // Dragging the article while the keyboard is up puts the keyboard away.
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void jumpPhotoBrowser();
    void addCommentBar(const platform::CGRect& frame);
    std::shared_ptr<LumoDetailWebViewController> self();

    std::optional<platform::NSURLRequest> m_request;
    bool m_haveTitleLink { false };
    int m_toolBarType { 0 };
    std::shared_ptr<platform::UIWebView> m_webView;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<CommentToolView> m_toolView;
    std::shared_ptr<platform::UIView> m_titleLinkView;
    std::shared_ptr<platform::UIView> m_toolBarBtnView;
    std::function<void()> m_titleLinkAction;
    std::function<void()> m_toolBarAction;
    WebImageUrls m_webImageUrl;
    std::int64_t m_newId { 0 };
    std::int64_t m_prevNewsId { 0 };
    bool m_isChangeToolViewF { false };
    std::string m_sharedTitle;
    std::string m_sharedDesp;
    std::string m_sharedImgUrl;
};

}
