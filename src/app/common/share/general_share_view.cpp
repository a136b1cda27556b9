/*
 * Shows a panel of share targets and carries out the one tapped. The class is used in two roles:
 * one long-lived manager keeps the caller's completion action and handles choices, while each call
 * builds a new panel that only displays the entries. A tapped button passes its code and the share
 * inputs to the manager's sharedSelected, then hides its panel. The class circle choice goes back
 * to the caller as a card; every other target is sent through ShareRecordUtil, after its thumbnail
 * has loaded if there is one.
 */
#include "app/common/share/general_share_view.h"

#include "app/common/app_image.h"
#include "app/common/share/share_record_util.h"

#include "core/helpers/my_helper.h"

#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/icon_button_panel.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace sprout {

namespace {

constexpr double kGeneralShareTitleHeight = 40;

// A null picture stays null, so a share can go out without a thumbnail.
UIImagePtr generalShareImage(const ImagePtr& picture)
{
    if (!picture)
        return nullptr;
    return UIImage::imageWithImage(*picture);
}

}

const std::vector<GeneralShareView::Entry>& GeneralShareView::entries()
{
    // The order here is the order on the panel, left to right and then down. The code in each row
    // is what sharedSelected later acts on, so a new target needs a matching code.
    static const std::vector<Entry> table {
        { "班级圈", "share_platform_insider_share", static_cast<std::int64_t>(ShareTargetCode::ClassCircle) },
        { "微信好友", "share_platform_wechat", static_cast<std::int64_t>(ShareTargetCode::WeChatFriend) },
        { "微信朋友圈", "share_platform_wechat_moment", static_cast<std::int64_t>(ShareTargetCode::WeChatMoments) },
        { "QQ好友", "share_platform_qqfriend", static_cast<std::int64_t>(ShareTargetCode::QQFriend) },
        { "QQ空间", "share_platform_qqZone", static_cast<std::int64_t>(ShareTargetCode::Qzone) },
        { "新浪微博", "share_platform_sina", static_cast<std::int64_t>(ShareTargetCode::Weibo) },
    };
    return table;
}

std::shared_ptr<GeneralShareView> GeneralShareView::sharedManager()
{
    // Made on first use and kept until the program ends, so the buttons' weak references to it
    // still hold when a tap comes long after the call.
    static const std::shared_ptr<GeneralShareView> manager = std::make_shared<GeneralShareView>();
    return manager;
}

std::shared_ptr<GeneralShareView> GeneralShareView::sharedWithSharedKey(const std::optional<std::string>& sharedKey,
    const std::optional<std::string>& title, const std::optional<std::string>& description,
    const std::optional<std::string>& imgUrl, const std::shared_ptr<UIView>& showView, CompletionAction otherBtnAction)
{
    // The form without the flag offers the class circle, so its callers should pass an action to
    // receive the card.
    return sharedWithSharedKey(sharedKey, title, description, imgUrl, showView, true, std::move(otherBtnAction));
}

std::shared_ptr<GeneralShareView> GeneralShareView::sharedWithSharedKey(const std::optional<std::string>& sharedKey,
    const std::optional<std::string>& title, const std::optional<std::string>& description,
    const std::optional<std::string>& imgUrl, const std::shared_ptr<UIView>& showView, bool andIsClassShare,
    CompletionAction otherBtnAction)
{
    auto manager = sharedManager();
    // The action is stored on the manager, not on the panel, and read at the time of the tap: each
    // call replaces the one before, and an empty action clears it.
    manager->setCompletionAction(std::move(otherBtnAction));
    return manager->configWithSharedKey(sharedKey, title, description, imgUrl, showView, andIsClassShare);
}

