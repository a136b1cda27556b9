#include "app/features/show_feed/baby_show_detail_header_view.h"

#include "app/common/app_image.h"
#include "app/common/media/delete_or_report_menu.h"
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

constexpr double kCountRowHeight = 15;
constexpr double kStripHeight = 30;
constexpr double kLikeButtonSide = 30;
constexpr const char* kLikeImageBeforeFill = "babyShowLike_RealGray";
constexpr const char* kLikedImage = "favorite_heart_topicClumn_highlight";
constexpr const char* kNotLikedImage = "favorite_heart_topicClumn_normal";
constexpr const char* kFavouriteImage = "favorite_star_topicClumn_highlight";
constexpr const char* kNotFavouriteImage = "favorite_star_topicClumn_normal";

std::string tenThousands(int64_t count, const char* format)
{
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<double>(count) / 10000);
    return text;
}

double likeCountWidth(const std::string& text)
{
    const double width = screenWidth();
    return std::ceil(MyHelper::textFrameWithString(text, static_cast<float>(width), 13).width);
}

}

std::string BabyShowDetailHeaderView::readCountText(int64_t count)
{
    return count > 9999 ? tenThousands(count, "浏览%.1f万次") : "浏览" + std::to_string(count) + "次";
}

std::string BabyShowDetailHeaderView::likeCountText(int64_t count)
{
    return count > 9999 ? tenThousands(count, "%.1f万") : std::to_string(count);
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

size_t BabyShowDetailHeaderView::likersThatFit(double width, double countWidth)
{
    // The running right edge of the next picture: like button 30, the count,
    // a gap of 5 and the picture itself.
    size_t fit = 0;
    for (double right = countWidth + kLikeButtonSide + 5 + kLikerSide; right <= width - 50; right += kLikerStep)
        ++fit;
    return fit;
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
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_avatar, m_nameLabel, m_infoLabel, m_focusButton, m_contentLabel, m_channelButton,
             m_pictureBox })
        addSubview(view);
    buildCountRow(width);
}

void BabyShowDetailHeaderView::buildCountRow(double width)
{
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    m_countLabel = std::make_shared<UILabel>(CGRect(kMargin, 0, width / 2, kCountRowHeight));
    m_countLabel->setFont(UIFont::systemFontOfSize(13));
    m_countLabel->setTextColor(kDimmed);
    m_reportView = std::make_shared<LumoTouchView>(CGRect(width - 10 - 30, 0, 30, 25));
    m_reportView->setAccessibilityIdentifier("showMore");
    m_reportView->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        if (auto header = weak.lock())
            header->reportBtnAction(CGPoint { x, y });
    };
    // A tap without a touch (the terminal's) opens the menu below the control too.
    m_reportView->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_reportView->clickDeleteOrReportViewBlock) {
            const CGRect place = header->m_reportView->frameInWindow();
            header->m_reportView->clickDeleteOrReportViewBlock(place.minX(), place.minY() + 10);
        }
    }, UIControlEventTouchUpInside);
    m_favouriteButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_favouriteButton->setTitleFont(UIFont::systemFontOfSize(13));
    m_favouriteButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->favouriteAction(); }, UIControlEventTouchUpInside);
    showFavourite();

    m_likeBGView = std::make_shared<platform::UIView>(CGRect(0, 0, width, kStripHeight));
    m_likeBGView->setBackgroundColor(kGroupedBackground);
    addTapAction(m_likeBGView, [weak] {
        auto header = weak.lock();
        if (!header || !header->m_model || !MyHelper::isVisitorLogined())
            return;
        MyHelper::addZadTrackCustomEvent("lumoshow_detail_addLike", std::nullopt);
        if (header->likeBGViewTapActionHandler)
            header->likeBGViewTapActionHandler(header->m_model->sid);
    });
    m_likeButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_likeButton->setFrame(CGRect(0, 0, kLikeButtonSide, kStripHeight));
    m_likeButton->setImage(appImageNamed(kLikeImageBeforeFill), UIControlStateNormal);
    m_likeButton->setAccessibilityIdentifier("likeBtn");
    m_likeButton->addTarget([weak](UIControl&) { if (auto header = weak.lock()) header->likeAction(); }, UIControlEventTouchUpInside);
    m_likeCountLabel = std::make_shared<UILabel>(CGRect(kLikeButtonSide, 0, 0, kStripHeight));
    m_likeCountLabel->setFont(UIFont::systemFontOfSize(13));
    m_likeCountLabel->setTextColor(kDimmed);
    // A tap on the count is the strip's: the label takes it and hands it on.
    m_likeCountLabel->setUserInteractionEnabled(true);
    m_likeBGView->addSubview(m_likeButton);
    m_likeBGView->addSubview(m_likeCountLabel);
    m_bottomLine = std::make_shared<platform::UIView>(CGRect(0, 0, width, 1));
    m_bottomLine->setBackgroundColor(UIColor::rgb(224, 224, 224));
    m_bottomGap = std::make_shared<platform::UIView>(CGRect(0, 0, width, 10));
    m_bottomGap->setBackgroundColor(UIColor::rgb(236, 236, 236));
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>> { m_countLabel, m_favouriteButton, m_reportView, m_likeBGView, m_bottomLine,
             m_bottomGap })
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
    // The read count, with the favourite and the more control centred on it;
    // one's own show offers no report.
    m_reportView->setHidden(show.editable);
    m_countLabel->setText(readCountText(show.readCount));
    m_countLabel->setFrame(CGRect(kMargin, y, width / 2, kCountRowHeight));
    const double countMiddle = y + kCountRowHeight / 2;
    m_reportView->setFrame(CGRect(width - 10 - 30, countMiddle + 3 - 12.5, 30, 25));
    m_favouriteButton->setFrame(CGRect(m_reportView->frame().minX() - 70, countMiddle - 15, 70, 30));
    showFavourite();
    y = m_reportView->frame().maxY() + 10;
    m_likeBGView->setFrame(CGRect(0, y, width, kStripHeight));
    showLikeCount();
    // Likers that came before the show stand beside the count it now shows.
    refreshLikeViewWithArray(std::vector(m_likers));
    y += kStripHeight;
    m_bottomLine->setFrame(CGRect(0, y, width, 1));
    m_bottomGap->setFrame(CGRect(0, y + 1, width, 10));
    setFrame(CGRect(0, 0, width, y + 11));
}

