#include "app/features/show_feed/baby_show_detail_header_view.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"
#include "app/features/show_feed/show_feed_support.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "restapi/resources.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/localized.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sprout {

using namespace show_feed;

namespace {

constexpr double kMargin = 10;

std::string countText(int64_t count)
{
    if (count <= 9999)
        return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(count) / 10000);
    return text;
}

std::shared_ptr<UIButton> rowButton(const std::string& title, double x, double width)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(x, 0, width, 40));
    button->setTitleFont(UIFont::systemFontOfSize(13));
    button->setTitleColor(kDimmed, UIControlStateNormal);
    button->setTitle(title, UIControlStateNormal);
    return button;
}

}

std::shared_ptr<BabyShowDetailHeaderView> BabyShowDetailHeaderView::initWithCompletion(std::function<void()> completion)
{
    auto header = std::make_shared<BabyShowDetailHeaderView>();
    header->build();
    if (completion)
        completion();
    return header;
}

BabyShowDetailHeaderView::BabyShowDetailHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), 0))
{
    setBackgroundColor(UIColor::whiteColor());
}

std::vector<CGRect> BabyShowDetailHeaderView::pictureFrames(size_t count, double width)
{
    std::vector<CGRect> frames;
    if (count == 0)
        return frames;
    if (count == 1) {
        frames.emplace_back(0, 0, width, width * 3 / 4);
        return frames;
    }
    const int columns = (count == 2 || count == 4) ? 2 : 3;
    const double gap = 5;
    const double side = (width - gap * (columns - 1)) / columns;
    for (size_t i = 0; i < count; ++i)
        frames.emplace_back(static_cast<double>(i % columns) * (side + gap), static_cast<double>(i / columns) * (side + gap), side, side);
    return frames;
}

size_t BabyShowDetailHeaderView::likersThatFit(double width)
{
    // The count label takes 80 points on the right.
    const double room = width - 2 * kMargin - 80;
    return room <= kLikerSide ? 0 : static_cast<size_t>((room + kLikerGap) / (kLikerSide + kLikerGap));
}

void BabyShowDetailHeaderView::build()
{
    const double width = screenWidth();
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    m_avatar = std::make_shared<UIImageView>(CGRect(kMargin, kMargin, 40, 40));
    m_avatar->layer().cornerRadius = 20;
    // The follow button stands at the right, centred on the avatar; the
    // texts beside the avatar end 5 before it.
    m_focusButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_focusButton->setFrame(CGRect(width - 10 - 50, kMargin + 20 - 12, 50, 24));
    m_focusButton->layer().cornerRadius = 2;
    m_focusButton->layer().masksToBounds = true;
    m_focusButton->layer().borderWidth = 1;
    m_focusButton->layer().borderColor = kAccent;
    m_focusButton->setTitle("+ 关注", UIControlStateNormal);
    m_focusButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_focusButton->setTitleColor(kAccent, UIControlStateNormal);
    m_focusButton->setHidden(true);
    m_focusButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->followAction(); }, UIControlEventTouchUpInside);
    const double besideAvatar = m_focusButton->frame().minX() - 5 - 60;
    m_nameLabel = std::make_shared<UILabel>(CGRect(60, kMargin, besideAvatar, 20));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    m_nameLabel->setTextColor(kAccent);
    m_infoLabel = std::make_shared<UILabel>(CGRect(60, kMargin + 20, besideAvatar, 20));
    m_infoLabel->setFont(UIFont::systemFontOfSize(12));
    m_infoLabel->setTextColor(kDimmed);
    auto toProfile = [weak] {
        auto header = weak.lock();
        if (header && header->m_model && header->profileCardHandler)
            header->profileCardHandler(header->m_model->senderId);
    };
    addTapAction(m_avatar, toProfile);
    addTapAction(m_nameLabel, toProfile);
    m_contentLabel = std::make_shared<AutoLinkLabel>();
    m_contentLabel->setADelegate(weak);
    m_channelButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_channelButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_channelButton->setTitleColor(kAccent, UIControlStateNormal);
    m_channelButton->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_model && header->channelTapActionHandler)
            header->channelTapActionHandler(header->m_model->channelId, header->m_model->channelName);
    }, UIControlEventTouchUpInside);
    m_pictureBox = std::make_shared<platform::UIView>();
    m_actionRow = std::make_shared<platform::UIView>(CGRect(0, 0, width, 40));
    const double third = width / 3;
    m_likeButton = rowButton("赞", 0, third);
    m_favouriteButton = rowButton("收藏", third, third);
    m_reportButton = rowButton("举报", 2 * third, third);
    m_likeButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->likeAction(); }, UIControlEventTouchUpInside);
    m_favouriteButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->favouriteAction(); }, UIControlEventTouchUpInside);
    m_reportButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->reportAction(); }, UIControlEventTouchUpInside);
    for (const auto& button : { m_likeButton, m_favouriteButton, m_reportButton })
        m_actionRow->addSubview(button);
    m_likeBGView = std::make_shared<platform::UIView>(CGRect(0, 0, width, 50));
    m_likeCountLabel = std::make_shared<UILabel>(CGRect(width - 80 - kMargin, 10, 80, 30));
    m_likeCountLabel->setFont(UIFont::systemFontOfSize(12));
    m_likeCountLabel->setTextColor(kDimmed);
    m_likeBGView->addSubview(m_likeCountLabel);
    auto toLikers = [weak] {
        auto header = weak.lock();
        if (header && header->m_model && header->likeBGViewTapActionHandler)
            header->likeBGViewTapActionHandler(header->m_model->sid);
    };
    addTapAction(m_likeBGView, toLikers);
    addTapAction(m_likeCountLabel, toLikers);
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_avatar, m_nameLabel, m_infoLabel, m_focusButton, m_contentLabel, m_channelButton,
             m_pictureBox, m_actionRow, m_likeBGView })
        addSubview(view);
}

