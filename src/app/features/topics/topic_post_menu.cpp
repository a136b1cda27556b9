// The topic post's menu: editing and deleting one's own post, the two reply
// filters and sharing.

#include "app/features/topics/topic_post_view_controller.h"

#include "app/features/topics/topics_support.h"

#include "app/common/share/action_sheet_view.h"
#include "app/common/share/inside_forward_select_view_controller.h"
#include "app/common/share/share_card_info.h"
#include "app/common/share/share_footer_view.h"
#include "app/common/share/share_record_util.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"

#include "platform/foundation/dispatch.h"
#include "platform/media/image_loader.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/table_view_cell.h"

namespace sprout {

using namespace platform;

namespace {

constexpr int64_t kClassCircleCode = 7;
constexpr int64_t kDeleteCode = 6;
// Limit, in UTF-16 units, on the post text used as the share description; a 120-unit post is cut
// to 50.
constexpr size_t kShareDescriptionUnits = 50;

struct ShareEntry {
    const char* title;
    const char* icon;
    int64_t code;
};

// The order here is the order of the buttons in the share grid: a tapped position is an index into
// this table, and the code comes from that row. Position 2 gives code 1 and position 0 gives
// kClassCircleCode, so position and code must not be mixed up.
constexpr ShareEntry kShareEntries[] = {
    { "班级圈", "share_platform_insider_share", kClassCircleCode },
    { "微信好友", "share_platform_wechat", 0 },
    { "微信朋友圈", "share_platform_wechat_moment", 1 },
    { "QQ好友", "share_platform_qqfriend", 2 },
    { "QQ空间", "share_platform_qqZone", 3 },
    { "新浪微博", "share_platform_sina", 4 },
};

}

// Handles the navigation bar button. The post's sender gets a sheet with edit, delete and more,
// while other readers go straight to the share sheet. Nothing happens until the post has loaded.
void TopicPostViewController::shareTopic()
{
    if (!m_post)
        return;
    if (!MyHelper::isCurrentUser(m_post->senderId)) {
        showShareAndMore();
        return;
    }
    std::weak_ptr<TopicPostViewController> weak = self();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "编辑", "删除", "更多" }, "取消",
        [weak](UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen || !screen->m_post)
                return;
            if (index == 0) {
                // The whole post travels as JSON, the form the editor's setValue turns back into a
                // TopicPostDetailResponse. The editor therefore works on its own copy, and leaving
                // it without saving changes nothing here.
                auto editor = ScreenRegistry::shared().instantiate("TopicPostEditViewController",
                    { { "topicPostModel", keyValues(*screen->m_post) } });
                // The post is read again when the person comes back from
                // the editor, so a saved edit shows.
                screen->m_reloadOnAppear = true;
                topicPush(*screen, editor, false);
            } else if (index == 1) {
                screen->confirmDeletePost();
            } else if (index == 2) {
                screen->showShareAndMore();
            }
        });
    sheet->showInView(view());
}

void TopicPostViewController::confirmDeletePost()
{
    std::weak_ptr<TopicPostViewController> weak = self();
    auto alert = CustomAlertView::make("提示", "您确定要删除次话题吗？", "取消", "确定", [weak](bool cancelled, long) {
        if (auto screen = weak.lock(); screen && !cancelled)
            screen->deletePost();
    });
    alert->show();
}

