#include "app/common/web/lumo_detail_web_view_controller.h"

#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "app/common/app_image.h"
#include "app/common/compose/composer_support.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/label_expand.h"

#include "restapi/gen/models_topics.h"
#include "restapi/gen/teacher_news_resources.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace sprout {

namespace {

constexpr std::string_view kNewsMarker = "teacher/news/detail_";
constexpr double kNewsTitleLinkHeight = 50;
constexpr double kNewsButtonBarHeight = 51;
constexpr double kNewsCommentBarHeight = 44;
constexpr double kNewsNavigationHeight = 64;
constexpr double kNewsToolBarToggle = 54;

UIColor newsAccentColor() { return kAccentColor; }

// The article id of a news address: after the last marker, up to the first
// ".shtml" after it.
std::int64_t newsIdentifier(std::string_view address)
{
    std::size_t at = address.rfind(kNewsMarker);
    std::string_view rest = address.substr(at + kNewsMarker.size());
    return webIdentifierFromText(rest.substr(0, rest.find(".shtml")));
}

}

std::shared_ptr<LumoDetailWebViewController> LumoDetailWebViewController::initWithAddress(std::string_view address,
    bool haveTitleLink, int toolBarViewType)
{
    auto page = std::make_shared<LumoDetailWebViewController>();
    page->m_haveTitleLink = haveTitleLink;
    page->m_toolBarType = toolBarViewType;
    if (!address.empty())
        page->m_request = NSURLRequest::requestWithURL(std::string(address));
    return page;
}

void LumoDetailWebViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("LumoDetailWebViewController", [](const nlohmann::json& arguments) {
        auto argument = [&arguments](const char* key) {
            return arguments.is_object() && arguments.contains(key) ? arguments.at(key) : nlohmann::json();
        };
        auto address = argument("address");
        auto path = argument("path");
        auto titleLink = argument("haveTitleLink");
        auto type = argument("toolBarViewType");
        std::string loaded = address.is_string() ? address.get<std::string>() : std::string();
        // A page of the web host may be named by its path alone.
        if (loaded.empty() && path.is_string())
            loaded = webHostAddressWithPath(path.get<std::string>()).value_or("");
        return initWithAddress(loaded, titleLink.is_boolean() && titleLink.get<bool>(),
            type.is_number_integer() ? type.get<int>() : 0);
    });
}

std::shared_ptr<LumoDetailWebViewController> LumoDetailWebViewController::self()
{
    return std::static_pointer_cast<LumoDetailWebViewController>(shared_from_this());
}

const std::shared_ptr<platform::UIWebView>& LumoDetailWebViewController::webView()
{
    if (!m_webView) {
        m_webView = std::make_shared<platform::UIWebView>(view()->bounds());
        m_webView->setScalesPageToFit(true);
        m_webView->scrollView()->scrollEnabled = false;
        m_webView->setAccessibilityIdentifier("newsWebView");
        m_webView->setDelegate(std::shared_ptr<platform::UIWebViewDelegate>(self(), static_cast<platform::UIWebViewDelegate*>(this)));
    }
    return m_webView;
}

void LumoDetailWebViewController::loadView()
{
    BaseViewController::loadView();
    view()->setBackgroundColor(UIColor::whiteColor());
    userAgentAppendingCustomStr(platform::UIWebView::effectiveUserAgent());
}

void LumoDetailWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_prevNewsId = 0;
    if (m_request)
        webView()->loadRequest(*m_request);

    const CGRect screen = platform::UIScreen::mainScreen().bounds();
    const double SW = screen.size.width;
    const double SH = screen.size.height;
    const double T = m_haveTitleLink ? kNewsTitleLinkHeight : 0;
    const double B = m_toolBarType == kButtonBarType ? kNewsButtonBarHeight : m_toolBarType == kCommentBarType ? kNewsCommentBarHeight : 0;
    m_tableView = std::make_shared<platform::UITableView>(CGRect { 0, T, SW, SH - kNewsNavigationHeight - B - T });
    m_tableView->setDataSource(std::shared_ptr<platform::UITableViewDataSource>(self(), static_cast<platform::UITableViewDataSource*>(this)));
    m_tableView->setDelegate(std::shared_ptr<platform::UITableViewDelegate>(self(), static_cast<platform::UITableViewDelegate*>(this)));
    m_tableView->setTableFooterView(std::make_shared<platform::UIView>());
    view()->addSubview(m_tableView);

    std::weak_ptr<LumoDetailWebViewController> weak = self();
    if (m_haveTitleLink) {
        m_titleLinkView = std::make_shared<platform::UIView>(CGRect { 0, 0, SW, kNewsTitleLinkHeight });
        m_titleLinkView->setAccessibilityIdentifier("titleLinkView");
        auto logoView = std::make_shared<platform::UIImageView>(CGRect { 10, 10, 30, 30 });
        logoView->setTag(1000);
        m_titleLinkView->addSubview(logoView);
        auto title = std::make_shared<platform::UILabel>(CGRect { 10 + 30 + 5, 10 - 5, SW - 80, 40 });
        title->setTag(1001);
        title->setFont(platform::UIFont::systemFontOfSize(15));
        title->setNumberOfLines(2);
        title->setTextColor(newsAccentColor());
        m_titleLinkView->addSubview(title);
        auto arrow = std::make_shared<platform::UILabel>(CGRect { SW - 25, 0, 10, kNewsTitleLinkHeight });
        arrow->setText(">");
        arrow->setFont(platform::UIFont::systemFontOfSize(18));
        arrow->setTextColor(newsAccentColor());
        arrow->setTextAlignment(platform::NSTextAlignment::Right);
        m_titleLinkView->addSubview(arrow);
        auto line = UILabelExpand::labelOfCellLine();
        line->setFrame({ 0, 49, SW, 1 });
        m_titleLinkView->addSubview(line);
        m_titleLinkView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto page = weak.lock(); page && page->m_titleLinkAction)
                page->m_titleLinkAction();
        }));
        view()->addSubview(m_titleLinkView);
    }
    if (m_toolBarType == kCommentBarType) {
        addCommentBar({ 0, SH - kNewsCommentBarHeight - kNewsNavigationHeight, SW, kNewsCommentBarHeight });
    } else if (m_toolBarType == kButtonBarType) {
        const double height = view()->bounds().size.height;
        m_toolBarBtnView = std::make_shared<platform::UIView>(CGRect { 0, height - kNewsNavigationHeight - 50, SW, 50 });
        m_toolBarBtnView->setBackgroundColor(UIColor::whiteColor());
        m_toolBarBtnView->setAccessibilityIdentifier("toolBarBtnView");
        auto label = std::make_shared<platform::UILabel>(CGRect { SW / 2 - 60, 8, 120, 34 });
        label->setTag(2000);
        label->setTextAlignment(platform::NSTextAlignment::Center);
        label->setFont(platform::UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor::whiteColor());
        label->setBackgroundColor(newsAccentColor());
        label->layer().cornerRadius = 2;
        label->setClipsToBounds(true);
        m_toolBarBtnView->addSubview(label);
        m_toolBarBtnView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto page = weak.lock(); page && page->m_toolBarAction)
                page->m_toolBarAction();
        }));
        view()->addSubview(m_toolBarBtnView);
    }
}

void LumoDetailWebViewController::addCommentBar(const CGRect& frame)
{
    m_toolView = CommentToolView::initWithFrame(frame);
    m_toolView->setAccessibilityIdentifier("toolView");
    // Set after the empty placeholder, which therefore keeps the reply word.
    m_toolView->setPlaceHolder("");
    m_toolView->isNotHaveReplyWord = true;
    std::weak_ptr<LumoDetailWebViewController> weak = self();
    m_toolView->sendMsgCallBack = [weak](const std::string& text, const platform::UIImagePtr&) {
        if (auto page = weak.lock())
            page->sendComment(text);
    };
    m_toolView->setKeyboardWillShowCallBack([weak](const platform::Notification& note) {
        auto page = weak.lock();
        if (!page)
            return;
        const double keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameEndUserInfoKey).height();
        platform::animateWithDuration(composerKeyboardDuration(note), [page, keyboard] {
            CGRect bar = page->m_toolView->frame();
            bar.origin.y = page->view()->bounds().height() - keyboard - bar.height();
            page->m_toolView->setFrame(bar);
        });
        page->m_isChangeToolViewF = true;
    });
    m_toolView->setKeyboardWillHideCallBack([weak, foot = frame.maxY()](const platform::Notification&) {
        if (auto page = weak.lock())
            page->m_toolView->restOnFoot(foot);
    });
    view()->addSubview(m_toolView);
}

void LumoDetailWebViewController::logo(std::string_view logoAddress, std::string_view title, std::function<void()> action)
{
    m_titleLinkAction = std::move(action);
    if (!m_titleLinkView)
        return;
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(m_titleLinkView->viewWithTag(1001)))
        label->setText(std::string(title));
    if (auto logoView = std::dynamic_pointer_cast<platform::UIImageView>(m_titleLinkView->viewWithTag(1000)))
        UIImageViewExpandWebCache::setImageWithURLStr(logoView, MyHelper::createImageUrl(logoAddress, 4).value_or(""),
            appImageNamed("parent_default_header"));
}

void LumoDetailWebViewController::toolBarBtnViewTitle(std::string_view title, std::function<void()> action)
{
    m_toolBarAction = std::move(action);
    if (!m_toolBarBtnView)
        return;
    if (auto label = std::dynamic_pointer_cast<platform::UILabel>(m_toolBarBtnView->viewWithTag(2000)))
        label->setText(std::string(title));
}

void LumoDetailWebViewController::toolBarBtnViewHiden(bool hidden)
{
    if (!m_toolBarBtnView || !m_tableView || m_toolBarBtnView->isHidden() == hidden)
        return;
    m_toolBarBtnView->setHidden(hidden);
    CGRect frame = m_tableView->frame();
    frame.size.height += hidden ? kNewsToolBarToggle : -kNewsToolBarToggle;
    m_tableView->setFrame(frame);
}