void BabyShowDetailHeaderView::showLikeCount()
{
    if (!m_model)
        return;
    const std::string text = likeCountText(m_model->likeCount);
    m_likeCountLabel->setText(text);
    m_likeCountLabel->setFrame(CGRect(kLikeButtonSide, 0, likeCountWidth(text), kStripHeight));
    m_likeButton->setImage(appImageNamed(m_model->liked ? kLikedImage : kNotLikedImage), UIControlStateNormal);
}

void BabyShowDetailHeaderView::showFavourite()
{
    const bool favourite = m_model && m_model->favourite;
    m_favouriteButton->setTitle(favourite ? "已收藏" : "收藏", UIControlStateNormal);
    m_favouriteButton->setTitleColor(favourite ? kAccent : kDimmed, UIControlStateNormal);
    m_favouriteButton->setImage(appImageNamed(favourite ? kFavouriteImage : kNotFavouriteImage), UIControlStateNormal);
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
    const double countWidth = likeCountWidth(m_likeCountLabel->text());
    const size_t shown = std::min(m_likers.size(), likersThatFit(screenWidth(), countWidth));
    for (size_t i = 0; i < shown; ++i) {
        const double left = kLikeButtonSide + countWidth + 5 + static_cast<double>(i) * kLikerStep;
        auto picture = std::make_shared<UIImageView>(CGRect(left, (kStripHeight - kLikerSide) / 2, kLikerSide, kLikerSide));
        picture->layer().cornerRadius = 3;
        picture->setClipsToBounds(true);
        UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(m_likers[i]->pictrue, 3).value_or(""),
            appImageNamed("parent_default_header"));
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
        // The user's own picture joins the end of the strip.
        auto me = std::make_shared<GenLuMoShowLikeDto>();
        if (auto account = CloudManager::sharedInstance().currentAccount(); account && account->userProfile) {
            me->pictrue = account->userProfile->picture;
            me->userId = account->userProfile->userId;
        }
        auto likers = header->m_likers;
        likers.push_back(me);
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
        header->showFavourite();
        HudHelper::showMessage(adding ? "收藏成功" : "已取消收藏", header);
    };
    if (adding)
        LuMoShowResource::setRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
    else
        LuMoShowResource::removeRecordFavouriteWithRecordId(m_model->sid, nullptr, done);
}

void BabyShowDetailHeaderView::reportBtnAction(CGPoint point)
{
    std::weak_ptr<BabyShowDetailHeaderView> weak = std::static_pointer_cast<BabyShowDetailHeaderView>(shared_from_this());
    auto menu = LumoPopoverView::initWithPoint(point, { "举报" }, { "icon_report_action" });
    menu->selectRowAtIndex = [weak](int64_t) {
        if (auto header = weak.lock())
            header->reportAction();
    };
    menu->show();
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