void TopicPostViewController::deletePost()
{
    if (!m_post)
        return;
    auto hud = HudHelper::showMessag("", view());
    // The id is copied here so that the worker thread need not read m_post, which the main thread
    // may replace.
    const int64_t postId = m_post->topicPostId;
    std::weak_ptr<TopicPostViewController> weak = self();
    dispatchAsyncGlobal([weak, hud, postId] {
        // The call hands back its result directly, so it runs on a background queue to keep the
        // main thread free; the UI work waits for the hop back.
        const bool ok = CloudManager::sharedInstance().deleteTopicPostByPostId(postId);
        dispatchSyncMain([weak, hud, postId, ok] {
            auto screen = weak.lock();
            if (!ok) {
                if (hud) {
                    hud->setMode(ProgressHUDMode::Text);
                    hud->setLabelText("删除失败");
                    hud->setMargin(10);
                    hud->hide(true, 1);
                }
                return;
            }
            if (hud)
                hud->hide(true);
            // The event is counted before the screen is checked, so a deletion that succeeded is
            // recorded even if the page has closed meanwhile.
            MyHelper::addZadTrackCustomEvent("topic_detail_delete", std::nullopt);
            if (!screen)
                return;
            // The opener hears of the deletion before the pop, so it can drop the post before it
            // shows again.
            if (screen->deleteTopicPostBlock)
                screen->deleteTopicPostBlock(postId);
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
    });
}

void TopicPostViewController::setFilters(bool isSender, bool isPicture)
{
    // An event goes out for a filter whose value changed, in either direction. The comparison
    // needs the old values, so the members are set afterwards.
    if (isSender != m_isSender)
        MyHelper::addZadTrackCustomEvent("topic_detail_onlypublisher", std::nullopt);
    if (isPicture != m_isPicture)
        MyHelper::addZadTrackCustomEvent("topic_detail_onlypicture", std::nullopt);
    m_isSender = isSender;
    m_isPicture = isPicture;
    // The fresh list starts again from the newest reply; the featured one
    // is not filtered.
    m_freshReplys.clear();
    // Redraw at once: the list has just been emptied, and the table must not go on using rows that
    // no longer have a record. The new page follows when the request answers.
    tableView()->reloadData();
    loadTopicReplyData();
}

void TopicPostViewController::showShareAndMore()
{
    std::weak_ptr<TopicPostViewController> weak = self();
    m_shareSheet = ActionSheetView::create([](int64_t) { return int64_t(2); },
        [weak](UITableView&, const NSIndexPath& indexPath) -> std::shared_ptr<UITableViewCell> {
            auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "123");
            cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
            cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
            const bool publisherRow = indexPath.row == 0;
            cell->textLabel()->setText(publisherRow ? "只看楼主" : "只看图片");
            auto toggle = UIView::make<UISwitch>();
            auto screen = weak.lock();
            // The switches start from the filters in force, so opening the sheet again shows the
            // current choice.
            toggle->setOn(screen && (publisherRow ? screen->m_isSender : screen->m_isPicture));
            toggle->setAccessibilityIdentifier(publisherRow ? "onlyPublisher" : "onlyPicture");
            toggle->addTarget([weak, publisherRow](UIControl& sender) {
                auto owner = weak.lock();
                if (!owner)
                    return;
                const bool on = static_cast<UISwitch&>(sender).isOn();
                // setFilters takes both values, so the switch that was not touched passes on its
                // stored one: turning on the picture row while m_isSender is true calls
                // setFilters(true, true).
                owner->setFilters(publisherRow ? on : owner->m_isSender, publisherRow ? owner->m_isPicture : on);
            }, UIControlEventValueChanged);
            cell->setAccessoryView(toggle);
            return cell;
        });
    m_shareSheet->addFooter([weak]() -> std::shared_ptr<UIView> {
        const double width = UIScreen::mainScreen().bounds().width();
        // The grid starts at 30, where the title ends (10 + 20), and reaches 30 + 180 = 210, which
        // leaves 10 of the footer's 220 points free below it.
        auto footer = UIView::make<UIView>(CGRect(0, 0, width, 220));
        footer->setBackgroundColor(UIColor::whiteColor());
        auto title = UIView::make<UILabel>(CGRect(20, 10, width - 40, 20));
        title->setText("分享到");
        title->setTextAlignment(NSTextAlignment::Center);
        title->setFont(UIFont::systemFontOfSize(15));
        title->setTextColor(UIColor { 0, 0, 0, 0.8 });
        std::vector<std::string> titles;
        std::vector<std::string> icons;
        for (const auto& entry : kShareEntries) {
            titles.emplace_back(entry.title);
            icons.emplace_back(entry.icon);
        }
        auto grid = ShareFooterView::create(CGRect(0, 30, width, 180), titles, icons, 4, [weak](int64_t index) {
            auto screen = weak.lock();
            // An index outside the table is ignored, so kShareEntries is not read past its end.
            if (!screen || index < 0 || index >= static_cast<int64_t>(std::size(kShareEntries)))
                return;
            if (screen->m_shareSheet)
                screen->m_shareSheet->dismiss();
            screen->sharedSelected(kShareEntries[index].code);
        });
        footer->addSubview(title);
        footer->addSubview(grid);
        return footer;
    });
    auto host = navigationController() ? navigationController()->view() : view();
    m_shareSheet->showInView(host);
}

void TopicPostViewController::sharedSelected(int64_t code)
{
    if (code == kDeleteCode)
        confirmDeletePost();
    else
        sharedTopicPostWithShareType(code);
}

void TopicPostViewController::sharedTopicPostWithShareType(int64_t code)
{
    if (!m_post)
        return;
    // This reference keeps the post that was shown at the tap alive for the callback, even if a
    // reload gives m_post another object meanwhile.
    auto post = m_post;
    std::weak_ptr<TopicPostViewController> weak = self();
    CloudManager::sharedInstance().asyncGetTopicPostSharePublicKey(m_postId, [weak, post, code](std::optional<std::string> key, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // A missing key, an empty key and a key that createSharedUrl cannot turn into an address
        // all end in the same failure message.
        auto address = key && !key->empty() ? MyHelper::createSharedUrl(*key) : std::nullopt;
        // Without a key there is no page to share.
        if (!address) {
            HudHelper::showMessage("分享失败", topicKeyWindowView());
            return;
        }
        MyHelper::addZadTrackCustomEvent("topic_detail_share", std::nullopt);
        const std::string description = cutToUtf16Units(post->content, kShareDescriptionUnits);
        if (code == kClassCircleCode) {
            auto card = std::make_shared<ShareCardInfo>();
            card->title = post->title;
            card->content = description;
            if (!post->imageTextList.empty() && post->imageTextList.front())
                card->imageUrl = post->imageTextList.front()->picture;
            card->shareUrl = *address;
            InsideForwardSelectViewController::forwardCard(screen, card, 2, post->topicPostId, "您还没有加入班级，无法分享到班级圈！");
            return;
        }
        const std::string picture = post->imageTextList.empty() || !post->imageTextList.front() ? "" : post->imageTextList.front()->picture;
        // An empty result here means there is no picture to fetch, and the share goes out at once
        // without waiting for the loader.
        const std::string thumb = MyHelper::createImageUrl(picture, 2).value_or("");
        const std::string title = post->title;
        const std::string url = *address;
        // The values are captured by copy and the screen is left out, since the image loader may
        // call this after the page has gone. A null image still shares, just without a thumbnail.
        const auto share = [url, title, description, code](const ImagePtr& image) {
            ShareRecordUtil::shareUrl(url, title, description, image ? UIImage::imageWithImage(*image) : nullptr, code);
        };
        if (thumb.empty()) {
            share(nullptr);
            return;
        }
        ImageLoader::shared().loadImage(thumb, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority, share);
    });
}

}