void LumoDetailWebViewController::sendComment(std::string_view text)
{
    if (platform::utf16Length(text) > kCommentLimit) {
        HudHelper::showMessage("字数超过200限制", view());
        return;
    }
    if (m_prevNewsId <= 0) {
        platform::NSLog("LumoDetailWebViewController: no article is shown, so the comment is not sent");
        return;
    }
    std::weak_ptr<LumoDetailWebViewController> weak = self();
    TeacherNewsResource::newsReplyCreateWithNewsId(m_prevNewsId, AnyModel(nlohmann::json { { "content", std::string(text) } }), view(),
        [weak](bool success, std::shared_ptr<GenTopicPostReplyResponse> reply) {
            auto page = weak.lock();
            // A refused comment stays in the bar; the service's own error
            // has been shown by then.
            if (!page || !success || !reply)
                return;
            HudHelper::showMessage("评论成功", page->view());
            if (page->m_toolView) {
                page->m_toolView->clearText();
                page->m_toolView->resignFirstResponder();
            }
            page->m_isChangeToolViewF = false;
        });
}

bool LumoDetailWebViewController::webViewShouldStartLoadWithRequest(platform::UIWebView& web, const NSURLRequest& request,
    platform::UIWebViewNavigationType type)
{
    const std::string& address = request.URL;
    if (address.find(kNewsMarker) != std::string::npos) {
        m_newId = newsIdentifier(address);
        if (m_prevNewsId == 0) {
            m_prevNewsId = m_newId;
            return true;
        }
        if (m_newId != m_prevNewsId && moreNewsDetailHandler)
            moreNewsDetailHandler();
        return false;
    }
    if (address.find("corvil_image_preview") != std::string::npos) {
        // Only a picture link a person tapped on a page of the web host
        // opens the viewer; none is ever loaded as a page.
        std::string origin = web.page() ? web.page()->URL : std::string();
        bool byPerson = type == platform::UIWebViewNavigationType::LinkClicked;
        auto urls = imagePreviewUrls(address);
        if (byPerson && isWebHostAddress(origin) && urls) {
            m_webImageUrl = *urls;
            jumpPhotoBrowser();
        } else {
            platform::NSLog("LumoDetailWebViewController: a picture link that is not a tapped link of the web host is ignored");
        }
        return false;
    }
    return true;
}

void LumoDetailWebViewController::jumpPhotoBrowser()
{
    std::weak_ptr<LumoDetailWebViewController> weak = self();
    WebImageUrls urls = m_webImageUrl;
    platform::dispatchAsyncGlobal([weak, urls] {
        std::vector<std::string> photos;
        for (const auto& address : urls.srcList)
            photos.push_back(MyHelper::createWebImageUrl(address, 0).value_or(address));
        std::size_t start = urls.currentIndex();
        platform::dispatchAsyncMain([weak, photos, start] {
            auto page = weak.lock();
            if (!page)
                return;
            std::vector<ZoviPhotoPtr> pictures;
            for (const auto& address : photos)
                pictures.push_back(ZoviPhoto::photoWithURL(address));
            auto viewer = ZoviPhotoBrowser::createWithPhotos(std::move(pictures));
            viewer->setDisplayActionButton(false);
            viewer->setZoomPhotosToFill(false);
            viewer->setEnableGrid(false);
            viewer->setCurrentPhotoIndex(start);
            if (auto navigation = page->navigationController())
                navigation->pushViewController(viewer, true);
        });
    });
}

void LumoDetailWebViewController::webViewDidFinishLoad(platform::UIWebView& web)
{
    // A page that reports no height (an engine without scripts) keeps the
    // view's own height rather than collapsing to nothing.
    std::string heightText = web.stringByEvaluatingJavaScriptFromString("document.body.offsetHeight");
    char* end = nullptr;
    double height = std::strtod(heightText.c_str(), &end);
    CGRect frame = web.frame();
    if (!heightText.empty() && end && *end == '\0' && height >= 0)
        frame.size.height = height;
    web.setFrame(frame);
    if (m_tableView)
        m_tableView->setTableHeaderView(m_webView);

    m_sharedTitle = web.stringByEvaluatingJavaScriptFromString("getSharedTitle();");
    m_sharedDesp = web.stringByEvaluatingJavaScriptFromString("getSharedDesc();");
    m_sharedImgUrl = web.stringByEvaluatingJavaScriptFromString("getSharedImgUrl();");
}

void LumoDetailWebViewController::webViewDidFailLoadWithError(platform::UIWebView&, const platform::NSError&)
{
    platform::NSLog("LumoDetailWebViewController 详情加载失败");
}

void LumoDetailWebViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    if (!m_isChangeToolViewF)
        return;
    m_isChangeToolViewF = false;
    view()->endEditing(true);
}

void LumoDetailWebViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
}

}