void BabyShowDetailHeaderView::refreshHeaderWithModel(const std::shared_ptr<GenLuMoShowDetailResponse>& model)
{
    m_model = model;
    layoutForModel();
}

void BabyShowDetailHeaderView::layoutForModel()
{
    if (!m_model)
        return;
    const double width = screenWidth();
    const auto& show = *m_model;
    UIImageViewExpandWebCache::setImageWithURLStr(m_avatar, MyHelper::createImageUrl(show.senderPicture, 1).value_or(""),
        appImageNamed("default_avatar"));
    m_nameLabel->setText(show.senderName);
    m_focusButton->setHidden(!show.fans || m_followed);
    std::string info = show.childInfo;
    if (show.createTime > 0)
        info += (info.empty() ? "" : "  ") + DateHelper::formaterDate(static_cast<double>(show.createTime), 5);
    m_infoLabel->setText(info);
    double y = 60;
    std::string text = show.content;
    if (!show.label.empty())
        text = "#" + show.label + "# " + text;
    const double textWidth = width - 2 * kMargin;
    const double textHeight = text.empty() ? 0 : std::ceil(MyHelper::textFrameWithString(text, static_cast<float>(textWidth), 15).height);
    m_contentLabel->setFrame(CGRect(kMargin, y, textWidth, textHeight));
    m_contentLabel->setAutoLinkText(text);
    y += textHeight + (textHeight > 0 ? kMargin : 0);
    for (const auto& view : m_pictureViews)
        view->removeFromSuperview();
    m_pictureViews.clear();
    const auto frames = pictureFrames(show.pictures.size(), textWidth);
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    double boxHeight = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        auto picture = std::make_shared<UIImageView>(frames[i]);
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(show.pictures[i], frames.size() == 1 ? 0 : 5).value_or(""),
            appImageNamed("placeholder"));
        addTapAction(picture, [weak, i] {
            auto header = weak.lock();
            if (header && header->m_model && header->imageActionHandler)
                header->imageActionHandler(header->m_model->pictures, static_cast<int64_t>(i));
        });
        m_pictureBox->addSubview(picture);
        m_pictureViews.push_back(picture);
        boxHeight = std::max(boxHeight, frames[i].maxY());
    }
    m_pictureBox->setFrame(CGRect(kMargin, y, textWidth, boxHeight));
    y += boxHeight + (boxHeight > 0 ? kMargin : 0);
    const bool hasChannel = show.channelId != 0 && !show.channelName.empty();
    m_channelButton->setHidden(!hasChannel);
    if (hasChannel) {
        m_channelButton->setTitle(show.channelName, UIControlStateNormal);
        m_channelButton->setFrame(CGRect(kMargin, y, 120, 24));
        y += 24 + 5;
    }
    m_actionRow->setFrame(CGRect(0, y, width, 40));
    y += 40;
    m_favouriteButton->setTitle(show.favourite ? "已收藏" : "收藏", UIControlStateNormal);
    showLikeCount();
    m_likeBGView->setFrame(CGRect(0, y, width, 50));
    y += 50;
    setFrame(CGRect(0, 0, width, y));
}