std::shared_ptr<GeneralShareView> GeneralShareView::configWithSharedKey(const std::optional<std::string>& sharedKey,
    const std::optional<std::string>& title, const std::optional<std::string>& description,
    const std::optional<std::string>& imgUrl, const std::shared_ptr<UIView>& showView, bool andIsHaveClassShare)
{
    // Without a view the key window is used. If there is none either, the panel is still built,
    // with a zero area, and returned without being added anywhere.
    std::shared_ptr<UIView> host = showView ? showView : std::static_pointer_cast<UIView>(UIApplication::sharedApplication().keyWindow());
    // A screen's whole view (the tab bar controller's) is drawn below the
    // bars; over it the panel lies over the whole screen, bars dimmed too,
    // as it does over the window.
    if (auto window = host ? host->window() : nullptr; window && host->superview() == window && host->frame() == window->bounds())
        host = window;
    const CGRect area = host ? host->bounds() : CGRect {};
    auto panel = std::make_shared<GeneralShareView>();
    panel->setFrame({ 0, 0, area.size.width, area.size.height });
    panel->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
    // The panel owns its onTap block, so the block must hold the panel weakly or the two would
    // keep each other alive.
    std::weak_ptr<GeneralShareView> weakPanel = panel;
    panel->onTap = [weakPanel] {
        if (auto shown = weakPanel.lock())
            shown->hide();
    };

    // Pointers into the static table stay valid, so the entries need not be copied. Filtering
    // comes before the layout, so leaving out the class circle closes the gap and may save a line.
    std::vector<const Entry*> shown;
    for (const auto& entry : entries())
        if (andIsHaveClassShare || entry.code != static_cast<std::int64_t>(ShareTargetCode::ClassCircle))
            shown.push_back(&entry);
    // Rounds up so that a part-filled line gets its full height. With four entries to a line, for
    // example, six entries give (6 + 3) / 4 = 2 lines, and four give 7 / 4 = 1.
    const int lines = static_cast<int>((shown.size() + kEntriesPerLine - 1) / kEntriesPerLine);
    const double bodyHeight = kGeneralShareTitleHeight + lines * kEntryHeight;
    panel->m_contentView = std::make_shared<UIView>(CGRect { 0, area.size.height - bodyHeight, area.size.width, bodyHeight });
    panel->m_contentView->setBackgroundColor(UIColor::whiteColor());
    // A tap on the body between the entries is no choice and no close.
    panel->m_contentView->onTap = [] {};
    panel->addSubview(panel->m_contentView);
    auto titleLabel = std::make_shared<UILabel>(CGRect { 0, 10, area.size.width, 20 });
    titleLabel->setText("分享到");
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    titleLabel->setFont(UIFont::systemFontOfSize(15));
    panel->m_contentView->addSubview(titleLabel);

    const double width = area.size.width / kEntriesPerLine;
    // shared_from_this needs this object to be owned by a shared_ptr, as the manager is. The
    // buttons refer to it and not to the new panel, because the completion action is set on the
    // manager.
    std::weak_ptr<GeneralShareView> weakManager = std::static_pointer_cast<GeneralShareView>(shared_from_this());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Entry& entry = *shown[i];
        auto button = std::make_shared<UIButton>(CGRect { width * static_cast<double>(i % kEntriesPerLine),
            kGeneralShareTitleHeight + kEntryHeight * static_cast<double>(i / kEntriesPerLine), width, kEntryHeight });
        button->setTitle(entry.text, UIControlStateNormal);
        button->setImage(appImageNamed(entry.image), UIControlStateNormal);
        platform::IconButtonPanel::placeImageAboveTitle(*button);
        const std::int64_t code = entry.code;
        // The texts are captured by value because the tap comes after this call has returned and
        // its references are gone. The panel is held weakly, since it owns the button that owns
        // this block. The choice is handled first and the panel hidden after it.
        button->addTarget([weakManager, weakPanel, code, sharedKey, title, description, imgUrl](UIControl&) {
            if (auto manager = weakManager.lock())
                manager->sharedSelected(code, sharedKey, title, description, imgUrl);
            if (auto panelShown = weakPanel.lock())
                panelShown->hide();
        }, UIControlEventTouchUpInside);
        panel->m_contentView->addSubview(button);
        panel->m_buttons.push_back(button);
    }
    if (host)
        host->addSubview(panel);
    return panel;
}

void GeneralShareView::hide()
{
    removeFromSuperview();
}

void GeneralShareView::sharedSelected(std::int64_t code, const std::optional<std::string>& sharedKey,
                                      const std::optional<std::string>& title, const std::optional<std::string>& description,
                                      const std::optional<std::string>& imgUrl)
{
    // Without a share key there is no page address: the card's shareUrl stays unset, and the other
    // targets get an empty text.
    const std::optional<std::string> pageAddress = sharedKey ? MyHelper::createSharedUrl(*sharedKey) : std::nullopt;
    if (code == static_cast<std::int64_t>(ShareTargetCode::ClassCircle)) {
        auto card = std::make_shared<ShareCardInfo>();
        card->title = title;
        // The limit counts UTF-16 units, not bytes or characters. Without a description the card's
        // content is not set.
        if (description)
            card->content = cutToUtf16Units(*description, kShareCardContentLimit);
        card->imageUrl = imgUrl;
        card->shareUrl = pageAddress;
        // A caller that offers the class circle passes an action; one that
        // did not gets nothing rather than a crash.
        if (m_completionAction)
            m_completionAction(card);
        return;
    }
    // Used by both paths below. It copies what it needs because the image loader may call it after
    // this method has returned.
    auto share = [pageAddress, title, description, code](const UIImagePtr& thumb) {
        ShareRecordUtil::shareUrl(pageAddress.value_or(""), title, description, thumb, code);
    };
    auto picture = imgUrl ? MyHelper::createImageUrl(*imgUrl, 0) : std::nullopt;
    // No image, or none that an address can be made for, means there is nothing to wait for, so
    // the share starts at once without a thumbnail.
    if (!picture) {
        share(nullptr);
        return;
    }
    // The share starts only when the loader answers. By then the panel is usually hidden, which
    // does not matter because the block refers to neither the panel nor the manager.
    ImageLoader::shared().loadImage(*picture, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
                                    [share](const ImagePtr& image) { share(generalShareImage(image)); });
}

}