void BabyShowDetailHeaderView::showLikeCount()
{
    if (!m_model)
        return;
    m_likeButton->setTitle((m_model->liked ? "已赞 " : "赞 ") + countText(m_model->likeCount), UIControlStateNormal);
    m_likeCountLabel->setText(countText(m_model->likeCount) + "人觉得很赞");
}

void BabyShowDetailHeaderView::refreshLikeViewWithArray(const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& likers)
{
    m_likers.clear();
    for (const auto& liker : likers)
        if (liker)
            m_likers.push_back(liker);
    for (const auto& view : m_likerViews)
        view->removeFromSuperview();
    m_likerViews.clear();
    const size_t shown = std::min(m_likers.size(), likersThatFit(screenWidth()));
    for (size_t i = 0; i < shown; ++i) {
        auto picture = std::make_shared<UIImageView>(CGRect(kMargin + static_cast<double>(i) * (kLikerSide + kLikerGap), 10, kLikerSide, kLikerSide));
        picture->layer().cornerRadius = kLikerSide / 2;
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(m_likers[i]->pictrue, 1).value_or(""),
            appImageNamed("default_avatar"));
        m_likeBGView->addSubview(picture);
        m_likerViews.push_back(picture);
    }
}

void BabyShowDetailHeaderView::likeAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    MyHelper::addZadTrackCustomEvent("lumoshow_detail_like", std::nullopt);
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const int64_t recordId = m_model->sid;
    LuMoShowResource::likeLuMoShowWithRecordId(recordId, nullptr, [weak, recordId](bool success, std::optional<std::string> text) {
        auto header = weak.lock();
        if (!success || !text || !header || !header->m_model || header->m_model->sid != recordId)
            return;
        if (*text == "-1") {
            HudHelper::showMessage(kAlreadyLiked, header);
            return;
        }
        try {
            header->m_model->likeCount = std::stoi(*text);
        } catch (const std::exception&) {
            return;
        }
        header->m_model->liked = true;
        header->showLikeCount();
        // The user's own picture joins the strip at its front.
        auto me = std::make_shared<GenLuMoShowLikeDto>();
        auto likers = header->m_likers;
        likers.insert(likers.begin(), me);
        header->refreshLikeViewWithArray(likers);
    });
}

void BabyShowDetailHeaderView::followAction()
{
    if (!m_model || m_followed || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    CloudManager::sharedInstance().asyncPutAddFocusByattentionUserId(m_model->senderId, [weak](bool success, CMErrorPtr) {
        auto header = weak.lock();
        if (!success || !header)
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addattention", std::nullopt);
        HudHelper::showMessage("关注成功", platform::UIApplication::sharedApplication().keyWindow());
        header->m_followed = true;
        if (header->m_model)
            header->m_model->fans = false;
        header->m_focusButton->setHidden(true);
    });
}

void BabyShowDetailHeaderView::favouriteAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    const bool adding = !m_model->favourite;
    auto done = [weak, adding](bool success, std::optional<std::string>) {
        auto header = weak.lock();
        if (!success || !header || !header->m_model)
            return;
        header->m_model->favourite = adding;
        header->m_favouriteButton->setTitle(adding ? "已收藏" : "收藏", UIControlStateNormal);
        HudHelper::showMessage(adding ? "收藏成功" : "已取消收藏", header);
    };
    if (adding)
        LuMoShowResource::setRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
    else
        LuMoShowResource::removeRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
}

void BabyShowDetailHeaderView::reportAction()
{
    if (!m_model || !MyHelper::isVisitorLogined())
        return;
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    ReportResource::reportWithReportType("BABYSHOW", m_model->sid, nullptr, [weak](bool success, std::optional<std::string>) {
        if (auto header = weak.lock(); header && success)
            HudHelper::showMessage("举报成功", header);
    });
}

void BabyShowDetailHeaderView::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    switch (type) {
    case AutoLinkTypeURL:
        if (urlTapActionHandler)
            urlTapActionHandler(link);
        break;
    case AutoLinkTypePoundSign:
        if (m_model && !m_model->label.empty() && labelTapActionHandler)
            labelTapActionHandler(m_model->label);
        break;
    case AutoLinkTypePhoneNumber:
    case AutoLinkTypeTelPhone: {
        if (!dialableNumber(link))
            break;
        platform::CustomAlertView::make(std::nullopt, link, localizedString("Cancel"), localizedString("Call"), [link](bool cancelled, long) {
            if (!cancelled)
                dialPhoneNumber(link);
        })->show();
        break;
    }
    default:
        break;
    }
}

}
